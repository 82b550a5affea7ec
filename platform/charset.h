// Conversion between UTF-16 and the character sets that other programs use
// for Japanese text (EUC-JP, Shift_JIS, ISO-2022-JP), by name through iconv.
// As in the code page layer, a character that the set lacks becomes "?" and
// bytes that do not follow the set become U+FFFD, one for each byte; nothing
// else is dropped.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `utf16` in the character set `charset` ("SHIFT_JIS", "EUC-JP",
// "ISO-2022-JP", ...). Empty when iconv does not know the set.
std::string EncodeCharset(std::u16string_view utf16, const char* charset);
// `bytes` of the character set `charset` as UTF-16.
std::u16string DecodeCharset(std::string_view bytes, const char* charset);

}  // namespace platform
