// Shared helpers of the document tests: scratch folders, files, buffer lines
// and records, and the process-wide settings put back after each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "coding/coding_settings.h"
#include "document/tavo_doc.h"
#include "document/translate_settings.h"
#include "platform/byte_stream.h"

namespace document_test {

class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/tavo-doc-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchDir() {
    std::error_code error;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path_, error);
  }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::FILE* f = std::fopen(File(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string Read(const std::string& name) const {
    std::string bytes;
    platform::ReadWholeFile(File(name), bytes);
    return bytes;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }
  // Names of the files in the folder, sorted.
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

// Puts the process-wide settings back to their initial values.
class SettingsTest : public ::testing::Test {
 public:
  static void Reset() {
    fileCoding = 0;
    translateDirection = 0;
    translateMode = 0;
  }

 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
};

inline void Fill(CTextBuffer& buffer, const std::string& text) {
  platform::MemorySource source(text);
  buffer.ReadText(source, 0);
}

inline std::vector<std::string> Lines(const CTextBuffer& buffer) {
  std::vector<std::string> lines;
  for (int i = 0; const char* text = buffer.LineText(i); ++i) lines.emplace_back(text);
  return lines;
}

inline const TextLine* LineAt(const CTextBuffer& buffer, int index) {
  const TextLine* line = buffer.current;
  while (line->prev != nullptr) line = line->prev;
  for (int i = 0; i < index && line != nullptr; ++i) line = line->next;
  return line;
}

// The records of line `index` before the terminator; empty for a line
// without records. `hasArray` tells whether the line has an array at all.
inline std::vector<AlignRecord> Records(const CTextBuffer& buffer, int index,
                                        bool* hasArray = nullptr) {
  std::vector<AlignRecord> records;
  const TextLine* line = LineAt(buffer, index);
  if (hasArray != nullptr) *hasArray = line != nullptr && line->records != nullptr;
  if (line == nullptr || line->records == nullptr) return records;
  for (const AlignRecord* r = line->records; r->start != -1; ++r) records.push_back(*r);
  return records;
}

inline bool SameRecords(const std::vector<AlignRecord>& a, const std::vector<AlignRecord>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::memcmp(&a[i], &b[i], sizeof(AlignRecord)) != 0) return false;
  }
  return true;
}

}  // namespace document_test
