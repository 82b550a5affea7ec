// The dictionary file: building, reading back, and refusing damaged files.
#include "dic/dictionary_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using dic::BuildDictionaryFile;
using dic::DictionaryEntry;
using dic::DictionaryFile;

// Builds dictionary images in memory, opens them and looks readings up, to check order, merging,
// limits and the refusal of damaged bytes. WordsOf goes through Find, whose negative result
// becomes an empty list. The damage tests start from an image that opens, alter it and expect Open
// to fail. The byte string is declared before the DictionaryFile opened on it, so the bytes
// outlive the reader.
std::vector<std::string> WordsOf(const DictionaryFile& file, std::string_view reading) {
  std::vector<std::string> out;
  std::int64_t entry = file.Find(reading);
  if (entry < 0) return out;
  for (std::string_view w : file.Words(static_cast<std::size_t>(entry))) out.emplace_back(w);
  return out;
}

const std::uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

TEST(DictionaryFileTest, FindsExactReadingsOnlyWithWordsInOrder) {
  // Out of order on input; one reading twice (merged, duplicates once).
  std::string bytes = BuildDictionaryFile({
      {"\xA4\x4B\xA4\x5B", {"W2", "W1"}},
      {"\xA4\x4B", {"A"}},
      {"\xA4\x4B\xA4\x5B\xA4\x73", {"long"}},
      {"\xA4\x4B", {"B", "A"}},
      {"\xA5\x28", {"high lead"}},
  });
  DictionaryFile file;
  ASSERT_TRUE(file.Open(Bytes(bytes), bytes.size()));
  // Five inputs become four entries, since A4 4B comes twice. Its words {"A"} and {"B", "A"} merge
  // to A, B in order of first appearance; W2 before W1 shows that words are not sorted.
  EXPECT_EQ(file.EntryCount(), 4u);
  EXPECT_EQ(WordsOf(file, "\xA4\x4B"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(WordsOf(file, "\xA4\x4B\xA4\x5B"), (std::vector<std::string>{"W2", "W1"}));
  EXPECT_EQ(WordsOf(file, "\xA4\x4B\xA4\x5B\xA4\x73"), (std::vector<std::string>{"long"}));
  EXPECT_EQ(WordsOf(file, "\xA5\x28"), (std::vector<std::string>{"high lead"}));
  // A prefix or an extension of a reading is not that reading.
  EXPECT_EQ(file.Find("\xA4"), -1);
  EXPECT_EQ(file.Find("\xA4\x4B\xA4"), -1);
  EXPECT_EQ(file.Find("\xA4\x4B\xA4\x5B\xA4\x73\xA4\x73"), -1);
  // Compared as unsigned bytes, the empty reading lies before the stored ones and FF FF after
  // them, so both ends of the search are tried.
  EXPECT_EQ(file.Find(""), -1);
  EXPECT_EQ(file.Find("\xFF\xFF"), -1);
}

TEST(DictionaryFileTest, BuilderDropsWhatBreaksTheLimits) {
  std::string reading51(51, 'a');
  std::string word134(134, 'w');
  std::string word133(133, 'w');
  // Of the words of "r" only the one of 133 bytes stays: the others are too long, hold a zero byte
  // or are empty. "s" loses its only word and so gets no entry. The explicit length 3 keeps the
  // zero byte inside the second word.
  std::string bytes = BuildDictionaryFile({
      {reading51, {"x"}},
      {"", {"x"}},
      {"r", {word134, std::string("a\0b", 3), "", word133}},
      {"s", {word134}},
  });
  DictionaryFile file;
  ASSERT_TRUE(file.Open(Bytes(bytes), bytes.size()));
  EXPECT_EQ(file.EntryCount(), 1u);
  EXPECT_EQ(WordsOf(file, "r"), (std::vector<std::string>{word133}));
  EXPECT_EQ(file.Find("s"), -1);
}

TEST(DictionaryFileTest, EmptyDictionaryOpens) {
  std::string bytes = BuildDictionaryFile({});
  EXPECT_EQ(bytes.size(), dic::kHeaderSize);
  DictionaryFile file;
  ASSERT_TRUE(file.Open(Bytes(bytes), bytes.size()));
  EXPECT_EQ(file.Find("a"), -1);
}

// Writes the low byte first, so 0x40000000 becomes 00 00 00 40. The four bytes must already exist
// in the string.
void PutU32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
void PutU16(std::string& s, std::size_t at, std::uint16_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}

struct Damage {
  const char* what;
  void (*apply)(std::string&);
};

TEST(DictionaryFileTest, RefusesDamagedFiles) {
  // Two entries: "a" -> {"x", "yy"}, "b" -> {"z"}; string area "ax\0yy\0bz\0".
  const std::string good = BuildDictionaryFile({{"a", {"x", "yy"}}, {"b", {"z"}}});
  // These offsets have to stay compile-time constants: the lambdas below become plain function
  // pointers, so they cannot capture, and may name only constants from here.
  const std::size_t e0 = dic::kHeaderSize;
  const std::size_t e1 = e0 + dic::kEntrySize;
  const std::size_t area = e1 + dic::kEntrySize;
  ASSERT_EQ(good.size(), area + 9);
  // An entry has the reading's offset at 0, the words' offset at 4, the reading's length at 8 and
  // the word count at 10; offsets count from the string area. There "a" is byte 0 and "b" byte 6,
  // so writing 'c' at 0 breaks the order and 'a' at 6 repeats a reading.
  const Damage damages[] = {
      {"bad magic", [](std::string& s) { s[0] = 'X'; }},
      {"truncated", [](std::string& s) { s.pop_back(); }},
      {"trailing byte", [](std::string& s) { s += 'x'; }},
      {"header only", [](std::string& s) { s.resize(8); }},
      {"entry count too large", [](std::string& s) { PutU32(s, 8, 0x40000000); }},
      {"string size wraps", [](std::string& s) { PutU32(s, 12, 0xFFFFFFF0); }},
      {"reading past area", [](std::string& s) { PutU32(s, e1, 9); }},
      {"reading length 0", [](std::string& s) { PutU16(s, e0 + 8, 0); }},
      {"reading length 51", [](std::string& s) { PutU16(s, e0 + 8, 51); }},
      {"reading with zero",
       [](std::string& s) {
         // Offset 1 with length 2 selects "x" and its terminator: inside the area, but with a zero
         // byte in the reading.
         PutU32(s, e0, 1);
         PutU16(s, e0 + 8, 2);
       }},
      {"unsorted", [](std::string& s) { s[area] = 'c'; }},
      {"duplicate reading", [](std::string& s) { s[area + 6] = 'a'; }},
      {"no words", [](std::string& s) { PutU16(s, e0 + 10, 0); }},
      {"words past the area", [](std::string& s) { PutU16(s, e1 + 10, 2); }},
      {"words offset past the area", [](std::string& s) { PutU32(s, e1 + 4, 10); }},
      {"unterminated last word", [](std::string& s) { s.back() = 'q'; }},
      {"empty word", [](std::string& s) { PutU32(s, e0 + 4, 2); }},
  };
  for (const Damage& d : damages) {
    std::string bytes = good;
    d.apply(bytes);
    DictionaryFile file;
    EXPECT_FALSE(file.Open(Bytes(bytes), bytes.size())) << d.what;
    // A refused file has to leave the object empty, not half open.
    EXPECT_EQ(file.EntryCount(), 0u) << d.what;
    EXPECT_EQ(file.Find("a"), -1) << d.what;
  }
  DictionaryFile file;
  ASSERT_TRUE(file.Open(Bytes(good), good.size()));
  EXPECT_EQ(WordsOf(file, "a"), (std::vector<std::string>{"x", "yy"}));
  EXPECT_FALSE(file.Open(nullptr, 0));
}

TEST(DictionaryFileTest, RefusesWordLongerThan133Bytes) {
  std::string bytes = BuildDictionaryFile({{"a", {std::string(133, 'w')}}});
  DictionaryFile file;
  ASSERT_TRUE(file.Open(Bytes(bytes), bytes.size()));
  // Replace the terminator with one more letter and add a new terminator.
  bytes.back() = 'w';
  bytes += '\0';
  // The area is now one byte of reading, 134 letters and a terminator: 1 + 135 = 136. The size
  // field must agree, or Open could refuse the file for its size and not for the word.
  PutU32(bytes, 12, 1 + 135);
  EXPECT_FALSE(file.Open(Bytes(bytes), bytes.size()));
}

}  // namespace
