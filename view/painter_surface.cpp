#include "view/painter_surface.h"

#include <QPainter>
#include <QWidget>
#include <cstring>

namespace {

QRect ToQRect(const platform::Rect& rect) {
  return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

// Writes the bits of the one-bit image at (x, y) that fall into `part`.
void WriteBits(QImage* image, const QRect& part, int x, int y, const std::uint8_t* rows, int stride,
               QRgb ink, QRgb paper) {
  for (int py = part.top(); py <= part.bottom(); ++py) {
    auto* out = reinterpret_cast<QRgb*>(image->scanLine(py));
    const std::uint8_t* bits = rows + static_cast<std::ptrdiff_t>(py - y) * stride;
    for (int px = part.left(); px <= part.right(); ++px) {
      const int col = px - x;
      out[px] = (bits[col >> 3] & (0x80 >> (col & 7))) ? ink : paper;
    }
  }
}

}  // namespace

CWindowImageSurface::CWindowImageSurface(QImage* image, const QRegion& clip,
                                         platform::PaneWindow* window, QWidget* screen,
                                         QRegion* shown)
    : image(image), clip(clip & image->rect()), window(window), screen(screen), shown(shown) {}

bool CWindowImageSurface::RectVisible(const platform::Rect& rect) const {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
  return clip.intersects(ToQRect(rect));
}

void CWindowImageSurface::PaintBits(int x, int y, int width, int height, const std::uint8_t* rows,
                                    int stride, platform::Colour ink, platform::Colour paper) {
  if (width <= 0 || height <= 0) return;
  const QRect cell(x, y, width, height);
  const QRgb inkRgb = ToQRgb(ink);
  const QRgb paperRgb = ToQRgb(paper);
  for (const QRect& area : clip) {
    const QRect part = area & cell;
    if (part.isEmpty()) continue;
    WriteBits(image, part, x, y, rows, stride, inkRgb, paperRgb);
    if (screen != nullptr) {
      if (shown != nullptr) *shown += part;
      screen->update(part);
    }
  }
}

bool CPainterSurface::RectVisible(const platform::Rect& rect) const {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
  return clip.intersects(ToQRect(rect));
}

void CPainterSurface::PaintBits(int x, int y, int width, int height, const std::uint8_t* rows,
                                int stride, platform::Colour ink, platform::Colour paper) {
  if (width <= 0 || height <= 0) return;
  QImage cell(width, height, QImage::Format_RGB32);
  WriteBits(&cell, cell.rect(), 0, 0, rows, stride, ToQRgb(ink), ToQRgb(paper));
  painter->drawImage(x, y, cell);
}

void ScrollImage(QImage* image, int dx, int dy) {
  const int w = image->width();
  const int h = image->height();
  if ((dx == 0 && dy == 0) || dx <= -w || dx >= w || dy <= -h || dy >= h) return;
  const int bytesPerPixel = 4;
  const int span = (w - std::abs(dx)) * bytesPerPixel;
  const int from = dx < 0 ? -dx : 0;
  const int to = dx > 0 ? dx : 0;
  auto moveRow = [&](int src, int dst) {
    std::memmove(image->scanLine(dst) + to * bytesPerPixel,
                 image->constScanLine(src) + from * bytesPerPixel, span);
  };
  if (dy > 0) {
    for (int row = h - 1; row >= dy; --row) moveRow(row - dy, row);
  } else {
    for (int row = 0; row < h + dy; ++row) moveRow(row - dy, row);
  }
}
