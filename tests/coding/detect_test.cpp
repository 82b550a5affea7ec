// Telling a file's coding from its bytes.
#include <gtest/gtest.h>

#include <string>

#include "coding/code_tables.h"
#include "coding/coding_detect.h"

namespace {

// 日本語のテキストです。 in each coding.
const std::string kUtf8 =
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83"
    "\x88\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82";
// Each of the eleven characters takes two bytes, and a second byte may lie in the ASCII range: 本
// is 96 7B, and 7B alone would be a brace.
const std::string kShiftJis =
    "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xC5\x82\xB7\x81\x42";
// Both bytes of every pair are A1 or above, so no byte here can pass for ASCII.
const std::string kEuc =
    "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\xA4\xC7\xA4\xB9\xA1\xA3";
// The same in the internal code, and 图书馆的早上，テスト (Chinese and Japanese pairs).
const std::string kKjdd =
    "\xCA\x2A\xCF\x2D\xBA\x66\xA4\x6A\xA5\x69\xA5\x50\xA5\x5C\xA5\x6B\xA4\x63\xA4\x55\xA1\x2A";
// The second bytes here come from both halves of the byte range (CD BC, then C8 28), while those
// of kKjdd all stay below 80. The last three pairs are the same テスト codes as in kKjdd.
const std::string kKjddMixed =
    "\xCD\xBC\xCA\xE9\xB9\xDD\xC8\x28\xC4\x43\xC1\x32\xA1\x2B\xA5\x69\xA5\x5C\xA5\x6B";
// ESC $ B switches to two-byte characters and ESC ( B back to ASCII. The pairs between are those
// of kEuc with the high bit cleared, C6 FC becoming 46 7C, so the escapes are all that marks this
// text as Japanese.
const std::string kJis =
    "\x1B\x24\x42\x46\x7C\x4B\x5C\x38\x6C\x24\x4E\x25\x46\x25\x2D\x25\x39\x25\x48\x24\x47\x24\x39"
    "\x21\x23\x1B\x28\x42";

TEST(DetectCodingTest, TellsTheCodingsOfJapaneseText) {
  struct Case {
    const char* name;
    // A std::string can hold the zero byte of the UTF-16 row. The explicit length 4 there keeps FF
    // FE 61 00 whole, where a conversion from a plain literal would stop before the zero.
    std::string bytes;
    std::int32_t expected;
  };
  // A hex escape takes in every hex digit after it, so "\xBF" and "abc" must stay separate
  // literals. In the row cut at the sample's end, kDetectSampleBytes - 1 letters leave room for
  // just the E6 of E6 97 A5 within that many bytes.
  const Case cases[] = {
      {"UTF-8", "title: " + kUtf8 + "\r\n", kCodingUtf8},
      {"Shift JIS", "title: " + kShiftJis + "\r\n", kCodingShiftJis},
      {"EUC-JP", "title: " + kEuc + "\r\n", kCodingEuc},
      {"ISO-2022-JP", "title: " + kJis + "\r\n", kCodingJis},
      {"ISO-2022-JP, 1978 set", "\x1B$@0!\x1B(B", kCodingJis},
      {"EUC-JP kana only (also reads as half-width Shift JIS)", "\xA4\xA2\xA4\xA4\xA4\xA6",
       kCodingEuc},
      {"Shift JIS half-width and full-width kana", "\xB6\xC0\xB6\xC5\x82\xC5\x82\xB7",
       kCodingShiftJis},
      {"UTF-16 mark",
       std::string("\xFF\xFE"
                   "a\0",
                   4),
       kCodingUnicode},
      {"UTF-8 mark before ASCII",
       "\xEF\xBB\xBF"
       "abc",
       kCodingUtf8},
      {"a UTF-8 character cut at the end of the sample",
       std::string(kDetectSampleBytes - 1, 'a') + "\xE6\x97\xA5", kCodingUtf8},
      {"a Shift JIS pair cut at the end", kShiftJis + "\x93", kCodingShiftJis},
      {"a UTF-8 file cut short after whole characters", kUtf8 + "\xE6\x97", kCodingUtf8},
      // A lone byte that opens a UTF-8 sequence where the file ends is no
      // UTF-8: one half-width katakana.
      {"one half-width katakana, Shift JIS (\xEF\xBD\xA1)", "\xA1", kCodingShiftJis},
      {"one half-width katakana, Shift JIS (\xEF\xBD\xB1)", "\xB1", kCodingShiftJis},
      {"one half-width katakana, Shift JIS (\xEF\xBE\x82)", "\xC2", kCodingShiftJis},
      {"one half-width katakana, Shift JIS (\xEF\xBE\x9F)", "\xDF", kCodingShiftJis},
      {"ASCII and one half-width katakana, Shift JIS", "ID \xC4", kCodingShiftJis},
      {"the internal code (Tavo's own documents)", "title: " + kKjdd + "\r\n", kCodingKjdd},
      {"the internal code, Chinese and Japanese", kKjddMixed + "\r\n" + kKjdd, kCodingKjdd},
  };
  for (const Case& c : cases) {
    // The rows for the internal code would pass this call even if nothing were detected, as the
    // setting equals the expected value. The second call, with GBK as the setting, closes that
    // gap.
    EXPECT_EQ(DetectCoding(c.bytes, kCodingKjdd), c.expected) << c.name;
    // The setting is only the last resort.
    EXPECT_EQ(DetectCoding(c.bytes, kCodingGbk), c.expected) << c.name;
  }
}

// `text` `times` times, one a line.
std::string Lines(const std::string& text, int times) {
  std::string out;
  // The last copy gets its CR LF too. The 21 bytes of half-width katakana below thus make lines of
  // 23 bytes, and 200 of them make 4600.
  for (int i = 0; i < times; ++i) out += text + "\r\n";
  return out;
}

// Japanese in EUC-JP and Shift JIS, half-width katakana and Chinese in GBK,
// all of which read in more than one of those codings, tell apart by how
// plausible each reading is.
TEST(DetectCodingTest, TellsJapaneseFromChineseByPlausibility) {
  // 翻訳を開始すると、上の欄の文が一行ずつ中国語に訳されます。
  const std::string sentenceEuc =
      "\xCB\xDD\xCC\xF5\xA4\xF2\xB3\xAB\xBB\xCF\xA4\xB9\xA4\xEB\xA4\xC8\xA1\xA2\xBE\xE5\xA4\xCE"
      "\xCD\xF3\xA4\xCE\xCA\xB8\xA4\xAC\xB0\xEC\xB9\xD4\xA4\xBA\xA4\xC4\xC3\xE6\xB9\xF1\xB8\xEC"
      "\xA4\xCB\xCC\xF5\xA4\xB5\xA4\xEC\xA4\xDE\xA4\xB9\xA1\xA3";
  // Second bytes in the ASCII range are written as characters, so \x96| is the pair 96 7C. Where
  // that character is a hex digit, as in 81 41 (、), the literal is split before the A to keep it
  // out of the escape.
  const std::string sentenceShiftJis =
      "\x96|\x96\xF3\x82\xF0\x8AJ\x8En\x82\xB7\x82\xE9\x82\xC6\x81"
      "A\x8F\xE3\x82\xCC\x97\x93\x82\xCC\x95\xB6\x82\xAA\x88\xEA\x8Ds\x82\xB8\x82\xC2\x92\x86\x8D"
      "\x91\x8C\xEA\x82\xC9\x96\xF3\x82\xB3\x82\xEA\x82\xDC\x82\xB7\x81"
      "B";
  // ﾃﾞｰﾀﾍﾞｰｽﾉｾﾂｿﾞｸｶﾞｷﾚﾏｼﾀ
  const std::string halfWidth =
      "\xC3\xDE\xB0\xC0\xCD\xDE\xB0\xBD\xC9\xBE\xC2\xBF\xDE\xB8\xB6\xDE\xB7\xDA\xCF\xBC\xC0";
  // 这是一个中文文本的例子，我们用它来测试编码的检测。
  const std::string sentenceGbk =
      "\xD5\xE2\xCA\xC7\xD2\xBB\xB8\xF6\xD6\xD0\xCE\xC4\xCE\xC4\xB1\xBE\xB5\xC4\xC0\xFD\xD7\xD3"
      "\xA3\xAC\xCE\xD2\xC3\xC7\xD3\xC3\xCB\xFC\xC0\xB4\xB2\xE2\xCA\xD4\xB1\xE0\xC2\xEB\xB5\xC4"
      "\xBC\xEC\xB2\xE2\xA1\xA3";
  struct Case {
    const char* name;
    std::string bytes;
    std::int32_t expected;
  };
  // Valid bytes alone do not settle these rows: D6 D0 CE C4 is 中文 in GBK, but also four half-width
  // katakana in Shift JIS. The traditional hanzi row differs in having second bytes below A1, such
  // as the 40 of DF 40, which no EUC-JP pair has.
  const Case cases[] = {
      {"a Japanese sentence, EUC-JP", sentenceEuc, kCodingEuc},
      {"a Japanese text, EUC-JP", Lines(sentenceEuc, 200), kCodingEuc},
      {"a Japanese sentence, Shift JIS", sentenceShiftJis, kCodingShiftJis},
      {"a Japanese text, Shift JIS", Lines(sentenceShiftJis, 200), kCodingShiftJis},
      {"kanji only (日本語), EUC-JP", "\xC6\xFC\xCB\xDC\xB8\xEC", kCodingEuc},
      {"a Japanese message among ASCII, EUC-JP",
       "Error 2: \xC0\xDF\xC4\xEA\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB\xA4\xF2\xC6\xC9\xA4\xDF\xB9\xFE"
       "\xA4\xE1\xA4\xDE\xA4\xBB\xA4\xF3 (tavo.ini)",
       kCodingEuc},
      {"a Japanese message among ASCII, Shift JIS",
       "Error 2: \x90\xDD\x92\xE8\x83t\x83@\x83"
       "C\x83\x8B\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1 (tavo.ini)",
       kCodingShiftJis},
      {"half-width katakana only (ｺﾝﾋﾟｭｰﾀｰ)", "\xBA\xDD\xCB\xDF\xAD\xB0\xC0\xB0", kCodingShiftJis},
      {"half-width katakana words", halfWidth, kCodingShiftJis},
      {"half-width katakana, many lines", Lines(halfWidth, 200), kCodingShiftJis},
      {"half-width katakana among ASCII", "ID: 1234 \xB6\xC5 \xD2\xB2 \xBB\xC4\xB3 \xC0\xDB\xB3",
       kCodingShiftJis},
      {"a Chinese sentence, GBK", sentenceGbk, kCodingGbk},
      {"a Chinese text, GBK", Lines(sentenceGbk, 200), kCodingGbk},
      {"two hanzi (中文), GBK", "\xD6\xD0\xCE\xC4", kCodingGbk},
      {"a Chinese message among ASCII, GBK",
       "Error 2: \xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE (tavo.ini)",
       kCodingGbk},
      {"traditional hanzi, GBK pairs outside GB2312",
       "\xDF@\x82\x80\x9Cy\xD4\x87\xD3\xC3\xB7\xB1\xF3w\xD6\xD0\xCE\xC4\x8C\x91\xB3\xC9",
       kCodingGbk},
  };
  for (const Case& c : cases) {
    // Each row expects one of the last three settings, so in the other three runs the setting
    // disagrees with the answer and cannot be its source.
    for (std::int32_t fallback : {kCodingKjdd, kCodingEuc, kCodingShiftJis, kCodingGbk}) {
      EXPECT_EQ(DetectCoding(c.bytes, fallback), c.expected) << c.name << ", setting " << fallback;
    }
  }
}

// A pair that reads as a level 2 character in EUC-JP, Shift JIS and GBK
// alike: the setting decides, else EUC-JP.
TEST(DetectCodingTest, EqualReadingsGoToTheSetting) {
  // E0 lies above the half-width katakana range A1 to DF, so Shift JIS also has to take the two
  // bytes as one pair.
  const std::string pair = "\xE0\xE0";
  EXPECT_EQ(DetectCoding(pair, kCodingKjdd), kCodingEuc);
  // UTF-8 is no candidate, because a lead byte E0 needs a continuation byte between A0 and BF
  // next. A setting outside the tied codings leaves the choice at EUC-JP.
  EXPECT_EQ(DetectCoding(pair, kCodingUtf8), kCodingEuc);
  EXPECT_EQ(DetectCoding(pair, kCodingShiftJis), kCodingShiftJis);
  EXPECT_EQ(DetectCoding(pair, kCodingGbk), kCodingGbk);
}

TEST(DetectCodingTest, FallsBackToTheSettingWhenNothingTells) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each near miss lacks something: ESC ( B only ends a run that was never opened, FF FE counts as
  // a mark only at the very start, and ISO-2022-JP is a seven-bit coding, so the FF rules it out
  // despite the escape.
  const Case cases[] = {
      {"empty", ""},
      {"plain ASCII", "just some text\r\n"},
      {"an escape outside a run", "\x1B(Babc"},
      {"bytes valid in no Japanese coding", "\x80\xFF\xFE\x80"},
      {"a JIS escape in text with high bytes", "\x1B$B\xFF"},
  };
  for (const Case& c : cases) {
    // Several settings are needed to show that the setting itself comes back, not one fixed coding
    // that happens to match.
    for (std::int32_t fallback : {kCodingKjdd, kCodingShiftJis, kCodingGbk}) {
      EXPECT_EQ(DetectCoding(c.bytes, fallback), fallback) << c.name << " " << fallback;
    }
  }
}

}  // namespace
