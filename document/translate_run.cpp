// The translation run of CTavoDoc: the document's worker, the TRANS_NEXT
// hand-over, stop and the wait at destruction.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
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

// One piece on its way through the worker: what the user-interface thread
// hands over (mode, text, output block) and what the worker gives back.
struct TranslatePiece {
  TranslatePiece() = default;
  ~TranslatePiece() { std::free(block); }
  TranslatePiece(const TranslatePiece&) = delete;
  TranslatePiece& operator=(const TranslatePiece&) = delete;

  std::uint64_t number = 0;  // pieces are numbered in the order handed over
  std::int32_t mode = kSentenceMode;
  std::string text;  // the worker's own copy
  // The output block, sized from the piece and cleared, so that an engine
  // that writes nothing gives an empty insertion; null when memory ran out
  // (the piece then gives nothing). The user-interface thread allocates it,
  // as it frees it once the result is placed: a block never goes from one
  // thread's part of the heap to another's.
  char* block = nullptr;
  bool hasUnits = false;    // the engine gave a list (copied into `units`)
  std::vector<unit> units;  // the copy, terminator included
};
using PiecePtr = std::unique_ptr<TranslatePiece>;

// The hand-over between a document and its worker thread, all under
// `mutex`. The user-interface thread appends pieces to `handed` and posts a
// task; the worker takes them in order, translates each and moves it to
// `done`, setting `finished`, and posts TRANS_NEXT for it. The
// user-interface thread takes the oldest piece of `done` for each TRANS_NEXT.
// Ordinarily one piece is on its way at a time; with read-ahead the lines
// after it are handed over before their turn, and their pieces wait in
// `handed` and `done`. Pieces are kept after use (`spare`), so that a piece
// costs no allocation besides its output block once its strings and unit
// arrays have grown.
class CTranslateWorker {
 public:
  std::mutex mutex;
  std::deque<PiecePtr> handed;        // not yet started, oldest first
  std::deque<PiecePtr> done;          // translated, not yet taken, oldest first
  std::vector<PiecePtr> spare;        // for the next hand-over; user-interface thread only
  std::atomic<bool> finished{false};  // `done` holds a piece: looked at without the lock
  // The piece the worker is translating, or 0; the user-interface thread
  // sets dropUnderWay when that piece is no longer wanted.
  std::uint64_t underWay = 0;
  bool dropUnderWay = false;
  bool abandoned = false;          // no one waits: the worker frees what it holds
  DocumentPanes* panes = nullptr;  // where TRANS_NEXT goes; null: nowhere

  // Takes a piece for a hand-over: a spare one, or a new one.
  PiecePtr TakeSpare() {
    if (spare.empty()) return std::make_unique<TranslatePiece>();
    PiecePtr piece = std::move(spare.back());
    spare.pop_back();
    return piece;
  }
  // Keeps `piece` for a later hand-over; its block goes.
  void KeepSpare(PiecePtr piece) {
    std::free(piece->block);
    piece->block = nullptr;
    spare.push_back(std::move(piece));
  }
  // Drops the pieces handed over after piece `keep` (0: all): those not yet
  // started are never translated, the one under way is not placed, finished
  // ones are not taken. Their TRANS_NEXT messages, if posted, find nothing.
  void DropAfter(std::uint64_t keep) {
    while (!handed.empty() && handed.back()->number > keep) {
      KeepSpare(std::move(handed.back()));
      handed.pop_back();
    }
    if (underWay > keep) dropUnderWay = true;
    while (!done.empty() && done.back()->number > keep) {
      KeepSpare(std::move(done.back()));
      done.pop_back();
    }
    finished.store(!done.empty(), std::memory_order_release);
  }
};

namespace {

// The worker's task: translates the pieces handed over, one after another,
// until none is left.
void TranslateWorker(CTranslateWorker& worker) {
  std::unique_lock lock = platform::LockSpinning(worker.mutex);
  while (!worker.handed.empty() && !worker.abandoned) {
    PiecePtr piece = std::move(worker.handed.front());
    worker.handed.pop_front();
    worker.underWay = piece->number;
    lock.unlock();

    const std::int32_t size = OutputSize(piece->text.size());
    char* block = piece->block;
    if (block != nullptr) {
      if (piece->mode == kParagraphMode) {
        theTranslationEngine.translatePara(piece->text.c_str(), block, size);
      } else {
        unit* list = nullptr;
        theTranslationEngine.translate(piece->text.c_str(), block, size, &list);
        // The engine keeps its list only until its next call, which another
        // document's worker may make at any time: copy it now.
        piece->hasUnits = list != nullptr;
        piece->units.clear();
        if (list != nullptr) {
          const unit* end = list;
          while (end->src_offset != -1) ++end;
          piece->units.assign(static_cast<const unit*>(list), end + 1);
        }
      }
      block[size - 1] = 0;  // the text ends inside the block whatever the engine did
    }

    // The user-interface thread may be looking for the result at this moment.
    lock = platform::LockSpinning(worker.mutex);
    worker.underWay = 0;
    if (worker.abandoned) return;  // the piece and its block go with this thread
    if (worker.dropUnderWay) {
      worker.dropUnderWay = false;
      continue;  // the piece goes here
    }
    worker.done.push_back(std::move(piece));
    worker.finished.store(true, std::memory_order_release);
    if (worker.panes != nullptr) worker.panes->PostTransNext();
  }
}

}  // namespace

CTavoDoc::~CTavoDoc() {
  SetPanes(nullptr);
  if (workerThread_ != nullptr) {
    {
      std::lock_guard lock(worker_->mutex);
      worker_->DropAfter(0);  // only the piece under way is waited for
    }
    // A worker without a piece under way is idle at once.
    if (workerThread_->WaitIdle(translateStopWaitMs)) {
      workerThread_.reset();  // it ends at once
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

void CTavoDoc::SetReadAhead(int lines) {
  readAhead_ = std::max(lines, 0);
}

void CTavoDoc::ReleaseResult() {
  std::free(resultText);
  resultText = nullptr;
}

void CTavoDoc::ReleaseWorker() {
  // The worker has finished its piece; it stays for the next run. Lines
  // handed over ahead are not placed.
  if (outstanding_ > 0) {
    std::lock_guard lock(worker_->mutex);
    worker_->DropAfter(0);
    outstanding_ = 0;
  }
  translateThread.reset();
}

void CTavoDoc::StartWorker(const TextLine* line) {
  if (workerThread_ == nullptr) {
    worker_ = std::make_shared<CTranslateWorker>();
    workerThread_ = std::make_unique<platform::WorkerThread>();
  }
  CTranslateWorker& worker = *worker_;
  // The pending piece, unless it went ahead of its turn; then, reading
  // ahead, the lines after the last one handed over, in batches of half the
  // read-ahead so that hand-overs are few.
  const bool ahead = readAhead_ > 0 && line != nullptr && translateMode == kSentenceMode;
  std::vector<PiecePtr> batch;
  auto add = [&](const char* text, std::size_t length) {
    PiecePtr piece = worker.TakeSpare();
    piece->number = ++handedPieces_;
    piece->mode = translateMode;
    piece->text.assign(text, length);
    piece->block = static_cast<char*>(std::calloc(static_cast<std::size_t>(OutputSize(length)), 1));
    piece->hasUnits = false;
    if (outstanding_ == 0) oldestPiece_ = piece->number;
    ++outstanding_;
    batch.push_back(std::move(piece));
  };
  if (outstanding_ == 0) {
    add(pendingText.data(), pendingText.size());
    aheadLine_ = line;
  }
  if (ahead && outstanding_ <= std::max(readAhead_ / 2, 1)) {
    while (outstanding_ <= readAhead_ && aheadLine_->next != nullptr) {
      aheadLine_ = aheadLine_->next;
      add(aheadLine_->Text(), std::strlen(aheadLine_->Text()));
    }
  }
  translateThread = worker_;
  if (batch.empty()) return;
  {
    // The worker may be taking its next piece at this moment.
    std::unique_lock lock = platform::LockSpinning(worker.mutex);
    worker.panes = panes_;
    for (PiecePtr& piece : batch) worker.handed.push_back(std::move(piece));
  }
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
    worker_->DropAfter(0);  // what it ends with goes with it
  }
  // The thread keeps its own share of the hand-over until its piece returns;
  // the next run gets a fresh worker.
  workerThread_->Abandon();
  workerThread_.reset();
  worker_.reset();
  translateThread.reset();
  outstanding_ = 0;
}

void CTavoDoc::CollectResult(CTranslateWorker& job) {
  PiecePtr piece;
  {
    std::unique_lock lock = platform::LockSpinning(job.mutex);
    if (job.done.empty()) return;
    piece = std::move(job.done.front());
    job.done.pop_front();
    job.finished.store(!job.done.empty(), std::memory_order_release);
  }
  --outstanding_;
  oldestPiece_ = piece->number + 1;  // the pieces of a run are numbered one after another
  ReleaseResult();
  resultText = piece->block;
  piece->block = nullptr;
  resultMode_ = piece->mode;
  // The arrays change hands: the piece is filled again next time.
  resultUnits_.swap(piece->units);
  units = piece->hasUnits ? resultUnits_.data() : nullptr;
  job.KeepSpare(std::move(piece));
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
  StartWorker(translateMode == kSentenceMode ? buffers[0].current : nullptr);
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
  if (outstanding_ > 1) {
    // Only the oldest piece on its way is the one under way of the run.
    std::lock_guard lock(worker_->mutex);
    worker_->DropAfter(oldestPiece_);
    outstanding_ = 1;
  }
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
    StartWorker(buffers[0].current->next);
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
