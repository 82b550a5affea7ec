// The SKK dictionary reader of the dictionary generator on arbitrary text.
// Besides not crashing: every entry it keeps has a reading and words within
// the file's limits, and the file built from them always opens and finds
// every reading again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "coding/code_tables.h"
#include "data/dic/skk_source.h"
#include "dic/dictionary_file.h"
#include "fuzz/common/data_dir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseBuildDataDirectory();
  theCodeTables.LoadCodeTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<dic::DictionaryEntry> entries = dic::ReadSkkDictionary(text);
  for (const dic::DictionaryEntry& entry : entries) {
    if (entry.reading.empty() || entry.reading.size() > dic::kMaxReadingLength) __builtin_trap();
    if (entry.words.empty()) __builtin_trap();
    for (const std::string& word : entry.words) {
      if (word.empty() || word.size() > dic::kMaxWordLength) __builtin_trap();
    }
  }
  const std::string bytes = dic::BuildDictionaryFile(entries);
  dic::DictionaryFile file;
  if (!file.Open(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) {
    __builtin_trap();
  }
  for (const dic::DictionaryEntry& entry : entries) {
    if (file.Find(entry.reading) < 0) __builtin_trap();
  }
  return 0;
}
