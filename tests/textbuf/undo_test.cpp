// Undo and Redo of the text buffer: each editing command undone gives back
// the exact earlier state (lines, records, caret, selection, modified flag)
// and redone the later one; the history's grouping, saved state and limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/byte_stream.h"
#include "tests/textbuf/buffer_fixture.h"
#include "tests/textbuf/script_fixture.h"
#include "textbuf/text_buffer.h"

namespace {

using textbuf_test::Bytes;
using textbuf_test::RunScript;

// Everything an undo must give back.
struct State {
  std::vector<std::string> lines;
  // One entry per line, in step with lines, empty where the line has no records. Describe indexes
  // both vectors with the same i, so whoever fills a State must keep them equally long.
  std::vector<std::vector<std::int32_t>> records;  // six integers a record
  CaretPair caret;
  std::vector<std::int32_t> selection;  // empty: none
  std::int32_t modified = 0;
  friend bool operator==(const State&, const State&) = default;
};

// Text for failure messages. Each line shows its bytes and its record count, the flat integers
// divided by six, so 12 integers read as "records 2". Record values and selection bounds are left
// out, so two states that differ in those alone print the same.
std::string Describe(const State& s) {
  std::string out;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    out += "[" + s.lines[i] + "] records " + std::to_string(s.records[i].size() / 6) + "\n";
  }
  out += "caret " + std::to_string(s.caret.line) + " " + std::to_string(s.caret.column);
  out += s.selection.empty() ? " no selection" : " selection";
  out += " modified " + std::to_string(s.modified);
  return out;
}

// Copies the buffer's state out through its public fields and changes nothing. The buffer links
// its lines in both directions from the current one, so the walk first goes back to the head and
// then forward. It needs a current line; a null one would be dereferenced.
State Capture(const CTextBuffer& b) {
  State s;
  const TextLine* line = b.current;
  while (line->prev != nullptr) line = line->prev;
  for (; line != nullptr; line = line->next) {
    s.lines.emplace_back(line->Text());
    std::vector<std::int32_t> r;
    // A line's records may be null, or an array that ends at the record whose start is -1. The end
    // record is not copied, so a null array and one holding just the end record compare equal.
    for (const AlignRecord* a = line->records; a != nullptr && a->start != -1; ++a) {
      r.insert(r.end(),
               {a->start, a->length, a->peerStart, a->peerLength, a->peerStart2, a->peerLength2});
    }
    s.records.push_back(r);
  }
  s.caret = b.Caret();
  // The bounds are read only while a selection exists. Otherwise values left in those fields would
  // make two states without a selection compare unequal.
  if (b.hasSelection) {
    s.selection = {b.selStartLine, b.selStartColumn, b.selEndLine, b.selEndColumn};
  }
  s.modified = b.modified;
  return s;
}

// A map stream giving line i the record (0, 1, i, 1, i, 1) when the line
// is not empty.
std::string MapFor(const std::vector<std::string>& lines) {
  std::string map;
  // Appends the integer as four bytes, lowest first: 1 becomes 01 00 00 00, and -1 becomes FF FF
  // FF FF.
  auto put = [&map](std::int32_t v) {
    for (int i = 0; i < 4; ++i) map.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].empty()) {
      for (std::int32_t v :
           {0, 1, static_cast<std::int32_t>(i), 1, static_cast<std::int32_t>(i), 1})
        put(v);
    }
    put(-1);
    for (int k = 0; k < 5; ++k) put(0);
  }
  return map;
}

// A buffer read from `text` with a record on every line that holds text,
// unmodified and with an empty history.
void Load(CTextBuffer& buffer, const std::string& text) {
  // The text goes in before the map, because the map is built from the lines the buffer made of
  // it. ReadMap then starts the history afresh, and modified is cleared last, so whatever the two
  // reads did to the flag does not show.
  textbuf_test::Fill(buffer, text);
  const std::string bytes = MapFor(buffer.LineTexts());
  platform::MemorySource map(bytes);
  buffer.ReadMap(map);
  buffer.pageLines = 20;
  buffer.pageColumns = 120;
  buffer.modified = 0;
}

// One row for OpUndo and OpWithoutHistory. The escapes in text are decoded by Bytes, so a
// backslash and n there is a line break, while a real newline in setup or step separates two
// script commands.
struct OpCase {
  const char* name;
  std::string text;   // escaped
  std::string setup;  // commands before the step (caret, selection)
  std::string step;   // the commands that make one step of the history
  bool overwrite = false;
};

// GoogleTest finds this overload because it stands in the namespace of OpCase. Without it a
// failing parameter would be printed as raw bytes.
void PrintTo(const OpCase& c, std::ostream* os) {
  *os << c.name << " [" << c.setup << " | " << c.step << "]";
}

// A new row must meet both suites: its setup records no step, its step changes the lines and makes
// exactly one undo step, and its name is unique and made of letters and digits, since it becomes
// the test name. BackspaceRunAcrossLines, from after "fg", removes g and f, joins "h" to "de",
// removes e and d, and joins again, leaving "abch" and "ij". DeleteRunAcrossLines likewise removes
// b and c, joins, removes d and e, and joins twice, leaving "afgh".
const OpCase kOpCases[] = {
    {"TypingOnOneLine", "abc\\ndef", "click 0 1", "type XYZ"},
    {"TypingDoubleByte", "abc\\ndef", "click 1 3", "type \\xB1\\x3A\\xA5\\x45"},
    {"TypingOverSelection", "abcdef\\nxyz", "select 0 1 1 2", "type Q"},
    {"OverwriteTyping", "abcdef", "click 0 2", "type ZZ", true},
    {"TabSpaces", "abc", "click 0 1", "key 9"},
    {"Backspace", "abc\\ndef", "click 1 2", "key 8"},
    {"BackspaceJoinsLines", "abc\\ndef\\nghi", "click 1 0", "key 8"},
    {"Delete", "abc\\ndef", "click 0 0", "key 283"},
    {"DeleteJoinsLines", "abc\\ndef\\nghi", "click 0 3", "key 283"},
    {"EnterSplitsLine", "abcdef\\nghi", "click 0 3", "key 13"},
    {"EnterInOverwriteOpensLine", "abcdef\\nghi", "click 0 3", "key 13", true},
    {"DeleteLineCtrlY", "abc\\ndef\\nghi", "click 1 1", "key 1305"},
    {"DeleteLastLine", "abc\\ndef", "click 1 1", "key 127"},
    {"DeleteSelectionOverLines", "abcdef\\nghi\\njklmno", "select 0 2 2 3", "delete-selection"},
    {"PasteSeveralLines", "abc\\ndef", "click 0 1", "insert 12\\r\\n34\\r\\n56"},
    {"PasteOverSelection", "abc\\ndef", "select 0 1 1 1", "insert Q\\nR"},
    {"ReplaceAll", "a-b-c\\n-d\\ne", "click 0 0", "replace-all - +++"},
    {"SplitSentences", "\\xA1\\xA3x. y! z\\xA1\\xA3w\\nv", "click 1 0", "split-sentences"},
    {"ClearAll", "abc\\ndef\\nghi", "select 0 1 2 2", "clear-all"},
    // A run of Backspaces or of Deletes is one step, across line ends too.
    {"BackspaceRunInLine", "abcdef\\nxyz", "click 0 5", "key 8\nkey 8\nkey 8"},
    {"BackspaceRunAcrossLines", "abc\\nde\\nfgh\\nij", "click 2 2",
     "key 8\nkey 8\nkey 8\nkey 8\nkey 8\nkey 8"},
    {"BackspaceRunOverEmptyLines", "abc\\n\\n\\nx\\ny", "click 3 0", "key 8\nkey 8\nkey 8"},
    {"BackspaceRunDoubleByte", "a\\xB1\\x3A\\xA5\\x45b", "click 0 5", "key 8\nkey 8\nkey 8"},
    {"DeleteRunInLine", "abcdef", "click 0 1", "key 283\nkey 283\nkey 283"},
    {"DeleteRunAcrossLines", "abc\\nde\\n\\nfgh", "click 0 1",
     "key 283\nkey 283\nkey 283\nkey 283\nkey 283\nkey 283\nkey 283"},
    {"OverwriteBackspaceRun", "abc\\ndef", "click 1 2", "key 8\nkey 8\nkey 8\nkey 8", true},
};

class OpUndo : public ::testing::TestWithParam<OpCase> {};

// Goes undo, redo, undo over one step. The last undo shows that the redo left the step in the
// history in a usable form, which comparing the text after the redo would not show.
TEST_P(OpUndo, UndoGivesTheEarlierStateAndRedoTheLater) {
  const OpCase& c = GetParam();
  textbuf_test::MessageRecorder messages;
  textbuf_test::Pane pane;
  CTextBuffer buffer;
  Load(buffer, Bytes(c.text));
  buffer.insertMode = c.overwrite ? 0 : 1;
  RunScript(buffer, &pane.surface, c.setup);
  // Taken after the setup, so the caret and selection that the setup made are part of what the
  // undo must restore.
  const State before = Capture(buffer);
  // If the setup had recorded a step, the later check that one undo empties the history would
  // blame the wrong commands.
  ASSERT_FALSE(buffer.CanUndo());
  RunScript(buffer, &pane.surface, c.step);
  const State after = Capture(buffer);
  // Stops a row whose step does nothing to the text; for such a row the comparison after the undo
  // would prove little.
  ASSERT_NE(after.lines, before.lines) << "the step changes no text";
  ASSERT_TRUE(buffer.CanUndo());

  buffer.Undo();
  EXPECT_EQ(Capture(buffer), before) << Describe(Capture(buffer)) << "\nwanted\n"
                                     << Describe(before);
  EXPECT_FALSE(buffer.CanUndo()) << "the step is more than one step";
  // CheckInvariants answers with an empty string when it finds nothing wrong. It is run after both
  // directions, since a State compares contents and not the buffer's inner links.
  EXPECT_EQ(textbuf_test::CheckInvariants(buffer), "");
  buffer.Redo();
  EXPECT_EQ(Capture(buffer), after) << Describe(Capture(buffer)) << "\nwanted\n" << Describe(after);
  EXPECT_FALSE(buffer.CanRedo());
  EXPECT_EQ(textbuf_test::CheckInvariants(buffer), "");
  buffer.Undo();
  EXPECT_EQ(Capture(buffer), before);
}

INSTANTIATE_TEST_SUITE_P(Edits, OpUndo, ::testing::ValuesIn(kOpCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A buffer that keeps no history edits exactly as one that keeps it, holds
// nothing for the edits and has nothing to undo; once it keeps a history
// again, the next edit is undone as usual.
class OpWithoutHistory : public ::testing::TestWithParam<OpCase> {};

// Runs the same commands on two buffers that differ only in the history setting, then compares
// their whole states. The modified flag is part of that, so it must follow the edits without a
// history too.
TEST_P(OpWithoutHistory, EditsAlikeAndLeavesNothingToUndo) {
  const OpCase& c = GetParam();
  textbuf_test::MessageRecorder messages;
  textbuf_test::Pane pane;
  CTextBuffer kept;
  CTextBuffer plain;
  for (CTextBuffer* buffer : {&kept, &plain}) {
    Load(*buffer, Bytes(c.text));
    buffer->insertMode = c.overwrite ? 0 : 1;
  }
  // Switched off after Load and before the setup, so none of the commands that follow can reach
  // the history of this buffer.
  plain.SetUndoHistory(false);
  EXPECT_FALSE(plain.KeepsUndoHistory());
  for (CTextBuffer* buffer : {&kept, &plain}) {
    RunScript(*buffer, &pane.surface, c.setup);
    buffer->BeginUndoStep();  // a group, as a translation run opens one
    RunScript(*buffer, &pane.surface, c.step);
    buffer->EndUndoStep();
  }
  const State after = Capture(plain);
  EXPECT_EQ(after, Capture(kept)) << Describe(after) << "\nwanted\n" << Describe(Capture(kept));
  EXPECT_TRUE(kept.CanUndo());
  EXPECT_FALSE(plain.CanUndo());
  // The group was opened and closed while no history was kept. A group left open here would block
  // undo later, since CanUndo is false during a group.
  EXPECT_FALSE(plain.UndoGroupOpen());
  EXPECT_EQ(plain.UndoHistoryBytes(), 0u);
  // Undo with nothing to undo must be harmless: text, records, caret, selection and flag all stay.
  plain.Undo();
  EXPECT_EQ(Capture(plain), after);
  EXPECT_EQ(textbuf_test::CheckInvariants(plain), "");

  plain.SetUndoHistory(true);
  // Key 1045 is a caret key and makes no step, as the grouping cases state, so typing Q is the one
  // step. Because the caret has moved, just the lines are compared after the undo. The final
  // CanUndo check shows that the edits made without a history do not turn up in it afterwards.
  RunScript(plain, &pane.surface, "key 1045\ntype Q");
  ASSERT_TRUE(plain.CanUndo());
  plain.Undo();
  EXPECT_EQ(Capture(plain).lines, after.lines);
  EXPECT_FALSE(plain.CanUndo());
}

INSTANTIATE_TEST_SUITE_P(Edits, OpWithoutHistory, ::testing::ValuesIn(kOpCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Which edits make separate steps: how many undos bring the text back.
struct GroupingCase {
  const char* name;
  std::string script;
  // Number of Undo calls until CanUndo is false; 0 for a script that records nothing.
  int steps;
};

void PrintTo(const GroupingCase& c, std::ostream* os) {
  *os << c.name << " [" << c.script << "] in " << c.steps << " steps";
}

// The scripts start with the caret at column 4 of "line one", above "line two". In
// TypingAfterBackspace the kinds alternate, typing, Backspace, typing, which gives 3 steps. In
// BackspacesOverTheLineStartAreOneStep the four keys remove i and l, join the two lines and remove
// the e of "one", leaving "line onne two", and still count as 1.
const GroupingCase kGroupingCases[] = {
    {"TypingIsOneStep", "type hello world", 1},
    {"TypingAfterMovingIsAnotherStep", "type abc\nkey 278\ntype d", 2},
    {"EnterEndsTypingStep", "type abc\nkey 13\ntype def", 3},
    {"BackspaceRunIsOneStep", "key 8\nkey 8\nkey 8", 1},
    {"DeleteRunIsOneStep", "key 283\nkey 283\nkey 283", 1},
    {"BackspacesOverTheLineStartAreOneStep", "click 1 2\nkey 8\nkey 8\nkey 8\nkey 8", 1},
    {"DeletesOverTheLineEndAreOneStep", "key End\nkey 283\nkey 283\nkey 283", 1},
    {"TypingThenBackspacesAreTwoSteps", "type abc\nkey 8\nkey 8", 2},
    {"TypingAfterBackspace", "type ab\nkey 8\ntype c", 3},
    {"BackspacesThenDeletesAreTwoSteps", "key 8\nkey 8\nkey 283\nkey 283", 2},
    {"DeletesThenBackspacesAreTwoSteps", "key 283\nkey 283\nkey 8\nkey 8", 2},
    {"MovingEndsABackspaceRun", "key 8\nkey Left\nkey 8", 2},
    {"MovingEndsADeleteRun", "key 283\nkey Right\nkey 283", 2},
    {"EnterEndsABackspaceRun", "key 8\nkey 13\nkey 8\nkey 8", 3},
    {"BackspaceOverSelectionIsAStepOfItsOwn", "select 0 1 0 3\nkey 8\nkey 8", 2},
    {"CaretKeysAreNoSteps", "key 278\nkey 280\nkey 281\nkey 1045", 0},
    {"SelectionAloneIsNoStep", "select 0 0 0 2\nfind zz", 0},
    {"KeyCtrlZDoesNothing", "key 1306", 0},
};

class Grouping : public ::testing::TestWithParam<GroupingCase> {};

TEST_P(Grouping, CountsTheUndoSteps) {
  const GroupingCase& c = GetParam();
  textbuf_test::MessageRecorder messages;
  textbuf_test::Pane pane;
  CTextBuffer buffer;
  Load(buffer, "line one\r\nline two");
  RunScript(buffer, &pane.surface, "click 0 4");
  const State start = Capture(buffer);
  RunScript(buffer, &pane.surface, c.script);
  int undos = 0;
  // Undoes to the beginning and counts. The loop ends only because each Undo takes a step off what
  // can be undone.
  while (buffer.CanUndo()) {
    buffer.Undo();
    ++undos;
  }
  EXPECT_EQ(undos, c.steps);
  // The caret is not compared, since scripts of caret keys alone move it without leaving a step
  // that could bring it back.
  EXPECT_EQ(Capture(buffer).lines, start.lines);
  EXPECT_EQ(buffer.modified, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, Grouping, ::testing::ValuesIn(kGroupingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows the flag by position in the history. The text is saved after three steps (1, Enter, 2)
// and two more follow, so the moves visit positions 4, 3, 2, 3, 4 and 3, and the flag is 0 at
// position 3 alone.
TEST(UndoTest, ModifiedIsCleanAgainAtTheSavedState) {
  textbuf_test::MessageRecorder messages;
  textbuf_test::Pane pane;
  CTextBuffer buffer;
  Load(buffer, "abc");
  RunScript(buffer, &pane.surface, "click 0 3\ntype 1\nkey 13\ntype 2");
  platform::MemorySink sink;
  // A successful write clears modified, which makes this the saved state that the moves below are
  // measured against.
  ASSERT_TRUE(buffer.WriteText(sink, 0));
  ASSERT_EQ(buffer.modified, 0);
  RunScript(buffer, &pane.surface, "key 13\ntype 3");
  struct Move {
    bool undo;
    std::int32_t modified;
  };
  // Two steps after the save, then past it, then forward again.
  const Move moves[] = {{true, 1}, {true, 0}, {true, 1}, {false, 0}, {false, 1}, {true, 0}};
  for (const Move& m : moves) {
    m.undo ? buffer.Undo() : buffer.Redo();
    EXPECT_EQ(buffer.modified, m.modified) << (m.undo ? "undo" : "redo");
  }
  // A new edit where the saved state was undone leaves it out of reach.
  buffer.Undo();
  // The undo before this went to position 2, so the typing drops the steps that led to position 3.
  // Undoing the x returns to position 2, which was never saved, and the flag stays 1.
  RunScript(buffer, &pane.surface, "type x");
  EXPECT_FALSE(buffer.CanRedo());
  buffer.Undo();
  EXPECT_EQ(buffer.modified, 1);
}

TEST(UndoTest, ANewEditDropsWhatWasUndone) {
  textbuf_test::MessageRecorder messages;
  textbuf_test::Pane pane;
  CTextBuffer buffer;
  Load(buffer, "abc");
  // The two undos take back e and Enter, leaving "abcd" with the caret at its end. Backspace then
  // makes "abc" and replaces the undone steps. What remains is the typing of d and the Backspace,
  // so two undos reach the loaded text and further ones find nothing.
  RunScript(buffer, &pane.surface, "click 0 3\ntype d\nkey 13\ntype e\nundo\nundo\nkey 8");
  EXPECT_FALSE(buffer.CanRedo());
  EXPECT_EQ(textbuf_test::Lines(buffer), std::vector<std::string>{"abc"});
  RunScript(buffer, &pane.surface, "undo");
  EXPECT_EQ(textbuf_test::Lines(buffer), std::vector<std::string>{"abcd"});
  RunScript(buffer, &pane.surface, "undo\nundo\nundo");  // more than there is: nothing happens
  EXPECT_EQ(textbuf_test::Lines(buffer), std::vector<std::string>{"abc"});
  EXPECT_EQ(buffer.modified, 0);
}

TEST(UndoTest, AGroupIsOneStep) {
  textbuf_test::MessageRecorder messages;
  textbuf_test::Pane pane;
  CTextBuffer buffer;
  Load(buffer, "src");
  const State before = Capture(buffer);
  // The three calls between Begin and End would otherwise be edits of their own. The group must be
  // closed before Undo can be used.
  buffer.BeginUndoStep();
  buffer.ClearAll();
  buffer.InsertText(&pane.surface, "one");
  buffer.InsertLineAfter("two");
  EXPECT_FALSE(buffer.CanUndo()) << "no undo while the group is open";
  buffer.EndUndoStep();
  const State after = Capture(buffer);
  buffer.Undo();
  EXPECT_EQ(Capture(buffer), before);
  buffer.Redo();
  EXPECT_EQ(Capture(buffer), after);
}

TEST(UndoTest, TheHistoryKeepsItsStepLimit) {
  textbuf_test::MessageRecorder messages;
  textbuf_test::Pane pane;
  // The limits are static, so they hold for the whole class and not for one buffer. A test that
  // sets them has to put them back, or later tests in the same process run under them.
  CTextBuffer::SetUndoLimits(3, 0);
  CTextBuffer buffer;
  Load(buffer, "");
  RunScript(buffer, &pane.surface, "type a\nkey 13\ntype b\nkey 13\ntype c");
  int undos = 0;
  while (buffer.CanUndo()) {
    buffer.Undo();
    ++undos;
  }
  CTextBuffer::SetUndoLimits(0, 0);
  EXPECT_EQ(undos, 3);
  // The script makes five steps: a, Enter, b, Enter, c. The last three are kept, so the undos take
  // back c, the second Enter and b, and stop at "a" with an empty line below.
  EXPECT_EQ(textbuf_test::Lines(buffer), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(buffer.modified, 1) << "the saved state went out of the history";
}

TEST(UndoTest, TheByteLimitDropsOldSteps) {
  textbuf_test::MessageRecorder messages;
  textbuf_test::Pane pane;
  CTextBuffer::SetUndoLimits(0, 64 << 10);
  CTextBuffer buffer;
  Load(buffer, "");
  // Each round is one step of 300 letters and a line break. 65,536 bytes shared by 200 steps would
  // be about 327 bytes each, so the check below that fewer than 200 remain counts on a step
  // costing more than its bare text.
  for (int i = 0; i < 200; ++i)
    RunScript(buffer, &pane.surface, "insert " + std::string(300, 'q') + "\\n");
  // Both figures are read before the limits are put back, so they are those reached under the byte
  // limit.
  const std::size_t bytes = buffer.UndoHistoryBytes();
  const std::size_t steps = buffer.UndoStepCount();
  CTextBuffer::SetUndoLimits(0, 0);
  EXPECT_LT(steps, 200u);
  EXPECT_GT(steps, 10u);
  // The limit is on the steps; the copy of the text comes on top.
  EXPECT_LT(bytes, (64u << 10) + 200u * 400u);
}

// A long random session undone to the start gives the text read, byte for
// byte, and redone to the end the text edited.
TEST(UndoTest, RandomSessionUndoneToTheStartGivesTheOriginalBytes) {
  textbuf_test::MessageRecorder messages;
  textbuf_test::Pane pane;
  // The seed is fixed and the standard prescribes the output of mt19937, so a failing session
  // comes back on each run. The generator runs on through the rounds, which gives each round a
  // different script.
  std::mt19937 random(20261218);
  const std::vector<std::string> commands = {
      "type ab",         "type \\xB1\\x3A", "key 8",
      "key 283",         "key 13",          "key 1305",
      "key 9",           "key 278",         "key 280",
      "key 279",         "key 281",         "key 282",
      "insert x\\r\\ny", "select 0 1 1 2",  "delete-selection",
      "replace-all a Z", "split-sentences", "key 1045",
      "key 1044",        "click 2 3",       "insert \\xA1\\xA3 ok. go"};
  for (int round = 0; round < 4; ++round) {
    CTextBuffer buffer;
    Load(buffer, "first line.\r\nsecond \xB1\x3A line\r\n\r\nthird, the last");
    // WriteText clears modified, so the flag is kept aside and put back. Otherwise merely reading
    // the bytes would change the flag that the checks at both ends of the history look at.
    auto bytes = [&buffer] {
      platform::MemorySink sink;
      const std::int32_t modified = buffer.modified;
      buffer.WriteText(sink, 0);
      buffer.modified = modified;
      return sink.Data();
    };
    const std::string original = bytes();
    const State start = Capture(buffer);
    std::string script;
    for (int i = 0; i < 400; ++i) {
      std::string c = commands[random() % commands.size()];
      // The random number is drawn first and then ignored, so this replacement does not shift the
      // commands that follow. It puts an emptied buffer in the middle of the last round, with 199
      // commands after it.
      if (round == 3 && i == 200) c = "clear-all";
      script += c + "\n";
    }
    RunScript(buffer, &pane.surface, script);
    const std::string edited = bytes();
    const State end = Capture(buffer);
    while (buffer.CanUndo()) buffer.Undo();
    EXPECT_EQ(bytes(), original) << "round " << round;
    // The bytes cover the text but not the records, so these are compared separately.
    EXPECT_EQ(Capture(buffer).records, start.records);
    EXPECT_EQ(buffer.modified, 0);
    EXPECT_EQ(textbuf_test::CheckInvariants(buffer), "");
    while (buffer.CanRedo()) buffer.Redo();
    EXPECT_EQ(bytes(), edited) << "round " << round;
    // The caret stays where the last change left it, not where the caret
    // keys after it took it.
    EXPECT_EQ(Capture(buffer).records, end.records);
    EXPECT_EQ(buffer.modified, 1);
  }
}

// One edit in a long text costs the history what the edit touches, not a
// copy of the text: the lines of 200,000 stay out of it, and the edit is
// still undone and redone exactly.
struct LargeEditCase {
  const char* name;
  std::string setup;  // commands before the edit
  std::string edit;   // one step of the history
};

void PrintTo(const LargeEditCase& c, std::ostream* os) {
  *os << c.name;
}

class LargeTextEdit : public ::testing::TestWithParam<LargeEditCase> {};

// Compares whole states around one edit and bounds the history's size both when the step is fresh
// and after an undo and redo, so the bound also covers what those two leave in the history.
TEST_P(LargeTextEdit, TheHistoryHoldsOnlyTheTouchedLines) {
  textbuf_test::MessageRecorder messages;
  textbuf_test::Pane pane;
  constexpr int kLines = 200000;
  std::string text;
  // The longest line, number 199999, takes 32 bytes with its break, so 40 a line is enough for the
  // string to grow without moving.
  text.reserve(kLines * 40);
  for (int i = 0; i < kLines; ++i) {
    text += "line " + std::to_string(i) + " \xB1\x3A of the long text\n";
  }
  CTextBuffer buffer;
  Load(buffer, text);
  // The cases address lines by number up to 199999, so the count must be exact before the setup
  // runs.
  ASSERT_EQ(buffer.LineCount(), kLines);  // the last break opens no line
  RunScript(buffer, &pane.surface, GetParam().setup);
  const State before = Capture(buffer);
  RunScript(buffer, &pane.surface, GetParam().edit);
  ASSERT_TRUE(buffer.CanUndo());
  EXPECT_EQ(buffer.UndoStepCount(), 1u);
  // A few lines and their records; a copy of the text would be megabytes.
  EXPECT_LT(buffer.UndoHistoryBytes(), std::size_t{16} << 10);
  const State after = Capture(buffer);
  buffer.Undo();
  EXPECT_EQ(Capture(buffer), before);
  buffer.Redo();
  EXPECT_EQ(Capture(buffer), after);
  EXPECT_LT(buffer.UndoHistoryBytes(), std::size_t{16} << 10);
}

const LargeEditCase kLargeEditCases[] = {
    {"TypedKeyAtTheStart", "click 0 2", "type x"},
    {"TypedKeyInTheMiddle", "click 100000 4", "type \\xB1\\x3A"},
    {"EnterAtTheEnd", "key 1044", "key 13"},
    {"BackspaceJoiningLines", "click 150000 0", "key 8"},
    {"DeleteLine", "click 5 3", "key 1305"},
    {"PasteOfLines", "click 70000 2", "insert ab\\r\\ncd\\r\\nef"},
    {"PasteOverASelection", "select 3 1 9 2", "insert Q"},
    {"DeleteASelection", "select 199990 1 199999 4", "delete-selection"},
};

INSTANTIATE_TEST_SUITE_P(Edits, LargeTextEdit, ::testing::ValuesIn(kLargeEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

// After Load the caret is at the start, so typing x gives "xabc". Reading a map then empties the
// history, the scripted undo does nothing, and y lands after the x. The last undo returns to
// "xabc" and not to "abc", since the x is no longer a step.
TEST(UndoTest, ReadingTheRecordsStartsTheHistoryAfresh) {
  textbuf_test::MessageRecorder messages;
  textbuf_test::Pane pane;
  CTextBuffer buffer;
  Load(buffer, "abc");
  RunScript(buffer, &pane.surface, "type x");
  ASSERT_TRUE(buffer.CanUndo());
  // Built for the text as it stands now, one line, because the stream carries one run of records
  // for each line of the buffer.
  const std::string bytes = MapFor({"xabc"});
  platform::MemorySource map(bytes);
  buffer.ReadMap(map);
  EXPECT_FALSE(buffer.CanUndo());
  RunScript(buffer, &pane.surface, "undo\ntype y");
  EXPECT_EQ(textbuf_test::Lines(buffer), std::vector<std::string>{"xyabc"});
  RunScript(buffer, &pane.surface, "undo");
  EXPECT_EQ(textbuf_test::Lines(buffer), std::vector<std::string>{"xabc"});
}

}  // namespace
