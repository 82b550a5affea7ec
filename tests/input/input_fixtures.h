// Small hand-made input-method tables for the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "input/input_method.h"
#include "tests/support/test_support.h"

namespace input_fixtures {

namespace fs = std::filesystem;

using Entries = std::vector<std::pair<std::string, std::string>>;

// A syllable table as stored: entries, the end mark, masked.
inline std::string SyllableFile(const Entries& entries, bool masked = true) {
  std::string out;
  for (const auto& [syllable, candidates] : entries) out += syllable + "\r\n" + candidates + "\r\n";
  out += '\x1A';
  if (masked) {
    CInputMethod::MaskBytes(reinterpret_cast<std::uint8_t*>(out.data()), out.size());
  }
  return out;
}

inline std::string Masked(std::string bytes) {
  CInputMethod::MaskBytes(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  return bytes;
}

using tavo_test::ReadFile;
using tavo_test::WriteFile;

// The full-width candidate line of a test table: for byte b the pair
// (0xA3, b + 0x80), e.g. "A" (0x41) gives A3 C1.
inline std::string FullWidthLine() {
  std::string line;
  for (int b = 0x20; b <= 0x7F; ++b) {
    line += '\xA3';
    line += static_cast<char>(b + 0x80);
  }
  return line;
}

// Japanese internal codes used by the tables below.
inline const std::string kKa = "\xA4\x47";      // か (row 4 cell 11)
inline const std::string kKataKa = "\xA5\x4E";  // カ (row 5 cell 11)
inline const std::string kKanji1 = "\xB1\x3A";  // 亜
inline const std::string kKanji2 = "\xB1\x3B";
inline const std::string kKanji3 = "\xB1\x3C";
inline const std::string kKanji4 = "\xB1\x3D";
inline const std::string kKanji5 = "\xB1\x3E";
inline const std::string kKanji6 = "\xB1\x3F";

// きゃ, か, き, ん, あ, ん: a longer spelling before a shorter one it begins.
inline constexpr char kRoma[] =
    "kya\xA4\x49\xA5\x28\r\n"
    "ka\xA4\x47\r\n"
    "ki\xA4\x49\r\n"
    "nn\xA5\x38\r\n"
    "a\xA4\x3E\r\n"
    "n\xA5\x38\r\n";

// Twelve GBK characters B0A1 .. B0AC: ten on the first page, two on the next.
inline std::string TwelveGbk() {
  std::string s;
  for (int i = 0; i < 12; ++i) s += std::string{'\xB0', static_cast<char>(0xA1 + i)};
  return s;
}

// A complete table directory: pinyin with NI (12 characters) and HAO,
// hanyin with KA (two kana, six kanji) and KAI (kanji only), a wbzx table and
// a roma table.
inline void WriteTables(const fs::path& dir) {
  const fs::path ime = dir / "IME&Fonts";
  WriteFile(ime / "pinyin",
            SyllableFile(
                {{"HAO", "\xBA\xC3\xBA\xC4"}, {"NI", TwelveGbk()}, {"ZZZZZZZ", FullWidthLine()}}));
  WriteFile(ime / "hanyin",
            SyllableFile({{"KA", kKa + kKataKa + kKanji1 + kKanji2 + kKanji3 + kKanji4},
                          {"KAI", kKanji1 + kKanji2 + kKanji3 + kKanji4 + kKanji5 + kKanji6},
                          {"ZZZZZZZ", FullWidthLine()}}));
  WriteFile(ime / "wbzx", Masked(std::string("A   \xB9\xA4\r\nAA  \xCA\xBD\r\n") + "\x1A"));
  WriteFile(ime / "roma", std::string(kRoma));
}

}  // namespace input_fixtures
