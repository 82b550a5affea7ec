// The machine-wide settings store: an INI file that holds the system's
// machine settings, as sections named after their key path
// ("[Software\Veldane\Tavo System\Settings]") with "name=value" lines.
//
// Location: the file named by TAVO_MACHINE_SETTINGS when that variable is set,
// else ../etc/tavo/machine.ini beside the directory of the running executable,
// which finds <build>/etc/tavo/machine.ini for programs in <build>/bin and
// <prefix>/etc/tavo/machine.ini once installed.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kSettingsKey = "Software\\Veldane\\Tavo System\\Settings";

enum class SettingStatus {
  kFound,
  kNoKey,    // no settings file, or no section of that name
  kNoValue,  // the section exists but holds no such name
};

struct SettingValue {
  SettingStatus status = SettingStatus::kNoKey;
  std::string value;
};

// Path of the settings file as the rule above finds it (it need not exist).
std::string MachineSettingsPath();

// Reads `name` from section `key`, from the file on every call.
SettingValue ReadMachineSetting(std::string_view key, std::string_view name);

// Makes ReadMachineSetting answer `value` for (`key`, `name`) without looking
// at the file: command-line tools use it for their --data option.
void OverrideMachineSetting(std::string_view key, std::string_view name, std::string value);
void ClearMachineSettingOverrides();

// Directory of the running executable, without a trailing "/".
std::string ExecutableDirectory();

}  // namespace platform
