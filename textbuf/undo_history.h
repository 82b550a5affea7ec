// The undo history of one CTextBuffer (text_buffer_undo.cpp).
//
// When an editing call begins, the history copies the lines it may touch:
// the stretch the call names (the caret's line and its neighbours, the
// selection), or every line when the call may touch any. When the call ends,
// the lines that differ from that copy (one stretch: the common lines before
// and after it are left out) become a step: the lines the stretch held before
// and after the change, with their alignment records, and the caret and
// selection before and after. Undo puts the earlier lines back, Redo the
// later ones. Between calls the history holds only its steps, so an edit
// costs what it touches, whatever the length of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "textbuf/text_buffer.h"

namespace textbuf {

// A line as the history keeps it: its text and its records (terminator
// included; empty when the line has no record array).
struct UndoLine {
  std::string text;
  std::vector<AlignRecord> records;
};

// Caret and selection of the buffer at one moment.
struct UndoState {
  CaretPair caret;
  std::uint32_t hasSelection = 0;
  std::int32_t selStartLine = 0;
  std::int32_t selStartColumn = 0;
  std::int32_t selEndLine = 0;
  std::int32_t selEndColumn = 0;
};

struct UndoStep {
  UndoKind kind = UndoKind::kEdit;
  std::int32_t at = 0;             // index of the first line of the stretch
  std::vector<UndoLine> removed;   // the stretch before the change
  std::vector<UndoLine> inserted;  // the stretch after it
  UndoState before;
  UndoState after;
  std::size_t bytes = 0;  // what the step costs, roughly
};

struct UndoHistory {
  // The lines [shadowFirst, shadowFirst + shadow.size()) as they stood when
  // the step under way began, when the buffer had shadowCount lines.
  std::vector<UndoLine> shadow;
  std::int32_t shadowFirst = 0;
  std::int32_t shadowCount = 0;
  bool shadowValid = false;  // the copy belongs to the step under way
  std::deque<UndoStep> steps;
  std::size_t position = 0;     // steps before it are done, after it undone
  std::ptrdiff_t savedAt = -1;  // the position of the state last saved; -1 none
  std::size_t bytes = 0;        // sum of the steps' bytes
  int depth = 0;                // open BeginUndoStep calls
  UndoKind kind = UndoKind::kNone;
  UndoState before;
};

}  // namespace textbuf
