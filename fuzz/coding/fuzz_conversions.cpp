// Converts arbitrary bytes from and to every coding. The first byte picks the
// coding; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "coding/code_tables.h"
#include "fuzz/common/data_dir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseBuildDataDirectory();
  theCodeTables.LoadCodeTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::int32_t coding = data[0] % kCodingCount;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string internal = theCodeTables.ToInternal(text, coding);
  // What comes in is well-formed internal code: no zero, no lone lead byte.
  if (internal.find('\0') != std::string::npos) __builtin_trap();
  std::string external = theCodeTables.ToExternal(text, coding);
  std::string back = theCodeTables.ToExternal(internal, coding);
  (void)external;
  (void)back;
  return 0;
}
