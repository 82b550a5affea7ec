// Internal-code text as the ordinary Unicode text that other programs
// exchange (the desktop clipboard), by way of an external coding: the text
// is what its bytes in that coding mean.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CCodeTables;

// ToExternal of `text` into `coding`, then those bytes decoded from
// `coding`. With kCodingKjdd (and any id outside 1 to 6) the internal code is
// decoded through the code tables, as UTF-8 output gives it.
std::u16string UnicodeOfInternal(const CCodeTables& tables, std::string_view text,
                                 std::int32_t coding);

// The reverse: `text` encoded into `coding` (a character that the coding
// lacks becomes "?"), then ToInternal from `coding`. Zero characters are
// left out, since internal text ends at its first zero byte.
std::string InternalOfUnicode(const CCodeTables& tables, std::u16string_view text,
                              std::int32_t coding);
