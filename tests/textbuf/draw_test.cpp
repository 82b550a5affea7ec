// Drawing of lines and the selection, repaint regions, and the band that
// follows the caret in bilingual mode.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "glyphs/glyph_fonts.h"
#include "tests/glyphs/test_fonts.h"
#include "tests/textbuf/buffer_fixture.h"
#include "textbuf/text_buffer.h"

namespace {

using platform::Rect;

enum class Kind { kNormal, kSelected, kBand, kOther };

Kind KindOf(platform::Colour ink, platform::Colour paper) {
  if (ink == kNormalInk && paper == kNormalPaper) return Kind::kNormal;
  if (ink == kSelectedInk && paper == kSelectedPaper) return Kind::kSelected;
  if (ink == kBandInk && paper == kBandPaper) return Kind::kBand;
  return Kind::kOther;
}

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fonts_.Loaded()); }

  // The kind of the last paint of every column of pixel row `y`, by column.
  static std::map<int, Kind> Row(const platform::ImageSurface& s, int y) {
    std::map<int, Kind> row;
    for (const auto& cell : s.PaintLog()) {
      if (cell.rect.top != y) continue;
      for (int x = cell.rect.left; x < cell.rect.right; x += kCellWidth) {
        row[x / kCellWidth] = KindOf(cell.ink, cell.paper);
      }
    }
    return row;
  }

  test_fonts::LoadedTinyFonts fonts_;
  platform::RecordingPaneWindow window_;
  // Wide enough for all 1024 columns.
  platform::ImageSurface wide_{kLineBytes * kCellWidth, 8 * kCellHeight, 0x808080, &window_};
};

TEST_F(DrawTest, DrawAllPaintsTheLinesOfThePage) {
  CTextBuffer buffer;
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line" + std::to_string(i) + "\r\n";
  textbuf_test::Fill(buffer, text);
  buffer.topLine = 10;
  buffer.pageLines = 5;
  buffer.MoveCaretTo(nullptr, 12, 0);
  platform::ImageSurface surface(200, 40 * kCellHeight);
  buffer.DrawAll(&surface);
  std::set<int> rows;
  for (const auto& cell : surface.PaintLog()) rows.insert(cell.rect.top / kCellHeight);
  // Lines 10 to 15: rows 0 to 5; line 16 would be row 6.
  EXPECT_EQ(rows, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(DrawTest, LinesShowTheSelection) {
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, "abcdef\r\nghij\r\n\r\nklmnop");
  buffer.SetSelection(nullptr, {0, 2}, {3, 3});
  buffer.DrawLine(1, buffer.LineText(1));
  buffer.dc = &wide_;
  buffer.DrawLine(0, buffer.LineText(0));
  buffer.DrawLine(1, buffer.LineText(1));
  buffer.DrawLine(2, buffer.LineText(2));
  buffer.DrawLine(3, buffer.LineText(3));
  auto row0 = Row(wide_, 0);
  EXPECT_EQ(row0[1], Kind::kNormal);
  for (int c = 2; c <= 6; ++c) EXPECT_EQ(row0[c], Kind::kSelected) << c;  // 6: the break
  EXPECT_EQ(row0.count(7), 0u);
  // A line inside: its text and one cell after it, selected.
  auto row1 = Row(wide_, kCellHeight);
  EXPECT_EQ(row1.size(), 5u);
  for (int c = 0; c <= 4; ++c) EXPECT_EQ(row1[c], Kind::kSelected) << c;
  // An empty line inside: one selected cell at column 0.
  auto row2 = Row(wide_, 2 * kCellHeight);
  EXPECT_EQ(row2, (std::map<int, Kind>{{0, Kind::kSelected}}));
  // The end line: selected up to column 2, normal to the end of the row.
  auto row3 = Row(wide_, 3 * kCellHeight);
  EXPECT_EQ(row3[2], Kind::kSelected);
  EXPECT_EQ(row3[3], Kind::kNormal);
  EXPECT_EQ(row3.size(), static_cast<std::size_t>(kLineBytes));
}

TEST_F(DrawTest, ALineOutsideTheSelectionGetsOneSpaceCellAfterIt) {
  CTextBuffer buffer;
  textbuf_test::Fill(buffer,
                     "ab"
                     "\xB1\x3A"
                     "c");
  buffer.dc = &wide_;
  buffer.DrawLine(0, buffer.LineText(0));
  std::vector<Rect> rects;
  for (const auto& cell : wide_.PaintLog()) {
    EXPECT_EQ(KindOf(cell.ink, cell.paper), Kind::kNormal);
    rects.push_back(cell.rect);
  }
  const std::vector<Rect> expected = {
      {0, 0, 8, 22}, {8, 0, 16, 22}, {16, 0, 32, 22}, {32, 0, 40, 22}, {40, 0, 48, 22}};
  EXPECT_EQ(rects, expected);
}

// The line-break cell of a full line is column 1024, visible when the pane is
// scrolled to the right.
TEST_F(DrawTest, AFullLineShowsItsLineBreakCellAtColumn1024) {
  CTextBuffer buffer;
  const std::string full(kLineBytes, 'x');
  textbuf_test::Fill(buffer, full + "\r\n" + full + "\r\nab");
  buffer.leftColumn = 1000;
  platform::ImageSurface pane(40 * kCellWidth, 4 * kCellHeight, 0x808080, &window_);
  auto at1024 = [&](int line) {
    auto row = Row(pane, line * kCellHeight);
    return row.count(24) == 0 ? Kind::kOther : row[24];
  };
  buffer.SetSelection(nullptr, {0, 1}, {2, 1});
  buffer.dc = &pane;
  buffer.DrawLine(0, buffer.LineText(0));  // the start line
  buffer.DrawLine(1, buffer.LineText(1));  // a line inside
  EXPECT_EQ(at1024(0), Kind::kSelected);
  EXPECT_EQ(at1024(1), Kind::kSelected);
  buffer.MoveCaretTo(nullptr, 1, 0);
  buffer.DrawCurrentLine(1, buffer.LineText(1));
  EXPECT_EQ(at1024(1), Kind::kSelected);
  // Without the selection the cell is a normal space again.
  buffer.ClearSelection(nullptr);
  buffer.dc = &pane;
  buffer.DrawLine(1, buffer.LineText(1));
  EXPECT_EQ(at1024(1), Kind::kNormal);
}

TEST_F(DrawTest, TheBandFollowsTheCaretAcrossTheWholeRow) {
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, "l0\r\nl1\r\nl2\r\nline3\r\nl4\r\nl5");
  buffer.bilingual = 1;
  buffer.MoveCaretTo(nullptr, 3, 0);
  wide_.ClearPaintLog();
  buffer.HandleKey(&wide_, EditKey::kDown);
  auto row3 = Row(wide_, 3 * kCellHeight);
  auto row4 = Row(wide_, 4 * kCellHeight);
  ASSERT_EQ(row3.size(), static_cast<std::size_t>(kLineBytes));
  ASSERT_EQ(row4.size(), static_cast<std::size_t>(kLineBytes));
  for (const auto& [column, kind] : row3) ASSERT_EQ(kind, Kind::kNormal) << column;
  for (const auto& [column, kind] : row4) ASSERT_EQ(kind, Kind::kBand) << column;
  // Typing on the current line draws its cells on the band.
  wide_.ClearPaintLog();
  buffer.insertMode = 0;
  buffer.HandleKey(&wide_, 'z');
  auto typed = Row(wide_, 4 * kCellHeight);
  EXPECT_EQ(typed, (std::map<int, Kind>{{0, Kind::kBand}}));
}

TEST_F(DrawTest, AMatchOnAnotherLineTakesTheBandWithIt) {
  // Find moves the caret as a caret key does: in bilingual mode the line it
  // leaves is painted white across the row (the match's line gets the band
  // with its selection's repaint).
  struct Case {
    const char* name;
    int fromLine;
    const char* pattern;
    int matchLine;
  };
  const Case cases[] = {
      {"a match lines below", 0, "line3", 3},
      {"a match on the caret's line", 1, "l1", 1},
      {"no match", 2, "absent", 2},
  };
  for (const Case& c : cases) {
    CTextBuffer buffer;
    textbuf_test::Fill(buffer, "l0\r\nl1\r\nl2\r\nline3\r\nl4");
    buffer.bilingual = 1;
    buffer.MoveCaretTo(nullptr, c.fromLine, 0);
    wide_.ClearPaintLog();
    buffer.FindNext(&wide_, c.pattern);
    EXPECT_EQ(buffer.Caret().line, c.matchLine) << c.name;
    const auto left = Row(wide_, c.fromLine * kCellHeight);
    if (c.matchLine != c.fromLine) {
      ASSERT_EQ(left.size(), static_cast<std::size_t>(kLineBytes)) << c.name;
      for (const auto& [column, kind] : left) ASSERT_EQ(kind, Kind::kNormal) << c.name << column;
    } else {
      for (const auto& [column, kind] : left) EXPECT_NE(kind, Kind::kNormal) << c.name << column;
    }
  }
}

TEST_F(DrawTest, RepaintRegions) {
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, "a\r\nb\r\nc\r\nd\r\ne");
  buffer.dc = &wide_;
  buffer.topLine = 2;
  buffer.leftColumn = 0;
  buffer.pageColumns = 100;
  buffer.pageLines = 30;
  window_.Clear();
  buffer.InvalidateCells(3, 5, 3, 1023, false);
  buffer.MoveCaretTo(&wide_, 4, 0);
  buffer.InvalidateFromCaret(true);
  const std::vector<platform::RecordingPaneWindow::Invalidation> expected = {
      {{40, 22, 8192, 44}, false}, {{0, 44, 808, 682}, true}};
  EXPECT_EQ(window_.invalidated, expected);
}

TEST_F(DrawTest, SetSelectionRepaintsAtOnceAndClearSelectionInvalidatesItsRows) {
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, "abc\r\ndef\r\nghi");
  window_.Clear();
  buffer.SetSelection(&wide_, {2, 1}, {0, 1});
  EXPECT_EQ(window_.repaintRequests, 1);
  buffer.ClearSelection(&wide_);
  const std::vector<platform::RecordingPaneWindow::Invalidation> expected = {
      {{0, 0, 8192, 66}, false}, {{0, 0, 8192, 66}, false}};
  EXPECT_EQ(window_.invalidated, expected);
  EXPECT_EQ(buffer.hasSelection, 0u);
}

TEST_F(DrawTest, PageMovesAskThePaneToScroll) {
  CTextBuffer buffer;
  std::string text;
  for (int i = 0; i < 100; ++i) text += "x\r\n";
  textbuf_test::Fill(buffer, text);
  buffer.pageLines = 20;
  window_.Clear();
  buffer.HandleKey(&wide_, EditKey::kPageDown);
  EXPECT_EQ(buffer.caretLine, 19);
  buffer.HandleKey(&wide_, EditKey::kPageUp);
  EXPECT_EQ(buffer.caretLine, 0);
  buffer.pageLines = 1;
  buffer.HandleKey(&wide_, EditKey::kPageDown);
  EXPECT_EQ(buffer.caretLine, 0);
  EXPECT_EQ(window_.pageScrolls, (std::vector<bool>{true, false, true}));
}

TEST_F(DrawTest, NothingIsDrawnWithoutASurface) {
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, "abc\r\ndef");
  buffer.bilingual = 1;
  buffer.HandleKey(nullptr, EditKey::kDown);
  buffer.HandleKey(nullptr, EditKey::kPageDown);
  buffer.DrawAll(nullptr);
  buffer.LineHome();  // the translation run calls it without a context
  EXPECT_EQ(buffer.caretLine, 1);
}

}  // namespace

// A pane of 10 columns: the blank cells after a line's text stop at the
// last column that shows in part (11) instead of running to column 1024;
// the text itself is drawn whole, its double-byte character as one cell.
// Selected, the line is drawn up to that column too, with the character
// that starts there whole, and the next line's first byte is not taken for
// its trail.
TEST_F(DrawTest, ALineIsDrawnUpToThePanesRightEdgeOnly) {
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, "l0\r\nabcdefghijk\xB0\x30xyz\r\nmn");
  buffer.bilingual = 1;
  buffer.pageColumns = 10;
  buffer.pageLines = 5;
  wide_.ClearPaintLog();
  buffer.HandleKey(&wide_, EditKey::kDown);  // line 0 loses the band, line 1 gets it
  buffer.HandleKey(&wide_, EditKey::kDown);  // and on to line 2
  auto widths = [&](int line) {
    std::map<int, int> byColumn;
    for (const auto& cell : wide_.PaintLog()) {
      EXPECT_GE(cell.rect.left, 0);
      if (cell.rect.top == line * kCellHeight)
        byColumn[cell.rect.left / kCellWidth] = cell.rect.right - cell.rect.left;
    }
    return byColumn;
  };
  std::map<int, int> text;
  for (int column = 0; column < 16; ++column) text[column] = kCellWidth;
  text.erase(12);
  text[11] = 2 * kCellWidth;
  EXPECT_EQ(widths(1), text);
  EXPECT_EQ(Row(wide_, 2 * kCellHeight).size(), 12u);  // "mn" and blanks to column 11

  buffer.SetSelection(nullptr, {1, 0}, {2, 1});
  wide_.ClearPaintLog();
  buffer.DrawAll(&wide_);
  std::map<int, int> selected = text;
  for (int column : {13, 14, 15}) selected.erase(column);
  EXPECT_EQ(widths(1), selected);
  EXPECT_EQ(widths(2).begin()->second, kCellWidth);  // 'm' narrow, at column 0
  EXPECT_EQ(widths(2).begin()->first, 0);
}
