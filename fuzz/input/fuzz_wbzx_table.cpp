// Loads arbitrary bytes as a wbzx table.
#include <cstddef>
#include <cstdint>

#include "input/input_method.h"

namespace {
CInputMethod* ime = nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ime == nullptr) ime = new CInputMethod;
  if (ime->LoadWbzxBytes(data, size) == 0) {
    if (ime->wbzxCount != static_cast<int>(size / 8)) __builtin_trap();
    for (int i = 0; i < ime->wbzxCount; ++i) {
      if (ime->wbzxImage[8 * i + 6] != 0x0D) __builtin_trap();
    }
  } else if (ime->wbzxImage != nullptr || ime->wbzxCount != 0) {
    __builtin_trap();
  }
  return 0;
}
