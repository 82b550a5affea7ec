// The composition line: 83 columns of internal-code text, kept in the
// window's `line` and drawn through the glyph fonts, ink 0x000000 on paper
// 0xF0F0F0. Column c occupies pixels 8c to 8c + 7; the line is drawn at y = 0.
#include <cstring>

#include "glyphs/glyph_fonts.h"
#include "input/input_method.h"

namespace {

platform::Surface* SurfaceOf(CompositionWindow* window) {
  return window != nullptr ? window->LineSurface() : nullptr;
}

}  // namespace

void CompositionWindow::PaintLine(platform::Surface& surface) const {
  theFonts.DrawString(&surface, 0, 0, reinterpret_cast<const char*>(line), kLineInk, kLinePaper);
}

void CInputMethod::AttachWindow(CompositionWindow* w) {
  window = w;
  if (window == nullptr) return;
  window->line[0] = 0;
  window->line[kLineColumns] = 0;
  column = 0;
  ClearFrom(0);
}

void CInputMethod::PutByte(std::uint8_t b) {
  if (column < 0 || column >= kLineColumns) return;
  if (drawLead != 0) {
    const std::uint8_t lead = drawLead;
    drawLead = 0;
    if (column == kLineColumns - 1) return;  // the character does not fit
    if (window != nullptr) {
      const char pair[3] = {static_cast<char>(lead), static_cast<char>(b), 0};
      if (platform::Surface* surface = SurfaceOf(window)) {
        theFonts.DrawString(surface, 8 * column, 0, pair, kLineInk, kLinePaper);
      }
      window->line[column] = lead;
      window->line[column + 1] = b;
    }
    column += 2;
    return;
  }
  if (b >= 0x80) {
    drawLead = b;
    return;
  }
  if (window != nullptr) {
    if (platform::Surface* surface = SurfaceOf(window)) {
      theFonts.DrawByte(surface, 8 * column, 0, b, kLineInk, kLinePaper);
    }
    window->line[column] = b;
  }
  ++column;
}

void CInputMethod::PutString(const char* s) {
  for (; *s != 0; ++s) PutByte(static_cast<std::uint8_t>(*s));
}

void CInputMethod::ClearFrom(int c) {
  if (window == nullptr) return;
  if (c < 0) c = 0;
  if (c < kLineColumns) std::memset(window->line + c, ' ', kLineColumns - c);
  window->line[kLineColumns] = 0;
  if (platform::Surface* surface = SurfaceOf(window)) {
    const int from = c < kLineColumns ? c : kLineColumns;
    theFonts.DrawString(surface, 8 * from, 0, reinterpret_cast<const char*>(window->line + from),
                        kLineInk, kLinePaper);
  }
}
