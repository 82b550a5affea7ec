// Editing operations of CTextBuffer: the key dispatcher, typing in insert
// and overwrite mode, the line operations, inserting text, and reading out
// and deleting the selection.
#include <algorithm>
#include <cstring>
#include <string>

#include "textbuf/text_buffer.h"

namespace {

int Length(const char* text) {
  return static_cast<int>(strnlen(text, kLineBytes));
}

bool IsLead(std::uint8_t b) {
  return b >= 0x80;
}

constexpr int kLastColumn = kLineBytes - 1;

}  // namespace

CaretPair CTextBuffer::HandleKey(platform::Surface* surface, int code) {
  // The keys that change the text are steps of the history; typed bytes
  // (and Tab's spaces) are typing. Such a key touches only the caret's line,
  // the selected lines and their neighbours.
  const bool typing = (code >= 32 && code <= 255 && code != 127) ||
                      (code == static_cast<int>(EditKey::kTab) && insertMode == 1);
  const bool edits = typing || code == static_cast<int>(EditKey::kBackspace) ||
                     code == static_cast<int>(EditKey::kEnter) ||
                     code == static_cast<int>(EditKey::kDeleteLineDel) ||
                     code == static_cast<int>(EditKey::kDeleteLine) ||
                     code == static_cast<int>(EditKey::kDelete);
  if (!edits) return HandleKeyUnrecorded(surface, code);
  const auto [first, after] = NearCaretStretch();
  textbuf::UndoKind kind = typing ? textbuf::UndoKind::kTyping : textbuf::UndoKind::kEdit;
  if (hasSelection == 0 && code == static_cast<int>(EditKey::kBackspace)) {
    kind = textbuf::UndoKind::kBackspace;
  } else if (hasSelection == 0 && code == static_cast<int>(EditKey::kDelete)) {
    kind = textbuf::UndoKind::kDelete;
  }
  UndoScope undoScope(*this, kind, first, after);
  return HandleKeyUnrecorded(surface, code);
}

CaretPair CTextBuffer::HandleKeyUnrecorded(platform::Surface* surface, int code) {
  const CaretPair before = Caret();
  dc = surface;
  switch (code) {
    case static_cast<int>(EditKey::kBackspace):
      BackspaceChar();
      break;
    case static_cast<int>(EditKey::kTab): {
      const int n = 8 - caretColumn % 8;
      for (int i = 0; i < n; ++i) {
        if (insertMode == 1) {
          TypeByte(' ');
        } else {
          CharRight();
        }
      }
      break;
    }
    case static_cast<int>(EditKey::kEnter):
      if (insertMode == 1) {
        SplitLine();
      } else {
        OpenLineBelow();
      }
      break;
    case static_cast<int>(EditKey::kDeleteLineDel):
    case static_cast<int>(EditKey::kDeleteLine):
      DeleteLine();
      break;
    case static_cast<int>(EditKey::kPageUp):
      PageUp();
      break;
    case static_cast<int>(EditKey::kPageDown):
      PageDown();
      break;
    case static_cast<int>(EditKey::kEnd):
      LineEnd();
      break;
    case static_cast<int>(EditKey::kHome):
      LineHome();
      break;
    case static_cast<int>(EditKey::kLeft):
      CharLeft();
      break;
    case static_cast<int>(EditKey::kUp):
      LineUp(true);
      break;
    case static_cast<int>(EditKey::kRight):
      CharRight();
      break;
    case static_cast<int>(EditKey::kDown):
      LineDown(true);
      break;
    case static_cast<int>(EditKey::kInsert):
      insertMode = insertMode == 1 ? 0 : 1;
      break;
    case static_cast<int>(EditKey::kDelete):
      DeleteChar();
      break;
    case static_cast<int>(EditKey::kCtrlEnd):
      TextEnd();
      break;
    case static_cast<int>(EditKey::kCtrlHome):
      TextHome();
      break;
    default:
      if (code >= static_cast<int>(EditKey::kShiftPageUp) &&
          code <= static_cast<int>(EditKey::kShiftDown)) {
        // The anchor is the end of the selection that the caret is not at.
        CaretPair anchor = Caret();
        if (hasSelection == 1) {
          const CaretPair start{selStartLine, selStartColumn};
          const CaretPair end{selEndLine, selEndColumn};
          anchor = Caret() == start ? end : start;
        }
        switch (code - static_cast<int>(EditKey::kShiftPageUp)) {
          case 0:
            PageUp();
            break;
          case 1:
            PageDown();
            break;
          case 2:
            LineEnd();
            break;
          case 3:
            LineHome();
            break;
          case 4:
            CharLeft();
            break;
          case 5:
            LineUp(false);
            break;
          case 6:
            CharRight();
            break;
          default:
            LineDown(false);
            break;
        }
        SetSelection(dc, anchor, Caret());
      } else if (code >= 32 && code <= 255 && code != 127) {
        if (leadByte != 0) {
          // Any byte of text completes a pending pair.
          trailByte = code;
          const auto lead = static_cast<std::uint8_t>(leadByte);
          leadByte = 0;
          TypeByte(lead);
        } else if (code < 128) {
          TypeByte(static_cast<std::uint8_t>(code));
        } else {
          leadByte = code;
        }
      }
      break;
  }
  caretMoved = Caret() == before ? 0 : 1;
  return Caret();
}

void CTextBuffer::TypeByte(std::uint8_t b) {
  if (hasSelection == 1) {
    // The typed character replaces the selection, in overwrite mode too.
    const std::int32_t trail = trailByte;
    RemoveSelectedText(true);
    trailByte = trail;
    InsertByte(b);
    return;
  }
  if (insertMode == 1) {
    InsertByte(b);
  } else {
    OverwriteByte(b);
  }
}

// Whether `b` (with trailByte for a lead byte) can be inserted at the caret
// without splitting the line.
bool CTextBuffer::HasRoomFor(std::uint8_t b) const {
  if (current->At(kLastColumn) != 0) return false;
  // The line is shorter than kLastColumn exactly when its byte before the
  // last is zero (invariant 2); no need to measure it.
  if (IsLead(b)) return current->At(kLastColumn - 1) == 0 && caretColumn != kLastColumn;
  return true;
}

// False when the character could not be placed because no line could be
// allocated.
bool CTextBuffer::InsertByte(std::uint8_t b) {
  if (!HasRoomFor(b)) {
    if (!SplitLine()) return false;
    if (!HasRoomFor(b)) {
      // The caret was at the start of the line (column 0, or 1 for a
      // double-byte character) and the whole tail still fills the new line:
      // the character goes to the end of the line above, where the split
      // left at most one byte.
      LineUp(true);
      caretColumn = Length(current->Text());
    }
  }
  char* text = MakeFull(current);
  if (text == nullptr) return false;
  modified = 1;
  const int c = caretColumn;
  // Only the text after the caret and its terminator move: every byte after
  // them is zero already (invariant 2), so a long paste that appends at the
  // end of its line moves nothing.
  const int tail = static_cast<int>(strnlen(text + c, kLineBytes - c)) + 1;
  int newColumn;
  if (!IsLead(b)) {
    std::memmove(text + c + 1, text + c, std::min(tail, kLastColumn - c));
    text[c] = static_cast<char>(b);
    newColumn = c + 1;
  } else {
    std::memmove(text + c + 2, text + c, std::min(tail, kLastColumn - 1 - c));
    text[c] = static_cast<char>(b);
    text[c + 1] = static_cast<char>(trailByte);
    newColumn = c + 2;
  }
  InvalidateCells(caretLine, c, caretLine, kLastColumn, false);
  if (newColumn == kLineBytes) {
    caretColumn = kLineBytes;
    SplitLine();
  } else {
    CharRight();
  }
  return true;
}

void CTextBuffer::OverwriteByte(std::uint8_t b) {
  if ((IsLead(b) && caretColumn == kLastColumn) || caretColumn >= kLineBytes) {
    if (!SplitLine()) return;
  }
  char* text = MakeFull(current);
  if (text == nullptr) return;
  modified = 1;
  const int c = caretColumn;
  int newColumn;
  if (!IsLead(b)) {
    const auto old = static_cast<std::uint8_t>(text[c]);
    text[c] = static_cast<char>(b);
    DrawCell(caretLine, c, b);
    if (IsLead(old)) {
      text[c + 1] = ' ';  // the orphaned trail byte
      DrawCell(caretLine, c + 1, ' ');
    }
    newColumn = c + 1;
  } else {
    const auto here = static_cast<std::uint8_t>(text[c]);
    const auto after = static_cast<std::uint8_t>(text[c + 1]);
    const auto trail = static_cast<std::uint8_t>(trailByte);
    text[c] = static_cast<char>(b);
    text[c + 1] = static_cast<char>(trail);
    DrawCell(caretLine, c, b);
    DrawCell(caretLine, c + 1, trail);
    if (here != 0 && !IsLead(here) && IsLead(after)) {
      // A single-byte character followed by a double-byte one: the trail
      // byte of the following character is left alone and becomes a space.
      text[c + 2] = ' ';
      DrawCell(caretLine, c + 2, ' ');
    }
    newColumn = c + 2;
  }
  if (newColumn == kLineBytes) {
    caretColumn = kLineBytes;
    SplitLine();
  } else {
    CharRight();
  }
}

std::pair<int, int> CTextBuffer::NearCaretStretch() const {
  int top = caretLine;
  int bottom = caretLine;
  if (hasSelection != 0) {
    top = std::min({top, selStartLine, selEndLine});
    bottom = std::max({bottom, selStartLine, selEndLine});
  }
  return {std::max(0, top - 1), std::max(0, LineCount() - bottom - 2)};
}

bool CTextBuffer::InsertLineAfter(const char* text) {
  const auto [first, after] = NearCaretStretch();
  UndoScope undoScope(*this, textbuf::UndoKind::kEdit, first, after);
  TextLine* line = AllocLine(text);
  if (line == nullptr) {
    ShowMessage("memory is full !");
    return false;
  }
  modified = 1;
  line->prev = current;
  line->next = current->next;
  if (current->next != nullptr) current->next->prev = line;
  current->next = line;
  ++lineCount_;
  return true;
}

bool CTextBuffer::SplitLine() {
  RemoveSelectedText(true);
  const int c = std::min(caretColumn, kLineBytes);
  if (!InsertLineAfter(current->Text() + c)) return false;
  CutAt(current, c);
  // The line is left: a full block goes back to one of its size.
  ShrinkLine(current);
  InvalidateFromCaret(true);
  LineDown(true);
  caretColumn = 0;
  return true;
}

void CTextBuffer::OpenLineBelow() {
  RemoveSelectedText(true);
  if (!InsertLineAfter(nullptr)) return;
  InvalidateFromCaret(true);
  LineDown(true);
  caretColumn = 0;
}

void CTextBuffer::DeleteChar() {
  if (hasSelection == 1) {
    DeleteSelection(dc);
    return;
  }
  char* text = current->text_;  // only shortened
  const int length = Length(text);
  const int c = caretColumn;
  if (c >= length) {
    // Counts as a change even at the end of the text; not when the line
    // could not take the next one.
    if (current->next == nullptr) modified = 1;
    JoinNextLine();
    return;
  }
  modified = 1;
  const int n = IsLead(static_cast<std::uint8_t>(text[c])) && c + 1 < length ? 2 : 1;
  std::memmove(text + c, text + c + n, length - c - n);
  std::memset(text + length - n, 0, n);
  InvalidateCells(caretLine, c, caretLine, length - 1, true);
}

void CTextBuffer::BackspaceChar() {
  if (hasSelection == 1) {
    DeleteSelection(dc);
    return;
  }
  if (caretColumn == 0 && current->prev == nullptr) return;
  CharLeft();
  DeleteChar();
}

void CTextBuffer::JoinNextLine() {
  TextLine* next = current->next;
  if (next == nullptr) return;
  char* text = MakeFull(current);
  if (text == nullptr) return;
  modified = 1;
  char* from = next->text_;  // only shortened
  const int c = std::min(caretColumn, kLineBytes);
  const int nextLength = Length(from);
  int column = c;
  int taken = 0;
  while (taken < nextLength) {
    const int n = IsLead(static_cast<std::uint8_t>(from[taken])) ? 2 : 1;
    if (column + n - 1 > kLastColumn) break;
    for (int i = 0; i < n; ++i) {
      text[column] = from[taken];
      DrawCell(caretLine, column, static_cast<std::uint8_t>(from[taken]));
      ++column;
      ++taken;
    }
  }
  if (taken >= nextLength) {
    LineDown(true);
    const bool followed = current->next != nullptr;
    DeleteLine();
    if (followed) LineUp(true);
    caretColumn = c;
  } else {
    std::memmove(from, from + taken, nextLength - taken);
    std::memset(from + nextLength - taken, 0, taken);
    InvalidateCells(caretLine + 1, 0, caretLine + 1, kLastColumn, true);
  }
}

void CTextBuffer::DeleteLine() {
  ClearSelection(dc);
  modified = 1;
  InvalidateFromCaret(true);
  if (current->prev == nullptr && current->next == nullptr) {
    CutAt(current, 0);
    caretLine = 0;
    caretColumn = 0;
  } else if (current->next == nullptr) {
    LineUp(true);
    FreeLines(&current->next, 1);
  } else {
    TextLine* old = current;
    TextLine* next = old->next;
    next->prev = old->prev;
    if (old->prev != nullptr) old->prev->next = next;
    current = next;
    ReleaseLine(old);
    --lineCount_;
    SnapColumn();
  }
}

void CTextBuffer::GetSelectedText(std::string& out) const {
  out.clear();
  const TextLine* line = LineAt(selStartLine);
  if (line == nullptr) return;
  auto bytes = [](const char* text, int from, int to) {
    const int length = Length(text);
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    return std::string_view(text + from, to - from);
  };
  if (selStartLine == selEndLine) {
    out.append(bytes(line->Text(), selStartColumn, selEndColumn));
    return;
  }
  out.append(bytes(line->Text(), selStartColumn, kLineBytes));
  int index = selStartLine + 1;
  for (line = line->next; line != nullptr && index < selEndLine; line = line->next, ++index) {
    out.append("\r\n");
    out.append(line->Text());
  }
  if (line != nullptr) {
    out.append("\r\n");
    out.append(bytes(line->Text(), 0, selEndColumn));
  }
}

CaretPair CTextBuffer::DeleteSelection(platform::Surface* surface) {
  const auto [first, after] = NearCaretStretch();
  UndoScope undoScope(*this, textbuf::UndoKind::kEdit, first, after);
  if (hasSelection != 1) return Caret();
  dc = surface;
  return RemoveSelectedText(false);
}

// Deletes the selected text. A start line left empty with nothing after the
// selection is removed as well when `keepEmptyLine` is false (deleting);
// text that replaces the selection keeps it, so that it lands where the
// selection was.
CaretPair CTextBuffer::RemoveSelectedText(bool keepEmptyLine) {
  if (hasSelection != 1) return Caret();
  hasSelection = 0;
  TextLine* start = LineAt(selStartLine);
  if (start == nullptr) return Caret();
  current = start;
  caretLine = selStartLine;
  const int startColumn = std::clamp(selStartColumn, 0, Length(start->Text()));
  caretColumn = startColumn;

  char tail[kLineBytes + 1] = {};
  if (selStartLine == selEndLine) {
    const int length = Length(start->Text());
    InvalidateCells(caretLine, startColumn, caretLine, length - 1, true);
    const int endColumn = std::clamp(selEndColumn, startColumn, length);
    std::memcpy(tail, start->Text() + endColumn, length - endColumn);
  } else {
    InvalidateFromCaret(true);
    FreeLines(&start->next, selEndLine - selStartLine - 1);
    if (start->next != nullptr) {
      TextLine* end = start->next;
      const int length = Length(end->Text());
      const int endColumn = std::clamp(selEndColumn, 0, length);
      std::memcpy(tail, end->Text() + endColumn, length - endColumn);
      FreeLines(&start->next, 1);
    }
    if (start->next != nullptr) start->next->prev = start;
  }
  CutAt(start, startColumn);

  if (start->Text()[0] == 0 && tail[0] == 0) {
    if (!keepEmptyLine && start->prev != nullptr) DeleteLine();
  } else if (tail[0] != 0) {
    InsertText(dc, tail);
    TextLine* line = LineAt(selStartLine);
    current = line;
    caretLine = selStartLine;
    caretColumn = startColumn;
  }
  modified = 1;
  return Caret();
}

bool CTextBuffer::AppendRun(const std::uint8_t*& p) {
  const int start = caretColumn;
  if (start >= kLastColumn || current->At(start) != 0 || !current->Full()) return false;
  // At the end of the line every character that leaves the line shorter
  // than kLastColumn goes in as InsertByte would put it, without moving
  // anything; the one that reaches the end of the line and every break or
  // tab go the ordinary way. The run is measured first (a double-byte
  // character takes the next byte, whatever it is) and then copied at once.
  const int room = kLastColumn - start;
  int length = 0;
  int lastTrail = -1;
  while (length < room) {
    const std::uint8_t b = p[length];
    if (IsLead(b)) {
      if (p[length + 1] == 0 || length + 2 > room) break;
      lastTrail = length + 1;
      length += 2;
    } else if (b == 0 || b == '\r' || b == '\n' || b == '\t') {
      break;
    } else {
      ++length;
    }
  }
  if (length == 0) return false;
  std::memcpy(current->text_ + start, p, static_cast<std::size_t>(length));
  if (lastTrail >= 0) trailByte = p[lastTrail];
  p += length;
  caretColumn = start + length;
  modified = 1;
  InvalidateCells(caretLine, start, caretLine, kLastColumn, false);
  return true;
}

CaretPair CTextBuffer::InsertText(platform::Surface* surface, const char* text) {
  // The text goes in at the caret, or in place of the selection: the lines
  // after them only move down.
  const auto [first, after] = NearCaretStretch();
  UndoScope undoScope(*this, textbuf::UndoKind::kEdit, first, after);
  dc = surface;
  if (hasSelection == 1) RemoveSelectedText(true);
  const auto* p = reinterpret_cast<const std::uint8_t*>(text != nullptr ? text : "");
  while (*p != 0) {
    const std::uint8_t b = *p;
    // A line that takes text gets its full block first; the break that
    // leaves it gives the line back a block of its size.
    if (b != '\r' && b != '\n' && MakeFull(current) == nullptr) break;
    if (AppendRun(p)) continue;
    // Insertion stops at the first line that cannot be allocated ("memory
    // is full !" has been shown).
    if (b == '\r') {
      if (!SplitLine()) break;
      ++p;
      if (*p == '\n') ++p;
    } else if (b == '\n') {
      if (!SplitLine()) break;
      ++p;
    } else if (IsLead(b)) {
      if (p[1] == 0) break;  // a lead byte without its trail byte is dropped
      trailByte = p[1];
      if (!InsertByte(b)) break;
      p += 2;
    } else if (b == '\t') {
      const int n = 8 - caretColumn % 8;
      bool placed = true;
      for (int i = 0; i < n && placed; ++i) placed = InsertByte(' ');
      if (!placed) break;
      ++p;
    } else {
      if (!InsertByte(b)) break;
      ++p;
    }
  }
  // The inserted text is in place: the line goes back to a block of its
  // size, as the lines before it did at their breaks. A translation run
  // inserts into thousands of lines in one step, and none of them keeps a
  // full block; typing on the line afterwards gives it one again.
  ShrinkLine(current);
  caretMoved = 1;
  modified = 1;
  return Caret();
}
