#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "engine/real/sentence.h"

// Constructions of scientific and news prose: findings (〜ことが分かった,
// 〜ことを明らかにした), means (〜ことで), success (〜ことに成功した),
// proportion (〜ほど…), recency (〜たばかり), composition (〜からなる),
// amounts reached (30度に達した), spans of time (7年かけて, 20年間にわたって),
// accompaniment (〜とともに) and possibility (〜得る).

namespace tavo_engine {

namespace {

// The counters of a point or a length of time: a に-phrase with one is a
// time, not an amount.
bool IsTimeCounter(std::string_view counter) {
  static const std::string_view kTimes[] = {
      "時", "分", "秒",   "日", "月", "年",   "週",   "週間", "時間", "世紀", "年代", "年度",
      "半", "頃", "ごろ", "前", "後", "曜日", "日間", "年間", "分間", "か月", "ヶ月", "カ月"};
  return std::find(std::begin(kTimes), std::end(kTimes), counter) != std::end(kTimes);
}

bool IsComma(const Piece& p) {
  return p.zh == "，" || p.zh == "、";
}

// Arguments in their order with the preposition of a source or a sphere
// (観測データから → 从观测数据, 研究では → 在研究中): the phrases of a clause
// that a rule writes without a verb to order them around.
void FlushFramed(std::vector<Arg>& args, Pieces& out) {
  for (Arg& a : args) {
    const char* prep = a.role == Role::kFrom    ? "从"
                       : a.role == Role::kPlace ? "在"
                       : a.role == Role::kBy    ? "通过"
                                                : nullptr;
    if (prep) {
      Piece p = a.particle.b >= 0 ? a.particle : Piece{"", -1, -1};
      p.zh = prep;
      out.push_back(p);
    }
    out.insert(out.end(), a.np.begin(), a.np.end());
    if (a.role == Role::kPlace && a.topicMarked) out.push_back(Piece{"中", -1, -1});
  }
  args.clear();
}

// The から-phrase of a clause's arguments, or their end.
std::vector<Arg>::iterator FromPhrase(std::vector<Arg>& args) {
  return std::find_if(args.begin(), args.end(),
                      [](const Arg& a) { return a.role == Role::kFrom && !a.np.empty(); });
}

// The phrase a led by a word of its own in the place of its particle (由X,
// 距离X): a free phrase that stays where it stands.
void LedBy(Arg& a, const char* zh) {
  Piece lead = a.particle.b >= 0 ? a.particle : Piece{"", -1, -1};
  lead.zh = zh;
  a.np.insert(a.np.begin(), lead);
  a.role = Role::kFree;
  a.particle = Piece{};
}

}  // namespace

bool CSentenceTranslator::AmountReached(const Arg& a, const Predicate& pred) const {
  // 気温は30度に達した → 气温达到了30度, 2倍に増えた → 增加到2倍: a number
  // with a counter of quantity is the amount a change reaches; it follows
  // the verb like any goal (a time such as 3時に stays before it).
  const LexiconEntry* e = pred.entry;
  if (!a.number || a.role != Role::kDative || !e || !(e->after || e->to) || a.particle.b < 0)
    return false;
  const std::size_t particle = IndexAt(a.particle.b);
  if (particle == 0 || particle >= t_.size()) return false;
  const Token& last = T(particle - 1);
  return !(last.kind == Kind::kSuffix && IsTimeCounter(last.surface));
}

bool CSentenceTranslator::AmountOfChange(const Arg& a, const Predicate& pred) const {
  // 気温が1.5度上昇した → 气温上升了1.5度, 約5割増加した → 增加了约5成: the
  // size of a change follows its verb.
  const LexiconEntry* e = pred.entry;
  if (!a.number || a.role != Role::kBare || !e || !e->to || a.np.back().b < 0) return false;
  // The phrase ends in the number or its counter (5パーセント: 百分之 comes
  // before the number, which stays last).
  const std::size_t last = IndexAt(a.np.back().b);
  if (last >= t_.size()) return false;
  if (Is(last, Kind::kSuffix))
    return last > 0 && Is(last - 1, Kind::kNumber) && !IsTimeCounter(T(last).surface);
  return Is(last, Kind::kNumber);
}

const char* CSentenceTranslator::KiloOf(std::size_t j) const {
  // キロ is a distance before a word of distance or place (50キロ離れた,
  // 3キロ先, 半径20キロ圏), else a weight (5キロ痩せた → 5公斤).
  static const std::string_view kDistance[] = {"離れる", "走る", "歩く", "進む", "移動",
                                               "飛ぶ",   "泳ぐ", "先",   "圏",   "四方",
                                               "沖",     "地点", "以内", "走行", "範囲"};
  std::size_t k = j + 1;
  if (SurfaceIs(k, "以上") || SurfaceIs(k, "ほど") || SurfaceIs(k, "も")) ++k;
  std::string_view word = Is(k, Kind::kVerb) ? T(k).base : T(k).surface;
  const bool distance =
      std::find(std::begin(kDistance), std::end(kDistance), word) != std::end(kDistance);
  return distance ? "公里" : "公斤";
}

void CSentenceTranslator::DistanceFrom(std::vector<Arg>& args, Predicate& pred) const {
  // 地球から130億光年離れた銀河 → 距离地球130亿光年的星系: how far a thing
  // is, 距离 before the place and the number after it, no verb.
  if (pred.plain != "離れる" || pred.core.size() != 1 || pred.negative) return;
  auto from = FromPhrase(args);
  if (from == args.end() || from + 1 == args.end()) return;
  const Arg& amount = *(from + 1);
  if (!(amount.number && amount.role == Role::kBare) || from + 2 != args.end()) return;
  LedBy(*from, "距离");
  pred.core[0].zh.clear();
  pred.core[0].copy = false;
  pred.suffix.clear();
}

bool CSentenceTranslator::ResearchFinding() {
  // 〜ことが分かった → 发现…, 〜ことを明らかにした → 查明了…: what was found
  // follows the word of finding, which opens it. With を the topic is the
  // finder (研究チームは…ことを明らかにした → 研究团队查明了…); with が the
  // topic belongs to what was found (この物質は…ことが分かった → 发现这种物质…).
  struct Finding {
    std::initializer_list<std::string_view>
        words;  // after こと: the particle, then the verb's words
    const char* chinese;
    bool finderIsTopic;  // the を-forms
  };
  static const Finding kFindings[] = {
      {{"が", "分かっ"}, "发现", false},
      {{"が", "分かり"}, "发现", false},
      {{"が", "わかっ"}, "发现", false},
      {{"が", "わかり"}, "发现", false},
      {{"が", "判明"}, "查明", false},
      {{"が", "明らか", "に", "なっ"}, "查明", false},
      {{"が", "明らか", "に", "なり"}, "查明", false},
      {{"が", "知ら", "れ"}, "已知", false},
      {{"が", "示さ", "れ"}, "表明", false},
      {{"が", "確認", "さ", "れ"}, "证实", false},
      {{"を", "示し"}, "表明", true},
      {{"を", "示す"}, "表明", true},
      {{"を", "明らか", "に", "し"}, "查明", true},
      {{"を", "明らか", "に", "する"}, "查明", true},
      {{"を", "発見", "し"}, "发现", true},
      {{"を", "確認", "し"}, "证实", true},
  };
  // The row of the table after こと at `at`, with the number of its words.
  auto findingAfter = [this](std::size_t at, std::size_t& words) -> const Finding* {
    for (const Finding& f : kFindings) {
      std::size_t k = 0;
      for (std::string_view w : f.words) {
        if (!SurfaceIs(at + 1 + k, w)) break;
        ++k;
      }
      if (k == f.words.size()) {
        words = k;
        return &f;
      }
    }
    return nullptr;
  };
  std::size_t n = 0;
  // 睡眠が大切なことが分かった: an adjectival noun with な is the clause; its
  // predicate goes first, as a clause before こと.
  // (Once PredicateClause took the words, the rule has moved the sentence on
  // and says so whatever follows.)
  bool tookClause = false;
  if (modifier_.empty() && Is(i_, Kind::kAdjNoun) && SurfaceIs(i_ + 1, "な") &&
      SurfaceIs(i_ + 2, "こと") && findingAfter(i_ + 2, n))
    tookClause = PredicateClause();
  const std::size_t i = i_;
  if (!ClauseAsNoun(i) || T(i).surface != "こと") return tookClause;
  const Finding* found = findingAfter(i, n);
  if (!found) return tookClause;
  // The verb's auxiliaries (た, ている, ます): the word of finding says them.
  Predicate finding;
  std::size_t verb = i + n;  // the last word of the table's row
  if (IsSuruVerb(verb + 1)) ++verb;
  const std::size_t c = Auxiliaries(verb + 1, finding);
  // 分かっている, 知られている → 已知: what is known, not a new finding.
  const char* zh = found->chinese;
  if (std::string_view(zh) == "发现" && finding.progressive) zh = "已知";
  modifier_.pop_back();  // its 的
  std::vector<Arg> lead;
  std::size_t k = 0;
  // What leads the finding: free phrases, the source and the sphere of the
  // study (観測データから, 研究では), and with を the finder.
  while (k < args_.size() &&
         (args_[k].role == Role::kFree || args_[k].role == Role::kBare ||
          args_[k].role == Role::kFrom || (args_[k].role == Role::kPlace && args_[k].topicMarked) ||
          (found->finderIsTopic && args_[k].role == Role::kTopic)))
    ++k;
  lead.assign(std::make_move_iterator(args_.begin()),
              std::make_move_iterator(args_.begin() + static_cast<std::ptrdiff_t>(k)));
  args_.erase(args_.begin(), args_.begin() + static_cast<std::ptrdiff_t>(k));
  // 研究チームは、…を明らかにした → 研究团队查明了…: no comma between the
  // finder and the verb.
  if (found->finderIsTopic && !lead.empty() && lead.back().role == Role::kFree &&
      lead.back().np.size() == 1 && IsComma(lead.back().np[0]))
    lead.pop_back();
  // 観測データから、…ことが分かった → 从观测数据发现，…: the comma after the
  // source goes after the word of finding.
  Piece comma;
  if (lead.size() >= 2 && lead.back().role == Role::kFree && lead.back().np.size() == 1 &&
      IsComma(lead.back().np[0]) &&
      (lead[lead.size() - 2].role == Role::kFrom || lead[lead.size() - 2].role == Role::kPlace)) {
    comma = lead.back().np[0];
    lead.pop_back();
  }
  FlushFramed(lead, out_);
  out_.push_back(Span(i, c, zh));
  if (!comma.zh.empty()) out_.push_back(comma);
  const bool past = !finding.suffix.empty() && finding.suffix[0].zh == "了";
  if (found->finderIsTopic && past) out_.push_back(Inserted("了"));
  FlushFramed(args_, out_);
  EndClause(modifier_);
  modifier_.clear();
  i_ = c;
  clauseStart_ = out_.size();
  return true;
}

bool CSentenceTranslator::MeansOfClause() {
  // 分裂を繰り返すことで増える → 通过不断分裂而增加: the act of the clause
  // before ことで is the means; a free phrase before the main verb.
  const std::size_t i = i_;
  if (!ClauseAsNoun(i) || T(i).surface != "こと" || !SurfaceIs(i + 1, "で") ||
      !Is(i + 1, Kind::kCase))
    return false;
  // 〜ことでしょう, 〜ことです: a copula, not the particle.
  if (Is(i + 2, Kind::kAux) || Is(i + 2, Kind::kPeriod)) return false;
  modifier_.pop_back();  // its 的
  Arg a;
  a.role = Role::kFree;
  a.np.push_back(Span(i, i + 2, "通过"));
  a.np.insert(a.np.end(), modifier_.begin(), modifier_.end());
  modifier_.clear();
  args_.push_back(std::move(a));
  i_ = i + 2;
  return true;
}

bool CSentenceTranslator::SucceededIn() {
  // 水素を作ることに成功した → 成功制取了氢: 成功 before the act.
  const std::size_t i = i_;
  if (!ClauseAsNoun(i) || T(i).surface != "こと" || !SurfaceIs(i + 1, "に") ||
      !SurfaceIs(i + 2, "成功") || !IsSuruVerb(i + 3))
    return false;
  modifier_.pop_back();  // its 的
  Predicate pred;
  pred.prefix.push_back(Span(i, i + 4, "成功"));
  const std::size_t c = Auxiliaries(i + 4, pred);
  const bool past = !pred.suffix.empty() && pred.suffix[0].zh == "了";
  pred.suffix.clear();
  // 成功制取了氢: the 了 of the success goes with the act.
  if (past) {
    auto verb = std::find_if(modifier_.begin(), modifier_.end(), [this](const Piece& p) {
      return p.b >= 0 && IsPredicateWord(IndexAt(p.b));
    });
    if (verb != modifier_.end()) modifier_.insert(verb + 1, Inserted("了"));
  }
  return ClauseWithItsVerb(pred, c);
}

bool CSentenceTranslator::TheMoreClause(std::size_t& j, std::size_t predicateStart) {
  // 温度が高いほど、速度は速くなる → 温度越高，速度就越快: 越 before the
  // predicate of both clauses. A comma after ほど marks the proportion (驚く
  // ほど美しい, an extent, has none).
  if (!(SurfaceIs(j, "ほど") && Is(j + 1, Kind::kComma))) return false;
  const std::size_t at = std::min(predicateStart, out_.size());
  if (at < out_.size() && out_[at].b < 0 && out_[at].zh == "很") {
    out_[at] = Function(j, "越");
  } else {
    out_.insert(out_.begin() + static_cast<std::ptrdiff_t>(at), Function(j, "越"));
  }
  out_.push_back(WordOf(j + 1));
  linkAdverb_ = "就越";
  j += 2;
  return true;
}

bool CSentenceTranslator::AsItChanges(std::size_t& j) {
  // 標高が高くなるにつれて下がる → 随着海拔变高，下降: the change the main
  // clause follows, 随着 before the clause.
  if (!(SurfaceIs(j, "につれて") || SurfaceIs(j, "につれ") || SurfaceIs(j, "に従って") ||
        SurfaceIs(j, "に従い")))
    return false;
  // The topic of the sentence (気温は) stays before 随着: it is the main
  // clause's (气温随着海拔变高，下降).
  std::size_t at = std::min(clauseStart_, out_.size());
  for (std::size_t k = j; k-- > 0;) {
    if (Is(k, Kind::kPeriod) || Is(k, Kind::kComma)) break;
    if (Is(k, Kind::kTopic) && SurfaceIs(k, "は")) {
      const int topicEnd = T(k).e;
      while (at < out_.size() && out_[at].b >= 0 && out_[at].b < topicEnd) ++at;
      break;
    }
  }
  out_.insert(out_.begin() + static_cast<std::ptrdiff_t>(at), Function(j, "随着"));
  out_.push_back(Inserted("，"));
  ++j;
  if (Is(j, Kind::kComma)) ++j;
  return true;
}

bool CSentenceTranslator::AdverbOfWord(std::size_t j, Arg& a) const {
  // 主に水素から → 主要由氢: an adjectival noun and the に that makes an
  // adverb of it, when the lexicon knows the two as one word.
  // (before a verb AdverbOfManner makes its 地 of it: 自動的に調整する)
  if (!(a.adjectival && a.np.size() == 1 && SurfaceIs(j, "に") && T(j).pos1 == "副詞化" && j > 0 &&
        StartsNounPhrase(j + 1)))
    return false;
  const LexiconEntry* e = lex_.Find(text_.substr(T(j - 1).b, T(j).e - T(j - 1).b));
  if (!e) return false;
  a.np.assign(1, Span(j - 1, j + 1, e->chinese));
  a.role = Role::kFree;
  a.particle = Piece{};
  return true;
}

bool CSentenceTranslator::AtTheSameTime(std::size_t& j) {
  // 蜜を集めるとともに、花粉を運ぶ → 采集花蜜，同时传播花粉: a second act
  // beside the first.
  std::size_t n = 0;
  if (SurfaceIs(j, "とともに") || SurfaceIs(j, "と共に")) {
    n = 1;
  } else if (SurfaceIs(j, "と") && (SurfaceIs(j + 1, "ともに") || SurfaceIs(j + 1, "共に"))) {
    n = 2;
  }
  if (n == 0) return false;
  out_.push_back(Span(j, j + n, "，同时"));
  j += n;
  if (Is(j, Kind::kComma)) ++j;
  return true;
}

std::size_t CSentenceTranslator::JustDone(std::size_t j, Predicate& pred) const {
  // 生まれたばかりの星 → 刚诞生的星星, 来たばかりです → 刚来: an act just
  // done; 刚 before the verb, no 了. The number of tokens taken (ばかり and
  // its の or copula), 0 when none.
  if (!(SurfaceIs(j, "ばかり") && j > 0 && SurfaceIs(j - 1, "た") && Is(j - 1, Kind::kAux)))
    return 0;
  std::size_t n = 1;
  if (Is(j + 1, Kind::kGenitive) && StartsNounPhrase(j + 2)) {
    n = 2;
  } else {
    while (Is(j + n, Kind::kAux) &&
           (BaseIs(j + n, "だ") || BaseIs(j + n, "です") || BaseIs(j + n, "た")))
      ++n;
  }
  pred.suffix.erase(std::remove_if(pred.suffix.begin(), pred.suffix.end(),
                                   [](const Piece& p) { return p.zh == "了"; }),
                    pred.suffix.end());
  pred.prefix.insert(pred.prefix.begin(), Span(j, j + 1, "刚"));
  return n;
}

void CSentenceTranslator::HappeningOfThing(Predicate& pred) const {
  // 地盤沈下が起きている → 正在发生地面沉降, 朝起きる → 起床: 起きる of a
  // thing is that it happens.
  if (pred.plain != "起きる" || pred.core.size() != 1) return;
  for (const Arg& a : args_)
    if (a.role == Role::kSubject && !a.person) {
      pred.core[0].zh = "发生";
      pred.core[0].copy = false;
      return;
    }
}

void CSentenceTranslator::MadeOf(std::vector<Arg>& args, Predicate& pred) const {
  // 二酸化炭素からなる → 由二氧化碳组成, 原子核と電子からできている → 由原子核
  // 和电子构成: what a thing consists of.
  if (pred.core.size() != 1 || (pred.plain != "なる" && pred.plain != "できる")) return;
  auto from = FromPhrase(args);
  // The から right before the verb, and no result beside it (来月から通行止め
  // になる is a time and a change).
  if (from == args.end() || from->particle.b < 0 || pred.core[0].b < 0 ||
      IndexAt(from->particle.b) + 1 != IndexAt(pred.core[0].b))
    return;
  for (const Arg& a : args)
    if (a.role == Role::kDative || a.role == Role::kObject) return;
  LedBy(*from, "由");
  pred.core[0].zh = pred.plain == "なる" ? "组成" : "构成";
  pred.core[0].copy = false;
  pred.can = false;
  pred.progressive = false;
  pred.prefix.erase(std::remove_if(pred.prefix.begin(), pred.prefix.end(),
                                   [](const Piece& p) { return p.zh == "正在" || p.zh == "可以"; }),
                    pred.prefix.end());
}

std::size_t CSentenceTranslator::SpanOfTime(std::size_t j, Arg& a) const {
  // 7年かけて到着した → 用7年到达了, 20年間にわたって調べた → 长达20年调查了:
  // the time an act took. The number of tokens taken, 0 when none.
  if (!a.number || a.np.empty()) return 0;
  // 約27日で一周する → 约27天绕一周: a length in days, not a date.
  if (a.duration && SurfaceIs(j, "で") && a.np.back().zh == "日") a.np.back().zh = "天";
  if (a.duration && BaseIs(j, "かける") && T(j).cform == "連用形" && SurfaceIs(j + 1, "て")) {
    a.np.insert(a.np.begin(), Span(j, j + 2, "用"));
    if (a.np.back().zh == "日") a.np.back().zh = "天";  // 27日かけて: days, not a date
  } else if (SurfaceIs(j, "にわたって") || SurfaceIs(j, "にわたり")) {
    a.np.insert(a.np.begin(), Function(j, "长达"));
  } else {
    return 0;
  }
  a.role = Role::kFree;
  a.particle = Piece{};
  a.timeLike = true;
  return SurfaceIs(j, "にわたって") || SurfaceIs(j, "にわたり") ? 1 : 2;
}

bool CSentenceTranslator::PossibleAct(std::size_t& j, Predicate& pred) const {
  // なり得る → 可能成为, 起こり得ない → 不可能发生: 得る after a verb's stem.
  if (!(Is(j, Kind::kVerbAux) && BaseIs(j, "得る") && j > 0 && T(j - 1).cform == "連用形"))
    return false;
  const bool negated = Is(j + 1, Kind::kAux) && (BaseIs(j + 1, "ない") || BaseIs(j + 1, "ん"));
  const std::size_t n = negated ? 2 : 1;
  pred.prefix.insert(pred.prefix.begin(), Span(j, j + n, negated ? "不可能" : "可能"));
  j += n;
  return true;
}

void CSentenceTranslator::PassiveOfEvent(Predicate& pred) const {
  // 副作用が見られた → 出现了副作用, 夏祭りが開かれる → 举行夏日祭: seen of a
  // thing is that it appears, opened of an event that it is held; 研究は
  // 行われた → 研究进行了: 进行 takes no 被. No one acts on it: no 被, and
  // what came about follows the verb as in any passive without its agent.
  static const std::pair<std::string_view, const char*> kEvents[] = {
      {"見る", "出现"}, {"開く", "举行"}, {"催す", "举行"}, {"行う", "进行"}};
  if (!pred.passive || pred.core.size() != 1) return;
  const char* zh = nullptr;
  for (auto [verb, chinese] : kEvents)
    if (pred.plain == verb) zh = chinese;
  if (!zh) return;
  for (const Arg& a : args_)
    if (a.person || a.role == Role::kBy || a.role == Role::kObject) return;
  pred.core[0].zh = zh;
  pred.core[0].copy = false;
  pred.pastPassive = false;
}

bool CSentenceTranslator::SuspicionOf(std::size_t j, Arg& a) const {
  // 窃盗の疑いで逮捕された → 以涉嫌盗窃被逮捕: the charge of an arrest.
  if (!(SurfaceIs(j, "で") && j >= 2 && SurfaceIs(j - 1, "疑い") && Is(j - 2, Kind::kGenitive)))
    return false;
  const int no = T(j - 2).b;
  a.np.erase(std::find_if(a.np.begin(), a.np.end(), [no](const Piece& p) { return p.b >= no; }),
             a.np.end());
  if (a.np.empty()) return false;
  a.np.insert(a.np.begin(), Span(j - 1, j + 1, "以涉嫌"));
  a.role = Role::kFree;
  a.particle = Piece{};
  return true;
}

std::size_t CSentenceTranslator::NamingOf(std::size_t j, Arg& a) const {
  // この現象を超伝導という → 这种现象称为超导: a name given to the thing of
  // the を-phrase before it.
  if (!(SurfaceIs(j, "と") && Is(j, Kind::kCase) && Is(j + 1, Kind::kVerb) &&
        (BaseIs(j + 1, "いう") || BaseIs(j + 1, "言う") || BaseIs(j + 1, "呼ぶ"))))
    return 0;
  // The verb ends the sentence (〜という。, 〜と呼ぶ。, 〜と呼ばれる is no naming
  // by the writer).
  std::size_t end = j + 2;
  if (BaseIs(end, "ます")) ++end;
  if (!(end >= t_.size() || Is(end, Kind::kPeriod))) return 0;
  const bool object =
      std::any_of(args_.begin(), args_.end(), [](const Arg& w) { return w.role == Role::kObject; });
  if (!object || a.np.empty()) return 0;
  a.np.insert(a.np.begin(), Span(j, end, "称为"));
  a.role = Role::kFree;
  a.particle = Piece{};
  return end - j;
}

bool CSentenceTranslator::VerbOfItsGoal(const Arg& a, Predicate& pred) const {
  // 免疫力の低下につながる → 导致免疫力下降, 予防に役立つ → 有助于预防, 三つの
  // 層に分かれる → 分为三层: with a に-phrase of a thing these verbs take it as
  // their object.
  // 被害は千棟にのぼる → 受害达到一千栋: のぼる of a number is the amount
  // reached.
  struct GoalVerb {
    std::string_view verb;
    const char* chinese;
    bool amount;  // only with a number
  };
  static const GoalVerb kVerbs[] = {{"つながる", "导致", false}, {"繋がる", "导致", false},
                                    {"役立つ", "有助于", false}, {"分かれる", "分为", false},
                                    {"上る", "达到", true},      {"のぼる", "达到", true}};
  if (a.role != Role::kDative || a.person || pred.core.size() != 1 || pred.negative) return false;
  for (auto [verb, chinese, amount] : kVerbs)
    if (pred.plain == verb && (amount ? a.number : !a.timeLike)) {
      pred.core[0].zh = chinese;
      pred.core[0].copy = false;
      pred.progressive = false;
      pred.prefix.erase(std::remove_if(pred.prefix.begin(), pred.prefix.end(),
                                       [](const Piece& p) { return p.zh == "正在"; }),
                        pred.prefix.end());
      return true;
    }
  return false;
}

bool CSentenceTranslator::RunOfDays(std::size_t j, Arg& a) const {
  // 三日連続で上昇した → 连续三天上涨, 3年連続で → 连续3年: a number of days
  // or years in a row.
  if (!(SurfaceIs(j, "で") && j >= 3 && SurfaceIs(j - 1, "連続") && Is(j - 2, Kind::kSuffix) &&
        Is(j - 3, Kind::kNumber) && a.number && a.np.size() >= 2 && a.np.back().b == T(j - 1).b))
    return false;
  a.np.pop_back();  // 连续 goes first
  Piece& unit = a.np.back();
  if (unit.b == T(j - 2).b && SurfaceIs(j - 2, "日")) unit.zh = "天";
  if (unit.b == T(j - 2).b && SurfaceIs(j - 2, "週")) unit.zh = "周";
  a.np.insert(a.np.begin(), Span(j - 1, j + 1, "连续"));
  a.role = Role::kFree;
  a.particle = Piece{};
  a.timeLike = false;
  return true;
}

void CSentenceTranslator::MostOf(std::size_t j, Arg& a) const {
  // 患者の多くは → 大多数患者: 多く after の is the greater part of the noun.
  if (!(j >= 2 && SurfaceIs(j - 1, "多く") && Is(j - 1, Kind::kNoun) && Is(j - 2, Kind::kGenitive)))
    return;
  const int no = T(j - 2).b;
  auto cut = std::find_if(a.np.begin(), a.np.end(), [no](const Piece& p) { return p.b >= no; });
  if (cut == a.np.begin() || cut == a.np.end()) return;
  a.np.erase(cut, a.np.end());
  a.np.insert(a.np.begin(), Span(j - 2, j, "大多数"));
}

void CSentenceTranslator::ImpactGiven(std::vector<Arg>& args, Predicate& pred) const {
  // 生物の多様性に深刻な影響を与えている → 对生物多样性造成严重的影响: an
  // effect or damage given to a thing is caused, 对 before the thing.
  static const std::string_view kEffects[] = {"影響", "悪影響",   "被害", "損害",
                                              "打撃", "ダメージ", "損失", "負担"};
  if (pred.core.size() != 1 || (pred.plain != "与える" && pred.plain != "及ぼす")) return;
  auto object = std::find_if(args.begin(), args.end(), [this](const Arg& a) {
    if (a.role != Role::kObject || a.particle.b < 0) return false;
    const std::size_t head = IndexAt(a.particle.b) - 1;
    return std::find(std::begin(kEffects), std::end(kEffects), T(head).surface) !=
           std::end(kEffects);
  });
  if (object == args.end()) return;
  pred.core[0].zh = "造成";
  pred.core[0].copy = false;
  pred.entry = nullptr;  // no 给 before the one affected
  for (Arg& a : args)
    if (a.role == Role::kDative && !a.timeLike) LedBy(a, "对");
}

void CSentenceTranslator::ReceivedAct(const std::vector<Arg>& args, Predicate& pred) const {
  // 診察を受ける → 接受诊察, 被害を受ける → 受到损失: an act one undergoes
  // (care, a test, training) is accepted.
  static const std::string_view kActs[] = {"診察", "治療", "検査", "手術", "診断", "教育", "訓練",
                                           "研修", "指導", "面接", "試験", "審査", "取材", "講義",
                                           "授業", "支援", "援助", "提案", "依頼", "注文"};
  if (pred.core.size() != 1 || pred.plain != "受ける") return;
  for (const Arg& a : args) {
    if (a.role != Role::kObject || a.particle.b < 0) continue;
    const std::size_t head = IndexAt(a.particle.b) - 1;
    if (std::find(std::begin(kActs), std::end(kActs), T(head).surface) != std::end(kActs)) {
      pred.core[0].zh = "接受";
      pred.core[0].copy = false;
    }
  }
}

bool CSentenceTranslator::ExcessOfAct() {
  const std::size_t i = i_;
  if (!(Is(i, Kind::kVerb) && T(i).cform == "連用形" && Is(i + 1, Kind::kSuffix) &&
        (SurfaceIs(i + 1, "すぎ") || SurfaceIs(i + 1, "過ぎ"))))
    return false;
  Arg a;
  // 塩分の取りすぎ: the noun before の is what there is too much of.
  if (i > 0 && Is(i - 1, Kind::kGenitive) && !args_.empty() && args_.back().role == Role::kBare &&
      !args_.back().np.empty()) {
    a.np = std::move(args_.back().np);
    args_.pop_back();
  }
  const std::string word(text_.substr(T(i).b, T(i + 1).e - T(i).b));
  if (const LexiconEntry* e = LookUp(word)) {
    a.np.push_back(Span(i, i + 2, e->chinese));  // 取りすぎ → 摄入过多
  } else {
    a.np.push_back(WordOf(i));
    a.np.push_back(Function(i + 1, "过多"));  // 使いすぎ → 使用过多
  }
  std::size_t j = Particle(i + 2, a);
  args_.push_back(std::move(a));
  i_ = j;
  return true;
}

}  // namespace tavo_engine
