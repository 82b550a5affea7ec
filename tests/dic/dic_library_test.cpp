// libtavo_dic through its C interface, with the build tree's dictionary, and
// the generated dictionary file itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "coding/code_tables.h"
#include "dic/dictionary_file.h"
#include "platform/byte_stream.h"
#include "tavo/tavo_libraries.h"
#include "tests/support/test_support.h"

namespace {

// Checks reading lookups from two sides: through the C function, with readings converted by the
// loaded code tables, and by walking the generated dictionary file entry by entry. The helpers
// turn UTF-8 test text into the internal code and copy a returned list into strings, so results of
// several lookups can be held at once. The file walk then applies its rules to all entries, where
// the lookups try only a few readings.
class DicLibraryTest : public tavo_test::DataTreeTablesTest {
 protected:
  static std::string Kjdd(const std::string& utf8) {
    return theCodeTables.ToInternal(utf8, kCodingUtf8);
  }
  static std::vector<std::string> Lookup(const std::string& utf8Reading) {
    std::vector<std::string> words;
    // The converted reading is a temporary that ends with this initialisation, so the loop goes on
    // with the returned nodes alone. A null list gives an empty vector.
    for (const word_node* n = tavo_get_words_fixed_length(Kjdd(utf8Reading).c_str()); n != nullptr;
         n = n->next) {
      words.emplace_back(n->word);
    }
    return words;
  }
};

TEST_F(DicLibraryTest, ReturnsTheWordsOfExactlyThatReadingInOrder) {
  std::vector<std::string> nihon = Lookup("にほん");
  ASSERT_GE(nihon.size(), 2u);
  EXPECT_EQ(nihon[0], Kjdd("日本"));
  EXPECT_EQ(nihon[1], Kjdd("二本"));

  std::vector<std::string> kanji = Lookup("かんじ");
  ASSERT_GE(kanji.size(), 3u);
  EXPECT_EQ(kanji[0], Kjdd("漢字"));
  EXPECT_EQ(kanji[1], Kjdd("幹事"));  // its annotation ";manager" is gone
  for (const std::string& w : kanji) {
    EXPECT_EQ(theCodeTables.ToExternal(w, kCodingUtf8).find(';'), std::string::npos);
  }
}

TEST_F(DicLibraryTest, UnknownOrUnusableReadingsGiveNull) {
  EXPECT_EQ(tavo_get_words_fixed_length(nullptr), nullptr);
  EXPECT_EQ(tavo_get_words_fixed_length(""), nullptr);
  EXPECT_EQ(tavo_get_words_fixed_length(Kjdd("ぬぬぬぬぬぬぬ").c_str()), nullptr);
  EXPECT_EQ(tavo_get_words_fixed_length("nihon"), nullptr);
  // Katakana readings are not in the dictionary.
  EXPECT_EQ(tavo_get_words_fixed_length(Kjdd("ニホン").c_str()), nullptr);
  // 26 hiragana = 52 bytes: longer than any reading.
  std::string longReading;
  for (int i = 0; i < 26; ++i) longReading += "あ";
  EXPECT_EQ(tavo_get_words_fixed_length(Kjdd(longReading).c_str()), nullptr);
  // 51 bytes and no terminator: the sanitizer sees any read past them.
  char unterminated[51];
  std::memset(unterminated, 'a', sizeof unterminated);
  EXPECT_EQ(tavo_get_words_fixed_length(unterminated), nullptr);
}

TEST_F(DicLibraryTest, ListStaysValidUntilTheNextCall) {
  const word_node* first = tavo_get_words_fixed_length(Kjdd("にほん").c_str());
  ASSERT_NE(first, nullptr);
  // Copied now, because the list may be replaced by the next lookup below.
  std::string word = first->word;
  EXPECT_EQ(word, Kjdd("日本"));
  // Every word is terminated inside its field.
  for (const word_node* n = first; n != nullptr; n = n->next) {
    EXPECT_NE(std::memchr(n->word, 0, sizeof n->word), nullptr);
  }
  const word_node* other = tavo_get_words_fixed_length(Kjdd("かんじ").c_str());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(std::string(other->word), Kjdd("漢字"));
}

TEST_F(DicLibraryTest, GeneratedFileHoldsOnlyHiraganaReadingsAndPlainWords) {
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(
      std::string(TAVO_TEST_DATA_DIR) + "/" + dic::kDictionaryFileName, bytes));
  dic::DictionaryFile file;
  ASSERT_TRUE(file.Open(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  // Without a lower bound the two zero counts at the end would also hold for a file with no
  // entries.
  EXPECT_GT(file.EntryCount(), 50000u);
  const std::string prolonged = Kjdd("ー");
  const std::string first = Kjdd("ぁ");
  const std::string last = Kjdd("ん");
  const int firstIndex = JisIndex(first[0], first[1]);
  const int lastIndex = JisIndex(last[0], last[1]);
  std::size_t expressions = 0;
  std::size_t badReadings = 0;
  for (std::size_t i = 0; i < file.EntryCount(); ++i) {
    std::string_view reading = file.Reading(i);
    // An odd length fails at once, and it also keeps the loop from running, so reading[p + 1]
    // stays inside the reading.
    bool hiragana = reading.size() % 2 == 0;
    for (std::size_t p = 0; hiragana && p < reading.size(); p += 2) {
      auto l = static_cast<std::uint8_t>(reading[p]);
      auto t = static_cast<std::uint8_t>(reading[p + 1]);
      // The region is tested before JisIndex is called. A pair outside it gets -1, below the range
      // from ぁ to ん, and the prolonged sound mark is compared by itself because that range does
      // not cover it.
      int n = InJapaneseRegion(l, t) ? JisIndex(l, t) : -1;
      hiragana = (n >= firstIndex && n <= lastIndex) || reading.substr(p, 2) == prolonged;
    }
    badReadings += !hiragana;
    for (std::string_view w : file.Words(i)) {
      // 0x3B is a trail byte in the internal code; look at the text itself.
      std::string text = theCodeTables.ToExternal(w, kCodingUtf8);
      // Counting instead of expecting inside the loop gives one failure with a total, not one for
      // each bad word.
      expressions += text.starts_with("(concat") || text.find(';') != std::string::npos;
    }
  }
  EXPECT_EQ(badReadings, 0u);
  EXPECT_EQ(expressions, 0u);
}

}  // namespace
