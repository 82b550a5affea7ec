// The engine's own reading and writing of the internal code (KJDD).
//
// A byte below 0x80 is ASCII. A byte of 0x80 or above is a lead byte L and
// the next byte its trail byte T:
//  - T below 0x80: a JIS X 0208 character, n = (L - 0xA1) * 87 + (T - 0x28),
//    row n / 94 + 1, cell n % 94 + 1; e.g. 亜 (16, 1) is B1 3A.
//  - T of 0x80 or above: a GBK code; e.g. 汉 is BA BA.
// GBK codes whose trail byte is below 0x80 (the GBK/3 and GBK/4 areas, e.g.
// 丂 81 40) cannot be written in the internal code at all: they would read as
// Japanese codes. A character of the translation is therefore written as a
// GBK code when its GBK trail byte is 0x80 or above, else under its Japanese
// code when JIS X 0208 has it, else it cannot be written (Encode fails and the
// caller keeps the source's own bytes). Kana keep their Japanese codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"

namespace tavo_engine {

// One character of a decoded sentence.
struct SourceChar {
  int srcOffset;   // byte offset in the internal-code source
  int srcLength;   // 1 or 2
  int utf8Offset;  // byte offset in the UTF-8 text
  int utf8Length;
  bool known;  // false: no Unicode character; the UTF-8 text holds U+FFFD for it
};

struct DecodedText {
  std::string utf8;
  std::vector<SourceChar> chars;
  // internalOffset[i]: offset in the source of the character that holds UTF-8
  // byte i; internalOffset[utf8.size()] is the source length used.
  std::vector<int> internalOffset;
};

// Decodes `source` (internal code, `length` bytes, no terminator needed).
// A lead byte without a trail byte at the end is left out: it is not a
// character.
DecodedText Decode(std::string_view source);

// Appends the internal code of UTF-8 text `utf8` to `out` as the rule above
// says; returns false (and appends nothing) when some character cannot be
// written.
bool Encode(std::string_view utf8, std::string& out);

// The code point of the UTF-8 character at utf8[at], its length in *length.
char32_t NextCodePoint(std::string_view utf8, std::size_t at, int* length);
// Appends code point `cp` as UTF-8 (a surrogate or a value past U+10FFFF as
// U+FFFD).
using platform::AppendUtf8;

}  // namespace tavo_engine
