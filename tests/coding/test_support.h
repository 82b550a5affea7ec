// Shared pieces of the coding tests: a scratch folder and table loading.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "coding/code_tables.h"
#include "platform/machine_settings.h"

namespace testing_support {

// A fresh folder, removed with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/tavo-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::FILE* f = std::fopen(File(name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

 private:
  std::string path_;
};

inline void LoadTablesFrom(const std::string& directory) {
  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", directory);
  theCodeTables.LoadCodeTables();
}

}  // namespace testing_support
