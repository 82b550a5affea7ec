// What the input-method fuzz targets share: one input method for all runs,
// with its deliveries recorded (and cleared for each run), a composition
// window without a screen and no dictionary.
#pragma once

#include "input/input_method.h"

namespace fuzz_input {

inline RecordingPoster poster;
inline HeadlessCompositionWindow window;

inline void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The input method of this run.
inline CInputMethod* InputMethod() {
  static CInputMethod* ime = [] {
    auto* m = new CInputMethod;  // lives as long as the process
    m->lookupWords = nullptr;
    m->poster = &poster;
    m->AttachWindow(&window);
    return m;
  }();
  poster.deliveries.clear();
  return ime;
}

}  // namespace fuzz_input
