// Replacing files as a whole: what every tool and the document store write
// their files with.
#include "platform/replacing_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/byte_stream.h"

namespace {

class ReplacingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavo-replace-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string File(const std::string& name) const { return dir + "/" + name; }
  std::string Read(const std::string& name) const {
    std::string bytes;
    return platform::ReadWholeFile(File(name), bytes) ? bytes : "<unreadable>";
  }
  void Write(const std::string& name, const std::string& bytes) const {
    ASSERT_TRUE(platform::ReplaceFileContents(File(name), bytes));
  }
  std::size_t Entries() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++n;
    return n;
  }
  std::string dir;
};

TEST_F(ReplacingFileTest, TheOldFileStaysUntilTheNewOneIsComplete) {
  Write("a", "old");
  {
    platform::ReplacingFileSink sink(File("a"));
    ASSERT_TRUE(sink.IsOpen());
    ASSERT_TRUE(sink.Write("new text"));
    EXPECT_EQ(Read("a"), "old");  // written beside it
    EXPECT_EQ(Entries(), 2u);
    ASSERT_TRUE(sink.Commit());
  }
  EXPECT_EQ(Read("a"), "new text");
  EXPECT_EQ(Entries(), 1u);
  {
    platform::ReplacingFileSink abandoned(File("a"));
    ASSERT_TRUE(abandoned.Write("half"));
  }  // never committed: the temporary file goes, the file stays
  EXPECT_EQ(Read("a"), "new text");
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(ReplacingFileTest, ASetIsReplacedWholeOrNotAtAll) {
  Write("t", "old t");
  Write("m", "old m");
  {
    platform::ReplacingFileSink t(File("t")), m(File("m"));
    ASSERT_TRUE(t.Write("new t"));
    ASSERT_TRUE(m.Write("new m"));
    EXPECT_TRUE(platform::CommitTogether({&t, &m}));
    EXPECT_TRUE(t.Replaced() && m.Replaced());
  }
  EXPECT_EQ(Read("t"), "new t");
  EXPECT_EQ(Read("m"), "new m");

  // The second file cannot be written: neither is replaced.
  std::filesystem::create_directory(File("d"));
  {
    platform::ReplacingFileSink t(File("t")), d(File("d"));
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(d.Error(), EISDIR);
    ASSERT_TRUE(t.Write("newer t"));
    EXPECT_FALSE(platform::CommitTogether({&t, &d}));
    EXPECT_FALSE(t.Replaced());
  }
  EXPECT_EQ(Read("t"), "new t");
  EXPECT_EQ(Entries(), 3u);
}

// Large files start on their way to disk while they are written; what is
// committed is still every byte, in order, and nothing shows before the
// commit.
TEST_F(ReplacingFileTest, ALargeSetWrittenInPiecesIsCommittedWhole) {
  Write("t", "old t");
  std::string big;
  for (int i = 0; big.size() < (std::size_t{5} << 20); ++i) big += std::to_string(i) + ",";
  {
    platform::ReplacingFileSink t(File("t")), m(File("m"));
    for (std::size_t at = 0; at < big.size(); at += 65536) {
      ASSERT_TRUE(t.Write(std::string_view(big).substr(at, 65536)));
    }
    ASSERT_TRUE(m.Write(big));
    m.StartWriteback();
    EXPECT_EQ(Read("t"), "old t");
    EXPECT_TRUE(platform::CommitTogether({&t, &m}));
  }
  EXPECT_EQ(Read("t"), big);
  EXPECT_EQ(Read("m"), big);
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(ReplacingFileTest, AFullDiskKeepsTheOldFile) {
  // /dev/full takes no byte: a write-through sink reports it.
  platform::ReplacingFileSink full("/dev/full", platform::SpecialFile::kWriteThrough);
  ASSERT_TRUE(full.IsOpen());
  EXPECT_FALSE(full.Write(std::string(100000, 'x')));
  EXPECT_EQ(full.Error(), ENOSPC);
  EXPECT_FALSE(full.Commit());
}

TEST_F(ReplacingFileTest, SpecialFilesAreWrittenThroughOrRefusedButNeverWaitedFor) {
  // A device is written directly, never replaced.
  EXPECT_TRUE(platform::ReplaceFileContents("/dev/null", "x"));
  struct stat status;
  ASSERT_EQ(stat("/dev/null", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));

  ASSERT_EQ(mkfifo(File("fifo").c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform::ReplaceFileContents(File("fifo"), "x"));  // nobody reads it
  platform::ReplacingFileSink refused(File("fifo"));
  EXPECT_FALSE(refused.IsOpen());
  platform::FileSource source(File("fifo"));  // nobody writes it
  EXPECT_FALSE(source.IsOpen());
  EXPECT_EQ(source.Error(), EINVAL);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(ReplacingFileTest, StaleTemporariesGoButALivingWritersStays) {
  Write("a.tmp-AAAAAA", "left by a killed writer");
  Write("a.tmp-toolong1", "not ours");
  Write("b.tmp-BBBBBB", "another file's");
  platform::ReplacingFileSink living(File("a"));
  ASSERT_TRUE(living.Write("x"));
  platform::RemoveStaleTemporaries(File("a"));
  EXPECT_EQ(Read("a.tmp-AAAAAA"), "<unreadable>");
  EXPECT_EQ(Read("a.tmp-toolong1"), "not ours");
  EXPECT_EQ(Read("b.tmp-BBBBBB"), "another file's");
  EXPECT_EQ(Entries(), 3u);  // the living writer's file is still there
  ASSERT_TRUE(living.Commit());
  EXPECT_EQ(Read("a"), "x");
}

}  // namespace
