// Panes without windows: the two panes of a document as the command-line
// tools and the tests have them. Keys act on the buffers directly, inserted
// text goes to the buffer's caret, and TRANS_NEXT messages wait in a queue
// until DeliverNext hands them to the document on the calling thread, which
// plays the user-interface thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "document/document_panes.h"

class CTavoDoc;

class HeadlessPanes final : public DocumentPanes {
 public:
  explicit HeadlessPanes(CTavoDoc& doc) : doc_(doc) {}

  bool HasBothPanes() const override { return present; }
  void SendKey(int row, int code, int forced) override;
  void InsertIntoPane(int row, const char* text) override;
  void PlaceCaret(int row, int line, int column) override;
  void ClearPane(int row) override;
  void SplitEvenly() override { ++splits; }
  void PostTransNext() override;

  // Waits up to `timeoutMs` (-1: without limit) for a posted TRANS_NEXT and
  // delivers it (ContinueTranslation). False when none came.
  bool DeliverNext(int timeoutMs = -1);
  // Delivers TRANS_NEXT messages until the document's run is over and none
  // is left. False when a message did not come within `timeoutMs`.
  bool RunTranslation(int timeoutMs = -1);
  int PendingPosts();

  bool present = true;  // false: the document sees no panes
  int splits = 0;
  // Called after every insertion into a pane, with the pane's row.
  std::function<void(int row, const char* text)> onInsert;

 private:
  CTavoDoc& doc_;
  std::mutex mutex_;
  std::condition_variable posted_;
  int pending_ = 0;
  std::atomic<int> posts_{0};  // pending_, for looking without the lock
  // How long a message is looked for before this thread sleeps, while the
  // last one came within it; after a longer wait only kSpinBeforeSleep.
  static constexpr std::chrono::microseconds kLookForPiece{1000};
  std::chrono::microseconds lastWait_{0};  // how long the last message took to come
};
