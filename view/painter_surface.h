// The surfaces that glyphs are painted on in the desktop program.
//
// CWindowImageSurface paints into a pane's window image: the picture of the
// pane that its paint event puts on the screen. Everything a buffer draws
// goes there, inside painting (DrawAll over the region to repaint) and
// outside it (cells a key changes, a highlighted counterpart), just as
// drawing on a window's screen pixels; what is drawn stays until it is
// drawn over.
//
// CPainterSurface paints every cell through a QPainter at once (a printer
// page, any paint device).
#pragma once

#include <QImage>
#include <QRegion>

#include "platform/pane_window.h"
#include "platform/surface.h"

class QPainter;
class QWidget;

// A pane's window image. Its rows form a ring: client row y is image row
// (y + top) mod height, so a vertical scroll moves no pixel, it only turns
// the ring; a horizontal scroll moves every row.
class CWindowImage {
 public:
  // A white image of `size`.
  void Reset(QSize size);
  QSize Size() const { return pixels.size(); }
  QRect Rect() const { return QRect(QPoint(0, 0), pixels.size()); }
  // Client row y, 0 <= y < height.
  QRgb* Row(int y) { return reinterpret_cast<QRgb*>(pixels.scanLine((y + top) % pixels.height())); }
  void Fill(const QRect& rect, QRgb colour);
  // Moves the picture by (dx, dy); the uncovered strips keep stale pixels.
  void Scroll(int dx, int dy);
  // Puts client rectangle `rect` of the picture on `painter` at the same place.
  void Draw(QPainter* painter, const QRect& rect) const;
  // The picture in client order.
  QImage Picture() const;

 private:
  QImage pixels;  // Format_RGB32
  int top = 0;    // the image row that shows at client row 0
};

class CWindowImageSurface : public platform::Surface {
 public:
  // Paints into `image` inside `clip`. Outside painting every painted
  // rectangle is added to `shown` (when set), and `screen` (when set) is
  // asked to put it on the screen.
  CWindowImageSurface(CWindowImage* image, const QRegion& clip, platform::PaneWindow* window,
                      QWidget* screen = nullptr, QRegion* shown = nullptr);
  // Draws nothing: every cell asked for (RectVisible) is added to
  // `touched`, to be drawn later from the buffer.
  static CWindowImageSurface Recording(CWindowImage* image, platform::PaneWindow* window,
                                       QRegion* touched);

  bool RectVisible(const platform::Rect& rect) const override;
  void PaintBits(int x, int y, int width, int height, const std::uint8_t* rows, int stride,
                 platform::Colour ink, platform::Colour paper) override;
  platform::PaneWindow* Window() const override { return window; }

 private:
  CWindowImage* image;
  QRegion clip;
  platform::PaneWindow* window;
  QWidget* screen;
  QRegion* shown;
  QRegion* touched = nullptr;
  // The cells asked for in the current row band, not yet in `touched`:
  // a region grows slowly cell by cell, a rectangle does not.
  mutable QRect pendingRow;
  void FlushRow() const;

 public:
  ~CWindowImageSurface() override { FlushRow(); }
  CWindowImageSurface(const CWindowImageSurface&) = delete;
  CWindowImageSurface(CWindowImageSurface&& other) noexcept;
};

class CPainterSurface : public platform::Surface {
 public:
  // `clip` is the region painted on, in the painter's coordinates.
  CPainterSurface(QPainter* painter, const QRegion& clip, platform::PaneWindow* window = nullptr)
      : painter(painter), clip(clip), window(window) {}

  bool RectVisible(const platform::Rect& rect) const override;
  void PaintBits(int x, int y, int width, int height, const std::uint8_t* rows, int stride,
                 platform::Colour ink, platform::Colour paper) override;
  platform::PaneWindow* Window() const override { return window; }

 private:
  QPainter* painter;
  QRegion clip;
  platform::PaneWindow* window;
};

// 0x00BBGGRR as Qt's 0xAARRGGBB, opaque.
inline QRgb ToQRgb(platform::Colour colour) {
  return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}
