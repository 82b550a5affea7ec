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
#include "engine/real/glossary.h"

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
  kAbout,    // について, に関して: 关于
  kBy,       // によって: 由
  kAs,       // として: 作为
  kBare,     // a noun phrase without a particle (毎日, a heading)
  kFree,     // adverbs, commas, brackets: kept where they stand
};

struct Arg {
  Role role = Role::kFree;
  Pieces np;
  Piece particle;            // the particle's stretch; its zh is chosen when ordering
  bool also = false;         // も: 也 before the predicate
  bool timeLike = false;     // a time: no preposition for its に
  bool person = false;       // its に means 给
  bool ride = false;         // its で means 坐
  bool tool = false;         // its で means 用
  bool adverbial = false;    // 一緒に: no preposition
  bool topicMarked = false;  // には, では: a second particle は
  bool count = false;        // 三つ: a number of things, not a time
  bool adjectival = false;   // 有効に: an adjectival noun alone
  bool number = false;       // 五分, 三つ: a number with its counter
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
  if (impl_->model) {
    // Only a UTF-8 dictionary reads our text; another one would cut it
    // inside characters.
    const MeCab::DictionaryInfo* info = impl_->model->dictionary_info();
    std::string charset = info && info->charset ? info->charset : "";
    std::transform(charset.begin(), charset.end(), charset.begin(), ::tolower);
    if (charset != "utf-8" && charset != "utf8") {
      delete impl_->model;
      impl_->model = nullptr;
    }
  }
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
  struct Predicate {
    Pieces core;        // the verb or adjective (split verbs: first part)
    Pieces coreAfter;   // second part of a split verb (跟…见面: 见面)
    Pieces prefix;      // 请, 想, 不/没, 在, 可以, 被 in this order
    Pieces suffix;      // 了
    Pieces tail;        // 吗
    Pieces complement;  // the noun phrase of a copula
    const LexiconEntry* entry = nullptr;
    bool exists = false;  // ある/いる/ない: "there is"
    bool copula = false;  // 是 + complement
    bool adjective = false;
    bool negative = false;
    bool can = false;      // できる: 可以, negated 不能
    bool passive = false;  // される: 被 before a person's に-phrase
    bool progressive = false;
    bool attributive = false;  // a relative clause: no 很, no 了
    Piece conditional;         // たら: 如果 before the clause
    bool bare = true;          // an adjective that ends its clause: 很
  };

  const Token& T(std::size_t i) const {
    static const Token kNone;
    return i < t_.size() ? t_[i] : kNone;
  }
  bool Is(std::size_t i, Kind k) const { return i < t_.size() && t_[i].kind == k; }
  bool BaseIs(std::size_t i, std::string_view base) const {
    return i < t_.size() && t_[i].base == base;
  }
  bool SurfaceIs(std::size_t i, std::string_view s) const {
    return i < t_.size() && t_[i].surface == s;
  }
  bool IsSuruVerb(std::size_t i) const {
    return Is(i, Kind::kVerb) && (T(i).base == "する" || T(i).base == "できる");
  }
  // A noun used as a verb with する: サ変 nouns, and nouns the lexicon knows
  // or katakana words (インストールする).
  bool IsVerbalNoun(std::size_t i) const {
    if (!IsSuruVerb(i + 1)) return false;
    Kind k = T(i).kind;
    if (k == Kind::kSahenNoun) return true;
    if (k != Kind::kNoun) return false;
    return AllChars(T(i).surface, IsKatakana);
  }
  bool StartsNounPhrase(std::size_t i) const;
  bool IsCopula(std::size_t i) const;
  const LexiconEntry* Entry(std::size_t i) const { return lex_.Find(T(i).surface); }
  // The token that begins at UTF-8 offset b.
  std::size_t IndexAt(int b) const {
    // Tokens are in text order.
    auto it =
        std::lower_bound(t_.begin(), t_.end(), b, [](const Token& t, int at) { return t.b < at; });
    return it != t_.end() && it->b == b ? static_cast<std::size_t>(it - t_.begin()) : t_.size();
  }

  // Chinese of a content word (tokens from..to); `copy` set when the source
  // bytes stay.
  Piece Word(std::size_t from, std::size_t to) const;
  Piece WordOf(std::size_t i) const { return Word(i, i + 1); }
  Piece Function(std::size_t i, std::string zh) const { return {std::move(zh), T(i).b, T(i).e}; }
  Piece Span(std::size_t from, std::size_t to, std::string zh) const {
    return {std::move(zh), T(from).b, T(to - 1).e};
  }
  static Piece Inserted(std::string zh) { return {std::move(zh), -1, -1}; }

  // The longest run of tokens from i (up to 4) that the lexicon knows as one
  // word (文字 列 → 文字列 → 字符串); 1 when none.
  std::size_t Compound(std::size_t i) const;
  // Parses a noun phrase from i into a.np; returns the index after it.
  std::size_t NounPhrase(std::size_t i, Arg& a);
  std::size_t ParsePredicate(std::size_t i, Predicate& pred);
  std::size_t Auxiliaries(std::size_t j, Predicate& pred);
  void EmitClause(std::vector<Arg>& args, Predicate& pred, Pieces& out);
  void FlushArgs(std::vector<Arg>& args, Pieces& out);
  // Reads the particle after a noun phrase into a; returns the index after it.
  std::size_t Particle(std::size_t j, Arg& a);
  // The relative clause (or nominalised clause) of pred and the arguments
  // that belong to it; removes them from args.
  Pieces RelativeClause(std::vector<Arg>& args, Predicate& pred);

  std::size_t lastPredicateStart_ = 0;  // EmitClause: where the last clause's topics end
  bool question_ = false;               // the sentence so far ends in か

  CTranslator::Impl& impl_;
  CLexiconLookup lex_;  // the user's glossary first, then the lexicon
  std::string_view text_;
  std::vector<Token> t_;
};

bool CSentenceTranslator::IsCopula(std::size_t i) const {
  // 責任ではない: MeCab reads this で as the particle.
  if (Is(i, Kind::kCase) && T(i).surface == "で" &&
      (SurfaceIs(i + 1, "は") || SurfaceIs(i + 1, "も")) &&
      (BaseIs(i + 2, "ない") || BaseIs(i + 2, "ある")))
    return true;
  if (!Is(i, Kind::kAux)) return false;
  std::string_view b = T(i).base, s = T(i).surface;
  if (s == "で") {
    // で ある, で は ない, で なけれ ば: the copula; else the particle.
    return BaseIs(i + 1, "ある") || SurfaceIs(i + 1, "は") || SurfaceIs(i + 1, "も") ||
           (Is(i + 1, Kind::kAux) && T(i + 1).base == "ない");
  }
  if (s == "な") return false;  // 簡単な方法: handled inside the noun phrase
  return b == "だ" || b == "です";
}

bool CSentenceTranslator::StartsNounPhrase(std::size_t i) const {
  if (i >= t_.size()) return false;
  Kind k = t_[i].kind;
  if (IsVerbalNoun(i)) return false;
  if (k == Kind::kPrefix && IsVerbalNoun(i + 1)) return false;
  if (IsNounKind(k) || k == Kind::kPrefix || k == Kind::kPrenominal) return true;
  if (k == Kind::kAdj && (T(i).cform == "基本形" || T(i).cform == "体言接続") &&
      (IsNounKind(T(i + 1).kind) || Is(i + 1, Kind::kPrefix)))
    return true;
  if (k == Kind::kAdj && Compound(i) > 1) return true;  // 長さ
  return false;
}

std::size_t CSentenceTranslator::Compound(std::size_t i) const {
  for (std::size_t n = 4; n >= 2; --n) {
    if (i + n > t_.size()) continue;
    bool nounish = true;
    for (std::size_t k = i; k < i + n; ++k) {
      Kind kind = t_[k].kind;
      if (!(IsNounKind(kind) || kind == Kind::kPrefix || kind == Kind::kDependent ||
            (kind == Kind::kVerb && k > i) || (kind == Kind::kAdj && k == i)))
        nounish = false;
    }
    if (!nounish) continue;
    std::string_view surface = text_.substr(t_[i].b, t_[i + n - 1].e - t_[i].b);
    if (lex_.Find(surface)) return n;
  }
  return 1;
}

Piece CSentenceTranslator::Word(std::size_t from, std::size_t to) const {
  Piece p{std::string(), T(from).b, T(to - 1).e};
  std::string_view surface = text_.substr(p.b, p.e - p.b);
  const Token& t = T(from);
  if (to == from + 1 && t.kind == Kind::kSuffix) {
    // Suffixes have their own entries: ~中 → 中 (実行中), while 中 → 里.
    if (const LexiconEntry* e = lex_.Find(std::string("~") + std::string(surface))) {
      p.zh = e->chinese;
      return p;
    }
  }
  if (const LexiconEntry* e = lex_.Find(surface)) {
    p.zh = e->chinese;
    return p;
  }
  if (to == from + 1) {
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
    if (to == from + 1 && (t.kind == Kind::kVerb || t.kind == Kind::kAdj) && t.base != "*")
      stem = t.base;
    // 組み込む → 组入: 込む, which GBK lacks, is 入 at the end of a verb.
    constexpr std::string_view kKomu = "込む";
    if (to == from + 1 && t.kind == Kind::kVerb && stem.size() > kKomu.size() &&
        std::string_view(stem).substr(stem.size() - kKomu.size()) == kKomu)
      stem = stem.substr(0, stem.size() - kKomu.size()) + "入";
    stem = WithoutHiragana(stem);
    if (!stem.empty()) {
      p.zh = impl_.Simplify(stem);
      return p;
    }
  }
  p.copy = true;  // kana, Latin letters, digits, unknown characters
  return p;
}

std::size_t CSentenceTranslator::NounPhrase(std::size_t i, Arg& a) {
  Pieces& np = a.np;
  while (i < t_.size()) {
    const Token& t = t_[i];
    Kind k = t.kind;
    if (IsVerbalNoun(i) && !np.empty()) break;
    if (k == Kind::kPrefix && IsVerbalNoun(i + 1)) break;
    if (k == Kind::kPrefix && Compound(i) == 1) {
      if (t.surface != "お" && t.surface != "ご" && t.surface != "御") np.push_back(WordOf(i));
      ++i;
      continue;
    }
    if (k == Kind::kPrenominal) {
      Piece p = WordOf(i);
      // この川 → 这条河: the noun's own measure word in place of 个.
      const LexiconEntry* noun = lex_.Find(T(i + 1).surface);
      if (noun && !noun->measure.empty() && p.zh.size() == 6 && p.zh.compare(3, 3, "个") == 0)
        p.zh = p.zh.substr(0, 3) + noun->measure;
      np.push_back(std::move(p));
      ++i;
      continue;
    }
    if (k == Kind::kAdj && StartsNounPhrase(i)) {
      std::size_t n = Compound(i);
      if (n > 1) {
        np.push_back(Word(i, i + n));
        i += n;
        continue;
      }
      Piece p = WordOf(i);
      // 新しい本 → 新书; a longer adjective takes 的 (赤い → 红色的).
      bool shortWord = p.zh.size() <= 3;
      np.push_back(std::move(p));
      if (!shortWord) np.push_back(Inserted("的"));
      ++i;
      continue;
    }
    if (k == Kind::kAdjNoun && Is(i + 1, Kind::kAux) && T(i + 1).surface == "な" &&
        StartsNounPhrase(i + 2)) {
      np.push_back(WordOf(i));
      np.push_back(Function(i + 1, "的"));
      i += 2;
      continue;
    }
    if (k == Kind::kNumber) {
      std::size_t j = i;
      while (Is(j, Kind::kNumber)) ++j;
      np.push_back(Word(i, j));
      if (np.back().zh.empty() || AllChars(np.back().zh, [](char32_t c) { return c < 0x80; })) {
        np.back().zh.clear();
        np.back().copy = true;
      }
      // 三つ, 二人: a count when a counter follows; a time otherwise.
      if (Is(j, Kind::kSuffix) && T(j).surface == "時") {
        np.push_back(Function(j, "点"));  // 三時 → 三点
        ++j;
      } else if (Is(j, Kind::kSuffix) && T(j).surface == "分") {
        // 五分 → 五分钟, but 三時十分 → 三点十分
        bool clock = np.size() >= 2 && np[np.size() - 2].zh == "点";
        np.push_back(Function(j, clock ? "分" : "分钟"));
        ++j;
      } else if (Is(j, Kind::kSuffix) && !lex_.Find(T(j).surface)) {
        np.push_back(WordOf(j));
        ++j;
      }
      const LexiconEntry* e = lex_.Find(text_.substr(t.b, T(j - 1).e - t.b));
      a.timeLike = e ? e->time : true;
      a.count = np.size() <= 2 && !(e && e->time) && !Is(j, Kind::kCase);
      a.number = true;
      i = j;
      continue;
    }
    if (k == Kind::kSuffix && t.surface == "ごと" && !np.empty()) {
      np.insert(np.begin(), Function(i, "每"));  // ユーザーごとに → 每个用户
      a.adverbial = true;
      ++i;
      continue;
    }
    if (IsNounKind(k) || (k == Kind::kDependent && !np.empty())) {
      // 毎日日本語を: a time word before a noun stands alone.
      if (t.pos1 == "副詞可能" && !np.empty() && i > 0 && !Is(i - 1, Kind::kGenitive)) break;
      std::size_t n = Compound(i);
      const LexiconEntry* e = lex_.Find(text_.substr(t.b, T(i + n - 1).e - t.b));
      a.timeLike = (e && e->time) || (t.pos1 == "副詞可能" && !(e && e->pos));
      if (e && e->person) a.person = true;
      if (k == Kind::kPronoun && !(e && !e->person)) a.person = true;
      a.ride = e && e->ride;
      a.tool = e && e->tool;
      a.adverbial = e && e->adv;
      a.count = e && e->count;
      a.adjectival = np.empty() && k == Kind::kAdjNoun && n == 1;
      np.push_back(Word(i, i + n));
      // すべてのファイル → 所有的文件, but すべて表示する → 全部显示
      if ((t.surface == "すべて" || t.surface == "全て") && !Is(i + n, Kind::kGenitive))
        np.back().zh = "全部";
      i += n;
      if (t.pos1 == "副詞可能" && np.size() == 1 && StartsNounPhrase(i) && !Is(i, Kind::kSuffix))
        break;
      continue;
    }
    if (k == Kind::kGenitive && !np.empty() && StartsNounPhrase(i + 1)) {
      const LexiconEntry* next = lex_.Find(T(i + 1).surface);
      const LexiconEntry* before = lex_.Find(T(i - 1).surface);
      if (a.count) {
        ++i;  // 三つのファイル → 三个文件
        a.count = false;
        continue;
      }
      bool times = next && next->time && before && before->time;  // 来週の月曜日
      if ((next && next->pos) || (before && before->node) || times) {
        ++i;  // 机の上 → 桌子上, 次の行 → 下一行
      } else {
        np.push_back(Function(i, "的"));
        ++i;
      }
      a.timeLike = a.person = false;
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
  bool past = false;
  Piece negPiece, pastPiece, progPiece;
  while (j < t_.size()) {
    const Token& t = t_[j];
    if (t.kind == Kind::kAux) {
      std::string_view b = t.base;
      if ((b == "ない" || b == "ぬ") && t.cform == "仮定形" && SurfaceIs(j + 1, "ば") &&
          (BaseIs(j + 2, "なる") || BaseIs(j + 2, "いける")) &&
          (Is(j + 3, Kind::kAux) && T(j + 3).base == "ない")) {
        // なければならない → 必须
        pred.prefix.insert(pred.prefix.begin(), Span(j, j + 4, "必须"));
        j += 4;
        continue;
      }
      if (b == "ない" || b == "ぬ" || b == "ん" || b == "ず") {
        pred.negative = true;
        negPiece = Function(j, "不");
      } else if (t.ctype == "特殊・タ" && t.cform == "仮定形") {
        pred.conditional = Function(j, "如果");  // 降ったら → 如果下雨
      } else if (t.ctype == "特殊・タ") {
        past = true;
        pastPiece = Function(j, "了");
      } else if (b == "たい") {
        pred.prefix.push_back(Function(j, "想"));
      } else if (b == "べし") {
        pred.prefix.push_back(Function(j, "应该"));
      } else if ((b == "う" || b == "よう") && j > 0 && T(j - 1).base == "ます") {
        pred.tail.push_back(Function(j, "吧"));  // 行きましょう → 去吧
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
    if (t.surface == "かも" && BaseIs(j + 1, "しれる")) {
      // 降るかもしれない, かもしれません → 可能下雨
      std::size_t k = j + 2;
      if (Is(k, Kind::kAux) && T(k).base == "ます") ++k;
      if (Is(k, Kind::kAux) && (T(k).base == "ない" || T(k).base == "ん")) {
        pred.prefix.insert(pred.prefix.begin(), Span(j, k + 1, "可能"));
        j = k + 1;
        continue;
      }
    }
    if (t.kind == Kind::kVerbSuffix) {
      // される → 被; other voices (られる, せる) are left unmarked.
      if (t.base == "れる" || t.base == "られる") pred.passive = true;
      ++j;
      continue;
    }
    if (t.kind == Kind::kConjParticle && (t.surface == "て" || t.surface == "で") &&
        Is(j + 1, Kind::kTopic)) {
      // てもいい → 可以, てはいけない / てはならない → 不能
      if (T(j + 1).surface == "も" && (BaseIs(j + 2, "いい") || BaseIs(j + 2, "よい"))) {
        pred.prefix.insert(pred.prefix.begin(), Span(j, j + 3, "可以"));
        j += 3;
        continue;
      }
      if (T(j + 1).surface == "は" && (BaseIs(j + 2, "いける") || BaseIs(j + 2, "なる")) &&
          Is(j + 3, Kind::kAux) && T(j + 3).base == "ない") {
        pred.prefix.insert(pred.prefix.begin(), Span(j, j + 4, "不能"));
        j += 4;
        continue;
      }
      break;
    }
    if (t.kind == Kind::kConjParticle && (t.surface == "て" || t.surface == "で") &&
        (Is(j + 1, Kind::kVerbAux) || Is(j + 1, Kind::kAdjAux))) {
      std::string_view aux = T(j + 1).base;
      if (aux == "いる" || aux == "おる") {
        pred.progressive = true;
        progPiece = Span(j, j + 2, "在");
      } else if (aux == "しまう") {
        past = true;
        pastPiece = Span(j, j + 2, "了");
      } else if (aux == "くださる" || aux == "下さる") {
        pred.prefix.insert(pred.prefix.begin(), Span(j, j + 2, "请"));
      } else if (aux == "ない") {
        pred.negative = true;
        negPiece = Span(j, j + 2, "不");
      }
      j += 2;
      continue;
    }
    if (t.kind == Kind::kVerbAux && t.base == "すぎる") {
      pred.prefix.insert(pred.prefix.begin(), Function(j, "太"));  // 大きすぎる → 太大
      ++j;
      continue;
    }
    if (t.kind == Kind::kVerbAux && (t.base == "いる" || t.base == "しまう")) {
      ++j;
      continue;
    }
    if (t.kind == Kind::kAdjAux && (t.base == "やすい" || t.base == "にくい")) {
      // わかりやすい → 容易懂
      pred.prefix.insert(pred.prefix.begin(), Function(j, t.base == "やすい" ? "容易" : "难"));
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
  bool state = pred.entry && pred.entry->state;
  if (pred.can) {
    // できる → 可以; できない → 不能.
    for (Piece& p : pred.prefix)
      if ((p.zh == "可以" || p.zh == "能") && pred.negative) p.zh = "不能";
    if (pred.negative) negPiece = Piece{};
  }
  if (pred.negative && negPiece.b >= 0) {
    bool have = !pred.core.empty() && pred.core[0].zh.rfind("有", 0) == 0;
    if ((past || (pred.progressive && !state) || pred.exists || have) && !pred.copula)
      negPiece.zh = "没";
    pred.prefix.push_back(negPiece);
  } else if (pred.progressive && !state && !pred.adjective && !pred.exists) {
    pred.prefix.push_back(progPiece);
  }
  if (past && !pred.negative && !pred.copula && !pred.adjective) pred.suffix.push_back(pastPiece);
  if ((Is(j, Kind::kFinal) || Is(j, Kind::kAdverbial)) && T(j).surface == "か" &&
      !(SurfaceIs(j + 1, "どう") && SurfaceIs(j + 2, "か"))) {
    pred.tail.push_back(Function(j, "吗"));
    ++j;
  }
  while (Is(j, Kind::kFinal)) ++j;  // ね, よ
  return j;
}

std::size_t CSentenceTranslator::ParsePredicate(std::size_t i, Predicate& pred) {
  const Token& t = T(i);
  std::size_t j = i + 1;
  std::size_t noun = i;
  if (t.kind == Kind::kPrefix && IsVerbalNoun(i + 1)) noun = i + 1;
  if (IsVerbalNoun(noun)) {
    // 勉強する: the noun is the verb; 再起動する: with its prefix.
    std::string_view surface = text_.substr(t.b, T(noun).e - t.b);
    std::string withSuru = std::string(surface) + "する";
    const LexiconEntry* e = lex_.Find(withSuru);
    if (!e) e = lex_.Find(surface);
    pred.entry = e;
    Piece p = Word(i, noun + 1);
    if (e) p.zh = e->chinese, p.copy = false;
    p.e = T(noun + 1).e;
    if (p.copy) p.e = T(noun).e;
    std::size_t split = p.zh.find("…");
    if (split != std::string::npos) {
      pred.coreAfter.push_back(Piece{p.zh.substr(split + 3), p.b, p.e});
      p.zh.resize(split);
    }
    pred.core.push_back(std::move(p));
    if (T(noun + 1).base == "できる") {
      pred.can = true;
      pred.prefix.push_back(Inserted("可以"));
    }
    j = noun + 2;
  } else if (t.kind == Kind::kVerb && (t.base == "ある" || t.base == "いる")) {
    pred.exists = true;
    pred.core.push_back(Function(i, "有"));
  } else if (t.kind == Kind::kAdj && (t.base == "ない" || t.base == "無い")) {
    pred.exists = true;
    pred.negative = true;
    pred.core.push_back(Function(i, "没有"));
  } else {
    Piece p = WordOf(i);
    pred.entry = lex_.Find(t.base);
    if (!pred.entry) pred.entry = lex_.Find(t.surface);
    if (!pred.entry && t.kind == Kind::kVerb) {
      // 話せる → 能说: a potential verb through its plain form.
      static const std::pair<std::string_view, std::string_view> kPotential[] = {
          {"せる", "す"}, {"ける", "く"}, {"げる", "ぐ"}, {"てる", "つ"}, {"べる", "ぶ"},
          {"める", "む"}, {"ねる", "ぬ"}, {"れる", "る"}, {"える", "う"}};
      for (auto [ending, plain] : kPotential) {
        std::string_view base = t.base;
        if (base.size() <= ending.size() || base.substr(base.size() - ending.size()) != ending)
          continue;
        std::string candidate = std::string(base.substr(0, base.size() - ending.size()));
        candidate += plain;
        if (const LexiconEntry* e = lex_.Find(candidate); e && !e->chinese.empty()) {
          pred.entry = e;
          p.zh = e->chinese;
          p.copy = false;
          pred.can = true;
          pred.prefix.push_back(Inserted("能"));
          break;
        }
      }
    }
    pred.adjective = t.kind == Kind::kAdj;
    // 詳しくは: an adjective that does not end its clause takes no 很.
    pred.bare = t.kind == Kind::kAdj &&
                (t.cform == "基本形" || Is(i + 1, Kind::kAux) || Is(i + 1, Kind::kPeriod) ||
                 Is(i + 1, Kind::kFinal) || i + 1 >= t_.size());
    std::size_t split = p.zh.find("…");
    if (split != std::string::npos) {
      pred.coreAfter.push_back(Piece{p.zh.substr(split + 3), p.b, p.e});
      p.zh.resize(split);
    }
    if (t.kind == Kind::kVerbAux || t.kind == Kind::kAdjAux) p.zh.clear(), p.copy = false;
    if (t.kind == Kind::kAdj && Is(j, Kind::kVerb) && T(j).base == "なる" && !p.copy) {
      // 高くなる → 变高
      p.zh = "变" + p.zh;
      p.e = T(j).e;
      pred.adjective = false;
      pred.entry = nullptr;
      ++j;
    }
    pred.core.push_back(std::move(p));
  }
  j = Auxiliaries(j, pred);
  if (pred.exists && pred.negative && pred.core.size() == 1 && pred.core[0].zh == "有") {
    // ありません → 没有: one word.
    pred.prefix.erase(std::remove_if(pred.prefix.begin(), pred.prefix.end(),
                                     [](const Piece& p) { return p.zh == "没" || p.zh == "不"; }),
                      pred.prefix.end());
    pred.core[0].zh = "没有";
    for (std::size_t k = i + 1; k < j; ++k)
      if (Is(k, Kind::kAux) && (T(k).base == "ない" || T(k).base == "ん"))
        pred.core[0].e = std::max(pred.core[0].e, T(k).e);
  }
  return j;
}

void CSentenceTranslator::FlushArgs(std::vector<Arg>& args, Pieces& out) {
  for (Arg& a : args) {
    if (a.particle.b >= 0 && !a.particle.zh.empty()) out.push_back(a.particle);
    out.insert(out.end(), a.np.begin(), a.np.end());
  }
  args.clear();
}

void CSentenceTranslator::EmitClause(std::vector<Arg>& args, Predicate& pred, Pieces& out) {
  Pieces pre, post, between;
  const Arg* object = nullptr;
  const Arg* goalAfter = nullptr;
  std::string goalPrep;
  bool also = false;
  bool hasPlace = false;
  const LexiconEntry* e = pred.entry;
  bool split = !pred.coreAfter.empty();
  std::size_t pleaseAt = std::string::npos;  // where 请 goes in pre
  bool agentNamed = false, hasObject = false, hasTopic = false;
  for (const Arg& a : args) {
    if (a.role == Role::kTopic) hasTopic = true;
    if (a.role == Role::kBy || (a.role == Role::kDative && a.person)) agentNamed = true;
    if (a.role == Role::kObject) hasObject = true;
  }
  bool hasSubject = false;
  for (const Arg& a : args)
    if (a.role == Role::kSubject) hasSubject = true;
  // ここにいる, 駅の近くにある: without a が-phrase, いる/ある is 在 + place.
  bool locative = false;
  if (pred.exists && !hasSubject && pred.core.size() == 1 && pred.core[0].b >= 0) {
    for (const Arg& a : args)
      if (a.role == Role::kDative && !a.timeLike) locative = true;
    if (locative) {
      Piece& c = pred.core[0];
      c.zh = c.zh == "有" ? "在" : "不在";
    }
  }
  // りんごが三つある → 有三个苹果: a count goes before its noun.
  for (std::size_t k = 1; k < args.size(); ++k) {
    Arg& a = args[k];
    Arg& before = args[k - 1];
    if (a.role == Role::kBare && a.count && k + 1 == args.size() &&
        (before.role == Role::kSubject || before.role == Role::kObject)) {
      before.np.insert(before.np.begin(), a.np.begin(), a.np.end());
      a.np.clear();
    }
  }
  for (std::size_t k = 0; k < args.size(); ++k) {
    Arg& a = args[k];
    Piece prep = a.particle;
    prep.zh.clear();
    bool postVerb = false;
    switch (a.role) {
      case Role::kTopic:
      case Role::kSubject:
        if (a.role == Role::kSubject && (pred.exists || (e && (e->obj || e->subj))))
          postVerb = true;
        // 彼女は英語が話せる → 她能说英语: with a topic, が of a potential is its object.
        if (a.role == Role::kSubject && pred.can && hasTopic) postVerb = true;
        // ディレクトリが使われる → 使用目录: a passive without its agent.
        if (a.role == Role::kSubject && pred.passive && !agentNamed && !hasObject) postVerb = true;
        if (a.role == Role::kTopic && pred.copula && e && e->obj) postVerb = false;
        break;
      case Role::kObject:
        if (e && e->path) {
          prep.zh = "在";  // 公園を散歩する → 在公园散步
          hasPlace = true;
        } else {
          postVerb = true;
        }
        break;
      case Role::kDative:
        if (a.adjectival && !pred.core.empty() && pred.core[0].b >= 0 &&
            T(IndexAt(pred.core[0].b)).base == "なる") {
          pred.core[0].zh = "变得";  // 有効になる → 变得有效
          postVerb = true;
          break;
        }
        if (a.adjectival && !pred.core.empty() && pred.core[0].b >= 0 &&
            T(IndexAt(pred.core[0].b)).base == "する") {
          // 設定を有効にする → 把设置设为有效
          pred.core[0].zh = hasObject ? "设为" : "变得";
          postVerb = true;
          break;
        }
        if (a.timeLike || a.adverbial || (e && e->bare)) break;
        if (split) {
          between = a.np;
          continue;
        }
        if (locative) {
          postVerb = true;
        } else if (pred.exists) {
          // 机の上に本がある → 桌子上有书
        } else if (e && e->after) {
          postVerb = true;
        } else if (e && e->cheng) {
          postVerb = true;
          prep.zh = "成";
        } else if (e && e->wei) {
          postVerb = true;
          prep.zh = "为";
        } else if (e && e->to) {
          postVerb = true;
          prep.zh = "到";
        } else if (pred.passive && a.person) {
          prep.zh = "被";  // 先生に叱られる → 被老师
        } else if ((e && e->give) || (a.person && !(e && e->dui))) {
          prep.zh = "给";
        } else if (e && e->dui) {
          prep.zh = "对";
        } else if (a.topicMarked) {
          // 処理には時間がかかる → 处理需要时间
        } else {
          prep.zh = "在";
          hasPlace = true;
        }
        break;
      case Role::kPlace:
        if (a.adverbial) break;  // 無料で → 免费
        prep.zh = a.ride ? "坐" : a.tool ? "用" : "在";
        if (!a.ride && !a.tool) hasPlace = true;
        break;
      case Role::kWith:
        prep.zh = "和";
        break;
      case Role::kFrom:
        prep.zh = "从";
        break;
      case Role::kUntil:
        postVerb = true;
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
      case Role::kAbout:
        prep.zh = "关于";
        break;
      case Role::kBy:
        prep.zh = "由";
        break;
      case Role::kAs:
        prep.zh = "作为";
        break;
      case Role::kBare:
        // 五分かかる → 需要五分钟: an amount follows a verb that takes one.
        if (a.number && e && e->obj) postVerb = true;
        break;
      case Role::kFree:
        break;
    }
    if (a.also) also = true;
    bool adverb = a.role == Role::kFree && !a.np.empty() && a.np[0].b >= 0 &&
                  T(IndexAt(a.np[0].b)).kind == Kind::kAdverb;
    bool leading = (a.role == Role::kFree && !adverb) || a.role == Role::kTopic ||
                   a.role == Role::kSubject || a.timeLike || a.adverbial;
    if (!postVerb && !leading && pleaseAt == std::string::npos) pleaseAt = pre.size();
    Pieces& dst = postVerb ? post : pre;
    if (postVerb && a.role == Role::kObject) object = &a;
    if (postVerb && a.role != Role::kObject && a.role != Role::kSubject) {
      goalAfter = &a;
      goalPrep = prep.zh;
    }
    if (!prep.zh.empty()) dst.push_back(prep.b >= 0 ? prep : Inserted(prep.zh));
    dst.insert(dst.end(), a.np.begin(), a.np.end());
  }
  // The count merged into its noun above must not stay behind.
  if (object && goalAfter) {
    // ファイルをディレクトリにコピーする → 把文件复制到目录
    post.clear();
    pre.push_back(Inserted("把"));
    pre.insert(pre.end(), object->np.begin(), object->np.end());
    if (!goalPrep.empty()) {
      Piece prep = goalAfter->particle;
      prep.zh = goalPrep;
      post.push_back(prep.b >= 0 ? prep : Inserted(goalPrep));
    }
    post.insert(post.end(), goalAfter->np.begin(), goalAfter->np.end());
    // a subject that follows the verb stays after it
    for (const Arg& a : args)
      if (a.role == Role::kSubject && (pred.exists || (e && (e->obj || e->subj))))
        post.insert(post.end(), a.np.begin(), a.np.end());
  }
  bool habitual = false;  // 毎日勉強している → 每天学习: a habit, not an action going on
  for (const Arg& a : args)
    if (a.timeLike && a.role != Role::kDative && !a.np.empty()) habitual = true;
  if (hasPlace || habitual) {
    // 庭で遊んでいる → 在院子玩: one 在 is enough.
    pred.prefix.erase(std::remove_if(pred.prefix.begin(), pred.prefix.end(),
                                     [](const Piece& p) { return p.zh == "在"; }),
                      pred.prefix.end());
  }
  // 冬は寒い → 冬天很冷: a bare adjective predicate takes 很, unless an
  // adverb of degree (とても, 少し) stands before it or it is negated.
  bool degree = !args.empty() && args.back().role == Role::kFree && !args.back().np.empty() &&
                args.back().np.back().b >= 0 &&
                T(IndexAt(args.back().np.back().b)).kind == Kind::kAdverb;
  for (const Arg& a : args)
    if (a.role == Role::kThan) degree = true;  // この川はあの川より長い: no 很
  if (pred.adjective && pred.bare && !pred.negative && !degree && pred.prefix.empty() &&
      !pred.attributive && !(e && (e->obj || e->subj)) && pred.core.size() == 1 &&
      pred.core[0].zh.size() <= 6)
    pred.prefix.push_back(Inserted("很"));
  // ここに書いてください → 请在这里写: 请 goes before the first phrase of
  // place or manner, after topics, times and clauses of time.
  if (!pred.prefix.empty() && pred.prefix[0].zh == "请" && pleaseAt < pre.size()) {
    pre.insert(pre.begin() + pleaseAt, pred.prefix[0]);
    pred.prefix.erase(pred.prefix.begin());
  }
  std::size_t topics = 0;  // the leading topic and subject pieces of pre
  for (const Arg& a : args) {
    if (a.role != Role::kTopic && a.role != Role::kSubject) break;
    topics += a.np.size();
  }
  lastPredicateStart_ = out.size() + std::min(topics, pre.size());
  out.insert(out.end(), pre.begin(), pre.end());
  if (also) out.push_back(Inserted("也"));
  out.insert(out.end(), pred.prefix.begin(), pred.prefix.end());
  if (pred.copula) {
    out.insert(out.end(), pred.core.begin(), pred.core.end());
    out.insert(out.end(), pred.complement.begin(), pred.complement.end());
    out.insert(out.end(), post.begin(), post.end());
  } else {
    out.insert(out.end(), pred.core.begin(), pred.core.end());
    out.insert(out.end(), between.begin(), between.end());
    out.insert(out.end(), pred.coreAfter.begin(), pred.coreAfter.end());
    out.insert(out.end(), pred.suffix.begin(), pred.suffix.end());
    out.insert(out.end(), post.begin(), post.end());
  }
  // 何を食べたいですか → 想吃什么？: a question word asks already, no 吗.
  static const std::string_view kQuestionWords[] = {"什么",   "哪里", "谁",   "什么时候", "怎么",
                                                    "为什么", "哪个", "多少", "几"};
  auto asks = [&](const Pieces& pieces) {
    for (const Piece& p : pieces)
      for (std::string_view q : kQuestionWords)
        if (p.zh == q) return true;
    return false;
  };
  if (!pred.tail.empty() && pred.tail[0].zh == "吗") {
    question_ = true;
    if (asks(pre) || asks(post) || asks(pred.complement)) pred.tail.erase(pred.tail.begin());
  }
  out.insert(out.end(), pred.tail.begin(), pred.tail.end());
  args.clear();
}

std::size_t CSentenceTranslator::Particle(std::size_t j, Arg& a) {
  if (!(Is(j, Kind::kCase) || Is(j, Kind::kTopic) || Is(j, Kind::kAdverbial))) {
    a.role = Role::kBare;
    return j;
  }
  std::string_view p = T(j).surface;
  a.particle = Piece{"", T(j).b, T(j).e};
  static const std::unordered_map<std::string_view, Role> roles = {
      {"は", Role::kTopic},       {"も", Role::kTopic},        {"が", Role::kSubject},
      {"を", Role::kObject},      {"に", Role::kDative},       {"で", Role::kPlace},
      {"と", Role::kWith},        {"から", Role::kFrom},       {"まで", Role::kUntil},
      {"へ", Role::kToward},      {"より", Role::kThan},       {"について", Role::kAbout},
      {"に関して", Role::kAbout}, {"によって", Role::kBy},     {"により", Role::kBy},
      {"として", Role::kAs},      {"に対して", Role::kDative}, {"でも", Role::kPlace},
  };
  if (p == "まで" && SurfaceIs(j + 1, "に")) {
    // 明日までに → 在明天之前
    a.role = Role::kBare;
    a.particle = Piece{};
    a.np.insert(a.np.begin(), Function(j, "在"));
    a.np.push_back(Function(j + 1, "之前"));
    a.timeLike = true;
    return j + 2;
  }
  auto it = roles.find(p);
  if (it != roles.end()) {
    a.role = it->second;
    a.also = p == "も" || p == "でも";
  } else if (p == "だけ" || p == "のみ") {
    a.role = Role::kBare;
    a.np.insert(a.np.begin(), Function(j, "只"));
  } else {
    a.role = Role::kBare;
  }
  ++j;
  // には, では, にも, とは: a second particle marks a topic.
  while (Is(j, Kind::kTopic)) {
    if (T(j).surface == "も") a.also = true;
    a.topicMarked = true;
    a.particle.e = T(j).e;
    ++j;
  }
  return j;
}

Pieces CSentenceTranslator::RelativeClause(std::vector<Arg>& args, Predicate& pred) {
  // A relative clause takes the arguments after the last topic.
  std::size_t from = args.size();
  while (from > 0 && args[from - 1].role != Role::kTopic && args[from - 1].role != Role::kFree) {
    --from;
    if (args[from].role == Role::kSubject) break;
  }
  std::vector<Arg> own(std::make_move_iterator(args.begin() + from),
                       std::make_move_iterator(args.end()));
  args.erase(args.begin() + from, args.end());
  pred.suffix.clear();  // 読んだ本 → 读的书
  pred.attributive = true;
  Pieces rel;
  EmitClause(own, pred, rel);
  return rel;
}

Pieces CSentenceTranslator::Run() {
  // Nouns that follow a clause directly, with their Chinese there:
  // 実行する前に → 执行之前.
  static const std::unordered_map<std::string_view, const char*> afterClause = {
      {"前", "之前"}, {"後", "之后"},       {"あと", "之后"}, {"時", "时"},  {"とき", "时"},
      {"間", "期间"}, {"場合", "的情况下"}, {"ため", "为了"}, {"よう", "-"}, {"ところ", "地方"},
  };
  Pieces out;
  std::vector<Arg> args;
  Pieces modifier;              // a relative clause waiting for its noun
  std::size_t clauseStart = 0;  // where the current clause begins in `out`
  auto endClause = [&](Pieces& clause) { out.insert(out.end(), clause.begin(), clause.end()); };
  std::size_t i = 0;
  while (i < t_.size()) {
    const Token& t = t_[i];
    Kind k = t.kind;
    if (k == Kind::kPeriod || k == Kind::kComma || k == Kind::kOpen || k == Kind::kClose ||
        k == Kind::kSymbol || k == Kind::kConjunction || k == Kind::kInterjection ||
        k == Kind::kAdverb || k == Kind::kOther) {
      Arg a;
      a.role = Role::kFree;
      if (!modifier.empty()) {
        a.np = std::move(modifier);
        modifier.clear();
        a.np.pop_back();  // its 的
      }
      // が, で read as conjunctions (a line that begins with a particle):
      // no Chinese word unless the lexicon has one.
      if (k == Kind::kConjunction && !Entry(i) && AllChars(t.surface, IsHiragana)) {
        args.push_back(std::move(a));
        ++i;
        continue;
      }
      // もう一度 → 再一次: an adverb and what follows, when the lexicon
      // knows them as one.
      std::size_t words = 1;
      for (std::size_t n = 3; k == Kind::kAdverb && n >= 2 && words == 1; --n)
        if (i + n <= t_.size() && lex_.Find(text_.substr(t.b, T(i + n - 1).e - t.b))) words = n;
      if (words > 1) {
        a.np.push_back(Word(i, i + words));
        args.push_back(std::move(a));
        i += words;
        continue;
      }
      a.np.push_back(WordOf(i));
      // 本当ですか。→ 真的吗？
      if (k == Kind::kPeriod && question_ && a.np.size() == 1 && a.np[0].zh == "。")
        a.np[0].zh = "？";
      if (k == Kind::kPeriod) question_ = false;
      args.push_back(std::move(a));
      if (k == Kind::kPeriod) {
        FlushArgs(args, out);
        clauseStart = out.size();
      }
      ++i;
      continue;
    }
    bool better = (t.surface == "ほう" || t.surface == "方") && SurfaceIs(i + 1, "が") &&
                  (BaseIs(i + 2, "いい") || BaseIs(i + 2, "よい"));
    if (!modifier.empty() &&
        ((t.surface == "必要" &&
          (SurfaceIs(i + 1, "が") || SurfaceIs(i + 1, "は") || SurfaceIs(i + 1, "も")) &&
          BaseIs(i + 2, "ある")) ||
         better)) {
      // 調べる必要がある → 需要检查; 寝たほうがいい → 最好睡觉
      modifier.pop_back();  // its 的
      Predicate pred;
      pred.prefix.push_back(Span(i, i + 3, better ? "最好" : "需要"));
      std::size_t c = Auxiliaries(i + 3, pred);
      for (Piece& p : pred.prefix)
        if (p.zh == "没" || p.zh == "不") p.zh = "不";
      Pieces clause;
      EmitClause(args, pred, clause);
      endClause(clause);
      out.insert(out.end(), modifier.begin(), modifier.end());
      modifier.clear();
      i = c;
      clauseStart = out.size();
      continue;
    }
    bool nominal = !modifier.empty() && (k == Kind::kDependent || IsNounKind(k)) &&
                   afterClause.count(t.surface) && !IsVerbalNoun(i);
    if (StartsNounPhrase(i) || (k == Kind::kDependent && !modifier.empty())) {
      Arg a;
      std::size_t j;
      if (!modifier.empty() && k == Kind::kDependent &&
          (t.surface == "こと" || t.surface == "の")) {
        // 読むこと → 读: the clause itself is the noun phrase.
        modifier.pop_back();  // its 的
        j = i + 1;
        bool noneAdj = BaseIs(j + 1, "ない") && Is(j + 1, Kind::kAdj);
        if ((SurfaceIs(j, "が") || SurfaceIs(j, "は") || SurfaceIs(j, "も")) &&
            ((BaseIs(j + 1, "ある") && Is(j + 1, Kind::kVerb)) || noneAdj)) {
          // 読んだことがある → 曾经读; ことがない → 从来没有
          Predicate pred;
          pred.exists = true;
          std::size_t c = Auxiliaries(j + 2, pred);
          bool never = pred.negative || noneAdj;
          pred.prefix.clear();
          pred.prefix.push_back(Span(i, j + 2, never ? "从来没有" : "曾经"));
          Pieces clause;
          EmitClause(args, pred, clause);
          endClause(clause);
          std::size_t tail = out.size();
          out.insert(out.end(), modifier.begin(), modifier.end());
          // 吗 of the question goes after the clause
          for (std::size_t k = 0; k < tail; ++k) {
            if (out[k].zh == "吗" && k + 1 == tail) {
              Piece q = out[k];
              out.erase(out.begin() + k);
              out.push_back(q);
              break;
            }
          }
          modifier.clear();
          i = c;
          clauseStart = out.size();
          continue;
        }
        if ((SurfaceIs(j, "が") || SurfaceIs(j, "は") || SurfaceIs(j, "も")) &&
            BaseIs(j + 1, "できる")) {
          // 弾くことができる → 可以弹
          Predicate pred;
          pred.can = true;
          pred.prefix.push_back(Span(i, j + 2, "可以"));
          std::size_t c = Auxiliaries(j + 2, pred);
          Pieces clause;
          EmitClause(args, pred, clause);
          endClause(clause);
          out.insert(out.end(), modifier.begin(), modifier.end());
          modifier.clear();
          i = c;
          clauseStart = out.size();
          continue;
        }
      } else if (nominal) {
        modifier.pop_back();  // its 的
        const char* zh = afterClause.at(t.surface);
        if (std::string_view(zh) != "-") a.np.push_back(Function(i, zh));
        a.adverbial = a.timeLike = true;  // 実行する前に: stays where it stands
        j = i + 1;
      } else {
        j = NounPhrase(i, a);
        if (j == i) j = i + 1, a.np.push_back(WordOf(i));
      }
      if (!modifier.empty()) {
        a.np.insert(a.np.begin(), modifier.begin(), modifier.end());
        modifier.clear();
      }
      if (IsCopula(j)) {
        Predicate pred;
        pred.copula = true;
        bool adjectival =
            a.np.size() == 1 &&
            (Is(i, Kind::kAdjNoun) || (Entry(i) && Entry(i)->obj) || (Entry(i) && Entry(i)->state));
        pred.entry = adjectival ? Entry(i) : nullptr;
        std::size_t c = j + 1;
        int copE = T(j).e;
        while (c < t_.size() && (BaseIs(c, "ある") || SurfaceIs(c, "は") || SurfaceIs(c, "も"))) {
          copE = T(c).e;
          ++c;
        }
        Piece copula{"是", T(j).b, copE};
        if (Is(c, Kind::kAdj) && T(c).base == "ない") {
          pred.negative = true;  // ではない with ない read as an adjective
          pred.prefix.push_back(Function(c, "不"));
          ++c;
        }
        c = Auxiliaries(c, pred);
        if (pred.negative) {
          // ではない → 不是: the negation is the copula's.
          for (Piece& p : pred.prefix)
            if (p.zh == "没") p.zh = "不";
        }
        if (adjectival) {
          // 好きです → 喜欢, 必要です → 需要: the word is the predicate.
          pred.core = std::move(a.np);
          if (pred.entry && pred.entry->obj) pred.copula = false;
          pred.adjective = Is(i, Kind::kAdjNoun) && !(pred.entry && pred.entry->obj);
        } else {
          pred.core.push_back(copula);
          pred.complement = std::move(a.np);
        }
        Pieces clause;
        EmitClause(args, pred, clause);
        endClause(clause);
        i = c;
        continue;
      }
      if (SurfaceIs(j, "という") && StartsNounPhrase(j + 1)) {
        // config というファイル → 名为 config 的文件
        modifier.clear();
        modifier.push_back(Function(j, "名为"));
        modifier.insert(modifier.end(), a.np.begin(), a.np.end());
        modifier.push_back(Inserted("的"));
        i = j + 1;
        continue;
      }
      j = Particle(j, a);
      std::size_t head = j >= 2 ? j - 2 : 0;  // the noun before を
      bool verbalHead = (Is(head, Kind::kSahenNoun) && !(Entry(head) && Entry(head)->thing)) ||
                        (a.np.size() == 1 && a.np[0].copy);
      if (a.role == Role::kObject && Is(j, Kind::kVerb) && T(j).base == "する" && verbalHead &&
          (a.np.size() == 1 || (a.np.size() >= 3 && Is(head - 1, Kind::kGenitive)))) {
        // 勉強をする → 学习: the noun is the verb; 部屋の掃除をする → 打扫房间.
        Predicate pred;
        pred.core.push_back(a.np.back());
        pred.entry = Entry(head);
        if (a.np.size() >= 3) {
          Arg object;
          object.role = Role::kObject;
          object.np.assign(a.np.begin(), a.np.end() - 2);  // without 的 and the verb
          args.push_back(std::move(object));
        }
        std::size_t c = Auxiliaries(j + 1, pred);
        if (StartsNounPhrase(c)) {
          modifier = RelativeClause(args, pred);
          modifier.push_back(Inserted("的"));
        } else {
          Pieces clause;
          EmitClause(args, pred, clause);
          endClause(clause);
        }
        i = c;
        continue;
      }
      args.push_back(std::move(a));
      i = j;
      continue;
    }
    if (k == Kind::kVerb || k == Kind::kAdj || IsVerbalNoun(i) ||
        (k == Kind::kPrefix && IsVerbalNoun(i + 1)) || k == Kind::kVerbAux || k == Kind::kAdjAux ||
        (k == Kind::kAdjNoun)) {
      Predicate pred;
      std::size_t j = ParsePredicate(i, pred);
      if (StartsNounPhrase(j) || Is(j, Kind::kDependent) ||
          (Is(j, Kind::kNoun) && afterClause.count(T(j).surface))) {
        modifier = RelativeClause(args, pred);
        modifier.push_back(Inserted("的"));
        i = j;
        continue;
      }
      // A clause ends here.
      Pieces clause;
      if (SurfaceIs(j, "に") && Is(j + 1, Kind::kVerb) &&
          (BaseIs(j + 1, "行く") || BaseIs(j + 1, "来る")) && T(i).cform == "連用形") {
        // 映画を見に行く → 去看电影: the movement first, then its purpose.
        std::vector<Arg> outer;
        while (!args.empty() &&
               (args.front().role == Role::kTopic || args.front().role == Role::kSubject ||
                args.front().timeLike || args.front().role == Role::kFree)) {
          outer.push_back(std::move(args.front()));
          args.erase(args.begin());
        }
        Predicate going;
        std::size_t after = ParsePredicate(j + 1, going);
        Pieces tail = going.tail;
        going.tail.clear();
        for (const Piece& p : tail)
          if (p.zh == "吗") question_ = true;
        pred.suffix.clear();
        EmitClause(outer, going, clause);
        EmitClause(args, pred, clause);
        clause.insert(clause.end(), tail.begin(), tail.end());
        j = after;
      } else if (SurfaceIs(j, "か") && SurfaceIs(j + 1, "どう") && SurfaceIs(j + 2, "か") &&
                 (Is(j + 3, Kind::kVerb) || IsVerbalNoun(j + 3) ||
                  (SurfaceIs(j + 3, "を") && (Is(j + 4, Kind::kVerb) || IsVerbalNoun(j + 4))))) {
        // 正しいかどうか確認する → 确认是否正确: the verb opens the clause.
        std::size_t v = SurfaceIs(j + 3, "を") ? j + 4 : j + 3;
        std::vector<Arg> outer;
        for (std::size_t k = 0; k < args.size() && args[k].role == Role::kTopic && args[k].person;
             ++k)
          outer.push_back(args[k]);
        args.erase(args.begin(), args.begin() + outer.size());
        Predicate checking;
        std::size_t after = ParsePredicate(v, checking);
        EmitClause(outer, checking, clause);
        pred.prefix.insert(pred.prefix.begin(), Span(j, j + 3, "是否"));
        pred.bare = false;  // no 很
        EmitClause(args, pred, clause);
        j = after;
      } else if (SurfaceIs(j, "と") && T(j).pos1 == "格助詞" && Is(j + 1, Kind::kVerb) &&
                 (BaseIs(j + 1, "思う") || BaseIs(j + 1, "考える") || BaseIs(j + 1, "言う"))) {
        // 降ると思う → 认为下雨: the verb of saying or thinking opens the clause.
        std::vector<Arg> speaker;
        for (std::size_t k = 0; k < args.size() && args[k].role == Role::kTopic && args[k].person;
             ++k)
          speaker.push_back(args[k]);
        args.erase(args.begin(), args.begin() + speaker.size());
        Predicate saying;
        std::size_t after = ParsePredicate(j + 1, saying);
        EmitClause(speaker, saying, clause);
        EmitClause(args, pred, clause);
        j = after;
      } else {
        EmitClause(args, pred, clause);
      }
      std::size_t predicateStart = out.size() + lastPredicateStart_;
      endClause(clause);
      if (pred.conditional.b >= 0) {
        out.insert(out.begin() + std::min(clauseStart, out.size()), pred.conditional);
        if (Is(j, Kind::kComma)) {
          out.push_back(Inserted("，"));
          ++j;
        } else {
          out.push_back(Inserted("，"));
        }
      }
      if (Is(j, Kind::kConjParticle)) {
        std::string_view c = T(j).surface;
        std::size_t at = std::min(clauseStart, out.size());
        if (c == "ので" || c == "から") {
          out.insert(out.begin() + at, Function(j, "因为"));
          out.push_back(Inserted("，所以"));
        } else if (c == "ば" || c == "たら" || c == "と" || c == "なら") {
          out.insert(out.begin() + at, Function(j, "如果"));
          out.push_back(Inserted("，"));
        } else if (c == "が" || c == "けど" || c == "けれど" || c == "けれども" || c == "のに") {
          out.push_back(Function(j, "，但"));
        } else if (c == "ながら") {
          // 聞きながら → 一边听…一边, after the clause's subject
          out.insert(out.begin() + std::min(predicateStart, out.size()), Inserted("一边"));
          out.push_back(Function(j, "一边"));
        } else if (c == "し") {
          out.push_back(Function(j, "，"));
        } else if ((c == "て" || c == "で") && SurfaceIs(j + 1, "から")) {
          out.push_back(Span(j, j + 2, "之后"));  // 保存してから → 保存之后，
          ++j;
          if (Is(j + 1, Kind::kComma)) {
            out.push_back(WordOf(j + 1));
            ++j;
          } else {
            out.push_back(Inserted("，"));
          }
        } else if (c == "て" || c == "で") {
          if (!Is(j + 1, Kind::kComma)) out.push_back(Function(j, "，"));
        }
        ++j;
        if (Is(j, Kind::kComma) && !out.empty() && out.back().zh.rfind("，", 0) == 0) ++j;
      }
      clauseStart = out.size();
      i = j;
      continue;
    }
    // Anything else (stray particles and auxiliaries): no Chinese word,
    // except what the lexicon knows.
    if (const LexiconEntry* e = Entry(i); e && !e->chinese.empty()) {
      Arg a;
      a.role = Role::kFree;
      a.np.push_back(WordOf(i));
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
        auto boundary = [&](int at) {
          return at == static_cast<int>(sentence.size()) ||
                 (static_cast<unsigned char>(sentence[at]) & 0xC0) != 0x80;
        };
        if (!boundary(t.b) || !boundary(t.e)) continue;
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
        // The dictionary files ASCII punctuation under nouns (":" as サ変接続).
        if (AllChars(t.surface, [](char32_t c) { return c < 0x80 && !std::isalnum(c); }))
          t.kind = Kind::kSymbol;
        tokens.push_back(t);
      }
    }
  }
  // Ctrl+C, /etc/passwd, --help: a run of ASCII tokens without white space
  // between them is one word.
  auto ascii = [](std::string_view s) {
    return AllChars(s, [](char32_t c) { return c > 0x20 && c < 0x7F; });
  };
  std::vector<Token> merged;
  for (const Token& t : tokens) {
    if (!merged.empty() && merged.back().e == t.b && ascii(merged.back().surface) &&
        ascii(t.surface)) {
      Token& m = merged.back();
      m.e = t.e;
      m.surface = std::string_view(text.utf8).substr(m.b, m.e - m.b);
      m.kind = Kind::kNoun;
      m.pos = "名詞";
      m.pos1 = "一般";
      m.base = "*";
      continue;
    }
    merged.push_back(t);
  }
  tokens = std::move(merged);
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
    // Latin words and numbers keep a space between them, and so does a
    // piece that followed its predecessor after white space in the source.
    bool spaced = start > 0 && std::isalnum(static_cast<unsigned char>(out[start - 1])) &&
                  std::isalnum(static_cast<unsigned char>(out[start])) && previousEnd != p.b;
    if (!spaced && start > 0 && p.b >= 0 && previousEnd >= 0 && previousEnd < p.b) {
      spaced = true;
      for (int k = previousEnd; k < p.b; ++k)
        if (sentence[k] != ' ') spaced = false;
    }
    if (spaced && out[start - 1] != ' ') {
      out.insert(out.begin() + start, ' ');
      ++start;
    }
    previousEnd = p.e;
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
