// Loading, masking, reordering and writing back the input-method tables.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "input/input_method.h"
#include "tests/input/input_fixtures.h"

using namespace input_fixtures;

namespace {

// These tests feed small hand-made tables to the loaders of CInputMethod and read the results from
// its public counts, indexes and images. The byte-level tests build a table as plain text, mask it
// where that kind is stored masked, and pass it on through Bytes. The directory tests write all
// four tables to a scratch folder and follow them through LoadTablesFrom, SaveHanyin and Unload.
// The last test reorders one hanyin line in memory.
const std::uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

TEST(MaskBytesTest, IsItsOwnInverseAndKeepsTheStructureBytes) {
  for (int b = 0; b < 256; ++b) {
    const std::uint8_t m = CInputMethod::MaskByte(static_cast<std::uint8_t>(b));
    EXPECT_EQ(CInputMethod::MaskByte(m), b) << b;
    // CR, LF, zero and the end mark map to themselves, and no other byte maps onto one of them.
    // Line breaks and the end mark therefore sit at the same offsets in the masked and the plain
    // form.
    const bool special = b == 0x00 || b == 0x0A || b == 0x0D || b == 0x1A;
    if (special) {
      EXPECT_EQ(m, b);
    } else {
      EXPECT_FALSE(m == 0x00 || m == 0x0A || m == 0x0D || m == 0x1A) << b;
    }
  }
  // Table content does change: a masked file is not its plain text.
  std::string text = "KA\r\n\xA4\x47\r\n\x1A";
  std::string masked = Masked(text);
  EXPECT_NE(masked.substr(0, 2), "KA");
  EXPECT_EQ(masked.substr(2, 2), "\r\n");
  EXPECT_EQ(masked.back(), '\x1A');
  EXPECT_EQ(Masked(masked), text);
}

TEST(SyllableTableTest, EntriesAndCandidateRanges) {
  auto ime = std::make_unique<CInputMethod>();
  // Offsets in the plain file: "A" at 0, its line break at 1, its empty candidate line at 3, "BA"
  // at 5, its candidates at 9 to 12, "ZZZZZZZ" at 15.
  const std::string file =
      SyllableFile({{"A", ""}, {"BA", "\xB0\xCB\xB0\xCD"}, {"ZZZZZZZ", "\xA3\xC1"}});
  ASSERT_EQ(ime->LoadSyllableBytes(Bytes(file), file.size(), SyllableTable::kPinyin), 0);
  ASSERT_EQ(ime->pinyinCount, 3);
  // The image is the file unmasked, byte for byte, then a zero.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ime->pinyinImage), file.size()), Masked(file));
  EXPECT_EQ(ime->pinyinImage[file.size()], 0);
  // `last` is the offset of the last candidate byte, not one past it. An empty line at offset 3
  // therefore ends at 2.
  const SyllableEntry& empty = ime->pinyinIndex[0];
  EXPECT_STREQ(empty.syllable, "A");
  EXPECT_EQ(empty.first, 3);
  EXPECT_EQ(empty.last, empty.first - 1);  // offers nothing
  const SyllableEntry& ba = ime->pinyinIndex[1];
  EXPECT_STREQ(ba.syllable, "BA");
  EXPECT_EQ(ba.first, 9);
  EXPECT_EQ(ba.last, 12);  // 4 bytes: candidates 0 and 1 (first + 2k < last)
  EXPECT_STREQ(ime->pinyinIndex[2].syllable, "ZZZZZZZ");
}

TEST(SyllableTableTest, EndMarkFirstGivesNoEntries) {
  auto ime = std::make_unique<CInputMethod>();
  // The literal is split after the end mark because a hex escape takes in every hex digit that
  // follows, and the "a" of "anything" is one.
  const std::string file = Masked(
      "\x1A"
      "anything after the end mark is not read");
  ASSERT_EQ(ime->LoadSyllableBytes(Bytes(file), file.size(), SyllableTable::kHanyin), 0);
  EXPECT_EQ(ime->hanyinCount, 0);
  // The length covers the whole file, including the bytes behind the end mark.
  EXPECT_EQ(ime->hanyinLength, file.size());
}

struct MalformedCase {
  const char* name;
  std::string plain;  // before masking
};

// GoogleTest finds PrintTo through the namespace of its argument, so it must stay beside
// MalformedCase. With it, a failure shows the name of the case.
void PrintTo(const MalformedCase& c, std::ostream* os) {
  *os << c.name;
}

class MalformedSyllableTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedSyllableTest, IsRejectedAndLeavesNothing) {
  auto ime = std::make_unique<CInputMethod>();
  // A good table goes in first, so the checks below show that a rejected file also clears what was
  // loaded before it.
  const std::string good = SyllableFile({{"A", "\xB0\xA1"}});
  ASSERT_EQ(ime->LoadSyllableBytes(Bytes(good), good.size(), SyllableTable::kPinyin), 0);
  const std::string file = Masked(GetParam().plain);
  EXPECT_EQ(ime->LoadSyllableBytes(Bytes(file), file.size(), SyllableTable::kPinyin), -1);
  EXPECT_EQ(ime->pinyinCount, 0);
  EXPECT_EQ(ime->pinyinImage, nullptr);
}

// Builds n entries with empty candidate lines, named by counting in base 26: 0 is AAA, 26 is ABA,
// 410 is APU. The names are distinct and ascending, so the number of entries is the only thing
// that can make such a table fail. Three letters are enough for n up to 17576.
std::string ManyEntries(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += std::string{static_cast<char>('A' + i / 26 / 26), static_cast<char>('A' + i / 26 % 26),
                     static_cast<char>('A' + i % 26)} +
         "\r\n\r\n";
  }
  return s + "\x1A";
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores. "Twice" differs from "NotAscending" in that the order must be strict: an equal
// syllable is rejected too.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedSyllableTest,
    ::testing::Values(MalformedCase{"Empty", ""}, MalformedCase{"NoEndMark", "A\r\n\xB0\xA1\r\n"},
                      MalformedCase{"CrAtTheEnd", "A\r\n\xB0\xA1\r"},
                      MalformedCase{"CrWithoutLf", "A\r\n\xB0\xA1\rX\x1A"},
                      MalformedCase{"SyllableOfEightBytes", "ABCDEFGH\r\n\r\n\x1A"},
                      MalformedCase{"EmptySyllable", "\r\n\xB0\xA1\r\n\x1A"},
                      MalformedCase{"SmallLetters", "ba\r\n\r\n\x1A"},
                      MalformedCase{"NotAscending", "BA\r\n\r\nA\r\n\r\n\x1A"},
                      MalformedCase{"Twice", "BA\r\n\r\nBA\r\n\r\n\x1A"},
                      MalformedCase{"OddCandidateLine", "A\r\n\xB0\xA1\xB0\r\n\x1A"},
                      MalformedCase{"FourHundredElevenEntries", ManyEntries(411)}),
    [](const auto& info) { return std::string(info.param.name); });

// The largest table accepted; the malformed cases hold its counterpart with one entry more.
TEST(SyllableTableTest, FourHundredTenEntriesLoad) {
  auto ime = std::make_unique<CInputMethod>();
  const std::string file = Masked(ManyEntries(410));
  ASSERT_EQ(ime->LoadSyllableBytes(Bytes(file), file.size(), SyllableTable::kPinyin), 0);
  EXPECT_EQ(ime->pinyinCount, 410);
}

TEST(WbzxTableTest, LinesAndRemainder) {
  auto ime = std::make_unique<CInputMethod>();
  // A line has eight bytes: a code padded with spaces to four, a two-byte character, CR LF. The 25
  // bytes make three lines, and the end mark is the remainder that is ignored. AA stands twice
  // because equal codes are allowed here, unlike equal syllables.
  const std::string file = Masked("A   \xB9\xA4\r\nAA  \xCA\xBD\r\nAA  \xB0\xA1\r\n\x1A");
  ASSERT_EQ(ime->LoadWbzxBytes(Bytes(file), file.size()), 0);  // 8 * 3 + 1 bytes
  EXPECT_EQ(ime->wbzxCount, 3);
  EXPECT_EQ(std::memcmp(ime->wbzxImage + 8, "AA  \xCA\xBD\r\n", 8), 0);
  // An empty file, or one cut to less than a line, is no table.
  for (const std::string& cut : {std::string(), file.substr(0, 7)}) {
    EXPECT_EQ(ime->LoadWbzxBytes(Bytes(cut), cut.size()), -1) << cut.size();
    EXPECT_EQ(ime->wbzxCount, 0);
    EXPECT_EQ(ime->wbzxImage, nullptr);
  }
}

TEST(WbzxTableTest, MalformedLinesAreRejected) {
  // Each case is a whole number of eight-byte lines, so none of them fails because of its length.
  const char* cases[] = {
      "A   \xB9\xA4\r\r",                  // no line break
      "a   \xB9\xA4\r\n",                  // small letter
      " A  \xB9\xA4\r\n",                  // padding before a letter
      "B   \xB9\xA4\r\nA   \xB9\xA4\r\n",  // not ascending
  };
  for (const char* plain : cases) {
    auto ime = std::make_unique<CInputMethod>();
    const std::string file = Masked(plain);
    EXPECT_EQ(ime->LoadWbzxBytes(Bytes(file), file.size()), -1) << plain;
    EXPECT_EQ(ime->wbzxCount, 0);
    EXPECT_EQ(ime->wbzxImage, nullptr);
  }
}

TEST(RomaTableTest, LinesInFileOrder) {
  auto ime = std::make_unique<CInputMethod>();
  // The roma table is stored plain, so nothing is masked here.
  const std::string file = std::string(kRoma) + "xyz\xA4\x3E";  // last line without line feed
  ASSERT_EQ(ime->LoadRomaBytes(Bytes(file), file.size()), 0);
  ASSERT_EQ(ime->romaCount, 6);  // the unterminated line is lost
  // File order has to survive loading: "kya" stays first and "n" stays behind "nn", so that a
  // longer spelling is met before a shorter one.
  EXPECT_STREQ(ime->romaTable[0].roma, "kya");
  EXPECT_STREQ(ime->romaTable[0].kana, "\xA4\x49\xA5\x28");
  EXPECT_STREQ(ime->romaTable[5].roma, "n");
  // Plain line feeds read the same as CR LF.
  const std::string lf = "ka\xA4\x47\nA-\xA4\x3E\n";
  ASSERT_EQ(ime->LoadRomaBytes(Bytes(lf), lf.size()), 0);
  ASSERT_EQ(ime->romaCount, 2);
  EXPECT_STREQ(ime->romaTable[1].roma, "A-");
  EXPECT_STREQ(ime->romaTable[1].kana, "\xA4\x3E");
  // Empty, or a single line without its line feed: no table.
  EXPECT_EQ(ime->LoadRomaBytes(Bytes(lf), 0), -1);
  EXPECT_EQ(ime->romaCount, 0);
  // Four bytes stop just before the first line feed, which leaves one unterminated line.
  EXPECT_EQ(ime->LoadRomaBytes(Bytes(lf), 4), -1);
  EXPECT_EQ(ime->romaCount, 0);
}

TEST(RomaTableTest, MalformedTablesAreRejected) {
  std::string tooMany;
  // The lines are all the same. 220 of them load further down, so repetition is allowed and only
  // the count decides.
  for (int i = 0; i < 221; ++i) tooMany += "a\xA4\x3E\n";
  std::string longLine = "a\xA4\x3E" + std::string(80, 'x') + "\n";
  // The case with a zero byte gives its length, since a string built from the bare literal would
  // end at that zero.
  const std::pair<const char*, std::string> cases[] = {
      {"no text", "ka\n"},
      {"empty line", "ka\xA4\x47\n\n"},
      {"no spelling", "\xA4\x47\n"},
      {"spelling of four", "kyaa\xA4\x47\n"},
      {"text of six bytes", "ka\xA4\x47\xA4\x47\xA4\x47\n"},
      {"space in the spelling", "k a\xA4\x47\n"},
      {"zero in the text", std::string("ka\xA4\0\n", 5)},
      {"221 lines", tooMany},
      {"line over 79 bytes", longLine},
  };
  for (const auto& [name, file] : cases) {
    auto ime = std::make_unique<CInputMethod>();
    EXPECT_EQ(ime->LoadRomaBytes(Bytes(file), file.size()), -1) << name;
    EXPECT_EQ(ime->romaCount, 0) << name;
  }
  std::string exactly220;
  for (int i = 0; i < 220; ++i) exactly220 += "a\xA4\x3E\n";
  auto ime = std::make_unique<CInputMethod>();
  EXPECT_EQ(ime->LoadRomaBytes(Bytes(exactly220), exactly220.size()), 0);
  EXPECT_EQ(ime->romaCount, 220);
}

class LoadTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    WriteTables(dir_.path());
    // Nothing creates this path during set-up, so a test starts without a per-user copy unless it
    // writes one itself.
    user_ = fs::path(dir_.path()) / "user" / "tavo" / "IME&Fonts" / "hanyin";
  }
  fs::path Installed(const char* name) const { return fs::path(dir_.path()) / "IME&Fonts" / name; }

  tavo_test::ScratchDir dir_;
  fs::path user_;
  // Declared after dir_, so it is destroyed first, while the scratch folder still exists.
  std::unique_ptr<CInputMethod> ime_ = std::make_unique<CInputMethod>();
};

TEST_F(LoadTablesTest, AllFourLoad) {
  ASSERT_EQ(ime_->LoadTablesFrom(dir_.path(), user_.string()), 1);
  EXPECT_EQ(ime_->pinyinCount, 3);
  EXPECT_EQ(ime_->hanyinCount, 3);
  EXPECT_EQ(ime_->wbzxCount, 2);
  EXPECT_EQ(ime_->romaCount, 6);
  EXPECT_EQ(ime_->method, kMethodAscii);
  EXPECT_EQ(ime_->composing, 1);
  EXPECT_EQ(ime_->systemInputCoding, 5);
  EXPECT_EQ(ime_->hanyinReadPath, Installed("hanyin").string());
}

TEST_F(LoadTablesTest, StopsAtTheFirstMissingTable) {
  fs::remove(Installed("wbzx"));
  fs::remove(Installed("roma"));
  EXPECT_EQ(ime_->LoadTablesFrom(dir_.path(), user_.string()), -1);
  // A failed load is not rolled back: the tables read before the gap keep their entries, and only
  // the return value reports the failure.
  EXPECT_EQ(ime_->pinyinCount, 3);  // read before the missing one
  EXPECT_EQ(ime_->hanyinCount, 3);
  EXPECT_EQ(ime_->romaCount, 0);  // not read
}

TEST_F(LoadTablesTest, MalformedTableStopsLoadingLikeAMissingOne) {
  WriteFile(Installed("roma"), "ka\n");
  EXPECT_EQ(ime_->LoadTablesFrom(dir_.path(), user_.string()), -1);
}

TEST_F(LoadTablesTest, PerUserHanyinIsPreferredAndABrokenOneIsPassedOver) {
  // A single entry tells this copy from the installed table, which has three.
  WriteFile(user_, SyllableFile({{"KO", kKanji1}}));
  ASSERT_EQ(ime_->LoadTablesFrom(dir_.path(), user_.string()), 1);
  EXPECT_EQ(ime_->hanyinCount, 1);
  EXPECT_EQ(ime_->hanyinReadPath, user_.string());

  WriteFile(user_, Masked("KO\r\n"));  // cut short
  auto again = std::make_unique<CInputMethod>();
  ASSERT_EQ(again->LoadTablesFrom(dir_.path(), user_.string()), 1);
  EXPECT_EQ(again->hanyinCount, 3);
  EXPECT_EQ(again->hanyinReadPath, Installed("hanyin").string());
}

TEST_F(LoadTablesTest, WriteBackWithoutAChoiceGivesIdenticalBytes) {
  ASSERT_EQ(ime_->LoadTablesFrom(dir_.path(), user_.string()), 1);
  // Unload writes the hanyin table back only after a successful load, and it learns of that from
  // `status`. LoadTablesFrom returns the value and the caller stores it.
  ime_->status = 1;
  ime_->Unload();
  EXPECT_EQ(ReadFile(user_), ReadFile(Installed("hanyin")));
  // The write went through a temporary file that is gone now.
  int files = 0;
  // A temporary file left beside the copy would make this count two.
  for (const auto& entry : fs::directory_iterator(user_.parent_path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
  EXPECT_EQ(ime_->hanyinImage, nullptr);
  // The folders made for the copy are the user's alone.
  for (const fs::path& made : {user_.parent_path(), user_.parent_path().parent_path()}) {
    EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << made;
  }
}

TEST_F(LoadTablesTest, NothingIsWrittenWhenLoadingFailed) {
  // roma is read last, so hanyin is already in memory when loading fails. Unload still must not
  // write it.
  fs::remove(Installed("roma"));
  ime_->status = ime_->LoadTablesFrom(dir_.path(), user_.string());
  ime_->Unload();
  EXPECT_FALSE(fs::exists(user_));
}

TEST_F(LoadTablesTest, UnwritableUserCopyKeepsTheOldFile) {
  // The user path lies below a regular file, so its folder cannot be created whatever rights the
  // test runs with. Loading still succeeds because the installed hanyin takes over.
  ASSERT_EQ(ime_->LoadTablesFrom(dir_.path(), (Installed("roma") / "hanyin").string()), 1);
  EXPECT_FALSE(ime_->SaveHanyin());  // roma is a file, not a directory
  EXPECT_EQ(ReadFile(Installed("roma")), kRoma);
  // The image is still usable after the failed write.
  EXPECT_EQ(std::memcmp(ime_->hanyinImage + ime_->hanyinIndex[0].first, kKa.data(), 2), 0);
}

TEST(UserHanyinPathTest, FollowsXdgDataHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  // Copied at once, because setenv may invalidate the text getenv points to. Later the old pointer
  // is only compared with null, to tell an unset variable from an empty one.
  const std::string savedXdg = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg/", 1);
  EXPECT_EQ(CInputMethod::UserHanyinPath(), "/tmp/xdg/tavo/IME&Fonts/hanyin");
  // The XDG rules have a relative path ignored, so the default below HOME applies.
  setenv("XDG_DATA_HOME", "relative", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(CInputMethod::UserHanyinPath(), "/home/someone/.local/share/tavo/IME&Fonts/hanyin");
  if (oldXdg) {
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

// The three cases of a HanYin choice: the first candidate, a kanji behind
// kanji only, a kanji behind a kana.
TEST(ReorderHanyinTest, ChosenCharacterMovesForwardUpToTheKana) {
  struct Case {
    const char* name;
    std::string line;
    // Counted from zero, so 5 is the sixth character of the line.
    int chosen;
    std::string expected;
  };
  const std::string k[6] = {kKanji1, kKanji2, kKanji3, kKanji4, kKanji5, kKanji6};
  const std::string kanjiOnly = k[0] + k[1] + k[2] + k[3] + k[4] + k[5];
  // In the last case k[4] moves forward past k[3], k[2] and k[1], then stops behind the kana at
  // position 1. It lands at position 2, and k[0] and the kana stay put.
  const Case cases[] = {
      {"first", kanjiOnly, 0, kanjiOnly},
      {"fifth behind kanji", kanjiOnly, 5, k[5] + k[0] + k[1] + k[2] + k[3] + k[4]},
      {"fifth behind a kana", k[0] + kKa + k[1] + k[2] + k[3] + k[4], 5,
       k[0] + kKa + k[4] + k[1] + k[2] + k[3]},
  };
  for (const Case& c : cases) {
    auto ime = std::make_unique<CInputMethod>();
    // The entry in front puts the KA line at offset 11, so a mix-up of offsets into the image and
    // into the line would show.
    const std::string file = SyllableFile({{"A", "\xB0\xA1"}, {"KA", c.line}});
    ASSERT_EQ(ime->LoadSyllableBytes(Bytes(file), file.size(), SyllableTable::kHanyin), 0);
    const SyllableEntry& e = ime->hanyinIndex[1];
    // The choice is passed as a byte offset into the image, not as a candidate number: choice 5 is
    // 11 + 10 = 21.
    ime->ReorderHanyin(1, e.first + 2 * c.chosen);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ime->hanyinImage) + e.first, c.line.size()),
              c.expected)
        << c.name;
    // Nothing outside the entry changes.
    EXPECT_EQ(std::memcmp(ime->hanyinImage, Masked(file).data(), e.first), 0) << c.name;
  }
}

}  // namespace
