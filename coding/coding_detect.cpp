#include "coding/coding_detect.h"

#include <algorithm>

#include "coding/code_tables.h"
#include "platform/byte_stream.h"

namespace {

using Bytes = const unsigned char*;

// Whether the bytes read as UTF-8, and whether any sequence was multi-byte.
struct Utf8Reading {
  bool valid = true;
  bool multiByte = false;
};

Utf8Reading ReadUtf8(Bytes p, std::size_t n) {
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
        r.multiByte = true;  // cut at the end of the sample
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

// Whether the bytes read as Shift JIS, and how many half-width katakana
// and double-byte characters that reading has.
struct ShiftJisReading {
  bool valid = true;
  std::size_t halfWidthKana = 0;
  std::size_t pairs = 0;
};

ShiftJisReading ReadShiftJis(Bytes p, std::size_t n) {
  ShiftJisReading r;
  std::size_t i = 0;
  while (i < n) {
    const unsigned b = p[i];
    if (b < 0x80) {
      ++i;
    } else if (b >= 0xA1 && b <= 0xDF) {
      ++r.halfWidthKana;
      ++i;
    } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
      if (i + 1 >= n) break;  // cut at the end of the sample
      const unsigned t = p[i + 1];
      if (t < 0x40 || t == 0x7F || t > 0xFC) {
        r.valid = false;
        return r;
      }
      ++r.pairs;
      i += 2;
    } else {
      r.valid = false;
      return r;
    }
  }
  return r;
}

bool ReadsAsEuc(Bytes p, std::size_t n) {
  std::size_t i = 0;
  auto inRow = [](unsigned c) { return c >= 0xA1 && c <= 0xFE; };
  while (i < n) {
    const unsigned b = p[i];
    std::size_t length = 1;
    if (b < 0x80) {
      length = 1;
    } else if (b == 0x8E) {
      length = 2;  // half-width katakana
      if (i + 1 < n && (p[i + 1] < 0xA1 || p[i + 1] > 0xDF)) return false;
    } else if (b == 0x8F) {
      length = 3;  // JIS X 0212
      for (std::size_t k = 1; k < 3 && i + k < n; ++k) {
        if (!inRow(p[i + k])) return false;
      }
    } else if (inRow(b)) {
      length = 2;
      if (i + 1 < n && !inRow(p[i + 1])) return false;
    } else {
      return false;
    }
    i += length;
  }
  return true;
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
  const Utf8Reading utf8 = ReadUtf8(p, n);
  if (utf8.valid && !utf8.multiByte) return fallback;  // plain ASCII
  if (utf8.valid) return kCodingUtf8;
  if (ReadsAsKjddJapanese(p, n)) return kCodingKjdd;
  const ShiftJisReading sjis = ReadShiftJis(p, n);
  const bool euc = ReadsAsEuc(p, n);
  if (sjis.valid && euc) return sjis.halfWidthKana > sjis.pairs ? kCodingEuc : kCodingShiftJis;
  if (sjis.valid) return kCodingShiftJis;
  if (euc) return kCodingEuc;
  return fallback;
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
