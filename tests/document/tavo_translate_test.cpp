// tavo-translate: translate, store, load, and the same records on both
// buffers; its options and exit codes.
#include <dlfcn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "coding/code_tables.h"
#include "platform/shared_memory.h"
#include "tests/document/document_fixture.h"

namespace {

using document_test::Lines;
using document_test::Records;
using document_test::SameRecords;
using document_test::ScratchDir;

// Each test writes its input to a scratch directory, runs the tool as a separate process, then
// loads the written files here and compares them with what the same tables and an engine called in
// this process give.
class TavoTranslateTest : public document_test::SettingsTest {
 protected:
  // Loaded once for the whole suite; Kjdd and the loading of documents in this process depend on
  // them.
  static void SetUpTestSuite() { tavo_test::LoadTablesFrom(TAVO_TEST_DATA_DIR); }
  static void TearDownTestSuite() { tavo_test::UnloadTables(); }
  void SetUp() override {
    SettingsTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test compares texts
    // converted without tables.
    ASSERT_EQ(theCodeTables.loaded, 1);
  }

  // Runs the tool with `arguments`; returns its exit status, its standard
  // error in `errors`.
  int Run(const std::string& arguments, std::string* errors = nullptr,
          const std::string& prefix = "") {
    const std::string errorFile = dir.File("stderr.txt");
    // The prefix is joined directly to the tool's path, so it has to end in a space. The arguments
    // reach the shell unquoted: it splits them into words, and a path in them must hold no spaces
    // or shell characters.
    const std::string command = prefix + std::string(TAVO_TRANSLATE) + " --data " +
                                TAVO_TEST_DATA_DIR + " " + arguments + " >/dev/null 2>" + errorFile;
    int status = std::system(command.c_str());
    // Read before the file is removed below, which leaves only the test's own files in the
    // directory.
    if (errors != nullptr) *errors = dir.Read("stderr.txt");
    std::filesystem::remove(errorFile);
    // Exit statuses run from 0 to 255, so -1 matches no expected status and a run that did not
    // exit normally fails the comparison.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Kjdd(const std::string& utf8) {
    return theCodeTables.ToInternal(utf8, kCodingUtf8);
  }

  ScratchDir dir;
};

TEST_F(TavoTranslateTest, RoundTripGivesTheEnginesRecordsOnBothBuffers) {
  // The empty line in the middle must keep its place: it counts in the progress and gets a target
  // line of its own, or the third line would be compared with the wrong translation.
  const std::vector<std::string> source = {Kjdd("駅へ行く。"), "", Kjdd("語学の勉強 ABC")};
  dir.Write("doc.jpn", source[0] + "\r\n" + source[1] + "\r\n" + source[2] + "\r\n");
  const std::string mainBefore = dir.Read("doc.jpn");
  std::string errors;
  ASSERT_EQ(Run(dir.File("doc.jpn"), &errors), 0) << errors;
  // Compared whole, not searched: a successful run may write nothing but its progress to standard
  // error.
  EXPECT_EQ(errors, "line 1/3\nline 2/3\nline 3/3\n");
  EXPECT_EQ(dir.Read("doc.jpn"), mainBefore);  // the main file is left untouched

  CTavoDoc doc;
  ASSERT_TRUE(doc.LoadFileSet(dir.File("doc.jpn")));
  ASSERT_EQ(Lines(doc.buffers[0]), source);
  // Loading the main file brings in the target as the second buffer. Its size is asserted because
  // the loop indexes it by source line.
  std::vector<std::string> target = Lines(doc.buffers[1]);
  ASSERT_EQ(target.size(), 3u);
  for (std::size_t i = 0; i < source.size(); ++i) {
    // What the engine gives for the line, and its units as records.
    char out[1024];
    unit* units = nullptr;
    // The list belongs to the engine, which may reuse it for the next call, so it is copied into
    // records within this round.
    tavo_translate(source[i].c_str(), out, sizeof out, &units);
    EXPECT_EQ(target[i], out) << i;
    std::vector<AlignRecord> plain;
    std::vector<AlignRecord> swapped;
    // An offset of -1 ends the list. A list holding only that terminator gives no records.
    for (const unit* u = units; u->src_offset != -1; ++u) {
      plain.push_back({u->src_offset, u->src_length, u->dst_offset, u->dst_length, u->dst2_offset,
                       u->dst2_length});
      // Seen from the target, its own range comes first and the source range fills both remaining
      // places. A unit 0,4,0,6,6,0 is stored as it stands for the source and as 0,6,0,4,0,4 for
      // the target; the second target range is dropped.
      swapped.push_back({u->dst_offset, u->dst_length, u->src_offset, u->src_length, u->src_offset,
                         u->src_length});
    }
    EXPECT_TRUE(SameRecords(Records(doc.buffers[0], static_cast<int>(i)), plain)) << i;
    EXPECT_TRUE(SameRecords(Records(doc.buffers[1], static_cast<int>(i)), swapped)) << i;
  }
  // Fixed texts, because the loop compares the engine only with itself. Characters such as 駅
  // change, while kana and ASCII pass through.
  EXPECT_EQ(Lines(doc.buffers[1])[0], Kjdd("驿へ行く。"));
  EXPECT_EQ(Lines(doc.buffers[1])[2], Kjdd("语学の勉强 ABC"));
}

TEST_F(TavoTranslateTest, RoundTripWithTheDefaultEngine) {
  // The tests run with the character-conversion engine swapped in; here the
  // tool runs with the default engine, which the test loads beside it.
  void* engine = dlopen(TAVO_DEFAULT_ENGINE_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(engine, nullptr) << dlerror();
  using Translate = int32_t (*)(const char*, char*, int32_t, unit**);
  // Looked up through the handle because the plain name tavo_translate means the swapped-in engine
  // in this process. dlsym gives an untyped pointer, so the alias must match the function's real
  // signature.
  auto translate = reinterpret_cast<Translate>(dlsym(engine, "tavo_translate"));
  ASSERT_NE(translate, nullptr);

  const std::vector<std::string> source = {Kjdd("私は駅で友人を待っている。"),
                                           Kjdd("雨が降った。")};
  dir.Write("d.jpn", source[0] + "\r\n" + source[1] + "\r\n");
  std::string errors;
  // Without LD_LIBRARY_PATH the loader finds the default engine for the tool instead of the
  // swapped-in one.
  ASSERT_EQ(Run(dir.File("d.jpn"), &errors, "env -u LD_LIBRARY_PATH "), 0) << errors;
  CTavoDoc doc;
  ASSERT_TRUE(doc.LoadFileSet(dir.File("d.jpn")));
  std::vector<std::string> target = Lines(doc.buffers[1]);
  ASSERT_EQ(target.size(), source.size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    std::vector<char> out(1024);
    unit* units = nullptr;
    translate(source[i].c_str(), out.data(), 1024, &units);
    EXPECT_EQ(target[i], out.data()) << i;
    std::vector<AlignRecord> plain;
    // Unlike the loop in the test above, this one also accepts a null list, which counts as no
    // records.
    for (const unit* u = units; u != nullptr && u->src_offset != -1; ++u) {
      plain.push_back({u->src_offset, u->src_length, u->dst_offset, u->dst_length, u->dst2_offset,
                       u->dst2_length});
    }
    EXPECT_TRUE(SameRecords(Records(doc.buffers[0], static_cast<int>(i)), plain)) << i;
    // Only the number is compared here, one record per unit; the swapped field order is checked by
    // the round trip above.
    EXPECT_EQ(Records(doc.buffers[1], static_cast<int>(i)).size(), plain.size()) << i;
  }
  // Closed only after the last use of the function and of the lists it hands out.
  dlclose(engine);
}

// The tool ends as soon as its files are stored, without taking the document
// apart; the shared table objects of its installation, which it alone held,
// are gone all the same.
TEST_F(TavoTranslateTest, EndsLeavingNoSharedTablesBehind) {
  const std::string data = dir.File("data");
  std::filesystem::create_directory(data);
  for (const char* table : {"qv_code_gbk.txt", "qv_code_kjdd.txt", "qv_code_half_kana.txt"}) {
    std::filesystem::copy_file(std::string(TAVO_TEST_DATA_DIR) + "/" + table, data + "/" + table);
  }
  dir.Write("doc.jpn", "ab\r\ncd\r\n");
  const std::string command =
      std::string(TAVO_TRANSLATE) + " --data " + data + " " + dir.File("doc.jpn") + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_FALSE(dir.Read("doc.chn").empty());
  EXPECT_FALSE(dir.Read("doc.map").empty());
  for (const char* name : {"TAVO_CODE_GBK", "TAVO_CODE_KJDD", "TAVO_CODE_HALF_KANA"}) {
    const std::string object = "/dev/shm" + platform::SharedMemory::ObjectName(name, data);
    EXPECT_FALSE(std::filesystem::exists(object)) << object;
  }
}

// Paragraph mode hands over the whole text as one piece, so two lines report a single step and no
// units come back. The map then holds only terminators: 2 lines in 2 texts make 4 records of 24
// bytes, 96 in all, each with -1 in its first four bytes and zeros after it.
TEST_F(TavoTranslateTest, ParagraphModeAndCodingOption) {
  dir.Write("p.txt", "駅へ\r\n語学\r\n");  // UTF-8
  std::string errors;
  ASSERT_EQ(Run("--coding utf-8 --paragraph --tm " + dir.File("p.txt"), &errors), 0) << errors;
  EXPECT_EQ(errors, "line 1/1\n");
  CTavoDoc doc;
  // The target's name is the main file's with its extension replaced, so p.txt gives p.chn.
  ASSERT_TRUE(doc.LoadFileSet(dir.File("p.chn")));  // the target read as a main file
  EXPECT_EQ(Lines(doc.buffers[0]), (std::vector<std::string>{Kjdd("驿へ"), Kjdd("语学")}));
  // No records: one terminator per line of both texts.
  EXPECT_EQ(dir.Read("p.map"), std::string(4 * 24, '\0')
                                   .replace(0, 4, "\xFF\xFF\xFF\xFF")
                                   .replace(24, 4, "\xFF\xFF\xFF\xFF")
                                   .replace(48, 4, "\xFF\xFF\xFF\xFF")
                                   .replace(72, 4, "\xFF\xFF\xFF\xFF"));
}

// A paragraph run sets no records: the source keeps those that the set
// held for it, which count only beside a target file, and the target gets
// none.
TEST_F(TavoTranslateTest, SourceRecordsThatTheRunDoesNotReplaceSurvive) {
  const AlignRecord old = {0, 2, 0, 2, 0, 2};
  std::string terminator(24, '\0');
  terminator.replace(0, 4, "\xFF\xFF\xFF\xFF");
  const std::string oldGroup = std::string(reinterpret_cast<const char*>(&old), 24) + terminator;
  for (const bool withTarget : {true, false}) {
    ScratchDir here;
    here.Write("k.jpn", "ab\r\ncd\r\n");
    if (withTarget) here.Write("k.chn", "old\r\n");
    here.Write("k.map", oldGroup + terminator + terminator);
    const std::string command = std::string(TAVO_TRANSLATE) + " --data " + TAVO_TEST_DATA_DIR +
                                " --paragraph " + here.File("k.jpn") + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << withTarget;
    CTavoDoc doc;
    ASSERT_TRUE(doc.LoadFileSet(here.File("k.jpn")));
    const std::vector<AlignRecord> kept = Records(doc.buffers[0], 0);
    if (withTarget) {
      EXPECT_TRUE(SameRecords(kept, {old}));
    } else {
      EXPECT_TRUE(kept.empty());
    }
    EXPECT_TRUE(Records(doc.buffers[0], 1).empty()) << withTarget;
    for (int i = 0; i < doc.buffers[1].LineCount(); ++i) {
      EXPECT_TRUE(Records(doc.buffers[1], i).empty()) << withTarget << " line " << i;
    }
  }
}

// Status 2 stands for a wrong command line, 1 for a file that cannot be read or written. After the
// table the files are read again, to show that the failed runs changed nothing.
TEST_F(TavoTranslateTest, ErrorsAndUsage) {
  struct Case {
    std::string arguments;
    int status;
    // Only a part of the expected output; it is searched for, so the tool may print more around
    // it.
    std::string message;
  };
  dir.Write("x.chn", "a\r\n");
  dir.Write("y.jpn", "a\r\n");
  dir.Write("y.map", "old map");
  // A directory under the target's name makes the write fail whatever the user's permissions, even
  // for root.
  std::filesystem::create_directory(dir.File("y.chn"));
  // The test never creates a.jpn, yet the wrong command lines must give 2 and not 1: arguments are
  // judged before any file is read.
  const Case cases[] = {
      {"", 2, "no FILE given"},
      {"--coding klingon a.jpn", 2, "unknown coding 'klingon'"},
      {"--coding", 2, "--coding needs a coding"},
      {"--frobnicate a.jpn", 2, "unknown option '--frobnicate'"},
      {"a.jpn b.jpn", 2, "more than one FILE"},
      {dir.File("missing.jpn"), 1, "cannot read '" + dir.File("missing.jpn") + "'"},
      // The target file would be the main file itself.
      {dir.File("x.chn"), 1, "cannot write"},
      // The target cannot be written: said so, and the map is not replaced.
      {dir.File("y.jpn"), 1,
       "cannot write '" + dir.File("y.chn") + "': Is a directory; no file was changed"},
      {dir.path(), 1, "Is a directory"},
  };
  for (const Case& c : cases) {
    std::string errors;
    EXPECT_EQ(Run(c.arguments, &errors), c.status) << c.arguments;
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.arguments << ": " << errors;
  }
  EXPECT_EQ(dir.Read("x.chn"), "a\r\n");
  // The map must survive although it is no real map: a failed target write may not leave a new map
  // beside an old target.
  EXPECT_EQ(dir.Read("y.map"), "old map");
  // Help succeeds without a FILE, whereas empty arguments give 2 in the table.
  EXPECT_EQ(Run("--help"), 0);
}

}  // namespace
