// Reads arbitrary bytes as a map file onto a source and a target buffer of
// three lines each, then selects every record read and shows its
// counterpart, as the panes do after a mouse selection.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/common/data_dir.h"
#include "glyphs/glyph_fonts.h"
#include "platform/byte_stream.h"
#include "platform/image_surface.h"
#include "platform/message_box.h"
#include "platform/recording_pane_window.h"
#include "tests/textbuf/invariants.h"
#include "textbuf/text_buffer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseBuildDataDirectory();
  theFonts.LoadFonts();
  platform::SetMessageBoxHook([](std::string_view, std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string_view kSource = "abcdef\r\n\xB1\x3A\xB1\x3Axyz\r\n";
  static const std::string_view kTarget = "\xB0\xA1\xB0\xA1q\r\n\r\nlonger target line\r\n";
  // The document reads a map through a BufferedSource shared by both
  // buffers; its pieces (here 40 bytes, no whole number of records) must
  // give exactly what the plain source gives.
  CTextBuffer buffers[2];
  CTextBuffer plain[2];
  for (CTextBuffer* pair : {buffers, plain}) {
    platform::MemorySource s(kSource), t(kTarget);
    pair[0].ReadText(s, 0);
    pair[1].ReadText(t, 0);
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  platform::MemorySource map(bytes);
  platform::BufferedSource pieces(map, 40);
  buffers[0].ReadMap(pieces);
  buffers[1].ReadMap(pieces);
  platform::MemorySource direct(bytes);
  plain[0].ReadMap(direct);
  plain[1].ReadMap(direct);
  for (int side = 0; side < 2; ++side) {
    platform::MemorySink a, b;
    buffers[side].WriteMap(a);
    plain[side].WriteMap(b);
    if (a.Data() != b.Data()) __builtin_trap();
  }
  platform::RecordingPaneWindow window;
  platform::ImageSurface surface(64 * 8, 4 * 22, 0xFFFFFF, &window);
  surface.SetLogging(false);
  for (int side = 0; side < 2; ++side) {
    CTextBuffer& from = buffers[side];
    CTextBuffer& other = buffers[1 - side];
    for (int line = 0; line < 3; ++line) {
      from.MoveCaretTo(&surface, line, 0);
      other.MoveCaretTo(&surface, line, 0);
      const TextLine* current = from.current;
      for (const AlignRecord* r = current->records; r != nullptr && r->start != -1; ++r) {
        const int end = static_cast<int>(
            std::clamp<long long>(static_cast<long long>(r->start) + r->length, -1, 2000));
        from.SetSelection(&surface, {line, r->start}, {line, end});
        other.ShowCounterpart(&surface, from.FindRecord());
        other.ShowCounterpart(&surface, r);
        std::string selected;
        if (other.hasSelection == 1) other.GetSelectedText(selected);
        if (!textbuf_test::CheckInvariants(other).empty()) __builtin_trap();
      }
    }
    platform::MemorySink sink;
    from.WriteMap(sink);
  }
  return 0;
}
