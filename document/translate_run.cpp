// The translation run of CTavoDoc: the document's worker, the TRANS_NEXT
// hand-over, stop and the wait at destruction.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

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

// The hand-over between a document and its worker thread. The worker writes
// `block`, `units` and `finished` under `mutex` when a piece ends; it sets
// `finished` last and writes nothing after it, so that the user-interface
// thread, having seen `finished`, takes the result without the lock: the
// worker may still hold it while it posts TRANS_NEXT. The user-interface
// thread resets the fields only before it hands over the next piece.
class CTranslateWorker {
 public:
  std::int32_t mode = kSentenceMode;  // of the piece handed over last
  std::mutex mutex;
  std::atomic<bool> finished{false};
  bool collected = false;                    // the user-interface thread has taken the result
  bool abandoned = false;                    // no one waits: the worker frees its block
  DocumentPanes* panes = nullptr;            // where TRANS_NEXT goes; null: nowhere
  char* block = nullptr;                     // the engine's output (C heap)
  std::shared_ptr<std::vector<unit>> units;  // a copy of the engine's list
};

namespace {

// One piece, on the worker thread. It owns its text and mode.
void TranslateWorker(CTranslateWorker& worker, const std::string& text, std::int32_t mode) {
  const std::int32_t size = OutputSize(text.size());
  // Cleared, so that an engine that writes nothing gives an empty insertion.
  char* block = static_cast<char*>(std::calloc(static_cast<std::size_t>(size), 1));
  std::shared_ptr<std::vector<unit>> copied;
  if (block != nullptr) {
    if (mode == kParagraphMode) {
      theTranslationEngine.translatePara(text.c_str(), block, size);
    } else {
      unit* list = nullptr;
      theTranslationEngine.translate(text.c_str(), block, size, &list);
      // The engine keeps its list only until its next call, which another
      // document's worker may make at any time: copy it now.
      if (list != nullptr) {
        copied = std::make_shared<std::vector<unit>>();
        const unit* u = list;
        for (; u->src_offset != -1; ++u) copied->push_back(*u);
        copied->push_back(*u);
      }
    }
    block[size - 1] = 0;  // the text ends inside the block whatever the engine did
  }

  std::lock_guard lock(worker.mutex);
  if (worker.abandoned) {
    std::free(block);
    worker.finished = true;
  } else {
    worker.block = block;
    worker.units = std::move(copied);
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
    std::lock_guard lock(worker_->mutex);
    worker_->mode = translateMode;
    worker_->finished = false;
    worker_->collected = false;
    worker_->panes = panes_;
    std::free(worker_->block);  // null unless a result was never collected
    worker_->block = nullptr;
    worker_->units.reset();
  }
  translateThread = worker_;
  workerThread_->Post([worker = worker_, text = pendingText, mode = translateMode] {
    TranslateWorker(*worker, text, mode);
  });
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
  resultUnits_ = std::move(job.units);
  units = resultUnits_ != nullptr ? resultUnits_->data() : nullptr;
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
  return platform::SpinUntilSet(finished, std::chrono::microseconds(std::max(waitUs, 0)));
}

void CTavoDoc::ContinueTranslation() {
  if (translateThread != nullptr) {
    // A TRANS_NEXT from before a stop, while a new piece is under way: the
    // running worker posts its own.
    if (!translateThread->finished.load(std::memory_order_acquire)) return;
    CollectResult(*translateThread);
  }
  if (panes_ == nullptr || !panes_->HasBothPanes()) return;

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

  if (translateMode == kSentenceMode && buffers[0].current->next != nullptr) {
    OpenNextTargetLine();
    pendingText.clear();
    buffers[0].GetCurrentLine(pendingText);
    StartWorker();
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
