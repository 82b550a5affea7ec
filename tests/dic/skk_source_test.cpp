// Reading SKK dictionary text into entries, with the build tree's code tables.
#include "data/dic/skk_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coding/code_tables.h"
#include "tests/support/test_support.h"

namespace {

// Feeds SKK dictionary text to ReadSkkDictionary and compares the entries with words in the
// internal code. Inputs are written as UTF-8 and pass through the internal code into EUC-JP, so
// both the text and the expected values depend on the loaded code tables. Raw bytes stand in the
// input only for characters that must lie outside JIS X 0208.
class SkkSourceTest : public tavo_test::DataTreeTablesTest {
 protected:
  // UTF-8 test text in the SKK file's coding.
  static std::string Euc(const std::string& utf8) {
    return theCodeTables.ToExternal(theCodeTables.ToInternal(utf8, kCodingUtf8), kCodingEuc);
  }
  static std::string Kjdd(const std::string& utf8) {
    return theCodeTables.ToInternal(utf8, kCodingUtf8);
  }
};

TEST_F(SkkSourceTest, KeepsHiraganaOkuriNasiEntriesWithoutAnnotationsOrExpressions) {
  const std::string text =
      Euc(";; -*- coding: euc-jp -*-\n"
          ";; okuri-ari entries.\n"
          "あi /合/会/\n"
          ";; okuri-nasi entries.\n"
          "かんじ /漢字/幹事;manager/感じ/\n"
          "あーかいぶ /アーカイブ/\n"
          "カタカナ /片仮名/\n"
          "abc /エービーシー/\n"
          "gpl /(concat \"http:\\057\\057gnu.org\")/GPL/\n"
          "かっこ /(株)/(concat \"a\\057b\")/(skk-current-date)/\n"
          "ことし /今年;this year/今年/\r\n"
          "から //;only an annotation/\n"
          "ながい /" +
          std::string(67, 'x') + "/" + std::string(134, 'y') +
          "/\n"
          "にほん /日本/二本");  // no final "/" and no final line break
  dic::SkkStatistics statistics;
  std::vector<dic::DictionaryEntry> entries = dic::ReadSkkDictionary(text, &statistics);

  struct Expected {
    std::string reading;
    std::vector<std::string> words;
  };
  // かっこ keeps (株), so an opening parenthesis alone does not make a candidate an expression. ことし
  // gets one word, because its two candidates are equal once the annotation is cut. ながい loses the
  // candidate of 134 letters.
  const std::vector<Expected> expected = {
      {"かんじ", {"漢字", "幹事", "感じ"}},
      {"あーかいぶ", {"アーカイブ"}},
      {"かっこ", {"(株)"}},
      {"ことし", {"今年"}},
      {"ながい", {std::string(67, 'x')}},
      {"にほん", {"日本", "二本"}},
  };
  // The sizes must agree before the loop uses one index for both lists.
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i].reading, Kjdd(expected[i].reading)) << i;
    std::vector<std::string> words;
    for (const std::string& w : expected[i].words) words.push_back(Kjdd(w));
    EXPECT_EQ(entries[i].words, words) << expected[i].reading;
  }
  // The okuri-ari line あi shows up neither here nor among the skipped readings.
  EXPECT_EQ(statistics.entries, expected.size());
  // カタカナ, abc, gpl and から (no word left).
  EXPECT_EQ(statistics.skippedReadings, 4u);
}

TEST_F(SkkSourceTest, DropsCandidatesOutsideJisX0208) {
  // A half-width kana (8E) and a JIS X 0212 character (8F) in EUC-JP.
  const std::string text =
      std::string(Euc("てすと /")) + "\x8E\xB1/\x8F\xB0\xA1/" + Euc("試験/") + "\n";
  std::vector<dic::DictionaryEntry> entries = dic::ReadSkkDictionary(text);
  // Two of three candidates are dropped, but the entry stays as long as one word is left.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].words, std::vector<std::string>{Kjdd("試験")});
}

}  // namespace
