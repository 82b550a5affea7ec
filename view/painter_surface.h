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

class CWindowImageSurface : public platform::Surface {
 public:
  // Paints into `image` (Format_RGB32) inside `clip`. When `screen` is set
  // (drawing outside painting), every painted rectangle is added to `shown`
  // and `screen` is asked to put it on the screen.
  CWindowImageSurface(QImage* image, const QRegion& clip, platform::PaneWindow* window,
                      QWidget* screen = nullptr, QRegion* shown = nullptr);

  bool RectVisible(const platform::Rect& rect) const override;
  void PaintBits(int x, int y, int width, int height, const std::uint8_t* rows, int stride,
                 platform::Colour ink, platform::Colour paper) override;
  platform::PaneWindow* Window() const override { return window; }

 private:
  QImage* image;
  QRegion clip;
  platform::PaneWindow* window;
  QWidget* screen;
  QRegion* shown;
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

// Moves the pixels of `image` by (dx, dy); the uncovered strips keep their
// old pixels.
void ScrollImage(QImage* image, int dx, int dy);
