/*
 * Finds what the word dictionary, the engine's lexicon, the glossary and the engine's translation
 * have to say about one word. WordOfText cuts the word out of a text in the internal code; Lookup
 * takes it in that code and fills a WordReport in UTF-8, converting on the way in and out of each
 * source. The dictionary is used in both directions: a kana word is passed to the library for its
 * spellings, and ReadingsOf searches the entries for the word to get its readings. The dictionary
 * file is read at the first such search and kept for later ones.
 */
#include "lexora/word_lookup.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "coding/code_tables.h"
#include "engine/real/lexicon.h"
#include "platform/code_page.h"
#include "tavo/tavo_libraries.h"

namespace lexora {

namespace {

constexpr std::string_view kIdeographicSpace = "\xA1\x28";  // U+3000 in the internal code

std::string Utf8Of(std::string_view internal) {
  return theCodeTables.ToExternal(internal, kCodingUtf8);
}

std::string InternalOf(std::string_view utf8) {
  return theCodeTables.ToInternal(utf8, kCodingUtf8);
}

// Decodes the UTF-8 sequence at `s[i]`; returns its length (1 for a byte
// that starts none) and the code point in `code`.
std::size_t NextCode(std::string_view s, std::size_t i, char32_t& code) {
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  // For あ, bytes E3 81 82, the length is 3 and the mask 0x0F leaves 3; adding six bits from each
  // trail byte gives 0xC1, then 0x3042. A sequence cut off by the end of the string counts as one
  // byte, so the loop below never reads past it.
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (lead >= 0x80 && lead < 0xC0) length = 1;
  if (i + length > s.size()) length = 1;
  code = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (s[i + k] & 0x3F);
  return length;
}

using platform::AppendUtf8;

}  // namespace

// Returns the first line that holds more than spaces, trimmed at both ends, or "" when there is
// none. "\n ab \ncd" gives "ab": the first line is empty and is passed over. The "\n" of a "\r\n"
// pair makes one more empty line, passed over likewise.
std::string WordOfText(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Trims whole characters only: a trail byte may look like a space.
    std::size_t first = 0;
    while (true) {
      if (first < line.size() && (line[first] == ' ' || line[first] == '\t')) {
        ++first;
      } else if (line.substr(first, 2) == kIdeographicSpace) {
        first += 2;
      } else {
        break;
      }
    }
    line.remove_prefix(first);
    std::size_t keep = 0;  // the length up to the last character that is no space
    for (std::size_t i = 0; i < line.size();) {
      // A byte from 0x80 up starts a two-byte character; as the last byte of the line it counts
      // alone, so the step stays inside the line.
      const bool wide = static_cast<unsigned char>(line[i]) >= 0x80 && i + 1 < line.size();
      const std::size_t length = wide ? 2 : 1;
      const std::string_view character = line.substr(i, length);
      if (character != " " && character != "\t" && character != kIdeographicSpace)
        keep = i + length;
      i += length;
    }
    if (keep > 0) return std::string(line.substr(0, keep));
  }
  return {};
}

// Gives a word written wholly in kana as hiragana, with the long mark ー kept: カレー becomes かれー. One
// other character, as in 食べる, makes the result nullopt, and so does an empty word.
std::optional<std::string> ReadingOf(std::string_view utf8) {
  if (utf8.empty()) return std::nullopt;
  std::string reading;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t code;
    i += NextCode(utf8, i, code);
    // The two blocks run in parallel 0x60 apart: ア U+30A2 becomes あ U+3042.
    if (code >= 0x30A1 && code <= 0x30F6) code -= 0x60;  // katakana → hiragana
    if (!((code >= 0x3041 && code <= 0x3096) || code == 0x30FC)) return std::nullopt;
    AppendUtf8(reading, code);
  }
  return reading;
}

CWordLookup::CWordLookup(std::string dictionaryPath) : dictionaryPath_(std::move(dictionaryPath)) {}

std::vector<std::string> CWordLookup::ReadingsOf(std::string_view internalWord) {
  if (!dictionaryRead_) {
    // Set before the attempt, so a missing or unusable file is tried once and not again at each
    // lookup.
    dictionaryRead_ = true;
    std::string path = dictionaryPath_;
    if (path.empty()) {
      const std::string folder = GetInstallPath();
      if (!folder.empty()) path = JoinPath(folder, dic::kDictionaryFileName);
    }
    std::ifstream file(path, std::ios::binary);
    if (file) {
      dictionaryBytes_.assign(std::istreambuf_iterator<char>(file),
                              std::istreambuf_iterator<char>());
      // Open gets a pointer into dictionaryBytes_, which is a member and is not changed
      // afterwards.
      dictionaryUsable_ = dictionary_.Open(dictionaryBytes_.data(), dictionaryBytes_.size());
    }
  }
  std::vector<std::string> readings;
  if (!dictionaryUsable_ || internalWord.empty() || internalWord.size() > dic::kMaxWordLength)
    return readings;
  // Goes through all entries, since the search is by word and not by reading; the readings come
  // out in entry order.
  for (std::size_t entry = 0; entry < dictionary_.EntryCount(); ++entry) {
    const std::vector<std::string_view> words = dictionary_.Words(entry);
    if (std::find(words.begin(), words.end(), internalWord) != words.end())
      readings.push_back(Utf8Of(dictionary_.Reading(entry)));
  }
  return readings;
}

WordReport CWordLookup::Lookup(std::string_view word,
                               const std::vector<tavo_glossary::GlossaryEntry>& glossary) {
  WordReport report;
  if (word.empty()) return report;
  report.word = Utf8Of(word);

  if (std::optional<std::string> reading = ReadingOf(report.word)) {
    report.reading = *reading;
    const std::string kana = InternalOf(*reading);
    // The library answers readings of up to 50 bytes; a longer one has no words.
    if (kana.size() <= dic::kMaxReadingLength) {
      for (const word_node* node = tavo_get_words_fixed_length(kana.c_str()); node != nullptr;
           node = node->next)
        report.spellings.push_back(Utf8Of(node->word));
    }
  }
  report.readings = ReadingsOf(word);

  if (const tavo_engine::LexiconEntry* entry = tavo_engine::CLexicon::Builtin().Find(report.word)) {
    // Set even when the Chinese is empty, so that the report can tell an entry without a
    // counterpart from no entry at all.
    report.lexicon = entry->chinese;
    report.lexiconMeasure = entry->measure;
  }
  for (const tavo_glossary::GlossaryEntry& entry : glossary) {
    // An entry for 猫 with the reading ねこ is found under either. The reading is compared with the
    // word as written, so ネコ does not find it.
    if (entry.source == report.word || (!entry.reading.empty() && entry.reading == report.word))
      report.glossary.push_back(entry);
  }

  // The engine's own translation, with the output block the system gives it.
  const std::string source(word);
  // Twice the word's size but at least 1024 bytes: 10 bytes get 1024, 600 get 1200.
  std::vector<char> output(std::max<std::size_t>(1024, 2 * source.size()), '\0');
  unit* units = nullptr;
  tavo_translate(source.c_str(), output.data(), static_cast<std::int32_t>(output.size()), &units);
  // Makes sure a zero byte stands inside the buffer, where the conversion below stops reading.
  output.back() = '\0';
  report.translation = Utf8Of(output.data());
  return report;
}

}  // namespace lexora
