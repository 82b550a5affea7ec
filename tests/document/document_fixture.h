// Shared helpers of the document tests: buffer lines and records, and the
// process-wide settings put back after each test.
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
#include "tests/support/test_support.h"

namespace document_test {

using ScratchDir = tavo_test::ScratchDir;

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
