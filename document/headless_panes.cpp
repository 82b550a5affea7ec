#include "document/headless_panes.h"

#include <chrono>

#include "document/tavo_doc.h"

namespace {

// The keys whose caret move is mirrored into the other pane of a bilingual
// document: line up and down, page up and down, start and end of text.
// Typing, left, right, line start and end, and the Shift moves are not.
bool IsMirroredKey(int code) {
  switch (code) {
    case 279:   // line up
    case 281:   // line down
    case 274:   // page up
    case 275:   // page down
    case 1045:  // start of text
    case 1044:  // end of text
      return true;
    default:
      return false;
  }
}

}  // namespace

void HeadlessPanes::SendKey(int row, int code, int forced) {
  if (forced == 0 && doc_.translateThread != nullptr) return;
  CTextBuffer& buffer = doc_.buffers[row];
  CaretPair caret = buffer.HandleKey(nullptr, code);
  if (buffer.modified) doc_.SetModifiedFlag(1);
  // As the pane does: a move that happened, or any forced one.
  if (buffer.bilingual == 1 && (buffer.caretMoved != 0 || forced == 1) && IsMirroredKey(code)) {
    doc_.buffers[1 - row].MoveCaretTo(nullptr, caret.line, caret.column);
  }
}

void HeadlessPanes::InsertIntoPane(int row, const char* text) {
  doc_.buffers[row].InsertText(nullptr, text);
  doc_.SetModifiedFlag(1);
  if (onInsert) onInsert(row, text);
}

void HeadlessPanes::ClearPane(int row) {
  doc_.buffers[row].ClearAll();
}

void HeadlessPanes::PostTransNext() {
  std::lock_guard lock(mutex_);
  ++pending_;
  posted_.notify_all();
}

int HeadlessPanes::PendingPosts() {
  std::lock_guard lock(mutex_);
  return pending_;
}

bool HeadlessPanes::DeliverNext(int timeoutMs) {
  {
    std::unique_lock lock(mutex_);
    auto ready = [&] { return pending_ > 0; };
    if (timeoutMs < 0) {
      posted_.wait(lock, ready);
    } else if (!posted_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
      return false;
    }
    --pending_;
  }
  doc_.ContinueTranslation();
  return true;
}

bool HeadlessPanes::RunTranslation(int timeoutMs) {
  while (doc_.translateThread != nullptr || PendingPosts() > 0) {
    if (!DeliverNext(timeoutMs)) return false;
  }
  return true;
}
