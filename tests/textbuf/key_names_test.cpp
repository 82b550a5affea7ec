// The key names of the editing scripts: each name gives the code that the
// keyboard gives a pane for that key, and every named code reads back.
#include "textbuf/key_names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "textbuf/text_buffer.h"

namespace {

// Pairs a key name with the code it must give, 0 meaning that the name has none. The rows feed
// KeyCodeOfName through one parameterized test, in a table of known names and a table of rejected
// ones; a last test goes the other way, from each code to its name and back.
struct NameCase {
  const char* name;
  int code;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase. Failures then show the name and code instead of raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name << " = " << c.code;
}

class KeyNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(KeyNames, GiveTheEditorCode) {
  EXPECT_EQ(KeyCodeOfName(GetParam().name), GetParam().code);
}

constexpr int Code(EditKey key) {
  return static_cast<int>(key);
}

// Rows give a plain number where they use no EditKey constant. The last three repeat earlier keys
// in another case and must give the same codes.
INSTANTIATE_TEST_SUITE_P(
    Known, KeyNames,
    ::testing::Values(
        NameCase{"Home", Code(EditKey::kHome)}, NameCase{"Shift+End", Code(EditKey::kShiftEnd)},
        NameCase{"Ctrl+Y", Code(EditKey::kDeleteLine)},
        NameCase{"Ctrl+Home", Code(EditKey::kCtrlHome)},
        NameCase{"Ctrl+End", Code(EditKey::kCtrlEnd)},
        NameCase{"Shift+PageDown", Code(EditKey::kShiftPageDown)},
        NameCase{"Backspace", Code(EditKey::kBackspace)},
        NameCase{"Ctrl+Backspace", Code(EditKey::kDeleteLineDel)},
        NameCase{"Delete", Code(EditKey::kDelete)}, NameCase{"Insert", Code(EditKey::kInsert)},
        NameCase{"Tab", Code(EditKey::kTab)}, NameCase{"Shift+Tab", 794},
        NameCase{"Enter", Code(EditKey::kEnter)}, NameCase{"Ctrl+Enter", 1051}, NameCase{"F1", 257},
        NameCase{"F12", 268}, NameCase{"Shift+F3", 771}, NameCase{"Ctrl+F2", 1026},
        NameCase{"Alt+F4", 516}, NameCase{"Ctrl+A", 1281}, NameCase{"Alt+7", 535},
        NameCase{"Alt+Comma", 576}, NameCase{"Alt+Period", 577},
        // names ignore case
        NameCase{"home", Code(EditKey::kHome)}, NameCase{"SHIFT+end", Code(EditKey::kShiftEnd)},
        NameCase{"ctrl+y", Code(EditKey::kDeleteLine)}),
    [](const ::testing::TestParamInfo<NameCase>& info) {
      std::string name;
      for (const char* p = info.param.name; *p != 0; ++p)
        name.push_back(std::isalnum(*p) ? *p : '_');
      // The index keeps test names distinct even where two key names differ only in case:
      // "Shift+End" becomes Shift_End_1.
      return name + "_" + std::to_string(info.index);
    });

// Covers cut-off names, unknown or doubled modifiers, combinations without a code, F numbers
// outside 1 to 12 or with a leading zero, and bare characters or digits.
INSTANTIATE_TEST_SUITE_P(WithoutCode, KeyNames,
                         ::testing::Values(NameCase{"", 0}, NameCase{"Hom", 0},
                                           NameCase{"Shift+", 0}, NameCase{"+Home", 0},
                                           NameCase{"Meta+Home", 0}, NameCase{"Shift+Ctrl+Home", 0},
                                           NameCase{"Alt+Home", 0}, NameCase{"Shift+Insert", 0},
                                           NameCase{"Ctrl+1", 0}, NameCase{"Alt+A", 0},
                                           NameCase{"F0", 0}, NameCase{"F13", 0},
                                           NameCase{"F01", 0}, NameCase{"A", 0},
                                           NameCase{"277", 0}),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                           // Only the index is used, as one of the names is empty.
                           return "Case" + std::to_string(info.index);
                         });

// Every code with a name is given back by that name, so that a script
// written from the names replays the same keys.
TEST(KeyNames, EveryNamedCodeReadsBack) {
  int named = 0;
  for (int code = 0; code < 2048; ++code) {
    const std::string name = NameOfKeyCode(code);
    if (name.empty()) continue;
    ++named;
    EXPECT_EQ(KeyCodeOfName(name), code) << name;
  }
  EXPECT_EQ(NameOfKeyCode('a'), "");
  EXPECT_EQ(NameOfKeyCode(Code(EditKey::kShiftHome)), "Shift+Home");
  // Codes without a name are skipped, so the loop alone would pass if no code had one.
  EXPECT_GT(named, 100);
}

}  // namespace
