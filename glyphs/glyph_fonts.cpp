#include "glyphs/glyph_fonts.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "coding/code_tables.h"

std::uint8_t pendingLead = 0;

CGlyphFonts theFonts;

namespace {

// Index rules; a negative index selects glyph 0. The results always lie
// inside their files: a GBK index is at most 127 * 192 + 191 = 24575, a kan
// index at most 0x5E * 87 + 0x57 = 8265.
inline int GbkIndex(std::uint8_t lead, std::uint8_t trail) {
  const int n = (lead - 0x80) * 192 + (trail - 0x40);
  return n < 0 ? 0 : n;
}

inline int KanIndex(std::uint8_t lead, std::uint8_t trail) {
  const int n = JisIndex(lead, trail);
  return n < 0 ? 0 : n;
}

}  // namespace

int CGlyphFonts::LoadFonts() {
  return LoadFontsFrom(GetInstallPath());
}

int CGlyphFonts::LoadFontsFrom(std::string_view directory) {
  UnloadFonts();
  const std::string dir(directory);
  std::uint8_t* const images[kFiles.size()] = {kan16x16_.data(), gbk16x16_.data(),
                                               char8x16_.data(), gbk24x24_.data(),
                                               kan24x24_.data(), chr12x24_.data()};
  for (std::size_t i = 0; i < kFiles.size(); ++i) {
    if (!ReadFontFile(dir, kFiles[i], images[i])) {
      status = -1;
      return status;
    }
  }
  status = 1;
  return status;
}

void CGlyphFonts::UnloadFonts() {
  status = 0;
  missingFile_.clear();
  gbk16x16_.fill(0);
  char8x16_.fill(0);
  kan16x16_.fill(0);
  gbk24x24_.fill(0);
  kan24x24_.fill(0);
  chr12x24_.fill(0);
  screenCellBits_.fill(0);
  printerCellBits_.fill(0);
}

// Reads up to file.size bytes into `image`. A file that cannot be opened, or
// whose reading fails part way, stops the load; a short file is accepted.
bool CGlyphFonts::ReadFontFile(const std::string& directory, const FontFile& file,
                               std::uint8_t* image) {
  const std::string path = JoinPath(directory, file.name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    missingFile_ = path;
    return false;
  }
  std::size_t done = 0;
  bool ok = true;
  while (done < file.size) {
    const ssize_t got = ::read(fd, image + done, file.size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (!ok) {
    std::fill(image, image + file.size, 0);
    missingFile_ = path;
  }
  return ok;
}

const std::uint8_t* CGlyphFonts::ScreenWideGlyph(std::uint8_t lead, std::uint8_t trail) const {
  if (trail >= 0x80) return &gbk16x16_[static_cast<std::size_t>(GbkIndex(lead, trail)) * 32];
  return &kan16x16_[static_cast<std::size_t>(KanIndex(lead, trail)) * 32];
}

const std::uint8_t* CGlyphFonts::ScreenNarrowGlyph(std::uint8_t code) const {
  return &char8x16_[static_cast<std::size_t>(code) * 16];
}

// Codes of the Japanese region (trail byte below 0x80) come from kan24x24 by
// the kan rule, like the screen's kan16x16; the GBK rule would give them the
// slots of unrelated GBK codes (A1 28 would print the glyph of A0 E8).
const std::uint8_t* CGlyphFonts::PrinterWideGlyph(std::uint8_t lead, std::uint8_t trail) const {
  if (trail >= 0x80) return &gbk24x24_[static_cast<std::size_t>(GbkIndex(lead, trail)) * 72];
  return &kan24x24_[static_cast<std::size_t>(KanIndex(lead, trail)) * 72];
}

// chr12x24 holds 128 glyphs; a byte of 0x80 or above has none and prints
// glyph 0, as a negative index does.
const std::uint8_t* CGlyphFonts::PrinterNarrowGlyph(std::uint8_t code) const {
  return &chr12x24_[static_cast<std::size_t>(code < 128 ? code : 0) * 48];
}
