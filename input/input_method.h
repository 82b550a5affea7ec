// The built-in input methods: their four tables, the state of the code being
// composed, key processing and the composition line.
//
// Tables (files of IME&Fonts/ in the installation directory; formats in
// data/ime/input-tables.md):
//   pinyin  Chinese characters by syllable    } syllable tables, masked
//   hanyin  Japanese characters by syllable   }
//   wbzx    characters by four-letter code, 8-byte lines, masked
//   roma    kana by Latin spelling, plain text
// A table file that breaks its format is not used: its loader returns -1 as
// for a file that cannot be opened, and keeps nothing of it.
//
// The hanyin table learns: a HanYin choice moves the chosen character forward
// in its list, and at the end of the process the table is written to the
// per-user copy $XDG_DATA_HOME/tavo/IME&Fonts/hanyin, which is read in
// preference to the installed file by the next run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "input/composition_window.h"
#include "input/input_poster.h"
#include "tavo/tavo_libraries.h"

// One entry of a syllable table, in file order.
struct SyllableEntry {
  char syllable[8];    // the syllable line, zero-terminated
  std::int32_t first;  // image offset of the first byte of the candidate line
  std::int32_t last;   // offset of its last byte; first - 1 when the line is empty
};
static_assert(sizeof(SyllableEntry) == 16);

// One line of the roma table.
struct RomaEntry {
  char roma[4];  // the spelling, zero-terminated
  char kana[5];  // its internal-code text, zero-terminated
};
static_assert(sizeof(RomaEntry) == 9);

// One line of the wbzx table.
struct WbzxLine {
  char code[4];               // capital letters, padded on the right with spaces
  std::uint8_t character[2];  // one double-byte internal-code character
  std::uint8_t lineBreak[2];  // 0x0D 0x0A
};
static_assert(sizeof(WbzxLine) == 8);

enum class SyllableTable { kPinyin, kHanyin };

inline constexpr int kMaxSyllableEntries = 410;
inline constexpr int kMaxSyllableLength = 7;
inline constexpr int kMaxRomaEntries = 220;
inline constexpr int kMaxRomaSpelling = 3;
inline constexpr int kMaxRomaText = 4;
inline constexpr int kMaxRomaLine = 79;  // line feed included
inline constexpr int kRomaWordSlots = 30;
inline constexpr int kRomaWordBytes = 50;  // text of one slot, terminator not counted
inline constexpr int kMaxSyllableCode = 6;
inline constexpr int kMaxRomaCode = 20;

// Input method ids.
inline constexpr int kMethodQuWei = 0;
inline constexpr int kMethodPinYin = 1;
inline constexpr int kMethodWbzx = 2;  // four-letter codes; no menu or key selects it
inline constexpr int kMethodQuDian = 3;
inline constexpr int kMethodHanYin = 4;
inline constexpr int kMethodRoma = 5;
inline constexpr int kMethodAscii = 6;

// Key codes that the key processing acts on.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEsc = 27;
inline constexpr int kKeyAltF1 = 513;  // to Alt+F12, 524
inline constexpr int kKeyAltF12 = 524;
inline constexpr int kKeyAlt0 = 528;  // to Alt+9, 537
inline constexpr int kKeyAlt9 = 537;
inline constexpr int kKeyAltComma = 576;
inline constexpr int kKeyAltPeriod = 577;
inline constexpr int kKeyCtrlF9 = 1033;

// The dictionary's word lookup; tavo_get_words_fixed_length of libtavo_dic.
using WordLookup = word_node* (*)(const char* kana);

class CInputMethod {
 public:
  CInputMethod();
  ~CInputMethod();  // frees the images; writes nothing
  CInputMethod(const CInputMethod&) = delete;
  CInputMethod& operator=(const CInputMethod&) = delete;

  std::int32_t status = 0;  // 1 all four tables read, -1 one was not; 0 before loading
  std::int32_t systemInputCoding = 0;
  CompositionWindow* window = nullptr;  // not owned
  std::int32_t column = 0;
  std::int32_t codeLength = 0;
  std::int32_t method = kMethodAscii;
  // PinYin, HanYin, Roma: 0 no list, 1 list on show, 2 a choice made.
  // wbzx: the number of lines on show, negated after a choice.
  std::int32_t candidateState = 0;
  std::int32_t composing = 1;  // 0: full-width character mode
  char code[24] = {};
  SyllableEntry pinyinIndex[kMaxSyllableEntries] = {};
  std::int32_t pinyinCount = 0;
  std::int32_t pinyinCurrent = 0;
  std::int32_t pinyinPage = 0;
  std::uint8_t* pinyinImage = nullptr;  // the file's bytes unmasked, then a zero
  SyllableEntry hanyinIndex[kMaxSyllableEntries] = {};
  std::int32_t hanyinCount = 0;
  std::int32_t hanyinCurrent = 0;
  std::int32_t hanyinPage = 0;
  std::uint8_t* hanyinImage = nullptr;  // the file's bytes unmasked, then a zero
  WbzxLine wbzxPage[5] = {};
  std::int32_t wbzxCount = 0;
  std::int32_t wbzxCurrent = 0;
  std::uint8_t* wbzxImage = nullptr;
  RomaEntry romaTable[kMaxRomaEntries] = {};
  std::int32_t romaCount = 0;
  char romaWords[kRomaWordSlots][kRomaWordBytes + 1] = {};
  std::int32_t romaPage = 0;
  std::int32_t romaWordCount = 0;
  std::int32_t keyboardLanguage = 0;  // 1 Japanese keyboard layout, 0 Chinese

  // A lead byte waiting in PostKey for its trail byte; a change of method
  // does not reset it.
  std::uint8_t postLead = 0;
  // A lead byte waiting in PutByte for its trail byte.
  std::uint8_t drawLead = 0;

  // Where deliveries go (not owned); without one they are dropped.
  InputPoster* poster = nullptr;
  // The dictionary's word lookup for Roma candidates (tests put their own
  // here); null offers the kana text only.
  WordLookup lookupWords = &tavo_get_words_fixed_length;

  // --- Loading and the end of the process ---

  // Start-up: status = LoadTables(), keyboardLanguage = 0.
  void Load();
  // End of the process: FreeTables() when status is 1. False when the
  // write-back of the hanyin table failed.
  bool Unload();

  // Reads pinyin, hanyin, wbzx and roma from IME&Fonts/ of the installation
  // directory, in that order, stopping at the first that cannot be read.
  // The per-user hanyin copy (UserHanyinPath) is read in preference to the
  // installed one and is the one written back. Returns 1 or -1.
  std::int32_t LoadTables();
  // The same with the directory and the per-user hanyin path given ("" for
  // none: the installed file is read and nothing is written back).
  std::int32_t LoadTablesFrom(const std::string& installDirectory,
                              const std::string& userHanyinPath);

  // Each returns 0, or -1 when the file cannot be read or breaks its format;
  // on -1 the table's fields are left empty.
  int LoadSyllableTable(const std::string& path, SyllableTable which);
  int LoadWbzx(const std::string& path);
  int LoadRoma(const std::string& path);
  // The same over bytes already in memory (what the file loaders call).
  int LoadSyllableBytes(const std::uint8_t* bytes, std::size_t size, SyllableTable which);
  int LoadWbzxBytes(const std::uint8_t* bytes, std::size_t size);
  int LoadRomaBytes(const std::uint8_t* bytes, std::size_t size);

  // Applies the table mask in place to every byte of the range except 0x0D,
  // 0x0A and 0x1A. The mask is its own inverse, keeps 0x00 and those three
  // bytes, and never turns any other byte into one of them.
  static void MaskBytes(std::uint8_t* bytes, std::size_t count);
  static std::uint8_t MaskByte(std::uint8_t b);

  // Writes the hanyin table, masked, over the per-user copy (through a
  // temporary file and a rename, so the copy is never left half written).
  // Returns false when it could not be written; the old copy then stays.
  bool SaveHanyin();
  // SaveHanyin, then frees the three images. False when the write-back was
  // due and failed.
  bool FreeTables();

  // Moves the hanyin candidate at image offset `offset` of entry `entry` to
  // the front of its line, or to just behind the nearest kana before it.
  void ReorderHanyin(int entry, int offset);

  // --- Key processing ---

  // Makes `id` (0 to 6) the current method and draws its label; nothing
  // without a composition window.
  void SelectMethod(int id);
  // Returns 1 when the key was consumed, 0 when it was passed on (PostKey).
  int ProcessKey(int c);
  // Delivers a key code or one byte of text; a byte of 0x80 to 0xFF waits
  // for its trail byte.
  void PostKey(int c);
  // Delivers one double-byte internal-code character: WM_USER lead, WM_USER
  // trail, then its GBK bytes as WM_CHAR.
  void PostChar(std::uint8_t lead, std::uint8_t trail);

  // The system input method's result string: its GBK bytes ("?" for what
  // GBK lacks), converted to the internal code when keyboardLanguage is 1
  // (Japanese), up to its first zero byte.
  std::string ResultStringBytes(std::u16string_view text) const;
  // Posts every byte of ResultStringBytes, in order, as WM_USER.
  void PostResultString(std::u16string_view text);

  int FindSyllable(SyllableTable which, const char* syllable);
  void ShowSyllables(SyllableTable which);
  int ConvertRoma(const char* text);
  int MatchRoma(const char* text) const;
  // The wbzx method: finds the first line whose code begins with the first
  // `length` bytes of `code`, copies five lines from there into wbzxPage and
  // shows those that match. Returns how many match (0 to 5).
  int FindWbzx(int length);
  int ShowWbzx(int length);
  void ShowRomaWords();

  // --- The composition line ---

  // Attaches the composition window (created by the desktop program on the
  // first message it filters) and blanks its line.
  void AttachWindow(CompositionWindow* w);
  void SetColumn(int c) { column = c; }
  void PutByte(std::uint8_t b);
  void PutString(const char* s);
  void ClearFrom(int c);

  // Paths used by the last LoadTables: where hanyin was read from and where
  // it is written back ("" for nowhere).
  std::string hanyinReadPath;
  std::string hanyinWritePath;
  std::size_t hanyinLength = 0;  // the hanyin file's length

  // $XDG_DATA_HOME/tavo/IME&Fonts/hanyin ($HOME/.local/share when
  // XDG_DATA_HOME is unset, empty or relative); "" without either.
  static std::string UserHanyinPath();

 private:
  struct SyllableFields {
    SyllableEntry* index;
    std::int32_t* count;
    std::int32_t* current;
    std::int32_t* page;
    std::uint8_t** image;
  };
  SyllableFields Fields(SyllableTable which);
  void FreeImages();

  int ProcessRowCell(int c);
  int ProcessFullWidth(int c);
  int ProcessSyllableKey(int c, SyllableTable which);
  int ProcessRomaKey(int c);
  int ProcessWbzxKey(int c);
  int wbzxMatchLength = 0;  // bytes of `code` the list on show was found by
  int PassOn(int c) {
    PostKey(c);
    return 0;
  }
  void DrawCells(int column, const std::uint8_t* bytes, int count);
};

extern CInputMethod theInputMethod;
