// The bitmap fonts and the painting of internal-code text from them.
//
// Every character on the screen and on paper is painted from six bitmap font
// files of the installation directory ("IME&Fonts/kan16x16" and so on). Each
// is a bare array of glyph images: glyph n begins at byte n x (bytes per
// glyph); rows run top to bottom, bytes left to right, the most significant
// bit is the leftmost pixel and a 1 bit is ink.
//
// Glyph index of an internal-code character (L, T: lead and trail byte):
//   single byte b, screen      char8x16   b
//   single byte b, printer     chr12x24   b (only the first 12 of 16 bits shown)
//   T >= 0x80, screen/printer  gbk16x16 / gbk24x24   (L - 0x80) * 192 + (T - 0x40)
//   T <  0x80, screen/printer  kan16x16 / kan24x24   (L - 0xA1) * 87 + (T - 0x28)
// A negative index selects glyph 0 of the same file. E.g. A1 28 is kan glyph
// 0, A2 30 kan glyph 95, B0 A1 gbk glyph 9313.
//
// Screen geometry: a column is 8 pixels, a line 22; a glyph's 16 rows go to
// rows 3 to 18 of its cell, so 3 rows of paper lie above and below each
// character. Printer geometry: 12 units per single-byte character, 24 per
// double-byte character, cells 24 high.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "glyphs/cell_size.h"
#include "platform/surface.h"

// The lead byte that DrawByte keeps waiting for its trail byte; 0 when none
// waits. One for the whole process, shared by every caller and never reset
// between calls: a lead byte left by one caller pairs with the next byte any
// caller draws with DrawByte.
extern std::uint8_t pendingLead;

class CGlyphFonts {
 public:
  // One font file: its name under the installation directory, its glyph
  // size and the number of bytes read from it.
  struct FontFile {
    const char* name;
    int bytesPerGlyph;
    std::size_t size;
  };

  static constexpr std::size_t kKan16Size = 8836 * 32;   // 94 x 94 glyphs, 282,752 bytes
  static constexpr std::size_t kGbk16Size = 24576 * 32;  // 128 x 192 glyphs, 786,432 bytes
  static constexpr std::size_t kChar8Size = 256 * 16;    // 4,096 bytes
  static constexpr std::size_t kGbk24Size = 24576 * 72;  // 1,769,472 bytes
  static constexpr std::size_t kKan24Size = 8836 * 72;   // 636,192 bytes
  static constexpr std::size_t kChr12Size = 128 * 48;    // 6,144 bytes

  // The files in the order LoadFonts reads them.
  static constexpr std::array<FontFile, 6> kFiles = {{
      {"IME&Fonts/kan16x16", 32, kKan16Size},
      {"IME&Fonts/gbk16x16", 32, kGbk16Size},
      {"IME&Fonts/char8x16", 16, kChar8Size},
      {"IME&Fonts/gbk24x24", 72, kGbk24Size},
      {"IME&Fonts/kan24x24", 72, kKan24Size},
      {"IME&Fonts/chr12x24", 48, kChr12Size},
  }};

  static constexpr int kCellHeight = ::kCellHeight;  // screen line height in pixels
  static constexpr int kColumnWidth = ::kCellWidth;  // screen column width in pixels
  static constexpr int kGlyphTopRow = 3;             // first cell row of a screen glyph
  static constexpr int kPrintCellHeight = 24;
  static constexpr int kPrintNarrowWidth = 12;
  static constexpr int kPrintWideWidth = 24;

  CGlyphFonts() = default;
  CGlyphFonts(const CGlyphFonts&) = delete;
  CGlyphFonts& operator=(const CGlyphFonts&) = delete;

  // 1 when all six files were read; -1 when one could not be read; 0 before
  // loading. Drawing does nothing unless it is 1.
  std::int32_t status = 0;

  // Reads the six files from the installation directory (GetInstallPath)
  // and sets `status` to the result: 1 loaded, -1 when a file cannot be
  // opened or read. Loading stops at the first such file. A file shorter than
  // its listed size fills the front of its image and leaves the rest blank;
  // bytes beyond the listed size are not read.
  int LoadFonts();
  // The same from another directory (tests, tools with --data).
  int LoadFontsFrom(std::string_view directory);
  // Forgets the fonts: status 0 and blank images.
  void UnloadFonts();
  // The path of the file that stopped the last load, or "" after a full load.
  const std::string& MissingFile() const { return missingFile_; }

  // Glyph lookups by the rules above; each returns the glyph's first byte.
  const std::uint8_t* ScreenWideGlyph(std::uint8_t lead, std::uint8_t trail) const;
  const std::uint8_t* ScreenNarrowGlyph(std::uint8_t code) const;
  const std::uint8_t* PrinterWideGlyph(std::uint8_t lead, std::uint8_t trail) const;
  const std::uint8_t* PrinterNarrowGlyph(std::uint8_t code) const;

  // Screen operations. Each paints a 16 x 22 (wide) or 8 x 22 (narrow) cell
  // with its top-left corner at (x, y): glyph bits in `ink`, all else in
  // `paper`. A cell that is not visible on the surface costs nothing; around
  // a visible cell the caret of the surface's window is hidden and shown.
  void DrawWideGlyph(platform::Surface* surface, int x, int y, std::uint8_t lead,
                     std::uint8_t trail, platform::Colour ink, platform::Colour paper);
  void DrawNarrowGlyph(platform::Surface* surface, int x, int y, std::uint8_t code,
                       platform::Colour ink, platform::Colour paper);
  // Draws text one byte position at a time, x advancing by 8 per byte: a
  // lead byte waits in `pendingLead` and is drawn with the next byte as one
  // wide glyph at x - 8, in the colours given with that byte.
  void DrawByte(platform::Surface* surface, int x, int y, std::uint8_t byte, platform::Colour ink,
                platform::Colour paper);
  // Draws zero-terminated internal-code text from (x, y); a null text draws
  // nothing. A lead byte directly before the terminator is drawn with a
  // trail byte of 0. Leaves `pendingLead` alone.
  void DrawString(platform::Surface* surface, int x, int y, const char* text, platform::Colour ink,
                  platform::Colour paper);

  // Printer operations: black on white, no visibility test, no caret.
  // A wide cell is 24 x 24, a narrow one 12 x 24; a space paints nothing.
  void PrintWideGlyph(platform::Surface* surface, int x, int y, std::uint8_t lead,
                      std::uint8_t trail);
  void PrintNarrowGlyph(platform::Surface* surface, int x, int y, std::uint8_t code);
  // Prints zero-terminated text from (x, y), advancing 24 per double-byte and
  // 12 per single-byte character; a lead byte directly before the terminator
  // is printed with a trail byte of 0.
  void PrintString(platform::Surface* surface, int x, int y, const char* text);

  // The cell images as they were last painted: 22 rows of 2 bytes for the
  // screen, 24 rows of 4 bytes for the printer (the printer cell holds the
  // complement of the glyph, painted white on black).
  const std::uint8_t* ScreenCellBits() const { return screenCellBits_.data(); }
  const std::uint8_t* PrinterCellBits() const { return printerCellBits_.data(); }

 private:
  bool ReadFontFile(const std::string& directory, const FontFile& file, std::uint8_t* image);
  void PaintScreenCell(platform::Surface* surface, int x, int y, int width, platform::Colour ink,
                       platform::Colour paper);

  std::array<std::uint8_t, kGbk16Size> gbk16x16_{};
  std::array<std::uint8_t, kChar8Size> char8x16_{};
  std::array<std::uint8_t, kKan16Size> kan16x16_{};
  std::array<std::uint8_t, kGbk24Size> gbk24x24_{};
  std::array<std::uint8_t, kKan24Size> kan24x24_{};
  std::array<std::uint8_t, kChr12Size> chr12x24_{};
  // Rows 0-2 and 19-21 of the screen cell are never written and stay 0.
  std::array<std::uint8_t, 22 * 2> screenCellBits_{};
  std::array<std::uint8_t, 24 * 4> printerCellBits_{};
  std::string missingFile_;
};

// The process-wide fonts: constructed empty, loaded at the start of the
// program right after the code tables.
extern CGlyphFonts theFonts;
