// The scroll model of an editor pane, without a window system: fitting the
// origin to the window and the text, keeping the caret in view, the scroll
// bar requests and the wheel, and the arithmetic between client pixels and
// (line, column) pairs. CTavoView forwards its events here and applies the
// results through the two calls of PaneScrollWindow.
//
// The model counts in the buffer's units and keeps its state in the
// buffer's fields: vertically one line (22 pixels), range 0 to LineCount - 1,
// page pageLines = client height / 22, position topLine; horizontally one
// column (8 pixels), range 0 to 1023, page pageColumns = client width / 8,
// position leftColumn. Divisions truncate toward zero.
#pragma once

#include "glyphs/cell_size.h"
#include "textbuf/text_buffer.h"

// One scroll bar in the scroll model's terms: maximum N - 1 and page P, not
// a toolkit's slider range.
struct ScrollInfo {
  int minimum = 0;
  int maximum = 0;
  int page = 0;
  int position = 0;

  // The last position the bar's thumb reaches: M - P + 1 for maximum M and
  // page P, never below the minimum. A 30-line text on a page of 20 lines
  // reaches 10.
  int LastPosition() const;
  friend bool operator==(const ScrollInfo&, const ScrollInfo&) = default;
};

// The scroll bar requests of the pane.
enum class ScrollRequest {
  kLineUp,
  kLineDown,
  kPageUp,
  kPageDown,
  kThumbTrack,
  kThumbPosition,
  kTop,
  kBottom,
};

enum class ScrollAxis { kVertical, kHorizontal };

// The window side of the scroll model: the two calls through which its
// decisions reach the screen. The window does not decide anything itself.
class PaneScrollWindow {
 public:
  virtual ~PaneScrollWindow() = default;
  // Gives the scroll bar of `axis` its range, page and position.
  virtual void SetScrollInfo(ScrollAxis axis, const ScrollInfo& info) = 0;
  // Moves the window's pixels by (dx, dy); the strip they uncover is drawn
  // again from the buffer, and the caret moves with them.
  virtual void ScrollWindow(int dx, int dy) = 0;
};

// The scroll model of one pane. It writes topLine, leftColumn, pageLines and
// pageColumns of the buffer it is given and remembers what it last gave
// each scroll bar.
class CPaneScroll {
 public:
  static constexpr int kLineHeight = kCellHeight;     // pixels per text line
  static constexpr int kColumnWidth = kCellWidth;     // pixels per text column
  static constexpr int kLastColumn = kLineBytes - 1;  // a line holds columns 0 to 1023

  explicit CPaneScroll(PaneScrollWindow* window) : window_(window) {}

  // Fits the origin to a client area of width x height pixels and to the
  // text, and sets both bars. A page that runs past the last line (column
  // 1023) comes back so that it ends there, or starts at 0 when the text is
  // shorter than the page.
  void UpdateLayout(CTextBuffer& buffer, int width, int height);
  // A new client size: the layout follows unless the width or the height is
  // 0, which leaves it untouched.
  void Resize(CTextBuffer& buffer, int width, int height);
  // UpdateLayout, then scrolls `caret` into view: a caret above (left of)
  // the page comes to the top row (leftmost column); one below (right of) it
  // to the bottom row (rightmost column), or with `center` to the middle.
  void ScrollToCaret(CTextBuffer& buffer, int width, int height, CaretPair caret, bool center);
  // One scroll bar request on `axis`; `trackPosition` is the thumb's
  // position for kThumbTrack. Returns false when the request does not act:
  // a step or page past either end, the end of a thumb drag (the position
  // tracking reached stays), kTop and kBottom.
  bool Scroll(CTextBuffer& buffer, ScrollAxis axis, ScrollRequest request, int trackPosition = 0);

  // What the bar of `axis` was last given.
  const ScrollInfo& Info(ScrollAxis axis) const {
    return axis == ScrollAxis::kVertical ? vertical_ : horizontal_;
  }

 private:
  void SetInfo(ScrollAxis axis, const ScrollInfo& info);
  void SetPosition(ScrollAxis axis, int position);

  PaneScrollWindow* window_;
  ScrollInfo vertical_;
  ScrollInfo horizontal_;
};

// One wheel message is one line, whatever its delta: up for a positive
// delta, else down.
ScrollRequest WheelRequest(int delta);

// The (line, column) under the client point (x, y): topLine + y / 22 and
// leftColumn + x / 8. A point left of or above the pane can give a line or
// column before the origin: (-9, -23) with the origin (10, 0) is (9, -1).
CaretPair PointToPosition(const CTextBuffer& buffer, int x, int y);

// The client pixels of the top-left corner of the cell of `position`.
struct CellPoint {
  int x = 0;
  int y = 0;
};
CellPoint CellOrigin(const CTextBuffer& buffer, CaretPair position);
