// Shared helpers of the text buffer tests: buffers made from text, their
// lines read back, recorded message boxes, and a surface on a recording pane
// window.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/byte_stream.h"
#include "platform/image_surface.h"
#include "platform/message_box.h"
#include "platform/recording_pane_window.h"
#include "textbuf/text_buffer.h"

namespace textbuf_test {

// Records every message box shown while it lives.
class MessageRecorder {
 public:
  MessageRecorder() {
    previous_ = platform::SetMessageBoxHook(
        [this](std::string_view text, std::string_view) { texts.emplace_back(text); });
  }
  ~MessageRecorder() { platform::SetMessageBoxHook(previous_); }
  std::vector<std::string> texts;

 private:
  platform::MessageBoxHook previous_;
};

// Fills `buffer` from `text` read as internal code (lines split at CR LF,
// CR or LF).
inline void Fill(CTextBuffer& buffer, const std::string& text) {
  platform::MemorySource source(text);
  buffer.ReadText(source, 0);
}

inline std::vector<std::string> Lines(const CTextBuffer& buffer) {
  std::vector<std::string> lines;
  for (int i = 0;; ++i) {
    const char* text = buffer.LineText(i);
    if (text == nullptr) break;
    lines.emplace_back(text);
  }
  return lines;
}

// Checks the invariants of the line list; returns "" or what is broken.
inline std::string CheckInvariants(const CTextBuffer& b) {
  if (b.current == nullptr) return "current is null";
  int index = 0;
  const TextLine* first = b.current;
  while (first->prev != nullptr) {
    if (first->prev->next != first) return "prev/next links disagree";
    first = first->prev;
    ++index;
  }
  if (index != b.caretLine) return "caretLine is not the index of current";
  for (const TextLine* line = first; line != nullptr; line = line->next) {
    if (line->next != nullptr && line->next->prev != line) return "next/prev links disagree";
    int length = 0;
    while (length <= kLineBytes && line->text[length] != 0) ++length;
    if (length > kLineBytes) return "line longer than 1024 bytes";
    for (int i = length; i <= kLineBytes; ++i) {
      if (line->text[i] != 0) return "non-zero byte after a line's end";
    }
  }
  const char* text = b.current->text;
  int length = 0;
  while (length < kLineBytes && text[length] != 0) ++length;
  if (b.caretColumn < 0 || b.caretColumn > length) return "caret outside its line";
  int at = 0;
  while (at < b.caretColumn) at += static_cast<unsigned char>(text[at]) >= 0x80 ? 2 : 1;
  if (at != b.caretColumn) return "caret inside a double-byte character";
  if (b.hasSelection == 1) {
    if (b.selStartLine > b.selEndLine ||
        (b.selStartLine == b.selEndLine && b.selStartColumn >= b.selEndColumn)) {
      return "selection empty or reversed";
    }
  }
  return "";
}

// A pane: a window that records, and an image surface on it.
struct Pane {
  platform::RecordingPaneWindow window;
  platform::ImageSurface surface{8 * 121, 22 * 41, 0x808080, &window};
};

}  // namespace textbuf_test
