// Tells the coding of arbitrary bytes. The answer is always a coding id or
// the fallback given, the fallback only where no coding was told (the same
// bytes with another fallback give that other fallback), and a file read in
// the coding told converts without harm.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "coding/code_tables.h"
#include "coding/coding_detect.h"
#include "fuzz/common/data_dir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseBuildDataDirectory();
  theCodeTables.LoadCodeTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::int32_t a = DetectCoding(bytes, kCodingKjdd);
  const std::int32_t b = DetectCoding(bytes, kCodingGbk);
  if (a < kCodingKjdd || a >= kCodingCount || b < kCodingKjdd || b >= kCodingCount) {
    __builtin_trap();
  }
  // Either both told the same coding, or neither told one.
  if (a != b && !(a == kCodingKjdd && b == kCodingGbk)) __builtin_trap();
  if (DetectCoding(bytes, kCodingKjdd) != a) __builtin_trap();  // deterministic
  (void)theCodeTables.ToInternal(bytes, a);
  return 0;
}
