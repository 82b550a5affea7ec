#include <algorithm>
#include <unordered_map>

#include "engine/real/kana_forms.h"
#include "engine/real/sentence.h"

// The parsing half of the sentence translator: words, noun phrases with
// their particles, predicates with their auxiliaries.

namespace tavo_engine {

namespace {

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

bool CSentenceTranslator::IsCopula(std::size_t i) const {
  // 雨じゃない: the analyser reads じゃ of the negated copula as a particle.
  if (SurfaceIs(i, "じゃ") && Is(i + 1, Kind::kAux) && T(i + 1).base == "ない" && i > 0 &&
      IsNounKind(T(i - 1).kind))
    return true;
  // 責任ではない: MeCab reads this で as the particle.
  if (Is(i, Kind::kCase) && T(i).surface == "で" &&
      (SurfaceIs(i + 1, "は") || SurfaceIs(i + 1, "も")) &&
      (BaseIs(i + 2, "ない") || BaseIs(i + 2, "ある")))
    return true;
  if (!Is(i, Kind::kAux)) return false;
  std::string_view b = T(i).base, s = T(i).surface;
  if (s == "で") {
    // で ある, で は ない, で なけれ ば: the copula; else the particle.
    // 好きで、…: the copula's て-form after an adjectival noun ends a clause.
    if (i > 0 && Is(i - 1, Kind::kAdjNoun) && Is(i + 1, Kind::kComma)) return true;
    return BaseIs(i + 1, "ある") || BaseIs(i + 1, "ござる") || SurfaceIs(i + 1, "は") ||
           SurfaceIs(i + 1, "も") || (Is(i + 1, Kind::kAux) && T(i + 1).base == "ない");
  }
  if (s == "な") return false;  // 簡単な方法: handled inside the noun phrase
  return b == "だ" || b == "です";
}

bool CSentenceTranslator::AdverbAsVerb(std::size_t i) const {
  // がっかりした → 失望了, ほっとした → 放心了: a mimetic adverb with する is a
  // verb of its own (a feeling, a manner of being) when the lexicon has the
  // pair; other adverbs before する (そうする) keep する as the verb.
  return Is(i, Kind::kAdverb) && IsSuruVerb(i + 1) && lex_.Find(std::string(T(i).surface) + "する");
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
    if (LookUp(surface)) return n;
  }
  return 1;
}

const LexiconEntry* CSentenceTranslator::LookUp(std::string_view key, std::string_view base) const {
  auto find = [&](const auto& lexicon) -> const LexiconEntry* {
    if (const LexiconEntry* e = lexicon.Find(key)) return e;
    return base.empty() ? nullptr : lexicon.Find(base);
  };
  if (const LexiconEntry* e = find(lex_)) return e;
  return induced_ ? find(*induced_) : nullptr;
}

Piece CSentenceTranslator::Word(std::size_t from, std::size_t to) const {
  Piece p{std::string(), T(from).b, T(to - 1).e};
  std::string_view surface = text_.substr(p.b, p.e - p.b);
  const Token& t = T(from);
  if (to == from + 1 && (t.kind == Kind::kSuffix || t.kind == Kind::kPrefix)) {
    // Affixes have their own entries: ~中 → 中 (実行中), while 中 → 里;
    // 本~ → 本 (本大会), while 本 → 书.
    std::string key =
        t.kind == Kind::kSuffix ? "~" + std::string(surface) : std::string(surface) + "~";
    if (const LexiconEntry* e = lex_.Find(key)) {
      p.zh = e->chinese;
      return p;
    }
  }
  bool hasBase = to == from + 1 && t.base != surface && t.base != "*" && !t.base.empty();
  // A verb by its dictionary form first: 思い of 思います is 思う, not the
  // noun 思い (心情) that is written the same.
  const LexiconEntry* verb = hasBase && t.kind == Kind::kVerb ? LookUp(t.base) : nullptr;
  if (const LexiconEntry* e =
          verb ? verb : LookUp(surface, hasBase ? t.base : std::string_view())) {
    p.zh = e->chinese;
    return p;
  }
  if (to == from + 1) {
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
      p.zh = kanji_.Simplify(stem);
      return p;
    }
  }
  if (AllChars(surface, IsKatakana)) {
    // デバッグモード → 调试模式: a compound of known katakana words.
    p.zh = KatakanaCompound(surface);
    if (!p.zh.empty()) return p;
  }
  // A verb, adjective or function word of hiragana that no lexicon knows
  // (an inflection the rules did not take): no Chinese word rather than kana.
  // Nouns and words the analyser does not know stay as they are.
  bool inflecting = t.kind == Kind::kVerb || t.kind == Kind::kVerbAux || t.kind == Kind::kAdj ||
                    t.kind == Kind::kAdjAux || t.kind == Kind::kAux || t.kind == Kind::kCase ||
                    t.kind == Kind::kConjParticle || t.kind == Kind::kAdverbial;
  if (to == from + 1 && inflecting && t.base != "*" && AllChars(surface, IsHiragana)) {
    // A verb or adjective written in kana alone (なげる) is the word of its
    // kanji form (投げる) where the analyser's word lists make that certain.
    if (t.kind == Kind::kVerb || t.kind == Kind::kAdj) p.zh = KanjiWordOf(t.base);
    return p;
  }
  p.copy = true;  // katakana names, Latin letters, digits, unknown characters
  return p;
}

std::string CSentenceTranslator::KanjiWordOf(std::string_view kanaBase) const {
  const std::string* kanji = KanjiFormOf(kanaBase);
  if (kanji == nullptr) return {};
  if (const LexiconEntry* e = LookUp(*kanji)) return e->chinese;
  std::string stem = WithoutHiragana(*kanji);
  return stem.empty() ? std::string() : kanji_.Simplify(stem);
}

std::string CSentenceTranslator::KatakanaCompound(std::string_view word) const {
  // Fewest parts of two characters or more, each known with a Chinese word
  // (a two-character part from the hand lexicon), found by dynamic
  // programming over the character boundaries.
  std::vector<std::size_t> at;  // byte offsets of the character boundaries
  for (std::size_t k = 0; k < word.size();) {
    at.push_back(k);
    int len;
    NextCodePoint(word, k, &len);
    k += len;
  }
  at.push_back(word.size());
  const std::size_t n = at.size() - 1;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> parts(n + 1, kNone), from(n + 1, 0);
  std::vector<const LexiconEntry*> entry(n + 1, nullptr);
  parts[0] = 0;
  for (std::size_t end = 2; end <= n; ++end) {
    for (std::size_t start = 0; start + 2 <= end; ++start) {
      if (parts[start] == kNone || parts[start] + 1 >= parts[end]) continue;
      if (start == 0 && end == n) continue;  // the word itself: not a compound
      // A part of two characters only from the hand lexicon: the induced
      // lexicon's short katakana words are mostly abbreviations whose pivot
      // misleads inside another word (スト → 罢工 in ストリップ).
      std::string_view part = word.substr(at[start], at[end] - at[start]);
      const LexiconEntry* e = end - start >= 3 ? LookUp(part) : lex_.Find(part);
      if (!e || e->chinese.empty()) continue;
      parts[end] = parts[start] + 1, from[end] = start, entry[end] = e;
    }
  }
  if (parts[n] == kNone) return std::string();
  std::vector<const LexiconEntry*> chain;
  for (std::size_t end = n; end > 0; end = from[end]) chain.push_back(entry[end]);
  std::string zh;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) zh += (*it)->chinese;
  return zh;
}

bool CSentenceTranslator::Counter(std::size_t j, Pieces& np) const {
  // Counters after a number (np ends with the number): their Chinese, and
  // what the number becomes before them.
  struct CounterWord {
    std::string_view japanese;
    const char* chinese;  // after the number
    const char* some;     // after 数 (数人 → 几个人): 几 and this
  };
  static const CounterWord kCounters[] = {
      {"人", "人", "个人"},       {"度", "度", "度"},       {"時間", "个小时", "个小时"},
      {"回", "次", "次"},         {"倍", "倍", "倍"},       {"年間", "年", "年"},
      {"か月", "个月", "个月"},   {"ヶ月", "个月", "个月"}, {"カ月", "个月", "个月"},
      {"日間", "天", "天"},       {"週間", "周", "周"},     {"種類", "种", "种"},
      {"パーセント", "", ""},     {"％", "", ""},           {"キロメートル", "公里", "公里"},
      {"メートル", "米", "米"},   {"キロ", "公斤", "公斤"}, {"グラム", "克", "克"},
      {"センチ", "厘米", "厘米"}, {"円", "日元", "日元"},   {"歳", "岁", "岁"},
      {"ドル", "美元", "美元"},   {"分間", "分钟", "分钟"}, {"ポイント", "个百分点", "个百分点"},
      {"部", "份", "份"},         {"割", "成", "成"},       {"個", "个", "个"},
      {"枚", "张", "张"},         {"冊", "本", "本"},       {"匹", "只", "只"},
      {"件", "件", "件"},         {"台", "台", "台"},       {"階", "楼", "楼"},
      {"名", "名", "位"},         {"杯", "杯", "杯"},       {"代", "多岁", "多岁"},
  };
  std::string_view counter = T(j).surface;
  const CounterWord* c = nullptr;
  for (const CounterWord& w : kCounters)
    if (w.japanese == counter) c = &w;
  CounterWord thing{};  // 本, 軒, 頭: counters of things (ThingCounter)
  if (const char* zh = c ? nullptr : ThingCounter(counter)) c = &(thing = {counter, zh, zh});
  if (!c || np.empty()) return false;
  Piece& number = np.back();
  std::string_view source = text_.substr(number.b, number.e - number.b);
  if (source == "数" || source == "何") {
    number.zh = "几", number.copy = false;  // 数人 → 几个人, 何回 → 几次
    // 何度 → 几次 (how often); 何度も, 何人も → 好几次, 好几个人 (many)
    const char* some = source == "何" && counter == "度" ? "次" : c->some;
    if (source == "何" && SurfaceIs(j + 1, "も")) number.zh = "好几";
    np.push_back(Function(j, some));
    return true;
  }
  if (c->chinese[0] == '\0') {
    // 六十パーセント → 百分之六十
    np.insert(np.end() - 1, Function(j, "百分之"));
    return true;
  }
  // 二人 → 两人, 二倍 → 两倍 (but 十二人, 二度 stay)
  if (source == "二" && counter != "度" && counter != "階") number.zh = "两", number.copy = false;
  np.push_back(Function(j, counter == "キロ" ? KiloOf(j) : c->chinese));
  return true;
}

bool CSentenceTranslator::NumberJoint(std::size_t& j, Pieces& np) const {
  static const std::pair<std::string_view, const char*> kJoints[] = {
      {"分の", "分之"},  // a fraction: 三分の一 → 三分之一
      {"対", "比"},      // a score: 二対一 → 二比一
  };
  if (np.empty() || !Is(j + 1, Kind::kNumber)) return false;
  for (const auto& [japanese, chinese] : kJoints) {
    if (T(j).surface != japanese) continue;
    std::size_t k = j + 1;
    while (Is(k, Kind::kNumber)) ++k;
    np.push_back(Function(j, chinese));
    np.push_back(Word(j + 1, k));
    j = k;
    return true;
  }
  return false;
}

bool CSentenceTranslator::FewOfCounter(std::size_t j, Pieces& np) const {
  // Counters whose Chinese after 几 differs from their Chinese after a
  // number (三日 is a date, 数日 a few days; 五時 → 五点, 何時 → 几点).
  static const std::pair<std::string_view, const char*> kFew[] = {
      {"日", "天"},   {"年", "年"},   {"週", "周"}, {"月", "个月"},
      {"分", "分钟"}, {"秒", "秒钟"}, {"時", "点"},
  };
  if (np.empty() || !Is(j, Kind::kSuffix)) return false;
  Piece& number = np.back();
  std::string_view source = text_.substr(number.b, number.e - number.b);
  if (source != "数" && source != "何") return false;
  for (const auto& [japanese, chinese] : kFew) {
    if (T(j).surface != japanese) continue;
    number.zh = "几", number.copy = false;
    // 何日も → 好几天 (many), as 何度も in Counter
    if (source == "何" && SurfaceIs(j + 1, "も")) number.zh = "好几";
    np.push_back(Function(j, chinese));
    return true;
  }
  return false;
}

std::size_t CSentenceTranslator::NounPhrase(std::size_t i, Arg& a) {
  Pieces& np = a.np;
  while (i < t_.size()) {
    const Token& t = t_[i];
    Kind k = t.kind;
    if (IsVerbalNoun(i) && !np.empty()) break;
    if (k == Kind::kPrefix && IsVerbalNoun(i + 1)) break;
    // 純利益 → 净利润, 総選挙 → 大选: a prefix that begins a known word.
    if (std::size_t n = k == Kind::kPrefix ? Compound(i) : 1; n > 1) {
      np.push_back(Word(i, i + n));
      i += n;
      continue;
    }
    if (k == Kind::kPrefix && Compound(i) == 1) {
      if (t.surface != "お" && t.surface != "ご" && t.surface != "御") np.push_back(WordOf(i));
      ++i;
      continue;
    }
    if (k == Kind::kPrenominal) {
      Piece p = WordOf(i);
      NounSense(i, p);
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
      // さまざまな病気 → 各种疾病: a word of kind or number takes no 的.
      const LexiconEntry* e = lex_.Find(t.surface);
      np.push_back(WordOf(i));
      if (!(e && e->node)) np.push_back(Function(i + 1, "的"));
      i += 2;
      continue;
    }
    // 何人, 何名 → 几个人, 几位: 何 before a counter is a number asked for.
    if (k == Kind::kNumber ||
        (t.surface == "何" && k == Kind::kPronoun && Is(i + 1, Kind::kSuffix))) {
      const std::size_t numberAt = np.size();  // after 約 and other prefixes
      std::size_t j = k == Kind::kNumber ? i : i + 1;
      while (Is(j, Kind::kNumber)) ++j;
      np.push_back(Word(i, j));
      if (np.back().zh.empty() || AllChars(np.back().zh, [](char32_t c) { return c < 0x80; })) {
        np.back().zh.clear();
        np.back().copy = true;
      }
      // 二・五 → 二点五: the point of a number written in kanji.
      if (j > i + 2 && !np.back().copy) {
        constexpr std::string_view kDot = "・";
        for (std::size_t at; (at = np.back().zh.find(kDot)) != std::string::npos;)
          np.back().zh.replace(at, kDot.size(), "点");
      }
      // 三つ, 二人: a count when a counter follows; a time otherwise.
      if (NumberJoint(j, np)) {
        // a fraction or a score: no counter after it
      } else if (FewOfCounter(j, np)) {
        ++j;
      } else if (Is(j, Kind::kSuffix) && T(j).surface == "時") {
        np.push_back(Function(j, "点"));  // 三時 → 三点
        ++j;
      } else if (Is(j, Kind::kSuffix) && T(j).surface == "分") {
        // 五分 → 五分钟, but 三時十分 → 三点十分
        bool clock = np.size() >= 2 && np[np.size() - 2].zh == "点";
        np.push_back(Function(j, clock ? "分" : "分钟"));
        ++j;
      } else if (Is(j, Kind::kSuffix) && T(j).surface == "番目") {
        // 二番目 → 第二个
        np.insert(np.begin() + static_cast<std::ptrdiff_t>(numberAt), Function(j, "第"));
        np.push_back(Function(j, "个"));
        ++j;
      } else if (Is(j, Kind::kSuffix) && Counter(j, np)) {
        ++j;
      } else if (Is(j, Kind::kSuffix) && !lex_.Find(T(j).surface)) {
        np.push_back(WordOf(j));
        ++j;
      }
      const LexiconEntry* e = lex_.Find(text_.substr(t.b, T(j - 1).e - t.b));
      if (Is(j, Kind::kSuffix) && (T(j).surface == "ごろ" || T(j).surface == "頃")) {
        np.push_back(Function(j, "左右"));  // 八時ごろ → 八点左右
        ++j;
      } else if (Is(j, Kind::kSuffix) && T(j).surface == "未満") {
        // 十八歳未満 → 未满十八岁
        np.insert(np.begin() + static_cast<std::ptrdiff_t>(numberAt), Function(j, "未满"));
        ++j;
      } else if (Is(j, Kind::kSuffix) && T(j).surface == "目" && np.size() > numberAt) {
        // 三回目 → 第三次: an ordinal, 第 and the plain number.
        if (np[numberAt].zh == "两") np[numberAt].zh = "二";
        np.insert(np.begin() + static_cast<std::ptrdiff_t>(numberAt), Function(j, "第"));
        ++j;
      } else if (Is(j, Kind::kSuffix) && T(j).surface == "ぶり") {
        // 十年ぶりに → 时隔十年: a phrase of its own, no preposition.
        np.insert(np.begin() + static_cast<std::ptrdiff_t>(numberAt), Function(j, "时隔"));
        a.adverbial = true;
        ++j;
      }
      a.timeLike = e ? e->time : true;
      a.count = np.size() - numberAt <= 2 && !(e && e->time) && !Is(j, Kind::kCase);
      a.number = true;
      // 約27日で, 三時間で: a length of time, not a point in it.
      static const std::string_view kLengths[] = {"个小时", "年",   "个月", "天",
                                                  "周",     "分钟", "日",   "秒"};
      a.duration =
          std::find(std::begin(kLengths), std::end(kLengths), np.back().zh) != std::end(kLengths);
      i = j;
      continue;
    }
    // 二つ目 → 第二个: 目 after a count word makes it an ordinal.
    if (k == Kind::kSuffix && t.surface == "目" && np.size() == 1 && i > 0 && Entry(i - 1) &&
        Entry(i - 1)->count && !np[0].copy) {
      std::string& zh = np[0].zh;
      if (zh.rfind("两", 0) == 0) zh.replace(0, std::string_view("两").size(), "二");
      zh.insert(0, "第");
      np[0].e = t.e;
      ++i;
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
      const bool afterTime = a.timeLike && !np.empty(), afterNumber = a.number && !np.empty();
      a.duration = false;
      a.timeLike = (e && e->time) || (t.pos1 == "副詞可能" && !(e && e->pos));
      if (e && e->person) a.person = true;
      if (k == Kind::kPronoun && !(e && !e->person)) a.person = true;
      a.ride = e && e->ride;
      a.tool = e && e->tool;
      a.adverbial = e && e->adv;
      a.count = e && e->count;
      a.adjectival = np.empty() && k == Kind::kAdjNoun && n == 1;
      np.push_back(Word(i, i + n));
      if (n == 1) NounSense(i, np.back());
      if (n == 1 && TenMinutes(i, np.back())) a.number = a.timeLike = true;
      if (n == 1) SuffixOfTime(i, afterTime, afterNumber, a);
      // すべてのファイル → 所有的文件, but すべて表示する → 全部显示
      if ((t.surface == "すべて" || t.surface == "全て") && !Is(i + n, Kind::kGenitive))
        np.back().zh = "全部";
      i += n;
      // 午後2時 → 下午2点: a time word before a number stays with it. A time
      // word of the lexicon counts as one when the analyser names it
      // otherwise (、毎日漢字を: 毎日 read as a proper noun).
      if ((t.pos1 == "副詞可能" || (e && e->time && n == 1)) && np.size() == 1 &&
          StartsNounPhrase(i) && !Is(i, Kind::kSuffix) && !Is(i, Kind::kNumber))
        break;
      continue;
    }
    if (k == Kind::kGenitive && SurfaceIs(i + 1, "ため")) break;  // CauseOfNoun
    if (IsLikeness(i)) break;                                     // Likeness
    // 細胞の中で → 在细胞里: a position noun the analyser calls dependent
    // (中, 間) joins the noun before it like any other.
    const bool positionAfter = Is(i + 1, Kind::kDependent) && lex_.Find(T(i + 1).surface) &&
                               lex_.Find(T(i + 1).surface)->pos;
    if (k == Kind::kGenitive && !np.empty() && (StartsNounPhrase(i + 1) || positionAfter)) {
      const LexiconEntry* next = lex_.Find(T(i + 1).surface);
      const LexiconEntry* before = lex_.Find(T(i - 1).surface);
      if (a.count && !positionAfter) {
        ++i;  // 三つのファイル → 三个文件, 三百人の選手 → 三百名选手
        if (np.back().zh == "人") np.back().zh = "名";
        if (IsNounKind(T(i).kind))
          MeasureOfCounted(np.back(), text_.substr(T(i).b, T(i + Compound(i) - 1).e - T(i).b));
        // 二十歳の女性, 三十代の男 → 二十岁的女性, 三十多岁的男人: an age keeps 的.
        const std::string& unit = np.back().zh;
        constexpr std::string_view kAge = "岁";
        if (unit.size() >= kAge.size() &&
            unit.compare(unit.size() - kAge.size(), kAge.size(), kAge) == 0)
          np.push_back(Function(i - 1, "的"));
        a.count = false;
        continue;
      }
      bool times = next && next->time && before && before->time;  // 来週の月曜日
      if ((next && next->pos) || (before && before->node) || times || CompoundOfNouns(i, a)) {
        ++i;  // 机の上 → 桌子上, 次の行 → 下一行, 電池の残量 → 电池电量
      } else {
        np.push_back(Function(i, "的"));
        ++i;
      }
      a.timeLike = a.person = false;
      continue;
    }
    // 友達と映画を見る → 和朋友看电影: と after a person, before the object
    // that is a thing, is the company, not "and" (the analyser reads both).
    const LexiconEntry* nextEntry = Entry(i + 1);
    if (k == Kind::kParallel && t.surface == "と" && a.person && SurfaceIs(i + 2, "を") &&
        IsNounKind(T(i + 1).kind) && !(nextEntry && nextEntry->person))
      break;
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

bool CSentenceTranslator::IsActionNoun(std::size_t i) const {
  // 処理, アップロード, 読み込み: a verbal noun, a katakana noun or a verb's
  // stem used as a noun.
  if (Is(i, Kind::kSahenNoun)) return true;
  if (!Is(i, Kind::kNoun)) return false;
  std::string_view s = T(i).surface;
  if (AllChars(s, IsKatakana)) return true;
  int len;
  std::size_t at = s.size();
  while (at > 0 && (static_cast<unsigned char>(s[at - 1]) & 0xC0) == 0x80) --at;
  if (at > 0) --at;
  return AnyChar(s, IsKanji) && IsHiragana(NextCodePoint(s, at, &len));
}

void CSentenceTranslator::SuffixOfTime(std::size_t i, bool afterTime, bool afterNumber, Arg& a) {
  // 三日後に, 来年3月に: a time with its suffix stays a time (no 在);
  // 本日中に → 今天之内; ファイルの読み込み中に → 读取文件时: an action going
  // on is the time of what follows.
  std::string_view s = T(i).surface;
  Pieces& np = a.np;
  if (afterNumber && (s == "月" || s == "日" || s == "年" || s == "週")) {
    a.timeLike = true;
    return;
  }
  if (!Is(i, Kind::kSuffix)) return;
  static const std::string_view kAfterTime[] = {"後", "前", "以降", "以内", "間", "ごろ", "頃"};
  if (afterTime &&
      std::find(std::begin(kAfterTime), std::end(kAfterTime), s) != std::end(kAfterTime)) {
    a.timeLike = true;
    return;
  }
  if (s != "中") return;
  if (afterTime && T(i - 1).surface != "午前" && T(i - 1).surface != "午後") {
    np.back().zh = "之内";
    a.timeLike = true;
  } else if (i > 0 && IsActionNoun(i - 1) && np.size() >= 2 &&
             (SurfaceIs(i + 1, "に") || SurfaceIs(i + 1, "は") || Is(i + 1, Kind::kComma))) {
    np.back().zh = "时";
    a.timeLike = true;
    // ファイル の 読み込み → 读取文件: the action before what it acts on.
    if (np.size() >= 4 && np[np.size() - 3].zh == "的") {
      Piece action = np[np.size() - 2];
      np.erase(np.end() - 3, np.end() - 1);
      np.insert(np.begin(), action);
    }
  }
}

bool CSentenceTranslator::CompoundOfNouns(std::size_t i, const Arg& a) const {
  // 今年の米の収穫量 → 今年的大米收获量: in a chain of の, two short nouns of
  // things join without 的; a person's (老师的说明), a time's (今年的) and
  // longer words keep it.
  constexpr std::size_t kShort = 6;  // two characters of UTF-8 Chinese
  if (a.person || a.timeLike || a.number || a.np.empty() || i == 0) return false;
  // Only in a chain (今年の米の収穫量 → 今年的大米收获量): one 的 is enough.
  if (std::none_of(a.np.begin(), a.np.end(), [](const Piece& p) { return p.zh == "的"; }))
    return false;
  const Piece& first = a.np.back();
  if (first.copy || first.zh.empty() || first.zh.size() > kShort || first.b < 0) return false;
  std::size_t n1 = IndexAt(first.b);
  if (!(Is(n1, Kind::kNoun) || Is(n1, Kind::kSahenNoun)) || n1 + 1 != i) return false;
  if (!(Is(i + 1, Kind::kNoun) || Is(i + 1, Kind::kSahenNoun))) return false;
  const LexiconEntry* e = lex_.Find(T(i + 1).surface);
  if (e && (e->person || e->time)) return false;
  std::size_t n = Compound(i + 1);
  if (n == 1 && Is(i + 2, Kind::kSuffix)) n = 2;  // 収穫量
  Piece second = Word(i + 1, i + 1 + n);
  return !second.copy && !second.zh.empty() && second.zh.size() <= kShort + 3;
}

bool CSentenceTranslator::TenMinutes(std::size_t i, Piece& word) const {
  // 十分 is "enough" (十分に説明する → 充分说明) unless a time word or a verb of
  // time follows it: 十分後 → 十分钟后, 十分かかる → 需要十分钟.
  if (T(i).surface != "十分") return false;
  static const std::string_view kAfterTime[] = {
      "後", "前", "間", "以内", "ほど", "ぐらい", "くらい", "かかる", "待つ", "経つ", "過ぎる"};
  std::string_view next = Is(i + 1, Kind::kVerb) ? T(i + 1).base : T(i + 1).surface;
  bool time = std::find(std::begin(kAfterTime), std::end(kAfterTime), next) != std::end(kAfterTime);
  word.zh = time ? "十分钟" : "充分";
  word.copy = false;
  return time;
}

bool CSentenceTranslator::Favour(std::size_t v, Predicate& pred) const {
  // After て: させていただく, 教えてもらう, 手伝ってくれる — a favour done,
  // said by politeness alone in Chinese; 教えていただける(か) → 能请您告诉,
  // 教えてもらえる(か) → 能告诉: a favour asked.
  if (!(Is(v, Kind::kVerb) || Is(v, Kind::kVerbAux))) return false;
  std::string_view b = T(v).base;
  if (b == "いただける") {
    pred.prefix.insert(pred.prefix.begin(), Function(v, "能否请您"));
    pred.asksWhether = true;
  } else if (b == "もらえる") {
    pred.prefix.insert(pred.prefix.begin(), Function(v, "能"));
  } else if (b == "くれる") {
    pred.favourDone = true;
  } else if (b != "いただく" && b != "もらう") {
    return false;
  }
  return true;
}

void CSentenceTranslator::AdverbWithNegation(const Predicate& pred, Piece& negation) {
  // Adverbs that change with a negation of their predicate: あまり高くない →
  // 不太贵 (the adverb says the negation), なかなか眠れない → 怎么也睡不着 (the
  // negation stays); without one あまり is 太 (あまり遠い → 太远).
  struct Shade {
    std::string_view adverb, negated, plain;
    bool saysNegation;
  };
  static const Shade kShades[] = {
      {"あまり", "不太", "太", true},   {"あんまり", "不太", "太", true},
      {"めったに", "很少", "", true},   {"滅多に", "很少", "", true},
      {"大して", "不怎么", "", true},   {"さほど", "不那么", "", true},
      {"それほど", "不那么", "", true}, {"必ずしも", "不一定", "", true},
      {"ろくに", "没怎么", "", true},   {"なかなか", "怎么也", "", false},
  };
  for (Arg& a : args_) {
    if (a.role != Role::kFree || a.np.size() != 1 || a.np[0].b < 0) continue;
    const std::size_t k = IndexAt(a.np[0].b);
    if (!Is(k, Kind::kAdverb)) continue;
    for (const Shade& s : kShades) {
      if (T(k).surface != s.adverb) continue;
      if (!pred.negative) {
        if (!s.plain.empty()) a.np[0].zh = s.plain;
      } else if (!s.saysNegation) {
        a.np[0].zh = s.negated;
      } else if (negation.b >= 0) {
        a.np[0].zh = s.negated;
        negation = Piece{};
      } else {
        // 読めない → 看不懂 has taken the negation into its complement.
        a.np[0].zh.clear();
      }
    }
  }
}

bool CSentenceTranslator::OnlyWithNegation(Predicate& pred, Piece& negation) {
  if (only_ == Only::kNone || !pred.negative) return false;
  if (only_ == Only::kVerb) {
    // できない → 只能, 分からない → 只知道: 只 before the (positive) verb.
    bool can = false;
    for (Piece& p : pred.prefix) {
      if (p.zh == "无法" || p.zh == "不能" || p.zh == "可以" || p.zh == "能") {
        p.zh = "只能";
        can = true;
      }
    }
    if (!can) pred.prefix.insert(pred.prefix.begin(), Inserted("只"));
  } else {
    // 管理者しか変更できない → 只有管理员才能更改: the one who can, 才能.
    for (Piece& p : pred.prefix)
      if (p.zh == "无法" || p.zh == "不能") p.zh = "才能";
  }
  only_ = Only::kNone;
  negation = Piece{};
  pred.negative = false;
  return true;
}

bool CSentenceTranslator::AskingQuestion(std::size_t j, Predicate& pred, Piece& negation,
                                         bool past) const {
  bool asks =
      (Is(j, Kind::kFinal) || Is(j, Kind::kAdverbial)) && T(j).surface == "か" && !IsAsIf(j);
  asks = asks || SurfaceIs(j, "？") || SurfaceIs(j, "?");
  if (!asks) return false;
  // 作成していただけませんか, 手伝ってくださいませんか → 能否请您…: the
  // negation only softens the request.
  auto please = std::find_if(pred.prefix.begin(), pred.prefix.end(),
                             [](const Piece& p) { return p.zh == "请" || p.zh == "能否请您"; });
  if (please != pred.prefix.end() && (pred.asksWhether || pred.negative)) {
    please->zh = "能否请您";
    pred.asksWhether = true;
    if (pred.negative) negation = Piece{};
    pred.negative = false;
    return true;
  }
  if (pred.favourDone) {
    // 手伝ってくれない？ → 能帮忙吗: the negation only softens the request.
    pred.prefix.insert(pred.prefix.begin(), Inserted("能"));
    if (pred.negative) negation = Piece{};
    pred.negative = false;
    if (SurfaceIs(j, "？") || SurfaceIs(j, "?")) pred.tail.push_back(Inserted("吗"));
    return true;
  }
  // 一緒に行かない？, 見に行きませんか → 要不要去: an invitation.
  if (!pred.negative || past || pred.exists || pred.copula || pred.adjective || pred.can ||
      negation.b < 0 || pred.progressive)
    return false;
  negation.zh = "要不要";
  pred.invitation = true;
  return true;
}

void CSentenceTranslator::ProgressiveAspect(std::size_t verb, Predicate& pred, bool past,
                                            Piece marker) const {
  // 保存されている: a passive with ている is the state the action left.
  if (pred.passive) return;
  // Verbs of a change: ている is the state after it (終了している → 已结束).
  static const std::string_view kChange[] = {"終了",   "完了", "終わる", "止む",   "止まる",
                                             "決まる", "結婚", "死ぬ",   "壊れる", "消える",
                                             "到着",   "届く", "始まる", "来る",   "なる"};
  std::string_view word = verb < t_.size()
                              ? (Is(verb, Kind::kVerb) ? T(verb).base : T(verb).surface)
                              : std::string_view();
  // 暗くなっていた → 变暗了: in the past, a change of quality is done.
  if (std::find(std::begin(kChange), std::end(kChange), word) != std::end(kChange) ||
      (past && ChangeOfState(pred))) {
    marker.zh = "已";
    pred.prefix.push_back(marker);
    return;
  }
  // A change of the body or the mind that is felt as a state: 疲れている → 累了.
  static const std::string_view kFelt[] = {"疲れる", "困る", "慣れる", "太る", "痩せる", "飽きる"};
  if (std::find(std::begin(kFelt), std::end(kFelt), word) != std::end(kFelt)) {
    marker.zh = "了";
    pred.suffix.push_back(marker);
    return;
  }
  // A movement or a change that is done, its result lasting: 着いている →
  // 到了, 出かけている → 出去了 (not 正在到达).
  static const std::string_view kDone[] = {"着く",   "出かける", "帰る",  "戻る",
                                           "晴れる", "治る",     "割れる"};
  if (!past && std::find(std::begin(kDone), std::end(kDone), word) != std::end(kDone)) {
    marker.zh = "了";
    pred.suffix.push_back(marker);
    return;
  }
  // Verbs of a posture or a hold that lasts: 座っている → 坐着.
  static const std::string_view kLasting[] = {"座る",   "立つ", "持つ",   "着る", "並ぶ",
                                              "浮かぶ", "残る", "掛かる", "履く", "抱く"};
  std::string_view base = verb < t_.size() ? T(verb).base : std::string_view();
  bool lasting = std::find(std::begin(kLasting), std::end(kLasting), base) != std::end(kLasting);
  // 見ていた → 看着, 眺めていた → 眺望着: a scene in the past with a verb of one
  // or two characters.
  bool scene = past && pred.core.size() == 1 && pred.coreAfter.empty() && !pred.core[0].copy &&
               pred.core[0].zh.size() <= 6 && Is(verb, Kind::kVerb);
  if (lasting || scene) {
    marker.zh = "着";
    pred.suffix.push_back(marker);
  } else {
    pred.prefix.push_back(marker);
  }
}

bool CSentenceTranslator::ResultativeComplement(std::size_t verb, Predicate& pred,
                                                bool past) const {
  struct Resultative {
    std::string_view plain;  // the verb's dictionary form
    bool potential;       // only as a potential (読めない), or also plain (見つからない)
    const char* chinese;  // the negated verb with its complement
    const char* past = nullptr;  // in the past, when it differs: 没赶上
  };
  static const Resultative kResultatives[] = {
      {"見つかる", false, "找不到"}, {"分かる", false, "不明白"},
      {"わかる", false, "不明白"},   {"間に合う", false, "来不及", "没赶上"},
      {"聞こえる", false, "听不见"}, {"見える", false, "看不见"},
      {"読む", true, "看不懂"},      {"聞き取る", true, "听不懂"},
      {"覚える", true, "记不住"},    {"食べる", true, "吃不了"},
      {"眠る", true, "睡不着"},      {"寝る", true, "睡不着"},
      {"見つける", true, "找不到"},  {"思い出す", true, "想不起来"},
      {"忘れる", true, "忘不了"},
  };
  if (verb >= t_.size() || pred.core.size() != 1) return false;
  std::string_view plain = pred.plain.empty() ? T(verb).base : std::string_view(pred.plain);
  for (const Resultative& r : kResultatives) {
    if (r.plain != plain || (r.potential && !pred.can)) continue;
    pred.core[0].zh = past && r.past ? r.past : r.chinese;
    pred.core[0].copy = false;
    pred.prefix.erase(std::remove_if(pred.prefix.begin(), pred.prefix.end(),
                                     [](const Piece& p) {
                                       return p.zh == "能" || p.zh == "可以" || p.zh == "不" ||
                                              p.zh == "没";
                                     }),
                      pred.prefix.end());
    pred.can = false;  // the negation stays set: no 了 after the complement
    return true;
  }
  return false;
}

bool CSentenceTranslator::NegatedAru(std::size_t j) const {
  // ありません, ありませんでした, ない after ある's stem: the negation of a
  // く-form before it (高くありません → 不高).
  if (!(Is(j, Kind::kVerb) && T(j).base == "ある")) return false;
  std::size_t k = BaseIs(j + 1, "ます") ? j + 2 : j + 1;
  return Is(k, Kind::kAux) && (T(k).base == "ない" || T(k).base == "ん");
}

bool CSentenceTranslator::AdverbIsNegatedAdjective(std::size_t i) const {
  // MeCab reads some く-forms as adverbs (正しく, 新しく); before a negated
  // ある they are the adjective's.
  constexpr std::string_view kKu = "く";
  std::string_view s = T(i).surface;
  return Is(i, Kind::kAdverb) && s.size() > kKu.size() && s.substr(s.size() - kKu.size()) == kKu &&
         AnyChar(s, IsKanji) && NegatedAru(i + 1);
}

Piece CSentenceTranslator::AdjectiveOfAdverb(std::size_t i) const {
  std::string_view s = T(i).surface;
  std::string base = std::string(s.substr(0, s.size() - std::string_view("く").size())) + "い";
  Piece p{std::string(), T(i).b, T(i).e};
  if (const LexiconEntry* e = LookUp(base)) {
    p.zh = e->chinese;
  } else {
    p.zh = kanji_.Simplify(WithoutHiragana(base));
  }
  return p;
}

void CSentenceTranslator::NegativeRequest(std::size_t j, Piece& negation) const {
  // 切らないでください → 请不要关闭: a request not to do it.
  if (negation.b >= 0 && negation.zh == "不" && j > 0 && Is(j - 1, Kind::kAux) &&
      T(j - 1).base == "ない")
    negation.zh = "不要";
}

bool CSentenceTranslator::NoLonger(std::size_t j, Piece& negation) const {
  // 表示されなくなる → 不再显示: a negation that comes about.
  if (!(T(j).base == "ない" && T(j).cform == "連用テ接続" && Is(j + 1, Kind::kVerb) &&
        T(j + 1).base == "なる"))
    return false;
  negation = Span(j, j + 2, "不再");
  return true;
}

void CSentenceTranslator::DirectionOfMovement(bool away, Predicate& pred) const {
  // 出て行く → 出去, 帰ってくる → 回来, 持っていく → 带去: a verb of movement
  // takes 去 (away) or 来 (here); 聞こえてくる → 传来; other verbs with ていく
  // go on (増えていく → 增加下去), with てくる they need nothing more.
  struct Movement {
    std::string_view plain;
    const char* chinese;  // the verb before 去, 来; null: its own Chinese
  };
  static const Movement kMovements[] = {
      {"出る", "出"},     {"入る", "进"},     {"帰る", "回"},    {"戻る", "回"},
      {"上がる", "上"},   {"下りる", "下"},   {"降りる", "下"},  {"持つ", "带"},
      {"連れる", "带"},   {"走る", "跑"},     {"歩く", nullptr}, {"飛ぶ", nullptr},
      {"運ぶ", nullptr},  {"逃げる", "逃"},   {"送る", nullptr}, {"伝わる", "传"},
      {"聞こえる", "传"}, {"出かける", "出"},
  };
  if (pred.core.size() != 1 || pred.core[0].b < 0) return;
  if (GradualChange(away, pred)) return;
  const std::size_t verb = IndexAt(pred.core[0].b);
  std::string_view plain = pred.plain.empty() ? T(verb).base : std::string_view(pred.plain);
  for (const Movement& m : kMovements) {
    if (m.plain != plain) continue;
    if (m.chinese) pred.core[0].zh = m.chinese, pred.core[0].copy = false;
    pred.direction.push_back(Inserted(away ? "去" : "来"));
    return;
  }
  if (away && !pred.core[0].copy && !pred.core[0].zh.empty()) pred.core[0].zh += "下去";
}

void CSentenceTranslator::BecomesEasyOrHard(std::size_t& j, Predicate& pred) const {
  // わかりやすい → 容易懂, 使いにくい → 难以使用; 取りにくくなる → 变得难以取:
  // やすい, にくい before the verb, なる after them 变得.
  bool easy = T(j).base == "やすい";
  bool longVerb = !pred.core.empty() && pred.core[0].zh.size() > 3;
  Piece how = Function(j, easy ? "容易" : longVerb ? "难以" : "难");
  if (T(j).cform == "連用テ接続" && Is(j + 1, Kind::kVerb) && T(j + 1).base == "なる") {
    how.zh = "变得" + how.zh;
    how.e = T(j + 1).e;
    ++j;
  }
  pred.prefix.insert(pred.prefix.begin(), how);
  ++j;
}

std::size_t CSentenceTranslator::Auxiliaries(std::size_t j, Predicate& pred) {
  bool past = false;
  bool without = false;  // 〜ず: an act that did not happen, 没
  Piece negPiece, pastPiece, progPiece;
  while (j < t_.size()) {
    const Token& t = t_[j];
    if (HonorificAuxiliary(j, pred)) {
      ++j;
      continue;
    }
    Piece aspect;
    if (const std::size_t n = SpokenContraction(j, pred, aspect)) {
      if (aspect.zh == "正在") progPiece = aspect;
      if (aspect.zh == "了") past = true, pastPiece = aspect;
      j += n;
      continue;
    }
    if (const std::size_t n = ExplanatoryNo(j)) {
      j += n;
      continue;
    }
    if (const std::size_t n = Appearance(j, pred)) {
      j += n;
      continue;
    }
    if (const std::size_t n = DoingNothingElse(j, pred)) {
      j += n;
      continue;
    }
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
        if (t.surface == "ず") without = true;  // 言わずに → 没说就
        if (NoLonger(j, negPiece)) ++j;
      } else if (t.ctype == "特殊・タ" && t.cform == "仮定形") {
        pred.conditional = Function(j, "如果");  // 降ったら → 如果下雨
      } else if (t.ctype == "特殊・タ") {
        past = true;
        pastPiece = Function(j, "了");
      } else if (b == "たい") {
        pred.prefix.push_back(Function(j, "想"));
      } else if (b == "べし") {
        pred.prefix.push_back(Function(j, "应该"));
      } else if ((b == "う" || b == "よう") && j > 0 &&
                 (T(j - 1).base == "ます" || Is(j - 1, Kind::kVerb))) {
        pred.tail.push_back(Function(j, "吧"));  // 行きましょう, 見よう → 去吧, 看吧
      } else if (b == "う" && j >= 2 && Is(j - 1, Kind::kAux) &&
                 (T(j - 1).base == "だ" || T(j - 1).base == "です") && !SurfaceIs(j + 1, "か") &&
                 (T(j - 1).base == "だ" || !IsPredicateWord(j - 2) || Is(j + 1, Kind::kFinal) ||
                  SurfaceIs(j + 1, "？"))) {
        // 学校でしょう, 来るだろう → 是学校吧, 来吧: the speaker supposes; a
        // forecast's でしょう after a verb (晴れるでしょう。) says nothing.
        pred.tail.push_back(Function(j, "吧"));
      } else if (b == "ます" || b == "う" || b == "よう" || b == "そうだ" || b == "まい") {
        // politeness and mood: no Chinese word
      } else if (b == "です" || b == "だ") {
        if (t.cform == "仮定形") break;
        // 行くでしょ？, 寒いだろ？: the short でしょう asks the listener to agree
        if (t.cform == "未然形" && !(Is(j + 1, Kind::kAux) && T(j + 1).base == "う") &&
            (SurfaceIs(j + 1, "？") || Is(j + 1, Kind::kFinal) || Is(j + 1, Kind::kPeriod)))
          pred.tail.push_back(Function(j, "吧"));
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
      // 覚えられない → 记不住: られる before a negation is the potential.
      std::size_t after = BaseIs(j + 1, "ます") ? j + 2 : j + 1;
      bool negated = Is(after, Kind::kAux) && (T(after).base == "ない" || T(after).base == "ん");
      // 大きさを変えられる → 可以改变大小: with a を-phrase and not in the
      // past, られる is the potential too (a passive rarely keeps its object).
      const bool past = BaseIs(after, "た");
      const bool object = std::any_of(args_.begin(), args_.end(),
                                      [](const Arg& a) { return a.role == Role::kObject; });
      if (t.base == "られる" && negated) {
        pred.can = true;
        pred.prefix.push_back(Function(j, "能"));
      } else if (t.base == "られる" && object && !past) {
        pred.can = true;
        pred.prefix.push_back(Function(j, "可以"));
      } else if (t.base == "れる" || t.base == "られる") {
        // される → 被; other voices (せる) are left unmarked.
        pred.passive = true;
      } else if (t.base == "せる" || t.base == "させる") {
        pred.causative = true;  // 食べさせる → 让…吃
      }
      ++j;
      continue;
    }
    if (t.kind == Kind::kConjParticle && (t.surface == "て" || t.surface == "で") &&
        Is(j + 1, Kind::kTopic)) {
      // てもいい → 可以, てはいけない / てはならない → 不能
      if (T(j + 1).surface == "も" &&
          (BaseIs(j + 2, "いい") || BaseIs(j + 2, "よい") || BaseIs(j + 2, "よろしい"))) {
        pred.prefix.insert(pred.prefix.begin(), Span(j, j + 3, "可以"));
        j += 3;
        continue;
      }
      // 座っても大丈夫, 使っても構わない → 可以坐, 可以用: what is allowed.
      std::size_t allowed = 0;
      if (T(j + 1).surface == "も" && (SurfaceIs(j + 2, "大丈夫") || SurfaceIs(j + 2, "平気")))
        allowed = j + 3;
      if (T(j + 1).surface == "も" && BaseIs(j + 2, "構う") && Is(j + 3, Kind::kAux) &&
          T(j + 3).base == "ない")
        allowed = j + 4;
      if (T(j + 1).surface == "も" && BaseIs(j + 2, "構う") && BaseIs(j + 3, "ます") &&
          BaseIs(j + 4, "ん"))
        allowed = j + 5;
      if (allowed > 0) {
        pred.prefix.insert(pred.prefix.begin(), Span(j, allowed, "可以"));
        j = allowed;
        continue;
      }
      if (T(j + 1).surface == "は" && (BaseIs(j + 2, "いける") || BaseIs(j + 2, "なる")) &&
          Is(j + 3, Kind::kAux) && T(j + 3).base == "ない") {
        pred.prefix.insert(pred.prefix.begin(), Span(j, j + 4, "不能"));
        j += 4;
        continue;
      }
      // 撮ってはいけません: the polite negation ません.
      if (T(j + 1).surface == "は" && (BaseIs(j + 2, "いける") || BaseIs(j + 2, "なる")) &&
          BaseIs(j + 3, "ます") && BaseIs(j + 4, "ん")) {
        pred.prefix.insert(pred.prefix.begin(), Span(j, j + 5, "不能"));
        j += 5;
        continue;
      }
      break;
    }
    if (t.kind == Kind::kConjParticle && (t.surface == "て" || t.surface == "で") &&
        Favour(j + 1, pred)) {
      j += 2;
      continue;
    }
    if (t.kind == Kind::kConjParticle && (t.surface == "て" || t.surface == "で") &&
        (Is(j + 1, Kind::kVerbAux) || Is(j + 1, Kind::kAdjAux))) {
      std::string_view aux = T(j + 1).base;
      if (aux == "いる" || aux == "おる") {
        pred.progressive = true;
        progPiece = Span(j, j + 2, "正在");
      } else if (aux == "しまう") {
        past = true;
        pastPiece = Span(j, j + 2, "了");
      } else if (aux == "くださる" || aux == "下さる") {
        pred.prefix.insert(pred.prefix.begin(), Span(j, j + 2, "请"));
        NegativeRequest(j, negPiece);
      } else if (aux == "行く" || aux == "いく" || aux == "来る" || aux == "くる") {
        DirectionOfMovement(aux == "行く" || aux == "いく", pred);
      } else if (aux == "ない") {
        pred.negative = true;
        negPiece = Span(j, j + 2, "不");
      }
      j += 2;
      continue;
    }
    if (t.kind == Kind::kConjParticle && t.surface == "つつ" && BaseIs(j + 1, "ある")) {
      // 戻りつつある → 正逐渐回到: a change under way.
      pred.prefix.push_back(Span(j, j + 2, "正逐渐"));
      j += 2;
      continue;
    }
    if (t.kind == Kind::kVerbAux && (t.base == "始める" || t.base == "続ける")) {
      // 舞い始める → 开始飞舞, 待ち続ける → 继续等
      pred.prefix.push_back(Function(j, t.base == "始める" ? "开始" : "继续"));
      ++j;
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
      BecomesEasyOrHard(j, pred);
      continue;
    }
    if (t.kind == Kind::kAdjAux && t.base == "ない") {
      pred.negative = true;
      negPiece = Function(j, "不");
      ++j;
      continue;
    }
    if (PossibleAct(j, pred)) continue;
    if (t.kind == Kind::kVerbAux && Is(j - 1, Kind::kVerb) && T(j - 1).cform == "連用形") {
      ++j;  // 混み合う, 書き込む: the second verb of a compound adds no word
      continue;
    }
    break;
  }
  bool state = pred.entry && pred.entry->state;
  const std::size_t verb =
      pred.core.empty() || pred.core[0].b < 0 ? t_.size() : IndexAt(pred.core[0].b);
  if (pred.negative && ResultativeComplement(verb, pred, past)) {
    negPiece = Piece{};
  } else if (pred.can) {
    // できる → 可以; できない, 開けない → 无法.
    for (Piece& p : pred.prefix)
      if ((p.zh == "可以" || p.zh == "能") && pred.negative) p.zh = "无法";
    if (pred.negative) negPiece = Piece{};
  }
  AskingQuestion(j, pred, negPiece, past);
  pred.pastPassive = pred.passive && past && !pred.negative && !pred.progressive;
  AdverbWithNegation(pred, negPiece);
  OnlyWithNegation(pred, negPiece);
  if (pred.negative && negPiece.b >= 0) {
    // 行かなかった → 没去, but 知らなかった → 不知道, 寒くなかった → 不冷: a
    // state or a quality in the past is negated with 不.
    bool have = !pred.core.empty() && pred.core[0].zh.rfind("有", 0) == 0;
    if (((past && !state && !pred.adjective) || (without && !state) ||
         (pred.progressive && !state) || pred.exists || have) &&
        !pred.copula && !pred.invitation)
      if (negPiece.zh == "不") negPiece.zh = "没";
    pred.prefix.push_back(negPiece);
  } else if (pred.progressive && !pred.negative && !state && !pred.adjective && !pred.exists) {
    ProgressiveAspect(verb, pred, past, progPiece);
    if (past && !pred.prefix.empty() && pred.prefix.back().zh == "已") {
      pred.prefix.pop_back();  // 止んでいた → 停了: the change, in the past
      progPiece.zh = "了";
      pred.suffix.push_back(progPiece);
    }
  }
  // 雨が降り始めた → 开始下雨: no 了 inside the verb phrase after 开始 (nor
  // after the 总是 of 泣いてばかりいた).
  bool begins = std::any_of(pred.prefix.begin(), pred.prefix.end(), [](const Piece& p) {
    return p.zh == "开始" || p.zh == "继续" || p.zh == "总是";
  });
  if (begins) past = false;
  // 見ていた → 在看, 知っていた → 知道, 机があった → 有桌子: a state, an
  // action going on or a thing there in the past takes no 了.
  if (past && !pred.negative && !pred.copula && !pred.adjective && !pred.progressive &&
      !pred.exists)
    pred.suffix.push_back(pastPiece);
  if (pred.asksWhether && past) {
    // ご覧いただけましたか → 您看了吗: a favour done, not one asked for.
    for (Piece& p : pred.prefix)
      if (p.zh == "能否请您") p.zh = "您";
    pred.asksWhether = false;
  }
  if ((Is(j, Kind::kFinal) || Is(j, Kind::kAdverbial)) && T(j).surface == "か" &&
      !(SurfaceIs(j + 1, "どう") && SurfaceIs(j + 2, "か")) && !IsAsIf(j) &&
      !AsksInsideSentence(j)) {
    // 行きませんか → 要不要去？: the invitation asks already.
    // 行こうか → 去吧: a suggestion asks already.
    bool suggests = std::any_of(pred.tail.begin(), pred.tail.end(),
                                [](const Piece& p) { return p.zh == "吧"; });
    pred.tail.push_back(Function(j, pred.invitation || suggests || pred.asksWhether ? "" : "吗"));
    if (pred.invitation || pred.asksWhether) question_ = true;
    if (SurfaceIs(j + 1, "な")) Wondering(j, pred);
    ++j;
  }
  return SentenceEnding(j, pred);  // ね, よ, よね, っけ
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
    if (!e && noun != i && (t.surface == "ご" || t.surface == "お" || t.surface == "御")) {
      // ご検討ください → 请研究: the honorific prefix has no word of its own.
      std::string_view word = text_.substr(T(noun).b, T(noun).e - T(noun).b);
      e = lex_.Find(std::string(word) + "する");
      if (!e) e = LookUp(word);
    }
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
    if (T(noun).surface == "お願い") {
      // 予約をお願いします → 请…预约, お願いできますか → 能请您…吗: a request,
      // no verb of its own.
      pred.core.back().zh.clear();
      pred.core.back().copy = false;
      pred.prefix.push_back(Function(noun, BaseIs(noun + 1, "できる") ? "能请您" : "请"));
    } else if (T(noun + 1).base == "できる") {
      pred.can = true;
      pred.prefix.push_back(Inserted("可以"));
    }
    if (T(noun + 1).base == "くださる")  // ご確認ください → 请确认
      pred.prefix.insert(pred.prefix.begin(), Function(noun + 1, "请"));
    if (T(noun + 1).base == "いただける") {  // ご確認いただけますか → 能否请您确认
      pred.prefix.insert(pred.prefix.begin(), Function(noun + 1, "能否请您"));
      pred.asksWhether = true;
    }
    j = noun + 2;
  } else if (t.kind == Kind::kVerb && t.base == "いる" && t.ctype == "五段・ラ行") {
    // 袋はいらない → 袋不要: いる of 要る is a need, not "there is".
    pred.plain = "要る";
    pred.core.push_back(Function(i, "要"));
  } else if ((t.kind == Kind::kVerb &&
              (t.base == "ある" || t.base == "いる" || t.base == "ござる")) ||
             (t.kind == Kind::kAux && t.base == "ござる")) {
    pred.exists = true;
    pred.core.push_back(Function(i, "有"));
  } else if ((t.kind == Kind::kAdj && (t.base == "ない" || t.base == "無い")) ||
             IsNoneAfterParticle(i)) {
    pred.exists = true;
    pred.negative = true;
    pred.core.push_back(Function(i, "没有"));
  } else {
    Piece p = WordOf(i);
    if (t.kind == Kind::kVerb && t.base != "*") pred.plain = std::string(t.base);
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
          pred.plain = candidate;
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
    if (t.kind == Kind::kAdverb) {
      // 正しくありません (正しく read as an adverb) → 不正确: the adjective.
      p = AdjectiveOfAdverb(i);
      pred.adjective = true;
    }
    if ((t.kind == Kind::kAdj || t.kind == Kind::kAdverb) && NegatedAru(j)) ++j;  // 高くない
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

std::size_t CSentenceTranslator::AccordingTo(std::size_t j, Arg& a) const {
  // 警察によると → 据警察称; によれば and the polite によりますと the
  // same. A free phrase: it stays where it stands, before the clause it
  // reports.
  if (!(SurfaceIs(j, "に") && BaseIs(j + 1, "よる"))) return 0;
  std::size_t n = 0;
  if (T(j + 1).cform == "基本形" && SurfaceIs(j + 2, "と")) {
    n = 3;
  } else if (T(j + 1).cform == "仮定形" && SurfaceIs(j + 2, "ば")) {
    n = 3;
  } else if (T(j + 1).cform == "連用形" && BaseIs(j + 2, "ます") && T(j + 2).cform == "基本形" &&
             SurfaceIs(j + 3, "と")) {
    n = 4;
  }
  if (n == 0) return 0;
  a.role = Role::kFree;
  a.particle = Piece{};
  a.np.insert(a.np.begin(), Span(j, j + n, "据"));
  a.np.push_back(Inserted("称"));
  return n;
}

std::size_t CSentenceTranslator::FramingParticle(std::size_t j, Arg& a) const {
  // Particles of several words that frame the noun phrase before them:
  // 記者団に対して → 对记者团, 増加に伴い → 随着…增加, 去年に比べて → 与去年
  // 相比; before a noun 貿易に関する協定 → 关于贸易的协定. The words as the
  // analyser gives them (some as one particle, some as に and a verb).
  struct Frame {
    std::initializer_list<std::string_view> words;
    const char* before;
    const char* after;
    bool adnominal;  // before a noun: the phrase modifies it
  };
  static const Frame kFrames[] = {
      {{"に対して"}, "对", "", false},
      {{"に対し"}, "对", "", false},
      {{"にとって"}, "对", "来说", false},
      {{"において"}, "在", "", false},
      {{"に従って"}, "按照", "", false},
      {{"に", "従っ", "て"}, "按照", "", false},
      {{"に", "従い"}, "按照", "", false},
      {{"につれて"}, "随着", "", false},
      {{"につれ"}, "随着", "", false},
      {{"に際して"}, "在", "之际", false},
      {{"に際し"}, "在", "之际", false},
      {{"をめぐって"}, "围绕", "", false},
      {{"をめぐり"}, "围绕", "", false},
      {{"に", "伴い"}, "随着", "", false},
      {{"に", "伴っ", "て"}, "随着", "", false},
      {{"に", "比べ", "て"}, "与", "相比", false},
      {{"に", "比べ"}, "与", "相比", false},
      {{"と", "比べ", "て"}, "与", "相比", false},
      {{"と", "比べる", "と"}, "与", "相比", false},
      {{"に", "比べる", "と"}, "与", "相比", false},
      {{"に", "基づい", "て"}, "根据", "", false},
      {{"に", "基づき"}, "根据", "", false},
      {{"に", "応じ", "て"}, "根据", "", false},
      {{"に", "向け", "て"}, "为", "", false},
      {{"を", "前", "に"}, "在", "之前", false},
      {{"に関する"}, "关于", "的", true},
      {{"に関しての"}, "关于", "的", true},
      {{"について", "の"}, "关于", "的", true},
      {{"に対する"}, "对", "的", true},
      {{"に", "対する"}, "对", "的", true},
      {{"における"}, "在", "的", true},
      {{"に", "向け", "た"}, "面向", "的", true},
      {{"を", "めぐる"}, "围绕", "的", true},
  };
  for (const Frame& f : kFrames) {
    std::size_t n = 0;
    for (std::string_view w : f.words) {
      if (!SurfaceIs(j + n, w)) break;
      ++n;
    }
    if (n != f.words.size()) continue;
    if (f.adnominal && !StartsNounPhrase(j + n)) continue;
    a.role = Role::kFree;
    a.particle = Piece{};
    a.adnominal = f.adnominal;
    a.np.insert(a.np.begin(), Span(j, j + n, f.before));
    if (f.after[0] != '\0') a.np.push_back(Inserted(f.after));
    return n;
  }
  return 0;
}

bool CSentenceTranslator::CauseOfNoun(std::size_t j, Arg& a) const {
  // 大雪のため(に) → 由于大雪: the noun is the cause.
  if (!(Is(j, Kind::kGenitive) && SurfaceIs(j + 1, "ため"))) return false;
  a.role = Role::kFree;
  a.particle = Piece{};
  // セキュリティのため、変更してください → 为了安全，请更改: before a request
  // the noun is what it is done for.
  // 健康のために, 子供のため → 为了健康, 为了孩子: a quality or a person is
  // what it is done for, not a cause.
  const bool purpose = RequestFollows(j + 1) || a.person || a.adjectival;
  a.np.insert(a.np.begin(), Span(j, j + 2, purpose ? "为了" : "由于"));
  return true;
}

bool CSentenceTranslator::AdverbOfManner(std::size_t j, Arg& a) const {
  // 静かに歩く → 安静地走: an adjectival noun with に before a verb other than
  // する/なる (有効にする stays 变得有效), right before it or before the verb's
  // own noun phrases (静かに本を閉じた → 安静地合上书).
  if (!(a.adjectival && SurfaceIs(j, "に"))) return false;
  std::size_t v = j + 1;
  while (v < t_.size() && v < j + 8 &&
         (IsNounKind(T(v).kind) || Is(v, Kind::kPrefix) || Is(v, Kind::kGenitive) ||
          (Is(v, Kind::kCase) && v > j + 1)))
    ++v;
  if (!(Is(v, Kind::kVerb) && !BaseIs(v, "する") && !BaseIs(v, "なる"))) return false;
  a.role = Role::kFree;
  a.manner = true;
  a.particle = Piece{};
  a.np.push_back(Function(j, "地"));
  return true;
}

bool CSentenceTranslator::CauseOfEvent(std::size_t j, Arg& a) const {
  // 事故の影響で → 受事故的影响: で after 影響 is its cause, not a place.
  if (!(SurfaceIs(j, "で") && !a.np.empty() && a.np.back().zh == "影响")) return false;
  a.role = Role::kFree;
  a.particle = Piece{};
  a.np.insert(a.np.begin(), Function(j, "受"));
  return true;
}

std::size_t CSentenceTranslator::Particle(std::size_t j, Arg& a) {
  if (MatterOf(j, a)) return j;
  if (const std::size_t n = SpanOfTime(j, a)) return j + n;
  if (SuspicionOf(j, a) || RunOfDays(j, a) || AdverbOfWord(j, a)) return j + 1;
  MostOf(j, a);
  if (const std::size_t n = NamingOf(j, a)) return j + n;
  if (AdverbOfManner(j, a)) return j + 1;
  if (CauseOfNoun(j, a)) return SurfaceIs(j + 2, "に") ? j + 3 : j + 2;
  if (Likeness(j, a)) return j + 3;
  if (!(Is(j, Kind::kCase) || Is(j, Kind::kTopic) || Is(j, Kind::kAdverbial) ||
        (Is(j, Kind::kParallel) && SurfaceIs(j, "と") && a.person && SurfaceIs(j + 2, "を")))) {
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
  if (const std::size_t n = AccordingTo(j, a)) return j + n;
  if (p == "に" && BaseIs(j + 1, "つく") && T(j + 1).cform == "連用形" &&
      (SurfaceIs(j + 2, "て") || (BaseIs(j + 2, "ます") && SurfaceIs(j + 3, "て")))) {
    // 価格につきましては → 关于价格: the polite について.
    a.role = Role::kAbout;
    std::size_t k = SurfaceIs(j + 2, "て") ? j + 3 : j + 4;
    if (Is(k, Kind::kTopic)) ++k;
    a.particle = Piece{"", T(j).b, T(k - 1).e};
    return k;
  }
  if (const std::size_t n = FramingParticle(j, a)) return j + n;
  if ((p == "くらい" || p == "ぐらい") && a.number) {
    // 十分くらい → 十分钟左右
    a.role = Role::kBare;
    a.particle = Piece{};
    a.np.push_back(Function(j, "左右"));
    return j + 1;
  }
  if (p == "か" && a.np.size() == 1 && a.np[0].zh == "什么" && Is(j + 1, Kind::kVerb)) {
    // 何か飲みますか → 要喝点什么吗: something, not what.
    a.role = Role::kObject;
    a.np[0].zh = "点什么";
    a.np[0].e = T(j).e;
    return j + 1;
  }
  if (OrSomething(j)) {
    a.role = Role::kObject;
    return SurfaceIs(j, "でも") ? j + 1 : j + 2;
  }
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
  if (p == "と" && BaseIs(j + 1, "なる")) {
    // 最低となった → 成为最低: と before なる is the に of a result.
    a.role = Role::kDative;
  } else if (p == "も" && !a.np.empty() &&
             std::any_of(a.np.begin(), a.np.end(), [](const Piece& n) { return n.zh == "好几"; })) {
    a.role = Role::kBare;  // 何度も読んだ → 读了好几次: も says "many", not "also"
  } else if (it != roles.end()) {
    a.role = it->second;
    a.also = p == "も" || p == "でも";
  } else if (p == "しか") {
    a.role = Role::kTopic;  // 彼しか知らない → 只有他知道
    a.np.insert(a.np.begin(), Function(j, "只有"));
    only_ = Only::kNoun;
  } else if ((p == "だけ" || p == "のみ") && OnlyThis(j, a)) {
    return Particle(j + 1, a);
  } else if (p == "だけ" || p == "のみ") {
    a.role = Role::kBare;
    if ((a.number || a.count) && !Is(j + 1, Kind::kComma)) {
      a.only = Function(j, "只");  // 一つだけ選ぶ → 只选一个
    } else {
      a.np.insert(a.np.begin(), Function(j, "只"));
    }
  } else if (p == "ほど" || p == "くらい" || p == "ぐらい") {
    // 3時間ほど → 3个小时左右: about an amount; 去年ほど暑くない → 没有去年那么热:
    // the measure of a comparison (see ExtentOfComparison).
    a.role = Role::kBare;
    if (a.number) {
      a.np.push_back(Function(j, "左右"));
    } else if (p == "ほど") {
      a.extent = true;
    }
  } else {
    a.role = Role::kBare;
  }
  if (CauseOfEvent(j, a)) return j + 1;
  ++j;
  // には, では, にも, とは: a second particle marks a topic.
  while (Is(j, Kind::kTopic)) {
    if (T(j).surface == "しか") {
      only_ = Only::kVerb;  // 中でしか → 只…在中
      a.particle.e = T(j).e;
      ++j;
      continue;
    }
    // よりも → 比: the も stresses the comparison, it says no "also".
    if (T(j).surface == "も" && a.role != Role::kThan) a.also = true;
    a.topicMarked = true;
    a.particle.e = T(j).e;
    ++j;
  }
  return j;
}

}  // namespace tavo_engine
