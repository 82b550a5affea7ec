#include "document/headless_panes.h"

#include <chrono>

#include "document/tavo_doc.h"
#include "platform/worker_thread.h"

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

void HeadlessPanes::PlaceCaret(int row, int line, int column) {
  doc_.buffers[row].ClearSelection(nullptr);
  doc_.buffers[row].MoveCaretTo(nullptr, line, column);
}

void HeadlessPanes::ClearPane(int row) {
  doc_.buffers[row].ClearAll();
}

void HeadlessPanes::PostTransNext() {
  {
    std::unique_lock lock = platform::LockSpinning(mutex_);
    posts_.store(++pending_, std::memory_order_release);
  }
  posted_.notify_all();
}

int HeadlessPanes::PendingPosts() {
  std::lock_guard lock(mutex_);
  return pending_;
}

bool HeadlessPanes::DeliverNext(int timeoutMs) {
  // A piece is often back before a sleep and a wake-up would be over: this
  // thread looks for the message without sleeping for as long as pieces
  // have been taking, up to kLookForPiece. A wake-up on this machine costs
  // tens of microseconds, which a run of many short pieces pays on the
  // critical path each time it sleeps.
  const auto start = std::chrono::steady_clock::now();
  if (timeoutMs != 0) {
    platform::SpinUntilSet(posts_,
                           lastWait_ <= kLookForPiece ? kLookForPiece : platform::kSpinBeforeSleep);
  }
  {
    std::unique_lock lock = platform::LockSpinning(mutex_);
    auto ready = [&] { return pending_ > 0; };
    if (timeoutMs < 0) {
      posted_.wait(lock, ready);
    } else if (!posted_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
      return false;
    }
    posts_.store(--pending_, std::memory_order_release);
  }
  lastWait_ = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  doc_.ContinueTranslation();
  return true;
}

bool HeadlessPanes::RunTranslation(int timeoutMs) {
  while (doc_.translateThread != nullptr || PendingPosts() > 0) {
    if (!DeliverNext(timeoutMs)) return false;
  }
  return true;
}
