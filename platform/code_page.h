// Code page conversion: UTF-8 (code page 65001), GBK (code page 936) and
// UTF-16 little-endian, with the defaults of the system's code page layer:
// a character that GBK lacks becomes "?", malformed UTF-8 becomes U+FFFD.
//
// Code page 936 here is the standard GBK mapping of the C library's iconv
// ("CP936": 0x80 is the euro sign) with one extension: the 29 JIS X 0208
// characters that GBK lacks (the wave dash, the minus sign, the middle dot and
// so on) are given the codes AA A1 to AA BD of GBK's first user-defined area,
// in JIS order. The code tables list those codes for the same characters, so
// Japanese text read from UTF-8 or UTF-16 keeps these characters when it is
// written back instead of turning them into "?".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The JIS X 0208 characters that GBK lacks, in JIS order; character i has the
// GBK code 0xAAA1 + i in code page 936 here.
std::span<const char16_t> JisExtensionCharacters();
inline constexpr std::uint16_t kJisExtensionFirstCode = 0xAAA1;

// One character of code page 936: the UTF-16 unit of a GBK code (two bytes,
// lead << 8 | trail, or one byte below 0x100), or 0 when the code has none.
char16_t GbkCodeToUnicode(std::uint16_t code);
// The GBK code of a BMP character, or 0 when GBK lacks it.
std::uint16_t UnicodeToGbkCode(char16_t unit);

// Half-width katakana (U+FF61 .. U+FF9F), which GBK lacks, replaced by their
// full-width forms, a (semi-)voiced sound mark joined to the kana before it
// where the two make one character (ｶﾞ -> ガ, ﾊﾟ -> パ, ｳﾞ -> ヴ), as the Shift
// JIS half-width kana table reads them. Other text is kept.
std::u16string FoldHalfWidthKana(std::u16string_view utf16);
// True for the half-width sound marks U+FF9E and U+FF9F, which may join the
// kana before them.
bool IsHalfWidthSoundMark(char16_t unit);

// Conversions of whole texts; each converts all of its input, zero bytes
// included. Utf16ToGbk folds half-width katakana first (FoldHalfWidthKana);
// UnicodeToGbkCode of a single half-width katakana is that of its full-width
// form.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
std::string Utf16ToGbk(std::u16string_view utf16);
std::u16string GbkToUtf16(std::string_view gbk);

// Appends the UTF-8 form of `cp` (unpaired surrogates as U+FFFD).
void AppendUtf8(std::string& out, char32_t cp);

// UTF-16 little-endian bytes and code units.
std::u16string Utf16FromBytes(std::string_view bytes);  // an odd last byte is dropped
std::string BytesFromUtf16(std::u16string_view units);

}  // namespace platform
