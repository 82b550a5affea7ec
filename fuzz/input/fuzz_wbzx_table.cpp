// Loads arbitrary bytes as a wbzx table and, when they load, types codes of
// its lines in the wbzx method, chooses and pages.
#include <cstddef>
#include <cstdint>

#include "fuzz/input/fuzz_input_method.h"
#include "input/input_method.h"

using namespace fuzz_input;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CInputMethod* ime = InputMethod();
  if (ime->LoadWbzxBytes(data, size) != 0) {
    Check(ime->wbzxImage == nullptr && ime->wbzxCount == 0);
    return 0;
  }
  Check(ime->wbzxCount == static_cast<int>(size / 8));
  ime->SelectMethod(kMethodWbzx);
  const int step = ime->wbzxCount / 16 + 1;
  for (int i = 0; i < ime->wbzxCount; i += step) {
    const std::uint8_t* line = ime->wbzxImage + 8 * i;
    Check(line[6] == 0x0D && line[7] == 0x0A);
    int letters = 0;
    while (letters < 4 && line[letters] != ' ') ime->ProcessKey(line[letters++] + 32);
    ime->ProcessKey(i % 2 ? 'z' : ' ');
    ime->ProcessKey('.');
    ime->ProcessKey(',');
    ime->ProcessKey('0' + i % 5);
    ime->ProcessKey(kKeyAltPeriod);
    ime->ProcessKey(kKeyAlt0 + i % 5);
    ime->ProcessKey(kKeyBackspace);
    ime->ProcessKey(kKeyEsc);
    Check(ime->wbzxCurrent >= 0 && ime->wbzxCurrent <= ime->wbzxCount);
  }
  Check(window.line[kLineColumns] == 0);
  return 0;
}
