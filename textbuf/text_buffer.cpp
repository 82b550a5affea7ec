// The line list of CTextBuffer and the reading and writing of text files.
#include "textbuf/text_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "coding/code_tables.h"
#include "coding/coding_settings.h"
#include "platform/message_box.h"
#include "textbuf/line_pool.h"

namespace {

int allocLineFailures = 0;

constexpr std::string_view kMemoryFull = "memory is full !";
constexpr std::string_view kLinesTruncated = "Line(s) truncated !";

}  // namespace

void SetAllocLineFailures(int count) {
  allocLineFailures = std::max(count, 0);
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
  StartWithOneLine();
}

CTextBuffer::~CTextBuffer() {
  FreeAllLines();
}

TextLine* CTextBuffer::AllocLine(const char* source) {
  if (allocLineFailures > 0) {
    --allocLineFailures;
    return nullptr;
  }
  static_assert(sizeof(TextLine) <= textbuf::kLinePoolBlockSize);
  auto* line = static_cast<TextLine*>(textbuf::AllocateLineBlock(sizeof(TextLine)));
  if (line == nullptr) return nullptr;
  if (source != nullptr) std::memcpy(line->text, source, strnlen(source, kLineBytes));
  return line;
}

void CTextBuffer::ReleaseLine(TextLine* line) {
  std::free(line->records);
  line->records = nullptr;
  if (line != &reserveLine_) textbuf::FreeLineBlock(line);
}

void CTextBuffer::FreeLines(TextLine** link, int count) {
  for (int i = 0; i < count && *link != nullptr; ++i) {
    TextLine* line = *link;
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
}

// Makes the list one empty line. When no line can be allocated the reserve
// line takes its place, so that the buffer stays valid.
void CTextBuffer::StartWithOneLine() {
  TextLine* line = AllocLine();
  if (line == nullptr) {
    std::memset(&reserveLine_, 0, sizeof reserveLine_);
    line = &reserveLine_;
    ShowMessage(kMemoryFull);
  }
  current = line;
  caretLine = 0;
  caretColumn = 0;
}

int CTextBuffer::LineCount() const {
  int count = 0;
  for (TextLine* line = FirstLine(); line != nullptr; line = line->next) ++count;
  return count;
}

const char* CTextBuffer::LineText(int index) const {
  TextLine* line = LineAt(index);
  return line != nullptr ? line->text : nullptr;
}

std::vector<std::string> CTextBuffer::LineTexts() const {
  std::vector<std::string> texts;
  for (TextLine* line = FirstLine(); line != nullptr; line = line->next) texts.emplace_back(line->text);
  return texts;
}

void CTextBuffer::GetCurrentLine(std::string& out) const {
  out.assign(current->text);
}

void CTextBuffer::GetTextFromCurrent(std::string& out) const {
  out.clear();
  for (TextLine* line = current; line != nullptr; line = line->next) {
    if (line != current) out.append("\r\n");
    out.append(line->text);
  }
}

void CTextBuffer::ShowMessage(std::string_view text) {
  platform::ShowMessageBox(text);
}

CaretPair CTextBuffer::ClearAll() {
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

bool CTextBuffer::ReadText(platform::ByteSource& source, int convert) {
  // Reading fills a fresh buffer: start from one empty line whatever was here.
  if (current->next != nullptr || current->prev != nullptr || current->text[0] != 0) {
    FreeAllLines();
    StartWithOneLine();
  }
  caretLine = 0;
  caretColumn = 0;
  hasSelection = 0;
  leadByte = 0;
  modified = 0;  // while reading: the mark of a line that was too long

  // The whole file in one block, two zero bytes after it: the data ends with
  // a zero byte and, for UTF-16, with a zero unit.
  const std::size_t length = source.Length();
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
  block[got] = 0;
  block[got + 1] = 0;

  std::string converted;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(block);
  if (convert == 1) {
    std::size_t skip = 0;
    bool mark = false;
    if (got >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
      fileCoding = kCodingUnicode;
      skip = 2;
      mark = true;
    } else if (got >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
      fileCoding = kCodingUtf8;
      skip = 3;
      mark = true;
    }
    if (mark || fileCoding != kCodingKjdd) {
      try {
        converted =
            theCodeTables.ToInternal(std::string_view(block + skip, got - skip), fileCoding);
      } catch (const std::bad_alloc&) {
        std::free(block);
        ShowMessage(kMemoryFull);
        return false;
      }
      std::free(block);
      block = nullptr;
      p = reinterpret_cast<const unsigned char*>(converted.c_str());
    }
  }

  // Split into lines, filling the current line first. `p` ends at its first
  // zero byte; nothing after that zero is ever read.
  TextLine* line = current;
  int fill = 0;
  bool truncated = false;
  bool outOfMemory = false;
  while (*p != 0) {
    const unsigned char b = *p;
    bool ended = false;
    if (b >= 0x80 && p[1] == 0) {
      // A lead byte without its trail byte at the end of the data is dropped,
      // also where it would have started a new line.
      ++p;
    } else if (b == '\r' || b == '\n') {
      ++p;
      if (b == '\r' && *p == '\n') ++p;
      ended = true;
    } else if (fill == kLineBytes) {
      truncated = true;  // the byte starts the next line
      ended = true;
    } else if (b == '\t') {
      const int to = std::min(fill / 8 * 8 + 8, kLineBytes);
      std::memset(line->text + fill, ' ', to - fill);
      fill = to;
      ++p;
    } else if (b >= 0x80) {
      if (fill == kLineBytes - 1) {
        truncated = true;
        ended = true;
      } else {
        line->text[fill] = static_cast<char>(b);
        line->text[fill + 1] = static_cast<char>(p[1]);
        fill += 2;
        p += 2;
      }
    } else {
      line->text[fill++] = static_cast<char>(b);
      ++p;
    }
    if (ended && *p != 0) {
      TextLine* next = AllocLine();
      if (next == nullptr) {
        outOfMemory = true;
        break;
      }
      next->prev = line;
      line->next = next;
      line = next;
      fill = 0;
    }
  }
  std::free(block);

  if (outOfMemory) ShowMessage(kMemoryFull);
  if (truncated) {
    ShowMessage(kLinesTruncated);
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
      out.append(theCodeTables.ToExternal(line->text, coding));
      if (coding == kCodingUnicode) {
        out.append("\r\0\n\0", 4);
      } else {
        out.append("\r\n", 2);
      }
    } else {
      out.append(line->text);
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
