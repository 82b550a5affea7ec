// Caret movement of CTextBuffer. Every move clears the selection first
// (LineUp and LineDown only when asked to), and in bilingual mode takes the
// grey band along when it changes the current line.
#include <algorithm>
#include <cstring>

#include "platform/pane_window.h"
#include "textbuf/text_buffer.h"

namespace {

int Length(const char* text) {
  return static_cast<int>(strnlen(text, kLineBytes));
}

bool IsLead(char c) {
  return static_cast<std::uint8_t>(c) >= 0x80;
}

// The column where the character before `column` starts.
int PreviousBoundary(const char* text, int column) {
  // Boundaries are found by walking from the line's start, since a byte seen alone does not tell
  // whether it is a lead or a trail byte. With a double-byte character followed by "a", column 3
  // gives 2 and column 2 gives 0. Column 0 gives 0.
  int at = 0;
  int last = 0;
  while (at < column && text[at] != 0) {
    last = at;
    at += IsLead(text[at]) ? 2 : 1;
  }
  return last;
}

}  // namespace

void CTextBuffer::MoveToLine(TextLine* line, int index) {
  if (line == current) return;
  // The old line loses its band while `current` and `caretLine` still describe it, so this must
  // come before both are changed.
  if (bilingual == 1) DrawPlainLine(caretLine, current->Text());
  current = line;
  caretLine = index;
  if (bilingual == 1) DrawCurrentLine(caretLine, current->Text());
}

void CTextBuffer::SnapColumn() {
  const char* text = current->Text();
  const int wanted = caretColumn;
  const int length = Length(text);
  int at = 0;
  while (at < wanted && at < length) at += IsLead(text[at]) ? 2 : 1;
  // True when `wanted` is a character boundary or lies past the text: column 10 on a line of four
  // single-byte characters becomes 4. With double-byte characters at 0 and 2, column 3 makes the
  // walk end at 4, so the other branch runs and gives 4.
  if (at <= wanted) {
    caretColumn = at;
  } else {
    // `wanted` lies inside a double-byte character: go to its end, except
    // that column 1023 goes to the character's start.
    caretColumn = wanted == kLineBytes - 1 ? kLineBytes - 2 : wanted + 1;
  }
}

void CTextBuffer::LineUp(bool clearSelection) {
  if (clearSelection) ClearSelection(dc);
  if (current->prev == nullptr) return;
  MoveToLine(current->prev, caretLine - 1);
  // The snapped column replaces the old one, so passing through a short line loses the wider
  // column.
  SnapColumn();
}

void CTextBuffer::LineDown(bool clearSelection) {
  if (clearSelection) ClearSelection(dc);
  if (current->next == nullptr) return;
  MoveToLine(current->next, caretLine + 1);
  SnapColumn();
}

void CTextBuffer::LineHome() {
  ClearSelection(dc);
  int column = 0;
  while (column < kLineBytes && current->At(column) == ' ') ++column;
  caretColumn = column;
}

void CTextBuffer::LineEnd() {
  ClearSelection(dc);
  const int length = Length(current->Text());
  // On a full line the caret goes before the last character, not after it: 1024 single-byte
  // characters give column 1023.
  caretColumn = length < kLineBytes ? length : PreviousBoundary(current->Text(), kLineBytes);
}

void CTextBuffer::CharLeft() {
  ClearSelection(dc);
  if (caretColumn == 0) {
    if (current->prev != nullptr) {
      LineUp(true);
      // Replaces the column LineUp has just snapped.
      LineEnd();
    }
    return;
  }
  caretColumn = PreviousBoundary(current->Text(), caretColumn);
}

void CTextBuffer::CharRight() {
  ClearSelection(dc);
  const int column = std::min(caretColumn, kLineBytes);
  const char c = current->At(column);
  if (c != 0) {
    caretColumn = column + (IsLead(c) ? 2 : 1);
  } else if (current->next != nullptr) {
    LineDown(true);
    caretColumn = 0;
  }
}

void CTextBuffer::PageUp() {
  ClearSelection(dc);
  TextLine* line = current;
  int index = caretLine;
  // One page moves `pageLines - 1` lines, so 20 gives 19 steps, fewer at the start of the text.
  // Walking on locals lets MoveToLine redraw just the line left and the line reached.
  for (int i = 0; i < pageLines - 1 && line->prev != nullptr; ++i) {
    line = line->prev;
    --index;
  }
  MoveToLine(line, index);
  SnapColumn();
  // The scroll is requested even if the caret was already on the first line.
  if (dc != nullptr && dc->Window() != nullptr) dc->Window()->RequestPageScroll(false);
}

void CTextBuffer::PageDown() {
  ClearSelection(dc);
  TextLine* line = current;
  int index = caretLine;
  for (int i = 0; i < pageLines - 1 && line->next != nullptr; ++i) {
    line = line->next;
    ++index;
  }
  MoveToLine(line, index);
  SnapColumn();
  if (dc != nullptr && dc->Window() != nullptr) dc->Window()->RequestPageScroll(true);
}

void CTextBuffer::TextHome() {
  ClearSelection(dc);
  MoveToLine(FirstLine(), 0);
  caretColumn = 0;
  SnapColumn();
}

void CTextBuffer::TextEnd() {
  ClearSelection(dc);
  TextLine* line = current;
  int index = caretLine;
  while (line->next != nullptr) {
    line = line->next;
    ++index;
  }
  MoveToLine(line, index);
  LineEnd();
}

// Unlike the key-style moves, this one leaves the selection as it is. A line or column outside the
// text is brought to the nearest end.
CaretPair CTextBuffer::MoveCaretTo(platform::Surface* surface, int line, int column) {
  dc = surface;
  const CaretPair before = Caret();
  const int wanted = std::max(line, 0);
  const bool otherLine = wanted != caretLine;
  if (bilingual == 1 && otherLine) DrawPlainLine(caretLine, current->Text());
  while (caretLine < wanted && current->next != nullptr) {
    current = current->next;
    ++caretLine;
  }
  while (caretLine > wanted && current->prev != nullptr) {
    current = current->prev;
    --caretLine;
  }
  caretColumn = std::max(column, 0);
  SnapColumn();
  if (bilingual == 1 && otherLine) DrawCurrentLine(caretLine, current->Text());
  // Compared after clamping, so a request past the end with the caret already there counts as no
  // move.
  caretMoved = Caret() == before ? 0 : 1;
  return Caret();
}
