// Key processing: method selection, the codes of each method, candidates and
// deliveries.
#include <cstring>
#include <string>

#include "coding/code_tables.h"
#include "input/input_method.h"
#include "platform/code_page.h"

namespace {

// Labels drawn at column 0, five columns each, by method id.
const char* const kLabels[7] = {
    "\xC7\xF8\xCE\xBB:",  // 区位:
    "\xC6\xB4\xD2\xF4:",  // 拼音:
    "",                   // id 2 has no label
    "\xB8\x54\xC8\x3E:",  // QuDian
    "\xB5\x76\xB3\x62:",  // HanYin
    "\xD1\x44\xCA\x5B:",  // Roma
    "     ",              // ASCII
};
// Six columns, the same width as the marker below, so either one fills columns 5 to 10 exactly.
const char kSixSpaces[] = "      ";
const char kFullWidthMarker[] = "(\xC8\xAB\xBD\xC7)";  // (全角)

// A syllable code of up to six letters fills columns 5 to 10 and the list starts at 12; a Roma
// code of up to twenty fills 5 to 24 and its list starts at 26. One blank column stays between
// code and list.
constexpr int kCodeColumn = 5;
constexpr int kSyllableColumn = 12;
constexpr int kRomaColumn = 26;
constexpr int kSyllablePageBytes = 20;  // 10 candidates
constexpr int kRomaPageWords = 3;

bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}
bool IsSmallLetter(int c) {
  return c >= 'a' && c <= 'z';
}
// Capitals are accepted here, unlike in the syllable methods, and "-" counts as part of a
// spelling.
bool IsRomaLetter(int c) {
  return IsSmallLetter(c) || (c >= 'A' && c <= 'Z') || c == '-';
}

}  // namespace

// Without a window nothing changes, not even `method`. Otherwise a half-typed code and its list
// are dropped, since the next method would read `code` and candidateState by its own rules.
void CInputMethod::SelectMethod(int id) {
  if (window == nullptr || id < 0 || id > kMethodAscii) return;
  method = id;
  if (id == kMethodAscii) {
    window->Hide();
  } else {
    // Only Roma needs the wide window, because its list runs to column 81. The syllable lists end
    // at column 53, inside the 55 columns of the narrow one.
    window->ShowPlaced(id == kMethodRoma);
  }
  codeLength = 0;
  candidateState = 0;
  ClearFrom(kCodeColumn);
  SetColumn(0);
  PutString(kLabels[id]);
  if (id == kMethodPinYin || id == kMethodHanYin || id == kMethodRoma) {
    SetColumn(kCodeColumn);
    PutString(composing == 1 ? kSixSpaces : kFullWidthMarker);
  }
}

// Selection keys are tested first, so they work in the middle of a code, and they count as
// consumed even when SelectMethod does nothing. Other keys go to the current method's handler,
// whose result is returned.
int CInputMethod::ProcessKey(int c) {
  if ((c >= kKeyAltF1 && c <= kKeyAltF12) || c == kKeyCtrlF9) {
    switch (c) {
      case kKeyAltF1:
        SelectMethod(kMethodQuWei);
        break;
      case kKeyAltF1 + 1:
        SelectMethod(kMethodQuDian);
        break;
      case kKeyAltF1 + 2:
        SelectMethod(kMethodPinYin);
        break;
      case kKeyAltF1 + 3:
        SelectMethod(kMethodHanYin);
        break;
      case kKeyAltF1 + 6:
        SelectMethod(kMethodRoma);
        break;
      case kKeyCtrlF9:
        // Flips between 1 and 0. Selecting the same method again then redraws the marker and drops
        // any code in progress.
        composing = 1 - composing;
        SelectMethod(method);
        break;
      default:  // Alt+F5, F6, F8 to F12
        SelectMethod(kMethodAscii);
        break;
    }
    return 1;
  }
  switch (method) {
    case kMethodQuWei:
    case kMethodQuDian:
      return ProcessRowCell(c);
    case kMethodPinYin:
    case kMethodHanYin:
      if (composing == 0) return ProcessFullWidth(c);
      return ProcessSyllableKey(
          c, method == kMethodPinYin ? SyllableTable::kPinyin : SyllableTable::kHanyin);
    case kMethodRoma:
      if (composing == 0) return ProcessFullWidth(c);
      return ProcessRomaKey(c);
    case kMethodWbzx:
      return ProcessWbzxKey(c);
    default:  // ASCII
      return PassOn(c);
  }
}

// Four digits make a character: two for the row, two for the cell. For QuWei, 1601 gives row 16
// and cell 1, hence the bytes B0 A1.
int CInputMethod::ProcessRowCell(int c) {
  if (IsDigit(c)) {
    // After a delivery codeLength is 0 but the four digits stay on show; they are wiped only when
    // the next code begins.
    if (codeLength == 0) ClearFrom(kCodeColumn);
    SetColumn(codeLength + kCodeColumn);
    PutByte(static_cast<std::uint8_t>(c));
    code[codeLength] = static_cast<char>(c);
    ++codeLength;
    if (codeLength == 4) {
      codeLength = 0;
      const int row = 10 * (code[0] - '0') + (code[1] - '0');
      const int cell = 10 * (code[2] - '0') + (code[3] - '0');
      if (method == kMethodQuWei) {
        PostChar(static_cast<std::uint8_t>(0xA0 + row), static_cast<std::uint8_t>(0xA0 + cell));
      } else {
        // No range check: "0000" gives n = -95 and the bytes A0 20.
        const int n = 94 * (row - 1) + (cell - 1);
        // The position counts from zero with 94 cells to a row, so 1601 gives 94 * 15 + 0 = 1410.
        PostChar(static_cast<std::uint8_t>(JisPairOf(n).lead),
                 static_cast<std::uint8_t>(JisPairOf(n).trail));
      }
    }
    return 1;
  }
  if (c == kKeyBackspace) {
    // With no digits pending, which includes the moment after a delivery, Backspace belongs to the
    // editor.
    if (codeLength == 0) return PassOn(c);
    --codeLength;
    ClearFrom(codeLength + kCodeColumn);
    return 1;
  }
  if (c == kKeyEnter) {
    if (codeLength == 0) return PassOn(c);
    codeLength = 0;
    ClearFrom(kCodeColumn);
    return 1;
  }
  return PassOn(c);
}

// The last entry of the syllable table serves as the list of full-width forms, two bytes for each
// code from 32 on. "A" (65) is found 2 * 33 = 66 bytes after the start of that line. Roma has no
// syllable table of its own and uses the HanYin one.
int CInputMethod::ProcessFullWidth(int c) {
  if (c < 32 || c > 127) return PassOn(c);
  const bool pinyin = method == kMethodPinYin;
  const SyllableEntry* index = pinyin ? pinyinIndex : hanyinIndex;
  const int count = pinyin ? pinyinCount : hanyinCount;
  const std::uint8_t* image = pinyin ? pinyinImage : hanyinImage;
  if (count > 0 && image != nullptr) {
    const SyllableEntry& e = index[count - 1];
    const int o = e.first + 2 * (c - 32);
    if (o < e.last) PostChar(image[o], image[o + 1]);  // a short table offers nothing
  }
  return 1;
}

// candidateState drives this: in state 1 plain keys choose and page. A HanYin choice closes the
// list and returns to 0, while a PinYin choice moves to 2, where the list stays for Alt keys and
// plain typing reaches the editor.
int CInputMethod::ProcessSyllableKey(int c, SyllableTable which) {
  const bool hanyin = which == SyllableTable::kHanyin;
  SyllableFields f = Fields(which);
  // This refers to the entry found by an earlier key. FindSyllable can change the current entry,
  // but the branches that call it return at once, so the choosing and paging code below can rely
  // on `e`.
  const SyllableEntry& e = f.index[*f.current];

  if (c == kKeyEsc) {
    ClearFrom(kCodeColumn);
    codeLength = 0;
    candidateState = 0;
    return 1;
  }
  if (IsSmallLetter(c)) {
    if (candidateState == 2) {
      ClearFrom(kCodeColumn);
      codeLength = 0;
    }
    if (codeLength == kMaxSyllableCode) return 1;
    SetColumn(codeLength + kCodeColumn);
    PutByte(static_cast<std::uint8_t>(c));
    // The line shows the small letter, while `code` gets the capital for the comparison with the
    // table: "a" (97) is stored as 65.
    code[codeLength] = static_cast<char>(c - 32);
    ++codeLength;
    code[codeLength] = 0;
    candidateState = FindSyllable(which, code);
    return 1;
  }
  if (c == kKeyBackspace && candidateState != 2 && codeLength > 0) {
    --codeLength;
    if (codeLength == 0) {
      ClearFrom(kCodeColumn);
      candidateState = 0;
    } else {
      // Writing the space moves the column on by one, so it is set a second time to end up behind
      // the remaining letters.
      SetColumn(codeLength + kCodeColumn);
      PutByte(' ');
      SetColumn(codeLength + kCodeColumn);
      code[codeLength] = 0;
      candidateState = FindSyllable(which, code);
    }
    return 1;
  }

  // Choosing: plain keys while a list is on show, Alt+digits after a PinYin
  // choice.
  int choice = -1;
  // The digits must agree with the labels ShowSyllables draws: PinYin counts 0 to 9, HanYin 1 to 9
  // and then 0. Space takes the first candidate of the page.
  if (candidateState == 1 && (IsDigit(c) || c == ' ')) {
    if (c == ' ') {
      choice = 0;
    } else if (hanyin) {
      choice = c == '0' ? 9 : c - '1';  // labels 1 to 9, then 0
    } else {
      choice = c - '0';
    }
  } else if (!hanyin && candidateState == 2 && c >= kKeyAlt0 && c <= kKeyAlt9) {
    choice = c - kKeyAlt0;
  }
  if (choice >= 0) {
    // Since `last` is the offset of the final byte, `o < e.last` guarantees both bytes of the
    // character. With three candidates at 100 to 105, choice 2 gives 104 and is taken; choice 3
    // gives 106 and is swallowed without effect.
    const int o = *f.page + 2 * choice;
    if (o < e.last) {
      std::uint8_t* image = *f.image;
      // Delivery has to come before ReorderHanyin, which moves characters within the image and so
      // may leave a different one at offset `o`.
      PostChar(image[o], image[o + 1]);
      if (hanyin) {
        ReorderHanyin(*f.current, o);
        ClearFrom(kCodeColumn);
        codeLength = 0;
        candidateState = 0;
      } else {
        candidateState = 2;
      }
    }
    return 1;
  }

  const bool previous =
      (candidateState == 1 && c == ',') || (!hanyin && candidateState == 2 && c == kKeyAltComma);
  const bool next =
      (candidateState == 1 && c == '.') || (!hanyin && candidateState == 2 && c == kKeyAltPeriod);
  if (previous) {
    if (*f.page > e.first) {
      *f.page -= kSyllablePageBytes;
      // Paging after a PinYin choice goes back to state 1, so plain digits choose again.
      candidateState = 1;
      ShowSyllables(which);
    }
    return 1;
  }
  if (next) {
    // Another page exists only if a whole character starts there. With 25 candidates at offsets 0
    // to 49 the pages start at 0, 20 and 40, and 60 is refused.
    if (*f.page + kSyllablePageBytes < e.last) {
      *f.page += kSyllablePageBytes;
      candidateState = 1;
      ShowSyllables(which);
    }
    return 1;
  }

  // After a choice the remaining keys, Backspace and Enter among them, act on the editor's text
  // and not on the old code.
  if (candidateState == 2) return PassOn(c);
  if (c == kKeyEnter && codeLength > 0) {
    ClearFrom(kCodeColumn);
    candidateState = 0;
    codeLength = 0;
    return 1;
  }
  if (codeLength > 0) return 1;  // swallowed while a code is typed
  return PassOn(c);
}

// Follows the same three states as PinYin, but the list holds whole words, three to a page, and is
// rebuilt from the full spelling after each accepted letter or deletion.
int CInputMethod::ProcessRomaKey(int c) {
  if (c == kKeyEsc) {
    ClearFrom(kCodeColumn);
    codeLength = 0;
    candidateState = 0;
    return 1;
  }
  if (IsRomaLetter(c)) {
    if (candidateState == 2) {
      ClearFrom(kCodeColumn);
      codeLength = 0;
    }
    if (codeLength == kMaxRomaCode) return 1;
    SetColumn(codeLength + kCodeColumn);
    PutByte(static_cast<std::uint8_t>(c));
    // Case is kept as typed, because MatchRoma compares the bytes exactly.
    code[codeLength] = static_cast<char>(c);
    ++codeLength;
    code[codeLength] = 0;
    candidateState = ConvertRoma(code);
    return 1;
  }
  if (c == kKeyBackspace && candidateState != 2 && codeLength > 0) {
    --codeLength;
    if (codeLength == 0) {
      ClearFrom(kCodeColumn);
      SetColumn(kCodeColumn);
      candidateState = 0;
    } else {
      SetColumn(codeLength + kCodeColumn);
      PutByte(' ');
      SetColumn(codeLength + kCodeColumn);
      code[codeLength] = 0;
      candidateState = ConvertRoma(code);
    }
    return 1;
  }

  int choice = -1;
  // Labels start at 1, so "1" and space both give choice 0; after a choice Alt+1 (529) does the
  // same.
  if (candidateState == 1 && (c == ' ' || (c >= '1' && c <= '3'))) {
    choice = c == ' ' ? 0 : c - '1';
  } else if (candidateState == 2 && c >= kKeyAlt0 + 1 && c <= kKeyAlt0 + 3) {
    choice = c - (kKeyAlt0 + 1);
  }
  if (choice >= 0) {
    if (romaPage + choice < romaWordCount) {
      // PostKey joins lead and trail bytes again, so a double-byte character in the word goes out
      // through PostChar and single bytes go out alone.
      for (const char* b = romaWords[romaPage + choice]; *b != 0; ++b) {
        PostKey(static_cast<std::uint8_t>(*b));
      }
      candidateState = 2;
    }
    return 1;
  }

  const bool previous =
      (candidateState == 1 && c == ',') || (candidateState == 2 && c == kKeyAltComma);
  const bool next =
      (candidateState == 1 && c == '.') || (candidateState == 2 && c == kKeyAltPeriod);
  if (previous) {
    if (romaPage > 0) {
      romaPage -= kRomaPageWords;
      candidateState = 1;
      ShowRomaWords();
    }
    return 1;
  }
  if (next) {
    // romaPage moves in steps of three: with seven words the pages start at 0, 3 and 6.
    if (romaPage + kRomaPageWords < romaWordCount) {
      romaPage += kRomaPageWords;
      candidateState = 1;
      ShowRomaWords();
    }
    return 1;
  }

  if (candidateState == 2) return PassOn(c);
  if (c == kKeyEnter && codeLength > 0) {
    ClearFrom(kCodeColumn);
    candidateState = 0;
    codeLength = 0;
    return 1;
  }
  if (codeLength > 0) return 1;
  return PassOn(c);
}

// The wbzx method: "a" to "y" typed as capitals, up to four; the fourth
// letter, a space (padding the code to four with spaces) or "z" (the code as
// typed) looks the code up. One match is delivered at once; two to five are
// shown from column 12 as " 0X(CODE)" and chosen with "0" to "4" or space
// ("." and "," page by five lines); after a choice the list stays and Alt+0
// to Alt+4 choose again, and a letter begins a new code.
int CInputMethod::ProcessWbzxKey(int c) {
  // The sign says whether a choice has been made, the size how many lines are on show: -3 means
  // three lines, one already chosen.
  const int shown = candidateState > 0 ? candidateState : -candidateState;
  if (c == kKeyEsc) {
    ClearFrom(kCodeColumn);
    codeLength = 0;
    candidateState = 0;
    return 1;
  }
  if (c >= 'a' && c <= 'y') {
    if (candidateState != 0) {  // a list is on show: a new code begins
      ClearFrom(kCodeColumn);
      codeLength = 0;
      candidateState = 0;
    }
    // Reached when a four-letter code found nothing: more letters are swallowed until the code is
    // shortened or dropped.
    if (codeLength == 4) return 1;
    SetColumn(codeLength + kCodeColumn);
    PutByte(static_cast<std::uint8_t>(c));
    code[codeLength] = static_cast<char>(c - 32);
    ++codeLength;
    code[codeLength] = 0;
    if (codeLength == 4) candidateState = FindWbzx(4);
    return 1;
  }
  if (candidateState == 0 && codeLength > 0 && (c == ' ' || c == 'z')) {
    // "AB" and "z" search with length 2 and match any code beginning with AB. "AB" and space
    // search for the four bytes "AB  ", so only that exact code matches.
    int length = codeLength;
    if (c == ' ') {
      while (codeLength < 4) code[codeLength++] = ' ';
      code[codeLength] = 0;
      length = 4;
    }
    candidateState = FindWbzx(length);
    return 1;
  }
  if (c == kKeyBackspace && candidateState >= 0 && codeLength > 0) {
    while (codeLength > 0 && code[codeLength - 1] == ' ') --codeLength;  // the padding
    // Once the padding is gone one real letter is removed, so "AB  " becomes "A".
    if (codeLength > 0) --codeLength;
    code[codeLength] = 0;
    candidateState = 0;
    ClearFrom(codeLength + kCodeColumn);
    SetColumn(codeLength + kCodeColumn);
    return 1;
  }
  int choice = -1;
  if (candidateState > 0 && c == ' ') choice = 0;
  if (candidateState > 0 && c >= '0' && c <= '4') choice = c - '0';
  if (candidateState < 0 && c >= kKeyAlt0 && c <= kKeyAlt0 + 4) choice = c - kKeyAlt0;
  if (choice >= 0) {
    if (choice < shown) {
      PostChar(wbzxPage[choice].character[0], wbzxPage[choice].character[1]);
      candidateState = -shown;
    }
    return 1;
  }
  const bool previous =
      (candidateState > 0 && c == ',') || (candidateState < 0 && c == kKeyAltComma);
  const bool next = (candidateState > 0 && c == '.') || (candidateState < 0 && c == kKeyAltPeriod);
  if (previous || next) {
    const int to = wbzxCurrent + (next ? 5 : -5);
    // The target line must still match the bytes the list was found by. That length can be shorter
    // than four after "z", which is why it is remembered separately.
    if (to >= 0 && to < wbzxCount && std::memcmp(wbzxImage + 8 * to, code, wbzxMatchLength) == 0) {
      wbzxCurrent = to;
      // ShowWbzx is called directly, because FindWbzx would deliver the character by itself when a
      // page holds a single match.
      candidateState = ShowWbzx(wbzxMatchLength);
    }
    return 1;
  }
  if (candidateState < 0) return PassOn(c);
  if (c == kKeyEnter && codeLength > 0) {
    ClearFrom(kCodeColumn);
    codeLength = 0;
    candidateState = 0;
    return 1;
  }
  if (codeLength > 0) return 1;
  return PassOn(c);
}

int CInputMethod::FindWbzx(int length) {
  // The first line whose code is not below the typed code.
  int low = 0;
  int high = wbzxCount;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    // Only `length` bytes are compared, so the search stops at the first of several codes with the
    // same beginning. The table must be sorted by code.
    if (std::memcmp(wbzxImage + 8 * middle, code, length) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // When all codes are smaller this equals wbzxCount, and ShowWbzx then copies nothing and shows
  // no line.
  wbzxCurrent = low;
  const int found = ShowWbzx(length);
  if (found == 1) {
    PostChar(wbzxPage[0].character[0], wbzxPage[0].character[1]);
    // The state becomes that of one line already chosen, so Alt+0 delivers the character again.
    return -1;
  }
  return found;
}

int CInputMethod::ShowWbzx(int length) {
  wbzxMatchLength = length;
  std::memset(wbzxPage, 0, sizeof wbzxPage);
  // Keeps the copy inside the table near its end: with two lines left only two are copied and the
  // rest of wbzxPage stays zero.
  const int available = wbzxCount - wbzxCurrent < 5 ? wbzxCount - wbzxCurrent : 5;
  if (available > 0) std::memcpy(wbzxPage, wbzxImage + 8 * wbzxCurrent, 8 * available);
  SetColumn(kSyllableColumn);
  int shown = 0;
  for (int i = 0; i < 5; ++i) {
    const WbzxLine& line = wbzxPage[i];
    // `shown == i` holds only while all earlier lines matched, so the list ends at the first line
    // that does not. Each item takes ten columns, the same as the blanks that replace a missing
    // one.
    if (i < available && shown == i && std::memcmp(line.code, code, length) == 0) {
      PutByte(' ');
      PutByte(static_cast<std::uint8_t>('0' + i));
      PutByte(line.character[0]);
      PutByte(line.character[1]);
      PutByte('(');
      for (char b : line.code) PutByte(static_cast<std::uint8_t>(b));
      PutByte(')');
      ++shown;
    } else {
      PutString("          ");
    }
  }
  SetColumn(codeLength + kCodeColumn);
  return shown;
}

// Binary search for the exact syllable, which needs the index in strcmp order. An empty table
// makes `high` -1 and finds nothing. Without a match the current entry and page keep their old
// values, and the returned 0 tells the caller that no list is on show.
int CInputMethod::FindSyllable(SyllableTable which, const char* syllable) {
  SyllableFields f = Fields(which);
  int low = 0;
  int high = *f.count - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const int order = std::strcmp(syllable, f.index[middle].syllable);
    if (order == 0) {
      *f.current = middle;
      *f.page = f.index[middle].first;
      ShowSyllables(which);
      return 1;
    }
    if (order < 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  ClearFrom(kSyllableColumn);
  SetColumn(codeLength + kCodeColumn);
  return 0;
}

void CInputMethod::ShowSyllables(SyllableTable which) {
  SyllableFields f = Fields(which);
  const SyllableEntry& e = f.index[*f.current];
  const std::uint8_t* image = *f.image;
  const int page = *f.page;
  SetColumn(kSyllableColumn);
  int shown = 0;
  for (int i = 0; i < 10 && page + 2 * i < e.last; ++i) {
    // HanYin labels run 1 to 9 and then 0: (9 + 1) % 10 gives 0 for the tenth. ProcessSyllableKey
    // reverses this mapping.
    const int label = which == SyllableTable::kPinyin ? i : (i + 1) % 10;
    PutByte(static_cast<std::uint8_t>('0' + label));
    PutByte(image[page + 2 * i]);
    PutByte(image[page + 2 * i + 1]);
    PutByte(' ');
    ++shown;
  }
  // Blanks the unused places so that nothing of a longer list remains, and brings the page marks
  // to columns 52 and 53.
  for (int i = shown; i < 10; ++i) PutString("    ");
  PutByte(page > e.first ? '<' : ' ');
  PutByte(page + kSyllablePageBytes < e.last ? '>' : ' ');
  SetColumn(codeLength + kCodeColumn);
}

// The first entry that begins the text wins, not the longest. A spelling that is the start of
// another must therefore come after it in the table, or the longer one is never reached.
int CInputMethod::MatchRoma(const char* text) const {
  for (int i = 0; i < romaCount; ++i) {
    const std::size_t length = std::strlen(romaTable[i].roma);
    if (std::strncmp(text, romaTable[i].roma, length) == 0) return i;
  }
  return -1;
}

int CInputMethod::ConvertRoma(const char* text) {
  // The kana text goes into slot 0 as it grows; a text that would not fit a
  // slot counts as a part that cannot be converted.
  std::size_t p = 0;
  std::size_t length = 0;
  while (text[p] != 0) {
    const int i = MatchRoma(text + p);
    if (i < 0) break;
    const std::size_t kana = std::strlen(romaTable[i].kana);
    if (length + kana > kRomaWordBytes) break;
    std::memcpy(romaWords[0] + length, romaTable[i].kana, kana);
    length += kana;
    p += std::strlen(romaTable[i].roma);
  }
  // The whole text must convert. Slot 0 may hold an unfinished text by now, but the 0 returned
  // becomes candidateState, which keeps it from being chosen.
  if (text[p] != 0) {
    ClearFrom(kRomaColumn);
    return 0;
  }
  romaWords[0][length] = 0;
  // The kana text itself is the first candidate, so a converted spelling offers something even
  // when the dictionary has no word.
  romaWordCount = 1;

  const word_node* node = lookupWords != nullptr ? lookupWords(romaWords[0]) : nullptr;
  for (; node != nullptr && romaWordCount < kRomaWordSlots; node = node->next) {
    // A word that is not terminated within its field, or longer than a slot,
    // is not offered (cutting it could split a double-byte character).
    const std::size_t wordLength = strnlen(node->word, sizeof node->word);
    if (wordLength > kRomaWordBytes) continue;
    const std::string_view word(node->word, wordLength);
    bool repeated = false;
    // Slot 0 is compared too, so a dictionary word equal to the kana text is not listed twice.
    for (int k = 0; k < romaWordCount && !repeated; ++k) repeated = word == romaWords[k];
    if (repeated) continue;
    std::memcpy(romaWords[romaWordCount], word.data(), wordLength);
    romaWords[romaWordCount][wordLength] = 0;
    ++romaWordCount;
  }
  romaPage = 0;
  ShowRomaWords();
  return 1;
}

void CInputMethod::ShowRomaWords() {
  ClearFrom(kRomaColumn);
  int col = kRomaColumn;
  // Words start at columns 26, 44 and 62; the next would be 80, which ends the loop after
  // kRomaPageWords items. A label and colon leave 16 columns for a word.
  for (int i = 0; i < romaWordCount - romaPage && col < 80; ++i, col += 18) {
    SetColumn(col);
    PutByte(static_cast<std::uint8_t>('1' + i));
    PutByte(':');
    PutString(romaWords[romaPage + i]);
  }
  // The page marks are drawn after the words, so a long third word cannot cover them.
  SetColumn(80);
  PutByte(romaPage != 0 ? '<' : ' ');
  SetColumn(81);
  PutByte(romaWordCount - romaPage > kRomaPageWords ? '>' : ' ');
  SetColumn(codeLength + kCodeColumn);
}

void CInputMethod::PostKey(int c) {
  // A waiting lead byte is tested first because a trail byte can be below 0x80: B8 waits, and 54
  // completes the character.
  if (postLead != 0) {
    const std::uint8_t lead = postLead;
    postLead = 0;
    PostChar(lead, static_cast<std::uint8_t>(c));
    return;
  }
  if (c >= 0x80 && c <= 0xFF) {
    postLead = static_cast<std::uint8_t>(c);
    return;
  }
  // Single bytes below 0x80 and key codes above 0xFF, such as 513, go out directly as one message.
  if (poster != nullptr) poster->PostUserMessage(c);
}

void CInputMethod::PostChar(std::uint8_t lead, std::uint8_t trail) {
  if (poster == nullptr) return;
  poster->PostUserMessage(lead);
  poster->PostUserMessage(trail);
  // The pair has no terminating zero, so its length of 2 is passed along with it.
  const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  // Only what the conversion gives is posted: two bytes for a character
  // ("**" for an internal code that the tables give no GBK code), nothing
  // for a trail byte of 0, which ends the text.
  const std::string gbk = theCodeTables.ToExternal(std::string_view(pair, 2), kCodingGbk);
  for (std::size_t i = 0; i < gbk.size() && i < 2; ++i) {
    poster->PostCharMessage(static_cast<std::uint8_t>(gbk[i]));
  }
}

std::string CInputMethod::ResultStringBytes(std::u16string_view text) const {
  std::string bytes = platform::Utf16ToGbk(text);
  // Cutting at the zero byte comes before the conversion, so only the text in front of it is
  // converted.
  if (const std::size_t end = bytes.find('\0'); end != std::string::npos) bytes.resize(end);
  if (keyboardLanguage == 1) bytes = theCodeTables.ToInternal(bytes, kCodingGbk);
  return bytes;
}

// Bytes go straight to the poster without PostKey, so they neither wait for a trail byte nor
// produce the character messages that PostChar adds.
void CInputMethod::PostResultString(std::u16string_view text) {
  if (poster == nullptr) return;
  for (const char b : ResultStringBytes(text)) {
    poster->PostUserMessage(static_cast<std::uint8_t>(b));
  }
}
