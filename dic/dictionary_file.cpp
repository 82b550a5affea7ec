/*
 * Packs readings and their words into one flat byte string and reads such bytes back in place,
 * without copying the text. The builder groups words in a map ordered by the same comparison that
 * the reader's binary search uses, so both sides must change together. Open has to succeed before
 * lookups find anything: it walks each entry once, and the accessors afterwards check just the
 * index and trust the stored offsets. Find yields an index that Reading and Words accept.
 */
#include "dic/dictionary_file.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace dic {
namespace {

// Lowest byte first by shifting, so the result doesn't depend on the host's byte order: 0x0102
// becomes 02 01 00 00.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}
void PutU16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
std::uint32_t GetU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
std::uint16_t GetU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Reading order of the file: bytes unsigned, then length.
int CompareReadings(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  // An empty view may hold a null pointer, which memcmp must not be given even for zero bytes.
  int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

struct ReadingLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return CompareReadings(a, b) < 0;
  }
};

}  // namespace

std::string BuildDictionaryFile(std::vector<DictionaryEntry> entries) {
  // Merge entries of one reading, keep each word once, in first-seen order.
  std::map<std::string, std::vector<std::string>, ReadingLess> byReading;
  for (DictionaryEntry& entry : entries) {
    if (entry.reading.empty() || entry.reading.size() > kMaxReadingLength) continue;
    std::vector<std::string>& words = byReading[entry.reading];
    for (std::string& word : entry.words) {
      if (word.empty() || word.size() > kMaxWordLength) continue;
      if (word.find('\0') != std::string::npos) continue;
      // The count is written as 16 bits below, so one more word would wrap it to 0.
      if (words.size() >= kMaxWordsPerEntry) break;
      if (std::find(words.begin(), words.end(), word) != words.end()) continue;
      words.push_back(std::move(word));
    }
  }
  // The lookup by reading above creates a map item even when all its words are then refused, and
  // Open rejects an entry with no words.
  std::erase_if(byReading, [](const auto& item) { return item.second.empty(); });

  std::string table;
  std::string strings;
  for (const auto& [reading, words] : byReading) {
    std::uint32_t readingOffset = static_cast<std::uint32_t>(strings.size());
    strings += reading;
    std::uint32_t wordsOffset = static_cast<std::uint32_t>(strings.size());
    for (const std::string& word : words) {
      strings += word;
      strings += '\0';
    }
    PutU32(table, readingOffset);
    PutU32(table, wordsOffset);
    PutU16(table, static_cast<std::uint16_t>(reading.size()));
    PutU16(table, static_cast<std::uint16_t>(words.size()));
  }

  std::string file(kMagic, sizeof kMagic);
  PutU32(file, static_cast<std::uint32_t>(byReading.size()));
  PutU32(file, static_cast<std::uint32_t>(strings.size()));
  file += table;
  file += strings;
  return file;
}

DictionaryFile::Entry DictionaryFile::EntryAt(std::size_t index) const {
  const std::uint8_t* p = entries_ + index * kEntrySize;
  return {GetU32(p), GetU32(p + 4), GetU16(p + 8), GetU16(p + 10)};
}

bool DictionaryFile::Open(const std::uint8_t* data, std::size_t size) {
  *this = DictionaryFile();
  if (data == nullptr || size < kHeaderSize) return false;
  if (std::memcmp(data, kMagic, sizeof kMagic) != 0) return false;
  const std::uint64_t count = GetU32(data + 8);
  const std::uint64_t stringSize = GetU32(data + 12);
  // Done in 64 bits, so a huge count from the header can't wrap round to a matching size. One
  // entry with 5 string bytes needs 16 + 12 + 5 = 33.
  if (kHeaderSize + count * kEntrySize + stringSize != size) return false;

  // Checked in a local copy, so a failure part way leaves this object in the empty state set at
  // the top.
  DictionaryFile file;
  file.entries_ = data + kHeaderSize;
  file.strings_ = reinterpret_cast<const char*>(file.entries_ + count * kEntrySize);
  file.entryCount_ = count;
  file.stringSize_ = stringSize;

  std::string_view previous;
  for (std::size_t i = 0; i < count; ++i) {
    Entry e = file.EntryAt(i);
    if (e.readingLength == 0 || e.readingLength > kMaxReadingLength) return false;
    // Subtracting after the first test avoids a sum of offset and length that could overflow.
    if (e.readingOffset > stringSize || e.readingLength > stringSize - e.readingOffset) {
      return false;
    }
    std::string_view reading(file.strings_ + e.readingOffset, e.readingLength);
    if (reading.find('\0') != std::string_view::npos) return false;
    // Readings must strictly rise: Find's binary search relies on the order, and equal neighbours
    // are refused as duplicates.
    if (i > 0 && CompareReadings(previous, reading) >= 0) return false;
    previous = reading;

    if (e.wordCount == 0 || e.wordsOffset > stringSize) return false;
    std::size_t at = e.wordsOffset;
    for (std::size_t w = 0; w < e.wordCount; ++w) {
      std::size_t left = stringSize - at;
      // The window is 134 bytes, the longest word plus its terminator, cut to what is left. At the
      // end of the area it is 0 bytes, so nothing is found and the file is refused.
      const void* zero = std::memchr(file.strings_ + at, 0, std::min(left, kMaxWordLength + 1));
      if (zero == nullptr) return false;
      std::size_t length = static_cast<const char*>(zero) - (file.strings_ + at);
      if (length == 0) return false;
      at += length + 1;
    }
  }
  *this = file;
  return true;
}

std::int64_t DictionaryFile::Find(std::string_view reading) const {
  std::size_t low = 0;
  std::size_t high = entryCount_;
  while (low < high) {
    std::size_t mid = low + (high - low) / 2;
    int c = CompareReadings(Reading(mid), reading);
    if (c == 0) return static_cast<std::int64_t>(mid);
    if (c < 0) {
      low = mid + 1;
    } else {
      // The upper bound is exclusive, so mid itself is already ruled out.
      high = mid;
    }
  }
  return -1;
}

std::string_view DictionaryFile::Reading(std::size_t entry) const {
  if (entry >= entryCount_) return {};
  Entry e = EntryAt(entry);
  return {strings_ + e.readingOffset, e.readingLength};
}

std::vector<std::string_view> DictionaryFile::Words(std::size_t entry) const {
  std::vector<std::string_view> words;
  if (entry >= entryCount_) return words;
  Entry e = EntryAt(entry);
  const char* p = strings_ + e.wordsOffset;
  words.reserve(e.wordCount);
  for (std::size_t w = 0; w < e.wordCount; ++w) {
    // The views point into the caller's buffer and are valid only as long as it is.
    std::string_view word(p);  // terminated inside the area: checked by Open
    words.push_back(word);
    p += word.size() + 1;
  }
  return words;
}

}  // namespace dic
