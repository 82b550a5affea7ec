/*
 * Paints through theFonts using generated font files in which the first rows of each glyph spell
 * out its file tag and number, then reads pixels back to learn which glyph reached which cell. The
 * fixture writes and loads those files before a test body runs; the bodies draw on ImageSurface
 * objects and check pixels, the paint log, caret counts and the cell bits. theFonts and
 * pendingLead outlive a single test, so set-up and tear-down both reset the lead, and tear-down
 * unloads the fonts. Tests that damage the files or unload the fonts work on the state their own
 * set-up made.
 */
#include "glyphs/glyph_fonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "coding/code_tables.h"
#include "platform/image_surface.h"
#include "platform/machine_settings.h"
#include "platform/recording_pane_window.h"
#include "tests/glyphs/test_fonts.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using platform::ImageSurface;
using platform::RecordingPaneWindow;
using platform::Rect;
using test_fonts::Seen;

namespace {

// The three colours differ from one another, so a pixel tells glyph, cell paper and untouched
// surface apart. The background is also neither black nor white, which keeps it distinct from what
// the printer paints.
constexpr platform::Colour kInk = 0x112233;
constexpr platform::Colour kPaper = 0xDDEEFF;
constexpr platform::Colour kBackground = 0x808080;

class GlyphFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_.path();
    // A fatal failure here ends set-up early. With an empty path WriteAll would build relative
    // names and write into the current directory.
    ASSERT_FALSE(dir_.empty());
    test_fonts::WriteAll(dir_);
    ASSERT_EQ(theFonts.LoadFontsFrom(dir_.string()), 1);
    // A lead left behind would swallow the first byte a test passes to DrawByte, so each test
    // starts without one.
    pendingLead = 0;
  }
  void TearDown() override {
    theFonts.UnloadFonts();
    pendingLead = 0;
  }

  tavo_test::ScratchDir scratch_;
  fs::path dir_;
  RecordingPaneWindow window_;
};

// A surface that notes, for every cell painted, how deeply its window's caret
// was hidden at that moment.
class CaretCheckingSurface : public ImageSurface {
 public:
  // The same window goes to the base class and to this one: the base surface belongs to it, and
  // PaintBits asks it for the caret depth. The pointer is not owned, so the window must outlive
  // the surface.
  CaretCheckingSurface(int w, int h, RecordingPaneWindow* window)
      : ImageSurface(w, h, kBackground, window), window_(window) {}
  void PaintBits(int x, int y, int width, int height, const std::uint8_t* rows, int stride,
                 platform::Colour ink, platform::Colour paper) override {
    // The depth is taken before the base class paints, while the drawing code is still inside its
    // own hide and show pair. Reading it after the draw call returned would miss a caret hidden
    // too late.
    depths.push_back(window_->CaretHideDepth());
    ImageSurface::PaintBits(x, y, width, height, rows, stride, ink, paper);
  }
  std::vector<int> depths;

 private:
  RecordingPaneWindow* window_;
};

// One code and the glyph it must show. The printer flag picks both the call under test and the
// reader, since paper cells have another size and tag layout.
struct IndexCase {
  const char* what;
  bool printer;
  std::uint8_t lead;
  std::uint8_t trail;
  Seen expected;
};

TEST_F(GlyphFontsTest, DoubleByteCodesFindTheirGlyphByTheIndexRules) {
  using namespace test_fonts;
  // A trail below 80 counts 87 codes per lead from A1 28: A2 30 gives 1 * 87 + 8 = 95. A trail
  // from 80 up counts 192 slots per lead from 80 40: B0 A1 gives 48 * 192 + 97 = 9313. A negative
  // result falls back to glyph 0: 90 50 gives -17 * 87 + 40. Trail 0 after B0 stays positive, 15 *
  // 87 - 40 = 1265, so it shows a real glyph.
  const IndexCase cases[] = {
      {"first Japanese code", false, 0xA1, 0x28, {kKan16, 0}},
      {"row 2 cell 2", false, 0xA2, 0x30, {kKan16, 95}},
      {"last Japanese code", false, 0xFF, 0x7E, {kKan16, 8264}},
      {"GBK code", false, 0xB0, 0xA1, {kGbk16, 9313}},
      {"last GBK slot", false, 0xFF, 0xFF, {kGbk16, 24575}},
      {"lead below A1, trail below 80: negative index", false, 0x90, 0x50, {kKan16, 0}},
      {"trail 0 of a lead before the terminator", false, 0xB0, 0x00, {kKan16, 1265}},
      {"lead below 80: negative GBK index", false, 0x41, 0x90, {kGbk16, 0}},
      {"GBK code on paper", true, 0xB0, 0xA1, {kGbk24, 9313}},
      {"the GBK slot A0 E8 on paper", true, 0xA0, 0xE8, {kGbk24, 6312}},
      {"first Japanese code on paper comes from kan24x24", true, 0xA1, 0x28, {kKan24, 0}},
      {"row 2 cell 2 on paper", true, 0xA2, 0x30, {kKan24, 95}},
      {"last Japanese code on paper", true, 0xFF, 0x7E, {kKan24, 8264}},
      {"negative kan index on paper", true, 0x90, 0x50, {kKan24, 0}},
  };
  for (const IndexCase& c : cases) {
    // A new surface per case keeps pixels of one glyph from being read as the next. 32 by 24 holds
    // a wide cell of either kind.
    ImageSurface surface(32, 24, kBackground);
    if (c.printer) {
      theFonts.PrintWideGlyph(&surface, 0, 0, c.lead, c.trail);
      EXPECT_EQ(test_fonts::ReadPrinterCell(surface, 0, 0, true), c.expected) << c.what;
    } else {
      theFonts.DrawWideGlyph(&surface, 0, 0, c.lead, c.trail, kInk, kPaper);
      EXPECT_EQ(test_fonts::ReadScreenCell(surface, 0, 0, true, kInk), c.expected) << c.what;
    }
  }
}

TEST_F(GlyphFontsTest, SingleBytesFindTheirGlyphs) {
  using namespace test_fonts;
  // On screen the upper half of the byte range has glyphs of its own, so 80 and FF must come back
  // as themselves.
  for (int b : {0x00, 0x41, 0x7F, 0x80, 0xFF}) {
    ImageSurface surface(16, 22, kBackground);
    theFonts.DrawNarrowGlyph(&surface, 0, 0, static_cast<std::uint8_t>(b), kInk, kPaper);
    EXPECT_EQ(ReadScreenCell(surface, 0, 0, false, kInk), (Seen{kChar8, b})) << b;
  }
  for (int b : {0x00, 0x41, 0x7F}) {
    ImageSurface surface(16, 24, kBackground);
    theFonts.PrintNarrowGlyph(&surface, 0, 0, static_cast<std::uint8_t>(b));
    EXPECT_EQ(ReadPrinterCell(surface, 0, 0, false), (Seen{kChr12, b})) << b;
  }
  // chr12x24 has 128 glyphs; a byte above them prints glyph 0.
  ImageSurface surface(16, 24, kBackground);
  // C1 without its top bit is 41, a glyph that exists, so this tells a fallback to glyph 0 from a
  // masked byte.
  theFonts.PrintNarrowGlyph(&surface, 0, 0, 0xC1);
  EXPECT_EQ(ReadPrinterCell(surface, 0, 0, false), (Seen{kChr12, 0}));
}

// Every pixel of a screen cell: three paper rows, the glyph's 16 rows, three
// paper rows; a narrow cell shows only the first byte of each row.
TEST_F(GlyphFontsTest, ScreenCellsPutTheGlyphInRowsThreeToEighteen) {
  for (bool wide : {true, false}) {
    // The cell starts at (5, 4) and leaves a margin on all sides, so the loop below also catches
    // paint outside the cell.
    ImageSurface surface(40, 30, kBackground);
    if (wide) {
      theFonts.DrawWideGlyph(&surface, 5, 4, 0xB0, 0xA1, kInk, kPaper);
    } else {
      theFonts.DrawNarrowGlyph(&surface, 5, 4, 'A', kInk, kPaper);
    }
    const std::vector<std::uint8_t> glyph = wide ? test_fonts::Glyph(test_fonts::kGbk16, 9313)
                                                 : test_fonts::Glyph(test_fonts::kChar8, 'A');
    const int width = wide ? 16 : 8;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        platform::Colour want = kBackground;
        if (x >= 5 && x < 5 + width && y >= 4 && y < 26) {
          want = kPaper;
          const int row = y - 4 - 3, col = x - 5;
          if (row >= 0 && row < 16) {
            // Wide rows take two bytes, narrow ones a single byte, and the top bit is the leftmost
            // pixel. Glyph 9313 is hex 2461, so its first byte is 24: at (7, 7), row 0 and column
            // 2, bit 5 is set and ink is due.
            const std::uint8_t byte = glyph[row * (width / 8) + col / 8];
            if (byte >> (7 - col % 8) & 1) want = kInk;
          }
        }
        ASSERT_EQ(surface.Pixel(x, y), want) << "wide " << wide << " at " << x << "," << y;
      }
    }
    // One log entry shows that paper and glyph go out in a single paint of the full 22-row cell.
    ASSERT_EQ(surface.PaintLog().size(), 1u);
    EXPECT_EQ(surface.PaintLog()[0].rect, (Rect{5, 4, 5 + width, 26}));
  }
}

// Paper is black on white: glyph bits black, all else white, whatever colours
// the screen used before; the cell holds the complement of the glyph.
TEST_F(GlyphFontsTest, PrinterCellsAreTheComplementPaintedWhiteOnBlack) {
  ImageSurface surface(40, 30, kBackground);
  theFonts.PrintWideGlyph(&surface, 3, 2, 0xB0, 0xA1);
  const std::vector<std::uint8_t> glyph = test_fonts::Glyph(test_fonts::kGbk24, 9313);
  for (int row = 0; row < 24; ++row) {
    for (int b = 0; b < 3; ++b) {
      // A glyph row is three bytes in the file but four in the cell buffer, hence the two
      // different steps. The first byte of glyph 9313 is 24 and must be held as DB.
      ASSERT_EQ(theFonts.PrinterCellBits()[row * 4 + b],
                static_cast<std::uint8_t>(~glyph[row * 3 + b]));
    }
  }
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      platform::Colour want = kBackground;
      if (x >= 3 && x < 27 && y >= 2 && y < 26) {
        const int row = y - 2, col = x - 3;
        want = (glyph[row * 3 + col / 8] >> (7 - col % 8) & 1) ? 0x000000 : 0xFFFFFF;
      }
      ASSERT_EQ(surface.Pixel(x, y), want) << x << "," << y;
    }
  }
  // A narrow cell is 12 wide: the four unshown bits of each row stay unpainted.
  ImageSurface narrow(16, 24, kBackground);
  // The test font sets the four hidden bits in all rows, so a paint 16 wide would change columns
  // 12 to 15 and fail the loop below.
  theFonts.PrintNarrowGlyph(&narrow, 0, 0, 'Q');
  for (int y = 0; y < 24; ++y) {
    for (int x = 12; x < 16; ++x) ASSERT_EQ(narrow.Pixel(x, y), kBackground);
  }
  ASSERT_EQ(narrow.PaintLog().size(), 1u);
  EXPECT_EQ(narrow.PaintLog()[0].rect, (Rect{0, 0, 12, 24}));
}

TEST_F(GlyphFontsTest, DrawBytePairsALeadWithTheNextByteOneColumnBack) {
  ImageSurface surface(200, 22, kBackground);
  // The lead alone paints nothing. Its trail arrives at x = 88, and the 16-wide cell then starts 8
  // to the left, at 80.
  theFonts.DrawByte(&surface, 80, 0, 0xB0, kInk, kPaper);
  EXPECT_EQ(pendingLead, 0xB0);
  EXPECT_TRUE(surface.PaintLog().empty());
  theFonts.DrawByte(&surface, 88, 0, 0xA1, kInk, kPaper);
  EXPECT_EQ(pendingLead, 0);
  ASSERT_EQ(surface.PaintLog().size(), 1u);
  EXPECT_EQ(surface.PaintLog()[0].rect, (Rect{80, 0, 96, 22}));
  EXPECT_EQ(test_fonts::ReadScreenCell(surface, 80, 0, true, kInk),
            (Seen{test_fonts::kGbk16, 9313}));
  // A single byte after that is drawn in its own column.
  theFonts.DrawByte(&surface, 96, 0, 'z', kInk, kPaper);
  ASSERT_EQ(surface.PaintLog().size(), 2u);
  EXPECT_EQ(surface.PaintLog()[1].rect, (Rect{96, 0, 104, 22}));
}

// A lead byte left by one caller pairs with the first byte of the next
// caller, on that caller's surface and in that caller's colours.
TEST_F(GlyphFontsTest, PendingLeadCarriesOverToTheNextCallerOfDrawByte) {
  ImageSurface first(100, 22, kBackground);
  ImageSurface second(100, 22, kBackground);
  theFonts.DrawByte(&first, 40, 0, 'a', kInk, kPaper);
  theFonts.DrawByte(&first, 48, 0, 0xA5, kInk, kPaper);
  constexpr platform::Colour kInk2 = 0x0000FF, kPaper2 = 0x00FF00;
  // The cell lands at 8 - 8 = 0, so its place comes from the trail's x and not from the 48 given
  // with the lead. Without the pending A5, hex 45 would be a plain narrow E.
  theFonts.DrawByte(&second, 8, 0, 0x45, kInk2, kPaper2);
  EXPECT_EQ(first.PaintLog().size(), 1u);
  ASSERT_EQ(second.PaintLog().size(), 1u);
  EXPECT_EQ(second.PaintLog()[0], (ImageSurface::PaintedCell{Rect{0, 0, 16, 22}, kInk2, kPaper2}));
  EXPECT_EQ(test_fonts::ReadScreenCell(second, 0, 0, true, kInk2),
            (Seen{test_fonts::kKan16, JisIndex(0xA5, 0x45)}));
  // Two leads in a row: the second is taken as the trail of the first.
  theFonts.DrawByte(&second, 40, 0, 0xB0, kInk, kPaper);
  // B1 could start a pair itself, but with B0 pending it completes one: 48 * 192 + 113 = 9329. The
  // lead is then used up, not replaced.
  theFonts.DrawByte(&second, 48, 0, 0xB1, kInk, kPaper);
  EXPECT_EQ(pendingLead, 0);
  EXPECT_EQ(test_fonts::ReadScreenCell(second, 40, 0, true, kInk),
            (Seen{test_fonts::kGbk16, (0xB0 - 0x80) * 192 + (0xB1 - 0x40)}));
}

TEST_F(GlyphFontsTest, DrawStringAdvancesEightOrSixteenAndLeavesPendingLeadAlone) {
  struct Case {
    const char* text;
    std::vector<Rect> cells;
  };
  // The literal ending in B is split because a hex escape takes in all hex digits that follow, and
  // B is one. In the case ending with a lone lead, the cell list also shows that drawing stops at
  // the terminator it used as trail.
  const Case cases[] = {
      {"A\xB0\xA1", {{0, 0, 8, 22}, {8, 0, 24, 22}}},
      {"A\xB0\xA1"
       "B",
       {{0, 0, 8, 22}, {8, 0, 24, 22}, {24, 0, 32, 22}}},
      {"\xA1\x28\xA1\x29", {{0, 0, 16, 22}, {16, 0, 32, 22}}},
      {"A\xB0", {{0, 0, 8, 22}, {8, 0, 24, 22}}},  // lead before the terminator: trail 0
      {"", {}},
  };
  for (const Case& c : cases) {
    ImageSurface surface(100, 22, kBackground);
    // A lead is planted so the test can see that DrawString neither pairs it with the first
    // character nor clears it.
    pendingLead = 0xC3;
    theFonts.DrawString(&surface, 0, 0, c.text, kInk, kPaper);
    EXPECT_EQ(pendingLead, 0xC3) << c.text;
    std::vector<Rect> cells;
    for (const auto& p : surface.PaintLog()) cells.push_back(p.rect);
    EXPECT_EQ(cells, c.cells) << c.text;
  }
  ImageSurface surface(100, 22, kBackground);
  theFonts.DrawString(&surface, 0, 0, "A\xB0", kInk, kPaper);
  EXPECT_EQ(test_fonts::ReadScreenCell(surface, 8, 0, true, kInk),
            (Seen{test_fonts::kKan16, (0xB0 - 0xA1) * 87 - 0x28}));
  // A null text adds no cell: the two entries counted next come from the call before it.
  theFonts.DrawString(&surface, 0, 0, nullptr, kInk, kPaper);
  EXPECT_EQ(surface.PaintLog().size(), 2u);
}

TEST_F(GlyphFontsTest, PrintStringAdvancesTwelveOrTwentyFourAndSkipsSpaces) {
  struct Case {
    const char* text;
    std::vector<int> lefts;
    std::vector<int> widths;
  };
  // A space paints nothing but still moves 12 on. For A, space, B from x = 10, the space covers 22
  // to 34 and B starts at 34. A lone lead at the end still prints a cell 24 wide.
  const Case cases[] = {
      {"   ", {}, {}},
      {"A B", {10, 34}, {12, 12}},
      {"\xB0\xA1 \xA1\x28", {10, 46}, {24, 24}},
      {"A\xB0", {10, 22}, {12, 24}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    ImageSurface surface(120, 30, kBackground);
    theFonts.PrintString(&surface, 10, 3, c.text);
    std::vector<int> lefts, widths;
    for (const auto& p : surface.PaintLog()) {
      lefts.push_back(p.rect.left);
      widths.push_back(p.rect.right - p.rect.left);
      EXPECT_EQ(p.rect.top, 3);
      EXPECT_EQ(p.rect.bottom, 27);
    }
    EXPECT_EQ(lefts, c.lefts) << c.text;
    EXPECT_EQ(widths, c.widths) << c.text;
  }
  ImageSurface surface(120, 30, kBackground);
  theFonts.PrintString(&surface, 0, 0, "\xB0\xA1 \xA1\x28");
  EXPECT_EQ(test_fonts::ReadPrinterCell(surface, 0, 0, true), (Seen{test_fonts::kGbk24, 9313}));
  // The second character starts at 36, after 24 for the first and 12 for the space.
  EXPECT_EQ(test_fonts::ReadPrinterCell(surface, 36, 0, true), (Seen{test_fonts::kKan24, 0}));
}

TEST_F(GlyphFontsTest, VisibleScreenCellsHideTheCaretWhilePainting) {
  CaretCheckingSurface surface(100, 22, &window_);
  theFonts.DrawString(&surface, 0, 0, "a\xB0\xA1", kInk, kPaper);
  theFonts.DrawByte(&surface, 40, 0, 'b', kInk, kPaper);
  // Three cells, two from the string and one from DrawByte, each painted at depth 1. The check
  // comes before PrintString, which paints on the same surface and would add depths.
  EXPECT_EQ(surface.depths, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(window_.hideCount, 3);
  EXPECT_EQ(window_.showCount, 3);
  // The printer never touches a caret.
  theFonts.PrintString(&surface, 0, 0, "a\xB0\xA1");
  EXPECT_EQ(window_.hideCount, 3);
}

// Cells wholly outside the clip cost nothing: no paint, no caret, and the
// cell bits keep the previous glyph. A cell partly inside is painted, only
// inside the clip.
TEST_F(GlyphFontsTest, CellsOutsideTheClipAreSkippedBeforeAnyCopy) {
  ImageSurface surface(200, 60, kBackground, &window_);
  theFonts.DrawWideGlyph(&surface, 0, 0, 0xB0, 0xA1, kInk, kPaper);
  // 44 bytes are the 22 rows of a screen cell at two bytes each. The copy is compared later to
  // show that a skipped cell did not even fill the buffer.
  const std::vector<std::uint8_t> before(theFonts.ScreenCellBits(), theFonts.ScreenCellBits() + 44);
  surface.ClearPaintLog();
  // The first draw hid the caret too, so the counts are reset before the clipped calls.
  window_.Clear();
  // Right and bottom edges are exclusive. The four draws below touch the clip on one side each
  // without sharing a pixel: a wide cell from 34 ends at 50, and the line from y = 0 ends at 22.
  surface.SetClip(Rect{50, 22, 100, 44});
  theFonts.DrawWideGlyph(&surface, 34, 22, 0xA1, 0x28, kInk, kPaper);  // ends at the clip's left
  theFonts.DrawNarrowGlyph(&surface, 100, 22, 'x', kInk, kPaper);      // starts at its right
  theFonts.DrawString(&surface, 50, 0, "abc", kInk, kPaper);           // the line above
  theFonts.DrawByte(&surface, 60, 44, 'q', kInk, kPaper);              // the line below
  EXPECT_TRUE(surface.PaintLog().empty());
  EXPECT_EQ(window_.hideCount, 0);
  EXPECT_EQ(std::vector<std::uint8_t>(theFonts.ScreenCellBits(), theFonts.ScreenCellBits() + 44),
            before);

  // This cell covers x 42 to 58 and y 30 to 52, so the part from x 50 and above y 44 is visible.
  // Columns 42 to 49 and rows 44 to 51 must keep the background, while (55, 30) lies in the cell's
  // top paper rows.
  theFonts.DrawWideGlyph(&surface, 42, 30, 0xA1, 0x28, kInk, kPaper);
  ASSERT_EQ(surface.PaintLog().size(), 1u);
  EXPECT_EQ(window_.hideCount, 1);
  EXPECT_EQ(window_.showCount, 1);
  for (int y = 30; y < 52; ++y) {
    for (int x = 42; x < 50; ++x) ASSERT_EQ(surface.Pixel(x, y), kBackground) << x << "," << y;
  }
  for (int y = 44; y < 52; ++y) ASSERT_EQ(surface.Pixel(55, y), kBackground) << y;
  EXPECT_EQ(surface.Pixel(55, 30), kPaper);
}

TEST_F(GlyphFontsTest, UnloadedFontsPaintNothingButDrawByteKeepsItsBookkeeping) {
  theFonts.UnloadFonts();
  ASSERT_EQ(theFonts.status, 0);
  ImageSurface surface(200, 30, kBackground, &window_);
  theFonts.DrawString(&surface, 0, 0, "a\xB0\xA1", kInk, kPaper);
  theFonts.DrawWideGlyph(&surface, 0, 0, 0xB0, 0xA1, kInk, kPaper);
  theFonts.DrawNarrowGlyph(&surface, 0, 0, 'a', kInk, kPaper);
  theFonts.PrintString(&surface, 0, 0, "a\xB0\xA1");
  theFonts.PrintWideGlyph(&surface, 0, 0, 0xB0, 0xA1);
  theFonts.PrintNarrowGlyph(&surface, 0, 0, 'a');
  // The lead is stored and then consumed even though no glyph can be shown, so pairing stays in
  // step with the bytes.
  theFonts.DrawByte(&surface, 0, 0, 0xB0, kInk, kPaper);
  EXPECT_EQ(pendingLead, 0xB0);
  theFonts.DrawByte(&surface, 8, 0, 0xA1, kInk, kPaper);
  EXPECT_EQ(pendingLead, 0);
  EXPECT_TRUE(surface.PaintLog().empty());
  EXPECT_EQ(window_.hideCount, 0);
  EXPECT_EQ(surface.Pixel(3, 10), kBackground);
}

// Whichever file is missing, status is -1 and nothing at all is painted, on
// the screen or on paper.
TEST_F(GlyphFontsTest, AnyMissingFileLeavesTheFontsUnloaded) {
  for (const auto& file : CGlyphFonts::kFiles) {
    const fs::path path = dir_ / file.name;
    const fs::path aside = dir_ / "aside";
    // One file at a time is moved away and put back at the end of the pass, so each failure has a
    // single cause. The first pass starts from loaded fonts, which shows that a failed load also
    // gives up the set loaded before.
    fs::rename(path, aside);
    EXPECT_EQ(theFonts.LoadFontsFrom(dir_.string()), -1) << file.name;
    EXPECT_EQ(theFonts.status, -1) << file.name;
    EXPECT_EQ(theFonts.MissingFile(), path.string());
    ImageSurface surface(100, 30, kBackground, &window_);
    // The text mixes a narrow byte, a GBK code and a Japanese code, so together with the
    // PrintString call it asks for glyphs of all six files.
    theFonts.DrawString(&surface, 0, 0, "a\xB0\xA1\xA1\x28", kInk, kPaper);
    theFonts.PrintString(&surface, 0, 0, "a\xB0\xA1\xA1\x28");
    EXPECT_TRUE(surface.PaintLog().empty()) << file.name;
    EXPECT_EQ(window_.hideCount, 0);
    fs::rename(aside, path);
  }
  // A good load after the failures must also clear the reported name.
  EXPECT_EQ(theFonts.LoadFontsFrom(dir_.string()), 1);
  EXPECT_EQ(theFonts.MissingFile(), "");
}

TEST_F(GlyphFontsTest, ShortFilesLeaveBlankGlyphsAndLongFilesAreCutAtTheirSize) {
  const auto& kan = CGlyphFonts::kFiles[0];
  // kan16x16 holds only glyphs 0 and 1 and half of glyph 2.
  test_fonts::WriteFile(dir_ / kan.name, test_fonts::FileContents(test_fonts::kKan16, 32 * 2 + 16));
  // gbk16x16 is one glyph longer than listed, with a glyph of ink at the end.
  const auto& gbk = CGlyphFonts::kFiles[1];
  test_fonts::WriteFile(dir_ / gbk.name, test_fonts::FileContents(test_fonts::kGbk16, gbk.size) +
                                             std::string(32, '\xFF'));
  ASSERT_EQ(theFonts.LoadFontsFrom(dir_.string()), 1);
  ImageSurface surface(64, 22, kBackground);
  // The four codes select kan glyphs 1, 2 and 3 and the last GBK slot, 127 * 192 + 191 = 24575, in
  // cells at x = 0, 16, 32 and 48. The last one sits right before the surplus ink, so it would
  // show a file read out of step.
  theFonts.DrawString(&surface, 0, 0, "\xA1\x29\xA1\x2A\xA1\x2B\xFF\xFF", kInk, kPaper);
  EXPECT_EQ(test_fonts::ReadScreenCell(surface, 0, 0, true, kInk), (Seen{test_fonts::kKan16, 1}));
  // Glyph 2: its first 8 rows came from the file, the rest is blank.
  const std::vector<std::uint8_t> g2 = test_fonts::Glyph(test_fonts::kKan16, 2);
  for (int row = 0; row < 16; ++row) {
    const int want = row < 8 ? (g2[row * 2] << 8 | g2[row * 2 + 1]) : 0;
    EXPECT_EQ(test_fonts::ReadBits(surface, 16, 3 + row, 16, kInk), want) << row;
  }
  EXPECT_EQ(test_fonts::ReadBits(surface, 32, 3, 16, kInk), 0);
  EXPECT_EQ(test_fonts::ReadScreenCell(surface, 48, 0, true, kInk),
            (Seen{test_fonts::kGbk16, 24575}));
  // Loading again from full files clears what the short file left blank.
  test_fonts::WriteAll(dir_);
  ASSERT_EQ(theFonts.LoadFontsFrom(dir_.string()), 1);
  ImageSurface again(64, 22, kBackground);
  theFonts.DrawString(&again, 0, 0, "\xA1\x2B", kInk, kPaper);
  // Glyph 3 was blank after the short file, so seeing its tag and number proves the reload filled
  // it.
  EXPECT_EQ(test_fonts::ReadScreenCell(again, 0, 0, true, kInk), (Seen{test_fonts::kKan16, 3}));
}

// A font file that opens but cannot be read (here: a directory) stops the
// load like a missing one.
TEST_F(GlyphFontsTest, AnUnreadableFileLeavesTheFontsUnloaded) {
  const fs::path path = dir_ / CGlyphFonts::kFiles[3].name;
  // The file has to go first, since a directory cannot be created under a name that a regular file
  // holds.
  fs::remove(path);
  fs::create_directory(path);
  EXPECT_EQ(theFonts.LoadFontsFrom(dir_.string()), -1);
  EXPECT_EQ(theFonts.MissingFile(), path.string());
}

TEST_F(GlyphFontsTest, LoadFontsReadsTheInstallationDirectory) {
  // LoadFonts takes no path, so the setting is overridden to lead it to the scratch folder, and
  // then to a folder that does not exist.
  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", dir_.string());
  EXPECT_EQ(theFonts.LoadFonts(), 1);
  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath",
                                   (dir_ / "nowhere").string());
  EXPECT_EQ(theFonts.LoadFonts(), -1);
  EXPECT_EQ(theFonts.status, -1);
  // The overrides are not tied to the fixture and have to be cleared here. The checks above are
  // EXPECTs, which let the body run on to this line even when one fails.
  platform::ClearMachineSettingOverrides();
}

}  // namespace
