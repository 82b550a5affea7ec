/*
 * Turns tab-separated lexicon text into a hash map from each key to its Chinese, flags and measure
 * word, and answers lookups on it. The constructor does all the parsing, cutting lines, then
 * fields, then flags with one splitter, and fills a second set with the first characters of phrase
 * keys. Both lookups are const and nothing changes the tables after construction, so a caller can
 * test the first character cheaply before building and finding longer keys.
 */
#include "engine/real/lexicon.h"

#include <algorithm>
#include <vector>

namespace tavo_engine {

namespace {

// Empty pieces are kept, so "a\t\tb" gives three fields and a measure can follow an empty flags
// field. The pieces are views into s and last no longer than its text.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t at = s.find(sep, start);
    parts.push_back(
        s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

// The first UTF-8 character of text.
std::string_view FirstCharacter(std::string_view text) {
  if (text.empty()) return text;
  unsigned char c = static_cast<unsigned char>(text[0]);
  // The lead byte gives the length: 0xE6 falls below 0xF0, so 3 bytes. The min below keeps a
  // character cut short at the end within the text.
  std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return text.substr(0, std::min(n, text.size()));
}

}  // namespace

const CLexicon& CLexicon::Builtin() {
  static const CLexicon lexicon(kLexiconText);
  return lexicon;
}

CLexicon::CLexicon(std::string_view text) {
  for (std::string_view line : Split(text, '\n')) {
    // With CRLF line ends the '\r' would otherwise stick to the last field and spoil a flag or
    // measure.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string_view> fields = Split(line, '\t');
    if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) continue;
    LexiconEntry entry;
    if (fields[1] != "-") entry.chinese = std::string(fields[1]);
    if (fields.size() >= 3) {
      for (std::string_view flag : Split(fields[2], ',')) {
        if (flag == "after") entry.after = true;
        if (flag == "to") entry.to = true;
        if (flag == "give") entry.give = true;
        if (flag == "dui") entry.dui = true;
        if (flag == "pos") entry.pos = true;
        if (flag == "time") entry.time = true;
        if (flag == "person") entry.person = true;
        if (flag == "obj") entry.obj = true;
        if (flag == "subj") entry.subj = true;
        if (flag == "state") entry.state = true;
        if (flag == "cheng") entry.cheng = true;
        if (flag == "wei") entry.wei = true;
        if (flag == "ride") entry.ride = true;
        if (flag == "tool") entry.tool = true;
        if (flag == "adv") entry.adv = true;
        if (flag == "node") entry.node = true;
        if (flag == "count") entry.count = true;
        if (flag == "thing") entry.thing = true;
        if (flag == "path") entry.path = true;
        if (flag == "bare") entry.bare = true;
        if (flag == "phrase") entry.phrase = true;
      }
    }
    if (fields.size() >= 4) entry.measure = std::string(fields[3]);
    if (entry.phrase) phraseStarts_.emplace(FirstCharacter(fields[0]));
    // emplace leaves an existing entry as it is, so a first row with "-" keeps its empty Chinese
    // even when a later row gives a word.
    auto [it, fresh] = entries_.emplace(std::string(fields[0]), entry);
    if (!fresh) {
      LexiconEntry& e = it->second;
      e.after |= entry.after, e.to |= entry.to, e.give |= entry.give, e.dui |= entry.dui;
      e.pos |= entry.pos, e.time |= entry.time, e.person |= entry.person;
      e.obj |= entry.obj, e.subj |= entry.subj, e.state |= entry.state, e.cheng |= entry.cheng;
      e.wei |= entry.wei;
      e.ride |= entry.ride, e.tool |= entry.tool, e.adv |= entry.adv, e.node |= entry.node;
      e.count |= entry.count;
      e.thing |= entry.thing;
      e.path |= entry.path;
      e.bare |= entry.bare;
      e.phrase |= entry.phrase;
      if (e.measure.empty()) e.measure = entry.measure;
    }
  }
}

bool CLexicon::MayStartPhrase(std::string_view text) const {
  return !phraseStarts_.empty() && phraseStarts_.count(std::string(FirstCharacter(text))) > 0;
}

// The pointer goes into the map and stays good while this lexicon lives; an unknown key gives
// null.
const LexiconEntry* CLexicon::Find(std::string_view key) const {
  auto it = entries_.find(std::string(key));
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace tavo_engine
