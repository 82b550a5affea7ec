// Japanese → Chinese translation of one sentence: MeCab analysis, word
// translation (lexicon, katakana glossary, OpenCC shinjitai → traditional →
// simplified), and reordering of the commonest structures (object を verb →
// verb object, negation and tense around the verb, noun の noun → noun 的
// noun, topic は B です → topic 是 B).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/real/kjdd_codec.h"
#include "tavo/tavo_libraries.h"

namespace tavo_engine {

class CTranslator {
 public:
  // The process's translator; MeCab and OpenCC are opened on first use.
  // Without MeCab every word is a run of characters of one script; without
  // OpenCC kanji keep their Japanese codes.
  static CTranslator& Instance();

  CTranslator();
  ~CTranslator();
  CTranslator(const CTranslator&) = delete;
  CTranslator& operator=(const CTranslator&) = delete;

  // Translates `text` (one sentence, decoded from `source`) into internal
  // code in `out`; appends one unit per source stretch that produced a
  // target stretch, in source order, offsets in bytes of `source` and `out`.
  // Safe to call from several threads at once.
  void Translate(std::string_view source, const DecodedText& text, std::string& out,
                 std::vector<unit>& units) const;

  // Kanji text through OpenCC (Japanese shinjitai → simplified Chinese).
  std::string ToSimplified(const std::string& japanese) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavo_engine
