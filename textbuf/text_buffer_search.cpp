// Forward search, replace-all and sentence splitting of CTextBuffer.
#include <cstring>
#include <string_view>

#include "textbuf/text_buffer.h"

namespace {

int Length(const char* text) {
  return static_cast<int>(strnlen(text, kLineBytes));
}

bool IsLead(char c) {
  return static_cast<std::uint8_t>(c) >= 0x80;
}

// The sentence marks, double-byte characters of the internal code. `at`
// is read no further than its terminator.
bool IsSentenceMark(const char* at) {
  if (static_cast<std::uint8_t>(at[0]) != 0xA1) return false;
  const auto trail = static_cast<std::uint8_t>(at[1]);
  return trail == 0x31 || trail == 0x30 || trail == 0x2A;
}

// A closing bracket or quote, which stays with the sentence mark before it:
// the JIS closers ’ ” ） 〕 ］ ｝ 〉 》 」 』 】 (row 1, cells 39 to 59, odd) and
// the single-byte ) ] " '. Returns its length in bytes, or 0.
int CloserLength(const char* at) {
  const auto lead = static_cast<std::uint8_t>(at[0]);
  if (lead == 0xA1) {
    const auto trail = static_cast<std::uint8_t>(at[1]);
    const int n = trail - 0x28;  // row 1: n = cell - 1
    return n >= 38 && n <= 58 && n % 2 == 0 ? 2 : 0;
  }
  return lead == ')' || lead == ']' || lead == '"' || lead == '\'' ? 1 : 0;
}

bool IsAsciiLetterOrDigit(std::uint8_t b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// The single-byte character that ends just before `column` of `text` (not
// the trail byte of a double-byte one), or 0 when there is none.
std::uint8_t SingleByteBefore(const char* text, int column) {
  int last = -1;
  for (int i = 0; i < column;) {
    last = i;
    i += IsLead(text[i]) && text[i + 1] != 0 ? 2 : 1;
  }
  return last == column - 1 && last >= 0 ? static_cast<std::uint8_t>(text[last]) : 0;
}

// The first byte above 0x20 at or after `column`, or 0 at the line's end.
std::uint8_t FirstAfterBlanks(const char* text, int column) {
  while (column < kLineBytes && text[column] != 0 &&
         static_cast<std::uint8_t>(text[column]) <= 0x20) {
    ++column;
  }
  return column < kLineBytes ? static_cast<std::uint8_t>(text[column]) : 0;
}

// Whether blanks (or a line break) between the single-byte characters
// `before` and `after` leave one space: between two visible single-byte
// characters of which one is a letter or digit ("see the", "index. Next",
// "Tavo 2.0"). Beside a double-byte character every blank goes.
bool KeepsOneSpace(std::uint8_t before, std::uint8_t after) {
  const auto visible = [](std::uint8_t b) { return b > 0x20 && b < 0x7F; };
  return visible(before) && visible(after) &&
         (IsAsciiLetterOrDigit(before) || IsAsciiLetterOrDigit(after));
}

// The first match of `pattern` in `text` that starts and ends on character
// boundaries, at or after `from` (itself a boundary), or -1. A match never
// goes past the line's end.
int FindInLine(const char* text, int from, std::string_view pattern) {
  const int length = Length(text);
  int boundary = from;  // a character boundary at or before every candidate
  int at = from;
  while (true) {
    if (length - at < static_cast<int>(pattern.size())) return -1;
    // Candidates by the pattern's first byte, then the whole comparison.
    const char* last = text + length - pattern.size();
    const char* hit = text + at;
    while ((hit = static_cast<const char*>(std::memchr(hit, pattern[0], last - hit + 1))) !=
               nullptr &&
           std::memcmp(hit, pattern.data(), pattern.size()) != 0) {
      if (hit == last) {
        hit = nullptr;
        break;
      }
      ++hit;
    }
    if (hit == nullptr) return -1;
    const int candidate = static_cast<int>(hit - text);
    while (boundary < candidate) boundary += IsLead(text[boundary]) ? 2 : 1;
    if (boundary == candidate) {
      // The match must also end on a boundary: a pattern that ends in a lone
      // lead byte never matches half a character.
      const int end = candidate + static_cast<int>(pattern.size());
      int after = candidate;
      while (after < end) after += IsLead(text[after]) ? 2 : 1;
      if (after == end) return candidate;
      at = candidate + (IsLead(text[candidate]) ? 2 : 1);
      boundary = at;
      continue;
    }
    at = boundary;  // the candidate began inside a double-byte character
  }
}

}  // namespace

CaretPair CTextBuffer::FindNext(platform::Surface* surface, const char* pattern) {
  dc = surface;
  if (pattern == nullptr || pattern[0] == 0) return Caret();
  if (hasSelection == 1) ClearSelection(dc);
  const std::string_view wanted(pattern);
  TextLine* line = current;
  int index = caretLine;
  int from = std::min(caretColumn, Length(line->Text()));
  while (line != nullptr) {
    if (line->next != nullptr) __builtin_prefetch(line->next->Text());
    const int at = wanted.size() <= static_cast<std::size_t>(kLineBytes)
                       ? FindInLine(line->Text(), from, wanted)
                       : -1;
    if (at >= 0) {
      if (line != current) {
        // As a caret move does: the line left loses the band.
        if (bilingual == 1) DrawPlainLine(caretLine, current->Text());
        ShrinkLine(current);
      }
      current = line;
      caretLine = index;
      const int end = at + static_cast<int>(wanted.size());
      caretColumn = end;
      SetSelection(dc, {index, at}, {index, end});
      return Caret();
    }
    line = line->next;
    ++index;
    from = 0;
  }
  return Caret();
}

CaretPair CTextBuffer::ReplaceAll(platform::Surface* surface, const char* pattern,
                                  const char* replacement) {
  UndoScope undoScope(*this, textbuf::UndoKind::kEdit);
  dc = surface;
  if (pattern == nullptr || pattern[0] == 0) return Caret();
  CaretPair remembered = Caret();
  // Each step gets the caller's surface: a match's selection repaints the
  // window at once, and that paint leaves its own short-lived surface in dc.
  while (true) {
    const CaretPair found = FindNext(surface, pattern);
    if (found == remembered) break;
    remembered = InsertText(surface, replacement);
  }
  return Caret();
}

CaretPair CTextBuffer::SplitSentences(platform::Surface* surface) {
  UndoScope undoScope(*this, textbuf::UndoKind::kEdit);
  dc = surface;
  TextHome();
  while (true) {
    // Read-only: blanks are changed through the line's own bytes, and an
    // edit that lengthens the line gives it a full block first.
    const char* text = current->Text();
    bool mark = false;
    while (text[caretColumn] != 0) {
      if (IsSentenceMark(text + caretColumn)) {
        mark = true;
        break;
      }
      const auto b = static_cast<std::uint8_t>(text[caretColumn]);
      if (b > 0x20) {
        // Whole characters: a trail byte never starts a mark.
        caretColumn += IsLead(text[caretColumn]) && text[caretColumn + 1] != 0 ? 2 : 1;
      } else if (KeepsOneSpace(SingleByteBefore(text, caretColumn),
                               FirstAfterBlanks(text, caretColumn))) {
        // Between two single-byte words one space stays ("see the index").
        if (b != ' ') {
          current->text_[caretColumn] = ' ';
          DrawCell(caretLine, caretColumn, ' ');
        }
        ++caretColumn;
      } else {
        DeleteChar();  // spaces and control bytes disappear; the caret stays
        text = current->Text();
      }
    }
    if (mark) {
      caretColumn += 2;
      // Closing brackets and quotes end the sentence with its mark.
      while (caretColumn < kLineBytes) {
        const int closer = CloserLength(text + caretColumn);
        if (closer == 0) break;
        caretColumn += closer;
      }
      if (caretColumn < kLineBytes && text[caretColumn] != 0) {
        SplitLine();
        continue;
      }
      if (current->next == nullptr) break;
      ShrinkLine(current);
      current = current->next;
      ++caretLine;
      caretColumn = 0;
      continue;
    }
    TextLine* next = current->next;
    if (next == nullptr) break;
    const auto first = static_cast<std::uint8_t>(next->Text()[0]);
    const int length = Length(text);
    // Single-byte words on both sides of the break keep a space between them.
    const bool space = KeepsOneSpace(SingleByteBefore(text, length), first);
    const int room = length + (space ? 1 : 0);
    const bool fits = room < kLineBytes && (first < 0x80 || room < kLineBytes - 1);
    if (first != ' ' && first != 0 && fits) {
      if (space) {
        char* bytes = MakeFull(current);
        if (bytes == nullptr) break;
        bytes[length] = ' ';
        DrawCell(caretLine, length, ' ');
        caretColumn = length + 1;
        modified = 1;
      }
      DeleteChar();  // at the line's end: joins as much of the next line as fits
      continue;
    }
    ShrinkLine(current);
    current = next;
    ++caretLine;
    caretColumn = 0;
  }
  TextHome();
  return Caret();
}
