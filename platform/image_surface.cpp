/*
 * Keeps an image in memory as one row-major array of colours and paints one-bit-deep cells into
 * it. SetClip and ResetClip set the rectangle that limits PaintBits and that RectVisible tests
 * against, while Fill ignores it. Rectangles are half-open: right and bottom lie just outside.
 * PaintBits also logs its calls, so a caller can check either the pixels or the requests.
 */
#include "platform/image_surface.h"

#include <algorithm>

namespace platform {

// Negative sizes become 0. pixels_ is sized from width_ and height_, which must therefore stay
// declared before it.
ImageSurface::ImageSurface(int width, int height, Colour background, PaneWindow* window)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, background),
      clip_{0, 0, width_, height_},
      window_(window) {}

void ImageSurface::CopyRgbRow(int y, std::uint8_t* out) const {
  const Colour* row = &pixels_[static_cast<std::size_t>(y) * width_];
  for (int x = 0; x < width_; ++x) {
    *out++ = static_cast<std::uint8_t>(row[x]);
    *out++ = static_cast<std::uint8_t>(row[x] >> 8);
    *out++ = static_cast<std::uint8_t>(row[x] >> 16);
  }
}

void ImageSurface::Fill(Colour colour) {
  std::fill(pixels_.begin(), pixels_.end(), colour);
}

// Right and bottom are clamped against the new left and top, so the clip is never inverted. In an
// image 100 wide, left 120 and right 150 both become 100, which is empty.
void ImageSurface::SetClip(const Rect& clip) {
  clip_.left = std::clamp(clip.left, 0, width_);
  clip_.top = std::clamp(clip.top, 0, height_);
  clip_.right = std::clamp(clip.right, clip_.left, width_);
  clip_.bottom = std::clamp(clip.bottom, clip_.top, height_);
}

void ImageSurface::ResetClip() {
  clip_ = Rect{0, 0, width_, height_};
}

bool ImageSurface::RectVisible(const Rect& rect) const {
  return std::max(rect.left, clip_.left) < std::min(rect.right, clip_.right) &&
         std::max(rect.top, clip_.top) < std::min(rect.bottom, clip_.bottom);
}

void ImageSurface::PaintBits(int x, int y, int width, int height, const std::uint8_t* rows,
                             int stride, Colour ink, Colour paper) {
  // Logged before the clip test, so a cell that is wholly hidden still appears in the log.
  if (logging_) log_.push_back(PaintedCell{Rect{x, y, x + width, y + height}, ink, paper});
  const int left = std::max(x, clip_.left);
  const int top = std::max(y, clip_.top);
  const int right = std::min(x + width, clip_.right);
  const int bottom = std::min(y + height, clip_.bottom);
  if (left >= right || top >= bottom) return;
  const Colour flip = ink ^ paper;
  for (int py = top; py < bottom; ++py) {
    // Rows and bits are counted from the cell's own corner, not the clipped one, so a partly
    // hidden cell keeps its pattern in place.
    const std::uint8_t* src = rows + static_cast<std::size_t>(py - y) * stride;
    Colour* dst = &pixels_[static_cast<std::size_t>(py) * width_];
    for (int px = left; px < right; ++px) {
      const int bit = px - x;
      // The highest bit of a byte is the leftmost pixel: bit 10 is in byte 1, shifted down by 5.
      const Colour on = (src[bit >> 3] >> (7 - (bit & 7))) & 1;
      // 0u - on is all ones for a set bit, and paper ^ ink ^ paper gives ink; for a clear bit the
      // mask is 0 and paper remains.
      dst[px] = paper ^ (flip & (0u - on));
    }
  }
}

}  // namespace platform
