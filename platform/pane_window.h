// The window behind a surface, as the core sees it. It does not own the
// window, which normally lives longer than the core objects that use it.
#pragma once

#include "platform/surface.h"

namespace platform {

class PaneWindow {
 public:
  virtual ~PaneWindow() = default;

  // Marks `rect` (client pixels) for repainting; `erase` asks for the
  // background to be erased first.
  virtual void Invalidate(const Rect& rect, bool erase) = 0;
  // Repaints the invalid part now.
  virtual void RepaintNow() = 0;
  // Caret hiding is counted: the caret shows again after as many ShowCaret
  // calls as there were HideCaret calls.
  virtual void HideCaret() = 0;
  virtual void ShowCaret() = 0;
  // Asks the pane to scroll one page up (`down` false) or down.
  virtual void RequestPageScroll(bool down) = 0;
};

}  // namespace platform
