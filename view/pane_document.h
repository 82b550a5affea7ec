// What an editor pane needs of its document: the two buffers, whether a
// translation runs, the modified flag and which pane was active last. The
// application implements it over CTavoDoc; tests fake it.
#pragma once

class CTextBuffer;
namespace platform {
class Surface;
}

class CPaneDocument {
 public:
  virtual ~CPaneDocument() = default;
  // Buffer 0 is the source text (upper pane), buffer 1 the target text.
  virtual CTextBuffer& Buffer(int index) = 0;
  // A translation run is going on (its worker exists).
  virtual bool TranslationRunning() const = 0;
  virtual void SetModifiedFlag(bool modified) = 0;
  virtual bool IsModified() const = 0;
  // The pane of `row` gained the focus: it is the active pane from now on.
  virtual void SetActiveRow(int row) = 0;
  // TRANS_NEXT reached the upper pane: the run places its piece and goes on.
  virtual void OnTransNext() = 0;
  // A print job of pane `row` begins: the document takes a copy of its
  // texts and returns the number of pages for a printable `height` in units
  // of 1/168 inch.
  virtual int CountPages(int row, int height) = 0;
  // Draws page `page` (from 1) of the job.
  virtual void PrintPage(platform::Surface* surface, int row, int page) = 0;
};
