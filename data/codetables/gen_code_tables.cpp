// Writes the three code tables into a directory:
//   qv_code_gbk.txt, qv_code_kjdd.txt  every JIS X 0208 character that code
//                                      page 936 can express, and the GBK codes
//                                      that would be misread inside the system
//   qv_code_half_kana.txt              Shift JIS half-width katakana
// See code-tables.md beside this file.
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "coding/code_tables.h"
#include "platform/code_page.h"

namespace {

// One character converted with iconv, or 0 when the source has none.
char16_t ToUnicode(iconv_t cd, const std::string& bytes) {
  std::string input = bytes;
  char* in = input.data();
  size_t inLeft = input.size();
  unsigned char output[8];
  char* out = reinterpret_cast<char*>(output);
  size_t outLeft = sizeof output;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
      sizeof output - outLeft != 2) {
    return 0;
  }
  return static_cast<char16_t>(output[0] | output[1] << 8);
}

std::string FromUnicode(iconv_t cd, char16_t unit) {
  char input[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  char* in = input;
  size_t inLeft = 2;
  char output[8];
  char* out = output;
  size_t outLeft = sizeof output;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) return {};
  return std::string(output, sizeof output - outLeft);
}

bool WriteFile(const std::string& path, const std::string& data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
}

void Put(std::string& out, unsigned code) {
  out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
}

// Half-width katakana 0xA1..0xDF and the full-width characters they stand for.
constexpr char16_t kHalfWidthTargets[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
    u"マミムメモヤユヨラリルレロワン゛゜";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_code_tables OUTPUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  iconv_t fromEuc = iconv_open("UTF-16LE", "EUC-JP");
  iconv_t toSjis = iconv_open("SHIFT_JIS", "UTF-16LE");
  if (fromEuc == reinterpret_cast<iconv_t>(-1) || toSjis == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "gen_code_tables: iconv lacks EUC-JP or SHIFT_JIS\n");
    return 1;
  }

  // Every JIS X 0208 character, in JIS order, with its GBK code.
  std::string gbkTable;
  std::string kjddTable;
  std::map<unsigned, int> byGbk;  // GBK code -> JIS index, to check uniqueness
  int characters = 0;
  int extension = 0;
  for (int row = 1; row <= 94; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      std::string euc{static_cast<char>(0xA0 + row), static_cast<char>(0xA0 + cell)};
      char16_t unit = ToUnicode(fromEuc, euc);
      if (unit == 0) continue;
      ++characters;
      const int n = (row - 1) * 94 + (cell - 1);
      const unsigned gbk = platform::UnicodeToGbkCode(unit);
      if (gbk == 0) {
        std::fprintf(stderr, "gen_code_tables: no GBK code for JIS %d-%d (U+%04X)\n", row, cell,
                     unit);
        return 1;
      }
      if (gbk >= platform::kJisExtensionFirstCode &&
          gbk < platform::kJisExtensionFirstCode + platform::JisExtensionCharacters().size()) {
        ++extension;
      }
      if (!byGbk.emplace(gbk, n).second) {
        std::fprintf(stderr, "gen_code_tables: JIS %d-%d shares GBK code %04X\n", row, cell, gbk);
        return 1;
      }
      Put(gbkTable, gbk);
      Put(kjddTable, JisPairCode(n));
    }
  }
  if (characters != 6879) {
    std::fprintf(stderr, "gen_code_tables: iconv gave %d JIS X 0208 characters, not 6879\n",
                 characters);
    return 1;
  }

  // GBK codes whose trail byte is below 0x80 and that are no JIS character
  // would read as another character inside the system: they become the geta
  // mark. Its own GBK code stays first, so output is unaffected.
  int misread = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0x7E; ++trail) {
      unsigned code = lead << 8 | trail;
      if (byGbk.count(code) != 0 || platform::GbkCodeToUnicode(code) == 0) continue;
      Put(gbkTable, code);
      Put(kjddTable, kGetaLead << 8 | kGetaTrail);
      ++misread;
    }
  }

  // Half-width katakana: voiced and semi-voiced pairs before the single byte
  // they begin, so that the first match in file order is the longest.
  std::string halfKana;
  auto addKana = [&](std::string key, char16_t full) {
    std::string sjis = FromUnicode(toSjis, full);
    if (sjis.size() != 2) {
      std::fprintf(stderr, "gen_code_tables: no Shift JIS code for U+%04X\n", full);
      std::exit(1);
    }
    halfKana += key + "," + sjis + "\n";
  };
  const char voiced = static_cast<char>(0xDE);
  const char semiVoiced = static_cast<char>(0xDF);
  for (int b = 0xA1; b <= 0xDF; ++b) {
    const char16_t full = kHalfWidthTargets[b - 0xA1];
    const std::string key(1, static_cast<char>(b));
    // カ..チ: every second kana is voiceable (カ ガ キ ギ ... チ ヂ); after ッ
    // the pattern shifts (ツ ヅ テ デ ト ド); ハ..ホ go in threes (ハ バ パ).
    const bool kaToChi = full >= u'カ' && full <= u'チ' && (full - u'カ') % 2 == 0;
    const bool tsuTeTo = full == u'ツ' || full == u'テ' || full == u'ト';
    const bool haToHo = full >= u'ハ' && full <= u'ホ' && (full - u'ハ') % 3 == 0;
    if (kaToChi || tsuTeTo || haToHo) addKana(key + voiced, static_cast<char16_t>(full + 1));
    if (haToHo) addKana(key + semiVoiced, static_cast<char16_t>(full + 2));
    if (full == u'ウ') addKana(key + voiced, u'ヴ');
    addKana(key, full);
  }

  if (!WriteFile(dir + "/qv_code_gbk.txt", gbkTable) ||
      !WriteFile(dir + "/qv_code_kjdd.txt", kjddTable) ||
      !WriteFile(dir + "/qv_code_half_kana.txt", halfKana)) {
    std::fprintf(stderr, "gen_code_tables: cannot write into %s\n", dir.c_str());
    return 1;
  }
  std::printf("code tables: %d JIS characters (%d through the extension), %d misread GBK codes\n",
              characters, extension, misread);
  iconv_close(fromEuc);
  iconv_close(toSjis);
  return 0;
}
