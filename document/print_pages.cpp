/*
 * Printing takes two steps: CountPages copies both texts and fixes the lines per page, then
 * PrintPage turns a page number into line indexes of those copies. Until CountPages has run, the
 * lines per page are 0 and PrintPage draws nothing. Text lines and page number go through one
 * helper that cuts them at the visible edge.
 */
#include "document/print_pages.h"

#include <cstdint>
#include <cstdio>

#include "glyphs/glyph_fonts.h"
#include "textbuf/text_buffer.h"

namespace {

using namespace print_layout;

// Prints `text` at (x, y) up to the first character whose cell the surface
// shows no part of.
void PrintVisible(platform::Surface* surface, int x, int y, const std::string& text) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.c_str());
  std::size_t end = 0;
  int left = x;
  while (p[end] != 0) {
    const bool wide = p[end] >= 0x80;
    const int width = wide ? CGlyphFonts::kPrintWideWidth : CGlyphFonts::kPrintNarrowWidth;
    if (!surface->RectVisible({left, y, left + width, y + CGlyphFonts::kPrintCellHeight})) break;
    left += width;
    // A lead byte right before the terminator counts as one byte, so the loop cannot step over the
    // zero.
    end += wide && p[end + 1] != 0 ? 2 : 1;
  }
  if (end == text.size()) {
    theFonts.PrintString(surface, x, y, text.c_str());
  } else {
    theFonts.PrintString(surface, x, y, text.substr(0, end).c_str());
  }
}

}  // namespace

int CPrintPages::CountPages(const CTextBuffer& source, const CTextBuffer& target, int bilingual,
                            int row, int height) {
  lines_[0] = source.LineTexts();
  lines_[1] = target.LineTexts();
  bilingual_ = bilingual == 1 ? 1 : 0;
  int lines = height / kLinePitch - kLinesReserved;
  // A page shorter than one line (one pair of three pitches) holds one.
  if (bilingual_ == 1) {
    if (lines / 3 < 1) lines = 3;
    // Division rounds down, so one is added: 40 source lines at 18 pairs give 40 / 18 + 1 = 3
    // pages, and no lines give one.
    pageCount_ = static_cast<int>(lines_[0].size()) / (lines / 3) + 1;
  } else {
    if (lines < 1) lines = 1;
    pageCount_ = static_cast<int>(lines_[row == 1 ? 1 : 0].size()) / lines + 1;
  }
  linesPerPage_ = lines;
  return pageCount_;
}

void CPrintPages::PrintPage(platform::Surface* surface, int row, int page) const {
  if (surface == nullptr || linesPerPage_ < 1 || page < 1) return;
  const int lines = linesPerPage_;
  auto print = [surface](const std::vector<std::string>& text, std::size_t index, int y) {
    // Past its end a text prints nothing, so the shorter of two texts leaves gaps while the other
    // keeps its positions.
    if (index < text.size()) PrintVisible(surface, kLeft, y, text[index]);
  };
  if (bilingual_ == 1) {
    const int pairs = lines / 3;
    for (int i = 0; i < pairs; ++i) {
      const std::size_t m = static_cast<std::size_t>(page - 1) * pairs + i;
      print(lines_[0], m, kFirstLine + kPairPitch * i);
      print(lines_[1], m, kFirstLine + kLinePitch + kPairPitch * i);
    }
  } else {
    const std::vector<std::string>& text = lines_[row == 1 ? 1 : 0];
    for (int k = 0; k < lines; ++k) {
      print(text, static_cast<std::size_t>(page - 1) * lines + k, kFirstLine + kLinePitch * k);
    }
  }
  char number[32];
  std::snprintf(number, sizeof number, kPageNumberFormat, page);
  PrintVisible(surface, kLeft, kLinePitch * lines + kPageNumberBelow, number);
}
