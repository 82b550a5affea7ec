/*
 * Records each request made of the window as an entry in the event list plus a counter or list of
 * its own, and draws nothing. The event list keeps the order across different kinds of call, which
 * the separate records cannot show.
 */
#include "platform/recording_pane_window.h"

#include <algorithm>

namespace platform {

void RecordingPaneWindow::Invalidate(const Rect& rect, bool erase) {
  invalidated.push_back(Invalidation{rect, erase});
  events.push_back(Event::kInvalidate);
}

void RecordingPaneWindow::RepaintNow() {
  ++repaintRequests;
  events.push_back(Event::kRepaintNow);
}

void RecordingPaneWindow::HideCaret() {
  ++hideCount;
  // Must follow the increment so that this call counts. Hide, hide, show, hide gives depths 1, 2,
  // 1, 2 and a deepest of 2.
  deepestHide = std::max(deepestHide, CaretHideDepth());
  events.push_back(Event::kHideCaret);
}

void RecordingPaneWindow::ShowCaret() {
  ++showCount;
  events.push_back(Event::kShowCaret);
}

void RecordingPaneWindow::RequestPageScroll(bool down) {
  pageScrolls.push_back(down);
  events.push_back(down ? Event::kPageDown : Event::kPageUp);
}

void RecordingPaneWindow::Clear() {
  invalidated.clear();
  hideCount = 0;
  showCount = 0;
  deepestHide = 0;
  repaintRequests = 0;
  pageScrolls.clear();
  events.clear();
}

}  // namespace platform
