// tavo-render: paints a text with the system's own bitmap fonts into an
// image, as an editor pane (22 pixels a line) or a printed page (28 units a
// line) shows it.
#include <png.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coding/code_tables.h"
#include "coding/coding_names.h"
#include "glyphs/glyph_fonts.h"
#include "platform/image_surface.h"
#include "platform/standard_streams.h"
#include "platform/termination_signals.h"
#include "tools/common/tool_support.h"

namespace {

constexpr const char* kUsage =
    "usage: tavo-render [--data DIR] [--printer] [--coding CODING] [--ink RRGGBB]\n"
    "                   [--paper RRGGBB] (--text TEXT | INPUT) OUTPUT\n"
    "\n"
    "Paints TEXT, or the text of the file INPUT (\"-\" for standard input), with\n"
    "the system's bitmap fonts into the image OUTPUT: a PNG, or a plain PBM when\n"
    "the name ends in .pbm (\"-\" writes a PNG to standard output). Each line of\n"
    "the text becomes one line of the image, which is as wide as the longest line.\n"
    "\n"
    "The text is converted from its coding to the internal code first; it ends at\n"
    "its first NUL. A byte order mark at the start of UTF-8 or UTF-16 is skipped.\n"
    "\n"
    "options:\n"
    "  --data DIR       installation directory holding the code tables and fonts\n"
    "  --printer        paint as on paper: 24x24 and 12x24 glyphs, 28 pixels a line,\n"
    "                   black on white (--paper colours the rest of the page)\n"
    "  --coding CODING  coding of the text (default utf-8): an id 0-6 or a name,\n"
    "                   kjdd, euc-jp, shift_jis, iso-2022-jp, utf-8, gbk, utf-16le\n"
    "  --ink RRGGBB     colour of the characters on the screen (default 000000)\n"
    "  --paper RRGGBB   colour of the background (default FFFFFF)\n"
    "  --text TEXT      the text itself instead of INPUT\n"
    "  --help           show this text\n"
    "\n"
    "On the screen a line is 22 pixels high, a single-byte character 8 pixels and\n"
    "a double-byte character 16 pixels wide; on paper a line is 28, the characters\n"
    "12 and 24.\n"
    "\n"
    "exit status: 0 done, 1 failure (unreadable input, code tables or fonts not\n"
    "found, output not written), 2 usage error.\n";

// Gives back exit status 2, so that Run can return the call directly; failures after the arguments
// have been accepted return 1 instead.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "tavo-render: %s\n(see tavo-render --help)\n", message.c_str());
  return 2;
}

// Takes exactly six hexadecimal digits of either case, with or without a leading '#'; anything
// else gives nothing, which the caller turns into a usage error. Each digit shifts the value left
// by four bits, so "#FF8000" becomes 0xFF8000 and is taken apart into 255, 128 and 0.
std::optional<platform::Colour> ParseColour(std::string_view text) {
  if (text.starts_with("#")) text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    // The cast matters for bytes from 0x80 up: where char is signed they would be negative, which
    // the ctype functions do not allow.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value << 4 |
            static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                      ? c - '0'
                                      : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
  }
  return platform::RgbColour(value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF);
}

// The lines of internal-code text, split at line feeds between characters;
// a carriage return before a line feed is dropped, and a line feed at the
// very end ends the last line instead of starting another.
std::vector<std::string> SplitLines(const std::string& text) {
  // Begins with one empty line, so that even an empty text has a line to paint.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // A two-byte character is copied whole, so its second byte is never tested as a line feed. A
    // lead byte with nothing after it fails the length test and is copied alone by the last
    // branch.
    if (byte >= 0x80 && i + 1 < text.size()) {
      lines.back().append(text, i, 2);
      i += 2;
    } else if (byte == '\n') {
      if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
      // A new line starts only when more text follows: "a\n" is one line, while "a\n\n" is two,
      // the second of them empty.
      if (i + 1 < text.size()) lines.emplace_back();
      ++i;
    } else {
      lines.back() += text[i++];
    }
  }
  return lines;
}

// Width of a line: 8 or 16 pixels a character on the screen, 12 or 24 on
// paper; a lead byte at the end counts as a whole character.
int LineWidth(const std::string& line, bool printer) {
  // One single-byte and one double-byte character together make 8 + 16 = 24 pixels on the screen
  // and 12 + 24 = 36 on paper. The steps must match those of SplitLines, or the image would not
  // fit its text.
  int width = 0;
  for (std::size_t i = 0; i < line.size();) {
    if (static_cast<unsigned char>(line[i]) >= 0x80) {
      width += printer ? 24 : 16;
      i += 2;
    } else {
      width += printer ? 12 : 8;
      ++i;
    }
  }
  return width;
}

// Ignores case, so "A.PBM" counts too. The length test comes first because size() - 4 would wrap
// around for a shorter name; "-" ends there and is therefore written as PNG.
bool EndsWithPbm(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".pbm";
}

// Plain PBM: 1 for a dark pixel, 0 for a light one, at most 70 characters a
// line.
std::string EncodePbm(const platform::ImageSurface& image) {
  std::string out =
      "P1\n" + std::to_string(image.Width()) + " " + std::to_string(image.Height()) + "\n";
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.Width()) * 3);
  for (int y = 0; y < image.Height(); ++y) {
    image.CopyRgbRow(y, rgb.data());
    int column = 0;
    for (int x = 0; x < image.Width(); ++x) {
      // The weights add up to 1000, so the result stays within 0 to 255. Pure red gives 76 and is
      // written as dark, pure green gives 149 and is written as light.
      const int luma = (299 * rgb[x * 3] + 587 * rgb[x * 3 + 1] + 114 * rgb[x * 3 + 2]) / 1000;
      // Tested before a digit is added, so a row of exactly 70 pixels gets no empty line after it;
      // a row of 150 is broken into 70, 70 and 10. The count starts afresh with each row.
      if (column == 70) {
        out += '\n';
        column = 0;
      }
      out += luma < 128 ? '1' : '0';
      ++column;
    }
    out += '\n';
  }
  return out;
}

// libpng calls this with each piece of the encoded file; the pointer it hands back is the string
// that EncodePng registered with png_set_write_fn.
void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

// Appends the PNG to `out`. After a failure `out` may hold the beginning of a file, so it must not
// be used unless the result is true.
bool EncodePng(const platform::ImageSurface& image, std::string& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Declared ahead of the setjmp so that a jump back does not cross its construction, and its
  // memory is released on either way out.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.Width()) * 3);
  // With no error handler given, libpng reports a fatal error by jumping back here, where setjmp
  // then returns nonzero. Objects with destructors must not be created between this point and the
  // last libpng call, since the jump would skip them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendToString, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()),
               static_cast<png_uint_32>(image.Height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.Height(); ++y) {
    image.CopyRgbRow(y, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

static int Run(int argc, char** argv) {
  platform::EnsureStandardStreams();  // before anything is opened
  platform::EndCleanlyOnSignals();
  std::string dataDir;
  bool printer = false;
  std::int32_t coding = kCodingUtf8;
  platform::Colour ink = 0x000000;
  platform::Colour paper = 0xFFFFFF;
  // Optional rather than merely empty, so that --text "" counts as given: it paints one blank line
  // and leaves OUTPUT as the only file name.
  std::optional<std::string> text;
  std::vector<std::string> positional;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Steps `i` on to the option's value, so the loop does not read it as an argument of its own.
    // The value may itself begin with a dash: "--text --help" paints the word "--help".
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--data") {
      auto v = value();
      if (!v) return UsageError("--data needs a directory");
      dataDir = *v;
    } else if (arg == "--printer") {
      printer = true;
    } else if (arg == "--coding") {
      auto v = value();
      if (!v) return UsageError("--coding needs a coding");
      auto id = ParseCodingName(*v);
      if (!id) return UsageError("unknown coding '" + *v + "'");
      coding = *id;
    } else if (arg == "--ink" || arg == "--paper") {
      auto v = value();
      if (!v) return UsageError(std::string(arg) + " needs a colour RRGGBB");
      auto colour = ParseColour(*v);
      if (!colour) return UsageError("'" + *v + "' is no colour RRGGBB");
      (arg == "--ink" ? ink : paper) = *colour;
    } else if (arg == "--text") {
      auto v = value();
      if (!v) return UsageError("--text needs a text");
      if (text) return UsageError("--text given twice");
      text = *v;
    } else if (arg == "--") {
      // Takes the rest as file names even if they begin with a dash, and leaves `i` at argc, which
      // ends the outer loop as well.
      for (++i; i < argc; ++i) positional.emplace_back(argv[i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option '" + std::string(arg) + "'");
    } else {
      // A lone "-" also arrives here, because the option test above asks for more than one
      // character.
      positional.emplace_back(arg);
    }
  }
  const std::size_t wanted = text ? 1 : 2;
  if (positional.size() < wanted) {
    return UsageError(text ? "no OUTPUT file given" : "INPUT and OUTPUT are needed");
  }
  if (positional.size() > wanted) {
    return UsageError(text ? "--text and an INPUT file both given" : "too many file names");
  }
  // OUTPUT is the last name in both forms; positional[0] is INPUT only when --text is absent.
  const std::string outputPath = positional.back();

  if (!dataDir.empty()) tools::UseDataDirectory(dataDir);
  if (!tools::LoadCodeTablesOrComplain("tavo-render")) return 1;
  if (theFonts.LoadFonts() != 1) {
    std::fprintf(stderr, "tavo-render: the fonts did not load: cannot read '%s' (use --data DIR)\n",
                 theFonts.MissingFile().c_str());
    return 1;
  }

  std::string input;
  if (text) {
    input = *text;
  } else if (!tools::ReadInput(positional[0], input)) {
    std::fprintf(stderr, "tavo-render: cannot read '%s': %s\n", positional[0].c_str(),
                 std::strerror(errno));
    return 1;
  }
  // A view into `input`, so dropping the mark copies nothing; `input` must stay unchanged until
  // the conversion below is done.
  std::string_view source = input;
  if (coding == kCodingUtf8 && source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
  if (coding == kCodingUnicode && source.starts_with("\xFF\xFE")) source.remove_prefix(2);
  const std::vector<std::string> lines = SplitLines(theCodeTables.ToInternal(source, coding));

  const int lineHeight = printer ? 28 : CGlyphFonts::kCellHeight;
  // Starts at 1 because a text of empty lines measures 0, and a PNG cannot have a width of zero.
  int width = 1;
  for (const std::string& line : lines) width = std::max(width, LineWidth(line, printer));
  // Computed in 64 bits so that a huge number of lines cannot overflow before the test. The limit
  // is 134217728 pixels: at 100 single-byte characters a line, 800 pixels wide, 7626 screen lines
  // pass and 7627 do not. As the width is at least 1, a height that passes also fits the int it is
  // cast to.
  const long long height = static_cast<long long>(lines.size()) * lineHeight;
  if (static_cast<long long>(width) * height > (1LL << 27)) {
    std::fprintf(stderr, "tavo-render: the image would be %d x %lld pixels, too large\n", width,
                 height);
    return 1;
  }
  platform::ImageSurface image(width, static_cast<int>(height), paper);
  image.SetLogging(false);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int y = static_cast<int>(i) * lineHeight;
    if (printer) {
      // The ink is not handed over here, so --ink has no effect together with --printer.
      theFonts.PrintString(&image, 0, y, lines[i].c_str());
    } else {
      theFonts.DrawString(&image, 0, y, lines[i].c_str(), ink, paper);
    }
  }

  // The image is encoded completely in memory first, so an encoding failure returns before the
  // output is touched.
  std::string encoded;
  if (EndsWithPbm(outputPath)) {
    encoded = EncodePbm(image);
  } else if (!EncodePng(image, encoded)) {
    std::fprintf(stderr, "tavo-render: cannot encode the PNG image\n");
    return 1;
  }
  if (!tools::WriteOutput(outputPath, encoded)) {
    std::fprintf(stderr, "tavo-render: cannot write '%s': %s\n", outputPath.c_str(),
                 std::strerror(errno));
    return 1;
  }
  theFonts.UnloadFonts();
  theCodeTables.Unload();
  return 0;
}

int main(int argc, char** argv) {
  return tools::GuardedMain("tavo-render", Run, argc, argv);
}
