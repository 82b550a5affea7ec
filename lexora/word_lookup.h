// What the dictionary manager shows for one word: its readings and the words
// written with them from the word dictionary (libtavo_dic and its file), the
// engine's lexicon entry, the user's glossary entries and the engine's own
// translation. Core code: no Qt.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dic/dictionary_file.h"
#include "engine/real/glossary_file.h"

namespace lexora {

// The word a handed-over text stands for, in internal code: its first line
// that holds anything, without the spaces (ASCII and ideographic) and tabs
// around it. "" when the text holds nothing.
std::string WordOfText(std::string_view internalText);

// `utf8` with katakana turned into hiragana, the dictionary's readings;
// nothing when the text holds anything but kana and the prolonged sound mark.
std::optional<std::string> ReadingOf(std::string_view utf8);

struct WordReport {
  std::string word;                    // UTF-8; "" for no word
  std::string reading;                 // the kana reading looked up, "" for none
  std::vector<std::string> spellings;  // words the dictionary gives for `reading`
  std::vector<std::string> readings;   // readings under which the dictionary lists `word`
  std::optional<std::string> lexicon;  // the lexicon's Chinese; "" = no Chinese counterpart
  std::string lexiconMeasure;          // its measure word, "" for 个
  std::vector<tavo_glossary::GlossaryEntry> glossary;  // entries of this word or reading
  std::string translation;                             // the engine's translation, UTF-8
};

class CWordLookup {
 public:
  // The dictionary file for the readings of a written word: the data tree's
  // words.dic unless `dictionaryPath` names another one. It is read on the
  // first lookup that needs it; a missing or damaged file gives no readings.
  explicit CWordLookup(std::string dictionaryPath = {});
  CWordLookup(const CWordLookup&) = delete;
  CWordLookup& operator=(const CWordLookup&) = delete;

  // The report for internal-code `word` (as WordOfText gives it), with the
  // entries of `glossary` whose word or reading it is.
  WordReport Lookup(std::string_view word,
                    const std::vector<tavo_glossary::GlossaryEntry>& glossary);

 private:
  std::vector<std::string> ReadingsOf(std::string_view internalWord);

  std::string dictionaryPath_;
  bool dictionaryRead_ = false;
  std::vector<std::uint8_t> dictionaryBytes_;
  dic::DictionaryFile dictionary_;
  bool dictionaryUsable_ = false;
};

}  // namespace lexora
