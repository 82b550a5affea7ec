// Telling which external coding a file's bytes are in, for opening a file
// whose coding the user does not know ("detect" in the Open dialog,
// `--coding detect` in the tools).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The coding of `bytes`, by these rules in order:
//   1. a byte order mark: FF FE UTF-16LE, EF BB BF UTF-8;
//   2. escapes of a JIS X 0208 run (ESC $ B, ESC $ @) and no byte of 0x80 or
//      above: JIS;
//   3. valid UTF-8 holding at least one multi-byte sequence: UTF-8;
//   4. the internal code's Japanese pairs (lead 0xA1 and above, trail 0x28
//      to 0x7E) among its Chinese ones, and no other byte of 0x80 or above:
//      KJDD, the code of Tavo's own documents;
//   5. of the readings as EUC-JP, Shift JIS and GBK that keep their coding's
//      byte rules, the most plausible one: each character counts by how
//      often such a character stands in text of that language (kana and
//      、。 in Japanese, the most frequent kanji and hanzi, JIS X 0208 level 1
//      and GB2312 level 1 before level 2, half-width katakana in Shift JIS,
//      undefined and user-defined pairs least). Of equal readings `fallback`
//      if it is one of them, else EUC-JP, then Shift JIS, then GBK;
//   6. otherwise `fallback` (plain ASCII, damaged text).
// Only the first kDetectSampleBytes bytes are looked at; a character cut at
// the end of the sample does not count against a coding.
std::int32_t DetectCoding(std::string_view bytes, std::int32_t fallback);

inline constexpr std::size_t kDetectSampleBytes = 1 << 20;

// DetectCoding of the first kDetectSampleBytes of the regular file `path`;
// `fallback` when it cannot be read.
std::int32_t DetectFileCoding(const std::string& path, std::int32_t fallback);

// The coding id that stands for "detect" where a coding is chosen: the
// tools' `--coding detect`, the Open dialog's choice.
inline constexpr std::int32_t kCodingDetect = -1;
