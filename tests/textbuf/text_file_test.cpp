// Reading and writing text files, the line list and its allocation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "coding/code_tables.h"
#include "coding/coding_settings.h"
#include "platform/byte_stream.h"
#include "platform/machine_settings.h"
#include "tests/textbuf/buffer_fixture.h"
#include "textbuf/text_buffer.h"

namespace {

using textbuf_test::Lines;
using textbuf_test::MessageRecorder;

// The code tables are loaded once for the suite, with the install path already pointing at the
// test data, and unloaded before that override is cleared. fileCoding is a global that reading a
// file with a mark changes, so each test starts and ends with 0. Line failures still armed are
// switched off too, so that none reaches the next test.
class TextFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", TAVO_TEST_DATA_DIR);
    theCodeTables.LoadCodeTables();
  }
  static void TearDownTestSuite() {
    theCodeTables.Unload();
    platform::ClearMachineSettingOverrides();
  }
  void SetUp() override { fileCoding = 0; }
  void TearDown() override {
    fileCoding = 0;
    SetAllocLineFailures(0);
  }
};

struct ReadCase {
  const char* name;
  std::string file;
  std::vector<std::string> lines;
  bool truncated;
};

std::string Repeat(char c, int n) {
  return std::string(n, c);
}

// CR, LF and CR LF are each one break, so LF CR is two, and a break at the end opens no line. A
// tab fills with spaces to the next multiple of 8: 3 spaces at column 5, 8 at column 8, 4 at
// column 1020. A line holds 1024 bytes; text beyond that goes on a new line and counts as
// truncated. A double-byte character is not cut: at 1023 it moves down whole, at 1022 it still
// fits. A lead byte with nothing after it is dropped.
TEST_F(TextFileTest, SplitsLinesByTheReadingRules) {
  const std::string dbc = "\xB1\x3A";  // a double-byte character
  const ReadCase cases[] = {
      {"empty file", "", {""}, false},
      {"one letter", "a", {"a"}, false},
      {"letter and CR LF", "a\r\n", {"a"}, false},
      {"letter and two CR LF", "a\r\n\r\n", {"a", ""}, false},
      {"only CR LF", "\r\n", {""}, false},
      {"CR LF is one break", "a\r\nb", {"a", "b"}, false},
      {"LF LF", "a\n\nb", {"a", "", "b"}, false},
      {"CR CR", "a\r\rb", {"a", "", "b"}, false},
      {"LF CR", "a\n\rb", {"a", "", "b"}, false},
      {"1024 bytes and CR LF", Repeat('x', 1024) + "\r\n", {Repeat('x', 1024)}, false},
      {"1025 bytes", Repeat('x', 1025), {Repeat('x', 1024), "x"}, true},
      {"double-byte at 1023", Repeat('x', 1023) + dbc, {Repeat('x', 1023), dbc}, true},
      {"double-byte at 1022", Repeat('x', 1022) + dbc, {Repeat('x', 1022) + dbc}, false},
      {"tab at 5", "abcde\tz", {"abcde   z"}, false},
      {"tab at 8", "abcdefgh\tz", {"abcdefgh        z"}, false},
      {"tab at 1020 fills the line",
       Repeat('x', 1020) + "\tz",
       {Repeat('x', 1020) + "    ", "z"},
       true},
      {"tab at 1020 at the end", Repeat('x', 1020) + "\t", {Repeat('x', 1020) + "    "}, false},
      {"BOM kept with convert 0",
       "\xFF\xFE"
       "a",
       {"\xFF\xFE"
        "a"},
       false},
      {"lone lead byte at the end", "ab\xB1", {"ab"}, false},
      {"lone lead byte after 1023 bytes", Repeat('x', 1023) + "\xB1", {Repeat('x', 1023)}, false},
      {"lone lead byte after 1024 bytes", Repeat('x', 1024) + "\xB1", {Repeat('x', 1024)}, false},
      {"lead byte before CR pairs with it",
       "a\xB1\rb",
       {"a\xB1\r"
        "b"},
       false},
  };
  for (const ReadCase& c : cases) {
    MessageRecorder messages;
    CTextBuffer buffer;
    platform::MemorySource source(c.file);
    EXPECT_TRUE(buffer.ReadText(source, 0)) << c.name;
    EXPECT_EQ(Lines(buffer), c.lines) << c.name;
    // A split line marks the buffer modified even though nothing was edited.
    EXPECT_EQ(buffer.modified, c.truncated ? 1 : 0) << c.name;
    EXPECT_EQ(messages.texts, c.truncated ? std::vector<std::string>{"Line(s) truncated !"}
                                          : std::vector<std::string>{})
        << c.name;
    EXPECT_EQ(buffer.Caret(), (CaretPair{0, 0})) << c.name;
    EXPECT_EQ(textbuf_test::CheckInvariants(buffer), "") << c.name;
  }
}

// 3000 bytes are cut into 1024, 1024 and 952, and 2000 into 1024 and 976: three cuts in two lines,
// but one message for the whole read.
TEST_F(TextFileTest, ManyTruncatedLinesShowTheMessageOnce) {
  MessageRecorder messages;
  CTextBuffer buffer;
  const std::string file = Repeat('a', 3000) + "\r\n" + Repeat('b', 2000);
  platform::MemorySource source(file);
  buffer.ReadText(source, 0);
  EXPECT_EQ(Lines(buffer),
            (std::vector<std::string>{Repeat('a', 1024), Repeat('a', 1024), Repeat('a', 952),
                                      Repeat('b', 1024), Repeat('b', 976)}));
  EXPECT_EQ(messages.texts.size(), 1u);
}

// fileCoding is both input and result: a mark at the start of the file replaces it, and without a
// mark the coding set before is used and kept. The mark itself does not reach the text. One
// character serves throughout: 9C 4E in UTF-16, E4 BA 9C in UTF-8 and 88 9F in Shift JIS all
// become B1 3A in the internal code.
TEST_F(TextFileTest, ByteOrderMarksSetTheFileCoding) {
  ASSERT_EQ(theCodeTables.loaded, 1);
  struct Case {
    const char* name;
    std::int32_t codingBefore;
    std::string file;
    std::vector<std::string> lines;
    std::int32_t codingAfter;
  };
  const Case cases[] = {
      {"UTF-16 mark",
       0,
       std::string("\xFF\xFE"
                   "a\0\r\0\n\0\x9C\x4E",
                   10),
       {"a", "\xB1\x3A"},
       6},
      {"UTF-8 mark",
       0,
       "\xEF\xBB\xBF"
       "a\r\n\xE4\xBA\x9C",
       {"a", "\xB1\x3A"},
       4},
      {"mark wins over the setting", 2, "\xEF\xBB\xBF\xE4\xBA\x9C", {"\xB1\x3A"}, 4},
      {"Shift JIS without mark",
       2,
       "\x88\x9F"
       "b",
       {"\xB1\x3A"
        "b"},
       2},
      {"internal code without mark", 0, "\xB1\x3A", {"\xB1\x3A"}, 0},
  };
  for (const Case& c : cases) {
    fileCoding = c.codingBefore;
    CTextBuffer buffer;
    platform::MemorySource source(c.file);
    buffer.ReadText(source, 1);
    EXPECT_EQ(Lines(buffer), c.lines) << c.name;
    EXPECT_EQ(fileCoding, c.codingAfter) << c.name;
  }
}

// The break follows each line, the last one included, so a buffer with one empty line gives CR LF.
// UTF-16 and UTF-8 files begin with a mark; Shift JIS and the internal code have none. With
// convert 0 the bytes go out as they are, whatever fileCoding says.
TEST_F(TextFileTest, WritesEveryLineWithABreakAndTheMarkOfItsCoding) {
  ASSERT_EQ(theCodeTables.loaded, 1);
  struct Case {
    const char* name;
    std::int32_t coding;
    int convert;
    std::string text;  // internal code, as read with convert 0
    std::string file;
  };
  const Case cases[] = {
      {"one empty line", 0, 1, "", "\r\n"},
      {"internal code", 0, 1, "a\r\n\xB1\x3A", "a\r\n\xB1\x3A\r\n"},
      {"UTF-16", 6, 1, "a\r\n\xB1\x3A",
       std::string("\xFF\xFE"
                   "a\0\r\0\n\0\x9C\x4E\r\0\n\0",
                   14)},
      {"UTF-8", 4, 1, "\xB1\x3A", "\xEF\xBB\xBF\xE4\xBA\x9C\r\n"},
      {"Shift JIS", 2, 1, "\xB1\x3A", "\x88\x9F\r\n"},
      {"convert 0 ignores the coding", 6, 0, "\xB1\x3A", "\xB1\x3A\r\n"},
  };
  for (const Case& c : cases) {
    CTextBuffer buffer;
    textbuf_test::Fill(buffer, c.text);
    buffer.modified = 1;
    fileCoding = c.coding;
    platform::MemorySink sink;
    EXPECT_TRUE(buffer.WriteText(sink, c.convert)) << c.name;
    EXPECT_EQ(sink.Data(), c.file) << c.name;
    EXPECT_EQ(buffer.modified, 0) << c.name;
  }
}

// The file ends with CR LF because writing adds a break after the last line; without it the copy
// would be one break longer. Reading sets fileCoding to 6 from the mark, and the write then uses
// it to choose the coding and put the mark back.
TEST_F(TextFileTest, UnicodeFileRoundTripsWithItsMark) {
  ASSERT_EQ(theCodeTables.loaded, 1);
  const std::string file(
      "\xFF\xFE"
      "a\0b\0\r\0\n\0\x9C\x4E\r\0\n\0",
      16);
  CTextBuffer buffer;
  platform::MemorySource source(file);
  buffer.ReadText(source, 1);
  EXPECT_EQ(fileCoding, 6);
  platform::MemorySink sink;
  buffer.WriteText(sink, 1);
  EXPECT_EQ(sink.Data(), file);
}

TEST_F(TextFileTest, WritingFromAnyCaretLineStartsAtTheFirstLine) {
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, "one\r\ntwo\r\nthree");
  buffer.MoveCaretTo(nullptr, 2, 1);
  platform::MemorySink sink;
  buffer.WriteText(sink, 0);
  EXPECT_EQ(sink.Data(), "one\r\ntwo\r\nthree\r\n");
}

// Refuses each write. The using declaration brings back the base class's other Write overloads,
// which the override would hide by name.
class FailingSink : public platform::ByteSink {
 public:
  using ByteSink::Write;
  bool Write(const void*, std::size_t) override { return false; }
};

// Only a write that succeeds may clear the flag, so the text still counts as unsaved here.
TEST_F(TextFileTest, AFailedWriteIsReportedAndKeepsTheBufferModified) {
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, "abc");
  buffer.modified = 1;
  FailingSink sink;
  EXPECT_FALSE(buffer.WriteText(sink, 0));
  EXPECT_EQ(buffer.modified, 1);
}

// Announces 10 bytes but hands out at most 3 on the first read and none after that, as a source
// cut off midway would.
class ShortSource : public platform::ByteSource {
 public:
  std::size_t Length() const override { return 10; }
  std::size_t Read(void* buffer, std::size_t size) override {
    if (done_) return 0;
    done_ = true;
    const std::size_t n = std::min<std::size_t>(size, 3);
    std::memcpy(buffer, "abc", n);
    return n;
  }

 private:
  bool done_ = false;
};

// The false result does not throw away what came through: the three bytes stay as a line.
TEST_F(TextFileTest, ASourceThatEndsEarlyIsReported) {
  CTextBuffer buffer;
  ShortSource source;
  EXPECT_FALSE(buffer.ReadText(source, 0));
  EXPECT_EQ(Lines(buffer), std::vector<std::string>{"abc"});
}

// LineText counts from the first line wherever the caret is, and gives null for an index below 0
// or past the last line. GetTextFromCurrent starts at the caret's line and puts CR LF between
// lines but not after the last one.
TEST_F(TextFileTest, LineQueries) {
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, "abc\r\nde\r\nfgh");
  buffer.MoveCaretTo(nullptr, 1, 0);
  EXPECT_EQ(buffer.LineCount(), 3);
  EXPECT_STREQ(buffer.LineText(0), "abc");
  EXPECT_STREQ(buffer.LineText(2), "fgh");
  EXPECT_EQ(buffer.LineText(3), nullptr);
  EXPECT_EQ(buffer.LineText(-1), nullptr);
  std::string text;
  buffer.GetCurrentLine(text);
  EXPECT_EQ(text, "de");
  buffer.GetTextFromCurrent(text);
  EXPECT_EQ(text, "de\r\nfgh");
}

// Clearing drops the text, selection, scroll position and caret, and counts as a change, while
// insertMode and bilingual keep their values.
TEST_F(TextFileTest, ClearAllKeepsModesAndStartsAgain) {
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, "abc\r\nde");
  buffer.insertMode = 0;
  buffer.bilingual = 1;
  buffer.topLine = 1;
  buffer.MoveCaretTo(nullptr, 1, 2);
  buffer.SetSelection(nullptr, {0, 0}, {1, 1});
  EXPECT_EQ(buffer.ClearAll(), (CaretPair{0, 0}));
  EXPECT_EQ(Lines(buffer), std::vector<std::string>{""});
  EXPECT_EQ(buffer.modified, 1);
  EXPECT_EQ(buffer.hasSelection, 0u);
  EXPECT_EQ(buffer.topLine, 0);
  EXPECT_EQ(buffer.insertMode, 0u);
  EXPECT_EQ(buffer.bilingual, 1);
}

// The allocation of a line is made to fail in three places: construction, reading and clearing.
// After each, the buffer must still have a valid line, and the message is shown once.
TEST_F(TextFileTest, ALineThatCannotBeAllocatedLeavesAValidBuffer) {
  {
    MessageRecorder messages;
    SetAllocLineFailures(1);
    CTextBuffer buffer;  // construction
    EXPECT_EQ(messages.texts, std::vector<std::string>{"memory is full !"});
    EXPECT_EQ(textbuf_test::CheckInvariants(buffer), "");
    // The buffer works: it reads and edits as usual.
    textbuf_test::Fill(buffer, "ab\r\ncd");
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"ab", "cd"}));
  }
  {
    // The buffer is built before the failure is armed, so that it strikes in ReadText. The first
    // line already exists then, so reading stops at the second, returns false and keeps "one".
    CTextBuffer buffer;
    MessageRecorder messages;
    SetAllocLineFailures(1);
    const std::string file = "one\r\ntwo\r\nthree";
    platform::MemorySource source(file);
    EXPECT_FALSE(buffer.ReadText(source, 0));  // reading: the second line fails
    EXPECT_EQ(Lines(buffer), std::vector<std::string>{"one"});
    EXPECT_EQ(messages.texts, std::vector<std::string>{"memory is full !"});
    EXPECT_EQ(textbuf_test::CheckInvariants(buffer), "");
  }
  {
    CTextBuffer buffer;
    textbuf_test::Fill(buffer, "one\r\ntwo");
    MessageRecorder messages;
    SetAllocLineFailures(1);
    buffer.ClearAll();
    EXPECT_EQ(messages.texts, std::vector<std::string>{"memory is full !"});
    EXPECT_EQ(Lines(buffer), std::vector<std::string>{""});
    EXPECT_EQ(textbuf_test::CheckInvariants(buffer), "");
    // The stand-in line is left for a real one when the text is read again.
    textbuf_test::Fill(buffer, "x\r\ny");
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"x", "y"}));
  }
}

// A converted file is read in pieces of about a megabyte: lines that meet
// the ends of pieces (CR LF, a blank line, a line too long, a tab) come out
// as they do when the text is split in one go.
TEST_F(TextFileTest, LinesOfALargeConvertedFileMeetAcrossItsPieces) {
  const std::string dbc = "\xB1\x3A";  // a double-byte character
  std::string internal;
  std::vector<std::string> expected;
  // With 5 MiB of text the read meets several piece ends, and the changing line lengths vary what
  // lies there.
  for (int i = 0; internal.size() < (std::size_t{5} << 20); ++i) {
    std::string line = "line " + std::to_string(i) + " " + dbc;
    // At i = 1050 the line has 12 bytes and 1050 more, 1062 in all, and must come out as 1024 and
    // 38.
    if (i % 7 == 0) line += std::string(i % 1500, 'w');  // some too long
    std::string text = line;
    if (i % 11 == 0) {
      text = "a\tb";
      line = "a       b";
    }
    internal += text + (i % 3 == 0 ? "\n" : "\r\n");
    // Cutting by bytes is right here because the only double-byte character stands near the front,
    // far from the 1024th byte.
    for (std::size_t at = 0; at < line.size(); at += kLineBytes) {
      expected.push_back(line.substr(at, kLineBytes));
    }
    if (i % 13 == 0) {
      internal += "\r\n";
      expected.emplace_back();
    }
  }
  // The character in each line takes a different number of bytes in these codings, so the piece
  // ends fall at other places in the text.
  for (const std::int32_t coding : {kCodingShiftJis, kCodingUnicode, kCodingJis, kCodingUtf8}) {
    fileCoding = coding;
    const std::string file = theCodeTables.ToExternal(internal, coding);
    MessageRecorder messages;
    CTextBuffer buffer;
    platform::MemorySource source(file);
    EXPECT_TRUE(buffer.ReadText(source, 1)) << coding;
    EXPECT_EQ(buffer.LineCount(), static_cast<int>(expected.size())) << coding;
    EXPECT_TRUE(Lines(buffer) == expected) << coding;
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Line(s) truncated !"}) << coding;
    EXPECT_EQ(textbuf_test::CheckInvariants(buffer), "") << coding;
  }
}

// FreeLines takes the address of the link to the first line to free and leaves in it the line
// after the freed ones. Here b and c go and first->next becomes d, whose prev must be set before
// anything walks backwards again.
TEST_F(TextFileTest, FreeLinesFreesConsecutiveLinesAndRelinksTheHead) {
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, "a\r\nb\r\nc\r\nd");
  TextLine* first = buffer.current;
  buffer.FreeLines(&first->next, 2);
  ASSERT_NE(first->next, nullptr);
  EXPECT_STREQ(first->next->Text(), "d");
  first->next->prev = first;  // the caller relinks
  EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"a", "d"}));
}

// The new line is in no list, and the caller has to free it. Bytes 3 to 1024 are checked, both
// ends included, so there is room for 1024 bytes of text and a closing zero.
TEST_F(TextFileTest, AllocLineCopiesItsSourceIntoAZeroedLine) {
  CTextBuffer buffer;
  TextLine* line = buffer.AllocLine("xyz");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->prev, nullptr);
  EXPECT_EQ(line->next, nullptr);
  EXPECT_EQ(line->records, nullptr);
  EXPECT_STREQ(line->Text(), "xyz");
  for (int i = 3; i <= kLineBytes; ++i) ASSERT_EQ(line->At(i), 0) << i;
  TextLine* link = line;
  buffer.FreeLines(&link, 1);
  EXPECT_EQ(link, nullptr);
}

}  // namespace

namespace {

// 5000 lines of 1000 letters are freed and 6000 lines of one letter follow, so bytes left from an
// old line would lie behind the b. The other buffer holds its lines all the while and must come
// through unchanged.
TEST(LineBlocksTest, ReusedLineBlocksAreZeroAgain) {
  // More lines than one slab of line blocks holds, freed and taken again
  // for shorter lines: every byte after each line's text must be zero.
  std::string longLines;
  for (int i = 0; i < 5000; ++i) longLines += std::string(1000, 'a' + i % 26) + "\r\n";
  std::string shortLines;
  for (int i = 0; i < 6000; ++i) shortLines += "b\r\n";
  CTextBuffer first;
  textbuf_test::Fill(first, longLines);
  CTextBuffer other;
  textbuf_test::Fill(other, "kept\r\nalive");
  first.ClearAll();
  textbuf_test::Fill(first, shortLines);
  EXPECT_EQ(first.LineCount(), 6000);
  EXPECT_EQ(textbuf_test::CheckInvariants(first), "");
  EXPECT_EQ(textbuf_test::Lines(other), (std::vector<std::string>{"kept", "alive"}));
}

}  // namespace

namespace {

// Answers every question with `answer` and keeps the texts asked.
class QuestionRecorder {
 public:
  // Installs the hook and keeps the one it replaces. The hook holds a pointer to this object, so
  // the recorder must stay in place until its destructor puts the previous hook back; nested
  // recorders must end in reverse order.
  explicit QuestionRecorder(platform::MessageAnswer answer) {
    previous_ = platform::SetQuestionHook(
        [this, answer](std::string_view text, std::string_view, platform::MessageButtons) {
          asked.emplace_back(text);
          return answer;
        });
  }
  ~QuestionRecorder() { platform::SetQuestionHook(previous_); }
  std::vector<std::string> asked;

 private:
  platform::QuestionHook previous_;
};

class ReadingDamagedFilesTest : public TextFileTest {};

// Removed zeros do not disturb what stands around them: in the Shift JIS case 88 9F still makes
// one character. In UTF-16 only a whole zero unit counts, and the message gives bytes, so one unit
// reports 2; the zero halves of ordinary letters stay.
TEST_F(ReadingDamagedFilesTest, ZeroBytesAreDroppedAndTheRestKept) {
  struct Case {
    const char* name;
    int coding;
    int convert;
    std::string file;
    std::vector<std::string> lines;
    std::string message;  // empty: none
  };
  const Case cases[] = {
      {"internal code",
       0,
       1,
       std::string("ab\0cd\r\nef", 9),
       {"abcd", "ef"},
       "1 zero bytes were removed"},
      {"UTF-8 with a mark, zero on line 2",
       0,
       1,
       std::string("\xEF\xBB\xBF"
                   "one\r\ntw\0o\r\nthree\r\n",
                   21),
       {"one", "two", "three"},
       "1 zero bytes were removed"},
      {"a run of zeros before a break",
       0,
       1,
       std::string("a\0\0\0\r\nb", 7),
       {"a", "b"},
       "3 zero bytes were removed"},
      {"UTF-16: zero units, not zero bytes",
       0,
       1,
       std::string("\xFF\xFE"
                   "a\0\0\0b\0",
                   8),
       {"ab"},
       "2 zero bytes were removed"},
      {"UTF-16 text has zero bytes of its own", 6, 1, std::string("a\0b\0", 4), {"ab"}, ""},
      {"companion in the internal code",
       0,
       0,
       std::string("x\0y", 3),
       {"xy"},
       "1 zero bytes were removed"},
      {"Shift JIS pair after a zero",
       2,
       1,
       std::string("\0\x88\x9f", 3),
       {"\xB1\x3A"},
       "1 zero bytes were removed"},
  };
  for (const Case& c : cases) {
    fileCoding = c.coding;
    MessageRecorder messages;
    CTextBuffer buffer;
    platform::MemorySource source(c.file);
    EXPECT_TRUE(buffer.ReadText(source, c.convert)) << c.name;
    EXPECT_EQ(Lines(buffer), c.lines) << c.name;
    const std::vector<std::string> expected =
        c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message};
    EXPECT_EQ(messages.texts, expected) << c.name;
    // A buffer that differs from its file counts as modified.
    EXPECT_EQ(buffer.modified, c.message.empty() ? 0 : 1) << c.name;
  }
}

// Of the 200 bytes added here, 29 are A and 171 have values 0 to 4, so the question comes up;
// three control bytes among 53 do not raise it. notText tells that the question was asked,
// declined that the answer was No. A declined file leaves one empty line and shows no message.
TEST_F(ReadingDamagedFilesTest, AFileThatIsPlainlyNotTextOpensOnlyWhenConfirmed) {
  std::string binary =
      "\x7F"
      "ELF\x02\x01\x01";
  for (int i = 0; i < 200; ++i) binary += static_cast<char>(i % 7 == 0 ? 'A' : i % 5);
  struct Case {
    const char* name;
    std::string file;
    platform::MessageAnswer answer;
    bool asked;
    bool read;
  };
  std::string mostlyText = std::string(50, 'a') + std::string("\0\x01\x02", 3);
  const Case cases[] = {
      {"binary, No", binary, platform::MessageAnswer::kNo, true, false},
      {"binary, Yes", binary, platform::MessageAnswer::kYes, true, true},
      {"text with a few control bytes", mostlyText, platform::MessageAnswer::kNo, false, true},
      {"tabs, breaks, form feeds and escapes are text", "\t\r\n\f\x1B$B0!\x1B(B\r\n",
       platform::MessageAnswer::kNo, false, true},
  };
  for (const Case& c : cases) {
    MessageRecorder messages;
    // Cases that should not ask still answer No, so a question asked by mistake would also refuse
    // the file.
    QuestionRecorder questions(c.answer);
    CTextBuffer buffer;
    platform::MemorySource source(c.file);
    EXPECT_EQ(buffer.ReadText(source, 1), c.read) << c.name;
    EXPECT_EQ(questions.asked.size(), c.asked ? 1u : 0u) << c.name;
    EXPECT_EQ(buffer.LastRead().notText, c.asked) << c.name;
    EXPECT_EQ(buffer.LastRead().declined, c.asked && !c.read) << c.name;
    if (!c.read) {
      EXPECT_EQ(Lines(buffer), std::vector<std::string>{""}) << c.name;
      EXPECT_TRUE(messages.texts.empty()) << c.name;
    } else {
      EXPECT_GT(buffer.LineCount(), 0) << c.name;
    }
  }
  // A companion (convert 0) is never asked about.
  QuestionRecorder questions(platform::MessageAnswer::kNo);
  MessageRecorder messages;
  CTextBuffer target;
  platform::MemorySource source(binary);
  EXPECT_TRUE(target.ReadText(source, 0));
  EXPECT_TRUE(questions.asked.empty());
}

// Both limits may be reached but not passed: three lines and 62 + 2 = 64 bytes are read, while a
// fourth line or a 65th byte refuses the file. Nothing of a refused file is kept, not even the
// lines that would fit, and a single message tells why.
TEST_F(ReadingDamagedFilesTest, FilesBeyondTheLimitsAreRefusedWhole) {
  SetTextFileLimits(64, 3);
  struct Case {
    const char* name;
    std::string file;
    bool read;
  };
  const Case cases[] = {
      {"three lines", "a\r\nb\r\nc\r\n", true},
      {"four lines", "a\r\nb\r\nc\r\nd", false},
      {"64 bytes", std::string(62, 'x') + "\r\n", true},
      {"65 bytes", std::string(65, 'x'), false},
  };
  for (const Case& c : cases) {
    MessageRecorder messages;
    CTextBuffer buffer;
    platform::MemorySource source(c.file);
    EXPECT_EQ(buffer.ReadText(source, 0), c.read) << c.name;
    EXPECT_EQ(buffer.LastRead().tooLarge, !c.read) << c.name;
    if (!c.read) {
      EXPECT_EQ(Lines(buffer), std::vector<std::string>{""}) << c.name;
      ASSERT_EQ(messages.texts.size(), 1u) << c.name;
      EXPECT_NE(messages.texts[0].find("too large"), std::string::npos) << c.name;
    }
  }
  // The limits apply to later reads as well, so they are set again for the tests that follow.
  SetTextFileLimits(0, 0);
}

}  // namespace
