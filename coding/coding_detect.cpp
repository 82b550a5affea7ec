#include "coding/coding_detect.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

#include "coding/code_tables.h"
#include "platform/byte_stream.h"

namespace {

using Bytes = const unsigned char*;

// Whether the bytes read as UTF-8, and whether any sequence was multi-byte.
struct Utf8Reading {
  bool valid = true;
  bool multiByte = false;
};

// `more`: the bytes go on after the n read, so a sequence cut at the end is
// cut by the sample. Where the bytes really end, a cut sequence is UTF-8
// only after a whole multi-byte one (a file cut short); alone it is no
// UTF-8 at all: a lone 0xC2..0xDF is a half-width katakana of Shift JIS.
Utf8Reading ReadUtf8(Bytes p, std::size_t n, bool more) {
  Utf8Reading r;
  std::size_t i = 0;
  while (i < n) {
    const unsigned b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      r.valid = false;
      return r;
    }
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= n) {
        r.valid = more || r.multiByte;
        r.multiByte = true;
        return r;
      }
      const unsigned c = p[i + k];
      if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) {
        r.valid = false;
        return r;
      }
    }
    r.multiByte = true;
    i += length;
  }
  return r;
}

// How plausible a reading of the bytes is: the sum over its non-ASCII
// characters of the natural logarithm, in tenths, of how often such a
// character stands in text of that coding's language. A reading that breaks
// the coding's byte rules has no score. Example: あい in EUC-JP (A4 A2 A4 A4)
// reads as two kana (-58 each) in EUC-JP, as four half-width katakana (-45
// each) in Shift JIS and as two kana in GBK, where they are rare (-140 each).
using Score = std::int64_t;
constexpr Score kNoReading = INT64_MIN;

// Costs of one character, JIS X 0208 (EUC-JP, Shift JIS) and GB2312/GBK.
constexpr Score kKana = -58;           // rows 4 and 5
constexpr Score kJapanesePunct = -35;  // 、。
constexpr Score kCommonKanji = -65;    // kCommonJis
constexpr Score kLevel1Kanji = -96;    // rows 16-47
constexpr Score kChinesePunct = -30;   // 。，  (、 -46)
constexpr Score kCommonHanzi = -55;    // kCommonGb
constexpr Score kLevel1Hanzi = -87;    // rows 16-55
constexpr Score kLevel2 = -120;        // JIS rows 48-84, GB rows 56-87
constexpr Score kSymbol = -75;         // the rest of row 1
constexpr Score kOtherRow = -100;      // Latin, Greek, Cyrillic, box drawing
constexpr Score kRare = -140;          // kana in GBK, GBK's own pairs, JIS X 0212
constexpr Score kUndefined = -200;     // no character, or a user-defined one
constexpr Score kHalfWidthKana = -45;  // one byte of Shift JIS
constexpr Score kVoicedMark = -10;     // ﾞ or ﾟ after a kana that takes it
constexpr Score kCut = -90;            // a character cut at the end of the sample

// The 100 most frequent kanji of Japanese text, as EUC-JP pairs, sorted:
// 意一員円下化回開外学間関議京業金九経決月見現言五後行高合国今最三四子市
// 氏事時自実社者主手首十出上場新人政生戦選前全相体対代大題地中調長通定田
// 党東当動同内二日入年八発表不部分米方法本民明目問約理立力連六
constexpr std::uint16_t kCommonJis[] = {
    0xB0D5, 0xB0EC, 0xB0F7, 0xB1DF, 0xB2BC, 0xB2BD, 0xB2F3, 0xB3AB, 0xB3B0, 0xB3D8, 0xB4D6, 0xB4D8,
    0xB5C4, 0xB5FE, 0xB6C8, 0xB6E2, 0xB6E5, 0xB7D0, 0xB7E8, 0xB7EE, 0xB8AB, 0xB8BD, 0xB8C0, 0xB8DE,
    0xB8E5, 0xB9D4, 0xB9E2, 0xB9E7, 0xB9F1, 0xBAA3, 0xBAC7, 0xBBB0, 0xBBCD, 0xBBD2, 0xBBD4, 0xBBE1,
    0xBBF6, 0xBBFE, 0xBCAB, 0xBCC2, 0xBCD2, 0xBCD4, 0xBCE7, 0xBCEA, 0xBCF3, 0xBDBD, 0xBDD0, 0xBEE5,
    0xBEEC, 0xBFB7, 0xBFCD, 0xC0AF, 0xC0B8, 0xC0EF, 0xC1AA, 0xC1B0, 0xC1B4, 0xC1EA, 0xC2CE, 0xC2D0,
    0xC2E5, 0xC2E7, 0xC2EA, 0xC3CF, 0xC3E6, 0xC4B4, 0xC4B9, 0xC4CC, 0xC4EA, 0xC5C4, 0xC5DE, 0xC5EC,
    0xC5F6, 0xC6B0, 0xC6B1, 0xC6E2, 0xC6F3, 0xC6FC, 0xC6FE, 0xC7AF, 0xC8AC, 0xC8AF, 0xC9BD, 0xC9D4,
    0xC9F4, 0xCAAC, 0xCAC6, 0xCAFD, 0xCBA1, 0xCBDC, 0xCCB1, 0xCCC0, 0xCCDC, 0xCCE4, 0xCCF3, 0xCDFD,
    0xCEA9, 0xCECF, 0xCFA2, 0xCFBB,
};

// The 100 most frequent hanzi of Chinese text, as GB2312 pairs, sorted:
// 本不部成出从大但当到道得的地定动都对多而发法方分个国过好和后还会家进经
// 就开看可来理里了么没们面那能你年其起前去然人如上生时实事是说所他她天同
// 为我下现想小些心行学样要也一以因用有于在这之只中种主着子自作
constexpr std::uint16_t kCommonGb[] = {
    0xB1BE, 0xB2BB, 0xB2BF, 0xB3C9, 0xB3F6, 0xB4D3, 0xB4F3, 0xB5AB, 0xB5B1, 0xB5BD, 0xB5C0, 0xB5C3,
    0xB5C4, 0xB5D8, 0xB6A8, 0xB6AF, 0xB6BC, 0xB6D4, 0xB6E0, 0xB6F8, 0xB7A2, 0xB7A8, 0xB7BD, 0xB7D6,
    0xB8F6, 0xB9FA, 0xB9FD, 0xBAC3, 0xBACD, 0xBAF3, 0xBBB9, 0xBBE1, 0xBCD2, 0xBDF8, 0xBEAD, 0xBECD,
    0xBFAA, 0xBFB4, 0xBFC9, 0xC0B4, 0xC0ED, 0xC0EF, 0xC1CB, 0xC3B4, 0xC3BB, 0xC3C7, 0xC3E6, 0xC4C7,
    0xC4DC, 0xC4E3, 0xC4EA, 0xC6E4, 0xC6F0, 0xC7B0, 0xC8A5, 0xC8BB, 0xC8CB, 0xC8E7, 0xC9CF, 0xC9FA,
    0xCAB1, 0xCAB5, 0xCAC2, 0xCAC7, 0xCBB5, 0xCBF9, 0xCBFB, 0xCBFD, 0xCCEC, 0xCDAC, 0xCEAA, 0xCED2,
    0xCFC2, 0xCFD6, 0xCFEB, 0xD0A1, 0xD0A9, 0xD0C4, 0xD0D0, 0xD1A7, 0xD1F9, 0xD2AA, 0xD2B2, 0xD2BB,
    0xD2D4, 0xD2F2, 0xD3C3, 0xD3D0, 0xD3DA, 0xD4DA, 0xD5E2, 0xD6AE, 0xD6BB, 0xD6D0, 0xD6D6, 0xD6F7,
    0xD7C5, 0xD7D3, 0xD7D4, 0xD7F7,
};

bool Listed(const std::uint16_t* begin, const std::uint16_t* end, unsigned lead, unsigned trail) {
  return std::binary_search(begin, end, static_cast<std::uint16_t>(lead << 8 | trail));
}

// A JIS X 0208 character by row and cell (1-94).
Score JisCost(int row, int cell) {
  if (row == 1) return cell == 2 || cell == 3 ? kJapanesePunct : kSymbol;
  if (row == 4) return cell <= 83 ? kKana : kUndefined;
  if (row == 5) return cell <= 86 ? kKana : kUndefined;
  if (row == 2 || row == 3 || (row >= 6 && row <= 8)) return kOtherRow;
  if (row >= 16 && (row < 47 || (row == 47 && cell <= 51))) {
    return Listed(std::begin(kCommonJis), std::end(kCommonJis), 0xA0 + row, 0xA0 + cell)
               ? kCommonKanji
               : kLevel1Kanji;
  }
  if (row >= 48 && (row < 84 || (row == 84 && cell <= 6))) return kLevel2;
  return kUndefined;
}

// A GBK pair (lead 0x81-0xFE, trail 0x40-0xFE but 0x7F).
Score GbCost(unsigned lead, unsigned trail) {
  if (lead < 0xA1) return kRare;  // GBK's own hanzi
  if (trail < 0xA1) return lead < 0xA8 ? kUndefined : kRare;
  const int row = static_cast<int>(lead) - 0xA0;
  const int cell = static_cast<int>(trail) - 0xA0;
  if (row == 1) return cell == 3 ? kChinesePunct : cell == 2 ? -46 : kSymbol;
  if (row == 3 && cell == 12) return kChinesePunct;
  if (row == 4 || row == 5) return kRare;
  if (row >= 2 && row <= 9) return kOtherRow;
  if (row >= 16 && (row < 55 || (row == 55 && cell <= 89))) {
    return Listed(std::begin(kCommonGb), std::end(kCommonGb), lead, trail) ? kCommonHanzi
                                                                           : kLevel1Hanzi;
  }
  if (row >= 56 && row <= 87) return kLevel2;
  return kUndefined;
}

Score ReadShiftJis(Bytes p, std::size_t n) {
  Score score = 0;
  std::size_t i = 0;
  unsigned previous = 0;  // the half-width katakana just before, or 0
  while (i < n) {
    const unsigned b = p[i];
    if (b < 0x80) {
      previous = 0;
      ++i;
    } else if (b >= 0xA1 && b <= 0xDF) {
      // ﾞ after ｳ, ｶ-ﾄ, ﾊ-ﾎ and ﾟ after ﾊ-ﾎ make one voiced kana with it.
      const bool takesDakuten = previous == 0xB3 || (previous >= 0xB6 && previous <= 0xC4) ||
                                (previous >= 0xCA && previous <= 0xCE);
      const bool takesHandakuten = previous >= 0xCA && previous <= 0xCE;
      const bool voiced = (b == 0xDE && takesDakuten) || (b == 0xDF && takesHandakuten);
      score += voiced ? kVoicedMark : kHalfWidthKana;
      previous = b;
      ++i;
    } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
      previous = 0;
      if (i + 1 >= n) {
        score += kCut;
        break;
      }
      const unsigned t = p[i + 1];
      if (t < 0x40 || t == 0x7F || t > 0xFC) return kNoReading;
      if (b >= 0xF0) {
        score += kUndefined;  // user-defined rows
      } else {
        int row = static_cast<int>(b <= 0x9F ? b - 0x81 : b - 0xC1) * 2 + 1;
        int cell;
        if (t >= 0x9F) {
          ++row;
          cell = static_cast<int>(t) - 0x9E;
        } else {
          cell = static_cast<int>(t) - (t < 0x7F ? 0x3F : 0x40);
        }
        score += JisCost(row, cell);
      }
      i += 2;
    } else {
      return kNoReading;
    }
  }
  return score;
}

Score ReadEuc(Bytes p, std::size_t n) {
  Score score = 0;
  std::size_t i = 0;
  auto inRow = [](unsigned c) { return c >= 0xA1 && c <= 0xFE; };
  while (i < n) {
    const unsigned b = p[i];
    std::size_t length = 1;
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (b == 0x8E) {
      length = 2;  // half-width katakana
      if (i + 1 < n && (p[i + 1] < 0xA1 || p[i + 1] > 0xDF)) return kNoReading;
    } else if (b == 0x8F) {
      length = 3;  // JIS X 0212
      for (std::size_t k = 1; k < 3 && i + k < n; ++k) {
        if (!inRow(p[i + k])) return kNoReading;
      }
    } else if (inRow(b)) {
      length = 2;
      if (i + 1 < n && !inRow(p[i + 1])) return kNoReading;
    } else {
      return kNoReading;
    }
    if (i + length > n) {
      score += kCut;
    } else if (b == 0x8E) {
      score += kHalfWidthKana;
    } else if (b == 0x8F) {
      score += kRare;
    } else {
      score += JisCost(static_cast<int>(b) - 0xA0, static_cast<int>(p[i + 1]) - 0xA0);
    }
    i += length;
  }
  return score;
}

Score ReadGbk(Bytes p, std::size_t n) {
  Score score = 0;
  std::size_t i = 0;
  while (i < n) {
    const unsigned b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (b == 0x80 || b == 0xFF) return kNoReading;
    if (i + 1 >= n) {
      score += kCut;
      break;
    }
    const unsigned t = p[i + 1];
    if (t < 0x40 || t == 0x7F || t == 0xFF) return kNoReading;
    score += GbCost(b, t);
    i += 2;
  }
  return score;
}

// Whether the bytes read as the internal code with its Japanese region in
// use: every byte of 0x80 or above a lead byte from 0xA1 followed by a trail
// byte of the Japanese region (0x28 to 0x7E) or of the Chinese one (0xA1 to
// 0xFE), and at least a quarter of the pairs Japanese. Japanese text that
// Tavo saved in its own code reads so; Shift JIS Japanese does not (its
// hiragana and most kanji have lead bytes below 0xA1), and neither does
// EUC-JP (no trail byte below 0xA1).
bool ReadsAsKjddJapanese(Bytes p, std::size_t n) {
  std::size_t pairs = 0, japanese = 0;
  std::size_t i = 0;
  while (i < n) {
    const unsigned b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (b < 0xA1) return false;
    if (i + 1 >= n) break;  // cut at the end of the sample
    const unsigned t = p[i + 1];
    if (t >= 0x28 && t <= 0x7E) {
      ++japanese;
    } else if (t < 0xA1 || t > 0xFE) {
      return false;
    }
    ++pairs;
    i += 2;
  }
  return japanese > 0 && japanese * 4 >= pairs;
}

bool HasJisEscapes(Bytes p, std::size_t n) {
  bool escape = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] >= 0x80) return false;
    if (p[i] == 0x1B && i + 2 < n && p[i + 1] == '$' && (p[i + 2] == 'B' || p[i + 2] == '@')) {
      escape = true;
    }
  }
  return escape;
}

}  // namespace

std::int32_t DetectCoding(std::string_view bytes, std::int32_t fallback) {
  const auto* p = reinterpret_cast<Bytes>(bytes.data());
  const std::size_t n = bytes.size() < kDetectSampleBytes ? bytes.size() : kDetectSampleBytes;
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return kCodingUnicode;
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return kCodingUtf8;
  if (HasJisEscapes(p, n)) return kCodingJis;
  const Utf8Reading utf8 = ReadUtf8(p, n, bytes.size() > n);
  if (utf8.valid && !utf8.multiByte) return fallback;  // plain ASCII
  if (utf8.valid) return kCodingUtf8;
  if (ReadsAsKjddJapanese(p, n)) return kCodingKjdd;
  // The most plausible of the readings that hold; of equal ones the
  // fallback, else the first of EUC-JP, Shift JIS, GBK.
  const struct {
    std::int32_t coding;
    Score score;
  } readings[] = {
      {kCodingEuc, ReadEuc(p, n)},
      {kCodingShiftJis, ReadShiftJis(p, n)},
      {kCodingGbk, ReadGbk(p, n)},
  };
  std::int32_t best = fallback;
  Score bestScore = kNoReading;
  for (const auto& r : readings) {
    if (r.score == kNoReading) continue;
    if (r.score > bestScore || (r.score == bestScore && r.coding == fallback)) {
      best = r.coding;
      bestScore = r.score;
    }
  }
  return best;
}

std::int32_t DetectFileCoding(const std::string& path, std::int32_t fallback) {
  platform::FileSource file(path);
  if (!file.IsOpen()) return fallback;
  std::string sample(std::min(file.Length(), kDetectSampleBytes), '\0');
  std::size_t got = 0;
  while (got < sample.size()) {
    const std::size_t n = file.Read(sample.data() + got, sample.size() - got);
    if (n == 0) break;
    got += n;
  }
  sample.resize(got);
  return DetectCoding(sample, fallback);
}
