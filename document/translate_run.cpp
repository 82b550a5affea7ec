// The translation run of CTavoDoc: the document's worker, the TRANS_NEXT
// hand-over, stop and the wait at destruction.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "document/tavo_doc.h"
#include "document/translate_settings.h"
#include "platform/worker_thread.h"
#include "textbuf/text_buffer.h"

TranslationEngine theTranslationEngine = {&tavo_translate, &tavo_translate_para};
std::int32_t translateStopWaitMs = 10000;

namespace {

// Editor key codes the run sends to the panes, always forced.
constexpr int kKeyDown = static_cast<int>(EditKey::kDown);
constexpr int kKeyCtrlHome = static_cast<int>(EditKey::kCtrlHome);
constexpr int kForced = 1;

// Output block size for a piece of `length` bytes: twice its length, at
// least 1024 bytes.
std::int32_t OutputSize(std::size_t length) {
  const std::size_t wanted = std::max<std::size_t>(2 * length, 1024);
  return static_cast<std::int32_t>(std::min<std::size_t>(wanted, INT32_MAX));
}

// The line breaks in `text`: CR LF, a lone CR and a lone LF count one each,
// as InsertText splits lines.
int LineBreaks(const char* text) {
  int breaks = 0;
  for (const char* p = text; *p != 0; ++p) {
    if (*p == '\r') {
      ++breaks;
      if (p[1] == '\n') ++p;
    } else if (*p == '\n') {
      ++breaks;
    }
  }
  return breaks;
}

}  // namespace

// The hand-over between a document and its worker thread. The user-interface
// thread writes `mode` and `text` only while no piece is under way, just
// before it posts the next one. The worker writes `block`, `units` and
// `finished` under `mutex` when a piece ends; it sets `finished` last and
// writes nothing after it, so that the user-interface thread, having seen
// `finished`, takes the result without the lock: the worker may still hold
// it while it posts TRANS_NEXT. The user-interface thread resets the fields
// only before it hands over the next piece. Both sides keep their strings
// and unit arrays from piece to piece, so that a piece costs no allocation
// besides its output block.
class CTranslateWorker {
 public:
  CTranslateWorker() = default;
  // A piece that never ran (its thread was abandoned first) leaves its block.
  ~CTranslateWorker() {
    std::free(pieceBlock);
    std::free(block);
  }
  CTranslateWorker(const CTranslateWorker&) = delete;
  CTranslateWorker& operator=(const CTranslateWorker&) = delete;

  std::int32_t mode = kSentenceMode;  // of the piece handed over last
  std::string text;                   // the piece: the worker's own copy
  // The piece's output block, sized from it and cleared, so that an engine
  // that writes nothing gives an empty insertion. The user-interface thread
  // allocates it, as it frees it once the result is placed: a block never
  // goes from one thread's part of the heap to another's.
  char* pieceBlock = nullptr;
  std::mutex mutex;
  std::atomic<bool> finished{false};
  bool collected = false;          // the user-interface thread has taken the result
  bool abandoned = false;          // no one waits: the worker frees its block
  DocumentPanes* panes = nullptr;  // where TRANS_NEXT goes; null: nowhere
  char* block = nullptr;           // the engine's output (C heap)
  bool hasUnits = false;           // the engine gave a list (copied into `units`)
  std::vector<unit> units;         // the copy, terminator included
};

namespace {

// One piece, on the worker thread: the text, mode and output block that the
// worker holds (no block: memory ran out, and the piece gives nothing).
void TranslateWorker(CTranslateWorker& worker) {
  const std::string& text = worker.text;
  const std::int32_t mode = worker.mode;
  const std::int32_t size = OutputSize(text.size());
  char* block = worker.pieceBlock;
  worker.pieceBlock = nullptr;
  bool hasUnits = false;
  if (block != nullptr) {
    if (mode == kParagraphMode) {
      theTranslationEngine.translatePara(text.c_str(), block, size);
    } else {
      unit* list = nullptr;
      theTranslationEngine.translate(text.c_str(), block, size, &list);
      // The engine keeps its list only until its next call, which another
      // document's worker may make at any time: copy it now. Nobody else
      // touches `units` while the piece is under way.
      if (list != nullptr) {
        hasUnits = true;
        const unit* end = list;
        while (end->src_offset != -1) ++end;
        worker.units.assign(static_cast<const unit*>(list), end + 1);
      }
    }
    block[size - 1] = 0;  // the text ends inside the block whatever the engine did
  }

  // The user-interface thread may be looking for the result at this moment.
  std::unique_lock lock = platform::LockSpinning(worker.mutex);
  if (worker.abandoned) {
    std::free(block);
    worker.finished = true;
  } else {
    worker.block = block;
    worker.hasUnits = hasUnits;
    worker.finished.store(true, std::memory_order_release);
    if (worker.panes != nullptr) worker.panes->PostTransNext();
  }
}

}  // namespace

CTavoDoc::~CTavoDoc() {
  SetPanes(nullptr);
  if (workerThread_ != nullptr) {
    // A worker without a piece under way is idle at once.
    if (workerThread_->WaitIdle(translateStopWaitMs)) {
      workerThread_.reset();  // it ends at once
      std::free(worker_->block);
      worker_->block = nullptr;
    } else {
      AbandonWorker();
    }
  }
  ReleaseResult();
}

void CTavoDoc::SetPanes(DocumentPanes* panes) {
  panes_ = panes;
  if (worker_ != nullptr) {
    std::lock_guard lock(worker_->mutex);
    worker_->panes = panes;
  }
}

void CTavoDoc::ReleaseResult() {
  std::free(resultText);
  resultText = nullptr;
}

void CTavoDoc::ReleaseWorker() {
  // The worker has finished its piece; it stays for the next run.
  translateThread.reset();
}

void CTavoDoc::StartWorker() {
  if (workerThread_ == nullptr) {
    worker_ = std::make_shared<CTranslateWorker>();
    workerThread_ = std::make_unique<platform::WorkerThread>();
  }
  {
    // The worker may still be leaving its last piece.
    std::unique_lock lock = platform::LockSpinning(worker_->mutex);
    worker_->mode = translateMode;
    worker_->text.assign(pendingText);
    worker_->pieceBlock = static_cast<char*>(
        std::calloc(static_cast<std::size_t>(OutputSize(pendingText.size())), 1));
    worker_->finished = false;
    worker_->collected = false;
    worker_->panes = panes_;
    std::free(worker_->block);  // null unless a result was never collected
    worker_->block = nullptr;
    worker_->hasUnits = false;
    worker_->units.clear();
  }
  translateThread = worker_;
  // The task shares the worker, so that an abandoned thread still has it.
  workerThread_->Post([worker = worker_] { TranslateWorker(*worker); });
}

bool CTavoDoc::WaitForWorker(std::int32_t waitMs) {
  return workerThread_->WaitIdle(waitMs);
}

void CTavoDoc::AbandonWorker() {
  {
    std::lock_guard lock(worker_->mutex);
    worker_->abandoned = true;
    worker_->panes = nullptr;
    std::free(worker_->block);  // null unless it ended just now
    worker_->block = nullptr;
  }
  // The thread keeps its own share of the hand-over until its piece returns;
  // the next run gets a fresh worker.
  workerThread_->Abandon();
  workerThread_.reset();
  worker_.reset();
  translateThread.reset();
}

void CTavoDoc::CollectResult(CTranslateWorker& job) {
  if (job.collected) return;
  job.collected = true;
  ReleaseResult();
  resultText = job.block;
  job.block = nullptr;
  resultMode_ = job.mode;
  // The arrays change hands: the worker fills the other one next time.
  resultUnits_.swap(job.units);
  units = job.hasUnits ? resultUnits_.data() : nullptr;
}

void CTavoDoc::StartTranslation() {
  if (translateDirection == kChineseToJapanese) return;
  if (panes_ == nullptr || !panes_->HasBothPanes()) return;
  if (translateThread != nullptr) return;

  for (CTextBuffer& buffer : buffers) buffer.BeginUndoStep();
  runUndoStepOpen_ = true;
  panes_->SplitEvenly();
  panes_->ClearPane(1);
  if (bilingual == 0) SetBilingual(1);

  pendingText.clear();
  if (buffers[0].hasSelection) {
    translateMode = kParagraphMode;
    buffers[0].GetSelectedText(pendingText);
  } else {
    panes_->SendKey(0, kKeyCtrlHome, kForced);
    if (translateMode == kParagraphMode) {
      buffers[0].GetTextFromCurrent(pendingText);
    } else {
      buffers[0].GetCurrentLine(pendingText);
    }
  }
  ReleaseResult();
  stopRequested_ = false;
  spilledPieces_ = 0;
  lastPieceSpilled_ = false;
  StartWorker();
}

void CTavoDoc::EndRunUndoStep() {
  if (!runUndoStepOpen_) return;
  runUndoStepOpen_ = false;
  for (CTextBuffer& buffer : buffers) buffer.EndUndoStep();
}

void CTavoDoc::RequestStop() {
  if (translateThread != nullptr) stopRequested_ = true;
}

void CTavoDoc::StopTranslation(std::int32_t waitMs) {
  if (translateThread == nullptr) return;
  stopRequested_ = false;
  if (WaitForWorker(waitMs)) {
    // Its TRANS_NEXT is on the way; ContinueTranslation places the result
    // and ends the run there.
    CollectResult(*translateThread);
    ReleaseWorker();
  } else {
    AbandonWorker();
    ReleaseResult();
    EndRunUndoStep();
  }
}

bool CTavoDoc::PieceFinished(int waitUs) const {
  if (translateThread == nullptr) return false;
  const std::atomic<bool>& finished = translateThread->finished;
  // The program's user-interface thread looks here between two frames: it
  // keeps its processor rather than give other programs a time slice.
  return platform::SpinUntilSet(finished, std::chrono::microseconds(std::max(waitUs, 0)), false);
}

void CTavoDoc::ContinueTranslation() {
  if (translateThread != nullptr) {
    // A TRANS_NEXT from before a stop, while a new piece is under way: the
    // running worker posts its own.
    if (!translateThread->finished.load(std::memory_order_acquire)) return;
    CollectResult(*translateThread);
  }
  if (panes_ == nullptr || !panes_->HasBothPanes()) return;

  // The next piece is the line after buffer 0's current line, and placing
  // this result touches neither that line nor where buffer 0 stands: the
  // worker starts on it at once and translates while the result is placed.
  // Still only one piece is under way, since this one has ended.
  const bool next = translateThread != nullptr && !stopRequested_ &&
                    translateMode == kSentenceMode && buffers[0].current->next != nullptr;
  if (next) {
    pendingText.assign(buffers[0].current->next->Text());
    StartWorker();
  }

  if (resultText != nullptr) {
    const int before = buffers[1].caretLine;
    const int breaks = LineBreaks(resultText);
    panes_->InsertIntoPane(1, resultText);
    ReleaseResult();
    if (resultMode_ == kSentenceMode) {
      // A translation longer than the room on its line continues on the
      // lines below (nothing is cut off). Its units count offsets in the
      // whole translation, which no single line holds: it gets no records.
      lastPieceSpilled_ = buffers[1].caretLine - before > breaks;
      buffers[1].LineHome();
      if (lastPieceSpilled_) {
        ++spilledPieces_;
      } else {
        buffers[0].SetRecords(units, 0);
        buffers[1].SetRecords(units, 1);
      }
    }
  }
  if (translateThread == nullptr) {  // stopped: the carets stay
    EndRunUndoStep();
    return;
  }
  if (stopRequested_) {
    stopRequested_ = false;
    ReleaseWorker();
    EndRunUndoStep();
    return;
  }

  if (next) {
    // Both panes go to the line whose piece is under way.
    OpenNextTargetLine();
    return;
  }
  if (translateMode == kSentenceMode) panes_->SendKey(1, kKeyCtrlHome, kForced);
  ReleaseWorker();
  EndRunUndoStep();
}

void CTavoDoc::OpenNextTargetLine() {
  const int opened = buffers[1].caretLine + 1;
  buffers[1].InsertLineAfter();
  panes_->SendKey(0, kKeyDown, kForced);
  // The lower pane follows to the upper pane's line number. Once a
  // translation of this run has taken more than one line, that number is
  // no longer the line just opened, and the next translation would go into
  // the middle of an earlier one: it goes to the opened line instead.
  if (spilledPieces_ > 0 && buffers[1].caretLine != opened) panes_->PlaceCaret(1, opened, 0);
}
