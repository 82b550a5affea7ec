// Key processing of every method on small hand-made tables, with the
// deliveries recorded and the composition line checked.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "coding/code_tables.h"
#include "glyphs/glyph_fonts.h"
#include "input/input_method.h"
#include "platform/image_surface.h"
#include "tests/glyphs/test_fonts.h"
#include "tests/input/input_fixtures.h"
#include "tests/support/printers.h"

using namespace input_fixtures;
using Delivery = RecordingPoster::Delivery;
using Kind = RecordingPoster::Kind;

namespace {

Delivery User(int v) {
  return {Kind::kUser, v};
}
Delivery Char(int v) {
  return {Kind::kChar, v};
}

// The deliveries of one double-byte character: two WM_USER, two WM_CHAR.
std::vector<Delivery> CharacterDeliveries(int lead, int trail, int g1, int g2) {
  return {User(lead), User(trail), Char(g1), Char(g2)};
}

// The fake dictionary: the words it gives for any reading.
std::vector<word_node> fakeWords;
word_node* FakeLookup(const char*) {
  for (std::size_t i = 0; i + 1 < fakeWords.size(); ++i) fakeWords[i].next = &fakeWords[i + 1];
  if (!fakeWords.empty()) fakeWords.back().next = nullptr;
  return fakeWords.empty() ? nullptr : fakeWords.data();
}
void SetFakeWords(const std::vector<std::string>& words) {
  fakeWords.assign(words.size(), word_node{});
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::memcpy(fakeWords[i].word, words[i].data(), words[i].size());
  }
}

class KeyProcessingTest : public tavo_test::DataTreeTablesTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DataTreeTablesTest::SetUp());
    WriteTables(dir_.path());
    ime_->status = ime_->LoadTablesFrom(dir_.path(), "");
    ASSERT_EQ(ime_->status, 1);
    ime_->poster = &poster_;
    ime_->lookupWords = FakeLookup;
    ime_->AttachWindow(&window_);
    SetFakeWords({});
  }

  // Processes each character of `keys`; returns the results.
  std::string Type(const std::string& keys) {
    std::string results;
    for (char c : keys) results += static_cast<char>('0' + Key(static_cast<unsigned char>(c)));
    return results;
  }
  int Key(int code) { return ime_->ProcessKey(code); }
  std::vector<Delivery> Take() {
    std::vector<Delivery> d = std::move(poster_.deliveries);
    poster_.deliveries.clear();
    return d;
  }
  std::string Line(int from, int to) const {
    return std::string(reinterpret_cast<const char*>(window_.line) + from, to - from);
  }
  std::string Code() const { return std::string(ime_->code, ime_->codeLength); }

  tavo_test::ScratchDir dir_;
  std::unique_ptr<CInputMethod> ime_ = std::make_unique<CInputMethod>();
  RecordingPoster poster_;
  HeadlessCompositionWindow window_;
};

TEST_F(KeyProcessingTest, RowAndCellCodes) {
  struct Case {
    int method;
    const char* digits;
    int lead;
    int trail;
  };
  const Case cases[] = {
      {kMethodQuWei, "1601", 0xB0, 0xA1},  {kMethodQuWei, "0000", 0xA0, 0xA0},
      {kMethodQuDian, "0101", 0xA1, 0x28}, {kMethodQuDian, "1601", 0xB1, 0x3A},
      {kMethodQuDian, "0402", 0xA4, 0x3E}, {kMethodQuDian, "0000", 0xA0, 0x20},
  };
  for (const Case& c : cases) {
    ime_->SelectMethod(c.method);
    EXPECT_EQ(Type(c.digits), "1111") << c.digits;
    std::vector<Delivery> d = Take();
    ASSERT_GE(d.size(), 2u) << c.digits;
    EXPECT_EQ(d[0], User(c.lead)) << c.digits;
    EXPECT_EQ(d[1], User(c.trail)) << c.digits;
    EXPECT_EQ(ime_->codeLength, 0);
    EXPECT_EQ(Line(5, 9), c.digits);  // the code stays on show
  }
  // The GBK character messages follow: 啊 is B0 A1, あ (0402) is A4 A2 in GBK.
  ime_->SelectMethod(kMethodQuWei);
  Type("1601");
  EXPECT_EQ(Take(), CharacterDeliveries(0xB0, 0xA1, 0xB0, 0xA1));
  ime_->SelectMethod(kMethodQuDian);
  Type("0402");
  EXPECT_EQ(Take(), CharacterDeliveries(0xA4, 0x3E, 0xA4, 0xA2));
}

TEST_F(KeyProcessingTest, RowAndCellEditingKeys) {
  ime_->SelectMethod(kMethodQuWei);
  EXPECT_EQ(Type("12"), "11");
  EXPECT_EQ(Key(kKeyBackspace), 1);
  EXPECT_EQ(Code(), "1");
  EXPECT_EQ(Line(5, 8), "1  ");
  EXPECT_EQ(Type("a"), "0");     // passed on even while a code is typed
  EXPECT_EQ(Key(kKeyEnter), 1);  // drops the partial code
  EXPECT_EQ(ime_->codeLength, 0);
  EXPECT_EQ(Key(kKeyEnter), 0);
  EXPECT_EQ(Key(kKeyBackspace), 0);
  EXPECT_EQ(Take(), (std::vector<Delivery>{User('a'), User(kKeyEnter), User(kKeyBackspace)}));
  // A new code clears the last one from the line.
  Type("1601");
  Take();
  Type("3");
  EXPECT_EQ(Line(5, 9), "3   ");
}

TEST_F(KeyProcessingTest, PinYinAfterAChoice) {
  ime_->SelectMethod(kMethodPinYin);
  EXPECT_EQ(Type("ni"), "11");
  EXPECT_EQ(ime_->candidateState, 1);
  EXPECT_EQ(Code(), "NI");
  EXPECT_EQ(Line(12, 16), "0\xB0\xA1 ");
  EXPECT_EQ(Line(52, 54), " >");
  EXPECT_EQ(Type("1"), "1");
  EXPECT_EQ(Take(), CharacterDeliveries(0xB0, 0xA2, 0xB0, 0xA2));
  EXPECT_EQ(ime_->candidateState, 2);
  // A plain digit goes into the text; Alt+digit chooses from the same list.
  EXPECT_EQ(Type("5"), "0");
  EXPECT_EQ(Key(kKeyAlt0 + 3), 1);
  EXPECT_EQ(Take(),
            (std::vector<Delivery>{User('5'), User(0xB0), User(0xA4), Char(0xB0), Char(0xA4)}));
  // Alt+"." pages, and plain digits choose again.
  EXPECT_EQ(Key(kKeyAltPeriod), 1);
  EXPECT_EQ(ime_->candidateState, 1);
  EXPECT_EQ(Line(12, 20), "0\xB0\xAB 1\xB0\xAC ");
  EXPECT_EQ(Line(52, 54), "< ");
  EXPECT_EQ(Type("2"), "1");  // no third candidate on this page
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(Type("1"), "1");
  EXPECT_EQ(Take(), CharacterDeliveries(0xB0, 0xAC, 0xB0, 0xAC));
  // Backspace after a choice deletes in the text.
  EXPECT_EQ(Key(kKeyBackspace), 0);
  EXPECT_EQ(Key(kKeyEnter), 0);
  EXPECT_EQ(Take(), (std::vector<Delivery>{User(kKeyBackspace), User(kKeyEnter)}));
  // A letter starts a new code and the old list disappears.
  EXPECT_EQ(Type("h"), "1");
  EXPECT_EQ(Code(), "H");
  EXPECT_EQ(ime_->candidateState, 0);
  EXPECT_EQ(Line(5, 83), "h" + std::string(77, ' '));
}

TEST_F(KeyProcessingTest, PinYinCodeWithoutCandidates) {
  ime_->SelectMethod(kMethodPinYin);
  // With nothing typed, digits and punctuation go into the text.
  EXPECT_EQ(Type("1,"), "00");
  EXPECT_EQ(Type("n"), "1");
  EXPECT_EQ(ime_->candidateState, 0);  // not a whole syllable
  EXPECT_EQ(Type("1.A"), "111");       // swallowed
  EXPECT_EQ(Take(), (std::vector<Delivery>{User('1'), User(',')}));
  // Backspace back to a syllable shows its list again.
  Type("ix");
  EXPECT_EQ(ime_->candidateState, 0);
  EXPECT_EQ(Key(kKeyBackspace), 1);
  EXPECT_EQ(ime_->candidateState, 1);
  EXPECT_EQ(Code(), "NI");
  EXPECT_EQ(Line(5, 8), "ni ");
  // Enter with a code and nothing chosen drops the code and delivers nothing.
  EXPECT_EQ(Key(kKeyEnter), 1);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(ime_->codeLength, 0);
  EXPECT_EQ(Line(5, 83), std::string(78, ' '));
  EXPECT_EQ(Key(kKeyEnter), 0);
  EXPECT_EQ(Take(), std::vector<Delivery>{User(kKeyEnter)});
  // Esc ends a composition; Backspace to an empty code too.
  Type("ni");
  EXPECT_EQ(Key(kKeyEsc), 1);
  EXPECT_EQ(ime_->candidateState, 0);
  Type("n");
  EXPECT_EQ(Key(kKeyBackspace), 1);
  EXPECT_EQ(ime_->codeLength, 0);
  EXPECT_TRUE(Take().empty());
}

TEST_F(KeyProcessingTest, LettersBeyondTheLongestCodeAreIgnored) {
  ime_->SelectMethod(kMethodPinYin);
  EXPECT_EQ(Type("abcdefg"), "1111111");
  EXPECT_EQ(Code(), "ABCDEF");
  EXPECT_EQ(Line(5, 12), "abcdef ");
  ime_->SelectMethod(kMethodRoma);
  EXPECT_EQ(Type(std::string(21, 'a')), std::string(21, '1'));
  EXPECT_EQ(Code(), std::string(20, 'a'));
  EXPECT_EQ(Line(25, 26), " ");
  EXPECT_TRUE(Take().empty());
}

TEST_F(KeyProcessingTest, FullWidthMode) {
  ime_->SelectMethod(kMethodPinYin);
  EXPECT_EQ(Key(kKeyCtrlF9), 1);
  EXPECT_EQ(ime_->composing, 0);
  EXPECT_EQ(Line(0, 11), "\xC6\xB4\xD2\xF4:(\xC8\xAB\xBD\xC7)");
  // "A" is the candidate at first + 66 of the last entry.
  EXPECT_EQ(Type("A"), "1");
  EXPECT_EQ(Take(), CharacterDeliveries(0xA3, 0xC1, 0xA3, 0xC1));
  EXPECT_EQ(Key(kKeyEsc), 0);
  EXPECT_EQ(Key(kKeyBackspace), 0);
  EXPECT_EQ(Take(), (std::vector<Delivery>{User(kKeyEsc), User(kKeyBackspace)}));
  // HanYin and Roma take the hanyin table's full-width entry.
  ime_->SelectMethod(kMethodRoma);
  EXPECT_EQ(Type(" "), "1");
  EXPECT_EQ(Take(), CharacterDeliveries(0xA3, 0xA0, 0xA3, 0xA0));
  EXPECT_EQ(Key(kKeyCtrlF9), 1);
  EXPECT_EQ(ime_->composing, 1);
  EXPECT_EQ(Line(5, 11), "      ");
}

TEST_F(KeyProcessingTest, CtrlF9InQuWeiDrawsNoMarker) {
  ime_->SelectMethod(kMethodQuWei);
  Type("16");
  EXPECT_EQ(Key(kKeyCtrlF9), 1);
  EXPECT_EQ(ime_->codeLength, 0);
  EXPECT_EQ(Line(0, 83), "\xC7\xF8\xCE\xBB:" + std::string(78, ' '));
  ime_->SelectMethod(kMethodHanYin);  // the mode shows with the next method
  EXPECT_EQ(Line(5, 11), "(\xC8\xAB\xBD\xC7)");
}

TEST_F(KeyProcessingTest, MethodKeysSelectAndAreConsumed) {
  const std::pair<int, int> cases[] = {
      {kKeyAltF1, kMethodQuWei},      {kKeyAltF1 + 1, kMethodQuDian},
      {kKeyAltF1 + 2, kMethodPinYin}, {kKeyAltF1 + 3, kMethodHanYin},
      {kKeyAltF1 + 6, kMethodRoma},   {kKeyAltF1 + 4, kMethodAscii},
      {kKeyAltF1 + 9, kMethodAscii},  {kKeyAltF12, kMethodAscii},
  };
  for (const auto& [key, method] : cases) {
    ime_->SelectMethod(kMethodQuWei);
    EXPECT_EQ(Key(key), 1) << key;
    EXPECT_EQ(ime_->method, method) << key;
    EXPECT_EQ(window_.visible, method != kMethodAscii) << key;
    if (method != kMethodAscii) {
      EXPECT_EQ(window_.wide, method == kMethodRoma) << key;
    }
  }
  EXPECT_EQ(Line(0, 5), "     ");
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(Type("a"), "0");  // ASCII passes everything on
  EXPECT_EQ(Take(), std::vector<Delivery>{User('a')});
}

TEST_F(KeyProcessingTest, HanYinChoiceEndsTheCompositionAndReorders) {
  ime_->SelectMethod(kMethodHanYin);
  EXPECT_EQ(Type("kai"), "111");
  EXPECT_EQ(Line(12, 20), "1\xB1\x3A 2\xB1\x3B ");
  EXPECT_EQ(Line(36, 54), std::string(18, ' '));  // four missing candidates, no pages
  EXPECT_EQ(Type("6"), "1");                      // label 6: the sixth candidate
  EXPECT_EQ(Take()[1], User(0x3F));
  EXPECT_EQ(ime_->codeLength, 0);
  EXPECT_EQ(ime_->candidateState, 0);
  EXPECT_EQ(Line(5, 83), std::string(78, ' '));
  Type("kai");
  EXPECT_EQ(Line(12, 16), "1\xB1\x3F ");  // the chosen one first
  EXPECT_EQ(Line(16, 20), "2\xB1\x3A ");
  Key(kKeyEsc);
  // Behind the kana at the head of the line.
  Type("ka");
  EXPECT_EQ(Type("6"), "1");
  Type("ka");
  EXPECT_EQ(Line(12, 28), "1" + kKa + " 2" + kKataKa + " 3" + kKanji4 + " 4" + kKanji1 + " ");
  // Alt+digits never choose in HanYin: swallowed while a code is typed.
  EXPECT_EQ(Key(kKeyAlt0 + 1), 1);
  Take();
  EXPECT_EQ(ime_->candidateState, 1);
}

TEST_F(KeyProcessingTest, RomaConvertsAndOffersDictionaryWords) {
  SetFakeWords({"\xA4\x47\xA4\x49", "\xB1\x3A", "\xB1\x3A", "\xB1\x3B", "\xB1\x3C", "\xB1\x3D"});
  ime_->SelectMethod(kMethodRoma);
  EXPECT_EQ(Type("kaki"), "1111");
  EXPECT_EQ(ime_->candidateState, 1);
  EXPECT_STREQ(ime_->romaWords[0], "\xA4\x47\xA4\x49");  // かき
  // The word equal to the kana and the repeated word are listed once.
  ASSERT_EQ(ime_->romaWordCount, 5);
  EXPECT_STREQ(ime_->romaWords[1], "\xB1\x3A");
  EXPECT_STREQ(ime_->romaWords[2], "\xB1\x3B");
  EXPECT_EQ(Line(26, 32), "1:\xA4\x47\xA4\x49");
  EXPECT_EQ(Line(44, 48), "2:\xB1\x3A");
  EXPECT_EQ(Line(62, 66), "3:\xB1\x3B");
  EXPECT_EQ(Line(80, 82), " >");
  // "." pages by three; "2" chooses the second on the page.
  EXPECT_EQ(Type("."), "1");
  EXPECT_EQ(Line(26, 30), "1:\xB1\x3C");
  EXPECT_EQ(Line(80, 82), "< ");
  EXPECT_EQ(Type("2"), "1");
  EXPECT_EQ(Take(), CharacterDeliveries(0xB1, 0x3D, 0xB0, 0xA2));  // 阿
  EXPECT_EQ(ime_->candidateState, 2);
  EXPECT_EQ(Key(kKeyAlt0 + 1), 1);  // Alt+1: the first on the page again
  EXPECT_EQ(Take()[1], User(0x3C));
  EXPECT_EQ(Type("3"), "0");  // a plain digit goes into the text
  Take();
  // A letter begins a new code.
  EXPECT_EQ(Type("a"), "1");
  EXPECT_EQ(Code(), "a");
  EXPECT_STREQ(ime_->romaWords[0], "\xA4\x3E");
}

TEST_F(KeyProcessingTest, RomaLongerSpellingWinsAndTheLastNBecomesN) {
  ime_->SelectMethod(kMethodRoma);
  Type("kyann");
  EXPECT_STREQ(ime_->romaWords[0], "\xA4\x49\xA5\x28\xA5\x38");  // きゃん
  Key(kKeyEsc);
  Type("kan");
  EXPECT_STREQ(ime_->romaWords[0], "\xA4\x47\xA5\x38");  // かん
}

TEST_F(KeyProcessingTest, RomaUnconvertibleTailClearsTheCandidates) {
  ime_->SelectMethod(kMethodRoma);
  Type("ka");
  EXPECT_EQ(Line(26, 28), "1:");
  EXPECT_EQ(Type("q"), "1");
  EXPECT_EQ(ime_->candidateState, 0);
  EXPECT_EQ(Line(26, 83), std::string(57, ' '));
  EXPECT_EQ(Line(5, 8), "kaq");
  EXPECT_EQ(Type("1"), "1");  // swallowed: nothing to choose
  EXPECT_EQ(Key(kKeyEnter), 1);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(ime_->codeLength, 0);
  // Backspace to an empty code.
  Type("k");
  EXPECT_EQ(Key(kKeyBackspace), 1);
  EXPECT_EQ(ime_->codeLength, 0);
  EXPECT_EQ(ime_->column, 5);
}

TEST_F(KeyProcessingTest, RomaKeepsTheKanaAndTheFirst29Words) {
  std::vector<std::string> words;
  words.push_back("\xA4\x47");  // equal to the kana text: not listed twice
  for (int i = 0; i < 40; ++i) words.push_back(std::string{'\xB2', static_cast<char>(0x28 + i)});
  SetFakeWords(words);
  ime_->SelectMethod(kMethodRoma);
  Type("ka");
  ASSERT_EQ(ime_->romaWordCount, kRomaWordSlots);
  EXPECT_STREQ(ime_->romaWords[0], "\xA4\x47");
  EXPECT_STREQ(ime_->romaWords[1], "\xB2\x28");
  EXPECT_STREQ(ime_->romaWords[29], "\xB2\x44");  // the 29th word, 0x28 + 28
  // Paging stops at the last page.
  for (int i = 0; i < 12; ++i) Type(".");
  EXPECT_EQ(ime_->romaPage, 27);
  EXPECT_EQ(Line(80, 82), "< ");
  Type(",");
  EXPECT_EQ(ime_->romaPage, 24);
}

TEST_F(KeyProcessingTest, RomaWordsTooLongForASlotAreLeftOut) {
  SetFakeWords({std::string(52, '\xB2'), "\xB1\x3A"});
  ime_->SelectMethod(kMethodRoma);
  Type("ka");
  ASSERT_EQ(ime_->romaWordCount, 2);
  EXPECT_STREQ(ime_->romaWords[1], "\xB1\x3A");
}

TEST_F(KeyProcessingTest, RomaTextLongerThanASlotIsNotConverted) {
  // "a" gives two kana (4 bytes): twelve make 48 bytes, a thirteenth 52.
  const std::string roma = "a\xA4\x3E\xA4\x3E\n";
  ASSERT_EQ(ime_->LoadRomaBytes(reinterpret_cast<const std::uint8_t*>(roma.data()), roma.size()),
            0);
  ime_->SelectMethod(kMethodRoma);
  Type(std::string(12, 'a'));
  EXPECT_EQ(ime_->candidateState, 1);
  EXPECT_EQ(std::strlen(ime_->romaWords[0]), 48u);
  Type("a");
  EXPECT_EQ(ime_->candidateState, 0);
  EXPECT_EQ(Line(26, 83), std::string(57, ' '));
}

// The wbzx method over eleven lines: A, AA, AAA, seven AAAA, AB; character
// i is B0 A0 + i.
class WbzxMethodTest : public KeyProcessingTest {
 protected:
  void SetUp() override {
    KeyProcessingTest::SetUp();
    const char* codes[] = {"A   ", "AA  ", "AAA ", "AAAA", "AAAA", "AAAA",
                           "AAAA", "AAAA", "AAAA", "AAAA", "AB  "};
    std::string file;
    for (int i = 0; i < 11; ++i) {
      file += std::string(codes[i]) + '\xB0' + static_cast<char>(0xA1 + i) + "\r\n";
    }
    file = Masked(file + "\x1A");
    ASSERT_EQ(ime_->LoadWbzxBytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()),
              0);
    ime_->SelectMethod(kMethodWbzx);
  }
  static std::vector<Delivery> Character(int i) {
    return CharacterDeliveries(0xB0, 0xA1 + i, 0xB0, 0xA1 + i);
  }
};

TEST_F(WbzxMethodTest, OneMatchIsDeliveredAtOnce) {
  EXPECT_EQ(Type("a "), "11");  // "A" padded to "A   ": only line 0
  EXPECT_EQ(Take(), Character(0));
  EXPECT_EQ(ime_->candidateState, -1);
  EXPECT_EQ(Code(), "A   ");
  EXPECT_EQ(Line(12, 22), " 0\xB0\xA1(A   )");
  EXPECT_EQ(Key(kKeyAlt0), 1);  // chosen again
  EXPECT_EQ(Take(), Character(0));
  EXPECT_EQ(Key(kKeyEnter), 0);  // after a choice Enter goes into the text
  EXPECT_EQ(Take(), std::vector<Delivery>{User(kKeyEnter)});
}

TEST_F(WbzxMethodTest, FourthLetterLooksUpAndDigitsChoose) {
  EXPECT_EQ(Type("aaaa"), "1111");
  EXPECT_EQ(ime_->candidateState, 5);
  EXPECT_EQ(Line(12, 22), " 0\xB0\xA4(AAAA)");
  EXPECT_EQ(Line(52, 62), " 4\xB0\xA8(AAAA)");
  EXPECT_EQ(Type("a"), "1");  // a fifth letter begins a new code
  EXPECT_EQ(Code(), "A");
  EXPECT_EQ(Line(5, 83), "a" + std::string(77, ' '));
  Type("aaa");
  EXPECT_EQ(Type("2"), "1");
  EXPECT_EQ(Take(), Character(5));
  EXPECT_EQ(ime_->candidateState, -5);
  EXPECT_EQ(Type("2"), "0");  // a plain digit after a choice goes into the text
  EXPECT_EQ(Take(), std::vector<Delivery>{User('2')});
}

TEST_F(WbzxMethodTest, ZLooksUpThePrefixAndPagesByFive) {
  EXPECT_EQ(Type("az"), "11");  // lines beginning with "A"
  EXPECT_EQ(ime_->candidateState, 5);
  EXPECT_EQ(Type("."), "1");
  EXPECT_EQ(ime_->wbzxCurrent, 5);
  EXPECT_EQ(ime_->candidateState, 5);
  EXPECT_EQ(Type("."), "1");  // line 10, AB, still begins with A
  EXPECT_EQ(ime_->candidateState, 1);
  EXPECT_EQ(Line(22, 62), std::string(40, ' '));
  EXPECT_EQ(Type("."), "1");  // nothing further
  EXPECT_EQ(ime_->wbzxCurrent, 10);
  EXPECT_EQ(Type("1"), "1");  // only one on show
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(Type("0"), "1");
  EXPECT_EQ(Take(), Character(10));
  EXPECT_EQ(Key(kKeyAltComma), 1);
  EXPECT_EQ(ime_->wbzxCurrent, 5);
  EXPECT_EQ(ime_->candidateState, 5);
  EXPECT_EQ(Type("4"), "1");
  EXPECT_EQ(Take(), Character(9));
}

TEST_F(WbzxMethodTest, NoMatchBackspaceAndEsc) {
  EXPECT_EQ(Type("abcd"), "1111");
  EXPECT_EQ(ime_->candidateState, 0);
  EXPECT_EQ(Line(12, 62), std::string(50, ' '));
  EXPECT_EQ(Type("e1"), "11");  // swallowed while a code is typed
  EXPECT_EQ(Key(kKeyBackspace), 1);
  EXPECT_EQ(Code(), "ABC");
  EXPECT_EQ(Line(5, 9), "abc ");
  Type("z");  // "ABC": no line begins with it
  EXPECT_EQ(ime_->candidateState, 0);
  EXPECT_EQ(Key(kKeyEsc), 1);
  EXPECT_EQ(ime_->codeLength, 0);
  EXPECT_EQ(Type("z1"), "00");  // with no code, keys pass on
  EXPECT_EQ(Take(), (std::vector<Delivery>{User('z'), User('1')}));
}

TEST_F(KeyProcessingTest, PostKeyJoinsALeadAndATrailByte) {
  ime_->PostKey(0xB0);
  EXPECT_TRUE(Take().empty());
  ime_->PostKey(0xA1);
  EXPECT_EQ(Take(), CharacterDeliveries(0xB0, 0xA1, 0xB0, 0xA1));
  ime_->PostKey(0x41);
  EXPECT_EQ(Take(), std::vector<Delivery>{User(0x41)});
  ime_->PostKey(281);  // an editor key code
  EXPECT_EQ(Take(), std::vector<Delivery>{User(281)});
}

TEST_F(KeyProcessingTest, PostCharPostsTheGbkFormOfTheCharacter) {
  struct Case {
    int lead, trail;
    std::vector<Delivery> deliveries;
  };
  const Case cases[] = {
      {0xB0, 0xA1, CharacterDeliveries(0xB0, 0xA1, 0xB0, 0xA1)},  // a GBK code as it is
      {0xA4, 0x3E, CharacterDeliveries(0xA4, 0x3E, 0xA4, 0xA2)},  // あ through the tables
      // A Japanese-region code that the tables give no GBK code: "**", as in
      // every GBK output (QuDian "0000" posts A0 20, such a code).
      {0xFF, 0x7E, CharacterDeliveries(0xFF, 0x7E, '*', '*')},
      {0xA0, 0x20, CharacterDeliveries(0xA0, 0x20, '*', '*')},
      // A trail byte of 0 ends the text: no GBK bytes at all.
      {0xB0, 0x00, {User(0xB0), User(0x00)}},
  };
  for (const Case& c : cases) {
    ime_->PostChar(static_cast<std::uint8_t>(c.lead), static_cast<std::uint8_t>(c.trail));
    EXPECT_EQ(Take(), c.deliveries) << std::hex << c.lead << " " << c.trail;
  }
}

TEST_F(KeyProcessingTest, CompositionLineBounds) {
  ime_->SetColumn(83);
  ime_->PutByte('x');
  EXPECT_EQ(ime_->column, 83);
  EXPECT_EQ(window_.line[83], 0);
  ime_->SetColumn(82);
  ime_->PutString("\xB0\xA1");  // does not fit at 82
  EXPECT_EQ(ime_->column, 82);
  EXPECT_EQ(window_.line[82], ' ');
  EXPECT_EQ(window_.line[83], 0);
  EXPECT_EQ(ime_->drawLead, 0);
  ime_->SetColumn(81);
  ime_->PutString("\xB0\xA1");
  EXPECT_EQ(ime_->column, 83);
  EXPECT_EQ(Line(81, 83), "\xB0\xA1");
  ime_->SelectMethod(kMethodRoma);
  ime_->SetColumn(30);
  ime_->PutString("abc");
  ime_->ClearFrom(5);
  EXPECT_EQ(Line(0, 83), "\xD1\x44\xCA\x5B:" + std::string(78, ' '));
  ime_->ClearFrom(90);  // nothing to clear
  EXPECT_EQ(window_.line[83], 0);
}

TEST_F(KeyProcessingTest, NoWindowMeansNoSelection) {
  ime_->AttachWindow(nullptr);
  ime_->SelectMethod(kMethodPinYin);
  EXPECT_EQ(ime_->method, kMethodAscii);
}

class CompositionDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    test_fonts::WriteAll(dir_.path());
    ASSERT_EQ(theFonts.LoadFontsFrom(dir_.path()), 1);
    ime_->AttachWindow(&window_);
  }
  void TearDown() override {
    theFonts.UnloadFonts();
    pendingLead = 0;
  }

  tavo_test::ScratchDir dir_;
  platform::ImageSurface surface_{kWideClientWidth, kLineHeight, 0x123456};
  HeadlessCompositionWindow window_{&surface_};
  std::unique_ptr<CInputMethod> ime_ = std::make_unique<CInputMethod>();
};

TEST_F(CompositionDrawingTest, CellsAreDrawnWhereTheLineSaysInItsColours) {
  // Attaching blanked the whole line: every pixel is paper now.
  EXPECT_EQ(surface_.Pixel(0, 0), kLinePaper);
  EXPECT_EQ(surface_.Pixel(kWideClientWidth - 1, kLineHeight - 1), kLinePaper);
  surface_.ClearPaintLog();
  ime_->SetColumn(3);
  ime_->PutByte('A');
  ime_->PutString("\xB0\xA1");
  using Cell = platform::ImageSurface::PaintedCell;
  EXPECT_EQ(surface_.PaintLog(), (std::vector<Cell>{{{24, 0, 32, 22}, kLineInk, kLinePaper},
                                                    {{32, 0, 48, 22}, kLineInk, kLinePaper}}));
  EXPECT_EQ(pendingLead, 0);
  surface_.ClearPaintLog();
  ime_->ClearFrom(80);
  EXPECT_EQ(surface_.PaintLog().size(), 3u);  // columns 80, 81, 82
  EXPECT_EQ(surface_.PaintLog()[0].rect, (platform::Rect{640, 0, 648, 22}));
  // Painting redraws the whole line from `line`.
  surface_.ClearPaintLog();
  window_.PaintLine(surface_);
  EXPECT_EQ(surface_.PaintLog().size(), 82u);  // 81 single cells and one double
}

}  // namespace
