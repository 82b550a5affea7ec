#include "engine/real/translator.h"

#include <mecab.h>
#include <opencc/opencc.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>

#include "engine/real/lexicon.h"

namespace tavo_engine {

namespace {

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

// One stretch of the output: translated text, or the source stretch's own
// bytes. Pieces with the same source stretch belong to one unit (the second
// one is its second target stretch).
struct Piece {
  std::string zh;
  int b = -1, e = -1;  // source stretch; b < 0: a word of the translation alone
  bool copy = false;
};
using Pieces = std::vector<Piece>;

enum class Role {
  kTopic,    // は
  kSubject,  // が
  kObject,   // を
  kDative,   // に
  kPlace,    // で
  kWith,     // と
  kFrom,     // から
  kUntil,    // まで
  kToward,   // へ
  kThan,     // より
  kBare,     // a noun phrase without a particle (毎日, a heading)
  kFree,     // adverbs, commas, brackets: kept where they stand
};

struct Arg {
  Role role = Role::kFree;
  Pieces np;
  Piece particle;     // the particle's stretch; its zh is chosen when ordering
  bool also = false;  // も: 也 before the predicate
  bool timeLike = false;
  bool person = false;
};

bool IsKatakana(char32_t c) {
  return (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC;
}
bool IsHiragana(char32_t c) {
  return c >= 0x3041 && c <= 0x309F;
}
bool IsKanji(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == 0x3005;
}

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

std::string WithoutHiragana(std::string_view s) {
  std::string r;
  std::size_t i = 0;
  while (i < s.size()) {
    int len;
    char32_t c = NextCodePoint(s, i, &len);
    if (!IsHiragana(c)) r.append(s.substr(i, len));
    i += len;
  }
  return r;
}

std::vector<std::string_view> SplitFeature(std::string_view f) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (parts.size() < 9) {
    std::size_t at = f.find(',', start);
    if (at == std::string_view::npos) {
      parts.push_back(f.substr(start));
      break;
    }
    parts.push_back(f.substr(start, at - start));
    start = at + 1;
  }
  return parts;
}

Kind Classify(std::string_view pos, std::string_view pos1) {
  if (pos == "名詞") {
    if (pos1 == "サ変接続") return Kind::kSahenNoun;
    if (pos1 == "形容動詞語幹") return Kind::kAdjNoun;
    if (pos1 == "代名詞") return Kind::kPronoun;
    if (pos1 == "数") return Kind::kNumber;
    if (pos1 == "接尾") return Kind::kSuffix;
    if (pos1 == "非自立") return Kind::kDependent;
    return Kind::kNoun;
  }
  if (pos == "動詞") {
    if (pos1 == "非自立") return Kind::kVerbAux;
    if (pos1 == "接尾") return Kind::kVerbSuffix;
    return Kind::kVerb;
  }
  if (pos == "形容詞") return pos1 == "自立" ? Kind::kAdj : Kind::kAdjAux;
  if (pos == "副詞") return Kind::kAdverb;
  if (pos == "連体詞") return Kind::kPrenominal;
  if (pos == "接続詞") return Kind::kConjunction;
  if (pos == "感動詞") return Kind::kInterjection;
  if (pos == "接頭詞") return Kind::kPrefix;
  if (pos == "助詞") {
    if (pos1 == "格助詞") return Kind::kCase;
    if (pos1 == "係助詞") return Kind::kTopic;
    if (pos1 == "接続助詞") return Kind::kConjParticle;
    if (pos1 == "副助詞" || pos1 == "副助詞／並立助詞／終助詞") return Kind::kAdverbial;
    if (pos1 == "終助詞") return Kind::kFinal;
    if (pos1 == "連体化") return Kind::kGenitive;
    if (pos1 == "並立助詞") return Kind::kParallel;
    return Kind::kParticleOther;
  }
  if (pos == "助動詞") return Kind::kAux;
  if (pos == "記号") {
    if (pos1 == "句点") return Kind::kPeriod;
    if (pos1 == "読点") return Kind::kComma;
    if (pos1 == "括弧開") return Kind::kOpen;
    if (pos1 == "括弧閉") return Kind::kClose;
    return Kind::kSymbol;
  }
  return Kind::kOther;
}

bool IsNounKind(Kind k) {
  return k == Kind::kNoun || k == Kind::kSahenNoun || k == Kind::kAdjNoun || k == Kind::kPronoun ||
         k == Kind::kNumber || k == Kind::kSuffix;
}

// Japanese punctuation and brackets with their Chinese forms.
const char* PunctuationFor(std::string_view s) {
  static const std::unordered_map<std::string_view, const char*> table = {
      {"。", "。"}, {"、", "，"}, {"，", "，"}, {"．", "。"}, {"・", "·"},  {"「", "“"},
      {"」", "”"},  {"『", "《"}, {"』", "》"}, {"！", "！"}, {"？", "？"}, {"：", "："},
      {"（", "（"}, {"）", "）"}, {"…", "…"},   {"〜", "～"}, {"～", "～"}, {"―", "—"},
  };
  auto it = table.find(s);
  return it == table.end() ? nullptr : it->second;
}

}  // namespace

struct CTranslator::Impl {
  MeCab::Model* model = nullptr;
  MeCab::Tagger* tagger = nullptr;
  opencc_t toTraditional = reinterpret_cast<opencc_t>(-1);
  opencc_t toSimplified = reinterpret_cast<opencc_t>(-1);
  std::mutex openccMutex;
  mutable std::shared_mutex cacheMutex;
  mutable std::unordered_map<std::string, std::string> cache;
  const CLexicon& lexicon = CLexicon::Builtin();

  std::string Simplify(const std::string& japanese);
};

std::string CTranslator::Impl::Simplify(const std::string& japanese) {
  {
    std::shared_lock lock(cacheMutex);
    auto it = cache.find(japanese);
    if (it != cache.end()) return it->second;
  }
  std::string result = japanese;
  if (toTraditional != reinterpret_cast<opencc_t>(-1) &&
      toSimplified != reinterpret_cast<opencc_t>(-1)) {
    std::lock_guard lock(openccMutex);
    char* traditional = opencc_convert_utf8(toTraditional, japanese.data(), japanese.size());
    if (traditional) {
      char* simplified = opencc_convert_utf8(toSimplified, traditional, std::strlen(traditional));
      if (simplified) {
        result = simplified;
        opencc_convert_utf8_free(simplified);
      }
      opencc_convert_utf8_free(traditional);
    }
  }
  std::unique_lock lock(cacheMutex);
  if (cache.size() > 200000) cache.clear();
  cache.emplace(japanese, result);
  return result;
}

CTranslator& CTranslator::Instance() {
  static CTranslator translator;
  return translator;
}

CTranslator::CTranslator() : impl_(std::make_unique<Impl>()) {
  struct stat st;
  const char* dic = "/var/lib/mecab/dic/ipadic-utf8";
  std::string args = stat(dic, &st) == 0 ? std::string("-d ") + dic : std::string();
  impl_->model = MeCab::createModel(args.c_str());
  if (!impl_->model && !args.empty()) impl_->model = MeCab::createModel("");
  if (impl_->model) impl_->tagger = impl_->model->createTagger();
  impl_->toTraditional = opencc_open("jp2t.json");
  impl_->toSimplified = opencc_open("t2s.json");
}

CTranslator::~CTranslator() {
  delete impl_->tagger;
  delete impl_->model;
  if (impl_->toTraditional != reinterpret_cast<opencc_t>(-1)) opencc_close(impl_->toTraditional);
  if (impl_->toSimplified != reinterpret_cast<opencc_t>(-1)) opencc_close(impl_->toSimplified);
}

std::string CTranslator::ToSimplified(const std::string& japanese) const {
  return impl_->Simplify(japanese);
}

namespace {

// The translation of one sentence: tokens in, pieces out.
class CSentenceTranslator {
 public:
  CSentenceTranslator(CTranslator::Impl& impl, std::string_view text, std::vector<Token> tokens)
      : impl_(impl), lex_(impl.lexicon), text_(text), t_(std::move(tokens)) {}

  Pieces Run();

 private:
  const Token& T(std::size_t i) const {
    static const Token kNone;
    return i < t_.size() ? t_[i] : kNone;
  }
  bool Is(std::size_t i, Kind k) const { return i < t_.size() && t_[i].kind == k; }
  bool BaseIs(std::size_t i, std::string_view base) const {
    return i < t_.size() && t_[i].base == base;
  }
  bool StartsNounPhrase(std::size_t i) const;
  bool IsSuruVerb(std::size_t i) const {
    return Is(i, Kind::kVerb) && (T(i).base == "する" || T(i).base == "できる");
  }
  bool IsCopula(std::size_t i) const;

  // Chinese of a content word; `copy` set when the source bytes stay.
  Piece Word(std::size_t from, std::size_t to) const;
  Piece WordOf(const Token& t) const { return Word(&t - t_.data(), &t - t_.data() + 1); }
  Piece Function(std::size_t i, std::string zh) const { return {std::move(zh), T(i).b, T(i).e}; }
  Piece Inserted(std::string zh) const { return {std::move(zh), -1, -1}; }

  // Parses a noun phrase from i; returns the index after it.
  std::size_t NounPhrase(std::size_t i, Pieces& np, bool* timeLike, bool* person);
  // Parses a predicate from i into `pred`; returns the index after it.
  struct Predicate {
    Pieces core;       // the verb or adjective (split verbs: first part)
    Pieces coreAfter;  // second part of a split verb
    Pieces prefix;     // 想, 不/没, 在, 可以 in this order
    Pieces suffix;     // 了
    Pieces tail;       // 吗
    const LexiconEntry* entry = nullptr;
    bool exists = false;  // ある/いる/ない as "there is": its が-phrase follows it
    bool copula = false;  // 是 + complement
    Pieces complement;    // the noun phrase of a copula
    bool attributive = false;
    bool negative = false;
  };
  std::size_t ParsePredicate(std::size_t i, Predicate& pred, const Arg* lastArg);
  std::size_t Auxiliaries(std::size_t j, Predicate& pred);
  void EmitClause(std::vector<Arg>& args, Predicate& pred, Pieces& out);
  void FlushArgs(std::vector<Arg>& args, Pieces& out);

  CTranslator::Impl& impl_;
  const CLexicon& lex_;
  std::string_view text_;
  std::vector<Token> t_;
};

bool CSentenceTranslator::IsCopula(std::size_t i) const {
  if (!Is(i, Kind::kAux)) return false;
  std::string_view b = T(i).base;
  if (b == "だ" || b == "です") return true;
  // で (ある) is MeCab's だ in 連用形; じゃ likewise.
  return false;
}

bool CSentenceTranslator::StartsNounPhrase(std::size_t i) const {
  if (i >= t_.size()) return false;
  Kind k = t_[i].kind;
  if (k == Kind::kSahenNoun && IsSuruVerb(i + 1)) return false;
  if (IsNounKind(k) || k == Kind::kPrefix || k == Kind::kPrenominal) return true;
  if (k == Kind::kAdj && Is(i + 1, Kind::kNoun)) return true;
  return false;
}

Piece CSentenceTranslator::Word(std::size_t from, std::size_t to) const {
  Piece p{std::string(), T(from).b, T(to - 1).e};
  std::string_view surface = text_.substr(p.b, p.e - p.b);
  const Token& t = T(from);
  if (to == from + 1) {
    if (const LexiconEntry* e = lex_.Find(surface)) {
      p.zh = e->chinese;
      return p;
    }
    if (t.base != surface && t.base != "*" && !t.base.empty()) {
      if (const LexiconEntry* e = lex_.Find(t.base)) {
        p.zh = e->chinese;
        return p;
      }
    }
    if (const char* punct = PunctuationFor(surface)) {
      p.zh = punct;
      return p;
    }
  }
  if (AnyChar(surface, IsKanji)) {
    std::string stem = std::string(surface);
    // Verbs and adjectives by their dictionary form, without okurigana:
    // 書く → 书, 取り消し → 取消.
    if ((t.kind == Kind::kVerb || t.kind == Kind::kAdj) && t.base != "*") stem = t.base;
    stem = WithoutHiragana(stem);
    if (!stem.empty()) {
      p.zh = impl_.Simplify(stem);
      return p;
    }
  }
  p.copy = true;  // kana, Latin letters, digits, unknown characters
  return p;
}

std::size_t CSentenceTranslator::NounPhrase(std::size_t i, Pieces& np, bool* timeLike,
                                            bool* person) {
  *timeLike = false;
  *person = false;
  while (i < t_.size()) {
    const Token& t = t_[i];
    Kind k = t.kind;
    if (k == Kind::kSahenNoun && IsSuruVerb(i + 1) && !np.empty()) break;
    if (k == Kind::kPrefix) {
      if (t.surface == "お" || t.surface == "ご" || t.surface == "御") {
        ++i;
        continue;
      }
      np.push_back(WordOf(t));
      ++i;
      continue;
    }
    if (k == Kind::kPrenominal) {
      np.push_back(WordOf(t));
      ++i;
      continue;
    }
    if (k == Kind::kAdj && Is(i + 1, Kind::kNoun)) {
      Piece p = WordOf(t);
      np.push_back(p);
      // 新しい本 → 新书, 難しい問題 → 难的问题... kept short: a one-character
      // adjective joins its noun directly.
      if (p.zh.size() > 3) np.push_back(Inserted("的"));
      ++i;
      continue;
    }
    if (k == Kind::kAdjNoun && Is(i + 1, Kind::kAux) && T(i + 1).surface == "な" &&
        StartsNounPhrase(i + 2)) {
      np.push_back(WordOf(t));
      np.push_back(Function(i + 1, "的"));
      i += 2;
      continue;
    }
    if (k == Kind::kNumber) {
      std::size_t j = i;
      while (Is(j, Kind::kNumber)) ++j;
      np.push_back(Word(i, j));
      if (AllChars(np.back().zh.empty() ? t.surface : std::string_view(np.back().zh),
                   [](char32_t c) { return c < 0x80; })) {
        np.back().zh.clear();
        np.back().copy = true;
      }
      *timeLike = true;
      i = j;
      continue;
    }
    if (IsNounKind(k) || (k == Kind::kDependent && !np.empty())) {
      // 毎日日本語を: a time word before a noun stands alone.
      if (t.pos1 == "副詞可能" && !np.empty()) break;
      const LexiconEntry* e = lex_.Find(t.surface);
      if (e && e->time) *timeLike = true;
      if (e && e->person) *person = true;
      if (k == Kind::kPronoun) *person = true;
      if (t.pos1 == "副詞可能") *timeLike = true;
      Piece p = WordOf(t);
      np.push_back(std::move(p));
      ++i;
      if (t.pos1 == "副詞可能" && np.size() == 1 && StartsNounPhrase(i) && !Is(i, Kind::kSuffix))
        break;
      continue;
    }
    if (k == Kind::kGenitive && !np.empty() && StartsNounPhrase(i + 1)) {
      const LexiconEntry* next = lex_.Find(T(i + 1).surface);
      if (next && next->pos) {
        ++i;  // 机の上 → 桌子上
      } else {
        np.push_back(Function(i, "的"));
        ++i;
      }
      *timeLike = false;
      *person = false;
      continue;
    }
    if (k == Kind::kParallel && !np.empty() && StartsNounPhrase(i + 1)) {
      np.push_back(Function(i, t.surface == "や" ? "、" : "和"));
      ++i;
      continue;
    }
    if (k == Kind::kAdverbial && t.surface == "など" && !np.empty()) {
      np.push_back(Function(i, "等"));
      ++i;
      continue;
    }
    break;
  }
  return i;
}

std::size_t CSentenceTranslator::Auxiliaries(std::size_t j, Predicate& pred) {
  bool past = false, progressive = false;
  Piece negPiece, pastPiece, progPiece;
  while (j < t_.size()) {
    const Token& t = t_[j];
    if (t.kind == Kind::kAux) {
      std::string_view b = t.base;
      if (b == "ない" || b == "ぬ" || b == "ん" || b == "ず") {
        pred.negative = true;
        negPiece = Function(j, "不");
      } else if (t.ctype == "特殊・タ") {
        past = true;
        pastPiece = Function(j, "了");
      } else if (b == "たい") {
        pred.prefix.push_back(Function(j, "想"));
      } else if (b == "べし") {
        pred.prefix.push_back(Function(j, "应该"));
      } else if (b == "ます" || b == "う" || b == "よう" || b == "らしい" || b == "そうだ" ||
                 b == "まい") {
        // politeness and mood: no Chinese word
      } else if (b == "です" || b == "だ") {
        if (t.cform == "仮定形") break;
        // でしょう, だろう after a predicate: no Chinese word
      } else {
        break;
      }
      ++j;
      continue;
    }
    if (t.kind == Kind::kVerbSuffix) {  // れる, られる, せる: voice left unmarked
      ++j;
      continue;
    }
    if (t.kind == Kind::kConjParticle && (t.surface == "て" || t.surface == "で") &&
        (Is(j + 1, Kind::kVerbAux) || Is(j + 1, Kind::kAdjAux))) {
      std::string_view aux = T(j + 1).base;
      if (aux == "いる" || aux == "おる") {
        progressive = true;
        progPiece = Piece{"在", t.b, T(j + 1).e};
      } else if (aux == "しまう") {
        past = true;
        pastPiece = Piece{"了", t.b, T(j + 1).e};
      } else if (aux == "くださる" || aux == "下さる") {
        pred.prefix.insert(pred.prefix.begin(), Piece{"请", t.b, T(j + 1).e});
      } else if (aux == "ない") {
        pred.negative = true;
        negPiece = Piece{"不", t.b, T(j + 1).e};
      }
      j += 2;
      continue;
    }
    if (t.kind == Kind::kVerbAux && (t.base == "いる" || t.base == "しまう")) {
      ++j;
      continue;
    }
    if (t.kind == Kind::kAdjAux && t.base == "ない") {
      pred.negative = true;
      negPiece = Function(j, "不");
      ++j;
      continue;
    }
    break;
  }
  if (pred.negative) {
    if (past || progressive || pred.exists) negPiece.zh = "没";
    if (pred.exists) negPiece.zh = "没";
    pred.prefix.push_back(negPiece);
  } else if (progressive) {
    pred.prefix.push_back(progPiece);
  }
  if (past && !pred.negative && !pred.copula) pred.suffix.push_back(pastPiece);
  if (Is(j, Kind::kFinal) && (T(j).surface == "か")) {
    pred.tail.push_back(Function(j, "吗"));
    ++j;
  }
  while (Is(j, Kind::kFinal)) ++j;  // ね, よ
  return j;
}

std::size_t CSentenceTranslator::ParsePredicate(std::size_t i, Predicate& pred,
                                                const Arg* lastArg) {
  const Token& t = T(i);
  std::size_t j = i + 1;
  if (t.kind == Kind::kSahenNoun && IsSuruVerb(i + 1)) {
    pred.core.push_back(Piece{Word(i, i + 1).zh, t.b, T(i + 1).e});
    if (Word(i, i + 1).copy) {
      pred.core.back().copy = true;
      pred.core.back().e = t.e;
    }
    pred.entry = lex_.Find(t.surface);
    if (T(i + 1).base == "できる") pred.prefix.push_back(Inserted("可以"));
    j = i + 2;
  } else if (t.kind == Kind::kVerb && t.base == "する" && lastArg &&
             lastArg->role == Role::kObject && lastArg->np.size() == 1) {
    // 勉強をする: the noun is the verb (handled by the caller's merge).
    pred.core.push_back(Function(i, "做"));
  } else if (t.kind == Kind::kVerb && (t.base == "ある" || t.base == "いる")) {
    pred.exists = true;
    pred.core.push_back(Function(i, "有"));
  } else if (t.kind == Kind::kAdj && t.base == "ない") {
    pred.exists = true;
    pred.negative = true;
    pred.core.push_back(Function(i, "没有"));
  } else {
    Piece p = WordOf(t);
    pred.entry = lex_.Find(t.base);
    std::size_t split = p.zh.find("…");
    if (split != std::string::npos) {
      pred.coreAfter.push_back(Piece{p.zh.substr(split + 3), p.b, p.e});
      p.zh.resize(split);
    }
    pred.core.push_back(std::move(p));
  }
  j = Auxiliaries(j, pred);
  if (pred.exists && pred.negative && pred.core.size() == 1 && pred.core[0].zh == "有") {
    // ありません → 没有: one word.
    pred.prefix.erase(std::remove_if(pred.prefix.begin(), pred.prefix.end(),
                                     [](const Piece& p) { return p.zh == "没"; }),
                      pred.prefix.end());
    pred.core[0].zh = "没有";
  }
  return j;
}

void CSentenceTranslator::FlushArgs(std::vector<Arg>& args, Pieces& out) {
  for (Arg& a : args) {
    if (a.particle.b >= 0 && !a.particle.zh.empty() && a.role != Role::kTopic &&
        a.role != Role::kSubject && a.role != Role::kObject)
      out.push_back(a.particle);
    out.insert(out.end(), a.np.begin(), a.np.end());
  }
  args.clear();
}

void CSentenceTranslator::EmitClause(std::vector<Arg>& args, Predicate& pred, Pieces& out) {
  Pieces pre, post, between;
  const Arg* object = nullptr;
  const Arg* goalAfter = nullptr;
  bool also = false;
  const LexiconEntry* e = pred.entry;
  bool split = !pred.coreAfter.empty();
  for (Arg& a : args) {
    Piece prep = a.particle;
    prep.zh.clear();
    bool postVerb = false;
    switch (a.role) {
      case Role::kTopic:
      case Role::kSubject:
        if (pred.exists && a.role == Role::kSubject) postVerb = true;
        break;
      case Role::kObject:
        postVerb = true;
        break;
      case Role::kDative:
        if (a.timeLike) break;
        if (split) {
          between = a.np;
          prep.b = -1;
          continue;
        }
        if (e && e->after) {
          postVerb = true;
        } else if (e && e->to) {
          postVerb = true;
          prep.zh = "到";
        } else if ((e && e->give) || (a.person && !(e && e->dui))) {
          prep.zh = "给";
        } else if (e && e->dui) {
          prep.zh = "对";
        } else if (pred.exists || pred.copula) {
          prep.zh = "在";
        } else {
          prep.zh = "在";
        }
        break;
      case Role::kPlace:
        prep.zh = "在";
        break;
      case Role::kWith:
        prep.zh = "和";
        break;
      case Role::kFrom:
        prep.zh = "从";
        break;
      case Role::kUntil:
        prep.zh = "到";
        break;
      case Role::kToward:
        if (e && (e->after || e->to)) {
          postVerb = true;
        } else {
          prep.zh = "向";
        }
        break;
      case Role::kThan:
        prep.zh = "比";
        break;
      case Role::kBare:
      case Role::kFree:
        break;
    }
    if (a.also) also = true;
    Pieces& dst = postVerb ? post : pre;
    if (postVerb && a.role == Role::kObject) object = &a;
    if (postVerb && a.role != Role::kObject) goalAfter = &a;
    if (!prep.zh.empty() && prep.b >= 0)
      dst.push_back(prep);
    else if (!prep.zh.empty())
      dst.push_back(Inserted(prep.zh));
    dst.insert(dst.end(), a.np.begin(), a.np.end());
  }
  if (object && goalAfter) {
    // ファイルをディレクトリにコピーする → 把文件复制到目录
    Pieces objectPieces;
    objectPieces.push_back(Inserted("把"));
    objectPieces.insert(objectPieces.end(), object->np.begin(), object->np.end());
    Pieces rest;
    Piece prep = goalAfter->particle;
    if (e && e->to)
      prep.zh = "到";
    else
      prep.zh.clear();
    if (!prep.zh.empty()) rest.push_back(prep);
    rest.insert(rest.end(), goalAfter->np.begin(), goalAfter->np.end());
    pre.insert(pre.end(), objectPieces.begin(), objectPieces.end());
    post = rest;
  }
  out.insert(out.end(), pre.begin(), pre.end());
  if (also) out.push_back(Inserted("也"));
  out.insert(out.end(), pred.prefix.begin(), pred.prefix.end());
  if (pred.copula) {
    out.insert(out.end(), pred.core.begin(), pred.core.end());
    out.insert(out.end(), pred.complement.begin(), pred.complement.end());
  } else {
    out.insert(out.end(), pred.core.begin(), pred.core.end());
    out.insert(out.end(), between.begin(), between.end());
    out.insert(out.end(), pred.coreAfter.begin(), pred.coreAfter.end());
    out.insert(out.end(), pred.suffix.begin(), pred.suffix.end());
    out.insert(out.end(), post.begin(), post.end());
  }
  out.insert(out.end(), pred.tail.begin(), pred.tail.end());
  args.clear();
}

Pieces CSentenceTranslator::Run() {
  Pieces out;
  std::vector<Arg> args;
  Pieces modifier;  // a relative clause waiting for its noun
  Pieces clausePrefix;
  std::size_t clauseStart = 0;  // where the current clause begins in `out`
  std::size_t i = 0;
  while (i < t_.size()) {
    const Token& t = t_[i];
    Kind k = t.kind;
    if (k == Kind::kPeriod || k == Kind::kComma || k == Kind::kOpen || k == Kind::kClose ||
        k == Kind::kSymbol || k == Kind::kConjunction || k == Kind::kInterjection ||
        k == Kind::kAdverb || k == Kind::kOther || k == Kind::kParticleOther) {
      Arg a;
      a.role = Role::kFree;
      if (!modifier.empty()) {
        a.np = std::move(modifier);
        modifier.clear();
      }
      a.np.push_back(WordOf(t));
      bool ends = k == Kind::kPeriod;
      args.push_back(std::move(a));
      if (ends) {
        FlushArgs(args, out);
        clauseStart = out.size();
      }
      ++i;
      continue;
    }
    if (StartsNounPhrase(i) || (k == Kind::kDependent && !modifier.empty())) {
      Arg a;
      std::size_t j;
      if (k == Kind::kDependent && !modifier.empty() &&
          (t.surface == "こと" || t.surface == "の")) {
        // 読むこと → 读: the clause itself is the noun phrase.
        modifier.pop_back();  // its 的
        j = i + 1;
      } else {
        j = NounPhrase(i, a.np, &a.timeLike, &a.person);
        if (j == i) j = i + 1, a.np.push_back(WordOf(t));
      }
      if (!modifier.empty()) {
        a.np.insert(a.np.begin(), modifier.begin(), modifier.end());
        modifier.clear();
      }
      // The particle after it.
      if (IsCopula(j) || (Is(j, Kind::kAux) && T(j).surface == "で" && BaseIs(j + 1, "ある")) ||
          (Is(j, Kind::kAux) && T(j).surface == "じゃ")) {
        Predicate pred;
        pred.copula = true;
        bool adjectival = a.np.size() == 1 && Is(i, Kind::kAdjNoun);
        std::size_t c = j;
        int copB = T(j).b, copE = T(j).e;
        ++c;
        if (BaseIs(c, "ある") || (Is(c, Kind::kTopic) && T(c).surface == "は")) {
          copE = T(c).e;
          ++c;
        }
        if (BaseIs(c, "ある")) copE = T(c).e, ++c;
        pred.core.push_back(Piece{adjectival ? "" : "是", copB, copE});
        pred.complement = std::move(a.np);
        c = Auxiliaries(c, pred);
        if (pred.negative) {
          // ではない → 不是: the negation is the copula's.
          for (Piece& p : pred.prefix)
            if (p.zh == "没") p.zh = "不";
        }
        if (adjectival) {
          pred.core.clear();
        }
        bool attributive = StartsNounPhrase(c) && T(j).surface == "な";
        if (attributive) {
          modifier = pred.complement;
          modifier.push_back(Inserted("的"));
        } else {
          if (!clausePrefix.empty()) {
            out.insert(out.end(), clausePrefix.begin(), clausePrefix.end());
            clausePrefix.clear();
          }
          EmitClause(args, pred, out);
        }
        i = c;
        continue;
      }
      if (Is(j, Kind::kCase) || Is(j, Kind::kTopic) || Is(j, Kind::kAdverbial)) {
        std::string_view p = T(j).surface;
        a.particle = Piece{"", T(j).b, T(j).e};
        if (p == "は")
          a.role = Role::kTopic;
        else if (p == "も")
          a.role = Role::kTopic, a.also = true;
        else if (p == "が")
          a.role = Role::kSubject;
        else if (p == "を")
          a.role = Role::kObject;
        else if (p == "に")
          a.role = Role::kDative;
        else if (p == "で")
          a.role = Role::kPlace;
        else if (p == "と")
          a.role = Role::kWith;
        else if (p == "から")
          a.role = Role::kFrom;
        else if (p == "まで")
          a.role = Role::kUntil;
        else if (p == "へ")
          a.role = Role::kToward;
        else if (p == "より")
          a.role = Role::kThan;
        else if (p == "だけ" || p == "のみ") {
          a.role = Role::kBare;
          a.np.push_back(Function(j, "只"));
          a.np.insert(a.np.begin(), a.np.back());
          a.np.pop_back();
        } else {
          a.role = Role::kBare;
        }
        ++j;
        // には, では, にも, とは: the second particle marks a topic.
        while (Is(j, Kind::kTopic)) {
          if (T(j).surface == "も") a.also = true;
          a.particle.e = T(j).e;
          ++j;
        }
        if (a.role == Role::kObject && Is(j, Kind::kVerb) && T(j).base == "する" &&
            a.np.size() == 1 && (Is(i, Kind::kSahenNoun) || a.np[0].copy)) {
          // 勉強をする → 学习: the noun is the verb.
          Predicate pred;
          pred.core.push_back(a.np[0]);
          pred.entry = lex_.Find(T(i).surface);
          std::size_t c = Auxiliaries(j + 1, pred);
          if (!clausePrefix.empty()) {
            out.insert(out.end(), clausePrefix.begin(), clausePrefix.end());
            clausePrefix.clear();
          }
          pred.attributive = StartsNounPhrase(c);
          if (pred.attributive) {
            Pieces rel;
            EmitClause(args, pred, rel);
            modifier = rel;
            modifier.push_back(Inserted("的"));
          } else {
            EmitClause(args, pred, out);
          }
          i = c;
          continue;
        }
      } else {
        a.role = Role::kBare;
      }
      args.push_back(std::move(a));
      i = j;
      continue;
    }
    if (k == Kind::kVerb || k == Kind::kAdj || k == Kind::kSahenNoun || k == Kind::kVerbAux ||
        k == Kind::kAdjAux) {
      Predicate pred;
      std::size_t j = ParsePredicate(i, pred, args.empty() ? nullptr : &args.back());
      bool attributive = StartsNounPhrase(j) || (Is(j, Kind::kDependent));
      if (attributive) {
        // A relative clause takes the arguments after the last topic.
        std::size_t from = args.size();
        while (from > 0 && args[from - 1].role != Role::kTopic &&
               args[from - 1].role != Role::kFree) {
          --from;
          if (args[from].role == Role::kSubject) break;
        }
        std::vector<Arg> own(std::make_move_iterator(args.begin() + from),
                             std::make_move_iterator(args.end()));
        args.erase(args.begin() + from, args.end());
        pred.suffix.clear();  // 読んだ本 → 读的书
        Pieces rel;
        EmitClause(own, pred, rel);
        modifier = rel;
        modifier.push_back(Inserted("的"));
        i = j;
        continue;
      }
      // A clause ends here.
      Pieces clause;
      EmitClause(args, pred, clause);
      if (!clausePrefix.empty()) {
        out.insert(out.end(), clausePrefix.begin(), clausePrefix.end());
        clausePrefix.clear();
      }
      out.insert(out.end(), clause.begin(), clause.end());
      if (Is(j, Kind::kConjParticle)) {
        std::string_view c = T(j).surface;
        if (c == "ので" || c == "から") {
          out.insert(out.begin() + std::min(clauseStart, out.size()), Function(j, "因为"));
          out.push_back(Inserted("，"));
        } else if (c == "ば" || c == "たら" || c == "と" || c == "なら") {
          out.insert(out.begin() + std::min(clauseStart, out.size()), Function(j, "如果"));
          out.push_back(Inserted("，"));
        } else if (c == "が" || c == "けど" || c == "けれど" || c == "けれども" || c == "のに") {
          out.push_back(Function(j, "，但"));
        } else if (c == "ながら") {
          out.push_back(Function(j, "，一边"));
        } else if (c == "し") {
          out.push_back(Function(j, "，"));
        }
        ++j;
        if (Is(j, Kind::kComma))
          ++j;  // the comma stands in for the particle
        else if (c == "て" || c == "で")
          out.push_back(Inserted("，"));
      }
      clauseStart = out.size();
      i = j;
      continue;
    }
    // Anything else (stray particles and auxiliaries): no Chinese word,
    // except what the lexicon knows.
    Piece p = WordOf(t);
    if (!p.copy && !p.zh.empty()) {
      Arg a;
      a.role = Role::kFree;
      a.np.push_back(std::move(p));
      args.push_back(std::move(a));
    }
    ++i;
  }
  if (!modifier.empty()) {
    Arg a;
    a.role = Role::kFree;
    a.np = std::move(modifier);
    a.np.pop_back();  // its 的
    args.push_back(std::move(a));
  }
  FlushArgs(args, out);
  return out;
}

}  // namespace

void CTranslator::Translate(std::string_view source, const DecodedText& text, std::string& out,
                            std::vector<unit>& units) const {
  // MeCab reads text without control bytes; spaces keep the offsets.
  std::string sentence = text.utf8;
  for (char& c : sentence)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  std::vector<Token> tokens;
  MeCab::Lattice* lattice = impl_->model ? impl_->model->createLattice() : nullptr;
  if (lattice && impl_->tagger) {
    lattice->set_sentence(sentence.c_str());
    if (impl_->tagger->parse(lattice)) {
      for (const MeCab::Node* n = lattice->bos_node(); n; n = n->next) {
        if (n->stat == MECAB_BOS_NODE || n->stat == MECAB_EOS_NODE) continue;
        if (n->length == 0) continue;
        Token t;
        t.b = static_cast<int>(n->surface - lattice->sentence());
        t.e = t.b + n->length;
        if (t.b < 0 || t.e > static_cast<int>(sentence.size())) continue;
        t.surface = std::string_view(text.utf8).substr(t.b, n->length);
        // Feature strings live in the dictionary, which outlives the lattice.
        std::vector<std::string_view> f = SplitFeature(n->feature);
        t.pos = f.size() > 0 ? f[0] : "";
        t.pos1 = f.size() > 1 ? f[1] : "";
        t.ctype = f.size() > 4 ? f[4] : "";
        t.cform = f.size() > 5 ? f[5] : "";
        t.base = f.size() > 6 ? f[6] : "*";
        if (n->stat == MECAB_UNK_NODE) t.base = "*";
        t.kind = Classify(t.pos, t.pos1);
        tokens.push_back(t);
      }
    }
  }
  if (tokens.empty() && !text.utf8.empty() && !lattice) {
    // No analyser: runs of one script are the words.
    std::size_t i = 0;
    while (i < text.utf8.size()) {
      int len;
      char32_t c = NextCodePoint(text.utf8, i, &len);
      if (c <= 0x20) {
        i += len;
        continue;
      }
      Token t;
      t.b = static_cast<int>(i);
      auto script = [](char32_t x) {
        return IsKanji(x) ? 1 : IsKatakana(x) ? 2 : x < 0x80 ? 3 : 4;
      };
      int s = script(c);
      i += len;
      while (i < text.utf8.size()) {
        char32_t d = NextCodePoint(text.utf8, i, &len);
        if (d <= 0x20 || script(d) != s || s == 4) break;
        i += len;
      }
      t.e = static_cast<int>(i);
      t.surface = std::string_view(text.utf8).substr(t.b, t.e - t.b);
      t.base = "*";
      t.kind = s == 4 ? Kind::kSymbol : Kind::kNoun;
      tokens.push_back(t);
    }
  }
  Pieces pieces = CSentenceTranslator(*impl_, text.utf8, std::move(tokens)).Run();
  delete lattice;

  // Writing: pieces into internal code, units keyed by source stretch.
  struct Stretch {
    int srcB, srcE;
    int d1 = -1, l1 = 0, d2 = -1, l2 = 0;
  };
  std::map<int, Stretch> stretches;
  auto srcOffset = [&](int utf8) { return text.internalOffset[utf8]; };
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
    // Latin words, numbers and names keep a space between them.
    if (start > 0 && std::isalnum(static_cast<unsigned char>(out[start - 1])) &&
        std::isalnum(static_cast<unsigned char>(out[start]))) {
      out.insert(out.begin() + start, ' ');
      ++start;
    }
    if (p.b < 0) continue;
    int length = static_cast<int>(out.size() - start);
    auto [it, fresh] = stretches.try_emplace(p.b, Stretch{srcOffset(p.b), srcOffset(p.e)});
    Stretch& s = it->second;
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
