// A pane window that only records what the core asks of it, for tests and
// headless tools.
#pragma once

#include <vector>

#include "platform/pane_window.h"

namespace platform {

class RecordingPaneWindow : public PaneWindow {
 public:
  enum class Event { kInvalidate, kRepaintNow, kHideCaret, kShowCaret, kPageUp, kPageDown };

  struct Invalidation {
    Rect rect;
    bool erase = false;
    friend bool operator==(const Invalidation&, const Invalidation&) = default;
  };

  void Invalidate(const Rect& rect, bool erase) override;
  void RepaintNow() override;
  void HideCaret() override;
  void ShowCaret() override;
  void RequestPageScroll(bool down) override;

  // How many HideCaret calls are not yet matched by a ShowCaret call; the
  // caret shows when this is 0 or less.
  int CaretHideDepth() const { return hideCount - showCount; }
  // The deepest CaretHideDepth() seen.
  int deepestHide = 0;

  void Clear();

  std::vector<Invalidation> invalidated;  // in call order
  int hideCount = 0;
  int showCount = 0;
  int repaintRequests = 0;
  std::vector<bool> pageScrolls;  // one per request, true = down
  std::vector<Event> events;      // every call, in order
};

}  // namespace platform
