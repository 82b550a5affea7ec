// The file set of a document: names, load and store order, missing
// companions, the map's byte layout, and replacing files as a whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "coding/code_tables.h"
#include "document/file_set_names.h"
#include "platform/message_box.h"
#include "platform/replacing_file.h"
#include "tests/document/document_fixture.h"

namespace {

using document_test::Fill;
using document_test::Lines;
using document_test::Records;
using document_test::ScratchDir;
using document_test::SettingsTest;

// Checks how a document's main file, target text and alignment map are named, loaded and stored as
// one set. Most tests put files in a scratch folder or fill the buffers of a CTavoDoc, run a load
// or store, and compare lines, records, bytes and folder contents. Buffer 0 is the source and
// buffer 1 the target; the map lists the groups of the source lines first, then those of the
// target lines. The last tests interrupt a store in a child process, or plant a record beside the
// set, and check what the next open does.
TEST(FileSetNamesTest, DerivesCompanionsFromTheMainFile) {
  struct Case {
    const char* main;
    int direction;
    const char* target;
    const char* map;
    const char* legacyTarget;  // under the older rule: cut before the first dot
  };
  // Both rules look at the file name only, so the dot in "/d.ir" never counts. For
  // /d.ir/ch1.old.jpn the current rule cuts the last extension and gives ch1.old.chn, while the
  // older one cuts at the first dot and gives ch1.chn. A leading dot starts no extension under the
  // current rule: .hidden gives .hidden.chn, where the older rule leaves only .chn.
  const Case cases[] = {
      {"/work/news.jpn", 0, "/work/news.chn", "/work/news.map", "/work/news.chn"},
      {"/work/news.jpn", 1, "/work/news.jpn", "/work/news.map", "/work/news.jpn"},
      {"/work/x.chn", 1, "/work/x.jpn", "/work/x.map", "/work/x.jpn"},
      // A second dot never leads to another document's companions.
      {"a.b.jpn", 0, "a.b.chn", "a.b.map", "a.chn"},
      {"/d.ir/ch1.old.jpn", 0, "/d.ir/ch1.old.chn", "/d.ir/ch1.old.map", "/d.ir/ch1.chn"},
      {"/d.ir/noext", 0, "/d.ir/noext.chn", "/d.ir/noext.map", "/d.ir/noext.chn"},
      {"plain", 0, "plain.chn", "plain.map", "plain.chn"},
      {"/top/.hidden", 0, "/top/.hidden.chn", "/top/.hidden.map", "/top/.chn"},
      {"/top/.hidden.jpn", 0, "/top/.hidden.chn", "/top/.hidden.map", "/top/.chn"},
      {"/", 0, "/.chn", "/.map", "/.chn"},
  };
  for (const Case& c : cases) {
    FileSetNames names = DeriveFileSetNames(c.main, c.direction);
    EXPECT_EQ(names.target, c.target) << c.main;
    EXPECT_EQ(names.map, c.map) << c.main;
    EXPECT_EQ(DeriveLegacyFileSetNames(c.main, c.direction).target, c.legacyTarget) << c.main;
  }
}

// 24-byte records as the map holds them.
std::string Group(const std::vector<AlignRecord>& records) {
  // A record with start -1 closes each group, so an empty list still yields 24 bytes. That keeps a
  // line without records in its place: groups carry no line number and are matched by order alone.
  std::string bytes;
  for (const AlignRecord& r : records) bytes.append(reinterpret_cast<const char*>(&r), 24);
  AlignRecord end = {-1, 0, 0, 0, 0, 0};
  bytes.append(reinterpret_cast<const char*>(&end), 24);
  return bytes;
}

class FileSetTest : public SettingsTest {
 protected:
  // GoogleTest makes a new fixture object for each test, so each one starts with an empty folder
  // of its own.
  ScratchDir dir;
};

TEST_F(FileSetTest, LoadsSourceTargetAndRecordsOfBothBuffers) {
  dir.Write("news.jpn", "one\r\ntwo\r\n");
  dir.Write("news.chn", "ONE\r\nTWO\r\n");
  const AlignRecord r0 = {0, 3, 0, 3, 0, 0};
  const AlignRecord r1 = {1, 2, 1, 2, 3, 0};
  dir.Write("news.map", Group({r0}) + Group({}) + Group({}) + Group({r1, r0}));
  CTavoDoc doc;
  ASSERT_TRUE(doc.LoadFileSet(dir.File("news.jpn")));
  EXPECT_EQ(Lines(doc.buffers[0]), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(Lines(doc.buffers[1]), (std::vector<std::string>{"ONE", "TWO"}));
  EXPECT_TRUE(document_test::SameRecords(Records(doc.buffers[0], 0), {r0}));
  EXPECT_TRUE(Records(doc.buffers[0], 1).empty());
  EXPECT_TRUE(Records(doc.buffers[1], 0).empty());
  EXPECT_TRUE(document_test::SameRecords(Records(doc.buffers[1], 1), {r1, r0}));
  EXPECT_EQ(doc.bilingual, 0);  // also for a complete file set
}

TEST_F(FileSetTest, DirectionChineseToJapaneseLooksForTheJpnTarget) {
  // Set before the load, because the companions' names are derived from the direction in force at
  // that time.
  translateDirection = 1;
  dir.Write("x.chn", "source\r\n");
  dir.Write("x.jpn", "target\r\n");
  CTavoDoc doc;
  ASSERT_TRUE(doc.LoadFileSet(dir.File("x.chn")));
  EXPECT_EQ(Lines(doc.buffers[1]), std::vector<std::string>{"target"});
}

TEST_F(FileSetTest, MissingCompanions) {
  dir.Write("only.jpn", "text\r\n");
  dir.Write("only.map", Group({{0, 4, 0, 4, 0, 0}}));  // ignored without a target
  CTavoDoc doc;
  ASSERT_TRUE(doc.LoadFileSet(dir.File("only.jpn")));
  // A missing target leaves one empty line in the buffer, not a buffer without lines.
  EXPECT_EQ(Lines(doc.buffers[1]), std::vector<std::string>{""});
  EXPECT_TRUE(Records(doc.buffers[0], 0).empty());

  dir.Write("t.jpn", "a\r\nb\r\n");
  dir.Write("t.chn", "A\r\nB\r\n");  // a target without a map
  CTavoDoc withTarget;
  ASSERT_TRUE(withTarget.LoadFileSet(dir.File("t.jpn")));
  EXPECT_EQ(Lines(withTarget.buffers[1]), (std::vector<std::string>{"A", "B"}));
  for (int i = 0; i < 2; ++i) {
    // Starts as true so that the check passes only if Records clears it. A line without an array
    // is a different state from a line whose list is empty, which the returned vector alone cannot
    // tell.
    bool hasArray = true;
    Records(withTarget.buffers[0], i, &hasArray);
    EXPECT_FALSE(hasArray);
    Records(withTarget.buffers[1], i, &hasArray);
    EXPECT_FALSE(hasArray);
  }

  // Only companions may be missing; without the main file the load fails.
  CTavoDoc missing;
  EXPECT_FALSE(missing.LoadFileSet(dir.File("nothing.jpn")));
}

TEST_F(FileSetTest, UnreadableTargetOpensLikeAMissingOne) {
  // A file that reads short: its status says 4096 bytes, a read gives a few.
  const char* kShortFile = "/sys/kernel/mm/transparent_hugepage/enabled";
  struct stat status;
  if (stat(kShortFile, &status) != 0 || status.st_size <= 64) {
    GTEST_SKIP() << "no file that reads shorter than its size";
  }
  dir.Write("s.jpn", "text\r\n");
  std::filesystem::create_symlink(kShortFile, dir.File("s.chn"));
  // The map would fit the one source line and the one empty target line, so the absence of records
  // comes from the unreadable target and not from a count that does not match.
  dir.Write("s.map", Group({{0, 4, 0, 4, 0, 0}}) + Group({{0, 1, 0, 1, 0, 0}}));
  CTavoDoc doc;
  ASSERT_TRUE(doc.LoadFileSet(dir.File("s.jpn")));
  EXPECT_EQ(Lines(doc.buffers[0]), std::vector<std::string>{"text"});
  EXPECT_EQ(Lines(doc.buffers[1]), std::vector<std::string>{""});
  bool hasArray = true;
  Records(doc.buffers[0], 0, &hasArray);
  EXPECT_FALSE(hasArray);  // the map was not read
}

TEST_F(FileSetTest, MainFileIsReadInFileCodingAndCompanionsInTheInternalCode) {
  // A UTF-8 byte order mark on the main file sets fileCoding; the target's
  // identical bytes are text.
  dir.Write("bom.jpn",
            "\xEF\xBB\xBF"
            "abc\r\n");
  dir.Write("bom.chn",
            "\xEF\xBB\xBF"
            "abc\r\n");
  CTavoDoc doc;
  ASSERT_TRUE(doc.LoadFileSet(dir.File("bom.jpn")));
  // The load itself changes this process-wide setting, and the fixture puts it back after the
  // test.
  EXPECT_EQ(fileCoding, 4);
  EXPECT_EQ(Lines(doc.buffers[0]), std::vector<std::string>{"abc"});
  EXPECT_EQ(Lines(doc.buffers[1]), std::vector<std::string>{"\xEF\xBB\xBF"
                                                            "abc"});
}

TEST_F(FileSetTest, BilingualStoreWritesAllThreeFilesInOrder) {
  CTavoDoc doc;
  // Neither text ends with a line break, yet the stored files end their last line with CR LF like
  // the others.
  Fill(doc.buffers[0], "s1\r\ns2\r\ns3");
  Fill(doc.buffers[1], "t1\r\nt2\r\nt3");
  doc.SetBilingual(1);
  doc.SetModifiedFlag(1);
  ASSERT_TRUE(doc.StoreFileSet(dir.File("news.jpn")));
  EXPECT_EQ(doc.IsModified(), 0);
  EXPECT_EQ(dir.Read("news.jpn"), "s1\r\ns2\r\ns3\r\n");
  EXPECT_EQ(dir.Read("news.chn"), "t1\r\nt2\r\nt3\r\n");
  // Three source and three target lines without records: six terminators.
  const std::string map = dir.Read("news.map");
  ASSERT_EQ(map.size(), 144u);
  EXPECT_EQ(map, Group({}) + Group({}) + Group({}) + Group({}) + Group({}) + Group({}));
  // No temporary file is left behind.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"news.chn", "news.jpn", "news.map"}));
}

TEST_F(FileSetTest, StoreWritesGroupsOfAllLinesWhereverTheCaretIs) {
  CTavoDoc doc;
  Fill(doc.buffers[0], "a\r\nb");
  Fill(doc.buffers[1], "A\r\nB");
  doc.buffers[0].LineDown();
  const unit units[] = {{0, 1, 0, 1, 1, 0}, {-1, 0, 0, 0, 0, 0}};
  doc.buffers[0].SetRecords(units, 0);  // line 1
  doc.buffers[1].LineDown();
  doc.buffers[1].SetRecords(units, 1);
  doc.SetBilingual(1);
  ASSERT_TRUE(doc.StoreFileSet(dir.File("c.jpn")));
  const AlignRecord record = {0, 1, 0, 1, 1, 0};
  // With 1 as second argument SetRecords exchanges the two sides of a unit. Here the last two
  // values 1, 0 become 0, 1; the first two pairs are equal, so the exchange does not show in them.
  const AlignRecord swapped = {0, 1, 0, 1, 0, 1};
  EXPECT_EQ(dir.Read("c.map"), Group({}) + Group({record}) + Group({}) + Group({swapped}));

  CTavoDoc loaded;
  ASSERT_TRUE(loaded.LoadFileSet(dir.File("c.jpn")));
  EXPECT_TRUE(document_test::SameRecords(Records(loaded.buffers[0], 1), {record}));
  EXPECT_TRUE(document_test::SameRecords(Records(loaded.buffers[1], 1), {swapped}));
}

// With bilingual off, a store under the same name leaves the map alone whichever pane is active.
// The target is written only when pane 1 is active, and the source both times.
TEST_F(FileSetTest, SingleStoreWritesTheActivePane) {
  struct Case {
    int activePane;
    bool targetWritten;
  };
  for (const Case c : {Case{0, false}, Case{1, true}}) {
    ScratchDir d;
    d.Write("n.map", "old map");
    d.Write("n.jpn", "old source\r\n");
    CTavoDoc doc;
    ASSERT_TRUE(doc.LoadFileSet(d.File("n.jpn")));  // a store under the same name
    Fill(doc.buffers[0], "source");
    Fill(doc.buffers[1], "target");
    doc.SetActivePane(c.activePane);
    ASSERT_TRUE(doc.StoreFileSet(d.File("n.jpn")));
    // The source is written in both cases: it must not be lost.
    EXPECT_EQ(d.Read("n.jpn"), "source\r\n") << c.activePane;
    EXPECT_EQ(d.Exists("n.chn"), c.targetWritten) << c.activePane;
    if (c.targetWritten) {
      EXPECT_EQ(d.Read("n.chn"), "target\r\n");
    }
    EXPECT_EQ(d.Read("n.map"), "old map") << c.activePane;
  }
}

TEST_F(FileSetTest, OpeningWithoutCompanionsThenStoring) {
  dir.Write("solo.jpn", "line\r\n");
  {
    CTavoDoc doc;
    ASSERT_TRUE(doc.LoadFileSet(dir.File("solo.jpn")));
    ASSERT_TRUE(doc.StoreFileSet(dir.File("solo.jpn")));  // bilingual 0, upper pane
    // With bilingual off and the upper pane active, the store does not create empty companions.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"solo.jpn"});
    doc.SetBilingual(1);
    ASSERT_TRUE(doc.StoreFileSet(dir.File("solo.jpn")));
  }
  // The empty target still counts as one line, so its file is a bare CR LF. The map gets one
  // terminator for each buffer: 2 x 24 = 48 bytes.
  EXPECT_EQ(dir.Read("solo.chn"), "\r\n");
  EXPECT_EQ(dir.Read("solo.map").size(), 48u);  // one line in each buffer
}

TEST_F(FileSetTest, MainFileInFileCodingCompanionsInTheInternalCode) {
  // Writing the main file in another coding needs the code tables. They are process-wide, so the
  // test unloads them at its end.
  tavo_test::LoadTablesFrom(TAVO_TEST_DATA_DIR);
  ASSERT_EQ(theCodeTables.loaded, 1);
  fileCoding = 6;
  CTavoDoc doc;
  Fill(doc.buffers[0], "ab");
  Fill(doc.buffers[1], "cd");
  doc.SetBilingual(1);
  ASSERT_TRUE(doc.StoreFileSet(dir.File("u.jpn")));
  // The length 10 is given because the text holds zero bytes: two bytes of byte order mark and two
  // each for a, b, CR and LF, low byte first.
  EXPECT_EQ(dir.Read("u.jpn"), std::string("\xFF\xFE"
                                           "a\0b\0\r\0\n\0",
                                           10));
  EXPECT_EQ(dir.Read("u.chn"), "cd\r\n");
  tavo_test::UnloadTables();
}

TEST_F(FileSetTest, CompanionNamedLikeTheMainFileIsNeverWritten) {
  // Chinese→Japanese with a main file x.jpn: the target would be x.jpn.
  translateDirection = 1;
  dir.Write("x.jpn", "source\r\n");
  CTavoDoc doc;
  ASSERT_TRUE(doc.LoadFileSet(dir.File("x.jpn")));
  EXPECT_EQ(Lines(doc.buffers[1]), std::vector<std::string>{""});  // not read as target
  Fill(doc.buffers[1], "target");
  doc.SetBilingual(1);
  // The store of the set succeeds and leaves out the target, whose name is that of the main file.
  // Asking for the companions alone reports failure instead. In both cases the source text must
  // survive.
  ASSERT_TRUE(doc.StoreFileSet(dir.File("x.jpn")));
  EXPECT_EQ(dir.Read("x.jpn"), "source\r\n");
  EXPECT_FALSE(doc.StoreCompanions(dir.File("x.jpn")));
  EXPECT_EQ(dir.Read("x.jpn"), "source\r\n");

  // A main file named x.map.
  translateDirection = 0;
  CTavoDoc other;
  Fill(other.buffers[0], "main");
  other.SetBilingual(1);
  // Now the map's name is the one that meets the main file, so the map is left out and the target
  // is still written.
  ASSERT_TRUE(other.StoreFileSet(dir.File("m.map")));
  EXPECT_EQ(dir.Read("m.map"), "main\r\n");
  EXPECT_EQ(dir.Read("m.chn"), "\r\n");
}

TEST_F(FileSetTest, AFileThatCannotBeWrittenIsReportedAndNothingIsReplaced) {
  dir.Write("w.jpn", "old source\r\n");
  dir.Write("w.map", "old map");
  std::filesystem::create_directory(dir.File("w.chn"));  // cannot be replaced by a file
  CTavoDoc doc;
  ASSERT_TRUE(doc.LoadFileSet(dir.File("w.jpn")));
  Fill(doc.buffers[0], "s");
  doc.SetBilingual(1);
  doc.SetModifiedFlag(1);
  // The file that fails is the target, yet the main file must keep its old text. So a store has to
  // find such a failure before it replaces the first file of the set.
  EXPECT_FALSE(doc.StoreFileSet(dir.File("w.jpn")));
  EXPECT_NE(doc.StoreError().find(dir.File("w.chn")), std::string::npos) << doc.StoreError();
  EXPECT_NE(doc.StoreError().find("no file was changed"), std::string::npos) << doc.StoreError();
  // The flag stays set because the text in memory is still not on disk.
  EXPECT_EQ(doc.IsModified(), 1);
  EXPECT_EQ(dir.Read("w.jpn"), "old source\r\n");
  EXPECT_EQ(dir.Read("w.map"), "old map");
  EXPECT_FALSE(doc.StoreCompanions(dir.File("w.jpn")));
  // The failed attempts must leave no temporary file behind either.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"w.chn", "w.jpn", "w.map"}));
}

TEST_F(FileSetTest, FailedStoreKeepsTheOldFiles) {
  CTavoDoc nowhere;
  nowhere.SetModifiedFlag(1);
  EXPECT_FALSE(nowhere.StoreFileSet(dir.File("no-such-folder/a.jpn")));
  EXPECT_EQ(nowhere.IsModified(), 1);

  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only files and folders";
  // A read-only main file in a writable folder is not replaced.
  dir.Write("ro.jpn", "old\r\n");
  // Renaming over a file needs write permission on its folder only, so mode 0444 would not stop
  // the replacement by itself. The store has to respect the mode on its own account.
  chmod(dir.File("ro.jpn").c_str(), 0444);
  EXPECT_FALSE(nowhere.StoreFileSet(dir.File("ro.jpn")));
  EXPECT_EQ(dir.Read("ro.jpn"), "old\r\n");

  dir.Write("r.jpn", "old\r\n");
  // A folder without write permission takes no new file, so the store cannot even create its
  // temporary one.
  chmod(dir.path().c_str(), 0500);
  CTavoDoc doc;
  Fill(doc.buffers[0], "new");
  doc.SetModifiedFlag(1);
  EXPECT_FALSE(doc.StoreFileSet(dir.File("r.jpn")));
  EXPECT_EQ(doc.IsModified(), 1);
  // Write permission has to come back before the test ends, or the scratch folder could not be
  // emptied.
  chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(dir.Read("r.jpn"), "old\r\n");
}

TEST_F(FileSetTest, ReplacingKeepsPermissionsAndSymbolicLinks) {
  dir.Write("real.jpn", "old\r\n");
  chmod(dir.File("real.jpn").c_str(), 0640);
  std::filesystem::create_symlink(dir.File("real.jpn"), dir.File("link.jpn"));
  CTavoDoc doc;
  Fill(doc.buffers[0], "new");
  ASSERT_TRUE(doc.StoreFileSet(dir.File("link.jpn")));
  // A rename onto the link's own path would put a plain file in its place, so the store must work
  // on the file the link points to.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.jpn")));
  EXPECT_EQ(dir.Read("real.jpn"), "new\r\n");
  struct stat status;
  ASSERT_EQ(stat(dir.File("real.jpn").c_str(), &status), 0);
  // The replacement is a new file with a mode of its own, so the old 0640 has to be carried over.
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(FileSetTest, NewFilesTakeTheUmaskWhichAStoreLeavesAlone) {
  // With 027 a file created as 0666 ends as 0666 & ~027 = 0640. The mask belongs to the whole
  // process, so the old value is kept and put back.
  const mode_t saved = umask(027);
  CTavoDoc doc;
  Fill(doc.buffers[0], "a");
  Fill(doc.buffers[1], "b");
  doc.SetBilingual(1);
  ASSERT_TRUE(doc.StoreFileSet(dir.File("new.jpn")));
  for (const char* name : {"new.jpn", "new.chn", "new.map"}) {
    struct stat status;
    ASSERT_EQ(stat(dir.File(name).c_str(), &status), 0) << name;
    EXPECT_EQ(status.st_mode & 0777, 0640u) << name;
  }

  // Files that another thread creates meanwhile always get the umask: a
  // store must not clear it, not even for a moment, to find it out.
  std::atomic<bool> storing = true;
  std::atomic<int> unmasked = 0;
  std::thread creator([&] {
    const std::string file = dir.File("other");
    while (storing) {
      // O_EXCL makes sure that the file is new, so its mode comes from this call and the umask of
      // this moment. If the name is still there, the loop just tries again.
      const int fd = open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
      if (fd < 0) continue;
      struct stat status;
      // Bits of 027 can be set only if the mask was changed for a moment: a file created as 0666
      // without it would show 026 here.
      if (fstat(fd, &status) == 0 && (status.st_mode & 027) != 0) ++unmasked;
      close(fd);
      unlink(file.c_str());
    }
  });
  // Many stores, each under a name of its own, give the other thread many chances to create a file
  // in the middle of one.
  for (int i = 0; i < 300; ++i) {
    const std::string name = "n" + std::to_string(i) + ".jpn";
    EXPECT_TRUE(doc.StoreFileSet(dir.File(name)));
  }
  storing = false;
  // The thread must have ended before the old umask returns, or it would count files created under
  // that mask.
  creator.join();
  umask(saved);
  EXPECT_EQ(unmasked, 0);
}

TEST_F(FileSetTest, EmptyUnitListRoundTripsAsNoRecords) {
  CTavoDoc doc;
  Fill(doc.buffers[0], "a");
  Fill(doc.buffers[1], "b");
  const unit empty[] = {{-1, 0, 0, 0, 0, 0}};
  doc.buffers[0].SetRecords(empty, 0);
  doc.buffers[1].SetRecords(empty, 1);
  doc.SetBilingual(1);
  ASSERT_TRUE(doc.StoreFileSet(dir.File("e.jpn")));
  // A list with nothing but its terminator is written like a line without records, 24 bytes for
  // each buffer. After loading, the two can no longer be told apart: the line has no array.
  EXPECT_EQ(dir.Read("e.map").size(), 48u);
  CTavoDoc loaded;
  ASSERT_TRUE(loaded.LoadFileSet(dir.File("e.jpn")));
  bool hasArray = true;
  Records(loaded.buffers[0], 0, &hasArray);
  EXPECT_FALSE(hasArray);
}

// The texts as a reopened document shows them.
struct Reopened {
  std::vector<std::string> source, target;
};
// The copies are returned because the document ends with this function. EXPECT is used since a
// GoogleTest ASSERT cannot stand in a function that returns a value.
Reopened Reopen(const std::string& path) {
  CTavoDoc doc;
  EXPECT_TRUE(doc.LoadFileSet(path)) << path;
  return {Lines(doc.buffers[0]), Lines(doc.buffers[1])};
}

TEST_F(FileSetTest, StoreUnderANewNameTakesTheTranslationAlong) {
  struct Case {
    const char* name;
    int bilingual;
    const char* target;  // text of buffer 1 after loading
    bool newName;
    bool companionsWritten;
  };
  // Under a new name the companions go along whenever the target has text, even with bilingual
  // off. Otherwise the copy would open without its translation. An empty target gives nothing to
  // take along, so no companion is written.
  const Case cases[] = {
      {"new name, bilingual off", 0, "translation", true, true},
      {"new name, bilingual on", 1, "translation", true, true},
      {"new name, empty target", 0, nullptr, true, false},
      {"same name, bilingual off", 0, "translation", false, false},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    d.Write("doc.jpn", "source\r\n");
    if (c.target != nullptr) d.Write("doc.chn", std::string(c.target) + "\r\n");
    // 24 zero bytes with the first four set to FF have a start of -1, which is a bare terminator.
    // Two of them cover one source and one target line.
    d.Write("doc.map", std::string(24, '\0').replace(0, 4, "\xFF\xFF\xFF\xFF") +
                           std::string(24, '\0').replace(0, 4, "\xFF\xFF\xFF\xFF"));
    CTavoDoc doc;
    ASSERT_TRUE(doc.LoadFileSet(d.File("doc.jpn"))) << c.name;
    doc.SetBilingual(c.bilingual);
    const std::string to = d.File(c.newName ? "copy.jpn" : "doc.jpn");
    ASSERT_TRUE(doc.StoreFileSet(to)) << c.name;
    if (!c.newName) {
      EXPECT_EQ(d.Names(), (std::vector<std::string>{"doc.chn", "doc.jpn", "doc.map"})) << c.name;
      continue;
    }
    EXPECT_EQ(d.Exists("copy.chn"), c.companionsWritten) << c.name;
    EXPECT_EQ(d.Exists("copy.map"), c.companionsWritten) << c.name;
    if (c.companionsWritten) {
      EXPECT_EQ(Reopen(to).target, std::vector<std::string>{c.target}) << c.name;
      EXPECT_EQ(d.Read("copy.map").size(), 48u) << c.name;
    }
  }
}

TEST_F(FileSetTest, ASecondDotNeverReachesAnotherDocumentsCompanions) {
  dir.Write("ch1.jpn", "chapter\r\n");
  // This is the name the older rule would derive from ch1.old.jpn, so a store that still used it
  // would overwrite the translation of ch1.jpn.
  dir.Write("ch1.chn", "kept\r\n");
  dir.Write("ch1.map", "kept map");
  CTavoDoc old;
  Fill(old.buffers[0], "old copy");
  Fill(old.buffers[1], "other");
  old.SetBilingual(1);
  ASSERT_TRUE(old.StoreFileSet(dir.File("ch1.old.jpn")));
  EXPECT_TRUE(old.StoreCompanions(dir.File("ch1.old.jpn")));
  EXPECT_EQ(dir.Read("ch1.chn"), "kept\r\n");
  EXPECT_EQ(dir.Read("ch1.map"), "kept map");
  EXPECT_EQ(dir.Read("ch1.old.chn"), "other\r\n");
  EXPECT_EQ(Reopen(dir.File("ch1.old.jpn")).target, std::vector<std::string>{"other"});

  // Hidden names keep their companions to themselves too.
  CTavoDoc hidden;
  Fill(hidden.buffers[1], "h");
  hidden.SetBilingual(1);
  ASSERT_TRUE(hidden.StoreFileSet(dir.File(".hidden.jpn")));
  EXPECT_TRUE(dir.Exists(".hidden.chn"));
  // Cutting before the first dot would leave an empty stem and make this one name serve all hidden
  // documents.
  EXPECT_FALSE(dir.Exists(".chn"));
}

TEST_F(FileSetTest, ASetStoredUnderTheOlderNamesStillLoads) {
  // Stored when companions were named before the first dot.
  dir.Write("a.b.jpn", "one\r\n");
  dir.Write("a.chn", "eins\r\n");
  const AlignRecord r{0, 3, 0, 4, 0, 4};
  // The source line has one record and its terminator, the target line a terminator alone: 3 x 24
  // = 72 bytes, the size the store below must give again. The record pairs the three letters of
  // "one" with the four of "eins".
  std::string map(reinterpret_cast<const char*>(&r), 24);
  map += std::string(24, '\0').replace(0, 4, "\xFF\xFF\xFF\xFF");
  map += std::string(24, '\0').replace(0, 4, "\xFF\xFF\xFF\xFF");
  dir.Write("a.map", map);
  {
    CTavoDoc doc;
    ASSERT_TRUE(doc.LoadFileSet(dir.File("a.b.jpn")));
    EXPECT_EQ(Lines(doc.buffers[1]), std::vector<std::string>{"eins"});
    EXPECT_EQ(Records(doc.buffers[0], 0).size(), 1u);
    doc.SetBilingual(1);
    ASSERT_TRUE(doc.StoreFileSet(dir.File("a.b.jpn")));
  }
  // The store writes the set's own names and leaves the old files alone;
  // from then on the set's own companions are the ones read.
  EXPECT_EQ(dir.Read("a.b.chn"), "eins\r\n");
  EXPECT_EQ(dir.Read("a.b.map").size(), 72u);
  EXPECT_EQ(dir.Read("a.chn"), "eins\r\n");
  // The older companion now differs from the set's own, so a load that still preferred it would
  // show "other".
  dir.Write("a.chn", "other\r\n");
  EXPECT_EQ(Reopen(dir.File("a.b.jpn")).target, std::vector<std::string>{"eins"});
}

// Loading in two steps, for a run that replaces the target: the source and
// its records come out as from a whole load, whatever the companions are;
// the target text is not taken in.
TEST_F(FileSetTest, SourceAloneAndItsRecordsLoadAsFromTheWholeSet) {
  const AlignRecord r0 = {0, 3, 0, 3, 0, 0};
  const AlignRecord r1 = {1, 2, 1, 2, 3, 0};
  const std::string sourceGroups = Group({r0}) + Group({r1, r0});
  struct Case {
    const char* name;
    const char* main;
    std::vector<std::pair<const char*, std::string>> files;  // besides the main file
    bool records;  // line 0 has records after a whole load
  };
  const Case cases[] = {
      {"target and map",
       "s.jpn",
       {{"s.chn", "ONE\r\n"}, {"s.map", sourceGroups + Group({})}},
       true},
      {"map without a target", "s.jpn", {{"s.map", sourceGroups}}, false},
      {"target without a map", "s.jpn", {{"s.chn", "ONE\r\nTWO\r\n"}}, false},
      {"older names", "a.b.jpn", {{"a.chn", "ONE\r\n"}, {"a.map", sourceGroups}}, true},
      {"map that ends early", "s.jpn", {{"s.chn", "ONE\r\n"}, {"s.map", Group({r0})}}, true},
      {"target that is the main file", "t.chn", {{"t.map", sourceGroups}}, false},
  };
  for (const Case& c : cases) {
    ScratchDir here;
    here.Write(c.main, "one\r\ntwo\r\n");
    for (const auto& [name, content] : c.files) here.Write(name, content);
    CTavoDoc whole;
    ASSERT_TRUE(whole.LoadFileSet(here.File(c.main))) << c.name;
    EXPECT_EQ(Records(whole.buffers[0], 0).empty(), !c.records) << c.name;
    CTavoDoc source;
    ASSERT_TRUE(source.LoadSourceFile(here.File(c.main))) << c.name;
    bool hasArray = true;
    Records(source.buffers[0], 0, &hasArray);
    EXPECT_FALSE(hasArray) << c.name;  // not before the second step
    source.LoadSourceRecords();
    EXPECT_EQ(Lines(source.buffers[0]), Lines(whole.buffers[0])) << c.name;
    for (int i = 0; i < whole.buffers[0].LineCount(); ++i) {
      EXPECT_TRUE(
          document_test::SameRecords(Records(source.buffers[0], i), Records(whole.buffers[0], i)))
          << c.name << " line " << i;
    }
    EXPECT_EQ(Lines(source.buffers[1]), std::vector<std::string>{""}) << c.name;
    EXPECT_EQ(Records(source.buffers[1], 0).size(), 0u) << c.name;
    // The files are read, never changed.
    for (const auto& [name, content] : c.files) EXPECT_EQ(here.Read(name), content) << c.name;
  }
}

TEST_F(FileSetTest, StaleTemporaryFilesGoAtTheNextStoreButALivingWritersStays) {
  // A leftover has the name of a file in the set, ".tmp-" and six more characters. The longer
  // ending of t.chn.tmp-unrelated-name does not fit that form, so that file must stay.
  for (const char* name : {"t.jpn.tmp-AAAAAA", "t.chn.tmp-BBBBBB", "t.map.tmp-CCCCCC"}) {
    dir.Write(name, std::string(1000, 'x'));
  }
  dir.Write("t.chn.tmp-unrelated-name", "x");
  // This sink stays open during the store, so its temporary file for t.map belongs to a writer
  // still at work and must not be swept away with the leftovers.
  platform::ReplacingFileSink living(dir.File("t.map"));
  ASSERT_TRUE(living.IsOpen());
  CTavoDoc doc;
  Fill(doc.buffers[0], "s");
  doc.SetBilingual(1);
  ASSERT_TRUE(doc.StoreFileSet(dir.File("t.jpn")));
  std::vector<std::string> left = dir.Names();
  // Three stored files, the unrelated one and the temporary file of the open sink make five.
  EXPECT_EQ(left.size(), 5u) << ::testing::PrintToString(left);
  EXPECT_TRUE(dir.Exists("t.chn.tmp-unrelated-name"));
  for (const char* gone : {"t.jpn.tmp-AAAAAA", "t.chn.tmp-BBBBBB", "t.map.tmp-CCCCCC"}) {
    EXPECT_FALSE(dir.Exists(gone)) << gone;
  }
  living.Discard();
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{"t.chn", "t.chn.tmp-unrelated-name", "t.jpn", "t.map"}));
}

TEST_F(FileSetTest, CompanionsThatAreNotRegularFilesNeverHang) {
  dir.Write("f.jpn", "line\r\n");
  // Opening a FIFO for reading normally waits until something opens it for writing. Nothing does
  // so here, so a load that simply opened the target would never return.
  ASSERT_EQ(mkfifo(dir.File("f.chn").c_str(), 0600), 0);
  {
    CTavoDoc doc;
    ASSERT_TRUE(doc.LoadFileSet(dir.File("f.jpn")));  // would block on the FIFO
    EXPECT_EQ(Lines(doc.buffers[1]), std::vector<std::string>{""});
    Fill(doc.buffers[1], "t");
    doc.SetBilingual(1);
    EXPECT_FALSE(doc.StoreFileSet(dir.File("f.jpn")));  // a FIFO is not replaced
    EXPECT_EQ(dir.Read("f.jpn"), "line\r\n");
  }
  dir.Write("g.jpn", "line\r\n");
  dir.Write("g.chn", "t\r\n");
  ASSERT_EQ(mkfifo(dir.File("g.map").c_str(), 0600), 0);
  CTavoDoc doc;
  ASSERT_TRUE(doc.LoadFileSet(dir.File("g.jpn")));
  // A map that is no regular file costs only the records; the target text is still loaded.
  EXPECT_EQ(Lines(doc.buffers[1]), std::vector<std::string>{"t"});
  EXPECT_EQ(Records(doc.buffers[0], 0).size(), 0u);
}

TEST_F(FileSetTest, DamagedMapsLoadWithoutHarm) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"50 GB sparse map",
       [](const std::string& path) {
         const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
         ASSERT_GE(fd, 0);
         // ftruncate sets the size without writing data, so the file takes almost no disk space. A
         // load that reserved memory by file size would ask for 50 GB. The off_t operand matters
         // as well: 50 << 30 does not fit an int.
         ASSERT_EQ(ftruncate(fd, off_t{50} << 30), 0);
         close(fd);
       }},
      {"huge counts",
       [](const std::string& path) {
         // Each four-byte field reads as 0x7F7F7F7F, so no record ends a group, and start plus
         // length would be too large for an int.
         ASSERT_TRUE(tavo_test::WriteFile(path, std::string(24 * 5000, '\x7F')));
       }},
      {"random bytes",
       [](const std::string& path) {
         std::string bytes;
         // The fixed seed gives the same bytes on each run, and unsigned arithmetic may wrap
         // around. The bytes are taken from bit 16 up because the low bits of such a generator
         // repeat after a short period.
         unsigned seed = 12345;
         for (int i = 0; i < 100000; ++i) {
           seed = seed * 1103515245 + 12345;
           bytes += static_cast<char>(seed >> 16);
         }
         ASSERT_TRUE(tavo_test::WriteFile(path, bytes));
       }},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    d.Write("m.jpn", "a\r\nb\r\n");
    d.Write("m.chn", "c\r\nd\r\n");
    c.make(d.File("m.map"));
    CTavoDoc doc;
    ASSERT_TRUE(doc.LoadFileSet(d.File("m.jpn"))) << c.name;
    EXPECT_EQ(Lines(doc.buffers[1]), (std::vector<std::string>{"c", "d"})) << c.name;
    for (int buffer = 0; buffer < 2; ++buffer) {
      for (int line = 0; line < 2; ++line) {
        for (const AlignRecord& r : Records(doc.buffers[buffer], line)) {
          // Whatever records survive the load must lie within a line, since code that uses them
          // would otherwise reach past its text.
          EXPECT_TRUE(r.start >= 0 && r.start + r.length <= kLineBytes) << c.name;
        }
      }
    }
  }
}

TEST_F(FileSetTest, AFileThatIsNotTextIsWrittenOverOnlyWhenConfirmedTwice) {
  std::string binary;
  // The pattern is a, 1, 2, a, 4, 5, a, 7, 8 and then repeats: two of three bytes are control
  // codes, and none is zero.
  for (int i = 0; i < 400; ++i) binary += static_cast<char>(i % 3 == 0 ? 'a' : i % 9);
  dir.Write("bin.jpn", binary);
  std::vector<platform::MessageAnswer> answers;
  int asked = 0;
  auto previous =
      platform::SetQuestionHook([&](std::string_view, std::string_view, platform::MessageButtons) {
        // Answers are given in order, and a question beyond the list gets No without being
        // counted. So asked equals the number of questions only while answers are left.
        return asked < static_cast<int>(answers.size()) ? answers[asked++]
                                                        : platform::MessageAnswer::kNo;
      });
  auto previousBox = platform::SetMessageBoxHook([](std::string_view, std::string_view) {});
  {
    answers = {platform::MessageAnswer::kNo};
    CTavoDoc doc;
    EXPECT_FALSE(doc.LoadFileSet(dir.File("bin.jpn")));
    EXPECT_TRUE(doc.LoadDeclined());
    EXPECT_EQ(asked, 1);
  }
  {
    asked = 0;
    // The third answer is a spare: if the store under a new name asked a question, it would use
    // this one and asked would rise to 3.
    answers = {platform::MessageAnswer::kYes, platform::MessageAnswer::kNo,
               platform::MessageAnswer::kYes};
    CTavoDoc doc;
    ASSERT_TRUE(doc.LoadFileSet(dir.File("bin.jpn")));
    EXPECT_FALSE(doc.StoreFileSet(dir.File("bin.jpn")));  // the second question: No
    // Declining the question is the user's choice and not a failure, so there is no error text to
    // show.
    EXPECT_TRUE(doc.StoreError().empty());
    EXPECT_EQ(dir.Read("bin.jpn"), binary);
    // Under a new name nothing is written over: no question.
    ASSERT_TRUE(doc.StoreFileSet(dir.File("copy.jpn")));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(dir.Read("bin.jpn"), binary);
  }
  {
    asked = 0;
    answers = {platform::MessageAnswer::kYes, platform::MessageAnswer::kYes};
    CTavoDoc doc;
    ASSERT_TRUE(doc.LoadFileSet(dir.File("bin.jpn")));
    EXPECT_TRUE(doc.StoreFileSet(dir.File("bin.jpn")));
    EXPECT_EQ(asked, 2);
    EXPECT_NE(dir.Read("bin.jpn"), binary);
  }
  // The hooks are process-wide and the first one refers to local variables, so both must be
  // replaced before this function returns.
  platform::SetQuestionHook(previous);
  platform::SetMessageBoxHook(previousBox);
}

// A store killed at one of its steps: once its record is in place, after
// each of the three renames, or never. The next open finds the files of one
// store: the new set whenever its record was in place, the old one before.
std::size_t killAfterStep = 0;

// The hook is called with the number of renames already made. _exit ends the process at once,
// without destructors or exit handlers, so nothing is tidied up, as after a real kill. Status 0
// tells the parent that the kill came where it was wanted.
void KillAtStep(std::size_t renamed) {
  if (renamed == killAfterStep) ::_exit(0);
}

// A document of `lines` source lines, each translated with one record over
// its first character, stored as t.jpn.
void StoreVersion(const ScratchDir& dir, int lines, char letter) {
  CTavoDoc doc;
  std::string source, target;
  for (int i = 0; i < lines; ++i) {
    source += std::string(1 + i % 3, letter) + "\r\n";
    target += std::string(2 + i % 4, static_cast<char>(letter - 'a' + 'A')) + "\r\n";
  }
  Fill(doc.buffers[0], source);
  Fill(doc.buffers[1], target);
  for (int i = 0; i < lines; ++i) {
    // SetRecords works on the caret's line, so both carets move along with the loop.
    doc.buffers[0].MoveCaretTo(nullptr, i, 0);
    doc.buffers[1].MoveCaretTo(nullptr, i, 0);
    // One source character is paired with two target characters, which fits because target lines
    // are 2 to 5 letters long. The line number in the fifth field makes each record different, so
    // a group attached to the wrong line would be noticed.
    const unit units[] = {{0, 1, 0, 2, i, 0}, {-1, 0, 0, 0, 0, 0}};
    doc.buffers[0].SetRecords(units, 0);
    doc.buffers[1].SetRecords(units, 1);
  }
  doc.SetBilingual(1);
  ASSERT_TRUE(doc.StoreFileSet(dir.File("t.jpn"))) << doc.StoreError();
}

// A full copy of what a load shows, so two stores can be compared after their documents are gone.
struct Loaded {
  std::vector<std::string> source, target;
  std::vector<std::vector<AlignRecord>> sourceRecords, targetRecords;
};

// Opening is also what finishes an interrupted store, so calling this can change the files in the
// folder.
Loaded Load(const std::string& path) {
  CTavoDoc doc;
  Loaded loaded;
  EXPECT_TRUE(doc.LoadFileSet(path));
  loaded.source = Lines(doc.buffers[0]);
  loaded.target = Lines(doc.buffers[1]);
  for (std::size_t i = 0; i < loaded.source.size(); ++i)
    loaded.sourceRecords.push_back(Records(doc.buffers[0], static_cast<int>(i)));
  for (std::size_t i = 0; i < loaded.target.size(); ++i)
    loaded.targetRecords.push_back(Records(doc.buffers[1], static_cast<int>(i)));
  return loaded;
}

// Records are compared line by line, and the line counts must agree first. A line without an array
// and one with an empty list count as equal here.
bool SameLoad(const Loaded& a, const Loaded& b) {
  auto same = [](const std::vector<std::vector<AlignRecord>>& x,
                 const std::vector<std::vector<AlignRecord>>& y) {
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (!document_test::SameRecords(x[i], y[i])) return false;
    }
    return true;
  };
  return a.source == b.source && a.target == b.target && same(a.sourceRecords, b.sourceRecords) &&
         same(a.targetRecords, b.targetRecords);
}

TEST_F(FileSetTest, AStoreKilledBetweenItsRenamesIsFinishedByTheNextOpen) {
  struct Case {
    const char* name;
    std::size_t killAfter;  // renames made before the kill; 9: no kill
    bool newSet;            // the next open shows the new store
  };
  // Each case expects the new set, because even the earliest step comes after the record is in
  // place. From there the next open can make the remaining renames itself.
  const Case cases[] = {
      {"record in place, nothing renamed", 0, true},
      {"main file renamed", 1, true},
      {"main and target renamed", 2, true},
      {"all renamed, record left", 3, true},
      {"no kill", 9, true},
  };
  ScratchDir reference;
  StoreVersion(reference, 4, 'a');
  const Loaded oldSet = Load(reference.File("t.jpn"));
  StoreVersion(reference, 7, 'n');
  const Loaded newSet = Load(reference.File("t.jpn"));
  // If the two versions loaded alike, the comparison below would pass whichever set was found.
  ASSERT_FALSE(SameLoad(oldSet, newSet));
  for (const Case& c : cases) {
    ScratchDir scratch;
    StoreVersion(scratch, 4, 'a');
    const std::string mapBefore = scratch.Read("t.map");
    // The child works on the same folder through its copy of the object. It has to leave by _exit
    // on all paths: a normal return would run the destructor and remove the folder the parent
    // still has to look at.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      killAfterStep = c.killAfter;
      // Set in the child only, so stores and loads in the parent run without it.
      platform::SetCommitStepHook(KillAtStep);
      StoreVersion(scratch, 7, 'n');
      ::_exit(c.killAfter == 9 ? 0 : 3);  // the kill did not come
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Status 3 means that the store ran to its end although a kill was expected, and the case
    // would then test nothing.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
    if (c.killAfter == 1) {
      // On disk the new main file stands beside the old map until someone
      // opens or saves the set.
      EXPECT_EQ(scratch.Read("t.map"), mapBefore) << c.name;
      EXPECT_TRUE(scratch.Exists("t.jpn.saving")) << c.name;
    }
    const Loaded loaded = Load(scratch.File("t.jpn"));
    EXPECT_TRUE(SameLoad(loaded, c.newSet ? newSet : oldSet)) << c.name;
    // Nothing is left of the interrupted store.
    EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"t.chn", "t.jpn", "t.map"})) << c.name;
  }
}

TEST_F(FileSetTest, ARecordThatNamesOtherFilesIsNeverFollowed) {
  // A record beside the set that is damaged or names files outside the set:
  // no file is renamed, the map is not paired with the text, the user is
  // told, and the next store writes the whole set again. A file of the
  // user's that has the name but is no record is left alone.
  struct Case {
    const char* name;
    std::string record;
    bool ours = true;  // false: a file of the user's that merely has the name
  };
  const std::string header = "TAVO SAVING 1\n";
  // Each of the three parts ends with a zero byte. It is added as std::string(1, '\0') because a
  // "\0" literal would count as an empty string and add nothing.
  auto entry = [](const std::string& target, const std::string& temporary, const char* inode) {
    return target + std::string(1, '\0') + temporary + std::string(1, '\0') + inode +
           std::string(1, '\0');
  };
  ScratchDir scratch;
  const std::string outside = scratch.File("other.txt");
  const std::string end = std::string("END") + '\0';
  const Case cases[] = {
      {"not a record", "saving notes of the user\n", false},
      {"a file outside the set",
       header + entry(outside, outside + ".tmp-AAAAAA", "1") +
           entry(scratch.File("t.map"), scratch.File("t.map.tmp-BBBBBB"), "2") + end},
      {"a temporary file of another name",
       header + entry(scratch.File("t.chn"), outside, "1") +
           entry(scratch.File("t.map"), scratch.File("t.map.tmp-BBBBBB"), "2") + end},
      {"no end", header + entry(scratch.File("t.chn"), scratch.File("t.chn.tmp-AAAAAA"), "1")},
      {"temporary files that are gone",
       header + entry(scratch.File("t.chn"), scratch.File("t.chn.tmp-AAAAAA"), "1") +
           entry(scratch.File("t.map"), scratch.File("t.map.tmp-BBBBBB"), "2") + end},
  };
  StoreVersion(scratch, 3, 'a');
  scratch.Write("other.txt", "keep");
  // This temporary file really exists, so a load that followed the first damaged record would put
  // its text into other.txt, and the check for "keep" would fail.
  scratch.Write("other.txt.tmp-AAAAAA", "would replace it");
  for (const Case& c : cases) {
    scratch.Write("t.jpn.saving", c.record);
    std::vector<std::string> messages;
    // The hook refers to the local list of messages, so the previous one is put back right after
    // the load.
    platform::MessageBoxHook previous = platform::SetMessageBoxHook(
        [&messages](std::string_view text, std::string_view) { messages.emplace_back(text); });
    CTavoDoc doc;
    EXPECT_TRUE(doc.LoadFileSet(scratch.File("t.jpn"))) << c.name;
    platform::SetMessageBoxHook(previous);
    EXPECT_EQ(Lines(doc.buffers[1]).size(), 3u) << c.name;
    // In the case that is no record, the map is used as usual and the line keeps its record. In
    // the others the main file, target and map may come from different stores, so the text is
    // shown without records.
    EXPECT_EQ(Records(doc.buffers[0], 0).empty(), c.ours) << c.name << ": the map was paired";
    ASSERT_EQ(messages.size(), c.ours ? 1u : 0u) << c.name;
    if (c.ours) {
      EXPECT_NE(messages[0].find("interrupted"), std::string::npos) << messages[0];
    }
    EXPECT_EQ(scratch.Read("other.txt"), "keep") << c.name;
    EXPECT_TRUE(scratch.Exists("t.jpn.saving")) << c.name << ": the record is the user's to see";
  }
  // A store writes the set whole and ends with no record left.
  StoreVersion(scratch, 5, 'n');
  // The record of the last case was still in the folder when this store began, so it has to be
  // cleared although it could not be followed.
  EXPECT_FALSE(scratch.Exists("t.jpn.saving"));
  EXPECT_EQ(Load(scratch.File("t.jpn")).source.size(), 5u);
}

}  // namespace
