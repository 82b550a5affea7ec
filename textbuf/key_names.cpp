/*
 * Translates between written key names and integer key codes, in both directions. Keys with
 * irregular codes come from one table that both directions scan, while function keys, letters and
 * digits are computed as an offset from the first code of their run. Nothing is remembered between
 * calls, and 0 or an empty string reports that there is no match.
 */
#include "textbuf/key_names.h"

#include <cctype>
#include <charconv>

namespace {

// The keys with their codes alone, with Shift and with Ctrl; 0 where the
// combination has no code.
struct NamedKey {
  const char* name;
  int plain;
  int shift;
  int ctrl;
};

constexpr NamedKey kNamedKeys[] = {
    {"Backspace", 8, 0, 127},     {"Tab", 9, 794, 0},      {"Enter", 13, 0, 1051},
    {"Escape", 27, 0, 0},         {"Pause", 273, 0, 0},    {"PageUp", 274, 786, 1042},
    {"PageDown", 275, 787, 1043}, {"End", 276, 788, 1044}, {"Home", 277, 789, 1045},
    {"Left", 278, 790, 1046},     {"Up", 279, 791, 1047},  {"Right", 280, 792, 1048},
    {"Down", 281, 793, 1049},     {"Insert", 282, 0, 0},   {"Delete", 283, 0, 0},
    {"ScrollLock", 285, 0, 0},
};

// Function keys F1 to F12 and the letters and digits with a modifier, by the
// code of their first key.
constexpr int kF1 = 257;
constexpr int kShiftF1 = 769;
constexpr int kCtrlF1 = 1025;
constexpr int kAltF1 = 513;
constexpr int kCtrlA = 1281;
constexpr int kAlt0 = 528;
constexpr int kAltComma = 576;
constexpr int kAltPeriod = 577;

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter because tolower is undefined for a negative char, which a byte of 0x80 or
    // above can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// 1 to 12 for "F1" to "F12", else 0.
int FunctionKeyNumber(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || std::tolower(static_cast<unsigned char>(key[0])) != 'f') {
    return 0;
  }
  int n = 0;
  auto [end, ec] = std::from_chars(key.data() + 1, key.data() + key.size(), n);
  // Digits must fill the rest of the name, so "F1x" fails, and a leading zero such as "F01" is
  // refused. "F-1" parses as -1 and falls to the range check below.
  if (ec != std::errc() || end != key.data() + key.size() || key[1] == '0') return 0;
  return n >= 1 && n <= 12 ? n : 0;
}

}  // namespace

int KeyCodeOfName(std::string_view name) {
  enum class Modifier { kNone, kShift, kCtrl, kAlt } modifier = Modifier::kNone;
  const std::size_t plus = name.find('+');
  // A plus sign with nothing after it is not split off, so "Shift+" stays whole and matches no
  // key. Only one prefix is removed: "Ctrl+Shift+End" leaves "Shift+End", which no later test
  // accepts.
  if (plus != std::string_view::npos && plus + 1 < name.size()) {
    const std::string_view prefix = name.substr(0, plus);
    if (SameName(prefix, "Shift")) {
      modifier = Modifier::kShift;
    } else if (SameName(prefix, "Ctrl")) {
      modifier = Modifier::kCtrl;
    } else if (SameName(prefix, "Alt")) {
      modifier = Modifier::kAlt;
    } else {
      return 0;
    }
    name.remove_prefix(plus + 1);
  }
  if (const int f = FunctionKeyNumber(name); f != 0) {
    switch (modifier) {
      case Modifier::kNone:
        // Numbers start at 1, hence the - 1: F5 is 257 + 5 - 1 = 261.
        return kF1 + f - 1;
      case Modifier::kShift:
        return kShiftF1 + f - 1;
      case Modifier::kCtrl:
        return kCtrlF1 + f - 1;
      case Modifier::kAlt:
        return kAltF1 + f - 1;
    }
  }
  if (name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    // The letter was put in upper case above, so "ctrl+y" and "Ctrl+Y" both give 1281 + 24 = 1305.
    if (modifier == Modifier::kCtrl && c >= 'A' && c <= 'Z') return kCtrlA + (c - 'A');
    if (modifier == Modifier::kAlt && c >= '0' && c <= '9') return kAlt0 + (c - '0');
    return 0;
  }
  if (modifier == Modifier::kAlt) {
    if (SameName(name, "Comma")) return kAltComma;
    if (SameName(name, "Period")) return kAltPeriod;
    return 0;
  }
  for (const NamedKey& key : kNamedKeys) {
    if (!SameName(name, key.name)) continue;
    switch (modifier) {
      case Modifier::kNone:
        return key.plain;
      case Modifier::kShift:
        return key.shift;
      case Modifier::kCtrl:
        return key.ctrl;
      case Modifier::kAlt:
        return 0;
    }
  }
  return 0;
}

std::string NameOfKeyCode(int code) {
  // Zero marks a missing combination in the table, so without this test code 0 would match the
  // first such entry and come back as "Shift+Backspace".
  if (code <= 0) return "";
  for (const NamedKey& key : kNamedKeys) {
    if (code == key.plain) return key.name;
    if (code == key.shift) return std::string("Shift+") + key.name;
    if (code == key.ctrl) return std::string("Ctrl+") + key.name;
  }
  const struct {
    int first;
    int count;
    const char* prefix;
    bool function;
  } kRuns[] = {{kF1, 12, "", true},          {kShiftF1, 12, "Shift+", true},
               {kCtrlF1, 12, "Ctrl+", true}, {kAltF1, 12, "Alt+", true},
               {kCtrlA, 26, "Ctrl+", false}, {kAlt0, 10, "Alt+", false}};
  for (const auto& run : kRuns) {
    if (code < run.first || code >= run.first + run.count) continue;
    // Code 1305 lies 24 past kCtrlA and becomes "Ctrl+Y"; code 772 lies 3 past kShiftF1 and
    // becomes "Shift+F4".
    const int i = code - run.first;
    if (run.function) return std::string(run.prefix) + "F" + std::to_string(i + 1);
    return std::string(run.prefix) + static_cast<char>(run.first == kCtrlA ? 'A' + i : '0' + i);
  }
  if (code == kAltComma) return "Alt+Comma";
  if (code == kAltPeriod) return "Alt+Period";
  return "";
}
