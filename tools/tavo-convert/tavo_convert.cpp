// tavo-convert: converts a text from one external coding into another by way
// of the internal code.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "coding/code_tables.h"
#include "coding/coding_names.h"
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
    "\n"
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

// Converts `input` piece by piece between its zero characters, so that a NUL
// does not end the text.
std::string ConvertAll(std::string_view input, std::int32_t from, std::int32_t to) {
  const std::size_t unitIn = from == kCodingUnicode ? 2 : 1;
  const std::string zeroOut(to == kCodingUnicode ? 2 : 1, '\0');
  if (unitIn == 2) input = input.substr(0, input.size() & ~std::size_t{1});
  std::string output;
  output.reserve(input.size() * 2);
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = start;
    while (end + unitIn <= input.size() &&
           !(input[end] == 0 && (unitIn == 1 || input[end + 1] == 0))) {
      end += unitIn;
    }
    std::string internal = theCodeTables.ToInternal(input.substr(start, end - start), from);
    output += theCodeTables.ToExternal(internal, to);
    if (end + unitIn > input.size()) break;
    output += zeroOut;
    start = end + unitIn;
  }
  return output;
}

}  // namespace

int main(int argc, char** argv) {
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
      auto coding = ParseCodingName(*v);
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

  std::string input;
  if (!tools::ReadInput(inputPath, input)) {
    std::fprintf(stderr, "tavo-convert: cannot read '%s': %s\n",
                 inputPath.empty() ? "-" : inputPath.c_str(), std::strerror(errno));
    return 1;
  }
  std::string_view text = input;
  if (*from == kCodingUtf8 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (*from == kCodingUnicode && text.starts_with("\xFF\xFE")) text.remove_prefix(2);

  std::string output;
  if (bom && *to == kCodingUtf8) output = "\xEF\xBB\xBF";
  if (bom && *to == kCodingUnicode) output = "\xFF\xFE";
  output += ConvertAll(text, *from, *to);

  if (!tools::WriteOutput(outputPath, output)) {
    std::fprintf(stderr, "tavo-convert: cannot write '%s': %s\n",
                 outputPath.empty() ? "-" : outputPath.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}
