/*
 * Answers lookups of machine settings, first from overrides held in memory and then from an INI
 * file that is scanned line by line. The overrides are one process-wide map behind a mutex, shared
 * by the reading, overriding and clearing functions. The file's path comes from the environment or
 * from the location of the executable. Nothing read from the file is cached, so an edit shows at
 * the next call.
 */
#include "platform/machine_settings.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <utility>

namespace platform {
namespace {

struct Overrides {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, std::string> values;
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
Overrides& TheOverrides() {
  static Overrides overrides;
  return overrides;
}

// Returns a view into the caller's text, which must outlive it. The file is read in binary mode,
// so the "\r" of a CRLF line end is dropped here.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  // Key and value names are case-insensitive, as in the store they stand in for.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string ExecutableDirectory() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  // readlink writes no terminating zero, so the length must come from its result.
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string MachineSettingsPath() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("TAVO_MACHINE_SETTINGS"); env != nullptr && *env != '\0') {
    return env;
  }
  return ExecutableDirectory() + "/../etc/tavo/machine.ini";
}

SettingValue ReadMachineSetting(std::string_view key, std::string_view name) {
  {
    // The lock covers only the map lookup and is released before the file is opened.
    Overrides& overrides = TheOverrides();
    std::lock_guard lock(overrides.mutex);
    auto it = overrides.values.find({std::string(key), std::string(name)});
    if (it != overrides.values.end()) return {SettingStatus::kFound, it->second};
  }
  std::ifstream file(MachineSettingsPath(), std::ios::binary);
  if (!file) return {SettingStatus::kNoKey, {}};
  bool sectionFound = false;
  bool inSection = false;
  std::string line;
  while (std::getline(file, line)) {
    std::string_view text = Trim(line);
    if (text.empty() || text.front() == ';' || text.front() == '#') continue;
    if (text.front() == '[') {
      // Without a closing bracket the rest of the line is the name. For "[ A ]" close is 4, and
      // the three characters from index 1 trim to "A".
      size_t close = text.find(']');
      std::string_view section = Trim(
          text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      inSection = SameName(section, key);
      // Stays true once set, so a later section cannot turn kNoValue back into kNoKey. A section
      // that appears twice is searched in both places, and the first matching name wins.
      sectionFound = sectionFound || inSection;
      continue;
    }
    if (!inSection) continue;
    // Splits at the first "=", so "a=b=c" gives the name "a" and the value "b=c".
    size_t eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    if (SameName(Trim(text.substr(0, eq)), name)) {
      return {SettingStatus::kFound, std::string(Trim(text.substr(eq + 1)))};
    }
  }
  return {sectionFound ? SettingStatus::kNoValue : SettingStatus::kNoKey, {}};
}

void OverrideMachineSetting(std::string_view key, std::string_view name, std::string value) {
  Overrides& overrides = TheOverrides();
  std::lock_guard lock(overrides.mutex);
  overrides.values[{std::string(key), std::string(name)}] = std::move(value);
}

void ClearMachineSettingOverrides() {
  Overrides& overrides = TheOverrides();
  std::lock_guard lock(overrides.mutex);
  overrides.values.clear();
}

}  // namespace platform
