#include "platform/image_surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/recording_pane_window.h"

using platform::ImageSurface;
using platform::RecordingPaneWindow;
using platform::Rect;

namespace {

// The lowest byte is red and the highest blue, so kPaper comes out of CopyRgbRow as 0, 0, 255.
constexpr platform::Colour kInk = 0x0000FF;    // red
constexpr platform::Colour kPaper = 0xFF0000;  // blue
constexpr platform::Colour kBack = 0x00FF00;   // green

TEST(ImageSurfaceTest, RectVisibleTestsOverlapWithTheClip) {
  ImageSurface surface(100, 50);
  // Right and bottom edges are exclusive: this clip covers x 10 to 29 and y 10 to 19, so
  // rectangles that merely touch it do not count as visible.
  surface.SetClip(Rect{10, 10, 30, 20});
  struct Case {
    Rect rect;
    bool visible;
  } const cases[] = {
      {{0, 0, 10, 50}, false},                                    // ends where the clip begins
      {{0, 0, 11, 11}, true},                                     // one pixel inside
      {{30, 10, 40, 20}, false},                                  // begins where the clip ends
      {{29, 19, 40, 40}, true},       {{12, 20, 14, 30}, false},  // below
      {{12, 12, 12, 14}, false},                                  // empty
      {{-100, -100, 200, 200}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(surface.RectVisible(c.rect), c.visible)
        << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
  }
  // The clip stays inside the image.
  surface.SetClip(Rect{-5, 40, 300, 90});
  EXPECT_EQ(surface.Clip(), (Rect{0, 40, 100, 50}));
  EXPECT_FALSE(surface.RectVisible(Rect{0, 50, 100, 60}));
  surface.ResetClip();
  EXPECT_EQ(surface.Clip(), (Rect{0, 0, 100, 50}));
}

// A 10 x 2 image of bits, stride 3: row 0 = 1010000011, row 1 = 0100000001.
TEST(ImageSurfaceTest, PaintBitsPaintsOnesInInkAndZerosInPaperInsideTheClipOnly) {
  // The third byte of each row, 0x77 and 0x55, is stride padding beyond the 10 pixels; its set
  // bits must not reach the image.
  const std::uint8_t rows[] = {0xA0, 0xC0, 0x77, 0x40, 0x40, 0x55};
  const char* want[] = {"IPIPPPPPII", "PIPPPPPPPI"};
  ImageSurface surface(12, 4, kBack);
  surface.PaintBits(1, 1, 10, 2, rows, 3, kInk, kPaper);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 12; ++x) {
      platform::Colour c = kBack;
      if (y >= 1 && y < 3 && x >= 1 && x < 11) c = want[y - 1][x - 1] == 'I' ? kInk : kPaper;
      EXPECT_EQ(surface.Pixel(x, y), c) << x << "," << y;
    }
  }
  // With a clip, and a cell hanging over the image's edge.
  ImageSurface clipped(12, 4, kBack);
  clipped.SetClip(Rect{3, 0, 12, 2});
  clipped.PaintBits(1, 1, 10, 2, rows, 3, kInk, kPaper);
  // The cell starts one row above the image, so its second bit row lands on y = 0, and only its
  // first four columns fit, at x = 8 to 11.
  clipped.PaintBits(8, -1, 10, 2, rows, 3, kInk, kPaper);
  auto colour = [&](char c) { return c == 'I' ? kInk : kPaper; };
  for (int x = 0; x < 12; ++x) {
    EXPECT_EQ(clipped.Pixel(x, 0), x < 8 ? kBack : colour(want[1][x - 8])) << x;
    EXPECT_EQ(clipped.Pixel(x, 1), x < 3 || x >= 11 ? kBack : colour(want[0][x - 1])) << x;
    // The first cell's second row would fall here, but the clip ends before y = 2.
    EXPECT_EQ(clipped.Pixel(x, 2), kBack) << x;
  }
  ASSERT_EQ(clipped.PaintLog().size(), 2u);
  // The log keeps the cell's full rectangle, including the parts cut off by the clip and the
  // image's edge.
  EXPECT_EQ(clipped.PaintLog()[1], (ImageSurface::PaintedCell{Rect{8, -1, 18, 1}, kInk, kPaper}));
}

TEST(ImageSurfaceTest, RgbRowsAndLogging) {
  ImageSurface surface(2, 1, platform::RgbColour(1, 2, 3));
  std::uint8_t rgb[6] = {};
  surface.CopyRgbRow(0, rgb);
  EXPECT_EQ(std::vector<std::uint8_t>(rgb, rgb + 6), (std::vector<std::uint8_t>{1, 2, 3, 1, 2, 3}));
  const std::uint8_t bits[] = {0x80};
  // Turning logging off stops only the log; the pixels are still painted, as the row read back
  // below shows.
  surface.SetLogging(false);
  surface.PaintBits(0, 0, 2, 1, bits, 1, platform::RgbColour(9, 8, 7), kPaper);
  EXPECT_TRUE(surface.PaintLog().empty());
  surface.CopyRgbRow(0, rgb);
  EXPECT_EQ(std::vector<std::uint8_t>(rgb, rgb + 6),
            (std::vector<std::uint8_t>{9, 8, 7, 0, 0, 255}));
  EXPECT_EQ(surface.Window(), nullptr);
  RecordingPaneWindow window;
  surface.SetWindow(&window);
  EXPECT_EQ(surface.Window(), &window);
}

TEST(RecordingPaneWindowTest, RecordsEveryRequestInOrder) {
  using Event = RecordingPaneWindow::Event;
  RecordingPaneWindow window;
  window.HideCaret();
  window.HideCaret();
  window.Invalidate(Rect{0, 0, 8, 22}, true);
  window.ShowCaret();
  window.RequestPageScroll(true);
  window.Invalidate(Rect{8, 0, 16, 22}, false);
  window.RepaintNow();
  window.RequestPageScroll(false);
  // Two hides and one show leave a depth of 1, while deepestHide keeps the peak of 2.
  EXPECT_EQ(window.CaretHideDepth(), 1);
  EXPECT_EQ(window.deepestHide, 2);
  EXPECT_EQ(window.invalidated, (std::vector<RecordingPaneWindow::Invalidation>{
                                    {Rect{0, 0, 8, 22}, true}, {Rect{8, 0, 16, 22}, false}}));
  EXPECT_EQ(window.repaintRequests, 1);
  EXPECT_EQ(window.pageScrolls, (std::vector<bool>{true, false}));
  // The separate lists cannot show how requests of different kinds interleave; this one does.
  EXPECT_EQ(window.events,
            (std::vector<Event>{Event::kHideCaret, Event::kHideCaret, Event::kInvalidate,
                                Event::kShowCaret, Event::kPageDown, Event::kInvalidate,
                                Event::kRepaintNow, Event::kPageUp}));
  window.Clear();
  EXPECT_EQ(window.CaretHideDepth(), 0);
  EXPECT_TRUE(window.events.empty());
  EXPECT_TRUE(window.invalidated.empty());
}

}  // namespace
