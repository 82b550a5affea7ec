// Loading the code tables: the installation directory, the table files and
// their sharing between processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coding/code_tables.h"
#include "platform/byte_stream.h"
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
  // `lines`, then a one-byte key for every half-width katakana byte (each
  // standing for ア, 83 41), as every real half-width kana table has.
  static std::string HalfKana(const std::string& lines) {
    std::string table = lines;
    for (int b = 0xA1; b <= 0xDF; ++b)
      table += std::string(1, static_cast<char>(b)) + ",\x83\x41\n";
    return table;
  }
  // The installed table `name` of the build's data tree.
  static std::string Installed(const std::string& name) {
    std::string contents;
    EXPECT_TRUE(platform::ReadWholeFile(std::string(TAVO_TEST_DATA_DIR) + "/" + name, contents));
    return contents;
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

TEST_F(TablesTest, HalfKanaTableParsesInFileOrder) {
  ScratchDir dir;
  // A one-byte key, then a two-byte key that begins with it: file order
  // decides, so the one-byte key always wins.
  ASSERT_TRUE(
      LoadTables(dir, "\xB0\xA1", "\xB1\x3A", HalfKana("\xB6,\x83\x4A\n\xB6\xDE,\x83\x4B\n")));
  const std::string parsed(reinterpret_cast<const char*>(theCodeTables.halfKanaCodes), 10);
  EXPECT_EQ(parsed, std::string("\xB6\0\x83\x4A\xB6\xDE\0\x83\x4B\xA1", 10));
  // ｶﾞ reads as カ followed by the half-width sound mark (here: ア).
  EXPECT_EQ(theCodeTables.ToInternal("\xB6\xDE", kCodingShiftJis), "\xA5\x4E\xA5\x45");
}

// A table file that is there but is no table is refused, with a message that
// names it; conversions stay plain copies rather than give wrong text.
TEST_F(TablesTest, DamagedTablesAreRefused) {
  const std::string gbk = Installed("qv_code_gbk.txt");
  const std::string kjdd = Installed("qv_code_kjdd.txt");
  const std::string kana = Installed("qv_code_half_kana.txt");
  ASSERT_GT(gbk.size(), 1000u);
  std::string garbage(gbk.size(), '\0');
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 7919 % 251);
  std::string kanaNoLast = kana.substr(0, kana.rfind('\xDF'));  // no key for DF
  struct Case {
    const char* what;
    std::string gbk, kjdd, kana;
    const char* message;
  };
  const Case cases[] = {
      {"empty GBK", "", kjdd, kana, "qv_code_gbk.txt is empty"},
      {"empty KJDD", gbk, "", kana, "qv_code_kjdd.txt is empty"},
      {"zero-filled GBK", std::string(gbk.size(), '\0'), kjdd, kana, "qv_code_gbk.txt: entry 1"},
      {"garbage GBK", garbage, kjdd, kana, "qv_code_gbk.txt: entry"},
      {"GBK codes as KJDD", gbk, gbk, kana, "qv_code_kjdd.txt: entry 1"},
      {"truncated by one byte", gbk.substr(0, gbk.size() - 1), kjdd, kana, "odd length"},
      {"truncated by one entry", gbk, kjdd.substr(0, kjdd.size() - 2), kana, "differ in length"},
      {"empty kana", gbk, kjdd, "", "qv_code_half_kana.txt has no key for the byte A1"},
      {"kana cut short", gbk, kjdd, kanaNoLast, "has no key for the byte DF"},
      {"kana line cut", gbk, kjdd, kana.substr(0, kana.size() - 2), "is no entry"},
      {"kana line without comma", gbk, kjdd, "\xB1\xB1\n" + kana, "line 1 is no entry"},
      {"kana value no Shift JIS", gbk, kjdd, HalfKana("\xB1,\x20\x20\n"), "is no Shift JIS"},
      {"kana key no kana", gbk, kjdd, HalfKana("A,\x83\x41\n"), "no half-width kana"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    EXPECT_FALSE(LoadTables(dir, c.gbk, c.kjdd, c.kana)) << c.what;
    EXPECT_TRUE(theCodeTables.damaged) << c.what;
    EXPECT_NE(theCodeTables.problem.find(c.message), std::string::npos)
        << c.what << ": " << theCodeTables.problem;
    EXPECT_EQ(theCodeTables.ToInternal("\x88\x9F", kCodingShiftJis), "\x88\x9F") << c.what;
    // Nothing damaged is left for another process to find.
    platform::SharedMemory other;
    EXPECT_FALSE(other.OpenExisting("TAVO_CODE_KJDD", dir.path())) << c.what;
    EXPECT_FALSE(other.OpenExisting("TAVO_CODE_HALF_KANA", dir.path())) << c.what;
    tavo_test::UnloadTables();
  }
  // The real tables load.
  ScratchDir dir;
  EXPECT_TRUE(LoadTables(dir, gbk, kjdd, kana));
  EXPECT_EQ(theCodeTables.problem, "");
}

// Whatever another process left in place of a table object (garbage with
// the right mark, an object cut short, one whose creator never finishes it,
// one locked against everyone, one of another user), a later start reads the
// files instead, gives the right text, and waits no longer than a moment.
TEST_F(TablesTest, HostileTableObjectsNeverBreakAStart) {
  struct Case {
    const char* what;
    // Puts the object in place; may return a holder that keeps it so.
    std::function<std::shared_ptr<void>(const std::string& object, const std::string& scope)> plant;
  };
  auto holdFd = [](int fd) { return std::shared_ptr<void>(nullptr, [fd](void*) { close(fd); }); };
  // A table object made by a living holder: byte i is i * step, ready or not.
  auto made = [](const char* name, const std::string& scope, std::size_t size, bool ready,
                 int step) {
    auto creator = std::make_shared<platform::SharedMemory>();
    EXPECT_EQ(creator->Create(name, scope, size), platform::SharedMemory::Opened::kCreated);
    for (std::size_t i = 0; i < size; ++i) creator->Data()[i] = static_cast<std::uint8_t>(i * step);
    if (ready) creator->MarkReady();
    return std::static_pointer_cast<void>(creator);
  };
  const Case cases[] = {
      {"garbage with the mark",
       [&](const std::string&, const std::string& scope) {
         return made("TAVO_CODE_GBK", scope, 4097, true, 31);
       }},
      {"zero-filled with the mark",
       [&](const std::string&, const std::string& scope) {
         return made("TAVO_CODE_KJDD", scope, 25381, true, 0);
       }},
      {"shorter than its header",
       [&](const std::string& object, const std::string&) {
         int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
         EXPECT_GE(fd, 0);
         EXPECT_EQ(ftruncate(fd, 10), 0);
         close(fd);
         return std::shared_ptr<void>();
       }},
      {"creator alive, never ready",
       [&](const std::string&, const std::string& scope) {
         return made("TAVO_CODE_GBK", scope, 25381, false, 0);
       }},
      {"locked against everyone",
       [&](const std::string& object, const std::string&) {
         int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
         EXPECT_GE(fd, 0);
         EXPECT_EQ(ftruncate(fd, 4096), 0);
         EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
         return holdFd(fd);
       }},
      {"another user's",
       [](const std::string& object, const std::string&) {
         int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
         EXPECT_GE(fd, 0);
         EXPECT_EQ(ftruncate(fd, 4096), 0);
         if (geteuid() == 0) {
           EXPECT_EQ(fchown(fd, 65534, 65534), 0);
         }
         close(fd);
         return std::shared_ptr<void>();
       }},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    for (const char* name : {"qv_code_gbk.txt", "qv_code_kjdd.txt", "qv_code_half_kana.txt"}) {
      dir.Write(name, Installed(name));
    }
    const std::string gbkObject = platform::SharedMemory::ObjectName("TAVO_CODE_GBK", dir.path());
    const std::string kjddObject = platform::SharedMemory::ObjectName("TAVO_CODE_KJDD", dir.path());
    std::shared_ptr<void> holder = c.plant(
        std::string(c.what).find("zero") != std::string::npos ? kjddObject : gbkObject, dir.path());
    const auto start = std::chrono::steady_clock::now();
    tavo_test::LoadTablesFrom(dir.path());
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(theCodeTables.loaded, 1) << c.what << ": " << theCodeTables.problem;
    EXPECT_LT(waited, std::chrono::seconds(2)) << c.what;
    EXPECT_EQ(theCodeTables.ToInternal("\x88\x9F\xB1", kCodingShiftJis), "\xB1\x3A\xA5\x45")
        << c.what;
    EXPECT_EQ(theCodeTables.ToExternal("\xB1\x3A", kCodingGbk), "\x81\x84") << c.what;  // 亜
    tavo_test::UnloadTables();
    holder.reset();
    shm_unlink(gbkObject.c_str());
    shm_unlink(kjddObject.c_str());
  }
}

TEST_F(TablesTest, FirstEntryOfATableWins) {
  ScratchDir dir;
  ASSERT_TRUE(LoadTables(dir, "\xB0\xA1\xB0\xA1", "\xB1\x3A\xB1\x3B", HalfKana("")));
  EXPECT_EQ(theCodeTables.ToInternal("\xB0\xA1", kCodingGbk), "\xB1\x3A");
  EXPECT_EQ(theCodeTables.ToExternal("\xB1\x3B", kCodingGbk), "\xB0\xA1");
}

TEST_F(TablesTest, SecondProcessReadsNoFileAndTheLastHolderRemovesTables) {
  ScratchDir dir;
  dir.Write("qv_code_gbk.txt", "\xB0\xA1");
  dir.Write("qv_code_kjdd.txt", "\xB1\x3A");
  dir.Write("qv_code_half_kana.txt", HalfKana(""));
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
