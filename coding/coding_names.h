// Names of the codings, as command-line programs accept them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A Coding id 0-6 or a name, in any case: kjdd, euc-jp (euc), shift_jis
// (sjis), iso-2022-jp (jis), utf-8 (utf8), gbk (cp936), utf-16le (unicode).
std::optional<std::int32_t> ParseCodingName(std::string_view name);

// The canonical name of a coding id ("kjdd", "euc-jp", ...).
std::string_view CodingName(std::int32_t coding);

// The label of a coding id as the user sees it: "KJDD", "EUC", "Shift JIS",
// "JIS", "UTF-8", "GBK", "Unicode"; "?" for any other id.
std::string_view CodingLabel(std::int32_t coding);
