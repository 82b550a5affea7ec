// CTextBuffer: the editor model behind one pane.
//
// A buffer is a doubly linked list of lines with a caret, a
// half-typed double-byte character, at most one selection, the pane's scroll
// origin and size, the insert/overwrite and bilingual flags and the drawing
// surface of the call in progress. It reads and writes text files and the
// alignment map, edits, moves the caret, searches, splits sentences, and
// draws its own cells through theFonts.
//
// Text is internal code (KJDD): a byte below 0x80 is a single-byte
// character; a byte of 0x80 or above is the lead byte of a double-byte
// character and the byte after it is its trail byte.
//
// Invariants, kept by every operation:
//  1. The list holds at least one line; `current` is never null; `caretLine`
//     is the index of `current`.
//  2. A line's string is at most kLineBytes (1024) bytes long, and every byte
//     after it, up to and including column 1024, reads as zero (At()).
//  3. No line holds CR or LF as a character; tabs are stored as spaces.
//  4. `caretColumn` lies on a character boundary between 0 and the length of
//     the current line; it is 1024 only after the caret was moved right past
//     the last character of a full line.
//  5. While `hasSelection` is 1 the start lies before the end and the stretch
//     is not empty; the end column is exclusive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "glyphs/cell_size.h"
#include "platform/byte_stream.h"
#include "platform/surface.h"
#include "tavo/tavo_libraries.h"

namespace textbuf {
struct UndoHistory;
// What an editing call is to the undo history: not a step, a step, typing
// (consecutive typing on one line is one step), or a Backspace or Delete
// without a selection (a run of them, each where the last one left the
// caret, is one step).
enum class UndoKind { kNone, kEdit, kTyping, kBackspace, kDelete };
}  // namespace textbuf

// Bytes of text a line holds; its full block has one more, always zero.
inline constexpr int kLineBytes = 1024;
// The largest text file that ReadText opens, and the most lines it fills.
inline constexpr std::size_t kMaxTextFileBytes = std::size_t{512} << 20;
inline constexpr std::size_t kMaxTextLines = 2'000'000;
// Test hook: lower limits for ReadText; 0 puts a limit back to its default.
void SetTextFileLimits(std::size_t maxBytes, std::size_t maxLines);

// The three cell kinds (ink on paper), as 0x00BBGGRR.
inline constexpr platform::Colour kNormalInk = platform::RgbColour(0, 0, 0);
inline constexpr platform::Colour kNormalPaper = platform::RgbColour(255, 255, 255);
inline constexpr platform::Colour kSelectedInk = platform::RgbColour(255, 255, 255);
inline constexpr platform::Colour kSelectedPaper = platform::RgbColour(0, 0, 0);
inline constexpr platform::Colour kBandInk = platform::RgbColour(0, 0, 0);
inline constexpr platform::Colour kBandPaper = platform::RgbColour(200, 200, 200);

// The caret as every editing operation returns it: (line, byte column), both
// from 0.
struct CaretPair {
  std::int32_t line = 0;
  std::int32_t column = 0;
  friend bool operator==(const CaretPair&, const CaretPair&) = default;
};

// Editor key codes that HandleKey acts on. Codes 32 to 255 except 127 are
// bytes of text; every other code not listed here is ignored.
enum class EditKey : std::int32_t {
  kBackspace = 8,
  kTab = 9,
  kEnter = 13,
  kDeleteLineDel = 127,
  kPageUp = 274,
  kPageDown = 275,
  kEnd = 276,
  kHome = 277,
  kLeft = 278,
  kUp = 279,
  kRight = 280,
  kDown = 281,
  kInsert = 282,
  kDelete = 283,
  kShiftPageUp = 786,
  kShiftPageDown = 787,
  kShiftEnd = 788,
  kShiftHome = 789,
  kShiftLeft = 790,
  kShiftUp = 791,
  kShiftRight = 792,
  kShiftDown = 793,
  kCtrlEnd = 1044,
  kCtrlHome = 1045,
  kDeleteLine = 1305,  // Ctrl+Y
};

// One alignment record: a stretch of this line and up to two counterpart
// stretches in the other buffer's line of the same index, byte offsets in
// internal code. A line's array ends with a record whose `start` is -1.
// Stored in the map file as 24 bytes, little-endian.
struct AlignRecord {
  std::int32_t start;
  std::int32_t length;
  std::int32_t peerStart;
  std::int32_t peerLength;
  std::int32_t peerStart2;
  std::int32_t peerLength2;
};
static_assert(sizeof(AlignRecord) == 24, "AlignRecord is six 32-bit integers");
static_assert(offsetof(AlignRecord, length) == 4);
static_assert(offsetof(AlignRecord, peerStart) == 8);
static_assert(offsetof(AlignRecord, peerLength) == 12);
static_assert(offsetof(AlignRecord, peerStart2) == 16);
static_assert(offsetof(AlignRecord, peerLength2) == 20);

// One line, allocated by AllocLine and freed by FreeLines or the buffer's
// destruction together with its records.
//
// A line costs what its text costs: a line as read or made holds its string
// in `Capacity()` bytes right after the line itself (the string and its
// terminator, nothing more). Before an edit that may lengthen it, the buffer
// gives the line a full block of kLineBytes + 1 bytes; when many lines are
// full, the end of an editing call puts them back into blocks of their size.
// Every byte after the string within the capacity is zero, and At() reads a
// column past the capacity as zero: to every reader, the line is 1024 bytes
// with zeros after its text.
struct TextLine {
  TextLine* prev;        // null for the first line
  TextLine* next;        // null for the last line
  AlignRecord* records;  // heap array ended by start == -1, or null

  // The zero-terminated string. Only Capacity() bytes may be read there.
  const char* Text() const { return text_; }
  // The byte at `column` (0 to kLineBytes); zero after the string.
  char At(int column) const { return column < capacity_ ? text_[column] : '\0'; }
  // The bytes that may be read at Text(): at least the length plus one.
  int Capacity() const { return capacity_; }
  // True when the line has its full block and may be written anywhere.
  bool Full() const { return capacity_ == kLineBytes + 1; }

 private:
  friend class CTextBuffer;
  char* text_;             // the line's own bytes after it, or a full block
  std::int32_t capacity_;  // bytes at text_
  std::int32_t ownBytes_;  // bytes right after the line, in the same allocation
  char* OwnBytes() { return reinterpret_cast<char*>(this + 1); }
};

// Test hook: makes the next `count` calls of AllocLine (in any buffer) fail as
// when memory is exhausted. 0 turns it off.
void SetAllocLineFailures(int count);
// Test hook: makes the next `count` times a line is given its full block for
// an edit fail as when memory is exhausted. 0 turns it off.
void SetFullBlockFailures(int count);

class CTextBuffer {
 public:
  CTextBuffer();
  ~CTextBuffer();
  CTextBuffer(const CTextBuffer&) = delete;
  CTextBuffer& operator=(const CTextBuffer&) = delete;

  // --- Fields, in this order. ---
  std::int32_t caretLine;    // index of `current`
  std::int32_t caretColumn;  // byte offset of the caret in the current line
  std::int32_t leadByte;     // lead byte waiting for its trail byte; 0 when none
  std::int32_t trailByte;    // trail byte of the next double-byte insertion (low 8 bits)
  std::int32_t bilingual;    // 1: the current line is drawn on the grey band
  std::int32_t modified;     // set by every change, cleared by WriteText
  TextLine* current;         // the line under the caret; never null
  platform::Surface* dc;     // surface of the call in progress; may be null
  std::uint32_t insertMode;  // 1 insert, 0 overwrite
  std::uint32_t caretMoved;  // 1 when the last key or placement moved the caret
  std::uint32_t hasSelection;
  std::int32_t selStartLine;
  std::int32_t selStartColumn;
  std::int32_t selEndLine;
  std::int32_t selEndColumn;  // exclusive
  std::int32_t topLine;       // first line shown
  std::int32_t leftColumn;    // first column shown
  std::int32_t pageColumns;   // pane width in columns, written by the view
  std::int32_t pageLines;     // pane height in lines, written by the view

  // --- Lines and text files. ---

  // A new line holding `source` (its bytes up to the terminator, at most
  // kLineBytes of them), all other bytes zero; null when memory is exhausted.
  TextLine* AllocLine(const char* source = nullptr);
  // Frees `count` consecutive lines starting with *link, each with its
  // records; *link ends up holding the line after them. The `prev` field of
  // that line is not touched: the caller relinks. The lines are lines of the
  // list (LineCount drops by each) or a line from AllocLine that was never
  // linked.
  void FreeLines(TextLine** link, int count);
  // The number of lines, kept by every operation that links or unlinks one:
  // no walk of the list.
  int LineCount() const { return lineCount_; }
  // The text of line `index`, or null when there is no such line.
  const char* LineText(int index) const;
  // The texts of all lines, first to last, in one walk.
  std::vector<std::string> LineTexts() const;
  void GetCurrentLine(std::string& out) const;
  // The current line and every line after it, CR LF between two lines.
  void GetTextFromCurrent(std::string& out) const;

  // Reads a whole text file into a freshly constructed buffer. `convert` 1:
  // the file is in the external coding fileCoding, with byte order marks
  // FF FE (UTF-16LE) and EF BB BF (UTF-8) recognised and setting fileCoding;
  // 0: the file is internal code as it stands. Long lines continue on the
  // next line ("Line(s) truncated !" once). Returns false when the source
  // could not be read completely or memory ran out ("memory is full !"); the
  // buffer is valid in any case and holds what was read.
  //
  // Zero bytes (zero units in UTF-16) are dropped, the text after them kept,
  // and "N zero bytes were removed" is shown once; the buffer then counts as
  // modified. With `convert` 1 a file that is plainly not text (a twentieth or
  // more control characters) is read only when the user answers Yes to a
  // question; No returns false with LastRead().declined. A file larger than
  // kMaxTextFileBytes or of more than kMaxTextLines lines is refused with a
  // message (LastRead().tooLarge) and the buffer left one empty line.
  bool ReadText(platform::ByteSource& source, int convert);
  // What the last ReadText found besides the text.
  struct ReadReport {
    std::size_t zeroBytes = 0;  // zero bytes dropped
    bool notText = false;       // plainly not text
    bool declined = false;      // ... and the user chose not to open it
    bool tooLarge = false;      // refused for its size
  };
  const ReadReport& LastRead() const { return lastRead_; }
  // Writes every line followed by CR LF (in the coding's own form for
  // UTF-16), with the byte order mark of fileCoding 4 or 6 when `convert` is
  // 1. Clears `modified` when every byte was written; returns false when not.
  bool WriteText(platform::ByteSink& sink, int convert);
  // A message box with an OK button and the application's caption.
  static void ShowMessage(std::string_view text);
  // Frees every line and starts again with one empty line; `insertMode` and
  // `bilingual` stay, `modified` becomes 1. Returns (0, 0).
  CaretPair ClearAll();

  // --- Alignment records and the map file. ---

  // Replaces the current line's records by `units` (null: nothing happens);
  // `swap` 1 exchanges the sides: unit (a, b, c, d, e, f) becomes the record
  // (c, d, a, b, a, b).
  void SetRecords(const unit* units, int swap);
  // Writes one group per line from the first: the line's records, then a
  // terminator (FF FF FF FF and 20 zero bytes). False when a write failed.
  bool WriteMap(platform::ByteSink& sink);
  // Reads one group per line from the first line, and no more. A group with
  // records before its terminator gives the line an array of them; a stream
  // that ends early, or a damaged group (more records than a line has bytes,
  // a stretch outside the line), leaves that line and the remaining lines
  // without records. Returns false when not every line got its group.
  bool ReadMap(platform::ByteSource& source);
  // The current line's first record whose stretch equals a one-line
  // selection, or null.
  const AlignRecord* FindRecord() const;
  // The current line's first record whose stretch holds byte `column`, or
  // null: the stretch a double click picks.
  const AlignRecord* RecordAt(int column) const;
  // Redraws the current line on the band, then shows `record`'s counterpart
  // stretches (from the other buffer) as selected cells and selects the
  // first of them.
  void ShowCounterpart(platform::Surface* surface, const AlignRecord* record);

  // --- Drawing, selection and repaint regions. ---

  void DrawAll(platform::Surface* surface);
  void DrawLine(int line, const char* text);
  void DrawCurrentLine(int line, const char* text);
  void DrawPlainLine(int line, const char* text);
  void DrawCell(int line, int column, std::uint8_t byte);
  void ClearSelection(platform::Surface* surface);
  void SetSelection(platform::Surface* surface, CaretPair from, CaretPair to);
  void InvalidateFromCaret(bool erase);
  void InvalidateCells(int firstLine, int firstColumn, int lastLine, int lastColumn, bool erase);

  // --- Caret movement. ---

  void LineUp(bool clearSelection = true);
  void LineDown(bool clearSelection = true);
  void LineHome();
  void LineEnd();
  void CharLeft();
  void CharRight();
  void PageUp();
  void PageDown();
  void TextHome();
  void TextEnd();
  void SnapColumn();
  CaretPair MoveCaretTo(platform::Surface* surface, int line, int column);

  // --- Editing. ---

  CaretPair HandleKey(platform::Surface* surface, int code);
  CaretPair HandleKey(platform::Surface* surface, EditKey key) {
    return HandleKey(surface, static_cast<int>(key));
  }
  // Inserts zero-terminated internal-code text at the caret, replacing the
  // selection; CR, LF and CR LF break lines, tabs become spaces.
  CaretPair InsertText(platform::Surface* surface, const char* text);
  // Links a new line holding `text` after the current one; the caret stays.
  // False ("memory is full !") when the line could not be allocated.
  bool InsertLineAfter(const char* text = nullptr);
  CaretPair DeleteSelection(platform::Surface* surface);
  // The selected text, lines joined by CR LF. Callers check hasSelection.
  void GetSelectedText(std::string& out) const;

  // --- Search, replace and sentence splitting. ---

  CaretPair FindNext(platform::Surface* surface, const char* pattern);
  CaretPair ReplaceAll(platform::Surface* surface, const char* pattern, const char* replacement);
  CaretPair SplitSentences(platform::Surface* surface);

  CaretPair Caret() const { return {caretLine, caretColumn}; }

  // --- Undo and Redo (text_buffer_undo.cpp). ---
  //
  // Every call above that changes the text or the records is one step of
  // the history (HandleKey: consecutive typed characters on one line are one
  // step). Undo gives back the lines, the caret and the selection as they
  // were before the step, Redo as they were after it; `modified` becomes 0
  // when the history is back at the state that `modified` was last 0 in (a
  // save). ReadText and ReadMap start the history afresh. The history keeps
  // at most kUndoSteps steps and about kUndoBytes bytes; the oldest go first.
  static constexpr std::size_t kUndoSteps = 10000;
  static constexpr std::size_t kUndoBytes = std::size_t{64} << 20;
  bool CanUndo() const;
  bool CanRedo() const;
  // Both return the caret; nothing happens (and the caret is returned) when
  // there is nothing to undo or redo, while a group is open, or when memory
  // runs out ("memory is full !").
  CaretPair Undo();
  CaretPair Redo();
  // Groups every change until the matching EndUndoStep into one step
  // (calls nest). A translation run is one step this way.
  void BeginUndoStep();
  void EndUndoStep();
  bool UndoGroupOpen() const;
  void ClearUndoHistory();
  // keep false: the buffer keeps no history from now on (what it held is
  // dropped): edits cost no copies of lines, and there is nothing to undo.
  // For a program that edits a text once and stores it, such as a tool that
  // translates a document. keep true: steps are recorded again. Not while a
  // group is open.
  void SetUndoHistory(bool keep);
  bool KeepsUndoHistory() const { return keepsHistory_; }
  // What the history holds: steps (done and undone) and bytes.
  std::size_t UndoStepCount() const;
  std::size_t UndoHistoryBytes() const;
  // Test hook: other limits for every buffer; 0 puts one back to its default.
  static void SetUndoLimits(std::size_t maxSteps, std::size_t maxBytes);
  // Test hook: true makes every step compare all lines, as if no call knew
  // which lines it touches; the steps must come out the same.
  static void SetUndoStretchIgnored(bool ignored);

 private:
  // Records the changes made while it lives as one step (or part of the
  // open group). The lines before line `first` and the last `after` lines
  // are known to stay as they are (-1: nothing is known); only the others
  // are copied when the step begins.
  class UndoScope {
   public:
    UndoScope(CTextBuffer& buffer, textbuf::UndoKind kind, int first = -1, int after = -1);
    ~UndoScope();
    UndoScope(const UndoScope&) = delete;
    UndoScope& operator=(const UndoScope&) = delete;

   private:
    CTextBuffer& buffer_;
    bool active_;
  };
  void BeginStep(textbuf::UndoKind kind, int first, int after);
  void EndStep();
  void TakeSnapshot(int first, int after);
  // The `first` and `after` of a call that touches only the caret's line,
  // the selected lines and the line on each side of them.
  std::pair<int, int> NearCaretStretch() const;
  void ResetHistory();
  bool ApplyStep(bool undo);
  CaretPair HandleKeyUnrecorded(platform::Surface* surface, int code);
  std::unique_ptr<textbuf::UndoHistory> undo_;
  bool keepsHistory_ = true;

 private:
  void TypeByte(std::uint8_t b);
  bool InsertByte(std::uint8_t b);
  // InsertText's step for a run of characters at the end of the current
  // line: copies what fits and advances `p`; false when it placed nothing.
  bool AppendRun(const std::uint8_t*& p);
  void OverwriteByte(std::uint8_t b);
  bool SplitLine();
  void OpenLineBelow();
  void JoinNextLine();
  void DeleteChar();
  void BackspaceChar();
  void DeleteLine();

  TextLine* FirstLine() const;
  // The last column that the pane shows, at least in part.
  int LastShownColumn() const;
  TextLine* LineAt(int index) const;
  void FreeAllLines();
  void StartWithOneLine();
  void FillRange(int line, const char* text, int from, int to, platform::Colour ink,
                 platform::Colour paper);
  void FillSpaces(int line, int from, int to, platform::Colour ink, platform::Colour paper);
  void PaintString(int line, int column, const char* text, platform::Colour ink,
                   platform::Colour paper);
  void MoveToLine(TextLine* line, int index);
  CaretPair ClampPosition(CaretPair position) const;
  CaretPair RemoveSelectedText(bool keepEmptyLine);
  bool HasRoomFor(std::uint8_t b) const;
  void ReleaseLine(TextLine* line);
  // A line holding `length` bytes of `bytes` in a block of their size; null
  // when memory is exhausted.
  static TextLine* NewLine(const char* bytes, int length);
  // Gives `line` its full block before an edit that may lengthen it; returns
  // its writable bytes, or null ("memory is full !" shown) when memory is
  // exhausted and the line stays as it was.
  char* MakeFull(TextLine* line);
  // Writable bytes of `line` for an edit that only shortens it: zeroes from
  // `column` to the end of the capacity.
  char* CutAt(TextLine* line, int column);
  // Puts a line with a full block back into a block of its size (a line
  // kept from memory that ran out stays full).
  void ShrinkLine(TextLine* line);
  // When more than a few lines have full blocks, puts each back into a block
  // of its size. Called where an editing call ends, when no text pointer is
  // held.
  void ShrinkFullLines();

  // Used as the one line of the buffer when no line can be allocated, so
  // that `current` is never null; never freed. Its full block is
  // reserveText_.
  TextLine reserveLine_;
  char reserveText_[kLineBytes + 1];
  int fullLines_ = 0;  // lines of the list with a full block, reserveLine_ aside
  ReadReport lastRead_;
  int lineCount_ = 0;
};
