// An in-memory RGB image that glyphs can be painted on: the surface of the
// tests and the command-line tools.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/surface.h"

namespace platform {

class ImageSurface : public Surface {
 public:
  // One PaintBits call as the surface received it: the whole cell, before
  // clipping, with its two colours.
  struct PaintedCell {
    Rect rect;
    Colour ink = 0;
    Colour paper = 0;
    friend bool operator==(const PaintedCell&, const PaintedCell&) = default;
  };

  // A `width` x `height` image filled with `background`; the clip is the
  // whole image. `window` is what Window() reports (may be null).
  ImageSurface(int width, int height, Colour background = 0xFFFFFF, PaneWindow* window = nullptr);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // The colour of pixel (x, y); (x, y) must lie inside the image.
  Colour Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  // Row y as packed 8-bit red, green, blue triples (3 x Width() bytes).
  void CopyRgbRow(int y, std::uint8_t* out) const;
  void Fill(Colour colour);

  // The clip is kept inside the image; an empty clip makes nothing visible.
  void SetClip(const Rect& clip);
  void ResetClip();
  const Rect& Clip() const { return clip_; }

  void SetWindow(PaneWindow* window) { window_ = window; }

  // Every PaintBits call is logged while logging is on (the default).
  const std::vector<PaintedCell>& PaintLog() const { return log_; }
  void ClearPaintLog() { log_.clear(); }
  void SetLogging(bool on) { logging_ = on; }

  bool RectVisible(const Rect& rect) const override;
  // Paints only the part of the image that lies inside the clip.
  void PaintBits(int x, int y, int width, int height, const std::uint8_t* rows, int stride,
                 Colour ink, Colour paper) override;
  PaneWindow* Window() const override { return window_; }

 private:
  int width_;
  int height_;
  std::vector<Colour> pixels_;  // row-major, Width() x Height()
  Rect clip_;
  PaneWindow* window_;
  bool logging_ = true;
  std::vector<PaintedCell> log_;
};

}  // namespace platform
