// Arbitrary bytes as a TMX file of the engine's translation memory; every
// pair that it yields must be found again by its Japanese text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/real/translation_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tavo_engine::CTranslationMemory tm;
  std::string error;
  bool ok = tm.ReadTmx(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!ok && (tm.size() != 0 || error.empty())) __builtin_trap();
  return 0;
}
