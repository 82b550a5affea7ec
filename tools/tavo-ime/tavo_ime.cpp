// tavo-ime: drives the built-in input methods without a window, from a script
// of commands, and prints what they deliver.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "coding/code_tables.h"
#include "input/input_method.h"
#include "platform/standard_streams.h"
#include "platform/termination_signals.h"
#include "tools/common/excerpt.h"
#include "tools/common/tool_support.h"

namespace {

// The exit statuses in the last lines are the values Run returns. A bad command gives 2 even when
// writing the output or the hanyin table fails as well, because those failures set the status only
// while it is still 0.
constexpr const char* kUsage =
    "usage: tavo-ime [--data DIR] [SCRIPT]\n"
    "\n"
    "Loads the input-method tables (the hanyin table from the per-user copy\n"
    "$XDG_DATA_HOME/tavo/IME&Fonts/hanyin when there is one) and runs the\n"
    "commands of SCRIPT (standard input when absent), one per line:\n"
    "\n"
    "  select ID    make method ID current: 0 QuWei, 1 PinYin, 2 wbzx,\n"
    "               3 QuDian, 4 HanYin, 5 Roma, 6 ASCII\n"
    "  key N        process key code N (decimal)\n"
    "  type TEXT    process the code of each character of TEXT (ASCII)\n"
    "  show         print the state\n"
    "\n"
    "Every delivery prints as it is posted, 'post WM_USER N' or 'post WM_CHAR N',\n"
    "and every key then prints 'result 1' (consumed) or 'result 0' (passed on).\n"
    "'show' prints the lines 'method M', 'code CODE', 'state S', 'composing 0|1'\n"
    "and 'line TEXT' (columns 0 to 82 of the composition line, printable ASCII\n"
    "as is, every other byte as \\xHH). Empty lines are skipped.\n"
    "\n"
    "At the end the hanyin table is written back to the per-user copy.\n"
    "\n"
    "options:\n"
    "  --data DIR    installation directory holding the tables\n"
    "  --help        show this text\n"
    "\n"
    "exit status: 0 done, 1 failure (unreadable script, tables not found),\n"
    "2 usage error or bad command (its line number is given).\n";

// Returns the exit status for a usage error, so that a caller can report and leave in one `return
// UsageError(...)`. The message goes to standard error and leaves standard output to the
// deliveries.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "tavo-ime: %s\n(see tavo-ime --help)\n", message.c_str());
  return 2;
}

// Prints each delivery at the moment it is posted. A delivery posted while ProcessKey runs
// therefore appears before the "result" line of the key that caused it.
class PrintingPoster final : public InputPoster {
 public:
  void PostUserMessage(int value) override { std::printf("post WM_USER %d\n", value); }
  void PostCharMessage(std::uint8_t gbkByte) override { std::printf("post WM_CHAR %d\n", gbkByte); }
};

// A whole decimal number of 0 to 2^31 - 1.
bool ParseNumber(std::string_view text, long& value) {
  // Ten digits is the length of 2147483647, so a longer text is refused even if it only has
  // leading zeros. The sum can reach 9999999999 before the range check at the end, which a 64-bit
  // long holds. On failure `value` may be left partly filled.
  if (text.empty() || text.size() > 10) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= 0x7FFFFFFF;
}

void Key(CInputMethod& ime, int code) {
  // ProcessKey is an argument here, so it has finished, with its deliveries printed, before this
  // line is written.
  std::printf("result %d\n", ime.ProcessKey(code));
}

void Show(const CInputMethod& ime) {
  std::printf("method %d\n", ime.method);
  // The length comes from codeLength, not from a terminating zero in `code`.
  std::string code(ime.code, static_cast<std::size_t>(ime.codeLength));
  // The space is printed only when a code follows it: an empty code gives "code" alone, with no
  // trailing blank.
  std::printf("code%s%s\n", code.empty() ? "" : " ", code.c_str());
  std::printf("state %d\n", ime.candidateState);
  std::printf("composing %d\n", ime.composing);
  std::string line;
  for (int c = 0; c < kLineColumns; ++c) {
    // With no window attached every column reads as 0 and prints as \x00, so the line keeps its
    // full number of columns.
    const std::uint8_t b = ime.window != nullptr ? ime.window->line[c] : 0;
    if (b >= 0x20 && b < 0x7F) {
      line += static_cast<char>(b);
    } else {
      // Room for the backslash, the x, two digits and the terminating zero. `b` is one byte, so
      // %02X never needs more than two digits.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      line += hex;
    }
  }
  std::printf("line %s\n", line.c_str());
}

// Runs one script line; false for a bad command.
bool RunLine(CInputMethod& ime, std::string_view line) {
  if (line.empty()) return true;
  const std::size_t space = line.find(' ');
  // Without a space `space` is npos, and substr then takes the whole line as the command. Only the
  // first space separates: "key  65" with two spaces has the argument " 65", which ParseNumber
  // refuses.
  const std::string_view command = line.substr(0, space);
  const std::string_view argument =
      space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  long value = 0;
  if (command == "select") {
    // ParseNumber has to come before the test of `value`, which it sets. "select 6" is accepted,
    // while "select 7" and a bare "select" are bad commands.
    if (space == std::string_view::npos || !ParseNumber(argument, value) || value > 6) return false;
    ime.SelectMethod(static_cast<int>(value));
    return true;
  }
  if (command == "key") {
    if (space == std::string_view::npos || !ParseNumber(argument, value)) return false;
    Key(ime, static_cast<int>(value));
    return true;
  }
  if (command == "type") {
    if (space == std::string_view::npos) return false;
    // The whole text is checked before its first key is processed, so a character outside ASCII
    // makes the command fail without half of it having reached the input method.
    for (char c : argument) {
      if (static_cast<unsigned char>(c) >= 0x80 || c == 0) return false;
    }
    for (char c : argument) Key(ime, static_cast<unsigned char>(c));
    return true;
  }
  // show takes no argument, and even a single trailing space makes it a bad command.
  if (command == "show" && space == std::string_view::npos) {
    Show(ime);
    return true;
  }
  return false;
}

}  // namespace

static int Run(int argc, char** argv) {
  platform::EnsureStandardStreams();  // before anything is opened
  platform::EndCleanlyOnSignals();
  std::string dataDir;
  std::string scriptPath;
  bool haveScript = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--data") {
      if (i + 1 >= argc) return UsageError("--data needs a directory");
      // Steps over the directory, which the loop would otherwise take for the script.
      dataDir = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      return UsageError("unknown option '" + std::string(arg) + "'");
    } else if (haveScript) {
      return UsageError("more than one script given");
    } else {
      // A lone "-" lands here too, since only arguments longer than one character count as
      // options.
      scriptPath = std::string(arg);
      haveScript = true;
    }
  }
  if (!dataDir.empty()) tools::UseDataDirectory(dataDir);

  std::string script;
  // The script is read whole before any table is loaded, so an unreadable one can return with
  // nothing to unload.
  if (!tools::ReadInput(scriptPath, script)) {
    std::fprintf(stderr, "tavo-ime: cannot read '%s': %s\n", scriptPath.c_str(),
                 std::strerror(errno));
    return 1;
  }
  if (!tools::LoadCodeTablesOrComplain("tavo-ime")) return 1;
  theInputMethod.Load();
  // The code tables are already loaded at this point, so this exit has to unload them itself.
  if (theInputMethod.status != 1) {
    std::fprintf(stderr, "tavo-ime: input-method tables not loaded from '%s/IME&Fonts'\n",
                 GetInstallPath().c_str());
    theCodeTables.Unload();
    return 1;
  }
  PrintingPoster poster;
  HeadlessCompositionWindow window;
  // The global input method now points at two locals of this function. Both pointers must be
  // cleared before Run returns, which happens just before Unload.
  theInputMethod.poster = &poster;
  theInputMethod.AttachWindow(&window);

  int status = 0;
  std::size_t start = 0;
  // `number` counts empty lines too, so the number in an error message is the line's place in the
  // script. For "show\n", `start` becomes 5, the size, and the loop ends without an extra empty
  // line.
  for (int number = 1; start < script.size(); ++number) {
    std::size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    std::string_view line(script.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    if (!RunLine(theInputMethod, line)) {
      // Pushes out the buffered results first, so that they precede the error when both streams go
      // to the same place.
      std::fflush(stdout);
      std::fprintf(stderr, "tavo-ime: line %d: bad command '%s'\n", number,
                   tools::Excerpt(line).c_str());
      status = 2;
      // Leaves the loop rather than the function, so that the hanyin table is still written back
      // and the tables are unloaded.
      break;
    }
  }
  // Output is buffered, so a full disk may show only at this flush; ferror also catches a write
  // that failed earlier.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "tavo-ime: cannot write the output: %s\n", std::strerror(errno));
    if (status == 0) status = 1;
  }
  // The end of the process: the hanyin table goes back to the per-user copy.
  theInputMethod.AttachWindow(nullptr);
  theInputMethod.poster = nullptr;
  // Copied before Unload, so that the message below does not depend on what Unload leaves in the
  // field.
  const std::string hanyinPath = theInputMethod.hanyinWritePath;
  if (!theInputMethod.Unload()) {
    std::fprintf(stderr, "tavo-ime: cannot write the hanyin table back to '%s': %s\n",
                 hanyinPath.c_str(), std::strerror(errno));
    if (status == 0) status = 1;
  }
  theCodeTables.Unload();
  return status;
}

int main(int argc, char** argv) {
  return tools::GuardedMain("tavo-ime", Run, argc, argv);
}
