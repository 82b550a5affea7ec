// Reading an SKK dictionary (EUC-JP text) into dictionary entries.
#pragma once

#include <string_view>
#include <vector>

#include "dic/dictionary_file.h"

namespace dic {

struct SkkStatistics {
  std::size_t entries = 0;          // okuri-nasi entries kept
  std::size_t skippedReadings = 0;  // okuri-nasi entries whose reading is not hiragana
  std::size_t droppedWords = 0;     // expressions, unconvertible or too long candidates
};

// The okuri-nasi entries of an SKK dictionary whose reading is hiragana (the
// letters ぁ..ん and the prolonged sound mark ー), in file order, readings and
// words converted from EUC-JP to the internal code with theCodeTables, which
// must be loaded.
//
// A line is "reading /candidate/candidate/.../". The okuri-nasi entries are
// the lines after the comment line ";; okuri-nasi entries."; a file without
// that line is taken as okuri-nasi throughout. Of each candidate the
// annotation after ";" is dropped; a candidate that is a Lisp expression
// ("(concat ...)", "(skk-...)": "(" followed by a lower-case letter), that
// holds anything but printable ASCII and JIS X 0208 characters, or whose
// internal form is longer than 133 bytes is dropped.
std::vector<DictionaryEntry> ReadSkkDictionary(std::string_view text,
                                               SkkStatistics* statistics = nullptr);

}  // namespace dic
