/*
 * Turns one-bit glyph cells into two-colour pixels, either in a pane's ring-ordered window image
 * or straight through a QPainter. RectVisible tells whether a cell needs drawing, and PaintBits
 * then writes set bits in the ink colour and clear bits in the paper colour. A recording surface
 * uses the same question differently: it notes the cell, answers false and leaves the drawing for
 * later. Client rows are mapped to image rows through `top`, so code that touches the pixels by
 * client row must go through Row() or repeat that arithmetic.
 */
#include "view/painter_surface.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// platform::Rect excludes its right and bottom edges, while QRect's corner points are inclusive,
// hence the -1: left 8 and right 16 cover pixels 8 to 15.
QRect ToQRect(const platform::Rect& rect) {
  return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

// Writes the bits of the one-bit image at (x, y) that fall into `part`;
// `row` gives the pixels of a row.
template <typename RowOf>
void WriteBits(RowOf row, const QRect& part, int x, int y, const std::uint8_t* rows, int stride,
               QRgb ink, QRgb paper) {
  // `part` must lie inside the cell, since its offset from (x, y) selects the bit. Column 10 is
  // byte 1 with mask 0x80 >> 2 = 0x20.
  for (int py = part.top(); py <= part.bottom(); ++py) {
    QRgb* out = row(py);
    const std::uint8_t* bits = rows + static_cast<std::ptrdiff_t>(py - y) * stride;
    for (int px = part.left(); px <= part.right(); ++px) {
      const int col = px - x;
      out[px] = (bits[col >> 3] & (0x80 >> (col & 7))) ? ink : paper;
    }
  }
}

}  // namespace

void CWindowImage::Reset(QSize size) {
  pixels = QImage(size, QImage::Format_RGB32);
  pixels.fill(qRgb(255, 255, 255));
  top = 0;
}

void CWindowImage::Fill(const QRect& rect, QRgb colour) {
  // Clipping to the image keeps Row() within its range; a rectangle wholly outside gives an empty
  // part and no loop runs.
  const QRect part = rect & Rect();
  for (int y = part.top(); y <= part.bottom(); ++y) {
    QRgb* row = Row(y);
    std::fill(row + part.left(), row + part.right() + 1, colour);
  }
}

// Vertically only `top` changes. With height 100 and top 0, dy = -22 gives top 22, so client row 0
// shows what row 22 showed; dy = 22 gives 78, where adding h before the second remainder keeps the
// result from being negative.
void CWindowImage::Scroll(int dx, int dy) {
  const int w = pixels.width();
  const int h = pixels.height();
  if (w == 0 || h == 0) return;
  // A shift by the full width or more leaves no old column in view, so the pixels are not moved.
  // Otherwise each row keeps w - |dx| pixels of 4 bytes; source and target overlap, which needs
  // memmove.
  if (dx != 0 && dx > -w && dx < w) {
    const int span = (w - std::abs(dx)) * 4;
    for (int y = 0; y < h; ++y) {
      auto* row = pixels.scanLine(y);
      if (dx > 0) {
        std::memmove(row + dx * 4, row, span);
      } else {
        // dx is negative here, so the source starts to the right of the row's beginning.
        std::memmove(row, row - dx * 4, span);
      }
    }
  }
  // Client row y now shows what row y - dy showed.
  top = ((top - dy) % h + h) % h;
}

void CWindowImage::Draw(QPainter* painter, const QRect& rect) const {
  const QRect part = rect & Rect();
  if (part.isEmpty()) return;
  const int h = pixels.height();
  // The rows of `part` in the image: up to two bands, split where the ring
  // wraps.
  int y = part.top();
  // With height 100 and top 22, a full repaint draws image rows 22 to 99 at y 0, then rows 0 to 21
  // at y 78.
  while (y <= part.bottom()) {
    const int imageRow = (y + top) % h;
    const int rows = std::min(part.bottom() - y + 1, h - imageRow);
    painter->drawImage(QPoint(part.left(), y), pixels,
                       QRect(part.left(), imageRow, part.width(), rows));
    y += rows;
  }
}

QImage CWindowImage::Picture() const {
  QImage picture(pixels.size(), QImage::Format_RGB32);
  for (int y = 0; y < pixels.height(); ++y) {
    std::memcpy(picture.scanLine(y), pixels.constScanLine((y + top) % pixels.height()),
                static_cast<std::size_t>(pixels.width()) * 4);
  }
  return picture;
}

CWindowImageSurface::CWindowImageSurface(CWindowImage* image, const QRegion& clip,
                                         platform::PaneWindow* window, QWidget* screen,
                                         QRegion* shown)
    : image(image), clip(clip & image->Rect()), window(window), screen(screen), shown(shown) {}

// The clip stays empty, so PaintBits on a recording surface paints nothing even if it is called.
CWindowImageSurface CWindowImageSurface::Recording(CWindowImage* image,
                                                   platform::PaneWindow* window, QRegion* touched) {
  CWindowImageSurface surface(image, QRegion(), window);
  surface.touched = touched;
  return surface;
}

CWindowImageSurface::CWindowImageSurface(CWindowImageSurface&& other) noexcept
    : image(other.image),
      clip(std::move(other.clip)),
      window(other.window),
      screen(other.screen),
      shown(other.shown),
      touched(other.touched),
      pendingRow(other.pendingRow) {
  // The moved-from surface must not flush its copy of pendingRow when it is destroyed.
  other.touched = nullptr;
}

// Runs when the row band changes and from the destructor, so `touched` is complete only after the
// surface is gone.
void CWindowImageSurface::FlushRow() const {
  if (touched != nullptr && !pendingRow.isEmpty()) *touched += pendingRow;
  pendingRow = QRect();
}

bool CWindowImageSurface::RectVisible(const platform::Rect& rect) const {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
  if (touched != nullptr) {
    const QRect cell = ToQRect(rect) & image->Rect();
    if (cell.isEmpty()) return false;
    if (pendingRow.top() != cell.top() || pendingRow.bottom() != cell.bottom()) {
      FlushRow();
      pendingRow = cell;
    } else {
      // The union is a bounding rectangle: cells at columns 0-7 and 24-31 of one band record 0-31,
      // gap included.
      pendingRow |= cell;
    }
    return false;
  }
  return clip.intersects(ToQRect(rect));
}

void CWindowImageSurface::PaintBits(int x, int y, int width, int height, const std::uint8_t* rows,
                                    int stride, platform::Colour ink, platform::Colour paper) {
  if (width <= 0 || height <= 0) return;
  const QRect cell(x, y, width, height);
  const QRgb inkRgb = ToQRgb(ink);
  const QRgb paperRgb = ToQRgb(paper);
  // A cell can straddle several rectangles of the clip. Each part is drawn by itself, with bits
  // still counted from the cell's own corner.
  for (const QRect& area : clip) {
    const QRect part = area & cell;
    if (part.isEmpty()) continue;
    WriteBits([this](int row) { return image->Row(row); }, part, x, y, rows, stride, inkRgb,
              paperRgb);
    if (shown != nullptr) *shown += part;
    // update() only schedules a paint event; the pixels are already in the image when it arrives.
    if (screen != nullptr) screen->update(part);
  }
}

bool CPainterSurface::RectVisible(const platform::Rect& rect) const {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
  return clip.intersects(ToQRect(rect));
}

void CPainterSurface::PaintBits(int x, int y, int width, int height, const std::uint8_t* rows,
                                int stride, platform::Colour ink, platform::Colour paper) {
  if (width <= 0 || height <= 0) return;
  // The cell is built at its own origin (0, 0) and placed at (x, y) only by drawImage.
  QImage cell(width, height, QImage::Format_RGB32);
  WriteBits([&cell](int row) { return reinterpret_cast<QRgb*>(cell.scanLine(row)); }, cell.rect(),
            0, 0, rows, stride, ToQRgb(ink), ToQRgb(paper));
  painter->drawImage(x, y, cell);
}
