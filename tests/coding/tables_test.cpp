// Loading the code tables: the installation directory, the table files and
// their sharing between processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "coding/code_tables.h"
#include "platform/message_box.h"
#include "platform/shared_memory.h"
#include "tests/support/test_support.h"

namespace {

using tavo_test::MessageRecorder;
using tavo_test::ScratchDir;

class TablesTest : public ::testing::Test {
 protected:
  // Writes the three table files into `dir` and loads them from there; true
  // when they loaded.
  static bool LoadTables(const ScratchDir& dir, const std::string& gbk, const std::string& kjdd,
                         const std::string& halfKana) {
    dir.Write("qv_code_gbk.txt", gbk);
    dir.Write("qv_code_kjdd.txt", kjdd);
    dir.Write("qv_code_half_kana.txt", halfKana);
    tavo_test::LoadTablesFrom(dir.path());
    return theCodeTables.loaded == 1;
  }
  void TearDown() override {
    tavo_test::UnloadTables();
    unsetenv("TAVO_MACHINE_SETTINGS");
  }
};

TEST_F(TablesTest, InstallPathComesFromTheSettingsFileEveryTime) {
  ScratchDir dir;
  const std::string ini = dir.File("machine.ini");
  setenv("TAVO_MACHINE_SETTINGS", ini.c_str(), 1);
  MessageRecorder messages;

  EXPECT_EQ(GetInstallPath(), "");  // no file: no key
  dir.Write("machine.ini", "[Other]\nInstallPath=/x\n");
  EXPECT_EQ(GetInstallPath(), "");  // no section: no key
  dir.Write("machine.ini", "[Software\\Veldane\\Tavo System\\Settings]\nOther=1\n");
  EXPECT_EQ(GetInstallPath(), "");  // no value
  dir.Write("machine.ini", "[Software\\Veldane\\Tavo System\\Settings]\r\nInstallPath=/opt/t\r\n");
  EXPECT_EQ(GetInstallPath(), "/opt/t");  // read afresh
  EXPECT_EQ(messages.texts, (std::vector<std::string>{"1111", "1111", "2222"}));
}

TEST_F(TablesTest, PathsOfAnyLengthJoin) {
  EXPECT_EQ(JoinPath("/opt/tavo", "qv_code_gbk.txt"), "/opt/tavo/qv_code_gbk.txt");
  EXPECT_EQ(JoinPath("", "x"), "/x");
  const std::string longDir(600, 'd');
  EXPECT_EQ(JoinPath(longDir, "f").size(), 602u);
}

TEST_F(TablesTest, MissingTableLeavesEveryConversionACopy) {
  ScratchDir dir;
  dir.Write("qv_code_gbk.txt", "");
  dir.Write("qv_code_kjdd.txt", "");
  // no half-width kana table
  tavo_test::LoadTablesFrom(dir.path());
  EXPECT_EQ(theCodeTables.loaded, 0);
  EXPECT_EQ(theCodeTables.ToInternal("\x88\x9F", kCodingShiftJis), "\x88\x9F");
}

TEST_F(TablesTest, TableThatReadsShortIsNotLoadedNorShared) {
  // A file whose status says 4096 bytes but whose reads give a few.
  const char* kShortFile = "/sys/kernel/mm/transparent_hugepage/enabled";
  struct stat status;
  if (stat(kShortFile, &status) != 0 || status.st_size <= 64) {
    GTEST_SKIP() << "no file that reads shorter than its size";
  }
  ScratchDir dir;
  std::filesystem::create_symlink(kShortFile, dir.File("qv_code_gbk.txt"));
  dir.Write("qv_code_kjdd.txt", "");
  dir.Write("qv_code_half_kana.txt", "");
  tavo_test::LoadTablesFrom(dir.path());
  EXPECT_EQ(theCodeTables.loaded, 0);
  // Nothing half-filled is left for another process to find.
  platform::SharedMemory other;
  EXPECT_FALSE(other.OpenExisting("TAVO_CODE_GBK", dir.path()));
}

TEST_F(TablesTest, EmptyTablesLoadAndGiveStars) {
  ScratchDir dir;
  ASSERT_TRUE(LoadTables(dir, "", "", ""));
  EXPECT_EQ(theCodeTables.ToExternal("\xB1\x3A", kCodingGbk), "**");
  EXPECT_EQ(theCodeTables.ToInternal("\xB0\xA1", kCodingGbk), "\xB0\xA1");
}

TEST_F(TablesTest, HalfKanaTableParsesInFileOrder) {
  ScratchDir dir;
  // A one-byte key, then a two-byte key that begins with it: file order
  // decides, so the one-byte key always wins.
  ASSERT_TRUE(LoadTables(dir, "", "", "\xB6,\x83\x4A\n\xB6\xDE,\x83\x4B\n"));
  const std::string parsed(reinterpret_cast<const char*>(theCodeTables.halfKanaCodes), 10);
  EXPECT_EQ(parsed, std::string("\xB6\0\x83\x4A\xB6\xDE\0\x83\x4B\0", 10));
  // ｶﾞ reads as カ followed by the half-width sound mark, which has no key.
  EXPECT_EQ(theCodeTables.ToInternal("\xB6\xDE", kCodingShiftJis), "\xA5\x4E\xA2\x3C");
}

TEST_F(TablesTest, MalformedHalfKanaLinesStayInsideTheTable) {
  ScratchDir dir;
  // No comma, an empty key, a missing value, and a line far over 9 bytes.
  ASSERT_TRUE(LoadTables(
      dir, "", "",
      "\xB1\xB1\n,\x83\x41\n\xB2,\n\xB3\xB3\xB3\xB3\xB3\xB3\xB3\xB3\xB3\xB3,\x83\x45\n"));
  // Whatever the table holds, conversion consumes every byte and goes on.
  EXPECT_EQ(theCodeTables.ToInternal("\xB1"
                                     "A",
                                     kCodingShiftJis),
            "\xA2\x3C"
            "A");
}

TEST_F(TablesTest, TablesOfDifferentLengthUseOnlyCommonEntries) {
  ScratchDir dir;
  // Two GBK entries, one KJDD entry.
  ASSERT_TRUE(LoadTables(dir, "\xB0\xA1\xB0\xA2", "\xB1\x3A", ""));
  EXPECT_EQ(theCodeTables.ToInternal("\xB0\xA1\xB0\xA2", kCodingGbk), "\xB1\x3A\xB0\xA2");
  EXPECT_EQ(theCodeTables.ToExternal("\xB1\x3A", kCodingGbk), "\xB0\xA1");
}

TEST_F(TablesTest, FirstEntryOfATableWins) {
  ScratchDir dir;
  ASSERT_TRUE(LoadTables(dir, "\xB0\xA1\xB0\xA1", "\xB1\x3A\xB1\x3B", ""));
  EXPECT_EQ(theCodeTables.ToInternal("\xB0\xA1", kCodingGbk), "\xB1\x3A");
  EXPECT_EQ(theCodeTables.ToExternal("\xB1\x3B", kCodingGbk), "\xB0\xA1");
}

TEST_F(TablesTest, SecondProcessReadsNoFileAndTheLastHolderRemovesTables) {
  ScratchDir dir;
  dir.Write("qv_code_gbk.txt", "\xB0\xA1");
  dir.Write("qv_code_kjdd.txt", "\xB1\x3A");
  dir.Write("qv_code_half_kana.txt", "\xB1,\x83\x41\n");
  const std::string gbkObject = platform::SharedMemory::ObjectName("TAVO_CODE_GBK", dir.path());

  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The first process: loads, says so, holds the tables until told to end.
    tavo_test::LoadTablesFrom(dir.path());
    char ok = theCodeTables.loaded == 1 ? 'y' : 'n';
    if (write(toParent[1], &ok, 1) != 1) _exit(3);
    char c;
    if (read(toChild[0], &c, 1) != 1) _exit(3);
    theCodeTables.Unload();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(toParent[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');

  // The files go; the second process still gets the tables.
  std::filesystem::remove(dir.File("qv_code_gbk.txt"));
  std::filesystem::remove(dir.File("qv_code_kjdd.txt"));
  std::filesystem::remove(dir.File("qv_code_half_kana.txt"));
  tavo_test::LoadTablesFrom(dir.path());
  EXPECT_EQ(theCodeTables.loaded, 1);
  EXPECT_EQ(theCodeTables.ToInternal("\xB0\xA1", kCodingGbk), "\xB1\x3A");
  EXPECT_EQ(theCodeTables.ToInternal("\xB1", kCodingShiftJis), "\xA5\x45");

  // The first process ends; the tables live on with the second holder.
  ASSERT_EQ(write(toChild[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  int fd = shm_open(gbkObject.c_str(), O_RDONLY, 0);
  EXPECT_GE(fd, 0);
  if (fd >= 0) close(fd);

  // The last holder ends: the tables are gone.
  theCodeTables.Unload();
  fd = shm_open(gbkObject.c_str(), O_RDONLY, 0);
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(errno, ENOENT);
  for (int p : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(p);
}

TEST_F(TablesTest, TableNotYetFilledIsNeverRead) {
  ScratchDir dir;
  platform::SharedMemory creator;
  ASSERT_EQ(creator.Create("TAVO_TEST_TABLE", dir.path(), 16),
            platform::SharedMemory::Opened::kCreated);
  ASSERT_TRUE(creator.IsShared());

  // Another process finds the object before it is ready and does not use it.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::SharedMemory reader;
    bool opened = reader.OpenExisting("TAVO_TEST_TABLE", dir.path());
    _exit(opened ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // Once marked ready it is shared.
  std::memcpy(creator.Data(), "table", 6);
  creator.MarkReady();
  child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::SharedMemory reader;
    bool opened = reader.OpenExisting("TAVO_TEST_TABLE", dir.path());
    _exit(opened && std::strcmp(reinterpret_cast<char*>(reader.Data()), "table") == 0 ? 0 : 1);
  }
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
