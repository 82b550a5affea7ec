/*
 * Writes the pieces in target order and records, per source start, where their output landed.
 * Units are appended only after the last piece, since a stretch may come back later, and the map's
 * key order then gives source order. Target offsets count from the start of `out`, including text
 * already there.
 */
#include "engine/real/writer.h"

#include <cctype>
#include <map>

namespace tavo_engine {

void WritePieces(std::string_view source, const DecodedText& text, const Pieces& pieces,
                 std::string& out, std::vector<unit>& units) {
  struct Stretch {
    int srcB, srcE;
    int d1 = -1, l1 = 0, d2 = -1, l2 = 0;
  };
  std::map<int, Stretch> stretches;  // keyed by the source stretch's start
  auto srcOffset = [&](int utf8) { return text.internalOffset[utf8]; };
  // Space, or a control byte (the analyser read those as spaces).
  auto blank = [&](int at) {
    unsigned char c = static_cast<unsigned char>(text.utf8[at]);
    return c <= 0x20 || c == 0x7F;
  };
  int previousEnd = -1;  // source end of the piece written last
  for (const Piece& p : pieces) {
    std::size_t start = out.size();
    bool wrote = false;
    if (!p.copy && !p.zh.empty()) wrote = Encode(p.zh, out);
    if (!wrote && p.b >= 0 && (p.copy || !p.zh.empty())) {
      int sb = srcOffset(p.b), se = srcOffset(p.e);
      out.append(source.substr(sb, se - sb));
      wrote = se > sb;
    }
    if (!wrote || out.size() == start) continue;
    bool spaced = start > 0 && std::isalnum(static_cast<unsigned char>(out[start - 1])) &&
                  std::isalnum(static_cast<unsigned char>(out[start])) && previousEnd != p.b;
    // Only a gap made wholly of blanks counts. A piece with both offsets at -1 resets previousEnd,
    // so the piece after it skips this test.
    if (!spaced && start > 0 && p.b >= 0 && previousEnd >= 0 && previousEnd < p.b) {
      spaced = true;
      for (int k = previousEnd; k < p.b; ++k)
        if (!blank(k)) spaced = false;
    }
    if (spaced && out[start - 1] != ' ') {
      out.insert(out.begin() + start, ' ');
      // Moving past the space keeps it out of the unit's target length.
      ++start;
    }
    previousEnd = p.e;
    if (p.b < 0) continue;
    int length = static_cast<int>(out.size() - start);
    auto [it, fresh] = stretches.try_emplace(p.b, Stretch{srcOffset(p.b), srcOffset(p.e)});
    Stretch& s = it->second;
    // Output at 0 (length 4), 4 (2) and 10 (2) gives d1 = 0, l1 = 6, d2 = 10, l2 = 2; a third
    // separate run stays in `out` but enters no unit.
    if (s.d1 < 0) {
      s.d1 = static_cast<int>(start), s.l1 = length;
    } else if (s.d1 + s.l1 == static_cast<int>(start)) {
      s.l1 += length;
    } else if (s.d2 < 0) {
      s.d2 = static_cast<int>(start), s.l2 = length;
    } else if (s.d2 + s.l2 == static_cast<int>(start)) {
      s.l2 += length;
    }
  }
  for (const auto& [b, s] : stretches) {
    if (s.srcE <= s.srcB || s.d1 < 0) continue;
    units.push_back(unit{s.srcB, s.srcE - s.srcB, s.d1, s.l1, s.d2 < 0 ? 0 : s.d2, s.l2});
  }
}

}  // namespace tavo_engine
