// Font files for tests: every glyph carries its own file tag and glyph
// number in its first rows, so a painted cell tells which glyph of which file
// it shows.
//   16 x 16 glyph n of file t: row 0 = n (16 bits), row 1 = t << 8
//   8 x 16:                    row 0 = n & 0xFF, row 1 = t
//   24 x 24:                   row 0 = n (16 bits), then t (8 bits)
//   12 x 24 (stored 16 wide):  row 0 = n (8 bits), then t (4 bits), then 0xF
//                              in the 4 bits that are never shown
// All other bytes follow a pattern of n, t and the byte's position.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "glyphs/glyph_fonts.h"
#include "platform/image_surface.h"
#include "tests/support/files.h"

namespace test_fonts {

enum Tag : int { kKan16 = 1, kGbk16 = 2, kChar8 = 3, kGbk24 = 4, kKan24 = 5, kChr12 = 6 };

// Tag of CGlyphFonts::kFiles[i].
inline int TagOfFile(std::size_t i) {
  static constexpr int kTags[] = {kKan16, kGbk16, kChar8, kGbk24, kKan24, kChr12};
  return kTags[i];
}

inline int BytesPerGlyph(int tag) {
  switch (tag) {
    case kChar8:
      return 16;
    case kGbk24:
    case kKan24:
      return 72;
    case kChr12:
      return 48;
    default:
      return 32;
  }
}

// The bytes of glyph n of the file with `tag`.
inline std::vector<std::uint8_t> Glyph(int tag, int n) {
  const int size = BytesPerGlyph(tag);
  std::vector<std::uint8_t> g(size);
  for (int k = 0; k < size; ++k) g[k] = static_cast<std::uint8_t>(n * 31 + k * 17 + tag * 5);
  switch (tag) {
    case kChar8:
      g[0] = static_cast<std::uint8_t>(n);
      g[1] = static_cast<std::uint8_t>(tag);
      break;
    case kGbk24:
    case kKan24:
      g[0] = static_cast<std::uint8_t>(n >> 8);
      g[1] = static_cast<std::uint8_t>(n);
      g[2] = static_cast<std::uint8_t>(tag);
      break;
    case kChr12:
      g[0] = static_cast<std::uint8_t>(n);
      g[1] = static_cast<std::uint8_t>(tag << 4 | 0x0F);
      for (int row = 1; row < 24; ++row) g[row * 2 + 1] |= 0x0F;
      break;
    default:
      g[0] = static_cast<std::uint8_t>(n >> 8);
      g[1] = static_cast<std::uint8_t>(n);
      g[2] = static_cast<std::uint8_t>(tag);
      g[3] = 0;
      break;
  }
  return g;
}

// The contents of a whole file; `size` may differ from the listed size.
inline std::string FileContents(int tag, std::size_t size) {
  const int per = BytesPerGlyph(tag);
  std::string data;
  data.reserve(size + per);
  for (int n = 0; data.size() < size; ++n) {
    std::vector<std::uint8_t> g = Glyph(tag, n);
    data.append(reinterpret_cast<const char*>(g.data()), g.size());
  }
  data.resize(size);
  return data;
}

using tavo_test::WriteFile;

// Writes all six files at their listed sizes under `dir`/IME&Fonts.
inline void WriteAll(const std::filesystem::path& dir) {
  for (std::size_t i = 0; i < CGlyphFonts::kFiles.size(); ++i) {
    WriteFile(dir / CGlyphFonts::kFiles[i].name,
              FileContents(TagOfFile(i), CGlyphFonts::kFiles[i].size));
  }
}

// Reads `bits` pixels of row y from x as a number, a pixel of colour `ink`
// being a 1 bit, the leftmost pixel the most significant.
inline int ReadBits(const platform::ImageSurface& s, int x, int y, int bits, platform::Colour ink) {
  int v = 0;
  for (int i = 0; i < bits; ++i) v = v << 1 | (s.Pixel(x + i, y) == ink ? 1 : 0);
  return v;
}

struct Seen {
  int tag;
  int glyph;
  friend bool operator==(const Seen&, const Seen&) = default;
};

// Which glyph the screen cell at (x, y) shows.
inline Seen ReadScreenCell(const platform::ImageSurface& s, int x, int y, bool wide,
                           platform::Colour ink) {
  const int top = y + CGlyphFonts::kGlyphTopRow;
  if (wide) return Seen{ReadBits(s, x, top + 1, 8, ink), ReadBits(s, x, top, 16, ink)};
  return Seen{ReadBits(s, x, top + 1, 8, ink), ReadBits(s, x, top, 8, ink)};
}

// Which glyph the printer cell at (x, y) shows (ink black).
inline Seen ReadPrinterCell(const platform::ImageSurface& s, int x, int y, bool wide) {
  if (wide) return Seen{ReadBits(s, x + 16, y, 8, 0), ReadBits(s, x, y, 16, 0)};
  return Seen{ReadBits(s, x + 8, y, 4, 0), ReadBits(s, x, y, 8, 0)};
}

// Tiny fonts written into a fresh folder and loaded into `theFonts` for the
// life of the object; `pendingLead` starts and ends at 0.
class LoadedTinyFonts {
 public:
  LoadedTinyFonts() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavo-fonts-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    WriteAll(dir_);
    status_ = theFonts.LoadFontsFrom(dir_.string());
    pendingLead = 0;
  }
  ~LoadedTinyFonts() {
    theFonts.UnloadFonts();
    pendingLead = 0;
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  LoadedTinyFonts(const LoadedTinyFonts&) = delete;
  LoadedTinyFonts& operator=(const LoadedTinyFonts&) = delete;
  // True when the fonts loaded.
  bool Loaded() const { return status_ == 1; }

 private:
  std::filesystem::path dir_;
  int status_ = 0;
};

}  // namespace test_fonts
