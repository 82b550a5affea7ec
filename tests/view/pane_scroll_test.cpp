// The pane's scroll model on its own, without Qt: the layout, the scroll
// requests, keeping the caret in view, the wheel, and pixels against
// (line, column) pairs, with the same cases as the Qt pane's test.
#include "view/pane_scroll.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/byte_stream.h"
#include "tests/support/printers.h"
#include "tests/view/scroll_cases.h"

using namespace scroll_cases;

// Stands outside the unnamed namespace so that GoogleTest finds it by argument-dependent lookup
// and prints the fields of a failed comparison instead of raw bytes.
inline std::ostream& operator<<(std::ostream& os, const ScrollInfo& info) {
  return os << "{" << info.minimum << ".." << info.maximum << ", page " << info.page << ", at "
            << info.position << "}";
}

namespace {

// What the scroll model asked of the window.
class RecordingScrollWindow : public PaneScrollWindow {
 public:
  // Only the last values of each bar are kept. The call count lets a test tell "set again to the
  // same values" from "not touched".
  void SetScrollInfo(ScrollAxis axis, const ScrollInfo& info) override {
    (axis == ScrollAxis::kVertical ? vertical : horizontal) = info;
    ++barCalls;
  }
  // Shifts add up, so a test can compare the total of many requests. Tests that do not want the
  // shift of the first layout reset it afterwards.
  void ScrollWindow(int dx, int dy) override {
    moved.dx += dx;
    moved.dy += dy;
  }

  ScrollInfo vertical;
  ScrollInfo horizontal;
  int barCalls = 0;
  Move moved;
};

// A buffer of `count` lines "line 0" to "line N - 1".
void FillNumbered(CTextBuffer& buffer, int count) {
  std::string text;
  // The line break goes before each line but the first. A trailing one would add an empty line and
  // make the buffer one line longer than asked.
  for (int i = 0; i < count; ++i) text += (i > 0 ? "\n" : "") + ("line " + std::to_string(i));
  platform::MemorySource source(text);
  buffer.ReadText(source, 0);
}

// The order of the members matters: scroll is built with the address of window and is destroyed
// before it. The buffer is filled last, in the constructor's body.
struct ScrollFixture {
  explicit ScrollFixture(int lines) { FillNumbered(buffer, lines); }
  CTextBuffer buffer;
  RecordingScrollWindow window;
  CPaneScroll scroll{&window};
};

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  // GoogleTest accepts only letters, digits and underscores in a case name and wants each name
  // once per suite, so the label goes through TestName.
  return TestName(info.param.name);
}

}  // namespace

// The cases print as their labels.
namespace scroll_cases {
// These overloads must be in the namespace of the case types, where GoogleTest's
// argument-dependent lookup finds them.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}
void PrintTo(const RequestCase& c, std::ostream* os) {
  *os << c.name;
}
void PrintTo(const CaretCase& c, std::ostream* os) {
  *os << c.name;
}
void PrintTo(const WheelCase& c, std::ostream* os) {
  *os << c.name;
}
}  // namespace scroll_cases

class UpdateLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(UpdateLayoutTest, FitsTheOriginAndSetsBothBars) {
  const LayoutCase& c = GetParam();
  ScrollFixture pane(c.lines);
  // The origin is written straight into the buffer, so a case can start beyond the last allowed
  // position and have the layout pull it back.
  pane.buffer.topLine = c.top;
  pane.buffer.leftColumn = c.left;
  pane.scroll.UpdateLayout(pane.buffer, c.width, c.height);
  EXPECT_EQ(pane.buffer.topLine, c.wantTop);
  EXPECT_EQ(pane.buffer.leftColumn, c.wantLeft);
  EXPECT_EQ(pane.window.moved, c.moved);
  // A line is 22 pixels high and a column 8 wide. Partial cells are dropped: a height of 451 gives
  // 20 lines, just as 440 does.
  EXPECT_EQ(pane.buffer.pageLines, c.height / 22);
  EXPECT_EQ(pane.buffer.pageColumns, c.width / 8);
  // The vertical range follows the number of lines, while the horizontal one is fixed at 1024
  // columns, whatever the length of the lines.
  EXPECT_EQ(pane.window.vertical, (ScrollInfo{0, c.lines - 1, c.height / 22, c.wantTop}));
  EXPECT_EQ(pane.window.horizontal, (ScrollInfo{0, 1023, c.width / 8, c.wantLeft}));
  EXPECT_EQ(pane.scroll.Info(ScrollAxis::kVertical), pane.window.vertical);
  EXPECT_EQ(pane.scroll.Info(ScrollAxis::kHorizontal), pane.window.horizontal);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateLayoutTest, ::testing::ValuesIn(LayoutCases()),
                         CaseName<LayoutCase>);

TEST(ResizeTest, ZeroWidthOrHeightLeavesTheLayout) {
  ScrollFixture pane(50);
  pane.buffer.topLine = 7;
  pane.scroll.Resize(pane.buffer, 400, 220);
  ASSERT_EQ(pane.buffer.pageLines, 10);
  // Counted after the first layout, so that the later comparison shows that the two empty sizes
  // did not touch the bars at all.
  const int calls = pane.window.barCalls;
  pane.scroll.Resize(pane.buffer, 400, 0);
  pane.scroll.Resize(pane.buffer, 0, 440);
  EXPECT_EQ(pane.buffer.pageLines, 10);
  EXPECT_EQ(pane.buffer.pageColumns, 50);
  EXPECT_EQ(pane.buffer.topLine, 7);
  EXPECT_EQ(pane.window.barCalls, calls);
  // The skipped sizes leave nothing behind: the next real size is laid out as usual, 440 / 22 = 20
  // lines.
  pane.scroll.Resize(pane.buffer, 400, 440);
  EXPECT_EQ(pane.buffer.pageLines, 20);
}

class ScrollRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(ScrollRequestTest, MovesTheOriginAndTheBar) {
  const RequestCase& c = GetParam();
  ScrollFixture pane(c.lines);
  (c.vertical ? pane.buffer.topLine : pane.buffer.leftColumn) = c.start;
  // Gives a page of 20 lines and 100 columns. This layout may shift the window itself, so the
  // recorded shift is cleared before the requests.
  pane.scroll.UpdateLayout(pane.buffer, 800, 440);
  pane.window.moved = {};
  const ScrollAxis axis = c.vertical ? ScrollAxis::kVertical : ScrollAxis::kHorizontal;
  for (ScrollRequest request : c.requests) pane.scroll.Scroll(pane.buffer, axis, request, c.track);
  EXPECT_EQ(c.vertical ? pane.buffer.topLine : pane.buffer.leftColumn, c.want);
  // The other axis started at 0 and must still be there: a request acts on its own axis alone.
  EXPECT_EQ(c.vertical ? pane.buffer.leftColumn : pane.buffer.topLine, 0);
  EXPECT_EQ(pane.window.moved, c.moved);
  const ScrollInfo& bar = c.vertical ? pane.window.vertical : pane.window.horizontal;
  EXPECT_EQ(bar.position, c.want);
  // The range and the page stay what the layout gave.
  EXPECT_EQ(bar.maximum, c.vertical ? c.lines - 1 : 1023);
  EXPECT_EQ(bar.page, c.vertical ? 20 : 100);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollRequestTest, ::testing::ValuesIn(RequestCases()),
                         CaseName<RequestCase>);

TEST(ScrollRequestTest, TellsWhetherTheRequestActed) {
  ScrollFixture pane(30);
  pane.scroll.UpdateLayout(pane.buffer, 800, 440);
  const ScrollAxis v = ScrollAxis::kVertical;
  EXPECT_FALSE(pane.scroll.Scroll(pane.buffer, v, ScrollRequest::kLineUp));
  // With 30 lines and a page of 20 the last top line is 10, so the page down is cut short there
  // but still counts as acting. The next one has nowhere to go.
  EXPECT_TRUE(pane.scroll.Scroll(pane.buffer, v, ScrollRequest::kPageDown));
  EXPECT_FALSE(pane.scroll.Scroll(pane.buffer, v, ScrollRequest::kPageDown));
  EXPECT_FALSE(pane.scroll.Scroll(pane.buffer, v, ScrollRequest::kLineDown));
  // Tracking acts also where the thumb already is; its end does not.
  EXPECT_TRUE(pane.scroll.Scroll(pane.buffer, v, ScrollRequest::kThumbTrack, 10));
  EXPECT_FALSE(pane.scroll.Scroll(pane.buffer, v, ScrollRequest::kThumbPosition, 3));
  // Top and bottom requests are not acted on: the origin is at 10, so a move to the top would show
  // in the final check.
  EXPECT_FALSE(pane.scroll.Scroll(pane.buffer, v, ScrollRequest::kTop));
  EXPECT_FALSE(pane.scroll.Scroll(pane.buffer, v, ScrollRequest::kBottom));
  EXPECT_EQ(pane.buffer.topLine, 10);
}

// Steps and pages in any order never leave the range the bar reaches, and
// the pixels moved always add up to the origin's change.
TEST(ScrollRequestTest, RandomStepsStayInRangeAndMoveTheirPixels) {
  // A fixed seed makes a failure repeatable, and the standard defines the output of this generator
  // exactly.
  std::mt19937 random(20261218);
  const ScrollRequest steps[] = {ScrollRequest::kLineUp, ScrollRequest::kLineDown,
                                 ScrollRequest::kPageUp, ScrollRequest::kPageDown};
  // 19, 20 and 21 lines lie around the page of 20, where the last position changes from 0 to 1.
  // The height of 22 gives a page of a single line.
  for (int lines : {1, 19, 20, 21, 57, 400}) {
    for (int height : {22, 440, 451}) {
      ScrollFixture pane(lines);
      pane.scroll.UpdateLayout(pane.buffer, 800, height);
      pane.window.moved = {};
      // A text shorter than the page cannot scroll: 19 lines with a page of 20 would give -1,
      // which is raised to 0. For 57 lines it is 37.
      const int last = std::max(lines - height / 22, 0);
      for (int i = 0; i < 300; ++i) {
        const ScrollRequest request = steps[random() % 4];
        const bool vertical = random() % 2 == 0;
        pane.scroll.Scroll(pane.buffer, vertical ? ScrollAxis::kVertical : ScrollAxis::kHorizontal,
                           request);
        ASSERT_GE(pane.buffer.topLine, 0) << lines << " lines, height " << height;
        ASSERT_LE(pane.buffer.topLine, last) << lines << " lines, height " << height;
        ASSERT_GE(pane.buffer.leftColumn, 0);
        ASSERT_LE(pane.buffer.leftColumn, 1024 - 100);
      }
      // The content moves against the origin: a top line of 3 means a total shift of -66 pixels.
      // This holds because the origin was 0 when the shift was cleared.
      EXPECT_EQ(pane.window.moved, (Move{-pane.buffer.leftColumn * 8, -pane.buffer.topLine * 22}))
          << lines << " lines, height " << height;
      EXPECT_EQ(pane.window.vertical.position, pane.buffer.topLine);
      EXPECT_EQ(pane.window.horizontal.position, pane.buffer.leftColumn);
    }
  }
}

class ScrollToCaretTest : public ::testing::TestWithParam<CaretCase> {};

TEST_P(ScrollToCaretTest, BringsTheCaretIntoView) {
  const CaretCase& c = GetParam();
  ScrollFixture pane(60);
  pane.buffer.topLine = c.top;
  pane.buffer.leftColumn = c.left;
  // No layout is made beforehand. The page and both bars checked below come from this call, which
  // takes the client size for that purpose.
  pane.scroll.ScrollToCaret(pane.buffer, 800, 440, {c.line, c.column}, c.center != 0);
  EXPECT_EQ(pane.buffer.topLine, c.wantTop);
  EXPECT_EQ(pane.buffer.leftColumn, c.wantLeft);
  EXPECT_EQ(pane.window.moved, (Move{(c.left - c.wantLeft) * 8, (c.top - c.wantTop) * 22}));
  EXPECT_EQ(pane.window.vertical, (ScrollInfo{0, 59, 20, c.wantTop}));
  EXPECT_EQ(pane.window.horizontal, (ScrollInfo{0, 1023, 100, c.wantLeft}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollToCaretTest, ::testing::ValuesIn(CaretCases()),
                         CaseName<CaretCase>);

// The layout comes first: a caret past the end of a text shorter than the
// page leaves the origin at 0 on a pane that was scrolled down before.
TEST(ScrollToCaretTest, FitsTheLayoutFirst) {
  ScrollFixture pane(5);
  pane.buffer.topLine = 3;
  pane.scroll.ScrollToCaret(pane.buffer, 800, 440, {4, 0}, false);
  EXPECT_EQ(pane.buffer.topLine, 0);
  EXPECT_EQ(pane.buffer.pageLines, 20);
  EXPECT_EQ(pane.window.moved, (Move{0, 66}));
}

class WheelTest : public ::testing::TestWithParam<WheelCase> {};

TEST_P(WheelTest, IsOneLine) {
  const WheelCase& c = GetParam();
  ScrollFixture pane(100);
  // Far enough from both ends, 0 and 80, that a step of one line either way is not cut short.
  pane.buffer.topLine = 10;
  pane.scroll.UpdateLayout(pane.buffer, 800, 440);
  pane.scroll.Scroll(pane.buffer, ScrollAxis::kVertical, WheelRequest(c.delta));
  EXPECT_EQ(pane.buffer.topLine, c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, WheelTest, ::testing::ValuesIn(WheelCases()), CaseName<WheelCase>);

TEST(WheelTest, ZeroDeltaIsLineDown) {
  EXPECT_EQ(WheelRequest(0), ScrollRequest::kLineDown);
}

TEST(ScrollInfoTest, LastPositionLeavesOneFullPage) {
  struct Case {
    ScrollInfo info;
    int want;
  };
  // The value is maximum - page + 1, as in 29 - 20 + 1 = 10, held between the minimum and the
  // maximum. With a page of 0 it would be 30, so the maximum of 29 limits it.
  const Case cases[] = {
      {{0, 29, 20, 0}, 10},                          // 30 lines, 20 a page
      {{0, 1023, 100, 0}, 924}, {{0, 4, 20, 0}, 0},  // a text shorter than the page
      {{0, 29, 0, 0}, 29},                           // a pane less than one line high
      {{0, -1, 20, 0}, 0},                           // no line: never below the minimum
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.info.LastPosition(), c.want) << c.info;
  }
}

TEST(PointToPositionTest, CountsFromTheOriginTruncatingTowardZero) {
  CTextBuffer buffer;
  buffer.topLine = 10;
  buffer.leftColumn = 0;
  struct Case {
    int x;
    int y;
    CaretPair want;
  };
  const Case cases[] = {
      {100, 50, {12, 12}},
      {0, 0, {10, 0}},
      {7, 21, {10, 0}},
      {8, 22, {11, 1}},
      // Before the origin: truncated toward zero, so -7 is still column 0.
      {-7, -21, {10, 0}},
      {-9, -23, {9, -1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointToPosition(buffer, c.x, c.y), c.want) << c.x << ", " << c.y;
  }
  buffer.leftColumn = 5;
  EXPECT_EQ(PointToPosition(buffer, 100, 50), (CaretPair{12, 17}));
}

TEST(CellOriginTest, IsTheCellsCornerAndPointsBackToIt) {
  CTextBuffer buffer;
  buffer.topLine = 2;
  buffer.leftColumn = 0;
  // The distance from the origin times the cell size: (10 - 0) * 8 = 80 and (4 - 2) * 22 = 44.
  const CellPoint caret = CellOrigin(buffer, {4, 10});
  EXPECT_EQ(caret.x, 80);
  EXPECT_EQ(caret.y, 44);
  buffer.leftColumn = 3;
  // The first pair is the origin itself, at pixel 0, 0. The last lies far outside a usual window,
  // as neither function limits its result to the client area.
  for (CaretPair position : {CaretPair{2, 3}, CaretPair{7, 40}, CaretPair{30, 1023}}) {
    const CellPoint cell = CellOrigin(buffer, position);
    EXPECT_EQ(PointToPosition(buffer, cell.x, cell.y), position);
    // The last pixel of the cell still belongs to it. One more to the right or down would be the
    // next column or line.
    EXPECT_EQ(PointToPosition(buffer, cell.x + 7, cell.y + 21), position);
  }
}
