// The user's glossary: its file (reading, damaged lines, writing, atomic
// replacement) and its entries winning over the engine's lexicon in the
// next translation.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/real/glossary_file.h"
#include "tests/engine/engine_test_support.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;
using tavo_glossary::FormatGlossary;
using tavo_glossary::GlossaryEntry;
using tavo_glossary::GlossaryProblem;
using tavo_glossary::ParseGlossary;

// A fresh folder, removed with everything in it at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    path_ = fs::temp_directory_path() /
            ("tavo_glossary_" + std::to_string(getpid()) + "_" + std::to_string(counter_++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

TEST(GlossaryFile, ReadsEntriesAndSkipsWhatIsNoEntry) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<GlossaryEntry> entries;
  } cases[] = {
      {"three columns", "猫\t猫咪\t口语\n", {{"猫", "猫咪", "口语", ""}}},
      {"two columns", "勉強\t学习\n", {{"勉強", "学习", "", ""}}},
      {"with a reading",
       "機械翻訳\t机器翻译\t\tきかいほんやく\n",
       {{"機械翻訳", "机器翻译", "", "きかいほんやく"}}},
      {"extra columns are nothing", "a\tb\tc\td\te\n", {{"a", "b", "c", "d"}}},
      {"CR LF and no final line end",
       "猫\t猫咪\r\n犬\t狗",
       {{"猫", "猫咪", "", ""}, {"犬", "狗", "", ""}}},
      {"byte order mark", "\xEF\xBB\xBF猫\t猫咪\n", {{"猫", "猫咪", "", ""}}},
      {"comments and empty lines", "# words\n\n   \n猫\t猫咪\n", {{"猫", "猫咪", "", ""}}},
      {"spaces around fields", " 猫 \t 猫咪 \n", {{"猫", "猫咪", "", ""}}},
      {"a word twice stays twice", "猫\tA\n猫\tB\n", {{"猫", "A", "", ""}, {"猫", "B", "", ""}}},
  };
  for (const Case& c : cases) {
    tavo_glossary::GlossaryText text = ParseGlossary(c.text);
    EXPECT_EQ(text.entries, c.entries) << c.name;
    EXPECT_TRUE(text.problems.empty()) << c.name << ": " << text.problems.front().reason;
  }
}

TEST(GlossaryFile, ReportsDamagedLinesByNumberAndKeepsTheOthers) {
  const std::string text =
      "猫\t猫咪\n"           // 1 good
      "犬\n"                 // 2 no translation
      "\t狗\n"               // 3 no word
      "鳥\t\t注\n"           // 4 empty translation
      "\xE7\x8C\tbad\n"      // 5 cut UTF-8 sequence
      "\xC0\xAF\tover\n"     // 6 overlong form
      "a\x01z\tctl\n"        // 7 control character
      "\xED\xA0\x80\tsur\n"  // 8 surrogate
      "# 9 is a comment\n"
      "魚\t鱼\n";  // 10 good
  tavo_glossary::GlossaryText parsed = ParseGlossary(text);
  const std::vector<GlossaryEntry> good = {{"猫", "猫咪", "", ""}, {"魚", "鱼", "", ""}};
  EXPECT_EQ(parsed.entries, good);
  std::vector<int> lines;
  for (const GlossaryProblem& p : parsed.problems) {
    lines.push_back(p.line);
    EXPECT_FALSE(p.reason.empty()) << p.line;
  }
  EXPECT_EQ(lines, (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(parsed.problems[0].reason, "no Chinese translation");
  EXPECT_EQ(parsed.problems[1].reason, "no Japanese word");
}

TEST(GlossaryFile, WritesWhatItReadsBack) {
  const std::vector<GlossaryEntry> entries = {
      {"猫", "猫咪", "口语", ""},
      {"機械翻訳", "机器翻译", "", "きかいほんやく"},
      {"犬", "狗", "", ""},
      {"tab\tin", "line\nbreak", "cr\rhere", ""},
  };
  const std::string text = FormatGlossary(entries);
  EXPECT_EQ(text,
            "猫\t猫咪\t口语\n"
            "機械翻訳\t机器翻译\t\tきかいほんやく\n"
            "犬\t狗\n"
            "tab in\tline break\tcr here\n");
  std::vector<GlossaryEntry> back = entries;
  back[3] = {"tab in", "line break", "cr here", ""};
  EXPECT_EQ(ParseGlossary(text).entries, back);
}

// A zero-width no-break space (a byte order mark an editor left in the
// middle of the file) around a word is no part of it: an entry read with one
// is written and read back as the same entry, and a line that shows as a
// comment is one.
TEST(GlossaryFile, ByteOrderMarksInsideTheFileAreNoText) {
  const std::string text =
      "\xEF\xBB\xBF猫\t猫咪\n"             // the file's own mark
      "\xEF\xBB\xBF犬 \xEF\xBB\xBF\t狗\n"  // a mark inside, around the word
      "\xEF\xBB\xBF# \tc\n";               // a comment behind a mark
  const tavo_glossary::GlossaryText parsed = ParseGlossary(text);
  const std::vector<GlossaryEntry> expected = {{"猫", "猫咪", "", ""}, {"犬", "狗", "", ""}};
  EXPECT_EQ(parsed.entries, expected);
  EXPECT_TRUE(parsed.problems.empty());
  EXPECT_EQ(ParseGlossary(FormatGlossary(parsed.entries)).entries, expected);
}

TEST(GlossaryFile, WritingCreatesTheFolderAndReplacesTheFile) {
  TempFolder folder;
  const fs::path path = folder.path() / "deep" / "tavo" / "glossary.tsv";
  std::string error;
  tavo_glossary::GlossaryText read;
  // A missing file is an empty glossary, not an error.
  ASSERT_TRUE(tavo_glossary::ReadGlossaryFile(path, read, error)) << error;
  EXPECT_TRUE(read.entries.empty());

  ASSERT_TRUE(tavo_glossary::WriteGlossaryFile(path, {{"猫", "猫咪", "", ""}}, error)) << error;
  std::ifstream old(path, std::ios::binary);  // a reader of the old file
  ASSERT_TRUE(tavo_glossary::WriteGlossaryFile(path, {{"犬", "狗", "", ""}}, error)) << error;
  EXPECT_EQ(tavo_test::ReadFile(path), "犬\t狗\n");
  std::string oldText((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
  EXPECT_EQ(oldText, "猫\t猫咪\n");  // the reader kept the whole old file

  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat status;
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& item : fs::directory_iterator(path.parent_path()))
    files += item.is_regular_file();
  EXPECT_EQ(files, 1);

  ASSERT_TRUE(tavo_glossary::ReadGlossaryFile(path, read, error)) << error;
  EXPECT_EQ(read.entries, (std::vector<GlossaryEntry>{{"犬", "狗", "", ""}}));
}

TEST(GlossaryFile, AFailedWriteLeavesTheOldFileAndNoLeftovers) {
  TempFolder folder;
  const fs::path path = folder.path() / "glossary.tsv";
  std::string error;
  ASSERT_TRUE(tavo_glossary::WriteGlossaryFile(path, {{"猫", "猫咪", "", ""}}, error)) << error;
  auto filesInFolder = [&] {
    return std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator());
  };

  // A folder where the file should be: the new text cannot take its place.
  fs::create_directories(folder.path() / "taken.tsv" / "inside");
  EXPECT_FALSE(tavo_glossary::WriteGlossaryFile(folder.path() / "taken.tsv", {}, error));
  EXPECT_NE(error.find("taken.tsv"), std::string::npos) << error;
  EXPECT_EQ(filesInFolder(), 2);
  // A file where a folder should be.
  EXPECT_FALSE(tavo_glossary::WriteGlossaryFile(path / "sub.tsv", {}, error));
  // Without any user data folder there is no path to write to.
  EXPECT_FALSE(tavo_glossary::WriteGlossaryFile("", {}, error));
  EXPECT_EQ(tavo_test::ReadFile(path), "猫\t猫咪\n");

  if (::geteuid() != 0) {  // the superuser writes into read-only folders
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(tavo_glossary::WriteGlossaryFile(path, {{"犬", "狗", "", ""}}, error));
    EXPECT_NE(error.find("glossary.tsv"), std::string::npos) << error;
    fs::permissions(folder.path(), fs::perms::owner_all);
    EXPECT_EQ(tavo_test::ReadFile(path), "猫\t猫咪\n");
    EXPECT_EQ(filesInFolder(), 2);
  }
}

TEST(GlossaryFile, AReaderNeverSeesAHalfWrittenFile) {
  TempFolder folder;
  const fs::path path = folder.path() / "glossary.tsv";
  // Two glossaries big enough that a plain rewrite would be seen half done.
  std::vector<GlossaryEntry> a(4000, {"猫", "猫咪", "", ""});
  std::vector<GlossaryEntry> b(6000, {"犬", "狗", "注", ""});
  const std::string textA = FormatGlossary(a), textB = FormatGlossary(b);
  std::string error;
  ASSERT_TRUE(tavo_glossary::WriteGlossaryFile(path, a, error)) << error;
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      const std::string seen = tavo_test::ReadFile(path);
      if (seen != textA && seen != textB) ++torn;
    }
  });
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(tavo_glossary::WriteGlossaryFile(path, i % 2 ? a : b, error)) << error;
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

// ---- the glossary in the engine -------------------------------------------

class UserGlossaryInEngine : public testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
    tavo_use_tm(0);
  }
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }
  void WriteGlossary(const std::string& text) {
    fs::create_directories(folder.path() / "tavo");
    // Written the way the manager writes it: a new file renamed over the old.
    std::string error;
    ASSERT_TRUE(tavo_glossary::WriteGlossaryFile(folder.path() / "tavo" / "glossary.tsv",
                                                 ParseGlossary(text).entries, error));
  }
  static std::string Chinese(const std::string& japanese) {
    return engine_test::Utf8(engine_test::Translate(engine_test::Internal(japanese)).text);
  }
  TempFolder folder;
};

TEST_F(UserGlossaryInEngine, AnEntryChangesTheNextTranslation) {
  const std::string sentence = "私は手紙を書きます。";
  const std::string before = Chinese(sentence);
  ASSERT_NE(before.find("信"), std::string::npos) << before;  // the lexicon's 手紙

  WriteGlossary("手紙\t书信\t正式\n");
  const std::string mine = Chinese(sentence);
  EXPECT_NE(mine.find("书信"), std::string::npos) << mine;
  EXPECT_EQ(mine.size(), before.size() + std::string("书").size()) << before << " / " << mine;

  // A word the lexicon lacks, and a change of the file seen at once.
  WriteGlossary("手紙\t函件\n");
  EXPECT_NE(Chinese(sentence).find("函件"), std::string::npos) << Chinese(sentence);

  fs::remove(folder.path() / "tavo" / "glossary.tsv");
  EXPECT_EQ(Chinese(sentence), before);
}

TEST_F(UserGlossaryInEngine, KeepsTheGrammarOfTheWordItReplaces) {
  // 行く puts its goal after the verb; a new Chinese for it keeps that.
  const std::string before = Chinese("学校に行く。");
  ASSERT_NE(before.find("去学校"), std::string::npos) << before;
  WriteGlossary("行く\t前往\n");
  const std::string mine = Chinese("学校に行く。");
  EXPECT_NE(mine.find("前往学校"), std::string::npos) << mine;
}

TEST_F(UserGlossaryInEngine, DamagedLinesAreReportedAndTheRestCounts) {
  fs::create_directories(folder.path() / "tavo");
  std::ofstream(folder.path() / "tavo" / "glossary.tsv") << "犬\n手紙\t函件\n";
  testing::internal::CaptureStderr();
  const std::string mine = Chinese("私は手紙を書きます。");
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(mine.find("函件"), std::string::npos) << mine;
  EXPECT_NE(messages.find("glossary.tsv:1: no Chinese translation"), std::string::npos) << messages;
}

}  // namespace
