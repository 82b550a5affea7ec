// Undo and Redo of CTextBuffer: steps taken by comparing the lines with the
// history's copy of them when an editing call ends (undo_history.h).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "textbuf/text_buffer.h"
#include "textbuf/undo_history.h"

using textbuf::UndoHistory;
using textbuf::UndoKind;
using textbuf::UndoLine;
using textbuf::UndoState;
using textbuf::UndoStep;

namespace {

std::size_t maxUndoSteps = CTextBuffer::kUndoSteps;
std::size_t maxUndoBytes = CTextBuffer::kUndoBytes;
bool ignoreUndoStretch = false;

// What one kept line costs besides its bytes: the string and vector headers
// and the allocator's share.
constexpr std::size_t kLineOverhead = sizeof(UndoLine) + 32;

UndoLine CopyLine(const TextLine* line) {
  UndoLine copy;
  copy.text.assign(line->Text());
  if (line->records != nullptr) {
    const AlignRecord* begin = line->records;
    const AlignRecord* r = begin;
    while (r->start != -1) ++r;
    copy.records.assign(begin, r + 1);
  }
  return copy;
}

bool SameLine(const UndoLine& kept, const TextLine* line) {
  if (kept.text != line->Text()) return false;
  if (line->records == nullptr) return kept.records.empty();
  const AlignRecord* r = line->records;
  for (const AlignRecord& k : kept.records) {
    if (std::memcmp(&k, r, sizeof k) != 0) return false;
    if (r->start == -1) return true;
    ++r;
  }
  return false;
}

std::size_t LinesBytes(const std::vector<UndoLine>& lines) {
  std::size_t bytes = 0;
  for (const UndoLine& line : lines) {
    bytes += kLineOverhead + line.text.capacity() + line.records.capacity() * sizeof(AlignRecord);
  }
  return bytes;
}

std::size_t StepBytes(const UndoStep& step) {
  return sizeof(UndoStep) + LinesBytes(step.removed) + LinesBytes(step.inserted);
}

// Empties the copy; a large one gives its memory back.
void DropShadow(UndoHistory& h) {
  if (h.shadow.capacity() > 64) {
    std::vector<UndoLine>().swap(h.shadow);
  } else {
    h.shadow.clear();
  }
}

UndoState StateOf(const CTextBuffer& b) {
  return {b.Caret(),        b.hasSelection, b.selStartLine,
          b.selStartColumn, b.selEndLine,   b.selEndColumn};
}

// Whether `step` goes on the run that `top`, the last step, is part of: the
// same kind of key, pressed where the last one left the caret, with no
// selection on either side.
bool ContinuesRun(const UndoStep& top, const UndoStep& step) {
  if (top.kind != step.kind || top.after.caret != step.before.caret ||
      top.after.hasSelection != 0 || step.before.hasSelection != 0) {
    return false;
  }
  switch (step.kind) {
    case UndoKind::kTyping:
      return top.at == step.at && top.inserted.size() == 1 && step.removed.size() == 1 &&
             step.inserted.size() == 1;
    case UndoKind::kBackspace:
    case UndoKind::kDelete:
      return true;  // joining lines is part of the run
    default:
      return false;
  }
}

// Makes `top` the change from its earlier lines to the lines after `step`,
// which came right after it. The two stretches must overlap or touch in the
// lines between them (`top`'s inserted lines, `step`'s removed ones);
// otherwise nothing changes and the result is false. For example a
// Backspace inside line 3 (at 3, one line for one) followed by one that
// joins lines 2 and 3 (at 2, two lines for one) is one change at 2 of the
// first two lines for one.
bool MergeInto(UndoStep& top, UndoStep&& step) {
  const auto a1 = static_cast<std::size_t>(top.at);
  const auto a2 = static_cast<std::size_t>(step.at);
  const std::size_t end1 = a1 + top.inserted.size();  // in the lines between
  const std::size_t end2 = a2 + step.removed.size();
  if (a2 > end1 || a1 > end2) return false;
  const std::size_t lo = std::min(a1, a2);
  const std::size_t hi = std::max(end1, end2);
  // Line k of the lines between, for lo <= k < hi.
  auto between = [&](std::size_t k) -> const UndoLine& {
    return k >= a1 && k < end1 ? top.inserted[k - a1] : step.removed[k - a2];
  };
  std::vector<UndoLine> removed;
  for (std::size_t k = lo; k < a1; ++k) removed.push_back(between(k));
  removed.insert(removed.end(), std::make_move_iterator(top.removed.begin()),
                 std::make_move_iterator(top.removed.end()));
  for (std::size_t k = end1; k < hi; ++k) removed.push_back(between(k));
  std::vector<UndoLine> inserted;
  for (std::size_t k = lo; k < a2; ++k) inserted.push_back(between(k));
  inserted.insert(inserted.end(), std::make_move_iterator(step.inserted.begin()),
                  std::make_move_iterator(step.inserted.end()));
  for (std::size_t k = end2; k < hi; ++k) inserted.push_back(between(k));
  top.at = static_cast<std::int32_t>(lo);
  top.removed = std::move(removed);
  top.inserted = std::move(inserted);
  top.after = step.after;
  return true;
}

}  // namespace

void CTextBuffer::SetUndoLimits(std::size_t maxSteps, std::size_t maxBytes) {
  maxUndoSteps = maxSteps != 0 ? maxSteps : kUndoSteps;
  maxUndoBytes = maxBytes != 0 ? maxBytes : kUndoBytes;
}

void CTextBuffer::SetUndoStretchIgnored(bool ignored) {
  ignoreUndoStretch = ignored;
}

CTextBuffer::UndoScope::UndoScope(CTextBuffer& buffer, UndoKind kind, int first, int after)
    : buffer_(buffer), active_(kind != UndoKind::kNone && buffer.keepsHistory_) {
  if (active_) buffer_.BeginStep(kind, first, after);
}

CTextBuffer::UndoScope::~UndoScope() {
  if (active_) buffer_.EndStep();
  buffer_.ShrinkFullLines();
}

bool CTextBuffer::CanUndo() const {
  return undo_ != nullptr && undo_->depth == 0 && undo_->position > 0;
}

bool CTextBuffer::CanRedo() const {
  return undo_ != nullptr && undo_->depth == 0 && undo_->position < undo_->steps.size();
}

bool CTextBuffer::UndoGroupOpen() const {
  return undo_ != nullptr && undo_->depth > 0;
}

std::size_t CTextBuffer::UndoStepCount() const {
  return undo_ ? undo_->steps.size() : 0;
}

std::size_t CTextBuffer::UndoHistoryBytes() const {
  if (undo_ == nullptr) return 0;
  return undo_->bytes + LinesBytes(undo_->shadow);
}

void CTextBuffer::BeginUndoStep() {
  if (keepsHistory_) BeginStep(UndoKind::kEdit, -1, -1);
}

void CTextBuffer::EndUndoStep() {
  if (undo_ != nullptr && undo_->depth > 0) EndStep();
  ShrinkFullLines();
}

void CTextBuffer::ClearUndoHistory() {
  ResetHistory();
}

void CTextBuffer::SetUndoHistory(bool keep) {
  if (UndoGroupOpen()) return;
  keepsHistory_ = keep;
  if (!keep) undo_.reset();
}

void CTextBuffer::ResetHistory() {
  if (undo_ == nullptr) return;
  undo_->steps.clear();
  undo_->position = 0;
  undo_->savedAt = -1;
  undo_->bytes = 0;
  DropShadow(*undo_);
  undo_->shadowValid = false;
}

void CTextBuffer::TakeSnapshot(int first, int after) {
  UndoHistory& h = *undo_;
  const int count = LineCount();
  const int lo = first < 0 ? 0 : std::min(first, count);
  const int tail = after < 0 ? 0 : std::min(after, count - lo);
  h.shadow.clear();
  h.shadow.reserve(static_cast<std::size_t>(count - tail - lo));
  const TextLine* line = LineAt(lo);
  for (int i = lo; i < count - tail; ++i, line = line->next) h.shadow.push_back(CopyLine(line));
  h.shadowFirst = lo;
  h.shadowCount = count;
  h.shadowValid = true;
}

void CTextBuffer::BeginStep(UndoKind kind, int first, int after) {
  if (undo_ == nullptr) undo_ = std::make_unique<UndoHistory>();
  UndoHistory& h = *undo_;
  if (h.depth++ > 0) {
    // The copy taken when the outermost call began covers what it touches.
    if (kind != h.kind) h.kind = UndoKind::kEdit;
    return;
  }
  if (ignoreUndoStretch) first = after = -1;
  TakeSnapshot(first, after);
  // `modified` is 0 only in the state last read or saved.
  if (modified == 0) h.savedAt = static_cast<std::ptrdiff_t>(h.position);
  h.kind = kind;
  h.before = StateOf(*this);
}

void CTextBuffer::EndStep() {
  UndoHistory& h = *undo_;
  if (--h.depth > 0 || !h.shadowValid) return;
  h.shadowValid = false;

  // The stretch of lines that differs from the copy. The lines before the
  // copy and the `tail` lines after it were left as they were.
  const int oldCount = h.shadowCount;
  const int newCount = LineCount();
  const int lo = h.shadowFirst;
  const int tail = oldCount - lo - static_cast<int>(h.shadow.size());
  if (newCount < lo + tail) {
    // The call changed lines it said it would not: no step can give them
    // back, so the history starts afresh from the text as it is.
    ResetHistory();
    return;
  }
  auto kept = [&h, lo](int index) -> UndoLine& { return h.shadow[index - lo]; };
  int p = lo;
  const TextLine* line = LineAt(lo);
  while (p < oldCount - tail && p < newCount - tail && SameLine(kept(p), line)) {
    ++p;
    line = line->next;
  }
  int oldEnd = oldCount - tail;  // exclusive
  int newEnd = newCount - tail;
  if (oldEnd > p && newEnd > p) {
    line = LineAt(newEnd - 1);
    while (oldEnd > p && newEnd > p && SameLine(kept(oldEnd - 1), line)) {
      --oldEnd;
      --newEnd;
      line = line->prev;
    }
  }
  if (oldEnd == p && newEnd == p) {  // nothing changed
    DropShadow(h);
    return;
  }

  UndoStep step;
  step.kind = h.kind;
  step.at = p;
  step.before = h.before;
  step.after = StateOf(*this);
  step.removed.assign(std::make_move_iterator(h.shadow.begin() + (p - lo)),
                      std::make_move_iterator(h.shadow.begin() + (oldEnd - lo)));
  DropShadow(h);
  step.inserted.reserve(newEnd - p);
  for (line = LineAt(p); static_cast<int>(step.inserted.size()) < newEnd - p; line = line->next) {
    step.inserted.push_back(CopyLine(line));
  }

  // A new step ends what was undone.
  while (h.steps.size() > h.position) {
    h.bytes -= h.steps.back().bytes;
    h.steps.pop_back();
  }
  if (h.savedAt > static_cast<std::ptrdiff_t>(h.position)) h.savedAt = -1;

  // Typing on from where the last typing step ended, on the same line, and
  // a Backspace or Delete where the last one of its kind left the caret,
  // join the last step. A saved state between them keeps them apart.
  if (h.position > 0 && h.savedAt != static_cast<std::ptrdiff_t>(h.position)) {
    UndoStep& top = h.steps.back();
    if (ContinuesRun(top, step) && MergeInto(top, std::move(step))) {
      h.bytes -= top.bytes;
      top.bytes = StepBytes(top);
      h.bytes += top.bytes;
      return;
    }
  }
  step.bytes = StepBytes(step);
  h.bytes += step.bytes;
  h.steps.push_back(std::move(step));
  ++h.position;

  // The oldest steps go when the history is over its limits; the last one
  // always stays.
  while (h.steps.size() > 1 && (h.steps.size() > maxUndoSteps || h.bytes > maxUndoBytes)) {
    h.bytes -= h.steps.front().bytes;
    h.steps.pop_front();
    --h.position;
    if (h.savedAt > 0) {
      --h.savedAt;
    } else if (h.savedAt == 0) {
      h.savedAt = -1;  // the saved state is no longer in reach
    }
  }
}

bool CTextBuffer::ApplyStep(bool undo) {
  UndoHistory& h = *undo_;
  if (modified == 0) h.savedAt = static_cast<std::ptrdiff_t>(h.position);
  const UndoStep& step = undo ? h.steps[h.position - 1] : h.steps[h.position];
  const std::vector<UndoLine>& put = undo ? step.removed : step.inserted;
  const int take = static_cast<int>(undo ? step.inserted.size() : step.removed.size());
  const UndoState& state = undo ? step.before : step.after;

  // The new lines first, so that running out of memory changes nothing.
  TextLine* head = nullptr;
  TextLine* tail = nullptr;
  for (const UndoLine& kept : put) {
    TextLine* line = AllocLine(kept.text.c_str());
    AlignRecord* records = nullptr;
    if (line != nullptr && !kept.records.empty()) {
      records = static_cast<AlignRecord*>(std::malloc(kept.records.size() * sizeof(AlignRecord)));
      if (records != nullptr) {
        std::memcpy(records, kept.records.data(), kept.records.size() * sizeof(AlignRecord));
      }
    }
    if (line == nullptr || (records == nullptr && !kept.records.empty())) {
      if (line != nullptr) ReleaseLine(line);
      // The new lines are no lines of the list yet: the count stays.
      while (head != nullptr) {
        TextLine* next = head->next;
        ReleaseLine(head);
        head = next;
      }
      ShowMessage("memory is full !");
      return false;
    }
    line->records = records;
    line->prev = tail;
    line->next = nullptr;
    if (tail != nullptr) {
      tail->next = line;
    } else {
      head = line;
    }
    tail = line;
  }

  dc = nullptr;  // the pane repaints the whole text afterwards
  TextLine* prev = step.at > 0 ? LineAt(step.at - 1) : nullptr;
  TextLine* first = prev != nullptr ? prev->next : FirstLine();
  FreeLines(&first, take);
  TextLine* after = first;
  if (head != nullptr) {
    head->prev = prev;
    tail->next = after;
    if (prev != nullptr) prev->next = head;
    if (after != nullptr) after->prev = tail;
    lineCount_ += static_cast<int>(put.size());
  } else {
    if (prev != nullptr) prev->next = after;
    if (after != nullptr) after->prev = prev;
  }
  current = prev != nullptr ? prev : (head != nullptr ? head : after);
  caretLine = prev != nullptr ? step.at - 1 : 0;

  h.position += undo ? -1 : 1;

  const int lines = LineCount();
  const int target = std::clamp(state.caret.line, 0, lines - 1);
  current = LineAt(target);
  caretLine = target;
  caretColumn = std::clamp(state.caret.column, 0, static_cast<int>(std::strlen(current->Text())));
  leadByte = 0;
  hasSelection = state.hasSelection;
  selStartLine = state.selStartLine;
  selStartColumn = state.selStartColumn;
  selEndLine = state.selEndLine;
  selEndColumn = state.selEndColumn;
  modified = h.savedAt == static_cast<std::ptrdiff_t>(h.position) ? 0 : 1;
  return true;
}

CaretPair CTextBuffer::Undo() {
  if (CanUndo()) ApplyStep(true);
  return Caret();
}

CaretPair CTextBuffer::Redo() {
  if (CanRedo()) ApplyStep(false);
  return Caret();
}
