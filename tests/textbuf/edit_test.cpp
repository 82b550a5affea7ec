// Editing, caret movement and search, as tables of scripts: each case reads
// a text, runs commands and checks the lines, the caret and the selection.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/textbuf/buffer_fixture.h"
#include "tests/textbuf/script_fixture.h"
#include "textbuf/text_buffer.h"

namespace {

using textbuf_test::Bytes;
using textbuf_test::Lines;

// One row of the script tables. The text and expected lines go through Bytes before use, while the
// script reaches RunScript still escaped. GiveTheExpectedText then compares the lines, the caret
// and the selection with the row and checks the buffer's invariants. Rows are positional
// initializers with defaults for the last two fields, so a row that sets overwrite must also spell
// out its selection, if only as "none".
struct Case {
  const char* name;
  std::string text;                // escaped, lines separated by \n
  std::string script;              // commands separated by newlines
  std::vector<std::string> lines;  // escaped
  CaretPair caret;
  std::string selection = "none";  // "L1 C1 L2 C2" or "none"
  bool overwrite = false;
};

// Builds lines that lie at or near the 1024-byte limit, where wrapping, joining and caret rules
// change; the default byte suits rows that need no contrast between lines.
std::string X(int n, char c = 'x') {
  return std::string(n, c);
}
// A double-byte character, escaped: 亜 and ア, and a GBK code.
const std::string kA = "\\xB1\\x3A";
// The backslashes are doubled, so each of these strings holds eight plain characters. It becomes a
// two-byte character when Bytes decodes a row's text or when a script command decodes its
// argument, so expected columns count it as 2.
const std::string kB = "\\xA5\\x45";
const std::string kG = "\\xB0\\xA1";

// Writes the selection in the form of Case::selection. The four fields are read only when
// hasSelection is exactly 1, so positions left from an earlier selection can't make a "none" row
// fail.
std::string Selection(const CTextBuffer& b) {
  if (b.hasSelection != 1) return "none";
  return std::to_string(b.selStartLine) + " " + std::to_string(b.selStartColumn) + " " +
         std::to_string(b.selEndLine) + " " + std::to_string(b.selEndColumn);
}

// Holds no state of its own. The Caret, Edit, Selection and Search tables are all instantiated on
// it and run through the one test body below.
class ScriptCases : public ::testing::TestWithParam<Case> {};

// Each row gets a fresh buffer, so rows don't depend on their order. A row describes the state
// after its last command; steps in between are not checked.
TEST_P(ScriptCases, GiveTheExpectedText) {
  const Case& c = GetParam();
  textbuf_test::MessageRecorder messages;
  textbuf_test::Pane pane;
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, Bytes(c.text));
  buffer.pageLines = 20;
  buffer.pageColumns = 120;
  // Set before the script runs, because typing reads it and "key Insert" toggles it: the row that
  // presses Insert starts in insert mode and so ends up overwriting.
  buffer.insertMode = c.overwrite ? 0 : 1;
  textbuf_test::RunScript(buffer, &pane.surface, c.script);
  std::vector<std::string> expected;
  for (const std::string& line : c.lines) expected.push_back(Bytes(line));
  EXPECT_EQ(Lines(buffer), expected);
  // The streamed text adds the caret that was actually reached to the failure message.
  EXPECT_EQ(buffer.Caret(), c.caret) << "caret " << buffer.caretLine << " " << buffer.caretColumn;
  EXPECT_EQ(Selection(buffer), c.selection);
  // CheckInvariants returns an empty string or a description of the first broken rule, so a
  // failure here prints the rule. It catches damage the lines don't show, such as a wrong back
  // link or a stray byte after a line's end.
  EXPECT_EQ(textbuf_test::CheckInvariants(buffer), "");
}

// GoogleTest accepts only letters, digits and underscores in a parameter name and wants each name
// unique within its instantiation. Two rows of one table whose names differ only in punctuation
// would therefore collide here.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.name; *p != 0; ++p) {
    // isalnum is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast.
    name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
  }
  return name;
}

// A failing case names itself and its script, one command after another.
void PrintTo(const Case& c, std::ostream* os) {
  // Works on a copy, as the row is const. Searching on from the same position ends, because the ";
  // " put in place of a newline holds no newline itself.
  std::string script = c.script;
  for (std::size_t at = script.find('\n'); at != std::string::npos; at = script.find('\n', at)) {
    script.replace(at, 1, "; ");
  }
  *os << c.name << " [" << script << "]";
}

// Caret movement.
const Case kCaretCases[] = {
    {"Home after leading spaces", "   abc", "click 0 5\nkey Home", {"   abc"}, {0, 3}},
    {"Home without leading spaces", "abc", "click 0 2\nkey Home", {"abc"}, {0, 0}},
    {"Up snaps to a short line and Down keeps it",
     "abcd\n" + X(20),
     "click 1 10\nkey Up\nkey Down",
     {"abcd", X(20)},
     {1, 4}},
    {"Up into a double-byte character goes after it",
     "abcdef" + kA + "\n" + X(20),
     "click 1 7\nkey Up",
     {"abcdef" + kA, X(20)},
     {0, 8}},
    {"Up from 1023 into a character at 1022",
     X(1022) + kA + "\n" + X(1024),
     "click 1 1023\nkey Up",
     {X(1022) + kA, X(1024)},
     {0, 1022}},
    {"End on a short line", X(10), "key End", {X(10)}, {0, 10}},
    {"End on a full line ending in a single byte", X(1024), "key End", {X(1024)}, {0, 1023}},
    {"End on a full line ending in a double byte",
     X(1022) + kA,
     "key End",
     {X(1022) + kA},
     {0, 1022}},
    {"Right past the last character of a full line",
     X(1024) + "\nb",
     "click 0 1023\nkey Right",
     {X(1024), "b"},
     {0, 1024}},
    {"and Right again goes to the next line",
     X(1024) + "\nb",
     "click 0 1023\nkey Right\nkey Right",
     {X(1024), "b"},
     {1, 0}},
    {"Left at column 0 goes to the end of the line above",
     "a\nb\nc\nd\nabcd\nf",
     "click 5 0\nkey Left",
     {"a", "b", "c", "d", "abcd", "f"},
     {4, 4}},
    {"Left over a double-byte character",
     "a" + kA + "b",
     "click 0 3\nkey Left",
     {"a" + kA + "b"},
     {0, 1}},
    {"Right at the very end stays", "ab", "click 0 2\nkey Right", {"ab"}, {0, 2}},
    {"Left at the very start stays", "ab", "key Left", {"ab"}, {0, 0}},
    {"Ctrl+End and Ctrl+Home", "ab\ncde", "key Ctrl+End", {"ab", "cde"}, {1, 3}},
    {"Ctrl+Home", "ab\ncde", "click 1 2\nkey Ctrl+Home", {"ab", "cde"}, {0, 0}},
    {"click beyond the text", "a\nbc", "click 50 7", {"a", "bc"}, {1, 2}},
    {"click at negative positions", "a\nbc", "click 1 1\nclick -4 -9", {"a", "bc"}, {0, 0}},
    {"a move clears the selection", "abc", "select 0 0 0 2\nkey Right", {"abc"}, {0, 1}},
};
// The prefix becomes part of the test name, so a row name need only be unique within its own
// table. The rows pin down full lines: End on 1024 single bytes stops at 1023, before the last
// one, and on a line ending in a double byte at 1022, as 1023 would lie inside the character.
// Right can still reach 1024. Moving up from column 10 to a 4-byte line gives column 4, and moving
// down again keeps 4, so the old column is not remembered.
INSTANTIATE_TEST_SUITE_P(Caret, ScriptCases, ::testing::ValuesIn(kCaretCases), CaseName);

// Typing and the line operations.
const Case kEditCases[] = {
    {"Tab at column 3 inserts 5 spaces", "abc", "click 0 3\nkey Tab", {"abc     "}, {0, 8}},
    {"Tab at column 8 inserts 8 spaces",
     "abcdefgh",
     "click 0 8\nkey Tab",
     {"abcdefgh        "},
     {0, 16}},
    {"Tab in overwrite moves right and crosses lines",
     "abc\nxyz",
     "click 0 1\nkey Tab",
     {"abc", "xyz"},
     {1, 3},
     "none",
     true},
    {"typing fills a 1023-byte line and opens a line",
     X(1023),
     "key End\ntype y",
     {X(1023) + "y", ""},
     {1, 0}},
    {"a double-byte character at 1023 starts the next line",
     X(1023) + "z",
     "click 0 1023\ntype " + kA,
     {X(1023), kA + "z"},
     {1, 2}},
    {"the same in overwrite mode",
     X(1023) + "z",
     "click 0 1023\ntype " + kA,
     {X(1023), kA},
     {1, 2},
     "none",
     true},
    {"overwriting a lead byte with a single byte",
     "a" + kA + "b",
     "click 0 1\ntype q",
     {"aq b"},
     {0, 2},
     "none",
     true},
    {"overwriting a single byte before a double byte",
     "a" + kA + "b",
     "type " + kB,
     {kB + " b"},
     {0, 2},
     "none",
     true},
    {"overwrite at the end lengthens the line",
     "ab",
     "click 0 2\ntype cd",
     {"abcd"},
     {0, 4},
     "none",
     true},
    {"typing after a full line in insert mode",
     X(1024) + "\nb",
     "click 0 1023\nkey Right\ntype q",
     {X(1024), "q", "b"},
     {1, 1}},
    {"typing after a full line in overwrite mode",
     X(1024) + "\nb",
     "click 0 1023\nkey Right\ntype q",
     {X(1024), "q", "b"},
     {1, 1},
     "none",
     true},
    {"Delete at the end joins a line that fits",
     "ab\ncd\nef",
     "click 0 2\nkey Delete",
     {"abcd", "ef"},
     {0, 2}},
    {"Delete at the end of the next-to-last line",
     "ab\ncd",
     "click 0 2\nkey Delete",
     {"abcd"},
     {0, 2}},
    {"Delete at the end moves what fits",
     X(1020) + "\nabcdef",
     "click 0 1020\nkey Delete",
     {X(1020) + "abcd", "ef"},
     {0, 1020}},
    {"Delete moves no half character",
     X(1021) + "\nab" + kA + "c",
     "click 0 1021\nkey Delete",
     {X(1021) + "ab", kA + "c"},
     {0, 1021}},
    {"Delete a double-byte character", "a" + kA + "b", "click 0 1\nkey Delete", {"ab"}, {0, 1}},
    {"Delete at the very end does nothing", "ab", "click 0 2\nkey Delete", {"ab"}, {0, 2}},
    {"Backspace at the start of a line joins it",
     "ab\ncd",
     "click 1 0\nkey Backspace",
     {"abcd"},
     {0, 2}},
    {"Backspace after a full line deletes its last character",
     X(1024) + "\ncd",
     "click 1 0\nkey Backspace",
     {X(1023), "cd"},
     {0, 1023}},
    {"Backspace at the very start does nothing", "ab", "key Backspace", {"ab"}, {0, 0}},
    {"Enter splits the line", "abcd", "click 0 2\nkey Enter", {"ab", "cd"}, {1, 0}},
    {"Enter in overwrite mode opens a line below",
     "abcd",
     "click 0 2\nkey Enter",
     {"abcd", ""},
     {1, 0},
     "none",
     true},
    {"Ctrl+Y on the only line empties it", "abc", "click 0 2\nkey Ctrl+Y", {""}, {0, 0}},
    {"Ctrl+Y on the last line moves up",
     "ab\ncd\nef",
     "click 2 1\nkey Ctrl+Y",
     {"ab", "cd"},
     {1, 1}},
    {"DEL removes a middle line",
     "ab\ncdef\ng",
     "click 1 3\nkey Ctrl+Backspace",
     {"ab", "g"},
     {1, 1}},
    {"Insert toggles overwrite", "abc", "key Insert\ntype X", {"Xbc"}, {0, 1}},
    {"a pending lead byte waits across a move",
     "abc",
     "click 0 2\ntype \\xB1\nkey Left\ntype :",
     {"a\\xB1:bc"},
     {0, 3}},
    {"any byte completes a pending lead", "", "type \\xB1\\x41", {"\\xB1A"}, {0, 2}},
    {"ignored codes change nothing",
     "abc",
     "click 0 1\nkey 10\nkey 300\nkey 0\nkey -5",
     {"abc"},
     {0, 1}},
    {"typed text replaces the selection", "abcdef", "select 0 1 0 4\ntype XY", {"aXYef"}, {0, 3}},
    {"typing over a whole selected line keeps it in place",
     "a\nX\nb",
     "select 1 0 1 1\ntype Y",
     {"a", "Y", "b"},
     {1, 1}},
    {"typing over a selected last line keeps it in place",
     "a\nX",
     "select 1 0 1 1\ntype Y",
     {"a", "Y"},
     {1, 1}},
    {"Enter replaces the selection by a break",
     "abcdef",
     "select 0 1 0 3\nkey Enter",
     {"a", "def"},
     {1, 0}},
    // Typing at the start of a full line loses nothing: the character goes on
    // the line that the split leaves above the text.
    {"typing at column 0 of a full line", X(1024) + "\nb", "type q", {"q", X(1024), "b"}, {0, 1}},
    {"typing more at column 0 of a full line", X(1024), "type qrs", {"qrs", X(1024)}, {0, 3}},
    {"a double byte at column 0 of a 1023-byte line", X(1023), "type " + kA, {kA, X(1023)}, {0, 2}},
    {"a double byte at column 1 of a full line",
     X(1024),
     "click 0 1\ntype " + kA,
     {"x" + kA, X(1023)},
     {0, 3}},
};
// Tab fills up to the next multiple of 8: from column 3 it adds 5 spaces, from column 8 a full 8.
// Delete at the end of a 1020-byte line pulls up 4 bytes to reach 1024 and leaves "ef" behind. At
// 1021 there is room for 3, but after "ab" a double byte would need 2 where 1 is left, so it stays
// below. Overwriting half of a double-byte character turns the leftover trail byte into a space,
// so no half character remains.
INSTANTIATE_TEST_SUITE_P(Edit, ScriptCases, ::testing::ValuesIn(kEditCases), CaseName);

// The selection: made with Shift, deleted, inserted over.
const Case kSelectionCases[] = {
    {"Shift+Right twice selects two columns",
     "abc",
     "key Shift+Right\nkey Shift+Right",
     {"abc"},
     {0, 2},
     "0 0 0 2"},
    {"Shift+Left shrinks it",
     "abc",
     "key Shift+Right\nkey Shift+Right\nkey Shift+Left",
     {"abc"},
     {0, 1},
     "0 0 0 1"},
    {"back at the anchor there is no selection",
     "abc",
     "key Shift+Right\nkey Shift+Right\nkey Shift+Left\nkey Shift+Left",
     {"abc"},
     {0, 0}},
    {"Shift+Down and Shift+End",
     "abc\ndef\nghi",
     "click 0 1\nkey Shift+Down\nkey Shift+End",
     {"abc", "def", "ghi"},
     {1, 3},
     "0 1 1 3"},
    {"Shift+Left from the start extends backwards",
     "abcdef",
     "click 0 3\nkey Shift+Right\nkey Shift+Left\nkey Shift+Left",
     {"abcdef"},
     {0, 2},
     "0 2 0 3"},
    {"Shift+Home", "  abc", "click 0 4\nkey Shift+Home", {"  abc"}, {0, 2}, "0 2 0 4"},
    {"deleting over three lines",
     "abc\nde\nfgh",
     "select 0 1 2 2\ndelete-selection",
     {"ah"},
     {0, 1}},
    {"deleting the whole text of a later line removes it",
     "ab\ncd\nef\ngh",
     "select 2 0 2 2\ndelete-selection",
     {"ab", "cd", "gh"},
     {2, 0}},
    {"deleting the whole text of the last line",
     "ab\ncd\nef",
     "select 2 0 2 2\ndelete-selection",
     {"ab", "cd"},
     {1, 0}},
    {"deleting the whole text of line 0 leaves it empty",
     "ab\ncd",
     "select 0 0 0 2\ndelete-selection",
     {"", "cd"},
     {0, 0}},
    {"deleting up to an empty line removes the lines",
     "a\nb\nc\n\ne",
     "select 1 0 3 0\ndelete-selection",
     {"a", "e"},
     {1, 0}},
    {"Delete with a selection deletes it", "abcdef", "select 0 4 0 1\nkey Delete", {"aef"}, {0, 1}},
    {"Backspace with a selection deletes it",
     "abcdef",
     "select 0 1 0 4\nkey Backspace",
     {"aef"},
     {0, 1}},
    // The tail fills line 0 and wraps; the insertion then splits the full
    // line at the caret.
    {"a tail that does not fit wraps",
     X(1000, 'a') + "\n" + X(100, 'b'),
     "select 0 1000 1 10\ninsert " + X(50, 'c'),
     {X(1000, 'a'), X(50, 'c') + X(24, 'b'), X(66, 'b')},
     {1, 50}},
    {"insert with CR LF", "", "insert ab\\r\\ncd", {"ab", "cd"}, {1, 2}},
    {"insert with a lone CR", "", "insert ab\\rcd", {"ab", "cd"}, {1, 2}},
    {"insert with LF LF", "", "insert ab\\n\\ncd", {"ab", "", "cd"}, {2, 2}},
    {"insert expands tabs from the caret", "ab", "click 0 2\ninsert \\tz", {"ab      z"}, {0, 9}},
    {"insert drops a final lone lead byte", "", "insert a\\xB1", {"a"}, {0, 1}},
    {"insert ignores overwrite mode", "abc", "insert XY", {"XYabc"}, {0, 2}, "none", true},
    {"a selection outside the text is brought onto it",
     "abc\n" + kA + "d",
     "select 0 9 7 1",
     {"abc", kA + "d"},
     {0, 0},
     "0 3 1 2"},
};
INSTANTIATE_TEST_SUITE_P(Selection, ScriptCases, ::testing::ValuesIn(kSelectionCases), CaseName);

// Search, replace and sentence splitting.
const std::string kMark1 = "\\xA1\\x31";
// The second bytes of these marks are the ASCII characters '0', '1' and '*', so a mark can only be
// told from ordinary text by knowing where each character starts.
const std::string kMark2 = "\\xA1\\x30";
const std::string kMark3 = "\\xA1\\x2A";
// The same bytes as kB. Its trail byte is a letter in ASCII, which the row about trail bytes and
// words relies on.
const std::string kE = "\\xA5\\x45";  // ア
// A find starts at the caret, selects its match and leaves the caret behind it, which is why
// repeating the command reaches the next match. A replacement is not searched again: "aXa" with a
// replaced by aa becomes "aaXaa" and stops. Matches start only at character boundaries, so in B1
// 41 41 the pattern A is found at column 2, not at 1.
const Case kSearchCases[] = {
    {"a match at the caret is found there", "abcabc", "find abc", {"abcabc"}, {0, 3}, "0 0 0 3"},
    {"the next call finds the next one",
     "abcabc",
     "find abc\nfind abc",
     {"abcabc"},
     {0, 6},
     "0 3 0 6"},
    {"search goes on to later lines", "xy\nzzab", "find ab", {"xy", "zzab"}, {1, 4}, "1 2 1 4"},
    {"no match across lines", "ab\ncd", "find bc", {"ab", "cd"}, {0, 0}},
    {"nothing found clears the selection", "abc", "select 0 0 0 1\nfind q", {"abc"}, {0, 0}},
    {"no match inside a double-byte character",
     "\\xB1A"
     "A",
     "find A",
     {"\\xB1"
      "AA"},
     {0, 3},
     "0 2 0 3"},
    {"a pattern ending in a lead byte matches no half character",
     "ab\\xB1\\x3A",
     "find b\\xB1",
     {"ab\\xB1\\x3A"},
     {0, 0}},
    {"replace-all replaces from the caret",
     "a.a.a",
     "click 0 1\nreplace-all a b",
     {"a.b.b"},
     {0, 5}},
    {"a replacement holding the pattern ends", "aXa", "replace-all a aa", {"aaXaa"}, {0, 5}},
    {"replacing by nothing", "abcab", "replace-all ab ", {"c"}, {0, 1}},
    {"replacing a whole line keeps it in place", "a\nX", "replace-all X Y", {"a", "Y"}, {1, 1}},
    {"replacing a whole first line", "X\nb", "replace-all X Y", {"Y", "b"}, {0, 1}},
    {"replacement with a space", "a-b", "replace-all - \\x20", {"a b"}, {0, 2}},
    {"two marks give three lines",
     "ab" + kMark1 + "cd" + kMark2 + "ef",
     "split-sentences",
     {"ab" + kMark1, "cd" + kMark2, "ef"},
     {0, 0}},
    {"a sentence over lines is joined",
     "ab" + kA + "\n" + kA + "cd" + kMark3 + "\n  next" + kA + "\nline",
     "split-sentences",
     {"ab" + kA + kA + "cd" + kMark3, "next" + kA + "line"},
     {0, 0}},
    {"spaces and control bytes go",
     "a " + kA + "\\x01c" + kA + " \\x09" + kA + kMark1,
     "split-sentences",
     {"a" + kA + "c" + kA + kA + kMark1},
     {0, 0}},
    {"one space stays between single-byte words",
     "see  the\\x09index" + kMark1 + " Tavo 2.0 ",
     "split-sentences",
     {"see the index" + kMark1, "Tavo 2.0"},
     {0, 0}},
    {"and beside their punctuation, not between marks alone",
     "Note: see (the) index. Next . ." + kA,
     "split-sentences",
     {"Note: see (the) index. Next .." + kA},
     {0, 0}},
    {"a line break between single-byte words becomes a space",
     "see the\nindex" + kMark1,
     "split-sentences",
     {"see the index" + kMark1},
     {0, 0}},
    {"a trail byte that is a letter is no word",
     kA + " x\n" + kE + "\nx",  // the trail bytes of B1 3A and A5 45 are ':' and 'E'
     "split-sentences",
     {kA + "x" + kE + "x"},
     {0, 0}},
    {"closing brackets stay with their sentence",
     "\\xA1\\x5D"
     "a" +
         kMark1 +
         "\\xA1\\x5E\\xA1\\x60\\xA1\\x52"
         "b" +
         kMark2 + "\")c",
     "split-sentences",
     {"\\xA1\\x5D"
      "a" +
          kMark1 + "\\xA1\\x5E\\xA1\\x60\\xA1\\x52",
      "b" + kMark2 + "\")", "c"},
     {0, 0}},
    {"an opening bracket after a mark starts the next sentence",
     "a" + kMark1 +
         "\\xA1\\x5D"
         "b",
     "split-sentences",
     {"a" + kMark1,
      "\\xA1\\x5D"
      "b"},
     {0, 0}},
    {"a space that would overfill the line is no join",
     X(1023) + "\nab",
     "split-sentences",
     {X(1023), "ab"},
     {0, 0}},
    {"an empty line ends a paragraph", "ab\n\ncd", "split-sentences", {"ab", "cd"}, {0, 0}},
    {"a 1023-byte line is not joined with a double byte",
     X(1023) + "\n" + kA,
     "split-sentences",
     {X(1023), kA},
     {0, 0}},
    {"a 1024-byte line is never joined",
     X(1024) + "\nab",
     "split-sentences",
     {X(1024), "ab"},
     {0, 0}},
    {"a GBK trail byte A1 does not start a mark",
     kG + "1" + kG,
     "split-sentences",
     {kG + "1" + kG},
     {0, 0}},
};
// In the GBK row the bytes are B0 A1 31 B0 A1. Read from the wrong offset, A1 31 would be the
// first mark, but A1 is a trail byte here and the line stays whole. The limit rows sit just past
// 1024: 1023 bytes plus a double byte would make 1025, and so would 1023 plus a joining space and
// one letter, so neither is joined.
INSTANTIATE_TEST_SUITE_P(Search, ScriptCases, ::testing::ValuesIn(kSearchCases), CaseName);

// Reads the same selection in two ways: as the escaped output of the "selected" command and as raw
// bytes from GetSelectedText. It runs from column 1 of the first line to column 2 of the third, so
// it has a partial line at each end and a whole one between.
TEST(EditTest, GetSelectedTextJoinsLinesWithCrLf) {
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, "abc\r\nde\r\nfgh");
  const std::string printed = textbuf_test::RunScript(buffer, nullptr, "select 0 1 2 2\nselected");
  // The line breaks appear as \x0D\x0A because the command escapes them; the final newline belongs
  // to the printed output, not to the selection.
  EXPECT_EQ(printed, "selected bc\\x0D\\x0Ade\\x0D\\x0Afg\n");
  std::string text;
  buffer.GetSelectedText(text);
  EXPECT_EQ(text, "bc\r\nde\r\nfg");
}

// The ends are given reversed across lines, reversed within one line, and equal.
TEST(EditTest, SetSelectionOrdersItsEnds) {
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, "abcdefgh\r\nabcdefgh\r\nabcdefgh\r\nabcdefgh");
  struct Order {
    CaretPair a, b;
    std::string selection;
  };
  const Order cases[] = {
      {{3, 5}, {1, 2}, "1 2 3 5"}, {{2, 7}, {2, 4}, "2 4 2 7"}, {{2, 4}, {2, 4}, "none"}};
  for (const Order& c : cases) {
    // The buffer is shared by the rows, so the last one, with equal ends, starts with the
    // selection of the row before it and must clear it.
    buffer.SetSelection(nullptr, c.a, c.b);
    EXPECT_EQ(Selection(buffer), c.selection);
  }
}

// The flag describes the latest call only and does not add up. Right moves from 0 to 1 and sets
// it, the ignored code 300 clears it, a move to the column the caret is already on leaves it 0,
// and a move to column 2 sets it again.
TEST(EditTest, CaretMovedTellsWhetherTheKeyMovedTheCaret) {
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, "ab");
  buffer.HandleKey(nullptr, EditKey::kRight);
  EXPECT_EQ(buffer.caretMoved, 1u);
  buffer.HandleKey(nullptr, 300);
  EXPECT_EQ(buffer.caretMoved, 0u);
  buffer.MoveCaretTo(nullptr, 0, 1);
  EXPECT_EQ(buffer.caretMoved, 0u);
  buffer.MoveCaretTo(nullptr, 0, 2);
  EXPECT_EQ(buffer.caretMoved, 1u);
}

// Enter needs a new line, so with its allocation failing the split must not have begun: the text
// stays "abcd" and the caret stays at column 2. The second half starts from that untouched state.
TEST(EditTest, ALineThatCannotBeAllocatedLeavesTheLineAndCaret) {
  textbuf_test::MessageRecorder messages;
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, "abcd");
  buffer.MoveCaretTo(nullptr, 0, 2);
  buffer.modified = 0;
  SetAllocLineFailures(1);
  buffer.HandleKey(nullptr, EditKey::kEnter);
  EXPECT_EQ(messages.texts, std::vector<std::string>{"memory is full !"});
  EXPECT_EQ(Lines(buffer), std::vector<std::string>{"abcd"});
  EXPECT_EQ(buffer.Caret(), (CaretPair{0, 2}));
  // A long insertion stops at the first failure instead of repeating it.
  messages.texts.clear();
  // The failure is armed again for the insertion. The "1" fits on the existing line and lands at
  // column 2, the first break fails, and "2" and "3" must not follow, which gives "ab1cd" and a
  // single message.
  SetAllocLineFailures(1);
  buffer.InsertText(nullptr, "1\r\n2\r\n3");
  EXPECT_EQ(messages.texts, std::vector<std::string>{"memory is full !"});
  EXPECT_EQ(Lines(buffer), std::vector<std::string>{"ab1cd"});
  // The switch is set through a free function, not through the buffer, so it is put back to 0
  // before the test ends; otherwise a leftover failure could reach later code.
  SetAllocLineFailures(0);
  EXPECT_EQ(textbuf_test::CheckInvariants(buffer), "");
}

TEST(EditTest, ALineThatCannotGrowForAnEditStaysAsItWas) {
  // A line read from a file has a block of its size; every edit that may
  // lengthen it needs the line's full block first. When memory for it runs
  // out, the edit changes nothing and says so, and the next one works.
  struct Case {
    // Hides the outer Case within this test. Here the expected text is one string of raw bytes,
    // with '|' between lines.
    const char* name;
    int column;
    // An int, so that typed bytes and EditKey codes go through the same HandleKey call. 0xB1
    // stands for a whole double-byte character, since press sends its trail byte as well.
    int key;
    const char* after;  // once memory is back
  };
  const Case cases[] = {
      {"typing", 2, 'x', "abxcd|ef"},
      {"typing a double-byte character", 4, 0xB1, "abcd\xB1\x3A|ef"},
      {"Delete at the end joins", 4, static_cast<int>(EditKey::kDelete), "abcdef"},
      {"Backspace at the start joins", 0, static_cast<int>(EditKey::kBackspace), "abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    textbuf_test::MessageRecorder messages;
    CTextBuffer buffer;
    textbuf_test::Fill(buffer, "abcd\r\nef");
    // Backspace joins only from the start of the second line; the other edits begin on the first.
    const int line = c.key == static_cast<int>(EditKey::kBackspace) ? 1 : 0;
    buffer.MoveCaretTo(nullptr, line, c.column);
    // Cleared after the set-up, so a nonzero value later can only come from the failed edit.
    buffer.modified = 0;
    // Used twice, once with the failure armed and once without, so both runs send identical keys.
    // A lead byte alone only waits for its trail, so both bytes must be sent to make an edit.
    auto press = [&] {
      buffer.HandleKey(nullptr, c.key);
      if (c.key == 0xB1) buffer.HandleKey(nullptr, 0x3A);
    };
    SetFullBlockFailures(1);
    press();
    // Disarmed straight after the keys, so that neither the checks nor the second press run with
    // the failure still set.
    SetFullBlockFailures(0);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"memory is full !"});
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"abcd", "ef"}));
    EXPECT_EQ(buffer.modified, 0);
    EXPECT_EQ(textbuf_test::CheckInvariants(buffer), "");
    // The caret is not checked after the failed edit, so it is put back explicitly and the second
    // press starts from the same place as the first.
    buffer.MoveCaretTo(nullptr, line, c.column);
    press();
    std::string all;
    // The separator goes in only once something has been collected, which gives "abcd|ef" without
    // a leading '|'.
    for (const std::string& text : Lines(buffer)) all += (all.empty() ? "" : "|") + text;
    EXPECT_EQ(all, c.after);
    EXPECT_EQ(textbuf_test::CheckInvariants(buffer), "");
  }
}

TEST(EditTest, EditedLinesGoBackToBlocksOfTheirSize) {
  // Whatever the edits, a buffer costs about what its text costs: a few
  // lines being edited keep a full block, the rest no more than their bytes.
  struct Case {
    const char* name;
    // Takes the filled buffer and makes one kind of edit. The storage is measured afterwards in
    // the same way for each row.
    std::function<void(CTextBuffer&)> edit;
  };
  const Case cases[] = {
      {"typing on every line",
       [](CTextBuffer& b) {
         for (int i = 0; i < b.LineCount(); ++i) {
           b.MoveCaretTo(nullptr, i, 1);
           b.HandleKey(nullptr, 'x');
         }
       }},
      {"pasting many lines",
       [](CTextBuffer& b) {
         std::string text;
         for (int i = 0; i < 2000; ++i) text += "pasted line\r\n";
         b.InsertText(nullptr, text.c_str());
       }},
      {"replacing on every line", [](CTextBuffer& b) { b.ReplaceAll(nullptr, "ne", "NE!"); }},
      {"splitting sentences", [](CTextBuffer& b) { b.SplitSentences(nullptr); }},
      // As a translation run places its pieces: one step of the history,
      // still open when the lines are counted.
      {"inserting into thousands of lines in one open step",
       [](CTextBuffer& b) {
         b.BeginUndoStep();
         for (int i = 0; i < 2000; ++i) {
           b.InsertLineAfter();
           b.LineDown();
           b.InsertText(nullptr, "the translation of a line");
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTextBuffer buffer;
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\r\n";
    textbuf_test::Fill(buffer, text);
    c.edit(buffer);
    // Counts what the text needs, one terminator per line included, against what the line blocks
    // hold.
    long long bytes = 0;
    long long stored = 0;
    // The list is reached only through current, which may be anywhere after the edits, so the walk
    // first goes back to the first line.
    const TextLine* line = buffer.current;
    while (line->prev != nullptr) line = line->prev;
    for (; line != nullptr; line = line->next) {
      bytes += static_cast<long long>(std::strlen(line->Text())) + 1;
      stored += line->Capacity();
    }
    // The allowance is 100 full blocks of 1025 bytes, 102,500 bytes in all. The 2000 original
    // lines take under 20,000 bytes as text but would take 2,050,000 if each kept a full block, so
    // the limit leaves room for lines still being edited and fails clearly when blocks are not
    // shrunk.
    EXPECT_LE(stored, bytes + 100 * (kLineBytes + 1)) << buffer.LineCount() << " lines";
    EXPECT_EQ(textbuf_test::CheckInvariants(buffer), "");
  }
}

// Makes 18 combinations: three lengths, three columns and two characters. A two-byte character at
// column 0 fits exactly on the 1022-byte line and overfills the other two.
TEST(EditTest, TypingAtTheStartOfFullLinesKeepsEveryByte) {
  // Every position near the start of full and nearly full lines, both kinds
  // of character, both modes: the text only ever gains the typed bytes.
  for (int length : {1022, 1023, 1024}) {
    for (int column : {0, 1, 2}) {
      for (const std::string& typed : {std::string("q"), std::string("\xB1\x3A")}) {
        CTextBuffer buffer;
        std::string text;
        // The alphabet repeats instead of a single letter, so a lost, doubled or swapped byte
        // changes the result; with a run of equal letters a swap would not show.
        for (int i = 0; i < length; ++i) text.push_back(static_cast<char>('a' + i % 26));
        textbuf_test::Fill(buffer, text);
        buffer.MoveCaretTo(nullptr, 0, column);
        // Sent byte by byte as a keyboard would. Without the cast 0xB1 could become a negative
        // code where char is signed.
        for (char c : typed) buffer.HandleKey(nullptr, static_cast<unsigned char>(c));
        // Lines are joined without a separator, because the place of the split depends on length
        // and column while the bytes and their order must not.
        std::string all;
        for (const std::string& line : Lines(buffer)) all += line;
        std::string expected = text;
        // The buffer starts as a single line, so the caret column is also the offset in the whole
        // text.
        expected.insert(column, typed);
        EXPECT_EQ(all, expected) << length << " " << column << " " << typed.size();
        EXPECT_EQ(textbuf_test::CheckInvariants(buffer), "");
      }
    }
  }
}

TEST(EditTest, InsertedTextLandsAsTypedText) {
  // A run of characters inserted at once ends where typing the same bytes
  // one by one ends: long runs that fill and wrap lines, from an empty
  // line, the end of a line, and inside one, with single and double bytes.
  const std::string ascii(1500, 'x');
  std::string pairs;
  // 1400 bytes, enough to pass the end of a line. One of the two characters has a trail byte of
  // 0x80 or more and the other an ASCII one, so character boundaries can't be found from the trail
  // byte's value.
  for (int i = 0; i < 700; ++i) pairs += (i % 3 == 0) ? "\xB0\xA1" : "\xB1\x3A";
  std::string mixed;
  // Five characters take 9 bytes, one single and four doubles. The odd length makes the doubles
  // start on even columns in one group and on odd columns in the next, so wraps can meet both. The
  // whole run is 1980 bytes.
  for (int i = 0; i < 1100; ++i) mixed += (i % 5 == 0) ? std::string("k") : std::string("\xA5\x45");
  struct Case {
    const char* name;
    int lineLength;  // the line before the insertion, of 'a'
    int column;      // where the insertion starts
  };
  const Case cases[] = {
      {"empty line", 0, 0},        {"end of a short line", 5, 5},      {"end at 1021", 1021, 1021},
      {"end at 1022", 1022, 1022}, {"end of a full line", 1023, 1023}, {"inside a line", 10, 4},
  };
  for (const Case& c : cases) {
    for (const std::string* run : std::vector<const std::string*>{&ascii, &pairs, &mixed}) {
      CTextBuffer inserted;
      CTextBuffer typed;
      for (CTextBuffer* b : {&inserted, &typed}) {
        // The "z" line below must stay last, so this also shows that wrapped text goes in before
        // it and does not run into it.
        textbuf_test::Fill(*b, std::string(static_cast<std::size_t>(c.lineLength), 'a') + "\nz");
        b->MoveCaretTo(nullptr, 0, c.column);
      }
      // The pointer carries no length, so the run ends at its first zero byte; none of the three
      // runs contains one.
      inserted.InsertText(nullptr, run->c_str());
      for (char ch : *run) typed.HandleKey(nullptr, static_cast<unsigned char>(ch));
      EXPECT_EQ(Lines(inserted), Lines(typed)) << c.name << ", " << run->size() << " bytes";
      EXPECT_EQ(inserted.Caret(), typed.Caret()) << c.name << ", " << run->size() << " bytes";
      EXPECT_EQ(textbuf_test::CheckInvariants(inserted), "") << c.name;
    }
  }
}

TEST(EditTest, TheStateOfALargeBufferIsPrintedInPiecesThatLoseNoLine) {
  // Enough lines, with bytes that are escaped, to need several pieces: a line
  // lost or doubled where one piece ends and the next begins shows here.
  std::string text;
  // Built alongside the text but independently of the printing code, in the exact form that
  // PrintState should give.
  std::string expected = "lines 3000\n";
  for (int i = 0; i < 3000; ++i) {
    const std::string line =
        "line " + std::to_string(i) + " \x82\xA0\\ " + std::string(i % 50, 'x');
    // No break after the last line, since one there would add an empty line and the count would no
    // longer be 3000.
    text += line + (i + 1 < 3000 ? "\r\n" : "");
    // Bytes outside ASCII are expected as \x and two hex digits, and a backslash doubled. The run
    // of 0 to 49 x's varies the line length.
    expected += std::to_string(i) + ": line " + std::to_string(i) + " \\x82\\xA0\\\\ " +
                std::string(i % 50, 'x') + "\n";
  }
  expected += "caret 0 0\nselection none\nmodified 0\ninsert 1\n";
  CTextBuffer buffer;
  textbuf_test::Fill(buffer, text);
  std::vector<std::string> pieces;
  // Each piece arrives as a view, so it is copied into a string that stays valid after the
  // callback returns.
  keys::PrintState(buffer, [&](std::string_view piece) { pieces.emplace_back(piece); });
  // With a single piece the joins between pieces would go untested. The expected text is about
  // 155,000 bytes and a piece may hold at most 131,072, so at least two are needed.
  EXPECT_GT(pieces.size(), 1u);
  std::string joined;
  for (const std::string& piece : pieces) {
    EXPECT_LE(piece.size(), std::size_t{1} << 17);
    joined += piece;
  }
  EXPECT_EQ(joined, expected);
  // The state as one string must match the joined pieces, so both ways of printing are held to the
  // same text.
  EXPECT_EQ(keys::ShowState(buffer), expected);
}

}  // namespace
