// Runs arbitrary command scripts of tavo-keys on a buffer. The input up to
// its first zero byte is the file (internal code), the rest the script;
// write commands are left out. After every command the buffer must hold its
// invariants.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/common/data_dir.h"
#include "glyphs/glyph_fonts.h"
#include "platform/byte_stream.h"
#include "platform/message_box.h"
#include "platform/recording_pane_window.h"
#include "tests/textbuf/invariants.h"
#include "textbuf/text_buffer.h"
#include "tools/tavo-keys/key_script.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseBuildDataDirectory();
  theFonts.LoadFonts();
  platform::SetMessageBoxHook([](std::string_view, std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = input.find('\0');
  const std::string_view file = input.substr(0, zero);
  const std::string_view script =
      zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);

  CTextBuffer buffer;
  platform::MemorySource source(file);
  buffer.ReadText(source, 0);
  buffer.pageLines = 10;
  buffer.pageColumns = 40;
  keys::TracingWindow tracing([](std::string_view) {});
  keys::TracingSurface surface(41 * 8, 11 * 22, &tracing, [](std::string_view) {});
  keys::ScriptRunner runner(buffer, &surface, [](std::string_view) {});
  std::size_t start = 0;
  int commands = 0;
  while (start <= script.size() && commands < 200) {
    std::size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    const std::string_view line = script.substr(start, end - start);
    start = end + 1;
    ++commands;
    if (line.substr(0, 5) == "write") continue;
    std::string error;
    runner.RunLine(line, error);
    if (!textbuf_test::CheckInvariants(buffer).empty()) __builtin_trap();
    if (buffer.LineCount() > 200000) break;
  }
  return 0;
}
