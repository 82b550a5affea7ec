// tavo-keys: drives a text buffer from a command script, so that any editing
// behaviour can be reproduced from the command line.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "coding/code_tables.h"
#include "coding/coding_detect.h"
#include "coding/coding_names.h"
#include "coding/coding_settings.h"
#include "glyphs/glyph_fonts.h"
#include "platform/byte_stream.h"
#include "platform/message_box.h"
#include "platform/standard_streams.h"
#include "platform/termination_signals.h"
#include "tools/common/tool_support.h"
#include "tools/tavo-keys/key_script.h"

namespace {

constexpr const char* kUsage =
    "usage: tavo-keys [--data DIR] [--coding CODING] [--page-lines N] [--page-columns N]\n"
    "                 [--top-line N] [--left-column N] [--overwrite] [--bilingual] [--trace]\n"
    "                 FILE [SCRIPT]\n"
    "\n"
    "Reads FILE into a fresh text buffer (in CODING, default kjdd; a byte order\n"
    "mark is recognised), runs the commands of SCRIPT (standard input when\n"
    "absent) on it and prints the buffer's state at the end.\n"
    "\n"
    "commands, one a line:\n"
    "  key N                  the editor key code N (8 Backspace, 13 Enter, 280 Right, ...)\n"
    "  key NAME               the code of a named key: Backspace, Tab, Enter, Escape, Pause,\n"
    "                         PageUp, PageDown, End, Home, Left, Up, Right, Down, Insert,\n"
    "                         Delete, ScrollLock, F1..F12, with at most one of Shift+, Ctrl+\n"
    "                         or Alt+ (Shift+End, Ctrl+Home); Ctrl+A..Ctrl+Z, Alt+0..Alt+9,\n"
    "                         Alt+Comma, Alt+Period; names ignore case\n"
    "  type TEXT              each byte of TEXT as a key\n"
    "  insert TEXT            inserts TEXT at the caret\n"
    "  click L C              places the caret\n"
    "  select L1 C1 L2 C2     selects from (L1, C1) to (L2, C2)\n"
    "  delete-selection       deletes the selected text\n"
    "  selected               prints \"selected TEXT\"\n"
    "  find TEXT              finds TEXT from the caret and selects it\n"
    "  replace-all TEXT REPL  replaces TEXT by REPL from the caret on\n"
    "  split-sentences        one sentence a line\n"
    "  clear-all              empties the buffer\n"
    "  undo                   takes the last change back\n"
    "  redo                   makes the last undone change again\n"
    "  write FILE             writes the text in CODING\n"
    "  show                   prints the state\n"
    "TEXT is internal code with the escapes \\xHH, \\r, \\n, \\t and \\\\; in\n"
    "replace-all, write a space inside TEXT or REPL as \\x20.\n"
    "\n"
    "The state:\n"
    "  lines N\n"
    "  L: TEXT        (each line; other than printable ASCII as \\xHH, \\ as \\\\)\n"
    "  caret L C\n"
    "  selection none | selection L1 C1 L2 C2\n"
    "  modified 0|1\n"
    "  insert 0|1\n"
    "Message boxes print as \"message TEXT\".\n"
    "\n"
    "options:\n"
    "  --data DIR          installation directory (code tables, fonts)\n"
    "  --coding CODING     coding of FILE and of write (0-6 or a name, as tavo-convert;\n"
    "                      \"detect\" tells it from FILE and names it on standard error)\n"
    "  --page-lines N      pane height in lines (default 40, at most 100000)\n"
    "  --page-columns N    pane width in columns (default 120, at most 100000)\n"
    "  --top-line N        first line shown (default 0, at most 10000000)\n"
    "  --left-column N     first column shown (default 0, at most 10000000)\n"
    "  --overwrite         start in overwrite mode\n"
    "  --bilingual         bilingual mode (the current line on the grey band)\n"
    "  --trace             print \"invalidate X0 Y0 X1 Y1 erase|noerase\" for every\n"
    "                      invalidation and \"cell X Y RRGGBB RRGGBB\" (ink, paper) for\n"
    "                      every cell painted\n"
    "  --help              show this text\n"
    "\n"
    "exit status: 0 done, 1 failure (FILE unreadable, a write failed, code tables\n"
    "missing), 2 usage error or an unknown command in SCRIPT.\n";

// The largest scroll origin: pixel coordinates of cells, (index - origin)
// times the cell size, stay well inside an int.
constexpr int kMaxOrigin = 10'000'000;

// Returns the exit status for a usage error, so that option handling can report and leave in one
// statement. Nothing has been loaded yet at any of the calls.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "tavo-keys: %s\n(see tavo-keys --help)\n", message.c_str());
  return 2;
}

// Accepts a whole decimal number from 0 to the largest int. "12x" fails because parsing stops
// before the end, 3000000000 because it does not fit, and "-5" because it parses but is negative.
std::optional<int> ParseCount(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0) {
    return std::nullopt;
  }
  return value;
}

void Print(std::string_view text) {
  // Written by length, since a string_view need not end in a zero byte. The window, the surface
  // and the script runner share this function as their Printer, so their lines come out in the
  // order in which things happen.
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

// Checks all options first, then loads tables and fonts, opens the script, reads FILE and runs the
// script on it. Tables and fonts are released only after the buffer and the pane are gone.
static int Run(int argc, char** argv) {
  platform::EnsureStandardStreams();  // before anything is opened
  platform::EndCleanlyOnSignals();
  std::string dataDir;
  // The default is the one coding that the check after LoadCodeTables lets through without code
  // tables.
  std::int32_t coding = kCodingKjdd;
  int pageLines = 40;
  int pageColumns = 120;
  int topLine = 0;
  int leftColumn = 0;
  bool overwrite = false;
  bool bilingual = false;
  bool trace = false;
  std::string filePath;
  std::string scriptPath;
  int positional = 0;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the option's value from the next argument. `i` is captured by reference, so the step
    // past the value also holds for the loop. `target` keeps its default when the value is missing
    // or malformed.
    auto number = [&](int& target) -> bool {
      if (i + 1 >= argc) return false;
      auto v = ParseCount(argv[++i]);
      if (!v) return false;
      target = *v;
      return true;
    };
    // Acts at once: later arguments are not looked at, but a mistake before --help is reported
    // first.
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--data") {
      if (i + 1 >= argc) return UsageError("--data needs a directory");
      dataDir = argv[++i];
    } else if (arg == "--coding") {
      if (i + 1 >= argc) return UsageError("--coding needs a coding");
      auto c = tools::ParseCodingChoice(argv[++i]);
      // `i` has already moved to the value, so argv[i] names the unknown coding and not the
      // option.
      if (!c) return UsageError("unknown coding '" + std::string(argv[i]) + "'");
      coding = *c;
    } else if (arg == "--page-lines") {
      if (!number(pageLines)) return UsageError("--page-lines needs a number of 0 or more");
    } else if (arg == "--page-columns") {
      if (!number(pageColumns)) return UsageError("--page-columns needs a number of 0 or more");
    } else if (arg == "--top-line") {
      // number() has to run first, because it stores the value that the second test checks.
      if (!number(topLine) || topLine > kMaxOrigin) {
        return UsageError("--top-line needs a number from 0 to " + std::to_string(kMaxOrigin));
      }
    } else if (arg == "--left-column") {
      if (!number(leftColumn) || leftColumn > kMaxOrigin) {
        return UsageError("--left-column needs a number from 0 to " + std::to_string(kMaxOrigin));
      }
    } else if (arg == "--overwrite") {
      overwrite = true;
    } else if (arg == "--bilingual") {
      bilingual = true;
    } else if (arg == "--trace") {
      trace = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short to count as an option and goes on as a positional argument; as the
      // script name it stands for standard input.
      return UsageError("unknown option '" + std::string(arg) + "'");
    } else if (positional == 0) {
      filePath = arg;
      ++positional;
    } else if (positional == 1) {
      scriptPath = arg;
      ++positional;
    } else {
      return UsageError("too many arguments");
    }
  }
  if (positional == 0) return UsageError("FILE is missing");
  // Checked before the surface multiplies the page by the cell size. One column and one line are
  // added there, so the defaults make 121 by 41 cells, and a page of 0 still leaves one.
  if (pageLines > 100000 || pageColumns > 100000) return UsageError("the page is too large");

  if (!dataDir.empty()) tools::UseDataDirectory(dataDir);
  theCodeTables.LoadCodeTables();
  // Missing tables are fatal only when a conversion was asked for. "detect" is refused here as
  // well, before the file is looked at, because its result could be a coding that needs them.
  if (theCodeTables.loaded != 1 && coding != kCodingKjdd) {
    tools::ComplainAboutCodeTables("tavo-keys");
    return 1;
  }
  theFonts.LoadFonts();
  // Missing fonts are only worth a note: the script still runs and the final state is still
  // printed, so the status is not changed.
  if (trace && theFonts.status != 1) {
    std::fprintf(stderr, "tavo-keys: fonts not found in '%s'; no cells are painted\n",
                 GetInstallPath().c_str());
  }
  // Message boxes become output lines, such as the one that `find` raises when the text is not
  // there. Escaping turns a newline into \x0A, so each message stays on one line. The second
  // argument of the hook is not used.
  platform::SetMessageBoxHook([](std::string_view text, std::string_view) {
    Print("message " + keys::Escape(text) + "\n");
  });
  if (coding == kCodingDetect) {
    // From here on `coding` holds a real coding: the detected one takes the place of the "detect"
    // choice before it is stored in fileCoding.
    coding = DetectFileCoding(filePath, kCodingKjdd);
    tools::ReportDetectedCoding("tavo-keys", filePath, coding);
  }
  // Set before FILE is read. The check after reading looks at fileCoding and not at `coding`,
  // because a byte order mark can have changed it by then.
  fileCoding = coding;

  std::ifstream scriptFile;
  if (!scriptPath.empty() && scriptPath != "-") {
    // Opened before FILE is read, so a wrong script name is reported first. Binary mode leaves the
    // bytes as they are, and RunLine strips a carriage return at the end of a line.
    scriptFile.open(scriptPath, std::ios::binary);
    if (!scriptFile) {
      std::fprintf(stderr, "tavo-keys: cannot read '%s': %s\n", scriptPath.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }

  int status = 0;
  {
    // The inner block makes the buffer, the surface and the window go away before the fonts and
    // code tables are unloaded below. The surface holds a pointer to the window, so the window is
    // declared first and destroyed last.
    keys::TracingWindow window(Print);
    // The pane: every visible cell, one column and one line more than a page.
    keys::TracingSurface surface((pageColumns + 1) * kCellWidth, (pageLines + 1) * kCellHeight,
                                 &window, Print);
    CTextBuffer buffer;
    errno = 0;
    platform::FileSource file(filePath);
    if (!file.IsOpen()) {
      std::fprintf(stderr, "tavo-keys: cannot read '%s': %s\n", filePath.c_str(),
                   std::strerror(file.Error()));
      status = 1;
    } else if (!buffer.ReadText(file, 1)) {
      const CTextBuffer::ReadReport& read = buffer.LastRead();
      // A declined file is named before one that is too large. In the remaining case the message
      // ends in "completely", since reading began but did not reach the end.
      std::fprintf(stderr, "tavo-keys: cannot read '%s'%s\n", filePath.c_str(),
                   read.declined   ? ": not a text file"
                   : read.tooLarge ? ": too large"
                                   : " completely");
      status = 1;
    } else if (theCodeTables.loaded != 1 && fileCoding != kCodingKjdd) {
      // A byte order mark asked for a conversion that could not be made.
      tools::ComplainAboutCodeTables("tavo-keys");
      status = 1;
    }
    // The script runs only on a buffer that was read in full. After a failure above, control goes
    // straight to the release of fonts and tables with status 1.
    if (status == 0) {
      buffer.pageLines = pageLines;
      buffer.pageColumns = pageColumns;
      buffer.topLine = topLine;
      buffer.leftColumn = leftColumn;
      // The option is the opposite of the field: --overwrite gives 0, its absence 1.
      buffer.insertMode = overwrite ? 0 : 1;
      buffer.bilingual = bilingual ? 1 : 0;
      // Tracing is off until this point, so the first traced line comes from a command of the
      // script.
      window.tracing = trace;
      surface.tracing = trace;
      keys::ScriptRunner runner(buffer, &surface, Print);
      std::string error;
      // The file is open only when a script other than "-" was named, since a failed open has
      // already returned. Otherwise the commands come from standard input.
      status = runner.Run(scriptFile.is_open() ? static_cast<std::istream&>(scriptFile) : std::cin,
                          error);
      // The buffered output goes out first, so that the error line follows the results of the
      // commands that ran before it.
      std::fflush(stdout);
      if (status != 0) std::fprintf(stderr, "tavo-keys: %s\n", error.c_str());
    }
  }
  // Taken away again once no command can raise a message box any more.
  platform::SetMessageBoxHook(nullptr);
  theFonts.UnloadFonts();
  theCodeTables.Unload();
  return status;
}

int main(int argc, char** argv) {
  return tools::GuardedMain("tavo-keys", Run, argc, argv);
}
