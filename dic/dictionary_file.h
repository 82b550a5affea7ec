// The word dictionary file of the data tree ("words.dic") and its reader.
//
// Layout (all integers little-endian; see data/dic/dictionary.md):
//   0   8        magic "TAVODIC1"
//   8   4        entry count N
//   12  4        size S of the string area
//   16  12 * N   entries, sorted by reading (bytes compared unsigned, a
//                shorter reading before a longer one with the same start),
//                each: u32 reading offset, u32 words offset (both into the
//                string area), u16 reading length (1..50), u16 word count (1..)
//   16 + 12 N    the string area, S bytes: readings as bare bytes, words as
//                zero-terminated strings, the words of one entry one after the
//                other starting at its words offset
// The file is exactly 16 + 12 N + S bytes long. Readings and words are
// internal-code text; a word is 1..133 bytes long, so that it fits the word
// field of a word_node with its terminator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dic {

inline constexpr char kMagic[8] = {'T', 'A', 'V', 'O', 'D', 'I', 'C', '1'};
inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::size_t kEntrySize = 12;
inline constexpr std::size_t kMaxReadingLength = 50;
inline constexpr std::size_t kMaxWordLength = 133;
inline constexpr std::size_t kMaxWordsPerEntry = 65535;

// File name of the dictionary in the installation directory.
inline constexpr const char* kDictionaryFileName = "words.dic";

struct DictionaryEntry {
  std::string reading;             // internal code, 1..50 bytes
  std::vector<std::string> words;  // internal code, each 1..133 bytes, in dictionary order
};

// The bytes of a dictionary file holding `entries`, which the function sorts
// by reading. Entries that break the limits above are the caller's fault:
// the function drops readings outside 1..50 bytes, words outside 1..133 bytes
// or holding a zero byte, words past the 65535th, and entries left without
// words; the words of two entries with the same reading are merged.
std::string BuildDictionaryFile(std::vector<DictionaryEntry> entries);

// A read-only view of a dictionary file in memory. Open checks the whole file
// once, so that every later lookup stays inside the data.
class DictionaryFile {
 public:
  // Takes `data` (not owned, must outlive this object) when it is a complete,
  // consistent dictionary file; otherwise returns false and holds nothing.
  bool Open(const std::uint8_t* data, std::size_t size);

  std::size_t EntryCount() const { return entryCount_; }

  // The index of the entry whose reading is exactly `reading`, or -1.
  std::int64_t Find(std::string_view reading) const;

  std::string_view Reading(std::size_t entry) const;
  // The words of entry `entry` in dictionary order.
  std::vector<std::string_view> Words(std::size_t entry) const;

 private:
  struct Entry {
    std::uint32_t readingOffset;
    std::uint32_t wordsOffset;
    std::uint16_t readingLength;
    std::uint16_t wordCount;
  };
  Entry EntryAt(std::size_t index) const;

  const std::uint8_t* entries_ = nullptr;
  const char* strings_ = nullptr;
  std::size_t entryCount_ = 0;
  std::size_t stringSize_ = 0;
};

}  // namespace dic
