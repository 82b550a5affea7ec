#include <algorithm>

#include "engine/real/sentence.h"

// Polite and business language: humble and respectful verbs, favours done
// and asked for, the set turns of business mail.

namespace tavo_engine {

namespace {

bool IsHonorificPrefix(const Token& t) {
  return t.kind == Kind::kPrefix && (t.surface == "お" || t.surface == "ご" || t.surface == "御");
}

// Looks only at the leading character of a word, for tokens where the honorific was not cut off as
// a prefix of its own; PoliteAct accepts either shape.
bool StartsWithHonorific(std::string_view s) {
  return s.rfind("お", 0) == 0 || s.rfind("ご", 0) == 0 || s.rfind("御", 0) == 0;
}

// The word without its honorific お, ご or 御.
std::string_view WithoutHonorific(std::string_view s) {
  // The strict size test leaves a lone お as it is instead of making it empty, and at most one
  // honorific comes off.
  for (std::string_view p : {"お", "ご", "御"})
    if (s.size() > p.size() && s.substr(0, p.size()) == p) return s.substr(p.size());
  return s;
}

// A humble act done for the reader: its Chinese with the reader in it
// (ご連絡いたします → 与您联系, お送りします → 发给您). Keys are verbs'
// dictionary forms and verbal nouns.
const char* ForTheReader(std::string_view verb) {
  struct Act {
    std::string_view verb;
    const char* chinese;
  };
  static const Act kActs[] = {
      {"連絡", "与您联系"},   {"送る", "发给您"},   {"送付", "发送给您"}, {"知らせる", "通知您"},
      {"電話", "给您打电话"}, {"返事", "回复您"},   {"返信", "回复您"},   {"案内", "通知您"},
      {"説明", "向您说明"},   {"報告", "向您汇报"}, {"届ける", "送给您"}, {"伝える", "转告您"},
      {"紹介", "为您介绍"},   {"答える", "回答您"}, {"渡す", "交给您"},   {"見せる", "给您看"},
      {"手伝う", "帮您"},     {"教える", "告诉您"}, {"会う", "与您见面"}, {"話す", "跟您说"},
      {"待つ", "等您"},       {"相談", "与您商量"}, {"回答", "回复您"},   {"提案", "向您提议"},
  };
  // Matches the whole key, so the caller passes a word without its honorific. A null result tells
  // PoliteAct to keep the Chinese the predicate already has.
  for (const Act& a : kActs)
    if (a.verb == verb) return a.chinese;
  return nullptr;
}

// Acts done by saying them (お詫びいたします, 失礼いたします): no 将.
bool SaidBySaying(std::string_view verb) {
  // PoliteAct strips the honorific only when it falls back on the surface, not from pred.plain, so
  // forms with and without お are both listed.
  static const std::string_view kSaid[] = {"詫び", "詫びる", "お詫び", "礼",     "御礼",    "お礼",
                                           "感謝", "失礼",   "祈る",   "祈り",   "祈念",    "願う",
                                           "願い", "勧め",   "勧める", "薦める", "すすめる"};
  return std::find(std::begin(kSaid), std::end(kSaid), verb) != std::end(kSaid);
}

bool IsHumbleSuru(const Token& t) {
  return (t.kind == Kind::kVerb || t.kind == Kind::kVerbAux) &&
         (t.base == "する" || t.base == "いたす" || t.base == "致す" || t.base == "申し上げる" ||
          t.base == "差し上げる");
}

}  // namespace

// Guesses the dictionary form from a stem and lets the lexicon decide: 送り gives 送る and 送りる, and
// the first candidate with a Chinese word wins. Returns an empty string when the lexicon knows
// none.
std::string CSentenceTranslator::VerbOfStem(std::string_view stem) const {
  // An ichidan verb adds る to its stem; a godan verb's stem ends in the
  // i-row of the kana its dictionary form ends in.
  static const std::pair<std::string_view, std::string_view> kGodan[] = {
      {"し", "す"}, {"ち", "つ"}, {"り", "る"}, {"き", "く"}, {"ぎ", "ぐ"},
      {"み", "む"}, {"び", "ぶ"}, {"に", "ぬ"}, {"い", "う"}};
  std::vector<std::string> candidates;
  // The endings differ from one another, so at most one godan candidate arises, and the size test
  // demands something before the ending.
  for (auto [i, u] : kGodan)
    if (stem.size() > i.size() && stem.substr(stem.size() - i.size()) == i)
      candidates.push_back(std::string(stem.substr(0, stem.size() - i.size())) + std::string(u));
  // The ichidan guess comes last, so a godan verb wins if the lexicon knows both. 届け ends in no
  // i-row kana of the table and yields only 届ける.
  candidates.push_back(std::string(stem) + "る");
  for (const std::string& c : candidates)
    if (const LexiconEntry* e = LookUp(c); e && !e->chinese.empty()) return c;
  return std::string();
}

void CSentenceTranslator::PoliteVerbsInKana() {
  static const std::pair<std::string_view, std::string_view> kKana[] = {
      {"頂く", "いただく"}, {"頂ける", "いただける"}, {"下さる", "くださる"}, {"致す", "いたす"}};
  for (Token& t : t_) {
    if (!(t.kind == Kind::kVerb || t.kind == Kind::kVerbAux)) continue;
    for (auto [kanji, kana] : kKana)
      if (t.base == kanji) t.base = kana;
  }
}

// Rebuilds t_ in one pass, copying unmatched tokens unchanged. It must run before any rule holds
// an index into t_, since joining shifts the positions.
void CSentenceTranslator::JoinHonorificVerbs() {
  std::vector<Token> out;
  out.reserve(t_.size());
  for (std::size_t k = 0; k < t_.size(); ++k) {
    const Token& t = t_[k];
    // お + a verb's stem (お会い, お配り), or a stem read as a noun (お送り,
    // お + 届け) whose verb the lexicon knows.
    std::size_t stemAt = k, next = k + 1;
    // Stays empty unless a verb is found, which is the signal below to copy the token as it is.
    std::string_view base;
    if (IsHonorificPrefix(t) && Is(k + 1, Kind::kVerb) && T(k + 1).cform == "連用形") {
      stemAt = k + 1, next = k + 2;
      base = T(k + 1).base;
    } else {
      std::string_view stem;
      if (IsHonorificPrefix(t) && (Is(k + 1, Kind::kNoun) || Is(k + 1, Kind::kSahenNoun))) {
        stem = T(k + 1).surface, stemAt = k + 1, next = k + 2;
      } else if ((t.kind == Kind::kNoun || t.kind == Kind::kSahenNoun) &&
                 t.surface.rfind("お", 0) == 0 && t.surface != "お願い") {
        // Here the honorific sits inside the noun token itself (お送り → 送り), so stemAt stays at k
        // and next at k + 1.
        stem = WithoutHonorific(t.surface);
      }
      // A word the lexicon knows as it stands (お詫び, ご覧) stays a noun.
      std::string_view whole = text_.substr(t.b, T(stemAt).e - t.b);
      // になる is not in this list, so it joins only with a stem the analyser already read as a verb.
      bool follows = IsHumbleSuru(T(next)) || BaseIs(next, "くださる") ||
                     BaseIs(next, "いただく") || BaseIs(next, "いただける") ||
                     BaseIs(next, "できる");
      // A stem the lexicon knows as a noun also stays apart: if it has 連絡, ご連絡いたします is not joined
      // here and PoliteAct recognises its humility from the separate tokens.
      if (!stem.empty() && follows && !LookUp(whole) && !LookUp(stem)) {
        std::string verb = VerbOfStem(stem);
        if (!verb.empty()) {
          // base is only a view, so the string is moved into the member first; a view of the local
          // verb would dangle once this block ends.
          verbBases_.push_back(std::move(verb));
          base = verbBases_.back();
        }
      }
    }
    if (base.empty() || !(next < t_.size())) {
      out.push_back(t);
      continue;
    }
    Token m = T(stemAt);
    m.b = t.b;
    m.base = base;
    m.pos = "動詞";
    m.kind = Kind::kVerb;
    // Holds when the auxiliary stays a separate token. Where the auxiliary is absorbed, its own
    // form replaces this one, because the joined token now inflects as the auxiliary does.
    m.cform = "連用形";
    std::size_t last = stemAt;
    // 申し上げる passes IsHumbleSuru but must remain a token of its own, so it is sent to the next
    // branch.
    if (IsHumbleSuru(T(next)) && !BaseIs(next, "申し上げる")) {
      m.pos1 = "謙譲";  // お送りする, お会いいたす
      m.cform = T(next).cform;
      last = next;
    } else if (BaseIs(next, "申し上げる") || BaseIs(next, "できる")) {
      m.pos1 = "謙譲";  // お願い申し上げる, お会いできる: the auxiliary stays
    } else if (SurfaceIs(next, "に") && BaseIs(next + 1, "なる")) {
      m.pos1 = "尊敬";  // お越しになる, お待ちになる
      m.cform = T(next + 1).cform;
      last = next + 1;
    } else if (BaseIs(next, "くださる") || BaseIs(next, "いただく") || BaseIs(next, "いただける")) {
      m.pos1 = "尊敬";  // お伝えください, お持ちいただく
    } else {
      // No known pattern follows: only the current token is copied, and the stem gets its own turn
      // in the next round.
      out.push_back(t);
      continue;
    }
    m.e = T(last).e;
    m.surface = text_.substr(m.b, m.e - m.b);
    out.push_back(m);
    // The loop's ++k then lands on the first token the joined verb does not cover.
    k = last;
  }
  t_ = std::move(out);
}

// Handles the auxiliary at j only when the token before it carries the mark set by
// JoinHonorificVerbs. False means nothing was changed; true with an untouched prefix, as for いただく,
// means the word adds no Chinese.
bool CSentenceTranslator::HonorificAuxiliary(std::size_t j, Predicate& pred) {
  if (j == 0 || !(T(j - 1).pos1 == "謙譲" || T(j - 1).pos1 == "尊敬")) return false;
  if (!(Is(j, Kind::kVerb) || Is(j, Kind::kVerbAux))) return false;
  std::string_view b = T(j).base;
  if (b == "くださる" || b == "下さる") {
    // 请 goes in front of whatever the prefix already holds, while 能 below is appended at its end,
    // next to the verb.
    pred.prefix.insert(pred.prefix.begin(), Function(j, "请"));  // お伝えください → 请转告
  } else if (b == "いただける") {
    pred.prefix.insert(pred.prefix.begin(), Function(j, "能否请您"));
    pred.asksWhether = true;
  } else if (b == "いただく") {
    // お持ちいただく: a favour received, said by politeness alone
  } else if (b == "できる") {
    pred.prefix.push_back(Function(j, "能"));  // お会いできる → 能见面
  } else {
    return false;
  }
  return true;
}

void CSentenceTranslator::PoliteAct(std::size_t i, std::size_t j, Predicate& pred,
                                    bool attributive) {
  if (!attributive && (NameGiven(i, j, pred) || StatedAs(i, j, pred))) return;
  bool humble = false, letMe = false, received = false, past = false;
  std::size_t noun = Is(i, Kind::kPrefix) ? i + 1 : i;
  bool honorific = IsHonorificPrefix(T(i)) || StartsWithHonorific(T(i).surface) ||
                   T(i).pos1 == "尊敬" || T(i).pos1 == "謙譲";
  for (std::size_t k = i; k < j; ++k) {
    const Token& t = T(k);
    if (t.pos1 == "謙譲" || (k > i && IsHumbleSuru(t) && t.base != "する")) humble = true;
    // ご説明する: a verbal noun with its honorific and する is humble too.
    if (k == noun + 1 && t.base == "する" && honorific && T(noun).kind == Kind::kSahenNoun)
      humble = true;
    if (t.kind == Kind::kVerbSuffix && t.base == "せる" && SurfaceIs(k + 1, "て") &&
        BaseIs(k + 2, "いただく"))
      letMe = true;  // 検討させていただく: I do it, by the reader's leave
    if (k > i && (t.base == "いただく" || t.base == "くださる")) received = true;
    if (t.kind == Kind::kAux && t.ctype == "特殊・タ") past = true;
  }
  if (pred.core.empty()) return;
  // ご紹介させていただきます: the せる asks leave; no one is made to act.
  if (letMe) pred.causative = false;
  std::string_view verb =
      !pred.plain.empty() ? std::string_view(pred.plain) : WithoutHonorific(T(noun).surface);
  ContactTarget(verb);
  RequestedAct(pred);
  StartingFrom(pred);
  // ご意見をお伺いしたい, お名前をお伺いできますか: 伺う of a thing heard or
  // asked is 问; of a place (御社に伺います) it is 拜访.
  if (verb == "伺う" && pred.core.size() == 1 &&
      std::any_of(args_.begin(), args_.end(),
                  [](const Arg& a) { return a.role == Role::kObject; })) {
    pred.core[0].zh = "问";
    pred.core[0].copy = false;
  }
  // お答えできません → 不能回答: the 能 of a humble できる goes after the
  // negation.
  for (std::size_t k = 0; k + 1 < pred.prefix.size(); ++k)
    if (pred.prefix[k].zh == "能" &&
        (pred.prefix[k + 1].zh == "不" || pred.prefix[k + 1].zh == "没"))
      pred.prefix[k].zh = "不", pred.prefix[k + 1].zh = "能";
  // こちらでご確認いただけます。 → 可以在这里确认: said, not asked.
  if (!attributive && pred.asksWhether && (j >= t_.size() || Is(j, Kind::kPeriod)) &&
      !QuestionFollows(j > 0 ? j - 1 : 0)) {
    for (Piece& p : pred.prefix)
      if (p.zh == "能否请您") p.zh = "可以";
    pred.asksWhether = false;
  }
  // 順次対応いたします → 依次处理: the humble 対応 is a matter dealt with.
  if (humble && verb == "対応" && pred.core.size() == 1) {
    pred.core[0].zh = "处理";
    pred.core[0].copy = false;
  }
  if (humble && !letMe) {
    bool forSomeone = false;  // 皆様にお配りする: the act is for them, not the reader
    for (const Arg& a : args_)
      if ((a.role == Role::kDative && a.person) || a.role == Role::kWith) forSomeone = true;
    if (const char* zh = ForTheReader(verb); zh && !forSomeone && pred.core.size() == 1) {
      pred.core[0].zh = zh;
      pred.core[0].copy = false;
      pred.coreAfter.clear();
    }
  }
  if (attributive) {
    // ご注文いただいた商品 → 您订购的商品: the reader did it.
    if (received && honorific && !letMe) pred.prefix.insert(pred.prefix.begin(), Inserted("您"));
    return;
  }
  bool ends = j >= t_.size() || Is(j, Kind::kPeriod);
  bool request = std::any_of(pred.prefix.begin(), pred.prefix.end(),
                             [](const Piece& p) { return p.zh == "请" || p.zh == "能否请您"; });
  if ((humble || letMe) && ends && !past && !pred.negative && pred.tail.empty() && !request &&
      !pred.exists && !pred.copula && !SaidBySaying(verb) && !pred.core[0].zh.empty() &&
      !linkAdverb_ && !pred.progressive &&
      std::none_of(pred.prefix.begin(), pred.prefix.end(),
                   [](const Piece& p) { return p.zh == "想"; })) {
    // 発送いたします → 将发货: the humble present promises the act.
    bool doer = false;
    for (const Arg& a : args_)
      if (a.role == Role::kTopic || a.role == Role::kSubject) doer = true;
    Piece promise = Inserted(letMe && !doer ? "我们将" : "将");
    // 担当者よりご連絡いたします → 将由负责人与您联系: 将 before the doer.
    auto from = std::find_if(args_.begin(), args_.end(), [](const Arg& a) {
      return a.role == Role::kFree && !a.np.empty() && a.np.front().zh == "由";
    });
    if (from != args_.end())
      from->np.insert(from->np.begin(), std::move(promise));
    else
      pred.prefix.insert(pred.prefix.begin(), std::move(promise));
  }
}

// On success j moves past the whole thanks, including ございました. On failure j is untouched, so
// PredicateClause can go on to the other links.
bool CSentenceTranslator::ThanksForFavour(std::size_t& j, std::size_t verbEnd) {
  // ご来店いただき、ありがとうございました → 感谢您光临: the favour is what
  // the thanks are for.
  if (verbEnd == 0 || !(BaseIs(verbEnd - 1, "いただく") || BaseIs(verbEnd - 1, "くださる")) ||
      T(verbEnd - 1).cform != "連用形")
    return false;
  std::size_t k = Is(j, Kind::kComma) ? j + 1 : j;
  if (k >= t_.size() || T(k).surface.rfind("ありがとう", 0) != 0) return false;
  std::size_t end = k + 1;
  while (end < t_.size() && (Is(end, Kind::kAux) || BaseIs(end, "ござる"))) ++end;
  // The thanks stand last in Japanese but open the Chinese clause, hence the insertion at
  // clauseStart_ rather than at the end.
  out_.insert(out_.begin() + std::min(clauseStart_, out_.size()), Span(k, end, "感谢您"));
  j = end;
  return true;
}

bool CSentenceTranslator::IfYouWould(std::size_t& j) {
  // ご出席いただければ → 如能出席, ご対応いただけると → 如能处理: the 能否
  // of the favour asked becomes 如能, and what follows is the thanks.
  if (!((Is(j, Kind::kConjParticle) && T(j).surface == "ば") || SurfaceIs(j, "と"))) return false;
  auto asked = std::find_if(out_.begin() + std::min(clauseStart_, out_.size()), out_.end(),
                            [](const Piece& p) { return p.zh == "能否请您"; });
  if (asked == out_.end()) return false;
  // 前向きにご検討いただければ → 如能积极研究: 如能 opens the clause.
  // It goes after a comma of free words before it (百忙之中不好意思，如能出席).
  Piece hoped = *asked;
  hoped.zh = "如能";
  std::size_t from = std::min(clauseStart_, out_.size());
  std::size_t at = static_cast<std::size_t>(asked - out_.begin());
  out_.erase(asked);
  while (at > from && out_[at - 1].zh != "，" && out_[at - 1].zh != "、") --at;
  out_.insert(out_.begin() + at, std::move(hoped));
  out_.push_back(Function(j, "，"));
  ++j;
  if (Is(j, Kind::kComma)) ++j;
  if (BaseIs(j, "助かる")) {
    // 〜と助かります → 将不胜感激
    std::size_t end = j + 1;
    while (end < t_.size() && Is(end, Kind::kAux)) ++end;
    out_.push_back(Span(j, end, "将不胜感激"));
    j = end;
  }
  return true;
}

bool CSentenceTranslator::IfThereIs(const Predicate& pred, std::size_t& j) {
  // ご質問がございましたら → 如有问题，; 在庫があれば → 如有库存，.
  // Only the polite forms: 時間があったら stays 如果有时间.
  if (pred.core.empty() || pred.core[0].b < 0) return false;
  bool polite = false;
  for (std::size_t k = IndexAt(pred.core[0].b); k < j && k < t_.size(); ++k)
    if (BaseIs(k, "ござる") || BaseIs(k, "ます")) polite = true;
  // The condition may already be stored in pred.conditional, or may still stand at j as an unread
  // ば. Only in the second case is j advanced over it below.
  bool conditional = pred.conditional.b >= 0 ||
                     (Is(j, Kind::kConjParticle) && T(j).surface == "ば" && j > 0 &&
                      (BaseIs(j - 1, "ある") || BaseIs(j - 1, "ござる") || BaseIs(j - 1, "ます")));
  if (!conditional || !polite || !pred.exists || pred.negative || pred.core.size() != 1)
    return false;
  // Comparing b as well as the text picks the 有 that came from this very predicate. Returning true
  // makes PredicateClause skip ConditionalLink, so no 如果 is added on top of 如有.
  auto have = std::find_if(out_.begin() + std::min(clauseStart_, out_.size()), out_.end(),
                           [&](const Piece& p) { return p.zh == "有" && p.b == pred.core[0].b; });
  if (have == out_.end()) return false;
  have->zh = "如有";
  out_.push_back(Inserted("，"));
  if (pred.conditional.b < 0) ++j;  // ば
  if (Is(j, Kind::kComma)) ++j;
  return true;
}

// Expects j at the comma after 件 and leaves that comma for the caller. The phrase 报价, 的, 件 becomes
// 关于, 报价, 一事.
bool CSentenceTranslator::MatterOf(std::size_t j, Arg& a) const {
  // お見積もりの件、 → 关于报价一事，: the matter a mail takes up.
  if (!(j >= 2 && SurfaceIs(j - 1, "件") && Is(j - 2, Kind::kGenitive) && Is(j, Kind::kComma)))
    return false;
  // Fewer than three pieces would leave no matter to name once 件 and 的 are gone.
  if (a.np.size() < 3) return false;
  a.np.pop_back();  // 件
  if (a.np.back().zh == "的") a.np.pop_back();
  a.np.insert(a.np.begin(), Inserted("关于"));
  a.np.push_back(Function(j - 1, "一事"));
  a.role = Role::kFree;
  a.particle = Piece{};
  return true;
}

bool CSentenceTranslator::TroubleCaused() {
  // ご迷惑をおかけしました → 给您添了麻烦; お手数をおかけしますが → 麻烦您，.
  struct Trouble {
    std::string_view noun;
    const char* chinese;
    const char* past;
  };
  static const Trouble kTroubles[] = {
      {"迷惑", "给您添麻烦", "给您添了麻烦"},     {"手数", "麻烦您", "麻烦您了"},
      {"不便", "给您带来不便", "给您带来了不便"}, {"心配", "让您担心", "让您担心了"},
      {"面倒", "给您添麻烦", "给您添了麻烦"},     {"負担", "给您带来负担", "给您带来了负担"},
  };
  const std::size_t i = i_;
  std::size_t n = IsHonorificPrefix(T(i)) ? i + 1 : i;
  std::string_view noun = WithoutHonorific(T(n).surface);
  const Trouble* trouble = nullptr;
  for (const Trouble& t : kTroubles)
    if (t.noun == noun) trouble = &t;
  // Two shapes pass: おかけ still standing apart from its する or いたす, and a verb whose base is かける,
  // which includes おかけする already joined by JoinHonorificVerbs.
  if (!trouble || !SurfaceIs(n + 1, "を") ||
      !(T(n + 2).surface == "おかけ" || T(n + 2).surface == "お掛け" || T(n + 2).base == "かける"))
    return false;
  std::size_t k = n + 3;
  // Only the unjoined おかけ has a separate humble verb left to step over.
  if (T(n + 2).base != "かける") {
    if (!IsHumbleSuru(T(k))) return false;
    ++k;
  }
  bool past = false;
  // In おかけしました the loop takes まし and た, and た selects the past wording 给您添了麻烦.
  while (k < t_.size() && Is(k, Kind::kAux)) {
    if (T(k).ctype == "特殊・タ") past = true;
    ++k;
  }
  Arg a = FreeArgument();
  a.np.push_back(Span(i, k, past ? trouble->past : trouble->chinese));
  // ご迷惑をおかけしたことを、…お詫び申し上げます; おかけしますが、…
  if (Is(k, Kind::kDependent) && T(k).surface == "こと" && SurfaceIs(k + 1, "を")) k += 2;
  if (Is(k, Kind::kConjParticle) && (T(k).surface == "が" || T(k).surface == "て" ||
                                     T(k).surface == "けど" || T(k).surface == "けれども"))
    ++k;
  // A comma in the text is carried over; without one, a comma is inserted only if the sentence
  // goes on, so none appears before a period.
  if (Is(k, Kind::kComma)) {
    a.np.push_back(WordOf(k));
    ++k;
  } else if (k < t_.size() && !Is(k, Kind::kPeriod)) {
    a.np.push_back(Inserted("，"));
  }
  args_.push_back(std::move(a));
  // Flushed at once, so that the words after it form a new clause and later insertions at
  // clauseStart_ land behind the apology.
  FlushArgs(args_, out_);
  clauseStart_ = out_.size();
  i_ = k;
  return true;
}

bool CSentenceTranslator::AfterDoing() {
  // 内容をご確認の上、ご署名ください → 确认内容后，请签名.
  const std::size_t i = i_;
  std::size_t n = IsHonorificPrefix(T(i)) ? i + 1 : i;
  if (!(Is(n, Kind::kSahenNoun) && Is(n + 1, Kind::kGenitive) &&
        (SurfaceIs(n + 2, "上") || SurfaceIs(n + 2, "うえ")) &&
        (Is(n + 3, Kind::kComma) || Is(n + 3, Kind::kPrefix) || IsNounKind(T(n + 3).kind) ||
         SurfaceIs(n + 3, "で") || T(n + 3).pos1 == "尊敬" || T(n + 3).pos1 == "謙譲")))
    return false;
  if (!modifier_.empty()) args_.push_back(FreeArgument());
  Predicate pred;
  Piece verb = WordOf(n);
  if (const LexiconEntry* e = LookUp(std::string(T(n).surface) + "する")) verb.zh = e->chinese;
  verb.copy = false;
  pred.entry = Entry(n);
  pred.core.push_back(std::move(verb));
  Pieces clause;
  // 如果…，就 waits for the main clause: 如果没有问题，请签名后寄回.
  const char* link = linkAdverb_;
  linkAdverb_ = nullptr;
  EmitClause(args_, pred, clause);
  linkAdverb_ = link;
  EndClause(clause);
  std::size_t k = n + 3;
  if (SurfaceIs(k, "で")) ++k;  // ご確認の上で
  out_.push_back(Span(n + 1, k, "后"));
  out_.push_back(Is(k, Kind::kComma) ? WordOf(k) : Inserted("，"));
  if (Is(k, Kind::kComma)) ++k;
  clauseStart_ = out_.size();
  i_ = k;
  return true;
}

bool CSentenceTranslator::NameGiven(std::size_t i, std::size_t j, Predicate& pred) {
  // 高橋と申します, 東和電機の高橋と申しますが、…: the speaker's own name;
  // 田中といいます the same, said 叫 (我叫田中).
  const bool called = (pred.plain == "いう" || pred.plain == "言う") && BaseIs(i + 1, "ます");
  if ((pred.plain != "申す" && !called) || pred.negative || pred.core.size() != 1 || args_.empty())
    return false;
  for (std::size_t k = i; k < j; ++k)
    if (Is(k, Kind::kAux) && T(k).ctype == "特殊・タ") return false;  // 申しました: a report
  bool ends = j >= t_.size() || Is(j, Kind::kPeriod) || Is(j, Kind::kComma) ||
              (Is(j, Kind::kConjParticle) && T(j).surface == "が");
  Arg& name = args_.back();
  if (!ends || name.role != Role::kWith || name.particle.b < 0 ||
      T(IndexAt(name.particle.b)).surface != "と" || name.np.empty())
    return false;
  pred.core[0].zh = called ? "叫" : "是";
  pred.core[0].copy = false;
  pred.coreAfter.clear();
  pred.prefix.clear();
  pred.suffix.clear();
  name.role = Role::kObject;
  bool speaker = std::any_of(args_.begin(), args_.end(), [](const Arg& a) {
    return a.role == Role::kTopic || a.role == Role::kSubject;
  });
  if (!speaker) {
    Arg me;
    me.role = Role::kTopic;
    me.np.push_back(Inserted("我"));
    args_.insert(args_.end() - 1, std::move(me));
  }
  return true;
}

bool CSentenceTranslator::StatedAs(std::size_t i, std::size_t j, Predicate& pred) {
  // 32万円となります, 銀行振込のみとなっております: polite and present, the
  // sentence's end. 延期となります (an act) is what will happen: not here.
  if (pred.plain != "なる" || pred.negative || pred.core.size() != 1 || args_.empty()) return false;
  bool polite = false;
  for (std::size_t k = i; k < j; ++k) {
    if (Is(k, Kind::kAux) && T(k).ctype == "特殊・タ") return false;
    if (BaseIs(k, "ます")) polite = true;
  }
  // The と before なる ends the phrase of what it is: the particle of a
  // result (kDative), or after のみ, だけ (kBare: 只…).
  Arg& what = args_.back();
  if (!polite || !(j >= t_.size() || Is(j, Kind::kPeriod)) || i == 0 || !SurfaceIs(i - 1, "と") ||
      !Is(i - 1, Kind::kCase) || !(what.role == Role::kDative || what.role == Role::kBare) ||
      what.np.empty())
    return false;
  if (what.np.size() == 1 && what.np[0].b >= 0 && IsActionNoun(IndexAt(what.np[0].b))) return false;
  // 現金のみとなっております → 仅限现金: only that, said as the limit.
  bool only = what.role == Role::kBare && what.np.front().zh == "只";
  if (only) what.np.front().zh = "仅限";
  pred.core[0].zh = only ? "" : "为";
  pred.core[0].copy = false;
  pred.prefix.clear();
  pred.suffix.clear();
  pred.progressive = false;
  what.role = Role::kObject;
  return true;
}

namespace {

// Where in `out` (from `from` on) the verb piece that begins at source
// offset `verbAt` stands; `from` when it is not there.
std::size_t VerbPhraseAt(const Pieces& out, std::size_t from, int verbAt) {
  for (std::size_t k = from; k < out.size(); ++k)
    if (out[k].b == verbAt && verbAt >= 0) return k;
  return from;
}

}  // namespace

bool CSentenceTranslator::SoonAsLink(std::size_t& j) {
  // The clause before 次第 is in out_ from clauseStart_; its verb is the
  // token before 次第.
  if (!SurfaceIs(j, "次第") || j == 0 || !(Is(j - 1, Kind::kVerb) || Is(j - 1, Kind::kSahenNoun)) ||
      !(T(j - 1).cform == "連用形" || Is(j - 1, Kind::kSahenNoun)))
    return false;
  std::size_t verb = j - 1;
  std::size_t from = std::min(clauseStart_, out_.size());
  std::size_t at = VerbPhraseAt(out_, from, T(verb).b);
  // Words the clause put before its verb without a source stretch (将, 在):
  // 一 goes before them.
  while (at > from && out_[at - 1].b < 0 && out_[at - 1].zh != "，") --at;
  out_.insert(out_.begin() + at, Inserted("一"));
  out_.push_back(Function(j, "，"));
  ++j;
  if (Is(j, Kind::kComma)) ++j;
  linkAdverb_ = "就";
  return true;
}

bool CSentenceTranslator::AsSoonAs() {
  // 入荷次第、ご連絡いたします → 一到货，就与您联系.
  const std::size_t i = i_;
  std::size_t n = IsHonorificPrefix(T(i)) ? i + 1 : i;
  if (!(Is(n, Kind::kSahenNoun) && SurfaceIs(n + 1, "次第"))) return false;
  if (!modifier_.empty()) args_.push_back(FreeArgument());
  Predicate pred;
  Piece verb = Word(i, n + 1);
  if (const LexiconEntry* e = LookUp(std::string(T(n).surface) + "する")) verb.zh = e->chinese;
  verb.copy = false;
  verb.b = T(n).b;
  pred.entry = Entry(n);
  pred.core.push_back(std::move(verb));
  Pieces clause;
  EmitClause(args_, pred, clause);
  clauseStart_ = out_.size();
  EndClause(clause);
  std::size_t j = n + 1;
  SoonAsLink(j);
  clauseStart_ = out_.size();
  i_ = j;
  return true;
}

void CSentenceTranslator::JoinDaysOfWeek() {
  static const std::string_view kDays[] = {"月", "火", "水", "木", "金", "土", "日"};
  auto opens = [&](std::size_t k) { return SurfaceIs(k, "(") || SurfaceIs(k, "（"); };
  auto closes = [&](std::size_t k) { return SurfaceIs(k, ")") || SurfaceIs(k, "）"); };
  auto day = [&](std::size_t k) {
    return k < t_.size() &&
           std::find(std::begin(kDays), std::end(kDays), T(k).surface) != std::end(kDays);
  };
  std::vector<Token> out;
  out.reserve(t_.size());
  for (std::size_t k = 0; k < t_.size(); ++k) {
    std::string_view before = k > 0 ? T(k - 1).surface : std::string_view();
    bool afterDate = before.size() >= 3 && before.substr(before.size() - 3) == "日";
    if (!(afterDate && opens(k) && day(k + 1) && closes(k + 2))) {
      out.push_back(t_[k]);
      continue;
    }
    Token m = T(k + 1);
    m.b = T(k).b;
    m.e = T(k + 2).e;
    m.surface = text_.substr(m.b, m.e - m.b);
    m.base = m.surface;
    m.pos = "名詞";
    m.pos1 = "接尾";
    m.kind = Kind::kSuffix;
    out.push_back(m);
    k += 2;
  }
  t_ = std::move(out);
}

void CSentenceTranslator::PhrasesOfClause(Pieces& np) {
  std::size_t from = args_.size();
  while (from > 0 && args_[from - 1].role != Role::kTopic && args_[from - 1].role != Role::kFree)
    --from;
  std::vector<Arg> own(std::make_move_iterator(args_.begin() + from),
                       std::make_move_iterator(args_.end()));
  args_.erase(args_.begin() + from, args_.end());
  FlushArgs(own, np);
}

bool CSentenceTranslator::CaseOfNoun(std::size_t j, Arg& a) {
  // ご希望の場合は、 → 如果希望，; 数量が百個以上の場合は、 → 如果数量百个以上，.
  if (j < 2 || !SurfaceIs(j - 1, "場合") || !Is(j - 2, Kind::kGenitive) || a.np.size() < 3)
    return false;
  std::size_t k = j;
  while (SurfaceIs(k, "は") || SurfaceIs(k, "に") || SurfaceIs(k, "には") || SurfaceIs(k, "でも"))
    ++k;
  // A heading or a fragment that ends with 場合 stays 的情况.
  if (k >= t_.size() || Is(k, Kind::kPeriod) || !(k > j || Is(k, Kind::kComma))) return false;
  a.np.pop_back();  // 情况
  if (!a.np.empty() && a.np.back().zh == "的") a.np.pop_back();
  Arg c;
  c.role = Role::kFree;
  c.np.push_back(Function(j - 1, "如果"));
  PhrasesOfClause(c.np);
  c.np.insert(c.np.end(), a.np.begin(), a.np.end());
  c.np.push_back(Is(k, Kind::kComma) ? WordOf(k) : Inserted("，"));
  if (Is(k, Kind::kComma)) ++k;
  args_.push_back(std::move(c));
  i_ = k;
  return true;
}

void CSentenceTranslator::ContactTarget(std::string_view verb) {
  struct Contact {
    std::string_view verb;
    bool object;  // the one contacted follows the verb (联系人事部), else 向 before it
  };
  static const Contact kContacts[] = {
      {"連絡", true},      {"問い合わせ", false}, {"問い合わせる", false}, {"申し出", false},
      {"申し出る", false}, {"相談", false},       {"提出", false},         {"申請", false},
      {"申し込み", false}, {"申し込む", false},   {"報告", false},         {"申し込", false},
  };
  const Contact* c = nullptr;
  for (const Contact& k : kContacts)
    if (k.verb == verb) c = &k;
  if (!c) return;
  for (Arg& a : args_) {
    if (a.role != Role::kUntil || a.timeLike || a.number || a.duration || a.np.empty()) continue;
    a.role = c->object ? Role::kObject : Role::kToward;
  }
}

bool CSentenceTranslator::AsksThat(std::size_t j) const {
  return SurfaceIs(j, "よう") &&
         (SurfaceIs(j + 1, "お願い") || (SurfaceIs(j + 1, "お") && SurfaceIs(j + 2, "願い")));
}

bool CSentenceTranslator::AskedThat(std::size_t& j) {
  if (!AsksThat(j)) return false;
  std::size_t k = SurfaceIs(j + 1, "お願い") ? j + 2 : j + 3;
  bool humble = false;
  while (k < t_.size() && (IsHumbleSuru(T(k)) || BaseIs(k, "ます") || BaseIs(k, "する"))) {
    if (!BaseIs(k, "ます")) humble = true;
    ++k;
  }
  if (!humble && !SurfaceIs(k, "。") && k < t_.size()) return false;
  std::size_t from = std::min(clauseStart_, out_.size());
  // The clause asked for loses its own 请: 恳请 says the request.
  out_.erase(
      std::remove_if(out_.begin() + from, out_.end(), [](const Piece& p) { return p.zh == "请"; }),
      out_.end());
  out_.insert(out_.begin() + from, Span(j, k, "恳请"));
  j = k;
  return true;
}

void CSentenceTranslator::JoinDigitGroups() {
  // 58,000 (one ASCII run, a plain noun): a number when every group after
  // the first has three digits.
  auto grouped = [](std::string_view s) {
    std::size_t run = 0, groups = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
      if (s[k] >= '0' && s[k] <= '9') {
        ++run;
      } else if (s[k] == ',' && run > 0 && (groups > 0 ? run == 3 : run <= 3)) {
        run = 0, ++groups;
      } else {
        return false;
      }
    }
    return groups > 0 && run == 3;
  };
  for (Token& t : t_)
    if ((t.kind == Kind::kNoun || t.kind == Kind::kSymbol) && grouped(t.surface)) {
      t.kind = Kind::kNumber;
      t.pos = "名詞";
      t.pos1 = "数";
    }
}

void CSentenceTranslator::RequestedAct(Predicate& pred) {
  bool asked = pred.core.size() == 1 && pred.core[0].zh.empty() && pred.core[0].b >= 0 &&
               T(IndexAt(pred.core[0].b)).surface == "お願い";
  if (!asked) return;
  for (Arg& a : args_) {
    if (a.role != Role::kObject || a.np.size() < 3 || a.np.back().b < 0) continue;
    std::size_t act = IndexAt(a.np.back().b);
    if (!(act > 0 && IsHonorificPrefix(T(act - 1)) && IsActionNoun(act))) {
      // ご確認 as one word of the lexicon: its own honorific.
      if (!(StartsWithHonorific(T(act).surface) && IsActionNoun(act))) continue;
    }
    if (a.np[a.np.size() - 2].zh != "的") continue;
    Piece verb = std::move(a.np.back());
    a.np.pop_back();
    a.np.pop_back();  // 的
    a.np.insert(a.np.begin(), std::move(verb));
  }
}

void CSentenceTranslator::CauseWithSubject(Arg& a) {
  static const std::string_view kStates[] = {"不在", "留守",   "不足",     "故障", "欠席", "休み",
                                             "満席", "品切れ", "在庫切れ", "不調", "停電"};
  if (a.role != Role::kFree || a.np.size() < 2 || a.np[0].zh != "由于" || args_.empty() ||
      args_.back().role != Role::kSubject || a.np[1].b < 0)
    return;
  std::string_view state = T(IndexAt(a.np[1].b)).surface;
  if (std::find(std::begin(kStates), std::end(kStates), state) == std::end(kStates)) return;
  Arg subject = std::move(args_.back());
  args_.pop_back();
  a.np.insert(a.np.begin() + 1, subject.np.begin(), subject.np.end());
}

bool CSentenceTranslator::PlannedAct(std::size_t j, Arg& a) {
  // Xの予定です: the plan is said by 预计 before the act, not 是…的计划.
  if (j < 3 || !SurfaceIs(j - 1, "予定") || !Is(j - 2, Kind::kGenitive) || !IsActionNoun(j - 3) ||
      a.np.size() < 3 || !IsCopula(j))
    return false;
  std::size_t end = j + 1;
  while (end < t_.size() && Is(end, Kind::kAux)) ++end;
  if (!(end >= t_.size() || Is(end, Kind::kPeriod))) return false;
  a.np.pop_back();  // 计划
  if (a.np.back().zh == "的") a.np.pop_back();
  Arg plan;
  plan.role = Role::kFree;
  plan.np.push_back(Span(j - 1, end, "预计"));
  // The phrases after the last topic belong to the plan (商品は明日出荷の予定です
  // → 商品预计明天出货).
  PhrasesOfClause(plan.np);
  plan.np.insert(plan.np.end(), a.np.begin(), a.np.end());
  args_.push_back(std::move(plan));
  i_ = end;
  return true;
}

void CSentenceTranslator::StartingFrom(const Predicate& pred) {
  static const std::string_view kToCome[] = {"本日", "今日", "明日", "来週", "来月",   "来年",
                                             "今月", "今週", "今年", "今後", "新年度", "翌月"};
  for (Arg& a : args_) {
    if (a.role != Role::kThan || a.np.empty() || a.np.front().b < 0 || a.particle.b < 0) continue;
    std::size_t first = IndexAt(a.np.front().b);
    std::size_t last = IndexAt(a.particle.b);
    if (last == 0 || last >= t_.size()) continue;
    // 担当者よりご連絡します → 由负责人与您联系: a person an act comes from.
    if (a.person && !pred.adjective && !pred.exists && !pred.copula) {
      a.role = Role::kFree;
      a.np.insert(a.np.begin(), Function(last, "由"));
      a.particle = Piece{};
      continue;
    }
    // A date (4月1日より) or a time still to come (来月より).
    bool date =
        Is(first, Kind::kNumber) && (SurfaceIs(last - 1, "日") || SurfaceIs(last - 1, "月"));
    bool toCome = last == first + 1 && std::find(std::begin(kToCome), std::end(kToCome),
                                                 T(first).surface) != std::end(kToCome);
    if (!date && !toCome) continue;
    a.role = Role::kFrom;
    a.np.push_back(Function(last, "起"));
  }
}

}  // namespace tavo_engine
