#include "view/painter_surface.h"

#include <QPainter>

namespace {

QRect ToQRect(const platform::Rect& rect) {
  return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

}  // namespace

CPainterSurface::CPainterSurface(QPainter* painter, const QRegion& clip,
                                 platform::PaneWindow* window, bool direct)
    : painter(painter), clip(clip), bounds(clip.boundingRect()), window(window), direct(direct) {
  if (!direct && !bounds.isEmpty()) {
    scratch = QImage(bounds.size(), QImage::Format_RGB32);
    scratch.fill(Qt::white);
  }
}

CPainterSurface::~CPainterSurface() { Flush(); }

void CPainterSurface::Erase(platform::Colour colour) {
  if (direct) {
    for (const QRect& rect : clip) painter->fillRect(rect, QColor::fromRgb(ToQRgb(colour)));
  } else if (!scratch.isNull()) {
    scratch.fill(ToQRgb(colour));
    dirty = true;
  }
}

void CPainterSurface::Flush() {
  if (!dirty || scratch.isNull()) return;
  painter->save();
  painter->setClipRegion(clip, Qt::IntersectClip);
  painter->drawImage(bounds.topLeft(), scratch);
  painter->restore();
  dirty = false;
}

bool CPainterSurface::RectVisible(const platform::Rect& rect) const {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
  return clip.intersects(ToQRect(rect));
}

void CPainterSurface::PaintBits(int x, int y, int width, int height, const std::uint8_t* rows,
                                int stride, platform::Colour ink, platform::Colour paper) {
  if (width <= 0 || height <= 0) return;
  const QRgb inkRgb = ToQRgb(ink);
  const QRgb paperRgb = ToQRgb(paper);
  if (direct) {
    QImage cell(width, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row) {
      auto* out = reinterpret_cast<QRgb*>(cell.scanLine(row));
      const std::uint8_t* bits = rows + static_cast<std::ptrdiff_t>(row) * stride;
      for (int col = 0; col < width; ++col) {
        out[col] = (bits[col >> 3] & (0x80 >> (col & 7))) ? inkRgb : paperRgb;
      }
    }
    painter->drawImage(x, y, cell);
    return;
  }
  // Only the part inside the scratch image is written; the clip region
  // itself is applied when the image goes on the painter.
  const QRect target = QRect(x, y, width, height) & bounds;
  if (target.isEmpty()) return;
  const int colFrom = target.left() - x;
  const int colTo = target.right() - x;  // inclusive
  for (int row = target.top() - y; row <= target.bottom() - y; ++row) {
    auto* out = reinterpret_cast<QRgb*>(scratch.scanLine(y + row - bounds.top())) +
                (x - bounds.left());
    const std::uint8_t* bits = rows + static_cast<std::ptrdiff_t>(row) * stride;
    for (int col = colFrom; col <= colTo; ++col) {
      out[col] = (bits[col >> 3] & (0x80 >> (col & 7))) ? inkRgb : paperRgb;
    }
  }
  dirty = true;
}

bool CClientSurface::RectVisible(const platform::Rect& rect) const {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
  return client.intersects(ToQRect(rect));
}

void CClientSurface::PaintBits(int x, int y, int width, int height, const std::uint8_t*, int,
                               platform::Colour, platform::Colour) {
  if (window != nullptr) window->Invalidate({x, y, x + width, y + height}, false);
}
