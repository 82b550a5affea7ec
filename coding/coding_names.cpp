/*
 * Turns what a user types into a coding id through one alias table, and an id back into text
 * through two arrays indexed by the id, so their order must follow the Coding ids.
 */
#include "coding/coding_names.h"

#include <array>
#include <string>

#include "coding/code_tables.h"

namespace {

struct Name {
  std::string_view name;
  std::int32_t coding;
};

// Keys must be lower case, because the lookup compares them with a lowered copy of the input.
constexpr std::array<Name, 16> kNames = {{
    {"kjdd", kCodingKjdd},
    {"euc-jp", kCodingEuc},
    {"euc", kCodingEuc},
    {"eucjp", kCodingEuc},
    {"shift_jis", kCodingShiftJis},
    {"sjis", kCodingShiftJis},
    {"shift-jis", kCodingShiftJis},
    {"iso-2022-jp", kCodingJis},
    {"jis", kCodingJis},
    {"utf-8", kCodingUtf8},
    {"utf8", kCodingUtf8},
    {"gbk", kCodingGbk},
    {"cp936", kCodingGbk},
    {"utf-16le", kCodingUnicode},
    {"unicode", kCodingUnicode},
    {"utf16le", kCodingUnicode},
}};

}  // namespace

std::optional<std::int32_t> ParseCodingName(std::string_view name) {
  // One digit is the id itself; "7" or "10" matches no table entry either and gives nullopt.
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '6') return name[0] - '0';
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  for (const Name& entry : kNames) {
    if (entry.name == lower) return entry.coding;
  }
  return std::nullopt;
}

std::string_view CodingName(std::int32_t coding) {
  static constexpr std::array<std::string_view, kCodingCount> kCanonical = {
      "kjdd", "euc-jp", "shift_jis", "iso-2022-jp", "utf-8", "gbk", "utf-16le"};
  // Checked before the cast, which would turn -1 into a huge index.
  if (coding < 0 || coding >= kCodingCount) return "unknown";
  return kCanonical[static_cast<std::size_t>(coding)];
}

std::string_view CodingLabel(std::int32_t coding) {
  constexpr std::array<std::string_view, 7> kLabels = {"KJDD",  "EUC", "Shift JIS", "JIS",
                                                       "UTF-8", "GBK", "Unicode"};
  // The view returned points at a string literal, so it outlives the local array.
  return coding >= 0 && coding < static_cast<std::int32_t>(kLabels.size()) ? kLabels[coding] : "?";
}
