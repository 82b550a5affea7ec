// The glossary store of the dictionary manager: each change reaches the
// file, a failed write changes nothing, damaged lines are kept aside,
// imports merge by word, and two managers writing at once both keep their
// entries.
#include "lexora/glossary_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/file_lock.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;
using lexora::GlossaryEntry;

// Each test gets an empty folder of its own. The file's parent folder "tavo" is deliberately not
// made here, so a store has to create it on its first write, and a test that writes the file
// itself must create it beforehand.
class GlossaryStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run side by side out of each other's folder;
    // clearing it first removes what a killed run with the same id left behind.
    folder = fs::temp_directory_path() / ("lexora_store_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    path = folder / "tavo" / "glossary.tsv";
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder, path;
};

TEST(GlossaryEntryCheck, RefusesWhatTheFileCannotKeep) {
  struct Case {
    GlossaryEntry entry;
    bool ok;
  } cases[] = {
      {{"猫", "猫咪", "", ""}, true},      {{"猫", "猫咪", "口语", "ねこ"}, true},
      {{"", "猫咪", "", ""}, false},       {{"  ", "猫咪", "", ""}, false},
      {{"猫", "", "", ""}, false},         {{"猫", " ", "note", ""}, false},
      {{"#猫", "猫咪", "", ""}, false},  // would read back as a comment
      {{" #猫", "猫咪", "", ""}, false},   {{"猫#", "猫咪", "", ""}, true},
      {{"猫\x01", "猫咪", "", ""}, false},  // a damaged line when read back
      {{"\xC3", "x", "", ""}, false},       // not UTF-8
  };
  // EntryProblem returns an empty text for an entry that can be kept, so emptiness is compared
  // with ok. Blanks do not count as content, and "#" is refused only as the first character after
  // them: " #猫" fails, "猫#" passes.
  for (const Case& c : cases)
    EXPECT_EQ(lexora::EntryProblem(c.entry).empty(), c.ok)
        << c.entry.source << "/" << c.entry.target;
}

TEST(GlossaryMerge, ImportedWordsReplaceOrJoin) {
  std::vector<GlossaryEntry> entries = {{"猫", "猫", "", ""}, {"犬", "狗", "", ""}};
  // Entries are matched by source word. 猫 gets a new target and note in its old place, 犬 is
  // identical and counts as same, 鳥 goes to the end. The entry without a source is dropped and
  // counted nowhere, so four imported entries give counts that add up to three.
  const lexora::ImportCount count = lexora::MergeEntries(entries, {{"猫", "猫咪", "口语", ""},
                                                                   {"犬", "狗", "", ""},
                                                                   {"鳥", "鸟", "", "とり"},
                                                                   {"", "nothing", "", ""}});
  EXPECT_EQ(count.added, 1);
  EXPECT_EQ(count.replaced, 1);
  EXPECT_EQ(count.same, 1);
  const std::vector<GlossaryEntry> expected = {
      {"猫", "猫咪", "口语", ""}, {"犬", "狗", "", ""}, {"鳥", "鸟", "", "とり"}};
  EXPECT_EQ(entries, expected);
}

TEST_F(GlossaryStoreTest, EveryChangeReachesTheFile) {
  lexora::CGlossaryStore store(path);
  std::vector<lexora::GlossaryProblem> problems;
  std::string error;
  ASSERT_TRUE(store.Load(problems, error)) << error;  // no file yet
  EXPECT_TRUE(store.Entries().empty());

  ASSERT_TRUE(store.Add({"猫", "猫咪", "", ""}, error)) << error;
  ASSERT_TRUE(store.Add({"犬", "狗", "注", "いぬ"}, error)) << error;
  // Empty fields at the end of a line are left out: 猫 has no note or reading and takes two
  // columns, 犬 takes all four.
  EXPECT_EQ(tavo_test::ReadFile(path), "猫\t猫咪\n犬\t狗\t注\tいぬ\n");
  // Positions are those in Entries(). Changing an entry keeps its place, so position 1 is still 犬
  // when it is removed.
  ASSERT_TRUE(store.Change(0, {"猫", "喵", "", ""}, error)) << error;
  ASSERT_TRUE(store.Remove(1, error)) << error;
  EXPECT_EQ(tavo_test::ReadFile(path), "猫\t喵\n");
  // Position 5 is past the only remaining entry: both calls report failure, and the comparison
  // with a fresh store below shows that neither altered anything.
  EXPECT_FALSE(store.Change(5, {"a", "b", "", ""}, error));
  EXPECT_FALSE(store.Remove(5, error));

  lexora::CGlossaryStore again(path);
  ASSERT_TRUE(again.Load(problems, error)) << error;
  EXPECT_EQ(again.Entries(), store.Entries());

  lexora::ImportCount count;
  // 猫 with 喵 is already there unchanged, so only 鳥 counts as added.
  ASSERT_TRUE(again.Import({{"猫", "喵", "", ""}, {"鳥", "鸟", "", ""}}, count, error)) << error;
  EXPECT_EQ(count.added, 1);
  EXPECT_EQ(tavo_test::ReadFile(path), "猫\t喵\n鳥\t鸟\n");
}

TEST_F(GlossaryStoreTest, NoticesWhenAnotherProgramChangedTheFile) {
  lexora::CGlossaryStore store(path);
  std::vector<lexora::GlossaryProblem> problems;
  std::string error;
  ASSERT_TRUE(store.Load(problems, error)) << error;
  EXPECT_FALSE(store.ChangedOnDisk());  // no file, and still none
  ASSERT_TRUE(store.Add({"猫", "猫咪", "", ""}, error)) << error;
  EXPECT_FALSE(store.ChangedOnDisk());  // its own write

  // Another store (a second manager) replaces the file.
  lexora::CGlossaryStore other(path);
  ASSERT_TRUE(other.Load(problems, error)) << error;
  ASSERT_TRUE(other.Add({"犬", "狗", "", ""}, error)) << error;
  EXPECT_TRUE(store.ChangedOnDisk());
  // Loading takes the file's present state as the new point of comparison, which is why the answer
  // turns back to false.
  ASSERT_TRUE(store.Load(problems, error)) << error;
  EXPECT_FALSE(store.ChangedOnDisk());
  EXPECT_EQ(store.Entries().size(), 2u);

  // A text editor appends a line in place, and a removal counts too.
  std::ofstream(path, std::ios::app) << "鳥\t鸟\n";
  EXPECT_TRUE(store.ChangedOnDisk());
  // Without this load the appended line would still count as a change, and the check after the
  // removal would prove nothing.
  ASSERT_TRUE(store.Load(problems, error)) << error;
  fs::remove(path);
  EXPECT_TRUE(store.ChangedOnDisk());
}

TEST_F(GlossaryStoreTest, AFailedWriteKeepsTheEntries) {
  // A folder where the file should be: every write fails.
  fs::create_directories(path / "inside");
  lexora::CGlossaryStore store(path);
  std::string error;
  // The entry must not stay in memory when it did not reach the disk, otherwise the list shown
  // would differ from the file.
  EXPECT_FALSE(store.Add({"猫", "猫咪", "", ""}, error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(store.Entries().empty());
}

TEST_F(GlossaryStoreTest, DamagedLinesAreKeptAsideBeforeTheFirstWrite) {
  fs::create_directories(path.parent_path());
  // The second line has no target and the third has an empty source. Problems carry line numbers
  // counted from 1, hence 2 and 3.
  const std::string original = "猫\t猫咪\n犬\n\t狗\n";
  std::ofstream(path) << original;
  lexora::CGlossaryStore store(path);
  std::vector<lexora::GlossaryProblem> problems;
  std::string error;
  ASSERT_TRUE(store.Load(problems, error)) << error;
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].line, 2);
  EXPECT_EQ(problems[1].line, 3);
  EXPECT_FALSE(fs::exists(path.string() + ".damaged"));  // reading changes nothing

  // This write replaces the file with the readable entries alone, so the copy has to be made
  // before it or the two damaged lines would be lost.
  ASSERT_TRUE(store.Add({"鳥", "鸟", "", ""}, error)) << error;
  EXPECT_EQ(tavo_test::ReadFile(path.string() + ".damaged"), original);
  EXPECT_EQ(tavo_test::ReadFile(path), "猫\t猫咪\n鳥\t鸟\n");
  // Only the file as it was read is kept aside, once.
  ASSERT_TRUE(store.Add({"魚", "鱼", "", ""}, error)) << error;
  // By now the file holds only good lines; a second copy would overwrite the original text with
  // them.
  EXPECT_EQ(tavo_test::ReadFile(path.string() + ".damaged"), original);
}

// Two managers that read the file once and then change it in turn: each
// change is made to what the file holds at that moment.
TEST_F(GlossaryStoreTest, TwoStoresBothKeepTheirChanges) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "猫\t猫咪\n";
  lexora::CGlossaryStore a(path), b(path);
  std::vector<lexora::GlossaryProblem> problems;
  std::string error;
  ASSERT_TRUE(a.Load(problems, error)) << error;
  ASSERT_TRUE(b.Load(problems, error)) << error;
  // One turn of the two stores: run makes the changes and returns false with the error set if
  // either fails, and file is the whole text expected afterwards.
  struct Step {
    const char* what;
    bool (*run)(lexora::CGlossaryStore& a, lexora::CGlossaryStore& b, std::string& error);
    const char* file;
  };
  // The steps share the stores and the file, so each starts from the previous one's result and
  // their order cannot be changed. A position refers to the list the calling store last saw; the
  // entry is then looked up by its word in the current file.
  const Step steps[] = {
      {"a adds, then b adds without reading again",
       [](auto& a, auto& b, std::string& e) {
         // b read the file when it held 猫 alone, yet its write must keep the 犬 that a has just
         // added.
         return a.Add({"犬", "狗", "", ""}, e) && b.Add({"鳥", "鸟", "", ""}, e);
       },
       "猫\t猫咪\n犬\t狗\n鳥\t鸟\n"},
      {"b removes its first entry, a changes its first one: a adds it back changed",
       [](auto& a, auto& b, std::string& e) {
         // a still has 猫 at 0 although b has removed it from the file. Finding no such word to
         // replace, the change appends 猫 with its new target at the end.
         return b.Remove(0, e) && a.Change(0, {"猫", "喵", "", ""}, e);
       },
       "犬\t狗\n鳥\t鸟\n猫\t喵\n"},
      {"a removes 犬, b (which read it at 0) changes it: it comes back",
       [](auto& a, auto& b, std::string& e) {
         return a.Remove(0, e) && b.Change(0, {"犬", "狗狗", "", ""}, e);
       },
       "鳥\t鸟\n猫\t喵\n犬\t狗狗\n"},
      {"both remove 鳥: the second finds it gone",
       [](auto& a, auto& b, std::string& e) { return a.Remove(0, e) && b.Remove(0, e); },
       "猫\t喵\n犬\t狗狗\n"},
      {"both import",
       [](auto& a, auto& b, std::string& e) {
         // The count is only needed for the call. b's import replaces 猫 in its place, keeps a's
         // new 魚 and appends 牛 after it.
         lexora::ImportCount count;
         return a.Import({{"魚", "鱼", "", ""}}, count, e) &&
                b.Import({{"猫", "喵喵", "", ""}, {"牛", "牛", "", ""}}, count, e);
       },
       "猫\t喵喵\n犬\t狗狗\n魚\t鱼\n牛\t牛\n"},
  };
  for (const Step& step : steps) {
    // Stops at the first failed step, since the later expectations build on it.
    ASSERT_TRUE(step.run(a, b, error)) << step.what << ": " << error;
    EXPECT_EQ(tavo_test::ReadFile(path), step.file) << step.what;
  }
}

// Processes that add their own words at the same time lose none of them.
TEST_F(GlossaryStoreTest, WritersInSeveralProcessesLoseNoEntry) {
  constexpr int kProcesses = 4;
  constexpr int kWords = 15;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The store is made after the fork, so each child loads the file and takes locks for itself.
      lexora::CGlossaryStore store(path);
      std::vector<lexora::GlossaryProblem> problems;
      std::string error;
      bool ok = store.Load(problems, error);
      for (int w = 0; ok && w < kWords; ++w) {
        // The process number is part of the word ("w2_7"), so no two children add the same one and
        // a missing word can only be a lost write.
        ok = store.Add({"w" + std::to_string(p) + "_" + std::to_string(w), "t", "", ""}, error);
      }
      // _exit leaves at once: a normal return would run the rest of the test in the child,
      // including TearDown, which deletes the folder the others are writing to.
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  // All children must have ended before the file is read, or the count could be taken halfway.
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  lexora::CGlossaryStore store(path);
  std::vector<lexora::GlossaryProblem> problems;
  std::string error;
  ASSERT_TRUE(store.Load(problems, error)) << error;
  // 4 * 15 = 60 entries. Together with the search for each of the 60 different words this also
  // rules out duplicates.
  EXPECT_EQ(store.Entries().size(), static_cast<std::size_t>(kProcesses * kWords));
  for (int p = 0; p < kProcesses; ++p) {
    for (int w = 0; w < kWords; ++w) {
      const std::string word = "w" + std::to_string(p) + "_" + std::to_string(w);
      EXPECT_TRUE(std::any_of(store.Entries().begin(), store.Entries().end(),
                              [&](const GlossaryEntry& e) { return e.source == word; }))
          << word;
    }
  }
}

// A writer waits while another holds the lock, and gives up with a clear
// error when it is not let go, leaving the file as it was.
TEST_F(GlossaryStoreTest, AWriterWaitsForTheLock) {
  lexora::CGlossaryStore store(path);
  std::string error;
  {
    // Held through a pointer so that the other thread can let the lock go by resetting it.
    auto held = std::make_unique<platform::FileLock>(path.string(), 0);
    ASSERT_TRUE(held->Locked()) << held->Error();
    // A second lock on the same path is refused even within one process; the test relies on this,
    // as the holder and the store share one.
    EXPECT_FALSE(platform::FileLock(path.string(), 0).Locked());
    // Add blocks this thread, so the release has to come from another. The thread uses held by
    // reference and must be joined before the block ends.
    std::thread release([&held] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      held.reset();
    });
    EXPECT_TRUE(store.Add({"猫", "猫咪", "", ""}, error)) << error;
    release.join();
  }
  EXPECT_EQ(tavo_test::ReadFile(path), "猫\t猫咪\n");

  platform::FileLock held(path.string(), 0);
  ASSERT_TRUE(held.Locked());
  // Nobody releases the lock this time, so Add returns only because its waiting has a limit.
  EXPECT_FALSE(store.Add({"犬", "狗", "", ""}, error));
  EXPECT_NE(error.find("held by another program"), std::string::npos) << error;
  EXPECT_EQ(tavo_test::ReadFile(path), "猫\t猫咪\n");
  EXPECT_EQ(store.Entries().size(), 1u);
}

}  // namespace
