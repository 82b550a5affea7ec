// The character-conversion engine: a Japanese sentence becomes Chinese text by
// turning every Japanese kanji into its simplified Chinese form, character by
// character; kana, Latin letters, digits, symbols and GBK characters stay as
// they are. The translation has exactly the source's byte length, so each
// stretch of the source faces the same offsets in the translation.
//
// A stretch is a run of characters of one kind (kanji, kana, other
// double-byte characters, ASCII letters and digits, other ASCII), and each
// stretch gives one unit: e.g. "東京へ行く" gives the units (0, 4, 0, 4),
// (4, 2, 4, 2), (6, 2, 6, 2), (8, 2, 8, 2) for 東京, へ, 行 and く, each with
// an empty second stretch at the end of the first.
//
// Thread safety: any number of threads may translate at once, and
// tavo_use_tm may be called meanwhile. The unit list of a call stays valid for
// the next kKeptLists - 1 calls from any thread.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "coding/code_tables.h"
#include "tavo/tavo_libraries.h"

namespace {

#include "simplified_table.inc"

enum class Kind { kKanji, kKana, kOtherWide, kLetterOrDigit, kOtherAscii };

constexpr std::size_t kKeptLists = 1024;
// ー, row 1 cell 28: counted with the kana (rows 4 and 5).
constexpr int kProlongedSoundMark = 27;

std::atomic<bool> useTranslationMemory{false};

std::mutex listsMutex;
std::deque<std::unique_ptr<std::vector<unit>>> keptLists;

Kind KindOf(std::uint8_t lead, std::uint8_t trail) {
  if (trail >= 0x80) {
    // GBK: rows A1..A9 hold symbols, the rest characters.
    return lead >= 0xA1 && lead <= 0xA9 ? Kind::kOtherWide : Kind::kKanji;
  }
  if (!InJapaneseRegion(lead, trail)) return Kind::kOtherWide;
  const int n = JisIndex(lead, trail);
  const int row = n / 94 + 1;
  if (row == 4 || row == 5 || n == kProlongedSoundMark) return Kind::kKana;
  return row >= 16 ? Kind::kKanji : Kind::kOtherWide;
}

Kind KindOf(std::uint8_t byte) {
  const bool alnum =
      (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
  return alnum ? Kind::kLetterOrDigit : Kind::kOtherAscii;
}

// Converts `source` into `output` (capacity bytes, at least 1), whole
// characters only, and terminates it. Returns the bytes written before the
// terminator; `units`, when given, receives one unit per stretch written.
std::size_t ConvertText(const char* source, char* output, std::size_t capacity,
                        std::vector<unit>* units) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(source);
  std::size_t at = 0;
  std::size_t stretchStart = 0;
  Kind stretchKind = Kind::kOtherAscii;
  auto closeStretch = [&](std::size_t end) {
    if (units != nullptr && end > stretchStart) {
      const auto start = static_cast<std::int32_t>(stretchStart);
      const auto length = static_cast<std::int32_t>(end - stretchStart);
      units->push_back({start, length, start, length, start + length, 0});
    }
    stretchStart = end;
  };
  while (s[at] != 0) {
    const std::uint8_t lead = s[at];
    const bool wide = lead >= 0x80 && s[at + 1] != 0;
    const std::size_t size = wide ? 2 : 1;
    if (at + size > capacity - 1) break;
    const Kind kind = wide ? KindOf(lead, s[at + 1]) : KindOf(lead);
    if (at == 0) stretchKind = kind;
    if (kind != stretchKind) {
      closeStretch(at);
      stretchKind = kind;
    }
    if (wide) {
      std::uint8_t trail = s[at + 1];
      if (InJapaneseRegion(lead, trail)) {
        if (std::uint16_t form = kSimplifiedForms[JisIndex(lead, trail)]; form != 0) {
          output[at] = static_cast<char>(form >> 8);
          output[at + 1] = static_cast<char>(form & 0xFF);
          at += 2;
          continue;
        }
      }
      output[at] = static_cast<char>(lead);
      output[at + 1] = static_cast<char>(trail);
    } else {
      output[at] = static_cast<char>(lead);  // a lead byte before the end is kept as it is
    }
    at += size;
  }
  closeStretch(at);
  output[at] = 0;
  return at;
}

// Keeps `list` alive for the next kKeptLists - 1 calls and returns it.
unit* Keep(std::unique_ptr<std::vector<unit>> list) {
  unit* first = list->data();
  std::lock_guard lock(listsMutex);
  keptLists.push_back(std::move(list));
  if (keptLists.size() > kKeptLists) keptLists.pop_front();
  return first;
}

}  // namespace

extern "C" int32_t tavo_translate(const char* source, char* output, int32_t outputSize,
                                  unit** units) {
  auto list = std::make_unique<std::vector<unit>>();
  std::size_t written = 0;
  if (source != nullptr && output != nullptr && outputSize > 0) {
    written = ConvertText(source, output, static_cast<std::size_t>(outputSize), list.get());
  } else if (output != nullptr && outputSize > 0) {
    output[0] = 0;
  }
  list->push_back({-1, 0, 0, 0, 0, 0});
  unit* first = Keep(std::move(list));
  if (units != nullptr) *units = first;
  return static_cast<int32_t>(written);
}

extern "C" int32_t tavo_translate_para(const char* source, char* output, int32_t outputSize) {
  if (output == nullptr || outputSize <= 0) return 0;
  if (source == nullptr) {
    output[0] = 0;
    return 0;
  }
  // CR and LF are other ASCII: they pass through and keep the lines apart.
  return static_cast<int32_t>(
      ConvertText(source, output, static_cast<std::size_t>(outputSize), nullptr));
}

// The switch is kept for callers that read it back through the engine's
// behaviour: a translation memory would answer a sentence seen before with its
// stored translation, which for a character-by-character engine is the same
// text, so both settings translate alike.
extern "C" void tavo_use_tm(uint8_t on) {
  useTranslationMemory.store(on != 0, std::memory_order_relaxed);
}
