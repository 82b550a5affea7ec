// A document of two buffers for the benchmarks of the editor pane: no run,
// no modified flag, nothing to tell the application; pages as printing
// lays them out.
#pragma once

#include "document/print_pages.h"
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
  int CountPages(int row, int height) override {
    return pages.CountPages(buffers[0], buffers[1], 0, row, height);
  }
  void PrintPage(platform::Surface* surface, int row, int page) override {
    pages.PrintPage(surface, row, page);
  }
  CPrintPages pages;
};

}  // namespace bench
