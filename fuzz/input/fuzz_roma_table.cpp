// Loads arbitrary bytes as a roma table and, when they load, types every
// spelling and a fixed text in Roma.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "input/input_method.h"

namespace {

CInputMethod* ime = nullptr;
RecordingPoster poster;
HeadlessCompositionWindow window;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void TypeText(const char* text) {
  for (; *text != 0; ++text) ime->ProcessKey(static_cast<unsigned char>(*text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ime == nullptr) {
    ime = new CInputMethod;
    ime->lookupWords = nullptr;
    ime->poster = &poster;
    ime->AttachWindow(&window);
  }
  poster.deliveries.clear();
  if (ime->LoadRomaBytes(data, size) != 0) {
    Check(ime->romaCount == 0);
    return 0;
  }
  Check(ime->romaCount >= 0 && ime->romaCount <= kMaxRomaEntries);
  for (int i = 0; i < ime->romaCount; ++i) {
    const RomaEntry& e = ime->romaTable[i];
    Check(std::strlen(e.roma) >= 1 && std::strlen(e.roma) <= kMaxRomaSpelling);
    Check(std::strlen(e.kana) >= 1 && std::strlen(e.kana) <= kMaxRomaText);
  }
  ime->composing = 1;
  ime->SelectMethod(kMethodRoma);
  for (int i = 0; i < ime->romaCount; ++i) {
    TypeText(ime->romaTable[i].roma);
    TypeText(" .,");
    ime->ProcessKey(kKeyAlt0 + 1);
    ime->ProcessKey(kKeyEsc);
  }
  TypeText("kyakkanna-KAaaaaaaaaaaaaaaaaaaaaaaaaaa2");
  ime->ProcessKey(kKeyBackspace);
  Check(window.line[kLineColumns] == 0);
  Check(std::strlen(ime->romaWords[0]) <= kRomaWordBytes);
  return 0;
}
