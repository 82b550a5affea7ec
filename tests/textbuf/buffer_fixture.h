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
#include "tests/support/printers.h"
#include "tests/textbuf/invariants.h"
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
  return buffer.LineTexts();
}

// A pane: a window that records, and an image surface on it.
struct Pane {
  platform::RecordingPaneWindow window;
  platform::ImageSurface surface{8 * 121, 22 * 41, 0x808080, &window};
};

}  // namespace textbuf_test
