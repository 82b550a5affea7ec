#include "view/pane_scroll.h"

#include <algorithm>
#include <cstdint>

namespace {

// The scroll model compares on unsigned 32-bit values: a page that ends
// before line 0 (P = 0) counts as running past the end.
bool UnsignedGreater(int a, int b) {
  return static_cast<std::uint32_t>(a) > static_cast<std::uint32_t>(b);
}

// The origin that brings `caret` onto a page of `page` units starting at
// `origin`: the caret itself when it lies before the page, the origin when
// it is on the page, else one that puts it on the last (with `center` the
// middle) unit of the page.
int OriginShowing(int caret, int origin, int page, bool center) {
  if (caret < origin) return caret;
  if (caret < origin + page) return origin;
  return caret - (center ? page / 2 : page) + 1;
}

}  // namespace

int ScrollInfo::LastPosition() const {
  return std::max(minimum, maximum - std::max(page - 1, 0));
}

void CPaneScroll::SetInfo(ScrollAxis axis, const ScrollInfo& info) {
  (axis == ScrollAxis::kVertical ? vertical_ : horizontal_) = info;
  window_->SetScrollInfo(axis, info);
}

void CPaneScroll::SetPosition(ScrollAxis axis, int position) {
  ScrollInfo info = Info(axis);
  info.position = position;
  SetInfo(axis, info);
}

void CPaneScroll::UpdateLayout(CTextBuffer& buffer, int width, int height) {
  const int n = buffer.LineCount();
  const int p = height / kLineHeight;
  int t = buffer.topLine;
  if (UnsignedGreater(t + p - 1, n - 1)) {
    const int t2 = std::max(n - p, 0);
    window_->ScrollWindow(0, (t - t2) * kLineHeight);
    t = t2;
  }
  SetInfo(ScrollAxis::kVertical, {0, n - 1, p, t});

  const int q = width / kColumnWidth;
  int l = buffer.leftColumn;
  if (UnsignedGreater(l + q - 1, kLastColumn)) {
    const int l2 = q > kLastColumn + 1 ? 0 : kLastColumn + 1 - q;
    window_->ScrollWindow((l - l2) * kColumnWidth, 0);
    l = l2;
  }
  SetInfo(ScrollAxis::kHorizontal, {0, kLastColumn, q, l});

  buffer.topLine = t;
  buffer.leftColumn = l;
  buffer.pageColumns = q;
  buffer.pageLines = p;
}

void CPaneScroll::Resize(CTextBuffer& buffer, int width, int height) {
  if (width != 0 && height != 0) UpdateLayout(buffer, width, height);
}

void CPaneScroll::ScrollToCaret(CTextBuffer& buffer, int width, int height, CaretPair caret,
                                bool center) {
  UpdateLayout(buffer, width, height);
  const int t = buffer.topLine;
  const int t2 = OriginShowing(caret.line, t, buffer.pageLines, center);
  const int l = buffer.leftColumn;
  const int l2 = OriginShowing(caret.column, l, buffer.pageColumns, center);
  window_->ScrollWindow((l - l2) * kColumnWidth, (t - t2) * kLineHeight);
  SetPosition(ScrollAxis::kVertical, t2);
  SetPosition(ScrollAxis::kHorizontal, l2);
  buffer.topLine = t2;
  buffer.leftColumn = l2;
}

bool CPaneScroll::Scroll(CTextBuffer& buffer, ScrollAxis axis, ScrollRequest request,
                         int trackPosition) {
  const bool vertical = axis == ScrollAxis::kVertical;
  std::int32_t& origin = vertical ? buffer.topLine : buffer.leftColumn;
  const int pos = origin;
  const int page = vertical ? buffer.pageLines : buffer.pageColumns;
  const int last = vertical ? buffer.LineCount() - 1 : kLastColumn;
  int next = pos;
  switch (request) {
    case ScrollRequest::kLineUp:
      if (pos <= 0) return false;
      next = pos - 1;
      break;
    case ScrollRequest::kLineDown:
      if (!UnsignedGreater(last, pos + page - 1)) return false;
      next = pos + 1;
      break;
    case ScrollRequest::kPageUp:
      if (pos <= 0) return false;
      // A page step keeps one line (column) of the old page on the new one.
      next = std::max(pos - page + 1, 0);
      break;
    case ScrollRequest::kPageDown:
      if (!UnsignedGreater(last, pos + page - 1)) return false;
      next = pos + page - 1;
      if (UnsignedGreater(next + page - 1, last)) next = last + 1 - page;
      break;
    case ScrollRequest::kThumbTrack:
      next = trackPosition;
      break;
    default:
      return false;
  }
  origin = next;
  SetPosition(axis, next);
  const int delta = (pos - next) * (vertical ? kLineHeight : kColumnWidth);
  window_->ScrollWindow(vertical ? 0 : delta, vertical ? delta : 0);
  return true;
}

ScrollRequest WheelRequest(int delta) {
  return delta > 0 ? ScrollRequest::kLineUp : ScrollRequest::kLineDown;
}

CaretPair PointToPosition(const CTextBuffer& buffer, int x, int y) {
  return {buffer.topLine + y / CPaneScroll::kLineHeight,
          buffer.leftColumn + x / CPaneScroll::kColumnWidth};
}

CellPoint CellOrigin(const CTextBuffer& buffer, CaretPair position) {
  return {(position.column - buffer.leftColumn) * CPaneScroll::kColumnWidth,
          (position.line - buffer.topLine) * CPaneScroll::kLineHeight};
}
