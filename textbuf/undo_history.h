// The undo history of one CTextBuffer (text_buffer_undo.cpp).
//
// The history keeps a copy of the buffer's lines as they stood after the
// last recorded step. When an editing call ends, the lines that differ from
// that copy (one stretch: the common lines before and after it are left out)
// become a step: the lines the stretch held before and after the change,
// with their alignment records, and the caret and selection before and
// after. Undo puts the earlier lines back, Redo the later ones.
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
  std::vector<UndoLine> shadow;  // the lines after the last recorded step
  bool shadowValid = false;
  std::deque<UndoStep> steps;
  std::size_t position = 0;     // steps before it are done, after it undone
  std::ptrdiff_t savedAt = -1;  // the position of the state last saved; -1 none
  std::size_t bytes = 0;        // sum of the steps' bytes
  int depth = 0;                // open BeginUndoStep calls
  UndoKind kind = UndoKind::kNone;
  UndoState before;
  // Lines outside [hintFirst, the hintAfter-th line from the end) are known
  // to be untouched by the step under way; -1: nothing is known.
  std::int32_t hintFirst = -1;
  std::int32_t hintAfter = -1;
};

}  // namespace textbuf
