// The line list of CTextBuffer and the reading and writing of text files.
#include "textbuf/text_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "coding/code_tables.h"
#include "coding/coding_settings.h"
#include "platform/message_box.h"
#include "textbuf/undo_history.h"

namespace {

int allocLineFailures = 0;
int fullBlockFailures = 0;
// Lines with full blocks that an editing call leaves as they are; more are
// put back into blocks of their size when the call ends.
constexpr int kFullLinesKept = 64;
std::size_t maxTextFileBytes = kMaxTextFileBytes;
std::size_t maxTextLines = kMaxTextLines;

constexpr std::string_view kMemoryFull = "memory is full !";
constexpr std::string_view kLinesTruncated = "Line(s) truncated !";
constexpr std::string_view kNotTextQuestion =
    "This file does not look like a text file: many of its bytes are control "
    "characters. Open it anyway?";
const std::string kFileTooLarge = "The file is too large to open: at most " +
                                  std::to_string(kMaxTextFileBytes >> 20) + " MB and " +
                                  std::to_string(kMaxTextLines) + " lines.";

// True when the test hook makes this allocation of a line fail.
bool TakeAllocFailure() {
  if (allocLineFailures == 0) return false;
  --allocLineFailures;
  return true;
}

}  // namespace

void SetTextFileLimits(std::size_t maxBytes, std::size_t maxLines) {
  maxTextFileBytes = maxBytes != 0 ? maxBytes : kMaxTextFileBytes;
  maxTextLines = maxLines != 0 ? maxLines : kMaxTextLines;
}

void SetAllocLineFailures(int count) {
  allocLineFailures = std::max(count, 0);
}

void SetFullBlockFailures(int count) {
  fullBlockFailures = std::max(count, 0);
}

CTextBuffer::CTextBuffer()
    : caretLine(0),
      caretColumn(0),
      leadByte(0),
      trailByte(0),
      bilingual(0),
      modified(0),
      current(nullptr),
      dc(nullptr),
      insertMode(1),
      caretMoved(0),
      hasSelection(0),
      selStartLine(0),
      selStartColumn(0),
      selEndLine(0),
      selEndColumn(0),
      topLine(0),
      leftColumn(0),
      pageColumns(0),
      pageLines(0) {
  std::memset(&reserveLine_, 0, sizeof reserveLine_);
  std::memset(reserveText_, 0, sizeof reserveText_);
  StartWithOneLine();
}

CTextBuffer::~CTextBuffer() {
  FreeAllLines();
}

TextLine* CTextBuffer::NewLine(const char* bytes, int length) {
  // The line and its string in one allocation of exactly that size, so that
  // a sanitizer sees every read past the string's terminator.
  void* block = std::malloc(sizeof(TextLine) + static_cast<std::size_t>(length) + 1);
  if (block == nullptr) return nullptr;
  auto* line = static_cast<TextLine*>(block);
  line->prev = nullptr;
  line->next = nullptr;
  line->records = nullptr;
  line->text_ = line->OwnBytes();
  line->capacity_ = length + 1;
  line->ownBytes_ = length + 1;
  if (length > 0) std::memcpy(line->text_, bytes, static_cast<std::size_t>(length));
  line->text_[length] = 0;
  return line;
}

TextLine* CTextBuffer::AllocLine(const char* source) {
  if (TakeAllocFailure()) return nullptr;
  const int length = source != nullptr ? static_cast<int>(strnlen(source, kLineBytes)) : 0;
  return NewLine(source, length);
}

char* CTextBuffer::MakeFull(TextLine* line) {
  if (line->Full()) return line->text_;
  char* block = nullptr;
  if (fullBlockFailures > 0) {
    --fullBlockFailures;
  } else {
    block = static_cast<char*>(std::calloc(1, kLineBytes + 1));
  }
  if (block == nullptr) {
    ShowMessage(kMemoryFull);
    return nullptr;
  }
  std::memcpy(block, line->text_, static_cast<std::size_t>(line->capacity_));
  if (line->text_ != line->OwnBytes()) std::free(line->text_);
  line->text_ = block;
  line->capacity_ = kLineBytes + 1;
  ++fullLines_;
  return block;
}

char* CTextBuffer::CutAt(TextLine* line, int column) {
  if (column < line->capacity_) {
    std::memset(line->text_ + column, 0, static_cast<std::size_t>(line->capacity_ - column));
  }
  return line->text_;
}

void CTextBuffer::ShrinkLine(TextLine* line) {
  if (line == &reserveLine_ || line->text_ == line->OwnBytes() || !line->Full()) return;
  const int size = static_cast<int>(std::strlen(line->text_)) + 1;
  char* to = line->OwnBytes();
  if (size > line->ownBytes_) {
    // Longer than the line's own bytes: a block of its size of its own.
    to = static_cast<char*>(std::malloc(static_cast<std::size_t>(size)));
    if (to == nullptr) return;  // stays full, which is only larger
  } else {
    std::memset(to + size, 0, static_cast<std::size_t>(line->ownBytes_ - size));
  }
  std::memcpy(to, line->text_, static_cast<std::size_t>(size));
  std::free(line->text_);
  line->text_ = to;
  line->capacity_ = to == line->OwnBytes() ? line->ownBytes_ : size;
  --fullLines_;
}

void CTextBuffer::ShrinkFullLines() {
  if (fullLines_ <= kFullLinesKept || UndoGroupOpen()) return;
  for (TextLine* line = FirstLine(); line != nullptr && fullLines_ > 0; line = line->next) {
    ShrinkLine(line);
  }
}

void CTextBuffer::ReleaseLine(TextLine* line) {
  std::free(line->records);
  line->records = nullptr;
  if (line == &reserveLine_) return;
  if (line->text_ != line->OwnBytes()) {
    if (line->Full()) --fullLines_;
    std::free(line->text_);
  }
  std::free(line);
}

void CTextBuffer::FreeLines(TextLine** link, int count) {
  for (int i = 0; i < count && *link != nullptr; ++i) {
    TextLine* line = *link;
    // A line of the list is the current one or has a neighbour; a line that
    // was never linked has neither.
    if (line == current || line->prev != nullptr || line->next != nullptr) --lineCount_;
    *link = line->next;
    ReleaseLine(line);
  }
}

TextLine* CTextBuffer::FirstLine() const {
  TextLine* line = current;
  while (line->prev != nullptr) line = line->prev;
  return line;
}

TextLine* CTextBuffer::LineAt(int index) const {
  if (index < 0) return nullptr;
  TextLine* line = current;
  int at = caretLine;
  while (line != nullptr && at < index) {
    line = line->next;
    ++at;
  }
  while (line != nullptr && at > index) {
    line = line->prev;
    --at;
  }
  return line;
}

void CTextBuffer::FreeAllLines() {
  TextLine* line = FirstLine();
  while (line != nullptr) {
    TextLine* next = line->next;
    ReleaseLine(line);
    line = next;
  }
  current = nullptr;
  lineCount_ = 0;
  fullLines_ = 0;
}

// Makes the list one empty line. When no line can be allocated the reserve
// line takes its place, so that the buffer stays valid.
void CTextBuffer::StartWithOneLine() {
  TextLine* line = AllocLine();
  if (line == nullptr) {
    std::memset(&reserveLine_, 0, sizeof reserveLine_);
    std::memset(reserveText_, 0, sizeof reserveText_);
    reserveLine_.text_ = reserveText_;
    reserveLine_.capacity_ = kLineBytes + 1;
    line = &reserveLine_;
    ShowMessage(kMemoryFull);
  }
  current = line;
  lineCount_ = 1;
  caretLine = 0;
  caretColumn = 0;
}

const char* CTextBuffer::LineText(int index) const {
  TextLine* line = LineAt(index);
  return line != nullptr ? line->Text() : nullptr;
}

std::vector<std::string> CTextBuffer::LineTexts() const {
  std::vector<std::string> texts;
  for (TextLine* line = FirstLine(); line != nullptr; line = line->next)
    texts.emplace_back(line->Text());
  return texts;
}

void CTextBuffer::GetCurrentLine(std::string& out) const {
  out.assign(current->Text());
}

void CTextBuffer::GetTextFromCurrent(std::string& out) const {
  out.clear();
  for (TextLine* line = current; line != nullptr; line = line->next) {
    if (line != current) out.append("\r\n");
    out.append(line->Text());
  }
}

void CTextBuffer::ShowMessage(std::string_view text) {
  platform::ShowMessageBox(text);
}

CaretPair CTextBuffer::ClearAll() {
  UndoScope undoScope(*this, textbuf::UndoKind::kEdit);
  FreeAllLines();
  StartWithOneLine();
  caretLine = 0;
  caretColumn = 0;
  leadByte = 0;
  caretMoved = 0;
  hasSelection = 0;
  topLine = 0;
  leftColumn = 0;
  modified = 1;
  return Caret();
}

namespace {

// Removes the zero bytes (or, for UTF-16, the zero units) of `text` in
// place; returns how many bytes were removed.
std::size_t RemoveZeros(char* text, std::size_t& length, bool wide) {
  const std::size_t unit = wide ? 2 : 1;
  const std::size_t end = length / unit * unit;
  std::size_t to = 0;
  for (std::size_t from = 0; from < end; from += unit) {
    const bool zero = text[from] == 0 && (!wide || text[from + 1] == 0);
    if (zero) continue;
    if (to != from) std::memcpy(text + to, text + from, unit);
    to += unit;
  }
  // An odd byte at the end of UTF-16 data stays as it was.
  if (end < length) text[to++] = text[end];
  const std::size_t removed = length - to;
  length = to;
  return removed;
}

// True when `text` is plainly not text: at least 16 and more than a
// twentieth of its characters are control characters other than tab, line
// feed, form feed, carriage return and escape (zeros included). Programs
// and libraries have a third or more, compressed data and images a tenth;
// text has next to none.
bool PlainlyNotText(const unsigned char* text, std::size_t length, bool wide) {
  const std::size_t unit = wide ? 2 : 1;
  const std::size_t count = length / unit;
  if (count == 0) return false;
  std::size_t control = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned c = wide ? (text[2 * i] | (text[2 * i + 1] << 8)) : text[i];
    const bool isControl =
        (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != 0x1B) || c == 0x7F;
    if (isControl) ++control;
  }
  return control >= 16 && control * 20 > count;
}

}  // namespace

bool CTextBuffer::ReadText(platform::ByteSource& source, int convert) {
  // A read replaces the text (or its records) as a whole: the history
  // starts afresh from what was read.
  struct HistoryReset {
    CTextBuffer& buffer;
    ~HistoryReset() { buffer.ResetHistory(); }
  } historyReset{*this};
  // Reading fills a fresh buffer: start from one empty line whatever was here.
  if (current->next != nullptr || current->prev != nullptr || current->Text()[0] != 0) {
    FreeAllLines();
    StartWithOneLine();
  }
  caretLine = 0;
  caretColumn = 0;
  hasSelection = 0;
  leadByte = 0;
  modified = 0;  // while reading: the mark of a line that was too long
  lastRead_ = ReadReport{};

  const std::size_t length = source.Length();
  if (length > maxTextFileBytes) {
    lastRead_.tooLarge = true;
    ShowMessage(kFileTooLarge);
    return false;
  }
  // The whole file in one block, two zero bytes after it: the data ends with
  // a zero byte and, for UTF-16, with a zero unit.
  char* block = static_cast<char*>(std::malloc(length + 2));
  if (block == nullptr) {
    ShowMessage(kMemoryFull);
    return false;
  }
  std::size_t got = 0;
  while (got < length) {
    std::size_t n = source.Read(block + got, length - got);
    if (n == 0) break;
    got += n;
  }
  const bool complete = got == length;

  std::size_t skip = 0;
  bool mark = false;
  const auto* raw = reinterpret_cast<const unsigned char*>(block);
  if (convert == 1) {
    if (got >= 2 && raw[0] == 0xFF && raw[1] == 0xFE) {
      fileCoding = kCodingUnicode;
      skip = 2;
      mark = true;
    } else if (got >= 3 && raw[0] == 0xEF && raw[1] == 0xBB && raw[2] == 0xBF) {
      fileCoding = kCodingUtf8;
      skip = 3;
      mark = true;
    }
  }
  const bool converting = convert == 1 && (mark || fileCoding != kCodingKjdd);
  const bool wide = converting && fileCoding == kCodingUnicode;
  // A file that is plainly not text is opened only when the user says so.
  if (convert == 1 && PlainlyNotText(raw + skip, got - skip, wide)) {
    lastRead_.notText = true;
    if (platform::AskMessageBox(kNotTextQuestion, "Tavo", platform::MessageButtons::kYesNo) !=
        platform::MessageAnswer::kYes) {
      lastRead_.declined = true;
      std::free(block);
      return false;
    }
  }
  // The internal code holds no zero byte: zeros are dropped and the text
  // after them is kept.
  std::size_t textLength = got - skip;
  lastRead_.zeroBytes = RemoveZeros(block + skip, textLength, wide);
  block[skip + textLength] = 0;
  block[skip + textLength + 1] = 0;

  // The text is converted a piece at a time and each piece split into lines
  // as it arrives, filling the current line first; a piece ends at a line
  // feed. A line break opens the next line only when a byte follows it.
  constexpr std::size_t kReadPiece = std::size_t{1} << 20;
  std::string_view rest(block + skip, textLength);
  std::string piece;
  // A line is gathered in `bytes` and given a block of its size when it is
  // complete: the first replaces the empty current line, the others follow
  // the last line.
  char bytes[kLineBytes];
  TextLine* line = current;
  int fill = 0;
  bool pending = true;  // `bytes` holds the line after `line` (the first: current)
  std::size_t lines = 1;
  bool truncated = false;
  bool outOfMemory = false;
  bool lineBreak = false;  // a line ended; the next byte starts a new one
  auto completeLine = [&] {
    pending = false;
    TextLine* done = NewLine(bytes, fill);
    if (done == nullptr) return false;
    if (lines == 1) {
      ReleaseLine(current);
      current = done;
    } else {
      done->prev = line;
      line->next = done;
      ++lineCount_;
    }
    line = done;
    return true;
  };
  while (!rest.empty() && !outOfMemory && !lastRead_.tooLarge) {
    std::string_view text = rest;
    if (converting) {
      std::size_t consumed = rest.size();
      try {
        piece = theCodeTables.ToInternalPiece(rest, fileCoding, kReadPiece, consumed);
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
        break;
      }
      text = piece;
      rest.remove_prefix(consumed);
    } else {
      rest = {};
    }
    // `p` ends at its first zero byte, which is the end of the piece.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    while (*p != 0) {
      if (lineBreak) {
        if (lines + 1 > maxTextLines) {
          lastRead_.tooLarge = true;
          break;
        }
        if (!completeLine() || TakeAllocFailure()) {
          outOfMemory = true;
          break;
        }
        ++lines;
        pending = true;
        fill = 0;
        lineBreak = false;
      }
      const unsigned char b = *p;
      if (b >= 0x80 && p[1] == 0) {
        // A lead byte without its trail byte at the end of the data is
        // dropped, also where it would have started a new line.
        ++p;
      } else if (b == '\r' || b == '\n') {
        ++p;
        if (b == '\r' && *p == '\n') ++p;
        lineBreak = true;
      } else if (fill == kLineBytes) {
        truncated = true;  // the byte starts the next line
        lineBreak = true;
      } else if (b == '\t') {
        const int to = std::min(fill / 8 * 8 + 8, kLineBytes);
        std::memset(bytes + fill, ' ', to - fill);
        fill = to;
        ++p;
      } else if (b >= 0x80) {
        if (fill == kLineBytes - 1) {
          truncated = true;
          lineBreak = true;
        } else {
          bytes[fill] = static_cast<char>(b);
          bytes[fill + 1] = static_cast<char>(p[1]);
          fill += 2;
          p += 2;
        }
      } else {
        bytes[fill++] = static_cast<char>(b);
        ++p;
      }
    }
  }
  if (pending && !completeLine()) outOfMemory = true;
  std::free(block);

  if (outOfMemory) ShowMessage(kMemoryFull);
  if (lastRead_.tooLarge) {
    // Not opened: a part of the text must not pass for the whole.
    FreeAllLines();
    StartWithOneLine();
    ShowMessage(kFileTooLarge);
    return false;
  }
  if (truncated) {
    ShowMessage(kLinesTruncated);
    modified = 1;
  }
  if (lastRead_.zeroBytes > 0) {
    ShowMessage(std::to_string(lastRead_.zeroBytes) + " zero bytes were removed");
    // What is in the buffer is no longer what is in the file.
    modified = 1;
  }
  return complete && !outOfMemory;
}

bool CTextBuffer::WriteText(platform::ByteSink& sink, int convert) {
  const std::int32_t coding = convert == 1 ? fileCoding : kCodingKjdd;
  std::string out;
  bool ok = true;
  if (coding == kCodingUnicode) out.append("\xFF\xFE", 2);
  if (coding == kCodingUtf8) out.append("\xEF\xBB\xBF", 3);
  constexpr std::size_t kChunk = 1 << 16;
  for (TextLine* line = FirstLine(); line != nullptr; line = line->next) {
    if (coding != kCodingKjdd) {
      out.append(theCodeTables.ToExternal(line->Text(), coding));
      if (coding == kCodingUnicode) {
        out.append("\r\0\n\0", 4);
      } else {
        out.append("\r\n", 2);
      }
    } else {
      out.append(line->Text());
      out.append("\r\n", 2);
    }
    if (out.size() >= kChunk) {
      ok = sink.Write(out) && ok;
      out.clear();
    }
  }
  ok = sink.Write(out) && ok;
  if (ok) modified = 0;
  return ok;
}
