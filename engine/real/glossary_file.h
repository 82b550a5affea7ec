// The user's glossary file, $XDG_DATA_HOME/tavo/glossary.tsv: the words the
// translator has given a Chinese translation of their own. The dictionary
// manager edits it; the translation engine reads it, and its entries win
// over the engine's lexicon.
//
// Format: UTF-8 text, one entry a line, fields separated by tabs, the
// glossary form that translation tools exchange:
//   source<TAB>target[<TAB>note[<TAB>reading]]
// source is the Japanese word as written, target its Chinese translation,
// note free text, reading the word's kana reading. Readers that know three
// columns take the fourth as nothing. A byte order mark at the start, empty
// lines and lines whose first character other than a space is "#" are
// skipped; spaces around a field are not part of it. Lines end with LF or
// CR LF. A line without a source or a target, with bytes that are not UTF-8,
// or with a control character other than the tab is damaged: it is reported
// with its line number and skipped, and the other lines still count.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavo_glossary {

struct GlossaryEntry {
  std::string source;   // Japanese, as written
  std::string target;   // Chinese
  std::string note;     // may be empty
  std::string reading;  // kana, may be empty
  bool operator==(const GlossaryEntry&) const = default;
};

struct GlossaryProblem {
  int line;            // counted from 1
  std::string reason;  // e.g. "no Chinese translation"
};

struct GlossaryText {
  std::vector<GlossaryEntry> entries;     // in file order
  std::vector<GlossaryProblem> problems;  // damaged lines, in file order
};

GlossaryText ParseGlossary(std::string_view text);

// The file text of `entries`. A tab, CR or LF inside a field cannot be
// stored and becomes a space; a reading is written only where there is one
// (with an empty note before it when needed).
std::string FormatGlossary(const std::vector<GlossaryEntry>& entries);

// The glossary of the user: its path, "" when there is no user data folder.
std::string UserGlossaryPath();

// Reads the file at `path` into `out`. A missing file is an empty glossary.
// Returns false with `error` set when the file exists but cannot be read.
bool ReadGlossaryFile(const std::string& path, GlossaryText& out, std::string& error);

// Writes `entries` to `path` atomically (a reader sees the old file or the
// new one, whole), creating the folder when it is missing. Returns false
// with `error` set, the old file untouched, on failure.
bool WriteGlossaryFile(const std::string& path, const std::vector<GlossaryEntry>& entries,
                       std::string& error);

}  // namespace tavo_glossary
