// What the tests of several folders share: a scratch folder, a recorder of
// message boxes, and loading the code tables from a directory, usually the
// data tree of the build (TAVO_TEST_DATA_DIR).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "coding/code_tables.h"
#include "platform/byte_stream.h"
#include "platform/machine_settings.h"
#include "platform/message_box.h"
#include "tests/support/files.h"

namespace tavo_test {

// A fresh folder in the temporary directory, removed with everything in it
// when the object goes, also after a test has taken its permissions away.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavo-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    if (path_.empty()) return;
    std::error_code error;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path_, error);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Empty when the folder could not be made.
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Writes `bytes` to the file `name`, making the folders on its way.
  void Write(const std::string& name, const std::string& bytes) const {
    EXPECT_TRUE(WriteFile(File(name), bytes)) << File(name);
  }
  // The bytes of the file `name`; empty when it cannot be read.
  std::string Read(const std::string& name) const {
    std::string bytes;
    if (!platform::ReadWholeFile(File(name), bytes)) bytes.clear();
    return bytes;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }
  // The names of the files in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

// Records the text of every message box shown while it lives.
class MessageRecorder {
 public:
  MessageRecorder() {
    previous_ = platform::SetMessageBoxHook(
        [this](std::string_view text, std::string_view) { texts.emplace_back(text); });
  }
  ~MessageRecorder() { platform::SetMessageBoxHook(previous_); }
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  std::vector<std::string> texts;

 private:
  platform::MessageBoxHook previous_;
};

// Makes `directory` the installation directory and loads the code tables
// from it; UnloadTables puts both back.
inline void LoadTablesFrom(const std::string& directory) {
  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", directory);
  theCodeTables.LoadCodeTables();
}
inline void UnloadTables() {
  theCodeTables.Unload();
  platform::ClearMachineSettingOverrides();
}

// The code tables of the build's data tree, for every test of a suite.
class DataTreeTablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadTablesFrom(TAVO_TEST_DATA_DIR); }
  static void TearDownTestSuite() { UnloadTables(); }
  void SetUp() override { ASSERT_EQ(theCodeTables.loaded, 1); }
};

}  // namespace tavo_test
