/*
 * Turns EUC-JP SKK text into dictionary entries in a single pass over its lines. Readings and
 * candidates are checked as raw EUC bytes first, and only those that pass are converted to the
 * internal code, where the length limits apply. Whatever is rejected on the way is tallied in the
 * statistics.
 */
#include "data/dic/skk_source.h"

#include <algorithm>
#include <string>

#include "coding/code_tables.h"

namespace dic {
namespace {

constexpr std::string_view kOkuriNasiMark = ";; okuri-nasi entries.";

// Works on byte pairs: A4 A2 A1 BC passes, while a reading with one trailing ASCII letter has an
// odd size and fails at once.
bool IsHiraganaReading(std::string_view euc) {
  if (euc.empty() || euc.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < euc.size(); i += 2) {
    auto l = static_cast<std::uint8_t>(euc[i]);
    auto t = static_cast<std::uint8_t>(euc[i + 1]);
    bool hiragana = l == 0xA4 && t >= 0xA1 && t <= 0xF3;
    bool prolonged = l == 0xA1 && t == 0xBC;
    if (!hiragana && !prolonged) return false;
  }
  return true;
}

// Printable ASCII and two-byte JIS X 0208 codes only (no half-width kana, no
// JIS X 0212 three-byte codes, no control characters).
bool IsPlainEuc(std::string_view euc) {
  for (std::size_t i = 0; i < euc.size();) {
    auto b = static_cast<std::uint8_t>(euc[i]);
    if (b >= 0x20 && b < 0x7F) {
      ++i;
      continue;
    }
    // Half-width kana start with 8E and JIS X 0212 codes with 8F, both below A1, so they fail
    // here, as does a lead byte at the very end.
    if (b < 0xA1 || b > 0xFE || i + 1 >= euc.size()) return false;
    auto t = static_cast<std::uint8_t>(euc[i + 1]);
    if (t < 0xA1 || t > 0xFE) return false;
    i += 2;
  }
  return true;
}

// Only a lower-case letter after the parenthesis counts, so a word such as "(1)" is kept.
bool IsExpression(std::string_view candidate) {
  return candidate.size() >= 2 && candidate[0] == '(' && candidate[1] >= 'a' && candidate[1] <= 'z';
}

}  // namespace

std::vector<DictionaryEntry> ReadSkkDictionary(std::string_view text, SkkStatistics* statistics) {
  SkkStatistics counts;
  std::vector<DictionaryEntry> entries;
  // Without the mark the flag starts out true; with it, lines are ignored until the mark is
  // reached.
  const bool marked = text.find(kOkuriNasiMark) != std::string_view::npos;
  bool okuriNasi = !marked;

  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // For a last line without a newline this gives size + 1, which ends the loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with(";")) {
      if (line.starts_with(kOkuriNasiMark)) okuriNasi = true;
      continue;
    }
    if (!okuriNasi) continue;
    std::size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    std::string_view reading = line.substr(0, space);
    std::string_view rest = line.substr(space + 1);
    if (!rest.starts_with("/")) continue;
    if (!IsHiraganaReading(reading)) {
      ++counts.skippedReadings;
      continue;
    }

    DictionaryEntry entry;
    entry.reading = theCodeTables.ToInternal(reading, kCodingEuc);
    rest.remove_prefix(1);
    while (!rest.empty()) {
      std::size_t slash = rest.find('/');
      std::string_view candidate = rest.substr(0, slash);
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
      // Cuts the annotation before the checks, so its characters cannot get a word dropped.
      // Without ";" the whole candidate stays.
      candidate = candidate.substr(0, candidate.find(';'));
      if (candidate.empty()) continue;
      if (IsExpression(candidate) || !IsPlainEuc(candidate)) {
        ++counts.droppedWords;
        continue;
      }
      std::string word = theCodeTables.ToInternal(candidate, kCodingEuc);
      if (word.empty() || word.size() > kMaxWordLength) {
        ++counts.droppedWords;
        continue;
      }
      // Compares internal forms and keeps the first occurrence, so the candidate order of the
      // source survives.
      if (std::find(entry.words.begin(), entry.words.end(), word) == entry.words.end()) {
        entry.words.push_back(std::move(word));
      }
    }
    // Also counted as skipped: a hiragana reading that is too long or has no word left.
    if (entry.words.empty() || entry.reading.size() > kMaxReadingLength) {
      ++counts.skippedReadings;
      continue;
    }
    ++counts.entries;
    entries.push_back(std::move(entry));
  }
  if (statistics != nullptr) *statistics = counts;
  return entries;
}

}  // namespace dic
