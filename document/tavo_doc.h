// CTavoDoc: one open translation job. It owns the source text (buffer 0,
// upper pane) and the target text (buffer 1, lower pane), stores them as a
// set of three files, and runs the translation of buffer 0 into buffer 1.
//
// File set, all in the directory of the main file (see file_set_names.h):
//   main file    source text, buffer 0, in fileCoding (ReadText/WriteText
//                convert 1)
//   target file  base + ".chn" (Japanese→Chinese) or ".jpn" (Chinese→
//                Japanese), buffer 1 in the internal code (convert 0)
//   map file     base + ".map": the records of buffer 0, then of buffer 1
// Every file is written to a temporary file beside it and renamed over the
// old one; the files of one store are renamed together once all are complete. A companion whose
// name is the main file itself is never read or written, so a save cannot put the target text over
// the source.
//
// Translation run: StartTranslation hands the first piece to the document's
// worker, a thread of its own that lives from the first run to the
// document's end and calls the engine; when a piece is done the worker posts
// TRANS_NEXT to the upper pane, and ContinueTranslation (user-interface
// thread) places the result in the lower pane and hands the worker the next
// piece. The worker owns copies of what it reads and writes; a worker that
// outlives the stop wait is abandoned: it frees its own result when it ends
// and posts nothing, and the next run gets a fresh one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/document_panes.h"
#include "document/file_set_names.h"
#include "document/print_pages.h"
#include "tavo/tavo_libraries.h"
#include "textbuf/text_buffer.h"

// The engine functions that the workers call; the defaults are
// libtavo_engine's. Tests put their own in place.
struct TranslationEngine {
  int32_t (*translate)(const char* source, char* output, int32_t outputSize, unit** units);
  int32_t (*translatePara)(const char* source, char* output, int32_t outputSize);
};
extern TranslationEngine theTranslationEngine;

// LoadFileSet's coding choice "as the file coding setting"; kCodingDetect
// (coding_detect.h) is the other choice that is not a Coding id.
inline constexpr std::int32_t kCodingFromSetting = -2;

// How long StopTranslation and the destruction wait for a worker before they
// abandon it.
extern std::int32_t translateStopWaitMs;  // 10000

class CTranslateWorker;
namespace platform {
class WorkerThread;
}

class CTavoDoc {
 public:
  CTavoDoc();
  // Waits up to translateStopWaitMs for a running worker, then abandons it.
  ~CTavoDoc();
  CTavoDoc(const CTavoDoc&) = delete;
  CTavoDoc& operator=(const CTavoDoc&) = delete;

  // --- Fields, in this order. ---
  CTextBuffer buffers[2];      // 0 source (upper pane), 1 target (lower pane)
  std::int32_t bilingual = 0;  // 1 while both texts are shown side by side
  std::int32_t linesPerPage = 0;
  // The worker while a translation runs; null when none runs.
  std::shared_ptr<CTranslateWorker> translateThread;
  std::string pendingText;      // the text of the next piece
  char* resultText = nullptr;   // the last piece's output (C heap), or null
  const unit* units = nullptr;  // the last sentence piece's units, or null

  // The panes, set by the child frame once both views exist and cleared
  // (null) before they go. Null: the document has no views.
  void SetPanes(DocumentPanes* panes);
  DocumentPanes* Panes() const { return panes_; }
  // The pane that last had the input focus (0 upper, 1 lower); decides what
  // a store with bilingual 0 writes.
  void SetActivePane(int row) { activePane_ = row == 1 ? 1 : 0; }
  int ActivePane() const { return activePane_; }

  // Sets `bilingual` of the document and of both buffers.
  void SetBilingual(std::int32_t on);

  std::int32_t IsModified() const { return modified_; }
  void SetModifiedFlag(std::int32_t modified = 1) { modified_ = modified ? 1 : 0; }

  // --- The file set. ---

  // Loads a freshly constructed document from main file `path`: buffer 0
  // from it (convert 1); then, when the target file opens and reads whole,
  // buffer 1 from it (convert 0) and, when the map file opens, the records of
  // buffer 0 and then of buffer 1. Companions are found by the naming rule of
  // file_set_names.h, under the older name when the set's own target file
  // does not exist; only regular files are read, and never by waiting.
  // False when the main file cannot be read (LoadError() gives errno) or the
  // user chose not to open a file that is not text (LoadDeclined()); missing
  // or unreadable companions are not reported, and an unreadable target
  // leaves buffer 1 one empty line.
  //
  // `coding` chooses the coding of the main file for this document alone:
  // kCodingFromSetting reads it in fileCoding (and a byte order mark sets
  // fileCoding); kCodingDetect tells it from the file's bytes, falling back
  // to fileCoding; a Coding id reads it in that coding. A chosen coding
  // leaves fileCoding as it was, and the document stores its main file in
  // the coding it was read in (MainFileCoding()).
  bool LoadFileSet(const std::string& path, std::int32_t coding = kCodingFromSetting);
  // LoadFileSet in two steps, for a run that replaces the target text (a
  // command-line translation): LoadSourceFile reads the main file alone, as
  // LoadFileSet does; LoadSourceRecords, once, gives buffer 0 the records
  // that LoadFileSet would have given it from the companions (found by the
  // names of the first step). Buffer 1 stays one empty line, as the run's
  // Start leaves it anyway. The run may start between the two, so that the
  // companions are read while the worker translates the first lines; they
  // must be read before its first piece is placed.
  bool LoadSourceFile(const std::string& path, std::int32_t coding = kCodingFromSetting);
  void LoadSourceRecords();
  // The coding the main file was read in (fileCoding when none was chosen).
  std::int32_t MainFileCoding() const;
  // Stores the main file in `coding` from now on (Save As in another coding).
  void SetMainFileCoding(std::int32_t coding) { mainCoding_ = coding; }
  int LoadError() const { return loadError_; }
  bool LoadDeclined() const { return loadDeclined_; }
  // Stores the document under main file `path`. bilingual 1: main file,
  // target file, map file. bilingual 0: the main file, and the target file
  // as well when the lower pane is active. Under a name other than the one
  // the document was loaded from or last stored under, the target and map
  // files go with the main file whenever the target holds text. The files
  // are replaced as one step: all are written and flushed before the first
  // rename, and when any cannot be written none is replaced and StoreError()
  // says which and why. A document opened from a file that is not text is
  // stored over that file only when the user confirms (false with an empty
  // StoreError() when not). The modified flag is cleared after a store.
  bool StoreFileSet(const std::string& path);
  // The companions of a bilingual store alone: the target file and the map
  // file for main file `path`, replaced as one step; the main file is not
  // touched. False, with StoreError(), when they could not be written.
  bool StoreCompanions(const std::string& path);
  // What the last failed store could not write, in words; empty when the
  // user declined it.
  const std::string& StoreError() const { return storeError_; }

  // --- The translation run. ---

  bool CanStartTranslation() const { return translateThread == nullptr; }
  bool CanStopTranslation() const { return translateThread != nullptr; }
  // Translate > Start: clears the lower pane, switches bilingual display on
  // and starts the worker with the first piece: the selection of buffer 0
  // (paragraph mode from then on), else its whole text (paragraph mode) or
  // its first line (sentence mode). Does nothing for Chinese→Japanese,
  // without both panes, or while a run is under way.
  void StartTranslation();
  // Translate > Stop: waits up to translateStopWaitMs for the piece under
  // way; its result is still placed when its TRANS_NEXT arrives, and the run
  // ends there. A worker that does not end in time is abandoned and its
  // result discarded.
  void StopTranslation() { StopTranslation(translateStopWaitMs); }
  // The same with a wait of `waitMs` (0: none): a worker that has ended has
  // its result placed later, one that has not is abandoned.
  void StopTranslation(std::int32_t waitMs);
  // Stop without waiting: the run ends when the piece under way is placed
  // (ContinueTranslation), with its records in sentence mode and without
  // sending the panes back to the first line. The caller that must not
  // block waits with its event loop running and calls StopTranslation(0)
  // when it gives up. Nothing while no run is under way.
  void RequestStop();
  bool StopRequested() const { return translateThread != nullptr && stopRequested_; }
  // The pieces of this run whose translation did not fit on its target line
  // and continued on the lines below; they carry no records.
  int SpilledPieces() const { return spilledPieces_; }
  // TRANS_NEXT: places the finished piece at the lower pane's caret (in
  // sentence mode with its records on the current lines of both buffers)
  // and starts the next line's piece, or ends the run.
  void ContinueTranslation();
  // True when the piece under way has ended within `waitUs` microseconds
  // (0: now); its TRANS_NEXT is then posted, and ContinueTranslation may
  // place it before the message arrives. False while no run is under way.
  // Looks without sleeping: for a user-interface thread that would rather
  // place a short piece at once than go round its event loop first.
  bool PieceFinished(int waitUs) const;
  // Read-ahead, for a run whose source nobody touches while it is under way
  // (no typing, no caret moves, no mode change: a command-line run): the
  // worker is handed up to `lines` lines after the current piece before
  // their turn and translates them one after another, each still a piece of
  // its own with its own TRANS_NEXT, result and records, in the order of the
  // text. The worker then never waits for the user-interface thread between
  // two lines. A stop still ends the run after the piece under way: what
  // went ahead is not placed. 0 (the default): one piece at a time, as an
  // editor whose user may edit during the run needs.
  void SetReadAhead(int lines);

  // --- Printing (see print_pages.h). ---

  // Starts a print job of pane `row` for a printable `height` in units of
  // 1/168 inch: takes a copy of both texts, sets linesPerPage and returns
  // the number of pages.
  int CountPages(int row, int height);
  // Draws page `page` (from 1) of the job on the printer surface.
  void PrintPage(platform::Surface* surface, int row, int page) const;

 private:
  // A run is one step of each buffer's undo history, from Start until its
  // last piece is placed (or abandoned).
  void EndRunUndoStep();
  bool runUndoStepOpen_ = false;
  // Hands the worker pendingText, the text of buffer 0's line `line` (null:
  // a piece that is not one line), unless it went ahead already; with
  // read-ahead also the lines after it.
  void StartWorker(const TextLine* line);
  // Ends the run's hold on the worker, which has finished its piece.
  void ReleaseWorker();
  // Takes the finished worker's result into resultText and units.
  void CollectResult(CTranslateWorker& worker);
  // Waits for the piece under way; true when it ended in time.
  bool WaitForWorker(std::int32_t waitMs);
  // Opens the target line of the next sentence piece below the lower pane's
  // caret line and puts both panes on their next line.
  void OpenNextTargetLine();
  void AbandonWorker();
  void ReleaseResult();

  // Reads the companions found by LoadSourceFile: the target into buffer 1
  // when `target` is true (else only to see that it reads whole), then the
  // records of buffer 0 and, with the target, those of buffer 1.
  void LoadCompanions(bool target);
  struct PendingCompanions {
    std::string path;  // the main file
    FileSetNames names;
    bool pairRecords;  // no interrupted store stands in the way
  };
  std::optional<PendingCompanions> companions_;
  // Drops the cached pages of the companions that LoadSourceRecords read,
  // which the next store replaces; null when none is under way.
  std::unique_ptr<platform::WorkerThread> pageDropper_;

  // True when the target buffer holds any text.
  bool TargetHoldsText() const;
  // Writes the main file (when `mainFile` is given) and the chosen companions
  // of main file `mainPath` as one step; see StoreFileSet.
  bool WriteFiles(const std::string& mainPath, const std::string* mainFile, bool target, bool map);

  std::int32_t modified_ = 0;
  int activePane_ = 0;
  std::string storedPath_;        // the main file loaded or last stored; empty when new
  std::int32_t mainCoding_ = -1;  // the coding chosen for the main file; -1: fileCoding
  bool openedNotText_ = false;    // loaded from a file that is not text, not stored since
  bool loadDeclined_ = false;
  int loadError_ = 0;
  std::string storeError_;
  DocumentPanes* panes_ = nullptr;
  // The document's worker and its thread, made at the first Start and kept
  // until the document ends or the worker is abandoned.
  std::shared_ptr<CTranslateWorker> worker_;
  std::unique_ptr<platform::WorkerThread> workerThread_;
  // The mode the placed result was translated in, and the copy of its units
  // (`units` points into it).
  std::int32_t resultMode_ = 0;
  std::vector<unit> resultUnits_;
  CPrintPages printPages_;
  bool stopRequested_ = false;
  int readAhead_ = 0;
  // Pieces handed over and not yet taken back, the number of the oldest of
  // them, the last number given, and the last line handed over.
  int outstanding_ = 0;
  std::uint64_t oldestPiece_ = 0;
  std::uint64_t handedPieces_ = 0;
  const TextLine* aheadLine_ = nullptr;
  int spilledPieces_ = 0;
  // The last placed piece continued on lines below its target line.
  bool lastPieceSpilled_ = false;
};
