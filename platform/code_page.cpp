#include "platform/code_page.h"

#include <iconv.h>

#include <array>
#include <memory>

namespace platform {
namespace {

constexpr char16_t kJisExtension[] = {
    0x30FB, 0x00B4, 0x301C, 0x2212, 0x00A2, 0x00A3, 0x220B, 0x2286, 0x2287, 0x2282,
    0x2283, 0x00AC, 0x21D2, 0x21D4, 0x2200, 0x2203, 0x2202, 0x2207, 0x226A, 0x226B,
    0x222C, 0x212B, 0x266F, 0x266D, 0x266A, 0x2020, 0x2021, 0x00B6, 0x25EF,
};

constexpr char16_t kReplacement = 0xFFFD;

// The full-width forms of the half-width katakana U+FF61 .. U+FF9F, in order.
constexpr char16_t kFullWidthKana[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
    u"マミムメモヤユヨラリルレロワン゛゜";
static_assert(std::size(kFullWidthKana) - 1 == 0xFF9F - 0xFF61 + 1);
constexpr char16_t kHalfWidthVoiced = 0xFF9E;
constexpr char16_t kHalfWidthSemiVoiced = 0xFF9F;

bool IsHalfWidthKana(char16_t u) {
  return u >= 0xFF61 && u <= 0xFF9F;
}

// The full-width kana that `full` becomes with the (semi-)voiced sound mark
// `mark` after it, or 0 when the two do not join: カ..ト and ハ..ホ take the
// voiced mark (ガ, バ), ハ..ホ the semi-voiced mark too (パ), ウ becomes ヴ.
char16_t JoinSoundMark(char16_t full, char16_t mark) {
  const bool kaToChi = full >= u'カ' && full <= u'チ' && (full - u'カ') % 2 == 0;
  const bool tsuTeTo = full == u'ツ' || full == u'テ' || full == u'ト';
  const bool haToHo = full >= u'ハ' && full <= u'ホ' && (full - u'ハ') % 3 == 0;
  if (mark == kHalfWidthVoiced) {
    if (kaToChi || tsuTeTo || haToHo) return static_cast<char16_t>(full + 1);
    if (full == u'ウ') return u'ヴ';
  } else if (mark == kHalfWidthSemiVoiced && haToHo) {
    return static_cast<char16_t>(full + 2);
  }
  return 0;
}

// Both directions of code page 936, built once per process from iconv.
struct Cp936 {
  std::array<char16_t, 65536> toUnicode{};   // by GBK code; 0 = none
  std::array<std::uint16_t, 65536> toGbk{};  // by BMP unit; 0 = none

  Cp936() {
    iconv_t cd = iconv_open("UTF-16LE", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-16LE", "GBK");
    auto convert = [&](const char* in, size_t inLength) -> char16_t {
      char input[2] = {in[0], inLength > 1 ? in[1] : '\0'};
      unsigned char output[8];
      char* inPtr = input;
      char* outPtr = reinterpret_cast<char*>(output);
      size_t inLeft = inLength;
      size_t outLeft = sizeof output;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return 0;
      if (inLeft != 0 || sizeof output - outLeft != 2) return 0;  // none, or beyond the BMP
      return static_cast<char16_t>(output[0] | (output[1] << 8));
    };
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      const char euro = static_cast<char>(0x80);
      if (char16_t u = convert(&euro, 1); u != 0) Set(0x80, u);
      // A row of codes (one lead byte) at a time, when each of them gives a
      // unit; otherwise code by code.
      constexpr int kRow = 0xFE - 0x40;  // trail bytes 40..FE but 7F
      char row[2 * kRow];
      unsigned char units[2 * kRow];
      for (int lead = 0x81; lead <= 0xFE; ++lead) {
        int count = 0;
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
          if (trail == 0x7F) continue;
          row[2 * count] = static_cast<char>(lead);
          row[2 * count + 1] = static_cast<char>(trail);
          ++count;
        }
        char* inPtr = row;
        char* outPtr = reinterpret_cast<char*>(units);
        size_t inLeft = sizeof row;
        size_t outLeft = sizeof units;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const bool whole =
            iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
            inLeft == 0 && outLeft == 0;
        for (int k = 0; k < count; ++k) {
          const auto code =
              static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(row[2 * k + 1]));
          const char16_t u = whole ? static_cast<char16_t>(units[2 * k] | units[2 * k + 1] << 8)
                                   : convert(row + 2 * k, 2);
          if (u != 0) Set(code, u);
        }
      }
      iconv_close(cd);
    }
    for (size_t i = 0; i < std::size(kJisExtension); ++i) {
      auto code = static_cast<std::uint16_t>(kJisExtensionFirstCode + i);
      toUnicode[code] = kJisExtension[i];
      toGbk[kJisExtension[i]] = code;
    }
    // GBK lacks half-width katakana: each goes to the code of its full-width
    // form (the sound marks joined to the kana before them by FoldHalfWidthKana).
    for (char16_t u = 0xFF61; u <= 0xFF9F; ++u) {
      if (toGbk[u] == 0) toGbk[u] = toGbk[kFullWidthKana[u - 0xFF61]];
    }
  }

  void Set(std::uint16_t code, char16_t unit) {
    toUnicode[code] = unit;
    if (toGbk[unit] == 0) toGbk[unit] = code;  // first code of a character wins
  }
};

const Cp936& TheCp936() {
  static const auto* table = new Cp936();  // lives for the process; never destroyed
  return *table;
}

bool IsGbkLead(unsigned char b) {
  return b >= 0x81 && b <= 0xFE;
}

}  // namespace

std::span<const char16_t> JisExtensionCharacters() {
  return kJisExtension;
}

char16_t GbkCodeToUnicode(std::uint16_t code) {
  if (code < 0x80) return code;
  return TheCp936().toUnicode[code];
}

std::uint16_t UnicodeToGbkCode(char16_t unit) {
  if (unit < 0x80) return unit;
  return TheCp936().toGbk[unit];
}

void AppendUtf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  size_t i = 0;
  while (i < n) {
    unsigned char b = s[i];
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    // Length and smallest code point of the sequence that b starts.
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2, cp = b & 0x1F, minimum = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3, cp = b & 0x0F, minimum = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4, cp = b & 0x07, minimum = 0x10000;
    }
    int taken = 1;
    bool ok = length > 0;
    while (ok && taken < length) {
      if (i + taken >= n || (s[i + taken] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (s[i + taken] & 0x3F);
      ++taken;
    }
    // A malformed sequence gives one U+FFFD for its valid prefix.
    if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += kReplacement;
      i += taken;
      continue;
    }
    i += length;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3);
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, u);
  }
  return out;
}

bool IsHalfWidthSoundMark(char16_t unit) {
  return unit == kHalfWidthVoiced || unit == kHalfWidthSemiVoiced;
}

namespace {

// The unit at `i`, a half-width katakana folded to its full-width kana; a
// sound mark that joins it is taken along (`i` then stands on the mark).
char16_t FoldedAt(std::u16string_view utf16, size_t& i) {
  const char16_t u = utf16[i];
  if (!IsHalfWidthKana(u)) return u;
  const char16_t full = kFullWidthKana[u - 0xFF61];
  if (i + 1 < utf16.size() && IsHalfWidthSoundMark(utf16[i + 1])) {
    if (const char16_t joined = JoinSoundMark(full, utf16[i + 1]); joined != 0) {
      ++i;
      return joined;
    }
  }
  return full;
}

}  // namespace

std::u16string FoldHalfWidthKana(std::u16string_view utf16) {
  std::u16string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) out += FoldedAt(utf16, i);
  return out;
}

std::string Utf16ToGbk(std::u16string_view utf16) {
  const Cp936& cp = TheCp936();
  // At most two bytes a unit; written through a pointer, half-width katakana
  // folded on the way (as FoldHalfWidthKana does), since a 5 MB paste goes
  // through here.
  std::string out(utf16.size() * 2, '\0');
  char* o = out.data();
  for (size_t i = 0; i < utf16.size(); ++i) {
    char16_t u = utf16[i];
    if (u < 0x80) {
      *o++ = static_cast<char>(u);
      continue;
    }
    if (IsHalfWidthKana(u)) {
      u = FoldedAt(utf16, i);
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
               utf16[i + 1] <= 0xDFFF) {
      ++i;  // a character beyond the BMP is one "?"
      *o++ = '?';
      continue;
    }
    const std::uint16_t code = cp.toGbk[u];
    if (code == 0) {
      *o++ = '?';
    } else if (code < 0x100) {
      *o++ = static_cast<char>(code);
    } else {
      *o++ = static_cast<char>(code >> 8);
      *o++ = static_cast<char>(code & 0xFF);
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

std::u16string GbkToUtf16(std::string_view gbk) {
  const Cp936& cp = TheCp936();
  std::u16string out;
  out.reserve(gbk.size());
  const auto* s = reinterpret_cast<const unsigned char*>(gbk.data());
  for (size_t i = 0; i < gbk.size(); ++i) {
    unsigned char b = s[i];
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
    } else if (IsGbkLead(b) && i + 1 < gbk.size() && s[i + 1] >= 0x40 && s[i + 1] != 0x7F &&
               s[i + 1] != 0xFF) {
      char16_t u = cp.toUnicode[(b << 8) | s[i + 1]];
      out += u != 0 ? u : u'?';
      ++i;
    } else {
      // A byte that starts no two-byte code stands alone.
      char16_t u = cp.toUnicode[b];
      out += u != 0 ? u : u'?';
    }
  }
  return out;
}

std::u16string Utf16FromBytes(std::string_view bytes) {
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return out;
}

std::string BytesFromUtf16(std::u16string_view units) {
  std::string out(units.size() * 2, '\0');
  for (size_t i = 0; i < units.size(); ++i) {
    out[2 * i] = static_cast<char>(units[i] & 0xFF);
    out[2 * i + 1] = static_cast<char>(units[i] >> 8);
  }
  return out;
}

}  // namespace platform
