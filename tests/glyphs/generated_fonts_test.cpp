// The font files of the data tree, as the build generates them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "coding/code_tables.h"
#include "glyphs/glyph_fonts.h"

namespace {

struct Code {
  std::uint8_t lead;
  std::uint8_t trail;
};

// The internal code of JIS X 0208 row r, cell c.
Code Jis(int r, int c) {
  const int n = (r - 1) * 94 + (c - 1);
  return Code{static_cast<std::uint8_t>(0xA1 + n / 87), static_cast<std::uint8_t>(0x28 + n % 87)};
}

Code Gbk(unsigned code) {
  return Code{static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)};
}

int InkCount(const std::uint8_t* glyph, int bytes) {
  int n = 0;
  for (int i = 0; i < bytes; ++i) n += __builtin_popcount(glyph[i]);
  return n;
}

// Ink in columns [from, to) of a 16-wide glyph.
int InkInColumns(const std::uint8_t* glyph, int from, int to) {
  int n = 0;
  for (int row = 0; row < 16; ++row) {
    const unsigned bits = glyph[row * 2] << 8 | glyph[row * 2 + 1];
    for (int x = from; x < to; ++x) n += bits >> (15 - x) & 1;
  }
  return n;
}

class GeneratedFontsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { theFonts.LoadFontsFrom(TAVO_TEST_DATA_DIR); }
  static void TearDownTestSuite() { theFonts.UnloadFonts(); }
};

TEST_F(GeneratedFontsTest, EveryFileHasItsListedSizeAndAllLoad) {
  for (const auto& file : CGlyphFonts::kFiles) {
    const std::filesystem::path path = std::filesystem::path(TAVO_TEST_DATA_DIR) / file.name;
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(std::filesystem::file_size(path), file.size) << file.name;
  }
  EXPECT_EQ(theFonts.status, 1);
}

TEST_F(GeneratedFontsTest, CharactersHaveGlyphsAndEmptySlotsStayBlank) {
  ASSERT_EQ(theFonts.status, 1);
  struct Case {
    const char* what;
    Code code;
    bool ink;
  };
  const Case cases[] = {
      {"亜", Jis(16, 1), true},
      {"あ", Jis(4, 2), true},
      {"ア", Jis(5, 2), true},
      {"ideographic space", Jis(1, 1), false},
      {"row 9, outside JIS X 0208", Jis(9, 1), false},
      {"熙, the last kanji", Jis(84, 6), true},
      {"啊", Gbk(0xB0A1), true},
      {"齄, the last GB2312 hanzi", Gbk(0xF7FE), true},
      {"a GBK extension character", Gbk(0x8180), true},
      {"trail 7F is no GBK code", Gbk(0xB07F), false},
      {"lead 80 is no GBK lead", Gbk(0x80A1), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InkCount(theFonts.ScreenWideGlyph(c.code.lead, c.code.trail), 32) > 0, c.ink)
        << c.what << " on screen";
    EXPECT_EQ(InkCount(theFonts.PrinterWideGlyph(c.code.lead, c.code.trail), 72) > 0, c.ink)
        << c.what << " on paper";
  }
}

// The JIS symbols that GBK lacks have their own GBK codes inside the
// system; they must show and print under those codes too.
TEST_F(GeneratedFontsTest, TheJisExtensionCodesHaveGlyphs) {
  for (unsigned code = 0xAAA1; code <= 0xAABD; ++code) {
    const Code c = Gbk(code);
    EXPECT_GT(InkCount(theFonts.ScreenWideGlyph(c.lead, c.trail), 32), 0) << std::hex << code;
    EXPECT_GT(InkCount(theFonts.PrinterWideGlyph(c.lead, c.trail), 72), 0) << std::hex << code;
  }
}

// On paper a Japanese character prints its own glyph, not that of the GBK
// slot that the GBK rule gives its code.
TEST_F(GeneratedFontsTest, PaperTakesJapaneseCodesFromKan24x24) {
  const Code a = Jis(4, 2);  // あ, A4 3E
  const std::uint8_t* printed = theFonts.PrinterWideGlyph(a.lead, a.trail);
  const int gbkSlot = (a.lead - 0x80) * 192 + (a.trail - 0x40);
  const Code gbkCode =
      Gbk(static_cast<unsigned>((0x80 + gbkSlot / 192) << 8 | (0x40 + gbkSlot % 192)));
  const std::uint8_t* other = theFonts.PrinterWideGlyph(gbkCode.lead, gbkCode.trail);
  ASSERT_GE(gbkCode.trail, 0x80);
  EXPECT_NE(std::string(reinterpret_cast<const char*>(printed), 72),
            std::string(reinterpret_cast<const char*>(other), 72));
  EXPECT_GT(InkCount(printed, 72), 40);
}

TEST_F(GeneratedFontsTest, NarrowGlyphsCoverPrintableAscii) {
  for (int b = 0x21; b < 0x7F; ++b) {
    EXPECT_GT(InkCount(theFonts.ScreenNarrowGlyph(static_cast<std::uint8_t>(b)), 16), 0) << b;
    EXPECT_GT(InkCount(theFonts.PrinterNarrowGlyph(static_cast<std::uint8_t>(b)), 48), 0) << b;
  }
  for (int b : {0x00, 0x09, 0x20}) {
    EXPECT_EQ(InkCount(theFonts.ScreenNarrowGlyph(static_cast<std::uint8_t>(b)), 16), 0) << b;
    EXPECT_EQ(InkCount(theFonts.PrinterNarrowGlyph(static_cast<std::uint8_t>(b)), 48), 0) << b;
  }
  // chr12x24 glyphs are 12 wide: the last 4 bits of each row are empty.
  for (int b = 0; b < 128; ++b) {
    const std::uint8_t* g = theFonts.PrinterNarrowGlyph(static_cast<std::uint8_t>(b));
    for (int row = 0; row < 24; ++row) ASSERT_EQ(g[row * 2 + 1] & 0x0F, 0) << b << " row " << row;
  }
}

// Unifont's half-width glyphs in double-byte slots: box drawing is stretched
// so that lines meet the next cell, other glyphs are centred.
TEST_F(GeneratedFontsTest, HalfWidthUnifontGlyphsAreStretchedOrCentred) {
  const Code horizontal = Jis(8, 1);  // ─
  const std::uint8_t* line = theFonts.ScreenWideGlyph(horizontal.lead, horizontal.trail);
  EXPECT_GT(InkInColumns(line, 0, 1), 0);
  EXPECT_GT(InkInColumns(line, 15, 16), 0);
  const Code boxGbk = Gbk(0xA9A4);  // ─ under its GBK code
  const std::uint8_t* gbkLine = theFonts.ScreenWideGlyph(boxGbk.lead, boxGbk.trail);
  EXPECT_GT(InkInColumns(gbkLine, 0, 1), 0);
  EXPECT_GT(InkInColumns(gbkLine, 15, 16), 0);
  const Code alpha = Gbk(0xA6A1);  // Greek capital alpha, 8 wide in Unifont
  const std::uint8_t* a = theFonts.ScreenWideGlyph(alpha.lead, alpha.trail);
  EXPECT_GT(InkCount(a, 32), 0);
  EXPECT_EQ(InkInColumns(a, 0, 4), 0);
  EXPECT_EQ(InkInColumns(a, 12, 16), 0);
}

}  // namespace
