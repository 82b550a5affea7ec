// The lookup of a handed-over word, with the build tree's word dictionary,
// lexicon and engine.
#include "lexora/word_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "coding/code_tables.h"
#include "tests/support/test_support.h"

namespace {

// Lookup and WordOfText take text in the internal coding, while the fields of a report are
// compared as UTF-8. Input therefore goes through this function and expected values do not.
std::string Kjdd(const std::string& utf8) {
  return theCodeTables.ToInternal(utf8, kCodingUtf8);
}
std::string Utf8(const std::string& kjdd) {
  return theCodeTables.ToExternal(kjdd, kCodingUtf8);
}

bool Has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

class WordLookupTest : public tavo_test::DataTreeTablesTest {};

TEST_F(WordLookupTest, TheWordIsTheFirstLineThatHoldsAnything) {
  struct Case {
    const char* text;
    const char* word;
  } cases[] = {
      {"猫", "猫"},
      {"  猫\t", "猫"},
      {"　猫　が　", "猫　が"},  // ideographic spaces around, kept inside
      {"猫\r\n犬", "猫"},
      {"\r\n \r\n　\n犬 ", "犬"},
      {"", ""},
      {" 　\t\r\n", ""},
      {"abc def", "abc def"},
  };
  // WordOfText also returns the internal coding, so its result is converted back before comparing.
  for (const Case& c : cases) EXPECT_EQ(Utf8(lexora::WordOfText(Kjdd(c.text))), c.word) << c.text;
}

TEST_F(WordLookupTest, KanaBecomeTheDictionarysReading) {
  struct Case {
    const char* word;
    const char* reading;  // nullptr: no reading
  } cases[] = {
      {"ねこ", "ねこ"},   {"ネコ", "ねこ"}, {"ラーメン", "らーめん"}, {"ヴ", "ゔ"}, {"猫", nullptr},
      {"ねこa", nullptr}, {"", nullptr},    {"ねこ　", nullptr},
  };
  for (const Case& c : cases) {
    // ReadingOf takes UTF-8 directly. The whole word must be kana: one Latin letter or a trailing
    // ideographic space leaves it without a reading.
    const std::optional<std::string> reading = lexora::ReadingOf(c.word);
    if (c.reading == nullptr) {
      EXPECT_FALSE(reading.has_value()) << c.word;
    } else {
      // value_or turns a missing reading into a failed comparison instead of an access to an empty
      // optional.
      EXPECT_EQ(reading.value_or("(none)"), c.reading) << c.word;
    }
  }
}

TEST_F(WordLookupTest, KanaWordsShowTheirWordsAndWrittenWordsTheirReadings) {
  lexora::CWordLookup lookup;
  const lexora::WordReport kana = lookup.Lookup(Kjdd("にほん"), {});
  EXPECT_EQ(kana.reading, "にほん");
  EXPECT_TRUE(Has(kana.spellings, "日本"));
  const lexora::WordReport katakana = lookup.Lookup(Kjdd("ニホン"), {});
  EXPECT_EQ(katakana.word, "ニホン");
  // Both spellings of the word are looked up under the same hiragana reading, while the report's
  // word keeps the katakana as given.
  EXPECT_EQ(katakana.spellings, kana.spellings);

  // The other direction: 日本 is not kana, so it has no reading of its own and lists the possible
  // ones instead.
  const lexora::WordReport written = lookup.Lookup(Kjdd("日本"), {});
  EXPECT_TRUE(written.reading.empty());
  EXPECT_TRUE(written.spellings.empty());
  EXPECT_TRUE(Has(written.readings, "にほん"));
  EXPECT_TRUE(Has(written.readings, "にっぽん"));
  EXPECT_FALSE(Has(written.readings, "かんじ"));
}

TEST_F(WordLookupTest, ShowsTheLexiconTheGlossaryAndTheEnginesTranslation) {
  lexora::CWordLookup lookup;
  // 手 is the beginning of 手紙; a single match for 手紙 below shows that entries are compared as whole
  // words.
  const std::vector<tavo_glossary::GlossaryEntry> glossary = {
      {"手紙", "书信", "正式", "てがみ"},
      {"手", "手", "", ""},
      {"犬", "狗", "", "いぬ"},
  };
  const lexora::WordReport letter = lookup.Lookup(Kjdd("手紙"), glossary);
  ASSERT_TRUE(letter.lexicon.has_value());
  EXPECT_EQ(*letter.lexicon, "信");
  EXPECT_EQ(letter.lexiconMeasure, "封");
  ASSERT_EQ(letter.glossary.size(), 1u);
  EXPECT_EQ(letter.glossary[0].target, "书信");
  EXPECT_FALSE(letter.translation.empty());
  // The engine must have translated the word, not handed it back.
  EXPECT_NE(letter.translation, "手紙");

  // The glossary's reading finds its entry too.
  const lexora::WordReport inu = lookup.Lookup(Kjdd("いぬ"), glossary);
  ASSERT_EQ(inu.glossary.size(), 1u);
  EXPECT_EQ(inu.glossary[0].source, "犬");

  const lexora::WordReport unknown = lookup.Lookup(Kjdd("ぬぬぬ"), glossary);
  EXPECT_FALSE(unknown.lexicon.has_value());
  EXPECT_TRUE(unknown.glossary.empty());
  EXPECT_TRUE(unknown.spellings.empty());
}

TEST_F(WordLookupTest, EmptyAndVeryLongWordsAreNoTrouble) {
  lexora::CWordLookup lookup;
  // This entry's reading is empty too, so an empty word must not be matched against readings, or 猫
  // would be found.
  const lexora::WordReport none = lookup.Lookup("", {{"猫", "猫咪", "", ""}});
  EXPECT_TRUE(none.word.empty());
  EXPECT_TRUE(none.translation.empty());
  EXPECT_TRUE(none.glossary.empty());

  std::string kana, kanji;
  // Gives 1000 times あ, and 1000 kanji alternating from 犬 to 猫.
  for (int i = 0; i < 1000; ++i) kana += "あ", kanji += i % 2 ? "猫" : "犬";
  for (const std::string& word : {kana, kanji}) {
    const lexora::WordReport report = lookup.Lookup(Kjdd(word), {});
    // The word comes back uncut, however long.
    EXPECT_EQ(report.word, word);
    EXPECT_TRUE(report.spellings.empty());
    EXPECT_TRUE(report.readings.empty());
    EXPECT_FALSE(report.translation.empty());
  }
}

TEST_F(WordLookupTest, AMissingDictionaryGivesNoReadings) {
  // A path that cannot be opened is no error for the constructor; only what comes from that
  // dictionary stays empty.
  lexora::CWordLookup lookup("/nonexistent/words.dic");
  const lexora::WordReport report = lookup.Lookup(Kjdd("日本"), {});
  EXPECT_TRUE(report.readings.empty());
  ASSERT_TRUE(report.lexicon.has_value());  // the rest is still there
}

}  // namespace
