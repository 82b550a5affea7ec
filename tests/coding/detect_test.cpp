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
const std::string kShiftJis =
    "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xC5\x82\xB7\x81\x42";
const std::string kEuc =
    "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\xA4\xC7\xA4\xB9\xA1\xA3";
// The same in the internal code, and 图书馆的早上，テスト (Chinese and Japanese pairs).
const std::string kKjdd =
    "\xCA\x2A\xCF\x2D\xBA\x66\xA4\x6A\xA5\x69\xA5\x50\xA5\x5C\xA5\x6B\xA4\x63\xA4\x55\xA1\x2A";
const std::string kKjddMixed =
    "\xCD\xBC\xCA\xE9\xB9\xDD\xC8\x28\xC4\x43\xC1\x32\xA1\x2B\xA5\x69\xA5\x5C\xA5\x6B";
const std::string kJis =
    "\x1B\x24\x42\x46\x7C\x4B\x5C\x38\x6C\x24\x4E\x25\x46\x25\x2D\x25\x39\x25\x48\x24\x47\x24\x39"
    "\x21\x23\x1B\x28\x42";

TEST(DetectCodingTest, TellsTheCodingsOfJapaneseText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::int32_t expected;
  };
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
      {"the internal code (Tavo's own documents)", "title: " + kKjdd + "\r\n", kCodingKjdd},
      {"the internal code, Chinese and Japanese", kKjddMixed + "\r\n" + kKjdd, kCodingKjdd},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectCoding(c.bytes, kCodingKjdd), c.expected) << c.name;
    // The setting is only the last resort.
    EXPECT_EQ(DetectCoding(c.bytes, kCodingGbk), c.expected) << c.name;
  }
}

TEST(DetectCodingTest, FallsBackToTheSettingWhenNothingTells) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"plain ASCII", "just some text\r\n"},
      {"an escape outside a run", "\x1B(Babc"},
      {"bytes valid in no Japanese coding", "\x80\xFF\xFE\x80"},
      {"a JIS escape in text with high bytes", "\x1B$B\xFF"},
  };
  for (const Case& c : cases) {
    for (std::int32_t fallback : {kCodingKjdd, kCodingShiftJis, kCodingGbk}) {
      EXPECT_EQ(DetectCoding(c.bytes, fallback), fallback) << c.name << " " << fallback;
    }
  }
}

}  // namespace
