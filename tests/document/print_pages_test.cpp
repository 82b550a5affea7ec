// The printed pages of a document on a recording surface: lines per page,
// page counts, where each line and the page number stand, the cut at the
// printable width, the pages too short for one line, and the copy of the
// texts that a job prints from.
#include "document/print_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/tavo_doc.h"
#include "platform/byte_stream.h"
#include "platform/image_surface.h"
#include "tests/glyphs/test_fonts.h"

namespace {

constexpr int kA4Width = 1389;  // 8.27 inches in units of 1/168 inch

void Fill(CTextBuffer& buffer, const std::string& text) {
  platform::MemorySource source(text);
  buffer.ReadText(source, 0);
}

// "p0\np1\n..." of `count` lines.
std::string Numbered(int count, const std::string& prefix) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i > 0 ? "\n" : "") + prefix + std::to_string(i);
  return text;
}

// The single-byte text printed from x 48 on the line at y: one printer cell
// per character, a cell without ink being a space, up to `length` cells.
std::string ReadPrintedLine(const platform::ImageSurface& page, int y, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    const int x = print_layout::kLeft + 12 * i;
    if (x + 12 > page.Width()) break;
    const test_fonts::Seen cell = test_fonts::ReadPrinterCell(page, x, y, false);
    text += cell.tag == test_fonts::kChr12 ? static_cast<char>(cell.glyph) : ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The tops of the painted cells, each with the number of cells there.
std::map<int, int> RowsPainted(const platform::ImageSurface& page) {
  std::map<int, int> rows;
  for (const auto& cell : page.PaintLog()) ++rows[cell.rect.top];
  return rows;
}

class PrintPagesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fonts.Loaded()); }
  // Page `n` of pane `row` printed on a recording surface of the printable
  // area, A4 wide and `height` high.
  platform::ImageSurface Print(int row, int n, int height = 1680) {
    platform::ImageSurface page(kA4Width, height);
    pages.PrintPage(&page, row, n);
    return page;
  }
  test_fonts::LoadedTinyFonts fonts;
  CTextBuffer source;
  CTextBuffer target;
  CPrintPages pages;
};

struct CountCase {
  const char* name;
  int lines;  // source lines; 0 for an empty text
  int bilingual;
  int height;
  int linesPerPage;
  int pageCount;
};

TEST_F(PrintPagesTest, LinesPerPageAndPageCount) {
  const CountCase cases[] = {
      {"ten inches, 110 lines: two full pages and one with its number", 110, 0, 1680, 55, 3},
      {"ten inches, 54 lines", 54, 0, 1680, 55, 1},
      {"ten inches, 55 lines", 55, 0, 1680, 55, 2},
      {"empty text", 0, 0, 1680, 55, 1},
      {"bilingual: 18 pairs a page, counted on the source", 40, 1, 1680, 55, 3},
      {"bilingual, 36 source lines", 36, 1, 1680, 55, 3},
      {"one inch and a line: one line a page", 3, 0, 196, 2, 2},
      {"under one inch (L 0): one line a page", 3, 0, 167, 1, 4},
      {"no height at all (L -5)", 3, 0, 0, 1, 4},
      {"bilingual under 224 units (L 2): one pair a page", 4, 1, 223, 3, 5},
      {"bilingual at 224 units (L 3)", 4, 1, 224, 3, 5},
      {"bilingual with no height (L -5)", 4, 1, 0, 3, 5},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(source, c.lines > 0 ? Numbered(c.lines, "s") : "");
    Fill(target, Numbered(60, "t"));
    EXPECT_EQ(pages.CountPages(source, target, c.bilingual, 0, c.height), c.pageCount);
    EXPECT_EQ(pages.LinesPerPage(), c.linesPerPage);
  }
}

TEST_F(PrintPagesTest, PlainPagesPlaceLinesAndTheNumber) {
  Fill(source, Numbered(110, "line "));
  ASSERT_EQ(pages.CountPages(source, target, 0, 0, 1680), 3);

  const platform::ImageSurface first = Print(0, 1);
  const std::map<int, int> rows = RowsPainted(first);
  ASSERT_EQ(rows.size(), 56u);  // 55 lines and the number
  for (int k = 0; k < 55; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(ReadPrintedLine(first, 56 + 28 * k, 10), "line " + std::to_string(k));
  }
  EXPECT_EQ(ReadPrintedLine(first, 1652, 10), "Page 1");
  for (const auto& cell : first.PaintLog()) EXPECT_GE(cell.rect.left, 48);

  const platform::ImageSurface second = Print(0, 2);
  EXPECT_EQ(ReadPrintedLine(second, 56, 10), "line 55");
  EXPECT_EQ(ReadPrintedLine(second, 56 + 28 * 54, 10), "line 109");

  const platform::ImageSurface third = Print(0, 3);
  EXPECT_EQ(RowsPainted(third), (std::map<int, int>{{1652, 5}}));  // "Page 3", the space unpainted
  EXPECT_EQ(ReadPrintedLine(third, 1652, 10), "Page 3");
}

TEST_F(PrintPagesTest, EmptyTextPrintsOnlyItsNumber) {
  Fill(source, "");
  ASSERT_EQ(pages.CountPages(source, target, 0, 0, 1680), 1);
  const platform::ImageSurface page = Print(0, 1);
  EXPECT_EQ(RowsPainted(page), (std::map<int, int>{{1652, 5}}));
}

TEST_F(PrintPagesTest, LowerPanePrintsTheTargetText) {
  Fill(source, Numbered(5, "s"));
  Fill(target, Numbered(70, "t"));
  ASSERT_EQ(pages.CountPages(source, target, 0, 1, 1680), 2);
  const platform::ImageSurface page = Print(1, 2);
  EXPECT_EQ(ReadPrintedLine(page, 56, 10), "t55");
  EXPECT_EQ(ReadPrintedLine(page, 56 + 28 * 14, 10), "t69");
  EXPECT_EQ(ReadPrintedLine(page, 56 + 28 * 15, 10), "");
}

TEST_F(PrintPagesTest, BilingualPagesHoldPairsOfTheSourcesLength) {
  Fill(source, Numbered(40, "s"));
  Fill(target, Numbered(60, "t"));
  ASSERT_EQ(pages.CountPages(source, target, 1, 1, 1680), 3);  // the row does not matter

  const platform::ImageSurface first = Print(1, 1);
  for (int i = 0; i < 18; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ReadPrintedLine(first, 56 + 84 * i, 6), "s" + std::to_string(i));
    EXPECT_EQ(ReadPrintedLine(first, 84 + 84 * i, 6), "t" + std::to_string(i));
    EXPECT_EQ(ReadPrintedLine(first, 112 + 84 * i, 6), "");
  }
  EXPECT_EQ(RowsPainted(first).rbegin()->first, 1652);
  EXPECT_EQ(std::prev(RowsPainted(first).end(), 2)->first, 1512);  // the last target line

  // Every target line that any page prints: up to line 53, never past it.
  std::set<std::string> printed;
  for (int n = 1; n <= 3; ++n) {
    const platform::ImageSurface page = Print(0, n);
    for (int i = 0; i < 18; ++i) printed.insert(ReadPrintedLine(page, 84 + 84 * i, 6));
  }
  EXPECT_TRUE(printed.count("t53"));
  for (int m = 54; m < 60; ++m) EXPECT_FALSE(printed.count("t" + std::to_string(m))) << m;

  const platform::ImageSurface last = Print(0, 3);
  EXPECT_EQ(ReadPrintedLine(last, 56 + 84 * 3, 6), "s39");
  EXPECT_EQ(ReadPrintedLine(last, 56 + 84 * 4, 6), "");     // past the source's end
  EXPECT_EQ(ReadPrintedLine(last, 84 + 84 * 4, 6), "t40");  // its target still stands
}

struct CutCase {
  const char* name;
  std::string line;
  int cellWidth;
};

TEST_F(PrintPagesTest, LongLinesAreCutAtThePrintableWidth) {
  const CutCase cases[] = {
      {"1024 single-byte characters", std::string(1024, 'x'), 12},
      {"512 double-byte characters",
       [] {
         std::string s;
         for (int i = 0; i < 512; ++i) s += "\xB0\xA1";
         return s;
       }(),
       24},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(source, c.line);
    ASSERT_EQ(pages.CountPages(source, target, 0, 0, 1680), 1);
    const platform::ImageSurface page = Print(0, 1);
    std::vector<platform::Rect> cells;
    for (const auto& cell : page.PaintLog()) {
      if (cell.rect.top == 56) cells.push_back(cell.rect);
    }
    // Every cell that shows at least in part, the last one cut by the edge.
    const int expected = (kA4Width - 48 + c.cellWidth - 1) / c.cellWidth;
    ASSERT_EQ(static_cast<int>(cells.size()), expected);
    EXPECT_LT(cells.back().left, kA4Width);
    EXPECT_GT(cells.back().right, kA4Width);
    EXPECT_EQ(cells.back().left, 48 + (expected - 1) * c.cellWidth);
  }
}

TEST_F(PrintPagesTest, ShortPagesPrintOneLineOrOnePair) {
  Fill(source, Numbered(3, "s"));
  Fill(target, Numbered(3, "t"));
  ASSERT_EQ(pages.CountPages(source, target, 0, 0, 167), 4);
  const platform::ImageSurface plain = Print(0, 2, 167);
  EXPECT_EQ(ReadPrintedLine(plain, 56, 6), "s1");
  EXPECT_EQ(ReadPrintedLine(plain, 140, 10), "Page 2");  // 28 x 1 + 112
  EXPECT_EQ(RowsPainted(plain).size(), 2u);

  ASSERT_EQ(pages.CountPages(source, target, 1, 0, 223), 4);
  const platform::ImageSurface pair = Print(0, 3, 223);
  EXPECT_EQ(ReadPrintedLine(pair, 56, 6), "s2");
  EXPECT_EQ(ReadPrintedLine(pair, 84, 6), "t2");
  EXPECT_EQ(ReadPrintedLine(pair, 196, 10), "Page 3");  // 28 x 3 + 112
  EXPECT_EQ(RowsPainted(pair).size(), 3u);
}

TEST_F(PrintPagesTest, DocumentPrintsTheTextItHeldWhenTheJobBegan) {
  CTavoDoc doc;
  Fill(doc.buffers[0], Numbered(3, "before "));
  ASSERT_EQ(doc.CountPages(0, 1680), 1);
  EXPECT_EQ(doc.linesPerPage, 55);
  // A translation run or the user changes the text while the job runs.
  doc.buffers[0].ClearAll();
  doc.buffers[0].InsertText(nullptr, "after");
  platform::ImageSurface page(kA4Width, 1680);
  doc.PrintPage(&page, 0, 1);
  EXPECT_EQ(ReadPrintedLine(page, 56, 10), "before 0");
  EXPECT_EQ(ReadPrintedLine(page, 112, 10), "before 2");
}

}  // namespace
