// How a document reaches its two panes: the upper pane (row 0) shows buffer
// 0, the lower pane (row 1) buffer 1. The desktop's child frame implements it
// with its two views; tools and tests use HeadlessPanes.
#pragma once

#include "textbuf/text_buffer.h"

// The editor keys whose caret move is mirrored into the other pane of a
// bilingual document: line up and down, page up and down, start and end of
// text. Typing, left, right, line start and end, and the Shift moves are not.
inline bool IsMirroredKey(int code) {
  switch (code) {
    case static_cast<int>(EditKey::kUp):
    case static_cast<int>(EditKey::kDown):
    case static_cast<int>(EditKey::kPageUp):
    case static_cast<int>(EditKey::kPageDown):
    case static_cast<int>(EditKey::kCtrlHome):
    case static_cast<int>(EditKey::kCtrlEnd):
      return true;
    default:
      return false;
  }
}

class DocumentPanes {
 public:
  virtual ~DocumentPanes() = default;

  // True when both panes exist (the document's first and second view).
  virtual bool HasBothPanes() const = 0;
  // Performs editor key `code` on pane `row` at once, as the pane's key
  // message does: a key with `forced` 0 is ignored while a translation runs;
  // in bilingual mode line up or down, page up or down and start or end of
  // text, when forced or when they moved the caret, also move the other
  // pane's caret to the same line and column.
  virtual void SendKey(int row, int code, int forced) = 0;
  // Inserts zero-terminated internal-code text at pane `row`'s caret, as paste
  // does: the pane takes the returned caret, marks the document modified and
  // repaints at once.
  virtual void InsertIntoPane(int row, const char* text) = 0;
  // Puts pane `row`'s caret at (line, column), clamped to the text and to a
  // character boundary, as a click mirrored from the other pane does: also
  // during a run, without a selection, and without moving the other pane.
  virtual void PlaceCaret(int row, int line, int column) = 0;
  // The pane's Clear All command: its buffer becomes one empty line.
  virtual void ClearPane(int row) = 0;
  // Gives both rows of the splitter the same height.
  virtual void SplitEvenly() = 0;
  // Posts TRANS_NEXT to the upper pane: safe from any thread, never waits
  // for the user-interface thread. When it arrives there, the pane calls
  // ContinueTranslation of its document. Posts to a pane that has gone are
  // dropped.
  virtual void PostTransNext() = 0;
};
