// Loads fonts of arbitrary contents and sizes and paints arbitrary text with
// them. The input is written as each of the six font files, cut to a length
// that the first byte picks per file (from empty to longer than the listed
// size), then drawn as internal-code text on the screen and on paper, with a
// clip and an origin taken from the next bytes, partly outside the image.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "glyphs/glyph_fonts.h"
#include "platform/image_surface.h"
#include "platform/recording_pane_window.h"

namespace {

std::filesystem::path fontDir;

void WriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tavo-fuzz-fonts-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  fontDir = pattern;
  std::filesystem::create_directories(fontDir / "IME&Fonts");
  std::atexit([] { std::filesystem::remove_all(fontDir); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint8_t lengths = data[0];
  const int originX = static_cast<std::int8_t>(data[1]);
  const int originY = static_cast<std::int8_t>(data[2]);
  const std::uint8_t clipBits = data[3];
  for (std::size_t i = 0; i < CGlyphFonts::kFiles.size(); ++i) {
    // Per file: the whole input, or a part of it, or nothing.
    std::size_t length = size;
    if (lengths >> i & 1) length = size * ((lengths >> 6) + 1) / 5;
    if ((lengths & 0x3F) == 0x3F) length = 0;
    WriteFile(fontDir / CGlyphFonts::kFiles[i].name, data, length);
  }
  if (theFonts.LoadFontsFrom(fontDir.string()) != 1) __builtin_trap();

  const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
  platform::RecordingPaneWindow window;
  platform::ImageSurface surface(96, 60, 0x808080, &window);
  surface.SetClip(platform::Rect{clipBits & 0x0F, clipBits >> 4, 96 - (clipBits & 0x07), 50});
  theFonts.DrawString(&surface, originX, originY, text.c_str(), 0x000000, 0xFFFFFF);
  theFonts.PrintString(&surface, originX, originY + 24, text.c_str());
  for (std::size_t i = 0; i < text.size() && i < 64; ++i) {
    theFonts.DrawByte(&surface, originX + 8 * static_cast<int>(i), originY + 30,
                      static_cast<std::uint8_t>(text[i]), 0x0000FF, 0x00FF00);
  }
  if (text.size() >= 2) {
    const auto lead = static_cast<std::uint8_t>(text[0]);
    const auto trail = static_cast<std::uint8_t>(text[1]);
    theFonts.DrawWideGlyph(&surface, originX, originY, lead, trail, 1, 2);
    theFonts.DrawNarrowGlyph(&surface, originX, originY, lead, 1, 2);
    theFonts.PrintWideGlyph(&surface, originX, originY, lead, trail);
    theFonts.PrintNarrowGlyph(&surface, originX, originY, trail);
  }
  pendingLead = 0;
  // Every screen glyph hides the caret once and shows it once.
  if (window.hideCount != window.showCount || window.deepestHide > 1) __builtin_trap();
  return 0;
}
