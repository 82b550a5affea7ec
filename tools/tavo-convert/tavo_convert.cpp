// tavo-convert: converts a text from one external coding into another by way
// of the internal code.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "coding/code_tables.h"
#include "coding/coding_detect.h"
#include "coding/coding_names.h"
#include "platform/mapped_file.h"
#include "platform/replacing_file.h"
#include "platform/standard_streams.h"
#include "platform/termination_signals.h"
#include "tools/common/tool_support.h"

namespace {

constexpr const char* kUsage =
    "usage: tavo-convert -f CODING -t CODING [-o OUTPUT] [--data DIR] [--bom] [INPUT]\n"
    "\n"
    "Converts INPUT (standard input when absent) from the first coding to the\n"
    "internal code and from there to the second, into OUTPUT (standard output\n"
    "when absent).\n"
    "\n"
    "CODING is an id 0-6 or a name, in any case:\n"
    "  0 kjdd                the internal code\n"
    "  1 euc-jp (euc)        2 shift_jis (sjis)    3 iso-2022-jp (jis)\n"
    "  4 utf-8 (utf8)        5 gbk (cp936)         6 utf-16le (unicode)\n"
    "-f also takes \"detect\": the coding is told from the input (a byte order\n"
    "mark, UTF-8, ISO-2022-JP escapes, the internal code's Japanese pairs,\n"
    "then the likelier of Shift JIS, EUC-JP and GBK; else kjdd) and named on\n"
    "standard error.\n"
    "\n"
    "INPUT is a regular file, or standard input of at most 512 MB.\n"
    "The whole input is converted: a NUL byte (a zero unit in UTF-16) passes\n"
    "through as it is. A byte order mark at the start of UTF-8 or UTF-16 input\n"
    "is skipped.\n"
    "\n"
    "options:\n"
    "  -f CODING     coding of the input\n"
    "  -t CODING     coding of the output\n"
    "  -o OUTPUT     output file\n"
    "  --data DIR    installation directory holding the code tables\n"
    "  --bom         write a byte order mark for UTF-8 and UTF-16 output\n"
    "  --help        show this text\n"
    "\n"
    "exit status: 0 done, 1 failure (unreadable input, code tables not found,\n"
    "output not written), 2 usage error.\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "tavo-convert: %s\n(see tavo-convert --help)\n", message.c_str());
  return 2;
}

// Pieces of about this many source bytes are converted and written one at a
// time, so that the work stays in the cache and memory is reused.
constexpr std::size_t kPieceBytes = 1 << 18;

// Where the output goes: standard output, or a file replaced as a whole.
class Output {
 public:
  explicit Output(const std::string& path) {
    if (!path.empty() && path != "-") {
      file_ =
          std::make_unique<platform::ReplacingFileSink>(path, platform::SpecialFile::kWriteThrough);
    }
  }
  bool IsOpen() const { return file_ == nullptr || file_->IsOpen(); }
  bool Write(std::string_view bytes) {
    if (bytes.empty()) return true;
    if (file_ != nullptr) return file_->Write(bytes);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size()) return true;
    error_ = errno;
    return false;
  }
  // Flushes standard output, or puts the finished file in place.
  bool Commit() {
    if (file_ != nullptr) return file_->Commit();
    if (std::fflush(stdout) == 0 && error_ == 0) return true;
    if (error_ == 0) error_ = errno;
    return false;
  }
  int Error() const { return file_ != nullptr ? file_->Error() : error_; }

 private:
  std::unique_ptr<platform::ReplacingFileSink> file_;
  int error_ = 0;
};

// Converts `input` into `out`: between its zero characters (a NUL does not
// end the text; it passes through as a zero character of the output coding),
// and each stretch in pieces that end at line feeds. A piece that takes the
// rest of its stretch ends there; only then is its end looked for.
bool ConvertAll(std::string_view input, std::int32_t from, std::int32_t to, Output& out) {
  const std::size_t unitIn = from == kCodingUnicode ? 2 : 1;
  const std::string_view zeroOut =
      to == kCodingUnicode ? std::string_view("\0\0", 2) : std::string_view("\0", 1);
  if (unitIn == 2) input = input.substr(0, input.size() & ~std::size_t{1});
  std::string piece;
  while (!input.empty()) {
    piece.clear();  // keeps its memory for the next piece
    const std::size_t consumed = theCodeTables.ConvertPiece(input, from, to, kPieceBytes, piece);
    if (!out.Write(piece)) return false;
    if (consumed < input.size()) {
      input.remove_prefix(consumed);
      continue;
    }
    // The piece went to the end of its stretch: the input's end or a zero.
    std::size_t end = unitIn == 1 ? input.find('\0') : ZeroUnitOffset(input);
    if (end == std::string_view::npos || end >= input.size()) break;
    if (!out.Write(zeroOut)) return false;
    input.remove_prefix(end + unitIn);
  }
  return true;
}

}  // namespace

static int Run(int argc, char** argv) {
  platform::EnsureStandardStreams();  // before anything is opened
  platform::EndCleanlyOnSignals();
  std::optional<std::int32_t> from;
  std::optional<std::int32_t> to;
  std::string outputPath;
  std::string inputPath;
  std::string dataDir;
  bool bom = false;
  bool haveInput = false;

  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&](const char* option) -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      (void)option;
      return std::string(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "-f" || arg == "-t") {
      auto v = value(argv[i]);
      if (!v) return UsageError(std::string(arg) + " needs a coding");
      auto coding = arg == "-f" ? tools::ParseCodingChoice(*v) : ParseCodingName(*v);
      if (!coding) return UsageError("unknown coding '" + *v + "'");
      (arg == "-f" ? from : to) = coding;
    } else if (arg == "-o") {
      auto v = value("-o");
      if (!v) return UsageError("-o needs a file name");
      outputPath = *v;
    } else if (arg == "--data") {
      auto v = value("--data");
      if (!v) return UsageError("--data needs a directory");
      dataDir = *v;
    } else if (arg == "--bom") {
      bom = true;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      return UsageError("unknown option '" + std::string(arg) + "'");
    } else if (haveInput) {
      return UsageError("more than one input file");
    } else {
      inputPath = std::string(arg);
      haveInput = true;
    }
  }
  if (!from || !to) return UsageError("both -f and -t are needed");

  if (!dataDir.empty()) tools::UseDataDirectory(dataDir);
  if (!tools::LoadCodeTablesOrComplain("tavo-convert")) return 1;

  platform::MappedFile input;
  if (!input.Open(inputPath, tools::kMaxInputBytes)) {
    std::fprintf(stderr, "tavo-convert: cannot read '%s': %s\n",
                 inputPath.empty() ? "-" : inputPath.c_str(), std::strerror(errno));
    return 1;
  }
  // The output is written beside its file and renamed at the end, so the
  // input is never changed under its mapping, even when it is the output.
  std::string_view text = input.Bytes();
  if (*from == kCodingDetect) {
    from = DetectCoding(text, kCodingKjdd);
    tools::ReportDetectedCoding("tavo-convert", inputPath, *from);
  }
  if (*from == kCodingUtf8 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (*from == kCodingUnicode && text.starts_with("\xFF\xFE")) text.remove_prefix(2);

  const std::string outputName = outputPath.empty() ? "-" : outputPath;
  Output out(outputPath);
  if (!out.IsOpen()) {
    std::fprintf(stderr, "tavo-convert: cannot write '%s': %s\n", outputName.c_str(),
                 std::strerror(out.Error()));
    return 1;
  }
  bool ok = true;
  if (bom && *to == kCodingUtf8) ok = out.Write("\xEF\xBB\xBF");
  if (bom && *to == kCodingUnicode) ok = out.Write("\xFF\xFE");
  ok = ok && ConvertAll(text, *from, *to, out);
  // A failed conversion leaves no output file: the sink removes its
  // temporary file, the old file stays.
  ok = ok && out.Commit();
  if (!ok) {
    std::fprintf(stderr, "tavo-convert: cannot write '%s': %s\n", outputName.c_str(),
                 std::strerror(out.Error() != 0 ? out.Error() : EIO));
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  return tools::GuardedMain("tavo-convert", Run, argc, argv);
}
