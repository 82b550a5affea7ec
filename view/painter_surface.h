// The surfaces of an editor pane on the screen.
//
// CPainterSurface paints during a paint event. Cells go into a scratch image
// of the repaint region's bounding rectangle, which is put on the painter in
// one piece by Flush (or the destructor): a full pane is thousands of glyph
// cells, and one image copy is much cheaper than a painter call per cell.
// With `direct` set (a printer page) every cell goes to the painter at once.
//
// CClientSurface is the pane's drawing context outside painting. A widget
// can only be painted inside its paint event, so a cell drawn through it
// invalidates its rectangle instead; the paint event that follows draws the
// same cell from the buffer's state through DrawAll.
#pragma once

#include <QImage>
#include <QRegion>

#include "platform/pane_window.h"
#include "platform/surface.h"

class QPainter;

class CPainterSurface : public platform::Surface {
 public:
  // `clip` is the region being repainted, in the painter's coordinates.
  CPainterSurface(QPainter* painter, const QRegion& clip, platform::PaneWindow* window,
                  bool direct = false);
  ~CPainterSurface() override;
  CPainterSurface(const CPainterSurface&) = delete;
  CPainterSurface& operator=(const CPainterSurface&) = delete;

  // Fills the repaint region with `colour` (the erased background).
  void Erase(platform::Colour colour);
  // Puts the scratch image on the painter; painting may go on afterwards.
  void Flush();

  bool RectVisible(const platform::Rect& rect) const override;
  void PaintBits(int x, int y, int width, int height, const std::uint8_t* rows, int stride,
                 platform::Colour ink, platform::Colour paper) override;
  platform::PaneWindow* Window() const override { return window; }

 private:
  QPainter* painter;
  QRegion clip;
  QRect bounds;  // the clip's bounding rectangle: the scratch image's place
  platform::PaneWindow* window;
  bool direct;
  QImage scratch;  // RGB32, bounds.size(); null when direct
  bool dirty = false;
};

class CClientSurface : public platform::Surface {
 public:
  // `client` is the pane's client rectangle: cells outside it are not visible.
  CClientSurface(platform::PaneWindow* window, const QRect& client)
      : window(window), client(client) {}

  bool RectVisible(const platform::Rect& rect) const override;
  void PaintBits(int x, int y, int width, int height, const std::uint8_t* rows, int stride,
                 platform::Colour ink, platform::Colour paper) override;
  platform::PaneWindow* Window() const override { return window; }

 private:
  platform::PaneWindow* window;
  QRect client;
};

// 0x00BBGGRR as Qt's 0xAARRGGBB, opaque.
inline QRgb ToQRgb(platform::Colour colour) {
  return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}
