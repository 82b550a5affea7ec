// The printed pages of a document, in units of 1/168 inch on the printer
// surface (a double-byte character 24 wide, a single-byte one 12, a glyph 24
// high, the line pitch 28).
//
// A page holds L = (printable height) / 28 - 5 lines of one buffer from
// x 48, the first at y 56, and its number "Page n" at y 28 x L + 112; in
// bilingual display it holds L / 3 pairs instead, pair i with its source
// line at y 56 + 84 x i and its target line 28 below. E.g. a printable
// height of 1680 units (10 inches) gives 55 lines and the number at 1652, or
// 18 pairs with the last target line at 1512. A page too short for one line
// (one pair) still prints one, so that every text has a page count.
//
// A job prints what the buffers held when it began: CountPages takes a copy
// of both texts, and PrintPage prints from that copy while the panes go on
// changing (a translation run places its lines during a job).
#pragma once

#include <string>
#include <vector>

#include "platform/surface.h"

class CTextBuffer;

namespace print_layout {

inline constexpr int kUnitsPerInch = 168;
inline constexpr int kLeft = 48;
inline constexpr int kFirstLine = 56;
inline constexpr int kLinePitch = 28;
inline constexpr int kPairPitch = 84;
inline constexpr int kLinesReserved = 5;      // L = height / 28 - 5
inline constexpr int kPageNumberBelow = 112;  // "Page n" at 28 x L + 112
inline constexpr char kPageNumberFormat[] = "Page %d";

}  // namespace print_layout

class CPrintPages {
 public:
  // Copies the texts of the source and target buffer and the display mode,
  // sets the lines per page for a printable `height` and returns the number
  // of pages of buffer `row` (of the source text in bilingual display).
  int CountPages(const CTextBuffer& source, const CTextBuffer& target, int bilingual, int row,
                 int height);
  // L of the last CountPages: at least 1, and at least 3 in bilingual display.
  int LinesPerPage() const { return linesPerPage_; }
  int PageCount() const { return pageCount_; }
  // Draws page `page` (from 1) of the copied texts. A line runs from column 0
  // and stops at the first character that the surface shows no part of: the
  // printable width cuts it.
  void PrintPage(platform::Surface* surface, int row, int page) const;

 private:
  std::vector<std::string> lines_[2];
  int bilingual_ = 0;
  int linesPerPage_ = 0;
  int pageCount_ = 0;
};
