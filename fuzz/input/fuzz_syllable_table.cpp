// Loads arbitrary bytes as a syllable table (the pinyin and hanyin format)
// and, when they load, types every syllable, chooses, pages and uses the
// full-width entry on it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/input/fuzz_input_method.h"
#include "input/input_method.h"

using namespace fuzz_input;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CInputMethod* ime = InputMethod();
  if (ime->LoadSyllableBytes(data, size, SyllableTable::kHanyin) != 0) {
    Check(ime->hanyinImage == nullptr && ime->hanyinCount == 0);
    return 0;
  }
  Check(ime->hanyinCount >= 0 && ime->hanyinCount <= kMaxSyllableEntries);
  for (int k = 0; k < ime->hanyinCount; ++k) {
    const SyllableEntry& e = ime->hanyinIndex[k];
    Check(e.first >= 0 && e.first <= e.last + 1 && e.last < static_cast<int>(size));
    Check(std::strlen(e.syllable) >= 1 && std::strlen(e.syllable) <= kMaxSyllableLength);
  }
  ime->composing = 1;
  ime->SelectMethod(kMethodHanYin);
  for (int k = 0; k < ime->hanyinCount; ++k) {
    const char* syllable = ime->hanyinIndex[k].syllable;
    for (const char* s = syllable; *s != 0; ++s) ime->ProcessKey(*s + 32);
    if (std::strlen(syllable) <= kMaxSyllableCode) Check(ime->candidateState == 1);
    ime->ProcessKey('.');
    ime->ProcessKey('.');
    ime->ProcessKey(',');
    ime->ProcessKey('0' + k % 10);
    ime->ProcessKey(kKeyEsc);
  }
  ime->ProcessKey(kKeyCtrlF9);
  for (int c = 32; c < 128; ++c) ime->ProcessKey(c);
  ime->ProcessKey(kKeyCtrlF9);
  // The same bytes as a pinyin table, chosen from after a choice.
  if (ime->LoadSyllableBytes(data, size, SyllableTable::kPinyin) == 0 && ime->pinyinCount > 0) {
    ime->SelectMethod(kMethodPinYin);
    for (const char* s = ime->pinyinIndex[0].syllable; *s != 0; ++s) ime->ProcessKey(*s + 32);
    ime->ProcessKey(' ');
    ime->ProcessKey(kKeyAltPeriod);
    ime->ProcessKey(kKeyAlt9);
  }
  Check(window.line[kLineColumns] == 0);
  return 0;
}
