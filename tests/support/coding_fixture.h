// The code tables of the build's data tree for the Qt tests on the
// offscreen platform, and the coding settings put back after each test.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>

#include "coding/code_tables.h"
#include "coding/coding_settings.h"
#include "platform/machine_settings.h"

namespace view_test {

inline void LoadDataTreeTables() {
  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", TAVO_TEST_DATA_DIR);
  theCodeTables.LoadCodeTables();
}

inline void UnloadTables() {
  theCodeTables.Unload();
  platform::ClearMachineSettingOverrides();
}

// Keeps clipboardCoding and fileCoding as they were.
struct CodingSettingsGuard {
  std::int32_t clipboard = clipboardCoding;
  std::int32_t file = fileCoding;
  ~CodingSettingsGuard() {
    clipboardCoding = clipboard;
    fileCoding = file;
  }
};

// A Japanese character of JIS row r, cell c in the internal code.
inline std::string Jis(int r, int c) {
  const int n = (r - 1) * 94 + (c - 1);
  return {static_cast<char>(0xA1 + n / 87), static_cast<char>(0x28 + n % 87)};
}

// Bytes as a QByteArray, so that a failing comparison prints them.
inline QByteArray Bytes(const std::string& s) {
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace view_test
