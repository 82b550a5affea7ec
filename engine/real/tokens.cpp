#include "engine/real/tokens.h"

#include <mecab.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace tavo_engine {

bool IsKatakana(char32_t c) {
  // U+30FB, the middle dot, lies between the two tests and is left out, so it separates katakana
  // words; U+30FC, the long vowel mark, belongs to them.
  return (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC;
}
bool IsHiragana(char32_t c) {
  return c >= 0x3041 && c <= 0x309F;
}
bool IsKanji(char32_t c) {
  // U+3005 is the repeat mark 々, which lies outside the ideograph blocks; with it 人々 counts as
  // kanji throughout.
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == 0x3005;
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
  // At most nine parts are cut, and text after a ninth comma is dropped. Empty fields keep their
  // place ("a,,b" gives three parts), so callers can index by position; an empty string gives one
  // empty part.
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

// Both strings must match exactly. An unlisted subdivision falls to the general kind of its part
// of speech, so 名詞 with 固有名詞 gives kNoun, and an unlisted part of speech gives kOther.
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

// kDependent is left out, so こと and もの do not count as nouns here.
bool IsNounKind(Kind k) {
  return k == Kind::kNoun || k == Kind::kSahenNoun || k == Kind::kAdjNoun || k == Kind::kPronoun ||
         k == Kind::kNumber || k == Kind::kSuffix;
}

namespace {

bool IsDecimal(std::string_view s) {
  const std::size_t point = s.find('.');
  auto digits = [](std::string_view d) {
    return !d.empty() &&
           std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return point != std::string_view::npos && digits(s.substr(0, point)) &&
         digits(s.substr(point + 1));
}

}  // namespace

std::vector<Token> MergeAsciiRuns(const std::vector<Token>& tokens, std::string_view text) {
  auto ascii = [](std::string_view s) {
    return AllChars(s, [](char32_t c) { return c > 0x20 && c < 0x7F; });
  };
  std::vector<Token> merged;
  for (const Token& t : tokens) {
    if (!merged.empty() && merged.back().e == t.b && ascii(merged.back().surface) &&
        ascii(t.surface)) {
      Token& m = merged.back();
      m.e = t.e;
      m.surface = text.substr(m.b, m.e - m.b);
      // 1.5度: digits around one point are a number (its counter follows),
      // other runs a noun.
      const bool decimal = IsDecimal(m.surface);
      m.kind = decimal ? Kind::kNumber : Kind::kNoun;
      m.pos = "名詞";
      m.pos1 = decimal ? "数" : "一般";
      m.base = "*";
      continue;
    }
    merged.push_back(t);
  }
  return merged;
}

std::vector<Token> RejoinItadakeru(const std::vector<Token>& tokens, std::string_view text) {
  std::vector<Token> out;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    // The two index tests come first because the others read tokens k-1 to k+3. The offset tests
    // at the end make sure that the surface cut below holds nothing but the three words.
    bool misread = k > 0 && k + 3 < tokens.size() && tokens[k - 1].kind == Kind::kConjParticle &&
                   tokens[k - 1].surface == "て" && tokens[k].surface == "い" &&
                   tokens[k].base == "いる" && tokens[k + 1].surface == "た" &&
                   tokens[k + 2].surface == "だけ" && tokens[k + 3].base == "ます" &&
                   tokens[k].e == tokens[k + 1].b && tokens[k + 1].e == tokens[k + 2].b;
    if (!misread) {
      out.push_back(tokens[k]);
      continue;
    }
    Token t = tokens[k];
    // In していただけません the three words lie at 6-9, 9-12 and 12-18, so the new token spans 6-18, いただけ.
    t.e = tokens[k + 2].e;
    t.surface = text.substr(t.b, t.e - t.b);
    t.pos = "動詞", t.pos1 = "非自立", t.ctype = "一段", t.cform = "連用形";
    t.base = "いただける";
    t.kind = Kind::kVerbAux;
    out.push_back(t);
    // Together with the loop's own step this passes over た and だけ; ます is the next token looked at.
    k += 2;
  }
  return out;
}

std::vector<Token> ScriptRuns(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    int len;
    char32_t c = NextCodePoint(text, i, &len);
    if (c <= 0x20 || c == 0x7F) {
      i += len;
      continue;
    }
    Token t;
    t.b = static_cast<int>(i);
    // Hiragana falls in class 4, which never forms runs: PDFを開く gives PDF, を, 開 and く, with を and
    // く as symbols.
    auto script = [](char32_t x) { return IsKanji(x) ? 1 : IsKatakana(x) ? 2 : x < 0x80 ? 3 : 4; };
    int s = script(c);
    // The first character is taken before the inner loop, so the outer loop moves on even when
    // that loop stops at once.
    i += len;
    while (i < text.size()) {
      char32_t d = NextCodePoint(text, i, &len);
      if (d <= 0x20 || d == 0x7F || script(d) != s || s == 4) break;
      i += len;
    }
    t.e = static_cast<int>(i);
    t.surface = text.substr(t.b, t.e - t.b);
    t.base = "*";
    t.kind = s == 4 ? Kind::kSymbol : Kind::kNoun;
    tokens.push_back(t);
  }
  return tokens;
}

CTokenizer::CTokenizer(const std::string& dictionary) {
  struct stat st;
  std::string args = stat(dictionary.c_str(), &st) == 0 ? "-d " + dictionary : std::string();
  model_.reset(MeCab::createModel(args.c_str()));
  // Empty args already meant the default dictionary, so a second try makes sense only after a
  // named one has failed.
  if (!model_ && !args.empty()) model_.reset(MeCab::createModel(""));
  if (model_) {
    const MeCab::DictionaryInfo* info = model_->dictionary_info();
    std::string charset = info && info->charset ? info->charset : "";
    std::transform(charset.begin(), charset.end(), charset.begin(), ::tolower);
    // An unknown charset is the empty string here and drops the model too; tagger_ then stays null
    // and Tokenize uses ScriptRuns.
    if (charset != "utf-8" && charset != "utf8") model_.reset();
  }
  if (model_) tagger_.reset(model_->createTagger());
}

// Defined here because deleting the model and the tagger needs their full types, which the header
// only declares. Members are destroyed in reverse order, so the tagger goes before its model.
CTokenizer::~CTokenizer() = default;

std::vector<Token> CTokenizer::Tokenize(std::string_view text) const {
  if (!tagger_) return ScriptRuns(text);
  // MeCab reads text without control bytes; spaces keep the offsets.
  std::string sentence(text);
  // A zero byte would also end the sentence early, since MeCab is given it as a C string.
  for (char& c : sentence)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  std::vector<Token> tokens;
  // The lattice holds the state of one parse, so a new one per call lets threads share the tagger.
  std::unique_ptr<MeCab::Lattice> lattice(model_->createLattice());
  if (!lattice) return tokens;
  lattice->set_sentence(sentence.c_str());
  if (!tagger_->parse(lattice.get())) return tokens;
  // An offset is a boundary at the end of the sentence or on a byte that is not a UTF-8
  // continuation byte (10xxxxxx).
  auto boundary = [&](int at) {
    return at == static_cast<int>(sentence.size()) ||
           (static_cast<unsigned char>(sentence[at]) & 0xC0) != 0x80;
  };
  for (const MeCab::Node* n = lattice->bos_node(); n; n = n->next) {
    if (n->stat == MECAB_BOS_NODE || n->stat == MECAB_EOS_NODE) continue;
    if (n->length == 0) continue;
    Token t;
    // A node's surface points into the lattice's sentence and is not terminated, so the offset
    // comes from pointer subtraction. The token's surface is then cut from text, because the
    // lattice is gone when this method returns.
    t.b = static_cast<int>(n->surface - lattice->sentence());
    t.e = t.b + n->length;
    if (t.b < 0 || t.e > static_cast<int>(sentence.size())) continue;
    if (!boundary(t.b) || !boundary(t.e)) continue;
    t.surface = text.substr(t.b, n->length);
    // Feature strings live in the dictionary, which outlives the lattice.
    std::vector<std::string_view> f = SplitFeature(n->feature);
    // Fields are taken by their ipadic position. Unknown words can have fewer of them, hence the
    // size tests.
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
  return RejoinItadakeru(MergeAsciiRuns(tokens, text), text);
}

}  // namespace tavo_engine
