// Painting internal-code text glyph by glyph from the fonts of CGlyphFonts.
#include <algorithm>

#include "glyphs/glyph_fonts.h"
#include "platform/pane_window.h"

namespace {

// Used for printing only, white as ink and black as paper; the screen methods take their colours
// from the caller.
constexpr platform::Colour kWhite = 0xFFFFFF;
constexpr platform::Colour kBlack = 0x000000;

}  // namespace

// Paints whatever screenCellBits_ holds, so the caller fills the glyph rows first. Rows are 2
// bytes apart for both widths; a width of 8 shows just the first byte of each.
void CGlyphFonts::PaintScreenCell(platform::Surface* surface, int x, int y, int width,
                                  platform::Colour ink, platform::Colour paper) {
  platform::PaneWindow* window = surface->Window();
  if (window) window->HideCaret();
  surface->PaintBits(x, y, width, kCellHeight, screenCellBits_.data(), 2, ink, paper);
  if (window) window->ShowCaret();
}

void CGlyphFonts::DrawWideGlyph(platform::Surface* surface, int x, int y, std::uint8_t lead,
                                std::uint8_t trail, platform::Colour ink, platform::Colour paper) {
  if (status != 1 || !surface) return;
  if (!surface->RectVisible(platform::Rect{x, y, x + 16, y + kCellHeight})) return;
  const std::uint8_t* glyph = ScreenWideGlyph(lead, trail);
  // The 32 glyph bytes go to bytes 6 to 37 of the 44-byte cell, which are rows 3 to 18.
  std::copy(glyph, glyph + 32, screenCellBits_.begin() + kGlyphTopRow * 2);
  PaintScreenCell(surface, x, y, 16, ink, paper);
}

void CGlyphFonts::DrawNarrowGlyph(platform::Surface* surface, int x, int y, std::uint8_t code,
                                  platform::Colour ink, platform::Colour paper) {
  if (status != 1 || !surface) return;
  if (!surface->RectVisible(platform::Rect{x, y, x + kColumnWidth, y + kCellHeight})) return;
  // Only the first byte of each row is written; the second is not shown.
  const std::uint8_t* glyph = ScreenNarrowGlyph(code);
  for (int row = 0; row < 16; ++row) screenCellBits_[(kGlyphTopRow + row) * 2] = glyph[row];
  PaintScreenCell(surface, x, y, kColumnWidth, ink, paper);
}

void CGlyphFonts::DrawByte(platform::Surface* surface, int x, int y, std::uint8_t byte,
                           platform::Colour ink, platform::Colour paper) {
  // This test must come before the one for 0x80: in B0 A1 the trail byte would otherwise be taken
  // for a new lead. Whatever byte follows a lead completes the pair, even one below 0x80, as in A1
  // 28.
  if (pendingLead != 0) {
    const std::uint8_t lead = pendingLead;
    // Cleared before drawing, so the lead is used up even when DrawWideGlyph returns without
    // painting.
    pendingLead = 0;
    DrawWideGlyph(surface, x - kColumnWidth, y, lead, byte, ink, paper);
  } else if (byte >= 0x80) {
    pendingLead = byte;
  } else {
    DrawNarrowGlyph(surface, x, y, byte, ink, paper);
  }
}

void CGlyphFonts::DrawString(platform::Surface* surface, int x, int y, const char* text,
                             platform::Colour ink, platform::Colour paper) {
  if (!text) return;
  const auto* p = reinterpret_cast<const std::uint8_t*>(text);
  while (*p != 0) {
    if (*p >= 0x80) {
      DrawWideGlyph(surface, x, y, p[0], p[1], ink, paper);
      x += 16;
      // Stepping on by 2 here would pass the terminator and read beyond the text.
      if (p[1] == 0) break;
      p += 2;
    } else {
      DrawNarrowGlyph(surface, x, y, *p, ink, paper);
      x += kColumnWidth;
      ++p;
    }
  }
}

// The printer cell holds the complement of the glyph and is painted with its
// 1 bits white and its 0 bits black: black ink on white paper.
void CGlyphFonts::PrintWideGlyph(platform::Surface* surface, int x, int y, std::uint8_t lead,
                                 std::uint8_t trail) {
  if (status != 1 || !surface) return;
  const std::uint8_t* glyph = PrinterWideGlyph(lead, trail);
  // Glyph rows are 3 bytes and cell rows 4, so glyph bytes 3 to 5 go to cell bytes 4 to 6. The
  // fourth byte lies outside the 24 painted columns.
  for (int row = 0; row < kPrintCellHeight; ++row) {
    for (int b = 0; b < 3; ++b) {
      printerCellBits_[row * 4 + b] = static_cast<std::uint8_t>(~glyph[row * 3 + b]);
    }
  }
  surface->PaintBits(x, y, kPrintWideWidth, kPrintCellHeight, printerCellBits_.data(), 4, kWhite,
                     kBlack);
}

void CGlyphFonts::PrintNarrowGlyph(platform::Surface* surface, int x, int y, std::uint8_t code) {
  if (status != 1 || !surface) return;
  // PrintString still advances by 12 after this return, so a space leaves a gap with the paper
  // untouched.
  if (code == 0x20) return;
  const std::uint8_t* glyph = PrinterNarrowGlyph(code);
  for (int row = 0; row < kPrintCellHeight; ++row) {
    // Of the 16 bits copied per row the painted width takes 12. The third byte may still hold part
    // of an earlier wide glyph, but it starts at column 16 and is not painted.
    printerCellBits_[row * 4] = static_cast<std::uint8_t>(~glyph[row * 2]);
    printerCellBits_[row * 4 + 1] = static_cast<std::uint8_t>(~glyph[row * 2 + 1]);
  }
  surface->PaintBits(x, y, kPrintNarrowWidth, kPrintCellHeight, printerCellBits_.data(), 4, kWhite,
                     kBlack);
}

void CGlyphFonts::PrintString(platform::Surface* surface, int x, int y, const char* text) {
  if (!text) return;
  const auto* p = reinterpret_cast<const std::uint8_t*>(text);
  // For the bytes 41 B0 A1 42 the characters are printed at x, x + 12 and x + 36.
  while (*p != 0) {
    if (*p >= 0x80) {
      PrintWideGlyph(surface, x, y, p[0], p[1]);
      x += kPrintWideWidth;
      if (p[1] == 0) break;
      p += 2;
    } else {
      PrintNarrowGlyph(surface, x, y, *p);
      x += kPrintNarrowWidth;
      ++p;
    }
  }
}
