// Loads arbitrary bytes as a roma table and, when they load, types every
// spelling and a fixed text in Roma.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/input/fuzz_input_method.h"
#include "input/input_method.h"

using namespace fuzz_input;

namespace {

void TypeText(CInputMethod* ime, const char* text) {
  // The cast keeps bytes of 0x80 and above positive: 0xA1 reaches ProcessKey as 161, not as -95
  // where char is signed.
  for (; *text != 0; ++text) ime->ProcessKey(static_cast<unsigned char>(*text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CInputMethod* ime = InputMethod();
  if (ime->LoadRomaBytes(data, size) != 0) {
    // A refused load must leave a count of 0, not the entries read before the failure.
    Check(ime->romaCount == 0);
    return 0;
  }
  // Checked before the loops below, which index romaTable up to this count.
  Check(ime->romaCount >= 0 && ime->romaCount <= kMaxRomaEntries);
  for (int i = 0; i < ime->romaCount; ++i) {
    const RomaEntry& e = ime->romaTable[i];
    Check(std::strlen(e.roma) >= 1 && std::strlen(e.roma) <= kMaxRomaSpelling);
    Check(std::strlen(e.kana) >= 1 && std::strlen(e.kana) <= kMaxRomaText);
  }
  ime->composing = 1;
  ime->SelectMethod(kMethodRoma);
  for (int i = 0; i < ime->romaCount; ++i) {
    TypeText(ime, ime->romaTable[i].roma);
    TypeText(ime, " .,");
    ime->ProcessKey(kKeyAlt0 + 1);
    ime->ProcessKey(kKeyEsc);
  }
  TypeText(ime, "kyakkanna-KAaaaaaaaaaaaaaaaaaaaaaaaaaa2");
  ime->ProcessKey(kKeyBackspace);
  // However long the typed run of letters, the byte after the last column must still be the
  // terminating zero.
  Check(window.line[kLineColumns] == 0);
  Check(std::strlen(ime->romaWords[0]) <= kRomaWordBytes);
  return 0;
}
