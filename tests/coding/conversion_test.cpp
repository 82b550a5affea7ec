// Conversions between the internal code and the external codings, with the
// generated code tables of the build tree.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "coding/code_tables.h"
#include "coding/unicode_text.h"
#include "platform/code_page.h"
#include "tests/support/test_support.h"

namespace {

class ConversionTest : public tavo_test::DataTreeTablesTest {
 protected:
  static std::string In(const std::string& s, int coding) {
    return theCodeTables.ToInternal(s, coding);
  }
  static std::string Out(const std::string& s, int coding) {
    return theCodeTables.ToExternal(s, coding);
  }
};

struct Case {
  std::int32_t coding;
  std::string external;
  std::string internal;
};

TEST_F(ConversionTest, KnownCharactersConvertBothWays) {
  const Case cases[] = {
      {kCodingEuc, "\xB0\xA1", "\xB1\x3A"},  // 亜
      {kCodingShiftJis, "\x88\x9F", "\xB1\x3A"},
      {kCodingJis, "\x1B$B0!\x1B(B", "\xB1\x3A"},
      {kCodingEuc, "\xA5\xA2", "\xA5\x45"},  // ア
      {kCodingShiftJis, "\x83\x41", "\xA5\x45"},
      {kCodingEuc, "\xA1\xBC", "\xA1\x43"},  // ー
      {kCodingShiftJis, "\x81\x5B", "\xA1\x43"},
      {kCodingShiftJis, "\x81\x40", "\xA1\x28"},  // ideographic space
      {kCodingJis, "A\x1B$B0!;z\x1B(BB",
       "A\xB1\x3A\xBE\x32"
       "B"},  // one run for 亜字
      {kCodingEuc, "abc\r\n", "abc\r\n"},
      {kCodingUtf8, "\xE4\xBA\x9C", "\xB1\x3A"},  // 亜 through the tables
      {kCodingUnicode, std::string("\x9C\x4E", 2), "\xB1\x3A"},
      {kCodingUnicode, std::string("A\0", 2), "A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(In(c.external, c.coding), c.internal) << "coding " << c.coding;
    EXPECT_EQ(Out(c.internal, c.coding), c.external) << "coding " << c.coding;
  }
}

TEST_F(ConversionTest, JisRunClosesBeforeGbkCode) {
  // 亜 then the GBK code of 啊: the run ends before the GBK pair.
  EXPECT_EQ(Out("\xB1\x3A\xB0\xA1", kCodingJis), "\x1B$B0!\x1B(B\xB0\xA1");
  // An unclosed run ends with the text.
  EXPECT_EQ(In("\x1B$B0!", kCodingJis), "\xB1\x3A");
  // ESC ( J closes a run too.
  EXPECT_EQ(In("\x1B$B0!\x1B(JA", kCodingJis),
            "\xB1\x3A"
            "A");
}

TEST_F(ConversionTest, GbkCodeOfChineseCharacterStaysAndLeavesAsUtf8) {
  EXPECT_EQ(In("\xB0\xA1", kCodingGbk), "\xB0\xA1");  // 啊 is no JIS character
  EXPECT_EQ(Out("\xB0\xA1", kCodingUtf8), "\xE5\x95\x8A");
  EXPECT_EQ(Out("\xB0\xA1", kCodingGbk), "\xB0\xA1");
}

TEST_F(ConversionTest, Utf16OutputOfOneLetter) {
  // The result holds the units; the caller's terminator makes it 41 00 00 00.
  EXPECT_EQ(Out("A", kCodingUnicode), std::string("A\0", 2));
}

TEST_F(ConversionTest, TruncatedCharacterGivesAVisibleMark) {
  const std::string geta = "\xA2\x3C";
  const Case cases[] = {
      {kCodingShiftJis, "A\x88", "A" + geta},
      {kCodingEuc, "A\xB0", "A" + geta},
      {kCodingGbk, "A\xB0", "A" + geta},
      {kCodingJis, "A\xB0", "A" + geta},
      {kCodingJis, "\x1B$B0!0", "\xB1\x3A" + geta},  // half a character in a run
      {kCodingUtf8, "A\xE4\xBA", "A?"},
      {kCodingUnicode, std::string("A\0\x9C", 3), "A?"},
      // A lead byte before a line break: the break stays.
      {kCodingShiftJis, "\x88\nB", geta + "\nB"},
      {kCodingEuc, "\xB0\r\nB", geta + "\r\nB"},
      {kCodingGbk, "\xB0\nB", geta + "\nB"},
      {kCodingGbk, "\x81\t\xB0\xA1", geta + "\t\xB0\xA1"},
  };
  for (const Case& c : cases) EXPECT_EQ(In(c.external, c.coding), c.internal) << c.coding;
  // Internal text never ends in a lone lead byte; if it does, it is dropped.
  for (int coding = 1; coding <= 5; ++coding) EXPECT_EQ(Out("A\xB1", coding), "A") << coding;
}

TEST_F(ConversionTest, LineBreakEndsAJisRun) {
  const Case cases[] = {
      // The closing escape is missing: the line break ends the run and the
      // next line is ASCII again.
      {kCodingJis, "\x1B$B0!\nAB", "\xB1\x3A\nAB"},
      {kCodingJis, "\x1B$B0!\r\nAB", "\xB1\x3A\r\nAB"},
      // An escape outside a run is text as ever.
      {kCodingJis, "\x1B$B0!\nA\x1B(B", "\xB1\x3A\nA\x1B(B"},
      {kCodingJis, "\x1B$B0!0\nA", "\xB1\x3A\xA2\x3C\nA"},  // half a character, then the break
      {kCodingJis, "\x1B$B\n", "\n"},
      // The 1978 set reads as the current one.
      {kCodingJis, "\x1B$@0!;z\x1B(BB",
       "\xB1\x3A\xBE\x32"
       "B"},
  };
  for (const Case& c : cases) EXPECT_EQ(In(c.external, c.coding), c.internal) << c.external;
  // In pieces, a piece still ends at a line feed and the pieces join up.
  const std::string text = "\x1B$B0!\n0!\x1B$B0!\nA";
  std::size_t consumed = 0;
  const std::string piece = theCodeTables.ToInternalPiece(text, kCodingJis, 1, consumed);
  EXPECT_EQ(piece, "\xB1\x3A\n");
  EXPECT_EQ(piece + In(text.substr(consumed), kCodingJis), In(text, kCodingJis));
}

TEST_F(ConversionTest, TextEndsAtItsFirstZero) {
  EXPECT_EQ(In(std::string("A\0B", 3), kCodingEuc), "A");
  EXPECT_EQ(Out(std::string("A\0B", 3), kCodingShiftJis), "A");
  EXPECT_EQ(In(std::string("A\0\0\0B\0", 6), kCodingUnicode), "A");
}

TEST_F(ConversionTest, InternalCodeOutsideTheTablesBecomesStars) {
  // FF 7E is inside the Japanese region but no JIS character.
  EXPECT_EQ(Out("\xFF\x7E", kCodingGbk), "**");
  EXPECT_EQ(Out("\xFF\x7E", kCodingUtf8), "**");
}

TEST_F(ConversionTest, UnmappableBytesGiveTheGetaMark) {
  const std::string geta = "\xA2\x3C";
  const Case cases[] = {
      {kCodingShiftJis, "\xF0\x40", geta},  // user-defined row
      {kCodingShiftJis, "\x80\x40", geta},
      {kCodingEuc, "\x8E\xE0", geta},  // a single shift before no half-width kana
      {kCodingEuc, "\xFE\xFE", geta},  // row 94
      {kCodingJis, "\x1B$B\x7F\x21\x1B(B", geta},
  };
  for (const Case& c : cases) EXPECT_EQ(In(c.external, c.coding), c.internal) << c.coding;
  // A pair below the region has no JIS bytes either.
  EXPECT_EQ(Out("\x90\x50", kCodingEuc), "\xA2\xAE");
  EXPECT_EQ(Out("\x90\x50", kCodingShiftJis), "\x81\xAC");
}

// Half-width katakana read from Shift JIS, EUC-JP (single shifts), UTF-8
// and UTF-16 give the same full-width kana, sound marks joined: every byte
// alone and every byte followed by each sound mark.
TEST_F(ConversionTest, HalfWidthKatakanaReadAlikeInEveryCoding) {
  for (int b = 0xA1; b <= 0xDF; ++b) {
    for (int mark : {0, 0xDE, 0xDF}) {
      std::string sjis(1, static_cast<char>(b));
      std::u16string utf16(1, static_cast<char16_t>(0xFF61 + (b - 0xA1)));
      if (mark != 0) {
        sjis += static_cast<char>(mark);
        utf16 += static_cast<char16_t>(0xFF61 + (mark - 0xA1));
      }
      std::string euc;
      for (char c : sjis) euc += std::string("\x8E") + c;
      std::string utf16Bytes;
      for (char16_t u : utf16) {
        utf16Bytes += static_cast<char>(u & 0xFF);
        utf16Bytes += static_cast<char>(u >> 8);
      }
      const std::string expected = In(sjis, kCodingShiftJis);
      ASSERT_GE(expected.size(), 2u);
      EXPECT_LT(static_cast<unsigned char>(expected[1]), 0x80) << b;  // a Japanese character
      EXPECT_EQ(In(euc, kCodingEuc), expected) << b << " " << mark;
      EXPECT_EQ(In(platform::Utf16ToUtf8(utf16), kCodingUtf8), expected) << b << " " << mark;
      EXPECT_EQ(In(utf16Bytes, kCodingUnicode), expected) << b << " " << mark;
    }
  }
  // ｶﾀｶﾅ in UTF-8 is カタカナ, and leaves as such.
  EXPECT_EQ(Out(In("\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85", kCodingUtf8), kCodingUtf8),
            "\xE3\x82\xAB\xE3\x82\xBF\xE3\x82\xAB\xE3\x83\x8A");
}

TEST_F(ConversionTest, HalfWidthKatakanaTakesTheLongestKey) {
  // ｶﾞ is one character, ｱ another, ﾊﾟ one more.
  EXPECT_EQ(Out(In("\xB6\xDE\xB1\xCA\xDF", kCodingShiftJis), kCodingShiftJis),
            "\x83\x4B\x83\x41\x83\x70");
  // A lone sound mark is the full-width mark.
  EXPECT_EQ(Out(In("\xDE", kCodingShiftJis), kCodingShiftJis), "\x81\x4A");
}

// Every JIS X 0208 character, enumerated through EUC-JP: the row and cell
// arithmetic must agree across the three Japanese codings, and the tables
// must carry every one of them through GBK, UTF-8 and UTF-16.
TEST_F(ConversionTest, EveryJisCharacterRoundTrips) {
  int characters = 0;
  for (int row = 1; row <= 84; ++row) {  // JIS X 0208 has no rows beyond 84
    for (int cell = 1; cell <= 94; ++cell) {
      const std::string euc{static_cast<char>(0xA0 + row), static_cast<char>(0xA0 + cell)};
      const std::string utf8 = Out(In(euc, kCodingEuc), kCodingUtf8);
      if (utf8 == "**") continue;  // not a JIS X 0208 character
      ++characters;
      const int n = (row - 1) * 94 + (cell - 1);
      const std::string internal{static_cast<char>(0xA1 + n / 87),
                                 static_cast<char>(0x28 + n % 87)};
      ASSERT_EQ(In(euc, kCodingEuc), internal) << row << "-" << cell;
      for (int coding :
           {kCodingEuc, kCodingShiftJis, kCodingJis, kCodingUtf8, kCodingGbk, kCodingUnicode}) {
        const std::string external = Out(internal, coding);
        ASSERT_EQ(In(external, coding), internal) << row << "-" << cell << " coding " << coding;
      }
    }
  }
  EXPECT_EQ(characters, 6879);
}

TEST_F(ConversionTest, SymbolsThatGbkLacksSurviveUtf8AndUtf16) {
  // 〜 − ・ ≪ ≫ ♪ † ‡ Å ¬: read from UTF-8, written back as UTF-8 and UTF-16.
  const std::string text = "〜−・≪≫♪†‡\u212B¬∀∃¢£";  // U+212B is the JIS angstrom sign
  const std::string internal = In(text, kCodingUtf8);
  EXPECT_EQ(internal.find('?'), std::string::npos);
  EXPECT_EQ(Out(internal, kCodingUtf8), text);
  const std::string utf16 = Out(internal, kCodingUnicode);
  EXPECT_EQ(In(utf16, kCodingUnicode), internal);
  // Their Japanese codes are the ones EUC-JP gives.
  EXPECT_EQ(Out(internal, kCodingEuc).substr(0, 2), "\xA1\xC1");  // 〜 is row 1 cell 33
  EXPECT_EQ(platform::JisExtensionCharacters().size(), 29u);
}

TEST_F(ConversionTest, GbkCodeWithLowTrailIsNeverMisread) {
  // 丂 (GBK 81 40) is no JIS character; kept as it is it would read as an
  // internal code of its own, so it becomes the geta mark.
  EXPECT_EQ(In("\x81\x40", kCodingGbk), "\xA2\x3C");
  EXPECT_EQ(In("丂", kCodingUtf8), "\xA2\x3C");
  // The geta mark itself leaves as its own GBK code.
  EXPECT_EQ(Out("\xA2\x3C", kCodingGbk), "\xA1\xFE");
}

TEST_F(ConversionTest, CharactersThatGbkLacksBecomeQuestionMarks) {
  // An emoji and a Hangul syllable have no GBK code.
  EXPECT_EQ(In("\xF0\x9F\x98\x80", kCodingUtf8), "?");
  EXPECT_EQ(In("\xEA\xB0\x80", kCodingUtf8), "?");
  // Malformed UTF-8 too.
  EXPECT_EQ(In("\xC3(", kCodingUtf8), "?(");
}

TEST(ConversionWithoutTables, EveryCodingCopies) {
  ASSERT_EQ(theCodeTables.loaded, 0);
  for (int coding = -1; coding <= 7; ++coding) {
    EXPECT_EQ(theCodeTables.ToInternal("\x88\x9F", coding), "\x88\x9F") << coding;
    EXPECT_EQ(theCodeTables.ToExternal(std::string("\xB1\x3A\0X", 4), coding), "\xB1\x3A");
  }
  // UTF-16 text is copied up to its first zero byte, not its zero unit.
  EXPECT_EQ(theCodeTables.ToInternal(std::string("A\0B\0", 4), kCodingUnicode), "A");
}

TEST(InternalCode, JapaneseRegionArithmetic) {
  struct Region {
    int row, cell;
    std::uint8_t lead, trail;
  };
  const Region cases[] = {
      {4, 1, 0xA4, 0x3D}, {5, 2, 0xA5, 0x45},   {16, 1, 0xB1, 0x3A},
      {1, 1, 0xA1, 0x28}, {88, 87, 0xFF, 0x7E}, {2, 2, 0xA2, 0x30},
  };
  for (const Region& r : cases) {
    const int n = (r.row - 1) * 94 + (r.cell - 1);
    EXPECT_TRUE(InJapaneseRegion(r.lead, r.trail));
    EXPECT_EQ(JisIndex(r.lead, r.trail), n) << r.row << "-" << r.cell;
    EXPECT_EQ(JisPairOf(n).lead, r.lead) << r.row << "-" << r.cell;
    EXPECT_EQ(JisPairOf(n).trail, r.trail) << r.row << "-" << r.cell;
    EXPECT_EQ(JisPairCode(n), r.lead << 8 | r.trail) << r.row << "-" << r.cell;
    EXPECT_EQ(JisPairText(n), std::string({static_cast<char>(r.lead), static_cast<char>(r.trail)}));
  }
  // Every index of the region gives a pair of the region that gives it back.
  for (int n = 0; n < kJapaneseRegionSize; ++n) {
    const JisPair pair = JisPairOf(n);
    ASSERT_TRUE(InJapaneseRegion(pair.lead, pair.trail)) << n;
    ASSERT_EQ(JisIndex(pair.lead, pair.trail), n);
  }
  // A row and cell typed as "0000" gives n = -95 and the bytes A0 20.
  EXPECT_EQ(JisPairOf(-95).lead, 0xA0);
  EXPECT_EQ(JisPairOf(-95).trail, 0x20);
  EXPECT_FALSE(InJapaneseRegion(0x90, 0x50));
  EXPECT_FALSE(InJapaneseRegion(0xB0, 0xA1));
}

TEST(InternalCode, IsKana) {
  struct KanaCase {
    std::string text;
    int from, to;
    int expected;
  };
  const KanaCase cases[] = {
      {"\xA4\x3D\xA5\x45", 0, 2, 1},                         // ぁ ア
      {"\xA4\x3D\xB1\x3A", 0, 2, 0},                         // ぁ 亜
      {"\xA1\x43", 0, 0, 1},                                 // ー
      {"\xA6\x42", 0, 0, 1},                                 // ヶ
      {"\xA6\x43", 0, 0, 0},         {"\xA4\x3C", 0, 0, 0},  // just before ぁ
      {"\xA4\xA2", 0, 0, 1},                                 // GBK hiragana pass too
      {"\xB1\x3A", 2, 0, 1},                                 // empty range
  };
  for (const KanaCase& c : cases) {
    EXPECT_EQ(
        CCodeTables::IsKana(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.from, c.to),
        c.expected)
        << c.text;
  }
}

}  // namespace

namespace {

// Converting in pieces gives exactly what converting the whole gives, for
// texts whose line feeds are not characters of their own everywhere.
TEST_F(ConversionTest, PiecesJoinToTheWhole) {
  const Case texts[] = {
      {kCodingEuc, "ab\n\xB0\xA1\ncd\n\n\xB0\n", ""},
      {kCodingShiftJis, "\x88\x9F\n\xB6\xDE\n\x88\n\nx", ""},
      {kCodingGbk, "\x81\n\xB0\xA1\nA\n\x81\x40\n", ""},             // 81 0A is one pair
      {kCodingJis, "A\n\x1B$B0!\n\n0!\x1B(B\nB\n", ""},              // a run across line feeds
      {kCodingUtf8, "\xE4\xBA\x9C\n\xE2\x82\xAC\nA\n\xC3\n\n", ""},  // the euro sign, a broken byte
      {kCodingUtf8, "plain\nascii\ntext\n", ""},
      // UTF-16LE: ASCII runs longer than four units, kana, kanji, a blank line.
      {kCodingUnicode, platform::BytesFromUtf16(u"A\nplain ascii\n亜ア\n\n日本語のテキスト\nx"),
       ""},
  };
  for (const Case& t : texts) {
    const std::string whole = In(t.external, t.coding);
    for (std::size_t limit : {0, 1, 2, 3, 5, 8}) {
      std::string joined;
      std::string outJoined[kCodingCount];
      std::string_view rest = t.external;
      int pieces = 0;
      while (!rest.empty()) {
        std::size_t consumed = 0;
        std::string piece = theCodeTables.ToInternalPiece(rest, t.coding, limit, consumed);
        ASSERT_GT(consumed, 0u);
        ASSERT_LE(consumed, rest.size());
        joined += piece;
        for (int c = 1; c < kCodingCount; ++c) outJoined[c] += Out(piece, c);
        rest.remove_prefix(consumed);
        ++pieces;
      }
      EXPECT_EQ(joined, whole) << "coding " << t.coding << " limit " << limit;
      for (int c = 1; c < kCodingCount; ++c) {
        EXPECT_EQ(outJoined[c], Out(whole, c)) << "coding " << t.coding << " out " << c;
      }
      // Every text has a line feed of its own after its first byte.
      if (limit <= 1 && (t.coding != kCodingUtf8 || t.external.find('\xE2') == std::string::npos)) {
        EXPECT_GT(pieces, 1) << "coding " << t.coding << " limit " << limit;
      }
    }
  }
}

// The UTF-8 and UTF-16 conversions take one pass where they can; the result
// is what the conversion through UTF-16 and GBK gives, step by step, also for
// what sends them to it (the euro sign, surrogates, malformed UTF-8, a
// half-width sound mark, a unit beyond the BMP).
TEST_F(ConversionTest, OnePassUnicodeMatchesTheStepByStepConversion) {
  const auto utf16 = [](std::u16string_view units) { return platform::BytesFromUtf16(units); };
  const Case texts[] = {
      {kCodingUtf8, "日本語のテキスト、〜と−を含む。", ""},
      {kCodingUtf8, "中文汉字和ひらがな", ""},
      {kCodingUtf8, "€ and ¢ and 丂", ""},
      {kCodingUtf8, "\xC3\x28\xE4\xBA", ""},
      {kCodingUtf8, "\xED\xA0\x80 surrogate", ""},
      {kCodingUtf8, "\xF0\x9F\x98\x80 emoji", ""},
      {kCodingUnicode, utf16(u"日本語のテキスト、〜と−を含む。 and some ASCII text\r\n"), ""},
      {kCodingUnicode, utf16(u"中文汉字和ひらがな"), ""},
      {kCodingUnicode, utf16(u"€ and ¢ and 丂"), ""},
      {kCodingUnicode, utf16(u"\xFF76\xFF9E\xFF8A\xFF9F kana"), ""},
      {kCodingUnicode, utf16(u"lone \xD800 surrogate"), ""},
      {kCodingUnicode, utf16(u"\U0001F600 emoji"), ""},
      {kCodingUnicode, utf16(u"\x80\x9F control"), ""},
  };
  // The step-by-step forms of the two codings.
  const auto units = [](const std::string& external, std::int32_t coding) {
    return coding == kCodingUtf8 ? platform::Utf8ToUtf16(external)
                                 : platform::Utf16FromBytes(external);
  };
  const auto external = [](std::u16string_view units, std::int32_t coding) {
    return coding == kCodingUtf8 ? platform::Utf16ToUtf8(units) : platform::BytesFromUtf16(units);
  };
  for (const Case& t : texts) {
    const std::string stepwise = In(platform::Utf16ToGbk(units(t.external, t.coding)), kCodingGbk);
    EXPECT_EQ(In(t.external, t.coding), stepwise) << t.coding << " " << t.external;
    const std::string back = external(platform::GbkToUtf16(Out(stepwise, kCodingGbk)), t.coding);
    EXPECT_EQ(Out(stepwise, t.coding), back) << t.coding << " " << t.external;
  }
  // Internal text with pairs that are no regular GBK code or have none.
  const std::string internalTexts[] = {
      std::string("\x80\xA1\xB0\xA1", 4),
      "\xFF\xFF"
      "A",
      "\xB0\xFF\xB0\xA1",
      "\xB1\x3A\xFF\x7E",
  };
  for (const std::string& text : internalTexts) {
    for (const std::int32_t coding : {kCodingUtf8, kCodingUnicode}) {
      const std::string back = external(platform::GbkToUtf16(Out(text, kCodingGbk)), coding);
      EXPECT_EQ(Out(text, coding), back) << coding;
    }
  }
}

// ISO-2022-JP input: escapes and line breaks inside and around runs, an ESC
// that starts no known escape, ASCII runs of every length around them.
TEST_F(ConversionTest, JisRunsAndStrayEscapes) {
  const Case cases[] = {
      {kCodingJis, "plain text only", "plain text only"},
      {kCodingJis, "ab\x1B$B0!\x1B(Bcd",
       "ab\xB1\x3A"
       "cd"},
      {kCodingJis, "\x1B$@0!\x1B(J!", "\xB1\x3A!"},
      {kCodingJis, "long ascii before\x1B$B0!0!\x1B(Band after it",
       "long ascii before\xB1\x3A\xB1\x3A"
       "and after it"},
      {kCodingJis, "\x1B$B0!\nA", "\xB1\x3A\nA"},      // a line break ends the run
      {kCodingJis, "x\x1B(Iy\x1Bz", "x\x1B(Iy\x1Bz"},  // unknown escapes stay
      {kCodingJis, "\x1B$B0\nA", "\xA2\x3C\nA"},       // half a character
  };
  for (const Case& c : cases) EXPECT_EQ(In(c.external, c.coding), c.internal) << c.external;
}

// The first zero unit of UTF-16 bytes: zero bytes that straddle two units
// are none, at every place within and after the first word of four units.
TEST(ZeroUnitTest, FindsTheFirstZeroUnitAndNoStraddlingZeros) {
  for (std::size_t units = 0; units < 12; ++units) {
    for (std::size_t zero = 0; zero <= units; ++zero) {
      // "A" units with a unit 00 00 at `zero` (none when zero == units), the
      // bytes between units zero: 41 00 | 00 41 ... reads as 0041 4100.
      std::string bytes;
      for (std::size_t k = 0; k < units; ++k) {
        if (k == zero) {
          bytes.append(2, '\0');
        } else {
          bytes += k % 2 == 0 ? std::string("A\0", 2) : std::string("\0A", 2);
        }
      }
      EXPECT_EQ(ZeroUnitOffset(bytes), 2 * zero) << units << " " << zero;
      EXPECT_EQ(ZeroUnitOffset(bytes + "x"), 2 * zero) << "odd byte after " << units;
    }
  }
}

}  // namespace

namespace {

// A text converted piece by piece into another coding: the output and where
// each piece ended.
struct Converted {
  std::string bytes;
  std::vector<std::size_t> pieceEnds;
};

// The two steps: each piece into the internal code, and that into `to`.
Converted InTwoSteps(std::string_view text, std::int32_t from, std::int32_t to, std::size_t limit) {
  Converted c;
  std::size_t done = 0;
  while (done < text.size()) {
    std::size_t consumed = 0;
    const std::string internal =
        theCodeTables.ToInternalPiece(text.substr(done), from, limit, consumed);
    c.bytes += theCodeTables.ToExternal(internal, to);
    done += consumed;
    c.pieceEnds.push_back(done);
    if (consumed == 0) break;
  }
  return c;
}

Converted InOnePass(std::string_view text, std::int32_t from, std::int32_t to, std::size_t limit) {
  Converted c;
  std::size_t done = 0;
  while (done < text.size()) {
    const std::size_t consumed =
        theCodeTables.ConvertPiece(text.substr(done), from, to, limit, c.bytes);
    done += consumed;
    c.pieceEnds.push_back(done);
    if (consumed == 0) break;
  }
  return c;
}

// Texts that every decoder and every target has to get right: the odd
// cases of each coding, and what sends a conversion to the two steps (the
// euro sign, surrogates, malformed UTF-8, half-width sound marks, pairs of
// the internal code whose GBK form is irregular).
std::vector<Case> TrickyTexts() {
  const auto utf16 = [](std::u16string_view units) { return platform::BytesFromUtf16(units); };
  return {
      {kCodingKjdd, std::string("\xB1\x3A\xFF\x7E\x80\xA1") + "A\xB0\xA1\n\xA4", ""},
      {kCodingEuc, "A\xB0\xA1\n\xA5\xA2 b\n\xA1\xC1\xA1\xDD\n", ""},  // 〜 and − too
      {kCodingEuc, "\x8E\xB6\x8E\xDE\x8E\xCA\x8E\xDF\n\x8E\x41\x8E", ""},
      {kCodingEuc, "\xF5\xA1\xFE\xFE\x8F\xA1\xA1\xA1\x40\n\xB0\n\xB0", ""},
      {kCodingShiftJis, "\x88\x9F\xB6\xDE\xCA\xDF\xB1\n\x81\x60\x81\x7C\n", ""},
      {kCodingShiftJis, "\xF0\x40\x80\x41\x81\x7F\xA0\xFD\x40\n\x88\n\x88", ""},
      {kCodingJis, "A\x1B$B0!;z\x1B(BB\n\x1B$B0!\n0!\x1B$@0!\x1B(J!", ""},
      // Bytes of 0x80 and above outside a run pair with what follows them.
      {kCodingJis,
       "\xB0\xA1\x1B$B0!\x1B(B\xB0"
       "A\xB0\xB0\n\xB0\xB0\xB0\n",
       ""},
      {kCodingJis,
       "\xB0\xC0\xD0\xE0"
       "A\xB0\x1B$B0!\x1B(Bx\x1B(Iy\x1Bz\x1B$B0\nA\xFF\x41",
       ""},
      {kCodingUtf8, "日本語のテキスト、〜と−を含む。\n中文汉字和ひらがな\n", ""},
      {kCodingUtf8, "€ and ¢ and 丂\nｶﾞｷﾞｱ\n", ""},
      {kCodingUtf8, "\xC3\x28\xE4\xBA\n\xED\xA0\x80\n\xF0\x9F\x98\x80\n\xEF\xBB\xBF\xE4\xBA", ""},
      {kCodingGbk, "\xB0\xA1\n\xA1\xAB\xAA\xA1\xAA\xBD\n\x81\n\x81\x40\n", ""},
      {kCodingGbk, "\x80\xA1\xB0\xA1\n\xFF\xFF\n\xB0\xFF\n\xB0", ""},
      {kCodingUnicode, utf16(u"日本語のテキスト、〜と−を含む。 and some ASCII text\r\n"), ""},
      {kCodingUnicode, utf16(u"€ and ¢ and 丂\n\xFF76\xFF9E\xFF8A\xFF9F kana\n"), ""},
      {kCodingUnicode, utf16(u"lone \xD800 surrogate\n\U0001F600 emoji\n\x80\x9F control"), ""},
      {kCodingUnicode, utf16(u"plain ascii text, longer than a word\nand more of it\n") + "x", ""},
  };
}

// ConvertPiece, which goes from one coding straight into the other where it
// can, gives the pieces and the bytes of the two steps, for every target and
// for pieces of every size.
TEST_F(ConversionTest, OnePassConversionMatchesTheTwoSteps) {
  for (const Case& t : TrickyTexts()) {
    for (std::int32_t to = 0; to < kCodingCount; ++to) {
      for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                                std::size_t{5}, std::size_t{8}, std::string_view::npos}) {
        const Converted two = InTwoSteps(t.external, t.coding, to, limit);
        const Converted one = InOnePass(t.external, t.coding, to, limit);
        EXPECT_EQ(one.bytes, two.bytes)
            << "from " << t.coding << " to " << to << " limit " << limit << ": " << t.external;
        EXPECT_EQ(one.pieceEnds, two.pieceEnds)
            << "from " << t.coding << " to " << to << " limit " << limit;
      }
    }
  }
}

// The same for long texts, whose pieces are looked for in a window ahead of
// the limit: lines longer than the window, and a character that sends the
// rest of the text to the two steps far from its start.
TEST_F(ConversionTest, OnePassConversionOfLongTextsMatchesTheTwoSteps) {
  std::string line;
  while (line.size() < 100000) line += "日本語のテキストと English text, ";
  const std::string texts[] = {
      line + "\n" + line + "\n短い行\n",
      line + "\n" + line + "€\n" + line,  // the euro sign: two steps from its piece on
  };
  for (const std::string& utf8 : texts) {
    const std::string internal = theCodeTables.ToInternal(utf8, kCodingUtf8);
    for (std::int32_t from = 1; from < kCodingCount; ++from) {
      // JIS and GBK text of the same characters (€ has none in JIS).
      const std::string text =
          from == kCodingUtf8 ? utf8 : theCodeTables.ToExternal(internal, from);
      for (std::int32_t to = 1; to < kCodingCount; ++to) {
        for (std::size_t limit : {std::size_t{1000}, std::size_t{1} << 18}) {
          const Converted two = InTwoSteps(text, from, to, limit);
          const Converted one = InOnePass(text, from, to, limit);
          EXPECT_TRUE(one.bytes == two.bytes) << "from " << from << " to " << to << " " << limit;
          EXPECT_EQ(one.pieceEnds, two.pieceEnds) << "from " << from << " to " << to;
        }
      }
    }
  }
}

// What the one pass writes, character by character, in known cases.
TEST_F(ConversionTest, OnePassConversionOfKnownCharacters) {
  struct Known {
    std::int32_t from;
    std::string source;
    std::int32_t to;
    std::string expected;
  };
  const Known cases[] = {
      {kCodingEuc, "\xB0\xA1", kCodingUtf8, "\xE4\xBA\x9C"},                  // 亜
      {kCodingEuc, "\xB0\xA1", kCodingUnicode, std::string("\x9C\x4E", 2)},   // 亜
      {kCodingShiftJis, "\xB6\xDE", kCodingUtf8, "\xE3\x82\xAC"},             // ｶﾞ: ガ
      {kCodingShiftJis, "A\x88\x9F", kCodingJis, "A\x1B$B0!\x1B(B"},          // one run
      {kCodingJis, "\x1B$B0!;z\x1B(B", kCodingShiftJis, "\x88\x9F\x8E\x9A"},  // 亜字
      {kCodingUtf8, "〜", kCodingEuc, "\xA1\xC1"},                            // wave dash
      {kCodingUtf8, "〜", kCodingUnicode, std::string("\x1C\x30", 2)},        // and back
      {kCodingUtf8, "啊", kCodingShiftJis, "\xB0\xA1"},                       // GBK code kept
      {kCodingUnicode, std::string("A\0", 2), kCodingUtf8, "A"},
      {kCodingUnicode, std::string("\x00\xAC", 2), kCodingUtf8, "?"},  // GBK lacks it
      {kCodingEuc, "\xF5\xA1", kCodingUtf8, "**"},                     // no GBK code
  };
  for (const Known& k : cases) {
    std::string out;
    EXPECT_EQ(theCodeTables.ConvertPiece(k.source, k.from, k.to, std::string_view::npos, out),
              k.source.size());
    EXPECT_EQ(out, k.expected) << "from " << k.from << " to " << k.to << ": " << k.source;
  }
}

// Another program's text taken in through the GBK clipboard coding: the
// units encoded into GBK ("?" for what it lacks, half-width katakana made
// full-width) and those bytes read as GBK. The conversion may take any road
// but must give those bytes, also for what the one-pass reading leaves to
// the two steps: surrogates (paired and lone), half-width sound marks, the
// euro sign, zero units, a byte order mark.
TEST_F(ConversionTest, TextOfOtherProgramsReadsAsItsGbkForm) {
  std::mt19937 random(20261218);
  auto pick = [&](int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(random);
  };
  const std::u16string specials[] = {
      {char16_t{0xD842}, char16_t{0xDFB7}},  // 𠮷, beyond the BMP
      {char16_t{0xD842}},                    // lone surrogates
      {char16_t{0xDFB7}},
      u"ｶﾞ",
      u"ﾊﾟ",
      u"ﾞ",
      u"ｱ",
      u"€",
      u"\uFEFF",
      u"〜",
      u"−",
      u"\r\n",
      std::u16string(1, u'\0'),
  };
  for (int round = 0; round < 400; ++round) {
    std::u16string text;
    const int length = pick(0, round < 390 ? 40 : 20000);
    while (static_cast<int>(text.size()) < length) {
      switch (pick(0, 6)) {
        case 0:
          text += specials[pick(0, std::size(specials) - 1)];
          break;
        case 1:
          text += static_cast<char16_t>(pick(0x20, 0x7E));
          break;
        case 2:
          text += static_cast<char16_t>(pick(0x3041, 0x30FF));  // kana
          break;
        case 3:
          text += static_cast<char16_t>(pick(0x4E00, 0x9FFF));  // ideographs
          break;
        default:
          text += static_cast<char16_t>(pick(0x80, 0xFFFF));
          break;
      }
    }
    std::u16string withoutZeros;
    for (char16_t u : text) {
      if (u != 0) withoutZeros += u;
    }
    const std::string expected =
        theCodeTables.ToInternal(platform::Utf16ToGbk(withoutZeros), kCodingGbk);
    ASSERT_EQ(InternalOfUnicode(theCodeTables, text, kCodingGbk), expected) << "round " << round;
  }
}

}  // namespace
