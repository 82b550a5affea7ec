// Command scripts that drive a CTextBuffer headlessly: the commands of
// tavo-keys, shared by the tool, the tests and the fuzz target.
//
// One command a line:
//   key N | key NAME       HandleKey with editor key code N, or the code of
//                          the key NAME (textbuf/key_names.h)
//   type TEXT              HandleKey with each byte of TEXT in turn
//   insert TEXT            InsertText
//   click L C              MoveCaretTo
//   select L1 C1 L2 C2     SetSelection
//   delete-selection       DeleteSelection
//   selected               prints "selected TEXT" (GetSelectedText)
//   find TEXT              FindNext
//   replace-all TEXT REPL  ReplaceAll (one space between; \x20 inside)
//   split-sentences        SplitSentences
//   clear-all              ClearAll
//   undo                   Undo (nothing when there is nothing to undo)
//   redo                   Redo
//   write FILE             WriteText with convert 1
//   show                   prints the state
// TEXT is the rest of the line with the escapes \xHH, \r, \n, \t and \\, as
// bytes of the internal code. Empty lines and lines starting with # are
// skipped.
#pragma once

#include <functional>
#include <istream>
#include <string>
#include <string_view>

#include "platform/pane_window.h"
#include "platform/surface.h"
#include "textbuf/key_names.h"
#include "textbuf/text_buffer.h"

namespace keys {

using Printer = std::function<void(std::string_view line)>;

// Decodes the escapes of TEXT; false (with `error` set) on a bad escape.
bool Unescape(std::string_view raw, std::string& out, std::string& error);

// Printable ASCII as it is, a backslash as \\, every other byte as \xHH.
std::string Escape(std::string_view bytes);

// The state as `show` prints it, one line each, every line ending in "\n":
//   lines N / L: TEXT ... / caret L C / selection none|L1 C1 L2 C2 /
//   modified 0|1 / insert 0|1
std::string ShowState(const CTextBuffer& buffer);
// The same state handed to `print` in pieces of about 64 KiB as the lines are
// walked.
void PrintState(const CTextBuffer& buffer, const Printer& print);

// A pane window that prints every invalidation as
// "invalidate X0 Y0 X1 Y1 erase|noerase" while tracing.
class TracingWindow : public platform::PaneWindow {
 public:
  explicit TracingWindow(Printer print) : print_(std::move(print)) {}
  bool tracing = false;
  void Invalidate(const platform::Rect& rect, bool erase) override;
  void RepaintNow() override {}
  void HideCaret() override {}
  void ShowCaret() override {}
  void RequestPageScroll(bool) override {}

 private:
  Printer print_;
};

// A surface of `width` x `height` pixels that keeps no image: it prints every
// cell painted inside it as "cell X Y RRGGBB RRGGBB" (ink, paper) while
// tracing, so that a page of any size costs no memory.
class TracingSurface : public platform::Surface {
 public:
  TracingSurface(int width, int height, TracingWindow* window, Printer print);
  bool tracing = false;
  bool RectVisible(const platform::Rect& rect) const override;
  void PaintBits(int x, int y, int width, int height, const std::uint8_t* rows, int stride,
                 platform::Colour ink, platform::Colour paper) override;
  platform::PaneWindow* Window() const override { return window_; }

 private:
  int width_;
  int height_;
  TracingWindow* window_;
  Printer print_;
};

class ScriptRunner {
 public:
  ScriptRunner(CTextBuffer& buffer, platform::Surface* surface, Printer print)
      : buffer_(buffer), surface_(surface), print_(std::move(print)) {}

  enum class Result { kOk, kUsage, kFailure };

  // Runs one command line; `error` says what went wrong otherwise.
  Result RunLine(std::string_view line, std::string& error);

  // Runs every line of `in`, then prints the state. Returns the exit status:
  // 0, 1 (a command failed) or 2 (an unknown or malformed command); `error`
  // names the line ("line 3: unknown command 'foo'").
  int Run(std::istream& in, std::string& error);

 private:
  CTextBuffer& buffer_;
  platform::Surface* surface_;
  Printer print_;
};

}  // namespace keys
