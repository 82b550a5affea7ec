// A document of two buffers for the benchmarks of the editor pane: no run,
// no modified flag, nothing to tell the application.
#pragma once

#include "textbuf/text_buffer.h"
#include "view/pane_document.h"

namespace bench {

class BenchDocument : public CPaneDocument {
 public:
  CTextBuffer buffers[2];
  CTextBuffer& Buffer(int index) override { return buffers[index]; }
  bool TranslationRunning() const override { return false; }
  void SetModifiedFlag(bool) override {}
  bool IsModified() const override { return false; }
  void SetActiveRow(int) override {}
  void OnTransNext() override {}
};

}  // namespace bench
