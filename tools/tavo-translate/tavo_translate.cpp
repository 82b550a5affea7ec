// tavo-translate: translates a document's source text into its target text
// with the translation engine, as the program's translation run does, and
// stores the target and map files as a bilingual store does. The main file
// is left untouched.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "coding/code_tables.h"
#include "coding/coding_detect.h"
#include "coding/coding_names.h"
#include "coding/coding_settings.h"
#include "document/headless_panes.h"
#include "document/tavo_doc.h"
#include "document/translate_settings.h"
#include "document/user_memory.h"
#include "platform/message_box.h"
#include "platform/standard_streams.h"
#include "platform/termination_signals.h"
#include "tavo/tavo_libraries.h"
#include "tools/common/tool_support.h"

namespace {

constexpr const char* kUsage =
    "usage: tavo-translate [--data DIR] [--coding CODING] [--paragraph] [--tm] FILE\n"
    "       tavo-translate [--data DIR] [--coding CODING] --add-to-memory FILE\n"
    "       tavo-translate [--data DIR] [--coding CODING] --export-memory OUT.tmx FILE\n"
    "\n"
    "Opens FILE as the program opens a document (FILE in CODING, its target\n"
    "and map files beside it: FILE's name without its last extension, with\n"
    ".chn and .map), translates its text from Japanese into Chinese with the\n"
    "translation engine, and writes the target file (.chn) and the map file\n"
    "(.map), both complete or neither. FILE itself is not changed.\n"
    "\n"
    "Sentence mode (the default) translates one line at a time and records the\n"
    "alignment of every line in the map file; --paragraph translates the whole\n"
    "text as one piece, without alignment records.\n"
    "\n"
    "options:\n"
    "  --data DIR       installation directory holding the code tables\n"
    "  --coding CODING  coding of FILE, an id 0-6 or a name (default 0, the\n"
    "                   internal code; see tavo-convert --help); a byte order\n"
    "                   mark in FILE selects UTF-8 or UTF-16 by itself;\n"
    "                   \"detect\" tells the coding from FILE and names it\n"
    "  --paragraph      translate the whole text as one piece\n"
    "  --tm             translate with the engine's translation memory\n"
    "  --add-to-memory  translate nothing: add FILE's sentence pairs (line i of\n"
    "                   FILE with line i of its target file, where both hold\n"
    "                   text) to the user's translation memory,\n"
    "                   $XDG_DATA_HOME/tavo/tm/user.tmx, replacing a pair of\n"
    "                   the same source\n"
    "  --export-memory OUT.tmx\n"
    "                   translate nothing: write FILE's sentence pairs to\n"
    "                   OUT.tmx (TMX 1.4, ja to zh-CN, UTF-8)\n"
    "  --help           show this text\n"
    "\n"
    "Progress goes to standard error (\"line i/n\", a bar on a terminal).\n"
    "The engine is libtavo_engine.so, found through LD_LIBRARY_PATH first.\n"
    "\n"
    "exit status: 0 done, 1 failure (FILE unreadable, code tables not found,\n"
    "target, map or memory file not read or written), 2 usage error.\n";

// How many lines the worker may be ahead of the line being placed: enough
// that it never runs dry while this thread reads the old records at the
// start or is held up for a moment, few enough that their output blocks
// (a kilobyte or two each) cost little.
constexpr int kReadAheadLines = 1024;

int UsageError(const std::string& message) {
  std::fprintf(stderr, "tavo-translate: %s\n(see tavo-translate --help)\n", message.c_str());
  return 2;
}

// "line i/n" on standard error: one line each, or a bar redrawn in place on
// a terminal. What is shown goes out at most every kFlushEvery and once at
// the end, rather than a write for every line: a line is often translated in
// less time than a write takes.
class Progress {
 public:
  explicit Progress(int total) : total_(total), bar_(::isatty(STDERR_FILENO) == 1) {}
  ~Progress() { Flush(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Show(int done) {
    if (!bar_) {
      pending_ += "line " + std::to_string(done) + "/" + std::to_string(total_) + "\n";
    } else {
      constexpr int kWidth = 30;
      const int filled = total_ > 0 ? done * kWidth / total_ : kWidth;
      std::string bar(static_cast<std::size_t>(filled), '#');
      bar.resize(kWidth, '.');
      // Only the latest state of the bar matters.
      pending_ = "\r[" + bar + "] line " + std::to_string(done) + "/" + std::to_string(total_);
      if (done >= total_) pending_ += '\n';
    }
    const auto now = std::chrono::steady_clock::now();
    if (done >= total_ || now - flushed_ >= kFlushEvery) {
      Flush();
      flushed_ = now;
    }
  }
  // Writes what is waiting; before any other message, so that the order on
  // standard error stays as things happened.
  void Flush() {
    if (pending_.empty()) return;
    std::fwrite(pending_.data(), 1, pending_.size(), stderr);
    std::fflush(stderr);
    pending_.clear();
  }

 private:
  static constexpr std::chrono::milliseconds kFlushEvery{50};
  int total_;
  bool bar_;
  std::string pending_;
  std::chrono::steady_clock::time_point flushed_ = std::chrono::steady_clock::now();
};

// The run's progress while it is under way: messages go after what it has
// shown.
Progress* runProgress = nullptr;

// --add-to-memory and --export-memory: the document's pairs into the user's
// memory and/or a TMX file of its own.
int StoreMemory(const CTavoDoc& doc, bool addToMemory, const std::string& exportPath) {
  const std::vector<user_memory::Pair> pairs =
      user_memory::DocumentPairs(doc.buffers[0], doc.buffers[1]);
  std::string error;
  if (!exportPath.empty()) {
    if (!user_memory::WriteTmxFile(exportPath, pairs, error)) {
      std::fprintf(stderr, "tavo-translate: %s\n", error.c_str());
      return 1;
    }
    std::fprintf(stderr, "%zu pairs written to %s\n", pairs.size(), exportPath.c_str());
  }
  if (addToMemory) {
    const std::string memory = user_memory::UserMemoryPath();
    user_memory::AddReport report;
    if (!user_memory::AddToMemoryFile(memory, pairs, report, error)) {
      std::fprintf(stderr, "tavo-translate: %s\n", error.c_str());
      return 1;
    }
    std::fprintf(stderr, "%zu pairs added, %zu replaced in %s\n", report.added, report.replaced,
                 memory.c_str());
  }
  return 0;
}

}  // namespace

static int Run(int argc, char** argv) {
  platform::EnsureStandardStreams();  // before anything is opened
  platform::EndCleanlyOnSignals();
  std::string dataDir;
  std::string path;
  std::int32_t coding = kCodingKjdd;
  bool paragraph = false;
  bool useTm = false;
  bool addToMemory = false;
  std::string exportPath;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--data") {
      if (i + 1 >= argc) return UsageError("--data needs a directory");
      dataDir = argv[++i];
    } else if (arg == "--coding") {
      if (i + 1 >= argc) return UsageError("--coding needs a coding");
      std::optional<std::int32_t> parsed = tools::ParseCodingChoice(argv[++i]);
      if (!parsed) return UsageError("unknown coding '" + std::string(argv[i]) + "'");
      coding = *parsed;
    } else if (arg == "--paragraph") {
      paragraph = true;
    } else if (arg == "--tm") {
      useTm = true;
    } else if (arg == "--add-to-memory") {
      addToMemory = true;
    } else if (arg == "--export-memory") {
      if (i + 1 >= argc) return UsageError("--export-memory needs a file name");
      exportPath = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option '" + std::string(arg) + "'");
    } else if (!path.empty()) {
      return UsageError("more than one FILE");
    } else {
      path = std::string(arg);
    }
  }
  if (path.empty()) return UsageError("no FILE given");

  platform::SetMessageBoxHook([](std::string_view text, std::string_view) {
    if (runProgress != nullptr) runProgress->Flush();
    std::fprintf(stderr, "tavo-translate: %.*s\n", static_cast<int>(text.size()), text.data());
  });
  if (!dataDir.empty()) tools::UseDataDirectory(dataDir);
  if (!tools::LoadCodeTablesOrComplain("tavo-translate")) return 1;

  fileCoding = coding == kCodingDetect ? kCodingKjdd : coding;
  translateDirection = kJapaneseToChinese;
  translateMode = paragraph ? kParagraphMode : kSentenceMode;

  int status = 0;
  {
    CTavoDoc doc;
    errno = 0;
    const std::int32_t choice = coding == kCodingDetect ? kCodingDetect : kCodingFromSetting;
    // A translation replaces the target text: of the companions only the
    // records of the source are wanted, and they are read once the worker
    // is under way.
    const bool translating = !addToMemory && exportPath.empty();
    if (!(translating ? doc.LoadSourceFile(path, choice) : doc.LoadFileSet(path, choice))) {
      // The messages of the reading itself (a file that is not text, one
      // too large) have been printed already.
      const char* reason = doc.LoadError() != 0 ? std::strerror(doc.LoadError())
                           : doc.LoadDeclined() ? "not a text file"
                                                : "not read";
      std::fprintf(stderr, "tavo-translate: cannot read '%s': %s\n", path.c_str(), reason);
      theCodeTables.Unload();
      return 1;
    }
    if (coding == kCodingDetect) {
      tools::ReportDetectedCoding("tavo-translate", path, doc.MainFileCoding());
    }
    if (addToMemory || !exportPath.empty()) {
      status = StoreMemory(doc, addToMemory, exportPath);
      theCodeTables.Unload();
      return status;
    }
    // Nobody undoes the run: its edits keep no copies of the lines.
    for (CTextBuffer& buffer : doc.buffers) buffer.SetUndoHistory(false);
    HeadlessPanes panes(doc);
    doc.SetPanes(&panes);
    // Nobody edits the document while the tool translates it: the worker
    // goes ahead through the lines without waiting for each to be placed.
    doc.SetReadAhead(kReadAheadLines);
    const int total = paragraph ? 1 : doc.buffers[0].LineCount();
    Progress shown(total);
    runProgress = &shown;
    int done = 0;
    panes.onInsert = [&](int row, const char*) {
      if (row == 1) shown.Show(++done);
    };

    // As the main frame does at start-up, then the switch the user chose.
    tavo_use_tm(0);
    if (useTm) tavo_use_tm(1);
    doc.StartTranslation();
    doc.LoadSourceRecords();  // before the first piece is placed
    panes.RunTranslation();
    doc.SetPanes(nullptr);
    shown.Flush();
    runProgress = nullptr;

    if (!doc.StoreCompanions(path)) {
      std::fprintf(stderr, "tavo-translate: %s\n", doc.StoreError().c_str());
      status = 1;
    } else {
      // The files are on disk: the process may end without taking the
      // document and the engine apart.
      tools::EndProcessNow("tavo-translate", 0);
    }
  }
  theCodeTables.Unload();
  return status;
}

int main(int argc, char** argv) {
  return tools::GuardedMain("tavo-translate", Run, argc, argv);
}
