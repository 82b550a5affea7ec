/*
 * Turns lines of text into calls on a CTextBuffer and reports the outcome as text through a
 * Printer callback. ScriptRunner::Run reads and numbers the lines, RunLine carries out one of
 * them, and the first line that fails ends the script, so the closing state is printed only after
 * a script that ran through. Text enters through Unescape and leaves through AppendEscaped, whose
 * output Unescape can read back. The tracing window and surface take the place of a real pane:
 * they print what the buffer asks of them, and only while their `tracing` flag is set.
 */
#include "tools/tavo-keys/key_script.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/byte_stream.h"
#include "platform/message_box.h"
#include "platform/replacing_file.h"
#include "tools/common/excerpt.h"

namespace keys {
namespace {

// Gives -1 for anything but a hex digit, so callers test for a negative value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits `text` at spaces into numbers; false unless there are exactly `count`.
bool ParseInts(std::string_view text, std::size_t count, std::vector<int>& out) {
  out.clear();
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    int value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars accepts a minus sign but no plus sign or leading blank, and reports a number that
    // does not fit an int. The comparison with the end of the word refuses "12x", and the
    // empty-word test refuses two spaces in a row. One trailing space passes, because the loop
    // ends once `text` is empty.
    if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return false;
    out.push_back(value);
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return out.size() == count;
}

std::string Hex6(platform::Colour c) {
  char buffer[8];
  // Red is the lowest byte of a colour and is printed first: 0x0000FF gives "FF0000".
  std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buffer;
}

}  // namespace

// `raw` must not view `out`, which is cleared before the first byte is read. On failure `out`
// keeps what was decoded before the bad escape.
bool Unescape(std::string_view raw, std::string& out, std::string& error) {
  out.clear();
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      out.push_back(raw[i]);
      continue;
    }
    if (i + 1 >= raw.size()) {
      error = "a backslash ends the text";
      return false;
    }
    const char e = raw[++i];
    switch (e) {
      case 'r':
        out.push_back('\r');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 't':
        out.push_back('\t');
        break;
      case '\\':
        out.push_back('\\');
        break;
      case 'x': {
        // A missing digit counts as a bad one, so "\x4" at the end of the text fails like "\x4g"
        // without a read past the end. For \xB0, `hi` is 11 and `lo` is 0, which makes 176.
        const int hi = i + 1 < raw.size() ? HexDigit(raw[i + 1]) : -1;
        const int lo = i + 2 < raw.size() ? HexDigit(raw[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
          error = "\\x needs two hex digits";
          return false;
        }
        out.push_back(static_cast<char>(hi * 16 + lo));
        // `i` stands on the x; this moves it to the second digit, and the loop's own step goes
        // past it.
        i += 2;
        break;
      }
      default:
        error = std::string("unknown escape \\") + e;
        return false;
    }
  }
  return true;
}

namespace {

// Appends `bytes` to `out` as Escape gives them.
void AppendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : bytes) {
    // Unsigned, because a negative char would give a negative index into kHex below. Byte 0xB0
    // picks digits 11 and 0 and becomes \xB0.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c <= 0x7E) {
      out.push_back(ch);
    } else {
      // The array has no terminating zero, so its length is passed to append.
      const char escaped[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
      out.append(escaped, sizeof escaped);
    }
  }
}

void AppendNumber(std::string& out, long long value) {
  char digits[24];
  // The longest 64-bit number takes 20 characters with its sign, so the conversion cannot run out
  // of room and its error code is not looked at.
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace

std::string Escape(std::string_view bytes) {
  std::string out;
  AppendEscaped(out, bytes);
  return out;
}

// Needs a buffer whose `current` is not null: the walk goes back from there to the first line and
// then forward through the list.
void PrintState(const CTextBuffer& buffer, const Printer& print) {
  // Pieces of about this many bytes go to `print` while the lines are
  // walked, so that the state of a large buffer is never held whole.
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  std::string out;
  // Room for a full piece plus one more line at its worst, where every byte becomes the four
  // characters of \xHH and a line number, a colon and a newline are added.
  out.reserve(kPiece + 4 * (kLineBytes + 16));
  out += "lines ";
  AppendNumber(out, buffer.LineCount());
  out += '\n';
  // One walk over the list: reaching each line by its index would walk from
  // the caret every time.
  const TextLine* line = buffer.current;
  while (line->prev != nullptr) line = line->prev;
  for (int i = 0; line != nullptr; line = line->next, ++i) {
    AppendNumber(out, i);
    out += ": ";
    AppendEscaped(out, line->Text());
    out += '\n';
    // Tested after a whole line, so a piece never ends in the middle of one and can be longer than
    // kPiece by the last line added.
    if (out.size() >= kPiece) {
      print(out);
      out.clear();
    }
  }
  out += "caret ";
  AppendNumber(out, buffer.caretLine);
  out += ' ';
  AppendNumber(out, buffer.caretColumn);
  out += '\n';
  if (buffer.hasSelection == 1) {
    out += "selection ";
    for (const std::int32_t n :
         {buffer.selStartLine, buffer.selStartColumn, buffer.selEndLine, buffer.selEndColumn}) {
      AppendNumber(out, n);
      out += ' ';
    }
    // Each of the four numbers was followed by a space; the last space becomes the newline.
    out.back() = '\n';
  } else {
    out += "selection none\n";
  }
  out += buffer.modified != 0 ? "modified 1\n" : "modified 0\n";
  out += buffer.insertMode != 0 ? "insert 1\n" : "insert 0\n";
  print(out);
}

std::string ShowState(const CTextBuffer& buffer) {
  std::string out;
  PrintState(buffer, [&out](std::string_view piece) { out += piece; });
  return out;
}

void TracingWindow::Invalidate(const platform::Rect& r, bool erase) {
  if (!tracing) return;
  print_("invalidate " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
         std::to_string(r.right) + " " + std::to_string(r.bottom) +
         (erase ? " erase\n" : " noerase\n"));
}

// `window` is kept as a plain pointer for Window() to return, so it must outlive the surface.
TracingSurface::TracingSurface(int width, int height, TracingWindow* window, Printer print)
    : width_(width), height_(height), window_(window), print_(std::move(print)) {}

// Right and bottom edges are exclusive. On a surface 100 wide, a rectangle from 100 to 108 is
// outside because 100 < 100 fails, while one from -4 to 4 is visible. An empty rectangle never is.
bool TracingSurface::RectVisible(const platform::Rect& r) const {
  return std::max(r.left, 0) < std::min(r.right, width_) &&
         std::max(r.top, 0) < std::min(r.bottom, height_);
}

void TracingSurface::PaintBits(int x, int y, int width, int height, const std::uint8_t*, int,
                               platform::Colour ink, platform::Colour paper) {
  // A cell that is only partly inside is still printed, with its own x and y rather than clipped
  // ones.
  if (!tracing || !RectVisible({x, y, x + width, y + height})) return;
  print_("cell " + std::to_string(x) + " " + std::to_string(y) + " " + Hex6(ink) + " " +
         Hex6(paper) + "\n");
}

ScriptRunner::Result ScriptRunner::RunLine(std::string_view line, std::string& error) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Only a # in the first column starts a comment. A line that begins with a space has an empty
  // command and is reported as unknown.
  if (line.empty() || line.front() == '#') return Result::kOk;
  const std::size_t space = line.find(' ');
  const std::string_view command = line.substr(0, space);
  // Only the first space is dropped, so any further spaces belong to the argument: "type  a" types
  // a space and then an a.
  const std::string_view rest =
      space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  auto noArguments = [&]() {
    if (rest.empty()) return true;
    error = std::string(command) + " takes no arguments";
    return false;
  };
  std::string text;
  std::vector<int> n;
  if (command == "key") {
    // The argument is tried as a key name first; 0 means that no name matched, and only then is it
    // read as a number.
    int code = KeyCodeOfName(rest);
    if (code == 0) {
      if (!ParseInts(rest, 1, n)) {
        error = "key needs one number or a key name such as Home, Shift+End or Ctrl+Y, not '" +
                std::string(rest) + "'";
        return Result::kUsage;
      }
      code = n[0];
    }
    buffer_.HandleKey(surface_, code);
  } else if (command == "type") {
    if (!Unescape(rest, text, error)) return Result::kUsage;
    // The text is decoded in full beforehand, so a bad escape types nothing. The cast keeps bytes
    // from 0x80 up as codes 128 to 255 instead of negative ones.
    for (char c : text) buffer_.HandleKey(surface_, static_cast<unsigned char>(c));
  } else if (command == "insert") {
    if (!Unescape(rest, text, error)) return Result::kUsage;
    buffer_.InsertText(surface_, text.c_str());
  } else if (command == "click") {
    if (!ParseInts(rest, 2, n)) {
      error = "click needs a line and a column";
      return Result::kUsage;
    }
    buffer_.MoveCaretTo(surface_, n[0], n[1]);
  } else if (command == "select") {
    if (!ParseInts(rest, 4, n)) {
      error = "select needs two lines and columns";
      return Result::kUsage;
    }
    buffer_.SetSelection(surface_, {n[0], n[1]}, {n[2], n[3]});
  } else if (command == "delete-selection") {
    if (!noArguments()) return Result::kUsage;
    buffer_.DeleteSelection(surface_);
  } else if (command == "selected") {
    if (!noArguments()) return Result::kUsage;
    // Without a selection `text` stays empty and the line printed is "selected " with nothing
    // after it.
    if (buffer_.hasSelection == 1) buffer_.GetSelectedText(text);
    print_("selected " + Escape(text) + "\n");
  } else if (command == "find") {
    if (!Unescape(rest, text, error)) return Result::kUsage;
    const CaretPair before = buffer_.Caret();
    // An unchanged caret is taken to mean that nothing was found. That shows a message box but is
    // not an error, so the script goes on.
    if (buffer_.FindNext(surface_, text.c_str()) == before) {
      platform::ShowMessageBox("Cannot find '" + text + "'.");
    }
  } else if (command == "replace-all") {
    // The first space ends TEXT, and the rest is REPL with any spaces in it: "replace-all a b c"
    // puts "b c" for a. With nothing after that space REPL is empty.
    const std::size_t split = rest.find(' ');
    std::string replacement;
    if (split == std::string_view::npos) {
      error = "replace-all needs TEXT and REPL separated by one space";
      return Result::kUsage;
    }
    // Both texts are decoded before the buffer is touched.
    if (!Unescape(rest.substr(0, split), text, error) ||
        !Unescape(rest.substr(split + 1), replacement, error)) {
      return Result::kUsage;
    }
    const CaretPair before = buffer_.Caret();
    if (buffer_.ReplaceAll(surface_, text.c_str(), replacement.c_str()) == before) {
      platform::ShowMessageBox("Cannot find '" + text + "'.");
    }
  } else if (command == "split-sentences") {
    if (!noArguments()) return Result::kUsage;
    buffer_.SplitSentences(surface_);
  } else if (command == "clear-all") {
    if (!noArguments()) return Result::kUsage;
    buffer_.ClearAll();
  } else if (command == "undo") {
    if (!noArguments()) return Result::kUsage;
    buffer_.Undo();
  } else if (command == "redo") {
    if (!noArguments()) return Result::kUsage;
    buffer_.Redo();
  } else if (command == "write") {
    if (rest.empty()) {
      error = "write needs a file name";
      return Result::kUsage;
    }
    const std::string path(rest);
    platform::ReplacingFileSink sink(path, platform::SpecialFile::kWriteThrough);
    // The order matters: Commit is reached only when the sink opened and the whole text was
    // written. A failure here is kFailure, which Run turns into status 1, because the command
    // itself was well formed.
    if (!sink.IsOpen() || !buffer_.WriteText(sink, 1) || !sink.Commit()) {
      error = "cannot write '" + tools::Excerpt(path) + "': " + std::strerror(sink.Error());
      return Result::kFailure;
    }
  } else if (command == "show") {
    if (!noArguments()) return Result::kUsage;
    PrintState(buffer_, print_);
  } else {
    error = "unknown command '" + tools::Excerpt(command) + "'";
    return Result::kUsage;
  }
  return Result::kOk;
}

int ScriptRunner::Run(std::istream& in, std::string& error) {
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string message;
    const Result result = RunLine(line, message);
    // Stops at the first failing line; earlier commands keep their effect, and the final state is
    // not printed.
    if (result != Result::kOk) {
      error = "line " + std::to_string(number) + ": " + message;
      return result == Result::kUsage ? 2 : 1;
    }
  }
  PrintState(buffer_, print_);
  return 0;
}

}  // namespace keys
