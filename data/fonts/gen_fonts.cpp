// Writes the six bitmap font files into DIR/IME&Fonts:
//   kan16x16, gbk16x16, char8x16   from GNU Unifont's hex files
//   gbk24x24, kan24x24, chr12x24   rendered in monochrome with FreeType
// and prints, for every rendered file, its baseline and how many glyphs are
// missing from the faces or cut by the cell. See fonts.md beside this file.
//
// usage: gen_fonts DIR UNIFONT_HEX UNIFONT_JP_HEX GBK_FACE[#INDEX|@FAMILY]
//                  KAN_FACE LATIN_FACE
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/code_page.h"

namespace {

// ---------------------------------------------------------------------------
// Glyph slots and the characters they hold.

constexpr int kKanSlots = 94 * 94;
constexpr int kGbkSlots = 128 * 192;

// The character of JIS X 0208 slot n (row n / 94 + 1, cell n % 94 + 1), by
// way of its EUC-JP code, or 0 when the slot holds none.
char32_t JisSlotCharacter(iconv_t cd, int n) {
  char input[2] = {static_cast<char>(0xA1 + n / 94), static_cast<char>(0xA1 + n % 94)};
  char* in = input;
  size_t inLeft = 2;
  unsigned char output[8];
  char* out = reinterpret_cast<char*>(output);
  size_t outLeft = sizeof output;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
      sizeof output - outLeft != 4) {
    return 0;
  }
  return static_cast<char32_t>(output[0] | output[1] << 8 | output[2] << 16 |
                               static_cast<std::uint32_t>(output[3]) << 24);
}

// The GBK code of gbk slot s: lead 0x80 + s / 192, trail 0x40 + s % 192.
std::uint16_t GbkSlotCode(int s) {
  return static_cast<std::uint16_t>((0x80 + s / 192) << 8 | (0x40 + s % 192));
}

bool IsJisExtensionCode(std::uint16_t code) {
  return code >= platform::kJisExtensionFirstCode &&
         code < platform::kJisExtensionFirstCode + platform::JisExtensionCharacters().size();
}

// ---------------------------------------------------------------------------
// Unifont.

struct HexGlyph {
  int width = 0;                   // 8 or 16
  std::vector<std::uint8_t> rows;  // 16 rows of width / 8 bytes
};

using HexFont = std::unordered_map<char32_t, HexGlyph>;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads "CODE:HEXBITS" lines; glyphs other than 8 x 16 and 16 x 16 are
// skipped.
bool ReadHexFont(const std::string& path, HexFont& font) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const unsigned long code = std::strtoul(line.substr(0, colon).c_str(), nullptr, 16);
    std::string bits = line.substr(colon + 1);
    while (!bits.empty() && (bits.back() == '\r' || bits.back() == ' ')) bits.pop_back();
    if (bits.size() != 32 && bits.size() != 64) continue;
    HexGlyph g;
    g.width = bits.size() == 32 ? 8 : 16;
    bool ok = true;
    for (std::size_t i = 0; i + 1 < bits.size(); i += 2) {
      const int hi = HexDigit(bits[i]), lo = HexDigit(bits[i + 1]);
      if (hi < 0 || lo < 0) ok = false;
      g.rows.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    if (ok) font[static_cast<char32_t>(code)] = std::move(g);
  }
  return true;
}

bool IsBoxDrawing(char32_t cp) {
  return cp >= 0x2500 && cp <= 0x257F;
}

// Puts a Unifont glyph into a 16 x 16 slot (32 bytes). A 16-wide glyph is
// copied; an 8-wide box-drawing glyph is stretched to 16 so that its lines
// reach both edges and join their neighbours; any other 8-wide glyph is
// centred.
void PutWide(const HexGlyph& g, char32_t cp, std::uint8_t* slot) {
  for (int row = 0; row < 16; ++row) {
    std::uint16_t bits;
    if (g.width == 16) {
      bits = static_cast<std::uint16_t>(g.rows[row * 2] << 8 | g.rows[row * 2 + 1]);
    } else if (IsBoxDrawing(cp)) {
      bits = 0;
      for (int i = 0; i < 8; ++i) {
        if (g.rows[row] >> (7 - i) & 1) bits |= static_cast<std::uint16_t>(0xC000 >> (2 * i));
      }
    } else {
      bits = static_cast<std::uint16_t>(g.rows[row] << 4);
    }
    slot[row * 2] = static_cast<std::uint8_t>(bits >> 8);
    slot[row * 2 + 1] = static_cast<std::uint8_t>(bits);
  }
}

const HexGlyph* Find(const HexFont& font, char32_t cp) {
  auto it = font.find(cp);
  return it == font.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------
// FreeType.

struct Rendered {
  char32_t cp = 0;
  int slot = 0;
  int width = 0;  // pixels
  int rows = 0;
  int left = 0;                   // pen to the left edge of the bitmap
  int top = 0;                    // baseline to the top row (up is positive)
  int advance = 0;                // pixels
  std::vector<std::uint8_t> ink;  // rows x width, 0 or 1
};

class Face {
 public:
  Face(FT_Library lib, const std::string& source) {
    // "file#index" picks a face of a collection, "file@Family Name" the face
    // whose family name matches.
    std::string file = source;
    long index = 0;
    std::string family;
    if (auto at = source.find('@'); at != std::string::npos) {
      file = source.substr(0, at);
      family = source.substr(at + 1);
    } else if (auto hash = source.find('#'); hash != std::string::npos) {
      file = source.substr(0, hash);
      index = std::strtol(source.c_str() + hash + 1, nullptr, 10);
    }
    if (!family.empty()) {
      FT_Face probe;
      if (FT_New_Face(lib, file.c_str(), -1, &probe) != 0) return;
      const long count = probe->num_faces;
      FT_Done_Face(probe);
      index = -1;
      for (long i = 0; i < count && index < 0; ++i) {
        if (FT_New_Face(lib, file.c_str(), i, &probe) != 0) continue;
        if (probe->family_name && family == probe->family_name) index = i;
        FT_Done_Face(probe);
      }
      if (index < 0) return;
    }
    if (FT_New_Face(lib, file.c_str(), index, &face_) != 0) face_ = nullptr;
    name_ = face_ ? std::string(face_->family_name ? face_->family_name : "?") : std::string();
  }
  ~Face() {
    if (face_) FT_Done_Face(face_);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  bool ok() const { return face_ != nullptr; }
  const std::string& name() const { return name_; }
  bool SetPixelSize(int width, int height) {
    return FT_Set_Pixel_Sizes(face_, static_cast<FT_UInt>(width), static_cast<FT_UInt>(height)) ==
           0;
  }
  bool Has(char32_t cp) const { return FT_Get_Char_Index(face_, cp) != 0; }

  // Renders `cp` in monochrome; false when the face lacks it.
  bool Render(char32_t cp, Rendered& out) {
    const FT_UInt index = FT_Get_Char_Index(face_, cp);
    if (index == 0) return false;
    if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return false;
    const FT_GlyphSlot g = face_->glyph;
    const FT_Bitmap& bm = g->bitmap;
    out.cp = cp;
    out.width = static_cast<int>(bm.width);
    out.rows = static_cast<int>(bm.rows);
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    out.advance = static_cast<int>((g->advance.x + 32) >> 6);
    out.ink.assign(static_cast<std::size_t>(out.width) * out.rows, 0);
    for (int y = 0; y < out.rows; ++y) {
      const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
      for (int x = 0; x < out.width; ++x) {
        bool on;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
          on = row[x >> 3] >> (7 - (x & 7)) & 1;
        } else {
          on = row[x] >= 128;
        }
        out.ink[static_cast<std::size_t>(y) * out.width + x] = on;
      }
    }
    // Trim empty rows and columns, so that extents are those of the ink.
    int top = 0, bottom = out.rows, left = 0, right = out.width;
    auto rowEmpty = [&](int y) {
      for (int x = 0; x < out.width; ++x)
        if (out.ink[y * out.width + x]) return false;
      return true;
    };
    auto colEmpty = [&](int x) {
      for (int y = 0; y < out.rows; ++y)
        if (out.ink[y * out.width + x]) return false;
      return true;
    };
    while (top < bottom && rowEmpty(top)) ++top;
    while (bottom > top && rowEmpty(bottom - 1)) --bottom;
    while (left < right && colEmpty(left)) ++left;
    while (right > left && colEmpty(right - 1)) --right;
    std::vector<std::uint8_t> trimmed;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) trimmed.push_back(out.ink[y * out.width + x]);
    }
    out.ink = std::move(trimmed);
    out.top -= top;
    out.left += left;
    out.rows = bottom - top;
    out.width = right - left;
    return true;
  }

 private:
  FT_Face face_ = nullptr;
  std::string name_;
};

struct RenderReport {
  int characters = 0;     // slots that hold a character
  int missing = 0;        // characters no face has
  int fallback = 0;       // characters taken from the second face
  int cutByBaseline = 0;  // glyphs that the common baseline alone would cut
  int nudged = 0;         // of those, moved up or down to fit
  int cutVertical = 0;    // taller than the cell
  int cutHorizontal = 0;
  int baseline = 0;  // cell row of the baseline
};

// Lays rendered glyphs into cells of `cellWidth` x `cellHeight` pixels,
// `stride` bytes a row. The baseline is the one cell row, the same for every
// glyph, that cuts the fewest glyphs at the top or bottom (ties: the middle
// of the best range). A glyph that this baseline would cut but that is no
// taller than the cell is moved up or down just enough to fit. Horizontally each glyph is centred
// on its advance and moved inside the cell when it sticks out of it.
void LayOut(std::vector<Rendered>& glyphs, int cellWidth, int cellHeight, int stride,
            int bytesPerGlyph, std::vector<std::uint8_t>& image, RenderReport& report) {
  std::vector<int> cuts(cellHeight + 1, 0);
  for (int b = 0; b <= cellHeight; ++b) {
    for (const Rendered& g : glyphs) {
      if (g.rows == 0) continue;
      if (g.top > b || g.rows - g.top > cellHeight - b) ++cuts[b];
    }
  }
  const int best = *std::min_element(cuts.begin(), cuts.end());
  int first = -1, last = -1;
  for (int b = 0; b <= cellHeight; ++b) {
    if (cuts[b] == best) {
      if (first < 0) first = b;
      last = b;
    }
  }
  // The best rows usually form one range; take the middle of the first one.
  int end = first;
  while (end + 1 <= last && cuts[end + 1] == best) ++end;
  const int baseline = (first + end) / 2;
  report.baseline = baseline;
  report.cutByBaseline = best;
  for (const Rendered& g : glyphs) {
    if (g.rows == 0) continue;
    int x0 = (cellWidth - g.advance) / 2 + g.left;
    if (x0 + g.width > cellWidth) x0 = cellWidth - g.width;
    if (x0 < 0) x0 = 0;
    if (g.width > cellWidth) ++report.cutHorizontal;
    if (g.rows > cellHeight) ++report.cutVertical;
    int y0 = baseline - g.top;
    if (g.rows <= cellHeight && (y0 < 0 || y0 + g.rows > cellHeight)) {
      // Cut by the common baseline but no taller than the cell: moved up or
      // down just enough to fit.
      y0 = std::clamp(y0, 0, cellHeight - g.rows);
      ++report.nudged;
    }
    std::uint8_t* cell = &image[static_cast<std::size_t>(g.slot) * bytesPerGlyph];
    for (int y = 0; y < g.rows; ++y) {
      const int cy = y0 + y;
      if (cy < 0 || cy >= cellHeight) continue;
      for (int x = 0; x < g.width; ++x) {
        const int cx = x0 + x;
        if (cx < 0 || cx >= cellWidth || !g.ink[static_cast<std::size_t>(y) * g.width + x])
          continue;
        cell[cy * stride + cx / 8] |= static_cast<std::uint8_t>(0x80 >> (cx % 8));
      }
    }
  }
}

// Renders every (slot, character) of `wanted` with `primary`, else
// `secondary`, into an image of `slots` cells.
std::vector<std::uint8_t> RenderFile(const std::vector<std::pair<int, char32_t>>& wanted,
                                     Face& primary, Face* secondary, int cellWidth, int cellHeight,
                                     int stride, int slots, RenderReport& report) {
  const int bytesPerGlyph = stride * cellHeight;
  std::vector<std::uint8_t> image(static_cast<std::size_t>(slots) * bytesPerGlyph, 0);
  std::vector<Rendered> glyphs;
  for (const auto& [slot, cp] : wanted) {
    ++report.characters;
    Rendered r;
    if (primary.Render(cp, r)) {
    } else if (secondary && secondary->Render(cp, r)) {
      ++report.fallback;
    } else {
      ++report.missing;
      continue;
    }
    r.slot = slot;
    glyphs.push_back(std::move(r));
  }
  LayOut(glyphs, cellWidth, cellHeight, stride, bytesPerGlyph, image, report);
  return image;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& data,
               std::size_t size) {
  if (data.size() != size) {
    std::fprintf(stderr, "gen_fonts: %s would be %zu bytes, not %zu\n", path.c_str(), data.size(),
                 size);
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "gen_fonts: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

void PrintReport(const char* file, const std::string& faces, const RenderReport& r) {
  std::printf(
      "%s: %s; %d characters, %d from the second face, %d in no face; baseline at row %d "
      "(%d glyphs would be cut by it, %d of them moved to fit); %d cut as taller and %d as "
      "wider than the cell\n",
      file, faces.c_str(), r.characters, r.fallback, r.missing, r.baseline, r.cutByBaseline,
      r.nudged, r.cutVertical, r.cutHorizontal);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr,
                 "usage: gen_fonts DIR UNIFONT_HEX UNIFONT_JP_HEX GBK_FACE KAN_FACE LATIN_FACE\n"
                 "  a FACE is a font file, optionally with #INDEX or @FAMILY for a collection\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "IME&Fonts";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "gen_fonts: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }

  HexFont unifont, unifontJp;
  if (!ReadHexFont(argv[2], unifont) || !ReadHexFont(argv[3], unifontJp)) {
    std::fprintf(stderr, "gen_fonts: cannot read the Unifont hex files %s, %s\n", argv[2], argv[3]);
    return 1;
  }
  iconv_t cd = iconv_open("UTF-32LE", "EUC-JP");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "gen_fonts: iconv has no EUC-JP\n");
    return 1;
  }
  std::vector<std::pair<int, char32_t>> jisSlots, gbkSlots;
  for (int n = 0; n < kKanSlots; ++n) {
    if (char32_t cp = JisSlotCharacter(cd, n)) jisSlots.emplace_back(n, cp);
  }
  iconv_close(cd);
  for (int s = 0; s < kGbkSlots; ++s) {
    if (char32_t cp = platform::GbkCodeToUnicode(GbkSlotCode(s))) gbkSlots.emplace_back(s, cp);
  }

  // The 16-pixel screen fonts from Unifont: Japanese forms for JIS X 0208,
  // the default (Chinese) forms for GBK except the JIS symbols that GBK lacks.
  int unifontMissing = 0;
  std::vector<std::uint8_t> kan16(static_cast<std::size_t>(kKanSlots) * 32, 0);
  for (const auto& [n, cp] : jisSlots) {
    const HexGlyph* g = Find(unifontJp, cp);
    if (!g) g = Find(unifont, cp);
    if (g)
      PutWide(*g, cp, &kan16[static_cast<std::size_t>(n) * 32]);
    else
      ++unifontMissing;
  }
  std::vector<std::uint8_t> gbk16(static_cast<std::size_t>(kGbkSlots) * 32, 0);
  for (const auto& [s, cp] : gbkSlots) {
    const HexGlyph* g = nullptr;
    if (IsJisExtensionCode(GbkSlotCode(s))) g = Find(unifontJp, cp);
    if (!g) g = Find(unifont, cp);
    if (g)
      PutWide(*g, cp, &gbk16[static_cast<std::size_t>(s) * 32]);
    else
      ++unifontMissing;
  }
  // char8x16: printable ASCII and Latin-1; control codes stay blank.
  std::vector<std::uint8_t> char8(256 * 16, 0);
  for (int b = 0x20; b < 0x100; ++b) {
    if (b >= 0x7F && b < 0xA0) continue;
    const HexGlyph* g = Find(unifont, static_cast<char32_t>(b));
    if (g && g->width == 8) std::copy(g->rows.begin(), g->rows.end(), &char8[b * 16]);
  }
  std::printf("kan16x16: %zu JIS X 0208 characters; gbk16x16: %zu GBK codes; %d not in Unifont\n",
              jisSlots.size(), gbkSlots.size(), unifontMissing);

  // The 24-pixel printer fonts.
  FT_Library lib;
  if (FT_Init_FreeType(&lib) != 0) {
    std::fprintf(stderr, "gen_fonts: FreeType does not start\n");
    return 1;
  }
  bool ok = WriteFile(dir / "kan16x16", kan16, 282752) &&
            WriteFile(dir / "gbk16x16", gbk16, 786432) && WriteFile(dir / "char8x16", char8, 4096);
  {
    Face gbkFace(lib, argv[4]), kanFace(lib, argv[5]), latinFace(lib, argv[6]);
    if (!gbkFace.ok() || !kanFace.ok() || !latinFace.ok()) {
      std::fprintf(stderr, "gen_fonts: cannot open the faces %s, %s, %s\n", argv[4], argv[5],
                   argv[6]);
      FT_Done_FreeType(lib);
      return 1;
    }
    gbkFace.SetPixelSize(24, 24);
    kanFace.SetPixelSize(24, 24);
    RenderReport gbkReport, kanReport, latinReport;
    std::vector<std::uint8_t> gbk24 =
        RenderFile(gbkSlots, gbkFace, &kanFace, 24, 24, 3, kGbkSlots, gbkReport);
    PrintReport("gbk24x24", gbkFace.name() + ", else " + kanFace.name(), gbkReport);
    std::vector<std::uint8_t> kan24 =
        RenderFile(jisSlots, kanFace, &gbkFace, 24, 24, 3, kKanSlots, kanReport);
    PrintReport("kan24x24", kanFace.name() + ", else " + gbkFace.name(), kanReport);

    // chr12x24: 24 pixels high; the width scale is the largest that keeps
    // every advance within 12 pixels.
    std::vector<std::pair<int, char32_t>> ascii;
    for (int b = 0x21; b < 0x7F; ++b) ascii.emplace_back(b, static_cast<char32_t>(b));
    int xppem = 24;
    for (; xppem > 8; --xppem) {
      latinFace.SetPixelSize(xppem, 24);
      int widest = 0;
      for (const auto& [b, cp] : ascii) {
        Rendered r;
        if (latinFace.Render(cp, r)) widest = std::max(widest, r.advance);
      }
      if (widest <= 12) break;
    }
    std::vector<std::uint8_t> chr12 =
        RenderFile(ascii, latinFace, nullptr, 12, 24, 2, 128, latinReport);
    PrintReport("chr12x24", latinFace.name() + " (" + std::to_string(xppem) + " x 24 px)",
                latinReport);
    ok = ok && WriteFile(dir / "gbk24x24", gbk24, 1769472) &&
         WriteFile(dir / "kan24x24", kan24, 636192) && WriteFile(dir / "chr12x24", chr12, 6144);
  }
  FT_Done_FreeType(lib);
  return ok ? 0 : 1;
}
