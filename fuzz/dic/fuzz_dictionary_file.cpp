// The dictionary file reader on arbitrary bytes: Open must refuse what it
// cannot walk safely, and every lookup in an opened file stays inside it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dic/dictionary_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dic::DictionaryFile file;
  if (!file.Open(data, size)) return 0;
  std::size_t words = 0;
  for (std::size_t i = 0; i < file.EntryCount(); ++i) {
    std::string_view reading = file.Reading(i);
    if (file.Find(reading) != static_cast<std::int64_t>(i)) __builtin_trap();
    for (std::string_view w : file.Words(i)) words += w.size();
  }
  // A reading made of the input's last bytes, found or not.
  std::string probe(reinterpret_cast<const char*>(data) + size - (size < 4 ? size : 4),
                    size < 4 ? size : 4);
  (void)file.Find(probe);
  // Keeps the word walk from being optimised away.
  asm volatile("" : : "r"(words));
  return 0;
}
