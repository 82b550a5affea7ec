// The invariants of a text buffer's line list, checked by the tests and the
// fuzz targets.
#pragma once

#include <string>

#include "textbuf/text_buffer.h"

namespace textbuf_test {

// Checks the invariants of the line list; returns "" or what is broken.
inline std::string CheckInvariants(const CTextBuffer& b) {
  if (b.current == nullptr) return "current is null";
  int index = 0;
  const TextLine* first = b.current;
  while (first->prev != nullptr) {
    if (first->prev->next != first) return "prev/next links disagree";
    first = first->prev;
    ++index;
  }
  if (index != b.caretLine) return "caretLine is not the index of current";
  int count = 0;
  for (const TextLine* line = first; line != nullptr; line = line->next) {
    ++count;
    if (line->next != nullptr && line->next->prev != line) return "next/prev links disagree";
    // The line's storage: the string and its terminator lie within the
    // capacity, every byte after the string there is zero, and every column
    // up to 1024 reads as zero after it.
    const int capacity = line->Capacity();
    if (capacity < 1 || capacity > kLineBytes + 1) return "capacity outside 1 .. 1025";
    const char* bytes = line->Text();
    int length = 0;
    while (length < capacity && bytes[length] != 0) ++length;
    if (length == capacity) return "no terminator within the capacity";
    if (length > kLineBytes) return "line longer than 1024 bytes";
    for (int i = length; i < capacity; ++i) {
      if (bytes[i] != 0) return "non-zero byte after a line's end";
    }
    for (int i = 0; i <= kLineBytes; ++i) {
      if (line->At(i) != (i < length ? bytes[i] : 0)) return "At() disagrees with the string";
    }
  }
  if (count != b.LineCount()) return "LineCount is not the number of lines";
  const char* text = b.current->Text();
  int length = 0;
  while (length < kLineBytes && text[length] != 0) ++length;
  if (b.caretColumn < 0 || b.caretColumn > length) return "caret outside its line";
  int at = 0;
  while (at < b.caretColumn) at += static_cast<unsigned char>(text[at]) >= 0x80 ? 2 : 1;
  if (at != b.caretColumn) return "caret inside a double-byte character";
  if (b.hasSelection == 1) {
    if (b.selStartLine > b.selEndLine ||
        (b.selStartLine == b.selEndLine && b.selStartColumn >= b.selEndColumn)) {
      return "selection empty or reversed";
    }
  }
  return "";
}

}  // namespace textbuf_test
