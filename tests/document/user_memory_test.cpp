// The translator's memory: pairs of a document, added to user.tmx with
// replacement, exported as TMX 1.4 (checked with xmllint against the DTD),
// read back; a damaged user.tmx is left untouched; tavo-translate's memory
// options; and the engine giving back a stored correction.
#include "document/user_memory.h"

#include <sys/wait.h>

#include <cstdlib>

#include "coding/code_tables.h"
#include "tests/document/document_fixture.h"

namespace {

using document_test::Fill;
using document_test::ScratchDir;
using user_memory::Pair;

// Documents are filled in the internal coding, while the memory's pairs are compared as plain
// UTF-8. Needs the tables loaded.
std::string Kjdd(const std::string& utf8) {
  return theCodeTables.ToInternal(utf8, kCodingUtf8);
}

// 0 when xmllint finds `file` valid against the TMX 1.4 DTD.
int ValidateTmx(const std::string& file) {
  // xmllint prints nothing with --noout and tells the result by its exit status. If it is not
  // installed the shell returns 127, so the tests fail instead of passing unchecked.
  const std::string command =
      std::string("xmllint --noout --dtdvalid ") + TAVO_TMX_DTD + " '" + file + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Tests the memory functions directly on scratch files, and through the tool with its data
// directory moved into the scratch directory.
class UserMemoryTest : public document_test::SettingsTest {
 protected:
  static void SetUpTestSuite() { tavo_test::LoadTablesFrom(TAVO_TEST_DATA_DIR); }
  static void TearDownTestSuite() { tavo_test::UnloadTables(); }
  // Takes a name relative to the scratch directory. A parse failure is recorded but does not stop
  // the test; the pairs come back in file order.
  std::vector<Pair> ReadBack(const std::string& file) {
    std::vector<Pair> pairs;
    std::string error;
    EXPECT_TRUE(user_memory::ParseTmx(dir.Read(file), pairs, error)) << error;
    return pairs;
  }
  // Runs tavo-translate with the memory under the scratch directory; with
  // `realEngine` the default engine instead of the character conversion.
  int Tool(const std::string& arguments, std::string* errors, bool realEngine = false) {
    // XDG_DATA_HOME is set for this one process, so the memory becomes data/tavo/tm/user.tmx in
    // the scratch directory and the user's own is never touched. The -u option has to stand before
    // the assignment, as env takes its options first.
    const std::string command = std::string("env ") + (realEngine ? "-u LD_LIBRARY_PATH " : "") +
                                "XDG_DATA_HOME='" + dir.File("data") + "' " +
                                std::string(TAVO_TRANSLATE) + " --data " + TAVO_TEST_DATA_DIR +
                                " " + arguments + " >/dev/null 2>'" + dir.File("err.txt") + "'";
    const int status = std::system(command.c_str());
    *errors = dir.Read("err.txt");
    // The error file is overwritten by each run, so `errors` holds the messages of this run alone.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ScratchDir dir;
};

TEST_F(UserMemoryTest, DocumentPairsAreTheLinesWithTextOnBothSides) {
  CTextBuffer source, target;
  // Of five source lines two make pairs: the second is empty, the fourth holds only spaces, and
  // the fifth has no text opposite it. Text on the target side alone, such as 多余, is not enough.
  Fill(source, Kjdd("駅へ行く。\r\n\r\n雨が降った。\r\n  \r\nひとり"));
  Fill(target, Kjdd("去车站。\r\n多余\r\n下雨了。\r\n空\r\n"));
  // Written without Kjdd: the pairs come out in UTF-8 although both buffers hold the internal
  // coding.
  const std::vector<Pair> want = {{"駅へ行く。", "去车站。"}, {"雨が降った。", "下雨了。"}};
  EXPECT_EQ(user_memory::DocumentPairs(source, target), want);
}

TEST_F(UserMemoryTest, AddReplacesThePairOfTheSameSourceAndKeepsTheOthers) {
  // Neither the file nor its directories exist yet, so the first step also checks that they are
  // created and that a missing memory counts as empty.
  const std::string file = dir.File("data/tavo/tm/user.tmx");
  // The steps build on each other and their order matters: `memory` is the whole content expected
  // after the step, not just what it added.
  struct Step {
    std::vector<Pair> pairs;
    std::size_t added;
    std::size_t replaced;
    std::vector<Pair> memory;
  };
  // The second step gives 一 with an ideographic space before it and a plain one after: it replaces
  // the stored 一 in its old position, taking over the new spelling, and 三 is added at the end,
  // hence 1 and 1. The third step repeats an identical pair, which counts as neither added nor
  // replaced. The characters <, & and the quotes check the escaping.
  const Step steps[] = {
      {{{"一", "yi"}, {"二 <&>", "er \"&\""}}, 2, 0, {{"一", "yi"}, {"二 <&>", "er \"&\""}}},
      // The same source with other spaces is the same sentence.
      {{{"\xE3\x80\x80"
         "一 ",
         "YI"},
        {"三", "san"}},
       1,
       1,
       {{"\xE3\x80\x80"
         "一 ",
         "YI"},
        {"二 <&>", "er \"&\""},
        {"三", "san"}}},
      {{{"三", "san"}},
       0,
       0,
       {{"\xE3\x80\x80"
         "一 ",
         "YI"},
        {"二 <&>", "er \"&\""},
        {"三", "san"}}},
  };
  for (const Step& step : steps) {
    user_memory::AddReport report;
    std::string error;
    ASSERT_TRUE(user_memory::AddToMemoryFile(file, step.pairs, report, error)) << error;
    EXPECT_EQ(report.added, step.added);
    EXPECT_EQ(report.replaced, step.replaced);
    // The comparison includes the order, so a replaced pair that moved to the end would fail.
    EXPECT_EQ(ReadBack("data/tavo/tm/user.tmx"), step.memory);
    EXPECT_EQ(ValidateTmx(file), 0) << dir.Read("data/tavo/tm/user.tmx");
  }
}

TEST_F(UserMemoryTest, ADamagedMemoryIsLeftUntouchedAndReported) {
  const std::string file = dir.File("user.tmx");
  // Three kinds of damage: XML that breaks off, well-formed XML with the wrong root, and bytes
  // that are not XML.
  const char* damaged[] = {"<tmx version=\"1.4\"><body><tu><tuv xml:lang=\"ja\"><seg>x",
                           "<html><body/></html>", "\xFF\xFE garbage"};
  for (const char* bytes : damaged) {
    dir.Write("user.tmx", bytes);
    user_memory::AddReport report;
    std::string error;
    EXPECT_FALSE(user_memory::AddToMemoryFile(file, {{"a", "b"}}, report, error)) << bytes;
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    // The bytes must be the same as before, so that the translator can still rescue pairs from the
    // file by hand.
    EXPECT_EQ(dir.Read("user.tmx"), bytes);
  }
}

TEST_F(UserMemoryTest, ExportIsValidTmxThatReadsBack) {
  // A tab has to survive the round trip, and the sequence ]]> may not stand unescaped in XML text.
  const std::vector<Pair> pairs = {{"駅へ行く。", "去车站。"}, {"a\tb", "c]]>d"}};
  std::string error;
  ASSERT_TRUE(user_memory::WriteTmxFile(dir.File("out.tmx"), pairs, error)) << error;
  EXPECT_EQ(ValidateTmx(dir.File("out.tmx")), 0);
  EXPECT_EQ(ReadBack("out.tmx"), pairs);
  // An export does not create missing directories, unlike adding to the memory file.
  EXPECT_FALSE(user_memory::WriteTmxFile(dir.File("no/such/dir/out.tmx"), pairs, error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

TEST_F(UserMemoryTest, ToolAddsExportsAndReportsFailures) {
  dir.Write("doc.jpn", Kjdd("駅へ行く。\r\n雨が降った。\r\n"));
  // Written by hand and unlike a converted source line, so the pairs read back show that the tool
  // took the existing target and did not translate again.
  dir.Write("doc.chn", Kjdd("我去车站。\r\n下了雨。\r\n"));
  std::string errors;
  ASSERT_EQ(Tool("--add-to-memory " + dir.File("doc.jpn"), &errors), 0) << errors;
  const std::vector<Pair> want = {{"駅へ行く。", "我去车站。"}, {"雨が降った。", "下了雨。"}};
  EXPECT_EQ(ReadBack("data/tavo/tm/user.tmx"), want);
  // The option takes the next word as the output file; the document follows it.
  ASSERT_EQ(Tool("--export-memory " + dir.File("x.tmx") + " " + dir.File("doc.jpn"), &errors), 0)
      << errors;
  EXPECT_EQ(ReadBack("x.tmx"), want);
  EXPECT_EQ(ValidateTmx(dir.File("x.tmx")), 0);

  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  // As with translation, 1 is a file that failed and 2 a wrong command line.
  const Case cases[] = {
      {"--add-to-memory " + dir.File("missing.jpn"), 1, "cannot read"},
      {"--export-memory " + dir.File("none/x.tmx") + " " + dir.File("doc.jpn"), 1, "cannot write"},
      {"--export-memory", 2, "--export-memory needs a file name"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tool(c.arguments, &errors), c.status) << c.arguments;
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
  }
  // Replaces the memory with a damaged one. Its directory exists only because the first run of the
  // tool above created it.
  dir.Write("data/tavo/tm/user.tmx", "<tmx><body>");
  EXPECT_EQ(Tool("--add-to-memory " + dir.File("doc.jpn"), &errors), 1);
  EXPECT_NE(errors.find("damaged"), std::string::npos) << errors;
  EXPECT_EQ(dir.Read("data/tavo/tm/user.tmx"), "<tmx><body>");
}

// With the default engine and its memory on, a sentence added to the memory
// comes back as the translator corrected it.
TEST_F(UserMemoryTest, TheEngineReturnsTheStoredCorrection) {
  const std::string sentence = Kjdd("私は駅で友人を待っている。");
  const std::string correctedUtf8 = "朋友，我在车站等你。";
  const std::string corrected = Kjdd(correctedUtf8);
  // One document teaches the correction; b.jpn, written later, has the same sentence and no target
  // of its own.
  dir.Write("a.jpn", sentence + "\r\n");
  dir.Write("a.chn", corrected + "\r\n");
  std::string errors;
  ASSERT_EQ(Tool("--add-to-memory " + dir.File("a.jpn"), &errors), 0) << errors;
  dir.Write("b.jpn", sentence + "\r\n");
  // The control run: the sentence is already in the memory, but without --tm the engine must not
  // use it.
  ASSERT_EQ(Tool(dir.File("b.jpn"), &errors, true), 0) << errors;
  CTavoDoc plain;
  ASSERT_TRUE(plain.LoadFileSet(dir.File("b.jpn")));
  ASSERT_EQ(plain.buffers[1].LineCount(), 1);
  // If the engine gave this text by itself, the match at the end would prove nothing about the
  // memory.
  ASSERT_NE(theCodeTables.ToExternal(plain.buffers[1].LineText(0), kCodingUtf8), correctedUtf8);
  // Translates the same file again, now with the memory on, and writes its target anew.
  ASSERT_EQ(Tool("--tm " + dir.File("b.jpn"), &errors, true), 0) << errors;
  CTavoDoc doc;
  ASSERT_TRUE(doc.LoadFileSet(dir.File("b.jpn")));
  // The engine writes the Chinese in its own codes: the text is compared.
  ASSERT_EQ(doc.buffers[1].LineCount(), 1);
  EXPECT_EQ(theCodeTables.ToExternal(doc.buffers[1].LineText(0), kCodingUtf8), correctedUtf8);
}

}  // namespace
