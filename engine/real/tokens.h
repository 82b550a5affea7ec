// The words of one sentence as the translator reads them: MeCab's analysis
// (ipadic, UTF-8) reduced to a kind per word, with the analyser's fallback
// when no dictionary is present, and the script tests the rules share.
//
// A token's surface, part of speech and base form are views: the surface
// into the sentence text, the rest into the analyser's dictionary (which
// lives as long as the tokenizer) or into string literals. Hand-written
// token lists serve the rules as well as the analyser's.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/real/kjdd_codec.h"

namespace MeCab {
class Model;
class Tagger;
}  // namespace MeCab

namespace tavo_engine {

enum class Kind {
  kNoun,         // 名詞 一般, 固有名詞, 副詞可能, ...
  kSahenNoun,    // 名詞 サ変接続: 勉強, 存在
  kAdjNoun,      // 名詞 形容動詞語幹: 簡単, 必要
  kPronoun,      // 名詞 代名詞
  kNumber,       // 名詞 数
  kSuffix,       // 名詞 接尾
  kDependent,    // 名詞 非自立: こと, もの, ため, よう
  kVerb,         // 動詞 自立
  kVerbAux,      // 動詞 非自立: いる, ある, しまう (after て)
  kVerbSuffix,   // 動詞 接尾: れる, られる, せる
  kAdj,          // 形容詞 自立
  kAdjAux,       // 形容詞 非自立 / 接尾: ない (after て), ほしい, っぽい
  kAdverb,       // 副詞
  kPrenominal,   // 連体詞: この, その
  kConjunction,  // 接続詞
  kInterjection,
  kPrefix,        // 接頭詞
  kCase,          // 格助詞
  kTopic,         // 係助詞: は, も
  kConjParticle,  // 接続助詞: て, ば, ので
  kAdverbial,     // 副助詞: まで, だけ, など
  kFinal,         // 終助詞: か, ね, よ
  kGenitive,      // 連体化: の
  kParallel,      // 並立助詞: と, や
  kParticleOther,
  kAux,     // 助動詞
  kPeriod,  // 記号 句点
  kComma,   // 記号 読点
  kOpen,    // 記号 括弧開
  kClose,   // 記号 括弧閉
  kSymbol,  // other 記号, unknown characters
  kOther,
};

struct Token {
  int b = 0, e = 0;  // UTF-8 offsets in the sentence
  std::string_view surface;
  std::string_view pos, pos1, ctype, cform, base;
  Kind kind = Kind::kOther;
};

bool IsKatakana(char32_t c);
bool IsHiragana(char32_t c);
bool IsKanji(char32_t c);

// Whether every character (at least one) or any character of UTF-8 text
// passes f.
template <typename F>
bool AllChars(std::string_view s, F f) {
  std::size_t i = 0;
  while (i < s.size()) {
    int len;
    char32_t c = NextCodePoint(s, i, &len);
    if (!f(c)) return false;
    i += len;
  }
  return !s.empty();
}
template <typename F>
bool AnyChar(std::string_view s, F f) {
  std::size_t i = 0;
  while (i < s.size()) {
    int len;
    char32_t c = NextCodePoint(s, i, &len);
    if (f(c)) return true;
    i += len;
  }
  return false;
}

std::string WithoutHiragana(std::string_view s);

// The comma-separated fields of a MeCab feature string (at most 9).
std::vector<std::string_view> SplitFeature(std::string_view feature);

// The kind of a word from its ipadic part of speech and first subdivision.
Kind Classify(std::string_view pos, std::string_view pos1);
bool IsNounKind(Kind k);

// Ctrl+C, /etc/passwd, --help: a run of ASCII tokens without white space
// between them becomes one noun; 1.5 (digits around one point) one number.
// Surfaces are views into `text`.
std::vector<Token> MergeAsciiRuns(const std::vector<Token>& tokens, std::string_view text);

// していただけませんか: ipadic reads いただけ before ませ as い + た + だけ
// (いる, the past, the particle だけ). The three become the verb いただける
// again when て comes before them and ます after them. Surfaces are views
// into `text`.
std::vector<Token> RejoinItadakeru(const std::vector<Token>& tokens, std::string_view text);

// The words of text without an analyser: runs of kanji, of katakana, of
// ASCII, and every other character alone; white space and control bytes
// separate words and are no word.
std::vector<Token> ScriptRuns(std::string_view text);

// The analyser's dictionary: Debian's mecab-ipadic-utf8.
inline constexpr const char* kMecabDictionary = "/var/lib/mecab/dic/ipadic-utf8";

class CTokenizer {
 public:
  // Opens MeCab with `dictionary` (its default dictionary when that folder is
  // missing). A dictionary that is not UTF-8 is not used: it would cut our
  // text inside characters.
  explicit CTokenizer(const std::string& dictionary = kMecabDictionary);
  ~CTokenizer();
  CTokenizer(const CTokenizer&) = delete;
  CTokenizer& operator=(const CTokenizer&) = delete;

  bool HasAnalyser() const { return tagger_ != nullptr; }

  // The words of one UTF-8 sentence, in text order, ASCII runs merged;
  // without an analyser, its script runs. Safe to call from several threads
  // at once.
  std::vector<Token> Tokenize(std::string_view text) const;

 private:
  std::unique_ptr<MeCab::Model> model_;
  std::unique_ptr<MeCab::Tagger> tagger_;
};

}  // namespace tavo_engine
