// The composition window as the key processing sees it: one line of
// internal-code text on show, a place to draw it, and showing, placing and
// hiding. The floating window of the desktop program implements it; tests
// and tools use HeadlessCompositionWindow.
#pragma once

#include <cstdint>

#include "glyphs/cell_size.h"
#include "platform/surface.h"

inline constexpr int kLineColumns = 83;  // columns 0 to 82
inline constexpr platform::Colour kLineInk = 0x000000;
inline constexpr platform::Colour kLinePaper = 0xF0F0F0;
inline constexpr int kLineHeight = kCellHeight;
inline constexpr int kWideClientWidth = 664;    // 83 columns
inline constexpr int kNarrowClientWidth = 440;  // 55 columns

class CompositionWindow {
 public:
  virtual ~CompositionWindow() = default;

  // Columns 0 to 82 hold the text on show (a double-byte character fills two
  // columns, lead byte first); line[83] is always 0. It mirrors the screen, so
  // that painting can redraw it.
  std::uint8_t line[kLineColumns + 1] = {};

  // Shows the window without activating it and puts it back at the top of
  // the screen, a third of the free width from the left: 664 pixels wide
  // when `wide`, else 440 (columns 55 to 82 then fall outside).
  virtual void ShowPlaced(bool wide) = 0;
  virtual void Hide() = 0;
  // The client area to draw the line on, or null when nothing can be drawn
  // just now; the line is still kept.
  virtual platform::Surface* LineSurface() = 0;

  // Paints the whole line at (0, 0): what the window's paint handler calls.
  void PaintLine(platform::Surface& surface) const;
};

// A window that is never on a screen: it records whether it is shown and how
// wide, and draws on the surface it is given (none by default).
class HeadlessCompositionWindow final : public CompositionWindow {
 public:
  explicit HeadlessCompositionWindow(platform::Surface* surface = nullptr) : surface_(surface) {}

  void ShowPlaced(bool wide) override {
    visible = true;
    this->wide = wide;
    ++placements;
  }
  void Hide() override { visible = false; }
  platform::Surface* LineSurface() override { return surface_; }

  bool visible = false;
  bool wide = true;  // created with the wide size
  int placements = 0;

 private:
  platform::Surface* surface_;
};
