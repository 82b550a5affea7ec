/*
 * Converts between the internal code and UTF-8 through tables that iconv fills once, on first use.
 * A byte below 0x80 stands for itself; from 0x80 up it leads a pair, whose trail byte tells the
 * set: below 0x80 Japanese, otherwise GBK. Decode records which source offset each UTF-8 byte came
 * from, so that results can be traced back to the source. Encode uses the reverse tables and
 * appends either the whole text or nothing.
 */
#include "engine/real/kjdd_codec.h"

#include <iconv.h>

#include <array>
#include <memory>
#include <mutex>

#include "coding/jis_index.h"

namespace tavo_engine {

namespace {

// 95 lead bytes times 87 trail bytes.
constexpr int kJisSize = 8265;  // n = 0 .. 8264, lead A1..FF, trail 28..7E

struct Tables {
  std::array<char32_t, kJisSize> jisToUnicode{};
  // GBK codes with a trail byte of 0x80 or above: index (lead - 0x80) * 128 + (trail - 0x80).
  std::array<char32_t, 128 * 128> gbkToUnicode{};
  // BMP character -> GBK code usable in the internal code, or 0.
  std::vector<std::uint16_t> unicodeToGbk = std::vector<std::uint16_t>(0x10000, 0);
  // BMP character -> JIS index + 1, or 0.
  std::vector<std::uint16_t> unicodeToJis = std::vector<std::uint16_t>(0x10000, 0);
};

// One character through iconv, or 0 when the coding has none.
char32_t ConvertOne(iconv_t cd, const char* bytes, std::size_t size) {
  char in[4];
  for (std::size_t i = 0; i < size; ++i) in[i] = bytes[i];
  char32_t out[4] = {};
  char* inp = in;
  std::size_t inLeft = size;
  char* outp = reinterpret_cast<char*>(out);
  std::size_t outLeft = sizeof(out);
  // Returns the shared descriptor to its initial state, so that a failed character cannot affect
  // the next one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1)) return 0;
  // Accepts only a pair that is used up whole and gives exactly one code point.
  if (inLeft != 0 || outLeft != sizeof(out) - sizeof(char32_t)) return 0;
  return out[0];
}

std::unique_ptr<Tables> BuildTables() {
  auto t = std::make_unique<Tables>();
  iconv_t euc = iconv_open("UTF-32LE", "EUC-JP");
  // When the coding cannot be opened its tables stay zero, and Decode marks such pairs as unknown.
  if (euc != reinterpret_cast<iconv_t>(-1)) {
    for (int n = 0; n < kJisSize; ++n) {
      // The index runs through rows of 94 cells: n = 94 is row 2, cell 1, in EUC-JP the bytes A2
      // A1.
      int row = n / 94 + 1, cell = n % 94 + 1;
      char pair[2] = {static_cast<char>(0xA0 + row), static_cast<char>(0xA0 + cell)};
      char32_t cp = ConvertOne(euc, pair, 2);
      t->jisToUnicode[n] = cp;
      // The first index wins when several pairs give one character. Adding 1 keeps 0 free for
      // "none", as index 0 is a real pair.
      if (cp != 0 && cp < 0x10000 && t->unicodeToJis[cp] == 0) t->unicodeToJis[cp] = n + 1;
    }
    iconv_close(euc);
  }
  iconv_t gbk = iconv_open("UTF-32LE", "CP936");
  if (gbk == reinterpret_cast<iconv_t>(-1)) gbk = iconv_open("UTF-32LE", "GBK");
  if (gbk != reinterpret_cast<iconv_t>(-1)) {
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      // GBK codes with a lower trail byte are left out, because the internal code reads such pairs
      // as Japanese. Encode must find another code for their characters.
      for (int trail = 0x80; trail <= 0xFE; ++trail) {
        char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char32_t cp = ConvertOne(gbk, pair, 2);
        // Private-use characters stand for nothing a translation writes.
        if (cp == 0 || (cp >= 0xE000 && cp <= 0xF8FF)) continue;
        t->gbkToUnicode[(lead - 0x80) * 128 + (trail - 0x80)] = cp;
        if (cp < 0x10000 && t->unicodeToGbk[cp] == 0) t->unicodeToGbk[cp] = lead << 8 | trail;
      }
    }
    iconv_close(gbk);
  }
  return t;
}

const Tables& TheTables() {
  // Initialisation of a local static runs once even when several threads arrive together;
  // afterwards the tables are only read.
  static const std::unique_ptr<Tables> tables = BuildTables();
  return *tables;
}

}  // namespace

char32_t NextCodePoint(std::string_view s, std::size_t at, int* length) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(at);
  int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  // A stray continuation byte, or a sequence cut off by the end of the text, counts as one byte
  // and yields U+FFFD, so a caller that adds the length always moves on. `at` must lie inside `s`.
  if (c >= 0x80 && c < 0xC0) len = 1;
  if (at + len > s.size()) len = 1;
  char32_t cp;
  switch (len) {
    case 1:
      cp = c < 0x80 ? c : 0xFFFD;
      break;
    case 2:
      cp = (c & 0x1F) << 6 | (b(at + 1) & 0x3F);
      break;
    case 3:
      cp = (c & 0x0F) << 12 | (b(at + 1) & 0x3F) << 6 | (b(at + 2) & 0x3F);
      break;
    default:
      cp = (c & 0x07) << 18 | (b(at + 1) & 0x3F) << 12 | (b(at + 2) & 0x3F) << 6 |
           (b(at + 3) & 0x3F);
      break;
  }
  *length = len;
  return cp;
}

DecodedText Decode(std::string_view source) {
  const Tables& t = TheTables();
  DecodedText d;
  d.utf8.reserve(source.size() * 3 / 2 + 1);
  std::size_t i = 0;
  while (i < source.size()) {
    auto lead = static_cast<unsigned char>(source[i]);
    SourceChar c{static_cast<int>(i), 1, static_cast<int>(d.utf8.size()), 1, true};
    char32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else {
      // Stops with `i` on the lead byte, so the last internalOffset excludes it; the engine takes
      // that value as the length of source used.
      if (i + 1 >= source.size() || source[i + 1] == '\0') break;  // lone lead byte
      auto trail = static_cast<unsigned char>(source[i + 1]);
      c.srcLength = 2;
      if (trail < 0x80) {
        if (lead >= 0xA1 && trail >= 0x28 && trail <= 0x7E) {
          cp = t.jisToUnicode[JisIndex(lead, trail)];
        }
      } else if (trail != 0xFF) {
        cp = t.gbkToUnicode[(lead - 0x80) * 128 + (trail - 0x80)];
      }
      // An unknown pair still takes up its two source bytes, so the offsets after it stay right.
      if (cp == 0) {
        c.known = false;
        cp = 0xFFFD;
      }
    }
    std::size_t before = d.utf8.size();
    AppendUtf8(d.utf8, cp);
    c.utf8Length = static_cast<int>(d.utf8.size() - before);
    // One entry for each UTF-8 byte: "a" and a kana pair give 0, 1, 1, 1, and the end entry below
    // adds 3.
    for (int k = 0; k < c.utf8Length; ++k) d.internalOffset.push_back(c.srcOffset);
    d.chars.push_back(c);
    i += c.srcLength;
  }
  d.internalOffset.push_back(static_cast<int>(i));
  return d;
}

bool Encode(std::string_view utf8, std::string& out) {
  const Tables& t = TheTables();
  // Collected apart, so that `out` is unchanged when a later character has no code.
  std::string piece;
  piece.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    int len;
    char32_t cp = NextCodePoint(utf8, i, &len);
    i += len;
    if (cp < 0x80) {
      if (cp == 0) return false;
      piece += static_cast<char>(cp);
      continue;
    }
    if (cp >= 0x10000) return false;
    // Kana missing from the Japanese table fall through to the GBK lookup.
    bool kana = (cp >= 0x3041 && cp <= 0x30F6) || cp == 0x30FC;
    if (std::uint16_t j = kana ? t.unicodeToJis[cp] : 0) {
      // Kana are Japanese characters: their Japanese codes, as in the source.
      piece += JisPairText(j - 1);
    } else if (std::uint16_t g = t.unicodeToGbk[cp]) {
      piece += static_cast<char>(g >> 8);
      piece += static_cast<char>(g & 0xFF);
    } else if (std::uint16_t j = t.unicodeToJis[cp]) {
      // Last resort for characters without a usable GBK code; the subtraction undoes the 1 added
      // when the table was built.
      piece += JisPairText(j - 1);
    } else {
      return false;
    }
  }
  out += piece;
  return true;
}

}  // namespace tavo_engine
