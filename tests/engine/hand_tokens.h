// Hand-written token lists for the sentence translator's rules: each word
// with its ipadic part of speech, so that a rule is tested without the
// analyser's dictionary.
#pragma once

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/real/kanji_converter.h"
#include "engine/real/lexicon.h"
#include "engine/real/sentence.h"
#include "engine/real/tokens.h"
#include "engine/real/writer.h"

namespace engine_test {

// One word as ipadic analyses it: surface, part of speech, its first
// subdivision, conjugation type, conjugated form, base form.
struct Word {
  std::string_view surface, pos, pos1 = "*", ctype = "*", cform = "*", base = "*";
};

struct HandSentence {
  std::string text;
  std::vector<tavo_engine::Token> tokens;
};

// The sentence of the words, written one after the other, and its tokens.
inline HandSentence MakeSentence(const std::vector<Word>& words) {
  HandSentence s;
  for (const Word& w : words) s.text += w.surface;
  std::size_t at = 0;
  for (const Word& w : words) {
    tavo_engine::Token t;
    t.b = static_cast<int>(at);
    t.e = static_cast<int>(at + w.surface.size());
    t.surface = std::string_view(s.text).substr(at, w.surface.size());
    t.pos = w.pos, t.pos1 = w.pos1, t.ctype = w.ctype, t.cform = w.cform;
    t.base = w.base;
    t.kind = tavo_engine::Classify(t.pos, t.pos1);
    s.tokens.push_back(t);
    at += w.surface.size();
  }
  return s;
}

// The Chinese of pieces in their order: a copy piece gives its source text.
inline std::string Joined(const tavo_engine::Pieces& pieces, std::string_view text) {
  std::string r;
  for (const tavo_engine::Piece& p : pieces) {
    if (p.copy && p.b >= 0)
      r += text.substr(p.b, p.e - p.b);
    else
      r += p.zh;
  }
  return r;
}

// A rule test case: the words of one construction and their Chinese.
struct RuleCase {
  const char* rule;   // the rule of the sentence translator that handles it
  const char* label;  // what the case shows
  std::vector<Word> words;
  const char* chinese;
};

inline void PrintTo(const RuleCase& c, std::ostream* os) {
  *os << c.rule << " " << c.label;
}

// The fixed word list of the rule tests (rule_words.tsv), read once: the
// rule tests test the rules, not the word lists of the day.
inline const tavo_engine::CLexicon& RuleWords() {
  static const tavo_engine::CLexicon words = [] {
    std::ifstream in(TAVO_RULE_WORDS_FILE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return tavo_engine::CLexicon(text.str());
  }();
  return words;
}

// The Chinese of the words through the rules, with the rule tests' words.
inline std::string Translated(const std::vector<Word>& words) {
  static const tavo_engine::CKanjiConverter kanji;
  HandSentence s = MakeSentence(words);
  tavo_engine::Pieces pieces =
      tavo_engine::CSentenceTranslator(RuleWords(), kanji, s.text, s.tokens).Run();
  return Joined(pieces, s.text);
}

}  // namespace engine_test
