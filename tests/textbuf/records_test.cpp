// Alignment records, the map stream, and showing a record's counterpart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyphs/glyph_fonts.h"
#include "platform/byte_stream.h"
#include "tavo/tavo_libraries.h"
#include "tests/glyphs/test_fonts.h"
#include "tests/textbuf/buffer_fixture.h"
#include "textbuf/text_buffer.h"

namespace {

// Copies the records in front of the terminator, the one whose start is -1. A line with no array
// and a line with only a terminator both give an empty vector, so tests that must tell them apart
// look at the pointer itself.
std::vector<AlignRecord> RecordsOf(const TextLine* line) {
  std::vector<AlignRecord> out;
  if (line->records == nullptr) return out;
  for (const AlignRecord* r = line->records; r->start != -1; ++r) out.push_back(*r);
  return out;
}

bool Same(const AlignRecord& a, const AlignRecord& b) {
  return a.start == b.start && a.length == b.length && a.peerStart == b.peerStart &&
         a.peerLength == b.peerLength && a.peerStart2 == b.peerStart2 &&
         a.peerLength2 == b.peerLength2;
}

// One terminator as the map stores it: start -1 as four FF bytes, then five zero fields, 24 bytes
// in all like every record.
std::string Terminator() {
  return std::string("\xFF\xFF\xFF\xFF", 4) + std::string(20, '\0');
}

// With 0 a unit is stored as it stands. With 1 the first peer pair becomes the record's own
// stretch and the unit's own stretch fills both peer pairs: {2, 4, 0, 6, 10, 2} turns into {0, 6,
// 2, 4, 2, 4}, and the pair 10, 2 has no place on the target side.
TEST(RecordsTest, SetRecordsCopiesUnitsAndSwapsTheSides) {
  const unit units[] = {{2, 4, 0, 6, 10, 2}, {7, 1, 8, 3, 0, 0}, {-1, 0, 0, 0, 0, 0}};
  CTextBuffer source;
  CTextBuffer target;
  source.SetRecords(units, 0);
  target.SetRecords(units, 1);
  const auto s = RecordsOf(source.current);
  const auto t = RecordsOf(target.current);
  ASSERT_EQ(s.size(), 2u);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_TRUE(Same(s[0], {2, 4, 0, 6, 10, 2}));
  EXPECT_TRUE(Same(s[1], {7, 1, 8, 3, 0, 0}));
  EXPECT_TRUE(Same(t[0], {0, 6, 2, 4, 2, 4}));
  EXPECT_TRUE(Same(t[1], {8, 3, 7, 1, 7, 1}));
  // The array must carry its own terminator, since readers such as RecordsOf have no count to stop
  // at.
  EXPECT_EQ(source.current->records[2].start, -1);
}

TEST(RecordsTest, NullUnitsLeaveTheRecordsAndAnEmptyListGivesOnlyATerminator) {
  const unit units[] = {{1, 2, 3, 4, 5, 6}, {-1, 0, 0, 0, 0, 0}};
  // The nines behind the -1 do not reach the map written below, which has zeros there.
  const unit empty[] = {{-1, 9, 9, 9, 9, 9}};
  CTextBuffer buffer;
  buffer.SetRecords(units, 0);
  buffer.SetRecords(nullptr, 0);
  EXPECT_EQ(RecordsOf(buffer.current).size(), 1u);
  buffer.SetRecords(empty, 0);
  ASSERT_NE(buffer.current->records, nullptr);
  EXPECT_EQ(buffer.current->records[0].start, -1);
  // The map holds just the terminator, and reading it back leaves no array.
  platform::MemorySink sink;
  buffer.WriteMap(sink);
  EXPECT_EQ(sink.Data(), Terminator());
  CTextBuffer back;
  platform::MemorySource source(sink.Data());
  EXPECT_TRUE(back.ReadMap(source));
  EXPECT_EQ(back.current->records, nullptr);
}

// Each line writes its records and then one terminator, even when it has no records. Three bare
// lines give 3 * 24 = 72 bytes, two such buffers in one sink 144, and one line with two records (2
// + 1) * 24 = 72.
TEST(RecordsTest, MapSizes) {
  CTextBuffer source;
  CTextBuffer target;
  textbuf_test::Fill(source, "a\r\nb\r\nc");
  textbuf_test::Fill(target, "x\r\ny\r\nz");
  platform::MemorySink one;
  source.WriteMap(one);
  EXPECT_EQ(one.Data(), Terminator() + Terminator() + Terminator());  // 72 bytes
  platform::MemorySink both;
  source.WriteMap(both);
  target.WriteMap(both);
  EXPECT_EQ(both.Data().size(), 144u);

  const unit two[] = {{0, 1, 0, 1, 0, 0}, {1, 1, 1, 1, 0, 0}, {-1, 0, 0, 0, 0, 0}};
  CTextBuffer line;
  line.SetRecords(two, 0);
  platform::MemorySink sink;
  line.WriteMap(sink);
  EXPECT_EQ(sink.Data().size(), 72u);
  EXPECT_EQ(sink.Data().substr(0, 8), std::string("\0\0\0\0\x01\0\0\0", 8));  // little-endian
}

TEST(RecordsTest, MapRoundTripFromAnyCaretLine) {
  const unit first[] = {{0, 2, 1, 3, 5, 1}, {-1, 0, 0, 0, 0, 0}};
  const unit third[] = {{1, 1, 2, 2, 3, 3}, {4, 4, 5, 5, 6, 6}, {-1, 0, 0, 0, 0, 0}};
  CTextBuffer source;
  CTextBuffer target;
  textbuf_test::Fill(source, "aa\r\nbb\r\ncc");
  textbuf_test::Fill(target, "xx\r\nyy\r\nzz");
  source.SetRecords(first, 0);
  target.SetRecords(first, 1);
  source.MoveCaretTo(nullptr, 2, 0);
  target.MoveCaretTo(nullptr, 2, 0);
  source.SetRecords(third, 0);
  target.SetRecords(third, 1);
  platform::MemorySink sink;
  source.WriteMap(sink);
  target.WriteMap(sink);

  CTextBuffer source2;
  CTextBuffer target2;
  textbuf_test::Fill(source2, "aa\r\nbb\r\ncc");
  textbuf_test::Fill(target2, "xx\r\nyy\r\nzz");
  platform::MemorySource in(sink.Data());
  EXPECT_TRUE(source2.ReadMap(in));
  EXPECT_TRUE(target2.ReadMap(in));
  for (int i = 0; i < 3; ++i) {
    source.MoveCaretTo(nullptr, i, 0);
    source2.MoveCaretTo(nullptr, i, 0);
    target.MoveCaretTo(nullptr, i, 0);
    target2.MoveCaretTo(nullptr, i, 0);
    const auto a = RecordsOf(source.current), b = RecordsOf(source2.current);
    const auto c = RecordsOf(target.current), d = RecordsOf(target2.current);
    ASSERT_EQ(a.size(), b.size()) << i;
    ASSERT_EQ(c.size(), d.size()) << i;
    for (std::size_t k = 0; k < a.size(); ++k) EXPECT_TRUE(Same(a[k], b[k])) << i;
    for (std::size_t k = 0; k < c.size(); ++k) EXPECT_TRUE(Same(c[k], d[k])) << i;
  }
  source2.MoveCaretTo(nullptr, 1, 0);
  EXPECT_EQ(source2.current->records, nullptr);
}

TEST(RecordsTest, AGroupOfMoreThan255RecordsIsReadWhole) {
  std::vector<unit> units;
  for (int i = 0; i < 600; ++i) units.push_back({i, 1, i, 1, 0, 0});
  units.push_back({-1, 0, 0, 0, 0, 0});
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, "a\r\nb");
  buffer.SetRecords(units.data(), 0);
  platform::MemorySink sink;
  buffer.WriteMap(sink);
  EXPECT_EQ(sink.Data().size(), 602u * 24);
  CTextBuffer back;
  textbuf_test::Fill(back, "a\r\nb");
  platform::MemorySource in(sink.Data());
  EXPECT_TRUE(back.ReadMap(in));
  const auto records = RecordsOf(back.current);
  ASSERT_EQ(records.size(), 600u);
  EXPECT_EQ(records[599].start, 599);
  back.MoveCaretTo(nullptr, 1, 0);
  EXPECT_EQ(back.current->records, nullptr);
}

TEST(RecordsTest, AMapThatEndsEarlyLeavesTheRestWithoutRecords) {
  const std::string record("\x01\0\0\0\x02\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 24);
  struct Case {
    const char* name;
    std::string map;
    std::vector<std::size_t> counts;  // records per line of three
  };
  const Case cases[] = {
      {"empty map", "", {0, 0, 0}},
      {"one group", record + Terminator(), {1, 0, 0}},
      {"group without terminator", Terminator() + record, {0, 0, 0}},
      {"cut record", record + Terminator() + record.substr(0, 10), {1, 0, 0}},
  };
  for (const Case& c : cases) {
    CTextBuffer buffer;
    textbuf_test::Fill(buffer, "a\r\nb\r\nc");
    platform::MemorySource in(c.map);
    EXPECT_FALSE(buffer.ReadMap(in)) << c.name;
    for (int i = 0; i < 3; ++i) {
      buffer.MoveCaretTo(nullptr, i, 0);
      EXPECT_EQ(RecordsOf(buffer.current).size(), c.counts[i]) << c.name << " line " << i;
    }
  }
}

TEST(RecordsTest, FindRecordMatchesAOneLineSelectionExactly) {
  const unit units[] = {{2, 4, 0, 6, 10, 2}, {6, 2, 7, 1, 0, 0}, {-1, 0, 0, 0, 0, 0}};
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, "abcdefghij\r\nklm");
  EXPECT_EQ(buffer.FindRecord(), nullptr);  // no selection
  buffer.SetRecords(units, 0);
  struct Case {
    CaretPair from, to;
    int record;  // index, or -1
  };
  const Case cases[] = {
      {{0, 2}, {0, 6}, 0},  {{0, 6}, {0, 2}, 0},  {{0, 6}, {0, 8}, 1},
      {{0, 2}, {0, 5}, -1}, {{0, 2}, {1, 1}, -1},
  };
  for (const Case& c : cases) {
    buffer.SetSelection(nullptr, c.from, c.to);
    const AlignRecord* found = buffer.FindRecord();
    if (c.record < 0) {
      EXPECT_EQ(found, nullptr);
    } else {
      // The result points into the line's own array and is not a copy, so it should not be kept
      // once those records are replaced.
      EXPECT_EQ(found, buffer.current->records + c.record);
    }
  }
}

class CounterpartTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fonts_.Loaded()); }
  test_fonts::LoadedTinyFonts fonts_;
};

// Columns painted in selected colours on row `y`, from the paint log.
std::vector<int> SelectedColumns(const platform::ImageSurface& surface, int y) {
  std::vector<int> columns;
  for (const auto& cell : surface.PaintLog()) {
    if (cell.rect.top != y || cell.ink != kSelectedInk || cell.paper != kSelectedPaper) continue;
    // One painted rectangle may span several cells: from 2 * kCellWidth to 4 * kCellWidth it gives
    // columns 2 and 3. Columns come out in paint order, and a cell painted twice is listed twice.
    for (int x = cell.rect.left; x < cell.rect.right; x += kCellWidth) {
      columns.push_back(x / kCellWidth);
    }
  }
  return columns;
}

// The source's record has two peer stretches in the target, columns 0 to 5 and 10 to 11. Both are
// painted as selected, but the target's selection holds a single stretch, so it covers just the
// first, 0 to 6 with the end excluded.
TEST_F(CounterpartTest, SelectingAStretchHighlightsItsCounterpart) {
  const unit units[] = {{2, 4, 0, 6, 10, 2}, {-1, 0, 0, 0, 0, 0}};
  CTextBuffer source;
  CTextBuffer target;
  textbuf_test::Fill(source, "l0\r\nl1\r\n0123456789abcdef");
  textbuf_test::Fill(target, "t0\r\nt1\r\nABCDEFGHIJKLMNOP");
  source.bilingual = target.bilingual = 1;
  source.MoveCaretTo(nullptr, 2, 0);
  target.MoveCaretTo(nullptr, 2, 0);
  source.SetRecords(units, 0);
  target.SetRecords(units, 1);

  textbuf_test::Pane pane;
  source.SetSelection(nullptr, {2, 2}, {2, 6});
  const AlignRecord* record = source.FindRecord();
  ASSERT_NE(record, nullptr);
  target.ShowCounterpart(&pane.surface, record);
  std::vector<int> expected = {0, 1, 2, 3, 4, 5, 10, 11};
  EXPECT_EQ(SelectedColumns(pane.surface, 2 * kCellHeight), expected);
  EXPECT_EQ(target.hasSelection, 1u);
  EXPECT_EQ(target.selStartLine, 2);
  EXPECT_EQ(target.selEndLine, 2);
  EXPECT_EQ(target.selStartColumn, 0);
  EXPECT_EQ(target.selEndColumn, 6);
  // The band was drawn across the whole visible row first.
  int band = 0;
  for (const auto& cell : pane.surface.PaintLog()) {
    if (cell.paper == kBandPaper && cell.rect.top == 2 * kCellHeight) ++band;
  }
  EXPECT_EQ(band, pane.surface.Width() / kCellWidth);

  // (2, 3) matches no record: the target only redraws its band.
  source.SetSelection(nullptr, {2, 2}, {2, 5});
  EXPECT_EQ(source.FindRecord(), nullptr);
  // The selection and paint log of the first call are cleared, so the checks below see only what
  // the call with a null record does.
  target.ClearSelection(nullptr);
  pane.surface.ClearPaintLog();
  target.ShowCounterpart(&pane.surface, source.FindRecord());
  EXPECT_TRUE(SelectedColumns(pane.surface, 2 * kCellHeight).empty());
  EXPECT_EQ(target.hasSelection, 0u);
  EXPECT_FALSE(pane.surface.PaintLog().empty());
}

// The first peer stretch would end at 1020 + 2147483647, which does not fit in 32 bits, and the
// second runs from -50 to 10, so both sides of the line are overrun.
TEST_F(CounterpartTest, ARecordOutsideTheLineIsShownOnlyWhereTheLineIs) {
  // Records read from a map file are outside data: nothing beyond the line's
  // cells is drawn or selected.
  const AlignRecord wild{0, 1, 1020, 2147483647, -50, 60};
  CTextBuffer target;
  textbuf_test::Fill(target, "abc");
  textbuf_test::Pane pane;
  target.ShowCounterpart(&pane.surface, &wild);
  const auto columns = SelectedColumns(pane.surface, 0);
  ASSERT_FALSE(columns.empty());
  for (int c : columns) EXPECT_LT(c, kLineBytes);
  EXPECT_EQ(textbuf_test::CheckInvariants(target), "");
  // Whether a selection is made is left open; if one is, it must end within the three bytes of the
  // text.
  if (target.hasSelection == 1) {
    EXPECT_LE(target.selEndColumn, 3);
  }
}

}  // namespace
