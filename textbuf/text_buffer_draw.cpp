// Drawing of CTextBuffer: lines, cells, the selection, repaint regions and
// the counterpart of an alignment record.
//
// The cell of line L, column C lies at x = (C - leftColumn) * 8,
// y = (L - topLine) * 22. Drawing a range byte by byte shows a double-byte
// character once both of its bytes are drawn, in the colours of its trail
// byte's cell. Nothing is drawn or invalidated while `dc` is null.
#include <algorithm>
#include <cstring>

#include "glyphs/glyph_fonts.h"
#include "platform/pane_window.h"
#include "textbuf/text_buffer.h"

namespace {

int Length(const char* text) {
  return static_cast<int>(strnlen(text, kLineBytes));
}

// A column of outside data brought into 0 .. kLineBytes.
int ClampColumn(long long column) {
  return static_cast<int>(std::clamp<long long>(column, 0, kLineBytes));
}

}  // namespace

// Column kLineBytes, right after a full line's text, is the cell of its line
// break. Every column after the string is drawn as a zero byte; `text` is
// read only up to its terminator.
void CTextBuffer::FillRange(int line, const char* text, int from, int to, platform::Colour ink,
                            platform::Colour paper) {
  if (dc == nullptr) return;
  from = std::max(from, 0);
  to = std::min(to, kLineBytes);
  const int length = Length(text);
  const int y = (line - topLine) * kCellHeight;
  const int shown = LastShownColumn();
  for (int c = from; c <= to; ++c) {
    // Past the pane's right edge nothing shows; a double-byte character
    // that starts on the edge is still drawn whole.
    if (c > shown && pendingLead == 0) break;
    const auto byte = static_cast<std::uint8_t>(c < length ? text[c] : 0);
    theFonts.DrawByte(dc, (c - leftColumn) * kCellWidth, y, byte, ink, paper);
  }
}

int CTextBuffer::LastShownColumn() const {
  // The view gives the page its width; until then every column counts.
  return pageColumns > 0 ? leftColumn + pageColumns + 1 : kLineBytes;
}

void CTextBuffer::FillSpaces(int line, int from, int to, platform::Colour ink,
                             platform::Colour paper) {
  if (dc == nullptr) return;
  from = std::max(from, 0);
  to = std::min({to, kLineBytes, LastShownColumn()});
  const int y = (line - topLine) * kCellHeight;
  for (int c = from; c <= to; ++c)
    theFonts.DrawByte(dc, (c - leftColumn) * kCellWidth, y, ' ', ink, paper);
}

void CTextBuffer::PaintString(int line, int column, const char* text, platform::Colour ink,
                              platform::Colour paper) {
  if (dc == nullptr) return;
  theFonts.DrawString(dc, (column - leftColumn) * kCellWidth, (line - topLine) * kCellHeight, text,
                      ink, paper);
}

void CTextBuffer::DrawAll(platform::Surface* surface) {
  dc = surface;
  if (bilingual == 1) {
    DrawCurrentLine(caretLine, current->Text());
  } else {
    DrawLine(caretLine, current->Text());
  }
  const int last = topLine + pageLines;
  int index = caretLine - 1;
  for (TextLine* line = current->prev; line != nullptr && index >= topLine; line = line->prev) {
    if (index <= last) DrawLine(index, line->Text());
    --index;
  }
  index = caretLine + 1;
  for (TextLine* line = current->next; line != nullptr && index <= last; line = line->next) {
    if (index >= topLine) DrawLine(index, line->Text());
    ++index;
  }
}

void CTextBuffer::DrawLine(int line, const char* text) {
  const int e = Length(text);
  if (hasSelection == 1 && line >= selStartLine && line <= selEndLine) {
    if (line > selStartLine && line < selEndLine) {
      FillRange(line, text, 0, e, kSelectedInk, kSelectedPaper);
    } else if (line == selStartLine && line == selEndLine) {
      FillRange(line, text, 0, selStartColumn - 1, kNormalInk, kNormalPaper);
      FillRange(line, text, selStartColumn, selEndColumn - 1, kSelectedInk, kSelectedPaper);
      FillRange(line, text, selEndColumn, kLineBytes - 1, kNormalInk, kNormalPaper);
    } else if (line == selStartLine) {
      FillRange(line, text, 0, selStartColumn - 1, kNormalInk, kNormalPaper);
      FillRange(line, text, selStartColumn, e, kSelectedInk, kSelectedPaper);
    } else {
      FillRange(line, text, 0, selEndColumn - 1, kSelectedInk, kSelectedPaper);
      FillRange(line, text, selEndColumn, kLineBytes - 1, kNormalInk, kNormalPaper);
    }
    return;
  }
  PaintString(line, 0, text, kNormalInk, kNormalPaper);
  // Takes off a selected line-break cell left by an earlier selection.
  FillSpaces(line, e, e, kNormalInk, kNormalPaper);
}

void CTextBuffer::DrawCurrentLine(int line, const char* text) {
  const int e = Length(text);
  constexpr int kEnd = kLineBytes - 1;
  if (hasSelection == 1 && line >= selStartLine && line <= selEndLine) {
    if (line > selStartLine && line < selEndLine) {
      FillRange(line, text, 0, e, kSelectedInk, kSelectedPaper);
      FillRange(line, text, e + 1, kEnd, kBandInk, kBandPaper);
    } else if (line == selStartLine && line == selEndLine) {
      FillRange(line, text, 0, selStartColumn - 1, kBandInk, kBandPaper);
      FillRange(line, text, selStartColumn, selEndColumn - 1, kSelectedInk, kSelectedPaper);
      FillRange(line, text, selEndColumn, kEnd, kBandInk, kBandPaper);
    } else if (line == selStartLine) {
      FillRange(line, text, 0, selStartColumn - 1, kBandInk, kBandPaper);
      FillRange(line, text, selStartColumn, e, kSelectedInk, kSelectedPaper);
      FillRange(line, text, e + 1, kEnd, kBandInk, kBandPaper);
    } else {
      FillRange(line, text, 0, selEndColumn - 1, kSelectedInk, kSelectedPaper);
      FillRange(line, text, selEndColumn, kEnd, kBandInk, kBandPaper);
    }
    return;
  }
  PaintString(line, 0, text, kBandInk, kBandPaper);
  FillSpaces(line, e, kEnd, kBandInk, kBandPaper);
}

void CTextBuffer::DrawPlainLine(int line, const char* text) {
  PaintString(line, 0, text, kNormalInk, kNormalPaper);
  FillSpaces(line, Length(text), kLineBytes - 1, kNormalInk, kNormalPaper);
}

void CTextBuffer::DrawCell(int line, int column, std::uint8_t byte) {
  if (dc == nullptr) return;
  const platform::Colour paper = bilingual == 1 ? kBandPaper : kNormalPaper;
  theFonts.DrawByte(dc, (column - leftColumn) * kCellWidth, (line - topLine) * kCellHeight, byte,
                    kNormalInk, paper);
}

void CTextBuffer::ClearSelection(platform::Surface* surface) {
  if (hasSelection != 1) return;
  dc = surface;
  hasSelection = 0;
  InvalidateCells(selStartLine, 0, selEndLine, kLineBytes - 1, false);
}

void CTextBuffer::SetSelection(platform::Surface* surface, CaretPair from, CaretPair to) {
  dc = surface;
  ClearSelection(dc);
  // Positions outside the text are brought onto it: a line into the list, a
  // column onto a character boundary of that line.
  from = ClampPosition(from);
  to = ClampPosition(to);
  selStartLine = from.line;
  selStartColumn = from.column;
  selEndLine = to.line;
  selEndColumn = to.column;
  if (from == to) return;
  if (selEndLine < selStartLine) {
    std::swap(selStartLine, selEndLine);
    std::swap(selStartColumn, selEndColumn);
  } else if (selEndLine == selStartLine && selEndColumn < selStartColumn) {
    std::swap(selStartColumn, selEndColumn);
  }
  hasSelection = 1;
  InvalidateCells(selStartLine, 0, selEndLine, kLineBytes - 1, false);
  if (dc != nullptr && dc->Window() != nullptr) dc->Window()->RepaintNow();
}

CaretPair CTextBuffer::ClampPosition(CaretPair position) const {
  const int wanted = std::max(position.line, 0);
  TextLine* line = current;
  int index = caretLine;
  while (index < wanted && line->next != nullptr) {
    line = line->next;
    ++index;
  }
  while (index > wanted && line->prev != nullptr) {
    line = line->prev;
    --index;
  }
  const int want = std::max(position.column, 0);
  const int length = Length(line->Text());
  int column = 0;
  while (column < want && column < length) {
    column += static_cast<std::uint8_t>(line->Text()[column]) >= 0x80 ? 2 : 1;
  }
  return {index, std::min(column, length)};
}

void CTextBuffer::InvalidateFromCaret(bool erase) {
  if (dc == nullptr || dc->Window() == nullptr) return;
  dc->Window()->Invalidate({0, (caretLine - topLine) * kCellHeight,
                            pageColumns * kCellWidth + kCellWidth, (pageLines + 1) * kCellHeight},
                           erase);
}

void CTextBuffer::InvalidateCells(int firstLine, int firstColumn, int lastLine, int lastColumn,
                                  bool erase) {
  if (dc == nullptr || dc->Window() == nullptr) return;
  // Lines below the page (the last one may show in part) are not on the
  // window: a long insertion asks for each of its bytes.
  if (firstLine > topLine + pageLines) return;
  dc->Window()->Invalidate(
      {(firstColumn - leftColumn) * kCellWidth, (firstLine - topLine) * kCellHeight,
       (lastColumn - leftColumn) * kCellWidth + kCellWidth, (lastLine - topLine + 1) * kCellHeight},
      erase);
}

void CTextBuffer::ShowCounterpart(platform::Surface* surface, const AlignRecord* record) {
  dc = surface;
  DrawCurrentLine(caretLine, current->Text());
  if (record == nullptr) return;
  // The record comes from the other buffer (or a map file): its stretches are
  // drawn and selected only as far as they lie on this line.
  const char* text = current->Text();
  const int start = ClampColumn(record->peerStart);
  const int end = ClampColumn(static_cast<long long>(record->peerStart) + record->peerLength);
  const int start2 = ClampColumn(record->peerStart2);
  const int end2 = ClampColumn(static_cast<long long>(record->peerStart2) + record->peerLength2);
  FillRange(caretLine, text, start, end - 1, kSelectedInk, kSelectedPaper);
  FillRange(caretLine, text, start2, end2 - 1, kSelectedInk, kSelectedPaper);
  const CaretPair from = ClampPosition({caretLine, start});
  const CaretPair to = ClampPosition({caretLine, end});
  hasSelection = from.column < to.column ? 1 : 0;
  selStartLine = selEndLine = caretLine;
  selStartColumn = from.column;
  selEndColumn = to.column;
}
