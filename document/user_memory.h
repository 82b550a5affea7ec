// The translator's own translation memory: the sentence pairs of a document
// (line i of the source with line i of the target, where both hold text) as
// a TMX 1.4 file, Japanese (ja) to simplified Chinese (zh-CN), in UTF-8.
//
// The user's memory is $XDG_DATA_HOME/tavo/tm/user.tmx (~/.local/share when
// XDG_DATA_HOME is not set), one of the files the engine's translation
// memory reads. Adding pairs replaces a pair of the same source (spaces
// normalised as the engine matches them) and writes the file as a whole
// through a temporary file, so that it is never half written. A user.tmx
// that cannot be read as TMX is left as it is and reported.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "textbuf/text_buffer.h"

namespace user_memory {

struct Pair {
  std::string source;  // Japanese, UTF-8
  std::string target;  // Chinese, UTF-8
  friend bool operator==(const Pair&, const Pair&) = default;
};

// The pairs of the two buffers (internal code, through the loaded code
// tables), in line order; a line of spaces only counts as empty.
std::vector<Pair> DocumentPairs(const CTextBuffer& source, const CTextBuffer& target);

// The TMX 1.4 document of `pairs`.
std::string ToTmx(const std::vector<Pair>& pairs);

// The pairs of a TMX document (a <tu> with a ja and a zh-CN variant), in
// order. False with `error` set when it is not well-formed XML or not TMX.
bool ParseTmx(std::string_view bytes, std::vector<Pair>& pairs, std::string& error);

// Writes `pairs` to `path` as TMX, replacing the file as a whole. False with
// `error` ("cannot write FILE: reason") when it could not be written.
bool WriteTmxFile(const std::string& path, const std::vector<Pair>& pairs, std::string& error);

// $XDG_DATA_HOME/tavo/tm/user.tmx, or ~/.local/share/tavo/tm/user.tmx.
std::string UserMemoryPath();

// What AddToUserMemory did.
struct AddReport {
  std::size_t added = 0;     // new sources
  std::size_t replaced = 0;  // sources whose pair was replaced
};

// Adds `pairs` to the memory file at `path` (created with its directories
// when missing). False with `error` when the file exists but cannot be read
// as TMX (it is left untouched) or the new file cannot be written.
bool AddToMemoryFile(const std::string& path, const std::vector<Pair>& pairs, AddReport& report,
                     std::string& error);

}  // namespace user_memory
