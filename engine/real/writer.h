// The writer of a translated sentence: pieces of Chinese (or of the source's
// own bytes) into internal code, with the alignment units that tie each
// source stretch to what it became.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/real/kjdd_codec.h"
#include "tavo/tavo_libraries.h"

namespace tavo_engine {

// One stretch of the output: translated text, or the source stretch's own
// bytes. Pieces with the same source stretch belong to one unit (the second
// one is its second target stretch).
struct Piece {
  std::string zh;
  int b = -1, e = -1;  // source stretch, UTF-8 offsets; b < 0: a word of the translation alone
  bool copy = false;
};
using Pieces = std::vector<Piece>;

// Appends the pieces to `out` in order, in internal code, and one unit per
// source stretch that produced output to `units`, in source order (offsets
// in bytes of `source` and of `out`):
//  - a piece's Chinese is written as Encode writes it; Chinese that cannot
//    be written, and a copy piece, give the source's own bytes of its stretch;
//  - Latin words and numbers that meet keep a space between them, and so
//    does a piece that followed its predecessor after white space in the
//    source;
//  - pieces of one stretch that follow each other join into one target
//    stretch; the first two separate stretches are the unit's two.
// `text` is `source` decoded.
void WritePieces(std::string_view source, const DecodedText& text, const Pieces& pieces,
                 std::string& out, std::vector<unit>& units);

}  // namespace tavo_engine
