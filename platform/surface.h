// A place to draw: the window or printer page that glyphs are painted on.
#pragma once

#include <cstdint>

namespace platform {

class PaneWindow;

// A colour as 0x00BBGGRR (red in the low byte).
using Colour = std::uint32_t;

inline constexpr Colour RgbColour(int r, int g, int b) {
  return static_cast<Colour>(r & 0xFF) | (static_cast<Colour>(g & 0xFF) << 8) |
         (static_cast<Colour>(b & 0xFF) << 16);
}

// A rectangle in the surface's logical units; right and bottom exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

class Surface {
 public:
  virtual ~Surface() = default;

  // True when any part of `rect` lies inside the current clip.
  virtual bool RectVisible(const Rect& rect) const = 0;

  // Paints a one-bit image of `width` x `height` pixels at (x, y): `rows`
  // holds `height` rows of `stride` bytes, the most significant bit of each
  // byte being the leftmost pixel. A 1 bit is painted in `ink`, a 0 bit in
  // `paper`.
  virtual void PaintBits(int x, int y, int width, int height, const std::uint8_t* rows, int stride,
                         Colour ink, Colour paper) = 0;

  // The window that owns this surface, or null for a surface without one
  // (a printer page, an image).
  virtual PaneWindow* Window() const = 0;
};

}  // namespace platform
