#include <algorithm>
#include <unordered_map>

#include "engine/real/sentence.h"

// The rules of the sentence translator, and Run, which applies them.

namespace tavo_engine {

namespace {

// Nouns that follow a clause directly, with their Chinese there:
// 実行する前に → 执行之前.
const std::unordered_map<std::string_view, const char*>& AfterClause() {
  static const std::unordered_map<std::string_view, const char*> table = {
      {"前", "之前"}, {"後", "之后"},       {"あと", "之后"}, {"時", "时"},  {"とき", "时"},
      {"間", "期间"}, {"場合", "的情况下"}, {"ため", "为了"}, {"よう", "-"}, {"ところ", "地方"},
      {"うえ", "上"}, {"上", "上"},         {"際", "时"},
  };
  return table;
}

}  // namespace

Pieces CSentenceTranslator::Run() {
  using Rule = bool (CSentenceTranslator::*)();
  static constexpr Rule kRules[] = {
      &CSentenceTranslator::Greeting,
      &CSentenceTranslator::ThanksForThing,
      &CSentenceTranslator::SetPhrase,
      &CSentenceTranslator::Interjection,
      &CSentenceTranslator::HowIsIt,
      &CSentenceTranslator::QuestionByIntonation,
      &CSentenceTranslator::FreeWord,
      &CSentenceTranslator::NecessityOrAdvice,
      &CSentenceTranslator::ModalNounClause,
      &CSentenceTranslator::ExperienceClause,
      &CSentenceTranslator::AbilityClause,
      &CSentenceTranslator::DecisionClause,
      &CSentenceTranslator::ResearchFinding,
      &CSentenceTranslator::MeansOrSuccess,
      &CSentenceTranslator::FindingClause,
      &CSentenceTranslator::TroubleCaused,
      &CSentenceTranslator::AfterDoing,
      &CSentenceTranslator::AsSoonAs,
      &CSentenceTranslator::PossibilityClause,
      &CSentenceTranslator::SceneOpening,
      &CSentenceTranslator::NounPhraseArgument,
      &CSentenceTranslator::DegreeWord,
      &CSentenceTranslator::AdverbialAdjective,
      &CSentenceTranslator::MannerOfAction,
      &CSentenceTranslator::LooksLikeManner,
      &CSentenceTranslator::RequestForThing,
      &CSentenceTranslator::GoodEnough,
      &CSentenceTranslator::ExcessOfAct,
      &CSentenceTranslator::StartingTime,
      &CSentenceTranslator::PredicateClause,
      &CSentenceTranslator::StrayWord,
  };
  PoliteVerbsInKana();
  JoinHonorificVerbs();
  JoinDaysOfWeek();
  JoinDigitGroups();
  JoinVerbPhrases();
  while (i_ < t_.size())
    for (Rule rule : kRules)
      if ((this->*rule)()) break;
  if (!modifier_.empty()) args_.push_back(FreeArgument());
  FlushArgs(args_, out_);
  return std::move(out_);
}

Arg CSentenceTranslator::FreeArgument() {
  Arg a;
  a.role = Role::kFree;
  if (!modifier_.empty()) {
    a.np = std::move(modifier_);
    modifier_.clear();
    a.np.pop_back();  // its 的
  }
  return a;
}

bool CSentenceTranslator::SetPhrase() {
  const std::size_t i = i_;
  if (!lex_.MayStartPhrase(T(i).surface)) return false;
  constexpr std::size_t kLongest = 12;  // words in the longest phrase tried
  for (std::size_t n = std::min(kLongest, t_.size() - i); n >= 1; --n) {
    const LexiconEntry* e = lex_.Find(text_.substr(T(i).b, T(i + n - 1).e - T(i).b));
    if (!e || !e->phrase) continue;
    Arg a = FreeArgument();
    if (!e->chinese.empty()) a.np.push_back(Span(i, i + n, e->chinese));
    // お元気ですか → 你好吗？: a phrase that asks.
    if (T(i + n - 1).surface == "か") question_ = true;
    args_.push_back(std::move(a));
    i_ = i + n;
    return true;
  }
  return false;
}

bool CSentenceTranslator::FreeWord() {
  if (SoundOrManner()) return true;  // とんとんと, じっと見る: the verb chooses
  const std::size_t i = i_;
  const Token& t = t_[i];
  Kind k = t.kind;
  if (k == Kind::kAdverb && AdverbAsVerb(i)) return false;  // a verb: PredicateClause
  if ((k == Kind::kAdverb || t.surface == "一番") && DegreeOfAttribute()) return true;
  if (!(k == Kind::kPeriod || k == Kind::kComma || k == Kind::kOpen || k == Kind::kClose ||
        k == Kind::kSymbol || k == Kind::kConjunction || k == Kind::kInterjection ||
        k == Kind::kAdverb || k == Kind::kOther))
    return false;
  if (AdverbIsNegatedAdjective(i)) return false;  // a predicate: 正しくありません
  Arg a = FreeArgument();
  // が, で read as conjunctions (a line that begins with a particle): no
  // Chinese word unless the lexicon has one.
  if (k == Kind::kConjunction && !Entry(i) && AllChars(t.surface, IsHiragana)) {
    args_.push_back(std::move(a));
    i_ = i + 1;
    return true;
  }
  // もう一度 → 再一次: an adverb and what follows, when the lexicon knows
  // them as one.
  std::size_t words = 1;
  for (std::size_t n = 3; k == Kind::kAdverb && n >= 2 && words == 1; --n)
    if (i + n <= t_.size() && lex_.Find(text_.substr(t.b, T(i + n - 1).e - t.b))) words = n;
  if (words > 1) {
    a.np.push_back(Word(i, i + words));
    args_.push_back(std::move(a));
    i_ = i + words;
    return true;
  }
  // 「誰かいますか」と尋ねた: the question is the quotation's; its ？ closes
  // the quotation, not the sentence of the tag.
  if (k == Kind::kClose && question_) {
    a.np.push_back(Inserted("？"));
    question_ = false;
  }
  a.np.push_back(WordOf(i));
  // 本当ですか。→ 真的吗？
  if (k == Kind::kPeriod && question_ && a.np.size() == 1 && a.np[0].zh == "。") a.np[0].zh = "？";
  if (k == Kind::kPeriod) question_ = false;
  args_.push_back(std::move(a));
  if (k == Kind::kPeriod) {
    FlushArgs(args_, out_);
    clauseStart_ = out_.size();
  }
  i_ = i + 1;
  return true;
}

bool CSentenceTranslator::NecessityOrAdvice() {
  const std::size_t i = i_;
  const Token& t = t_[i];
  if (modifier_.empty()) return false;
  bool better = (t.surface == "ほう" || t.surface == "方") && SurfaceIs(i + 1, "が") &&
                (BaseIs(i + 2, "いい") || BaseIs(i + 2, "よい"));
  bool necessary = t.surface == "必要" &&
                   (SurfaceIs(i + 1, "が") || SurfaceIs(i + 1, "は") || SurfaceIs(i + 1, "も")) &&
                   BaseIs(i + 2, "ある");
  if (!better && !necessary) return false;
  modifier_.pop_back();  // its 的
  Predicate pred;
  pred.prefix.push_back(Span(i, i + 3, better ? "最好" : "需要"));
  std::size_t c = Auxiliaries(i + 3, pred);
  for (Piece& p : pred.prefix)
    if (p.zh == "没" || p.zh == "不") p.zh = "不";
  // 聞いたほうがいいと思う → 我觉得最好问: the thought opens the advice.
  const std::size_t thought = better ? AdviceThought(c) : 0;
  const std::size_t at = out_.size();
  bool done = ClauseWithItsVerb(pred, c + thought);
  if (thought > 0) out_.insert(out_.begin() + at, Span(c, c + thought, "我觉得"));
  return done;
}

bool CSentenceTranslator::ModalNounClause() {
  // A clause, a noun of plan, expectation or report, a copula:
  // 訪問する予定だ → 预计访问; 降るそうです → 听说…下雨 (before the clause).
  struct ModalNoun {
    std::string_view noun;
    const char* chinese;
    bool opensClause;  // before the clause's subject, not before its verb
  };
  static const ModalNoun kModalNouns[] = {
      {"予定", "预计", false}, {"見込み", "预计", false}, {"見通し", "预计", false},
      {"方針", "计划", false}, {"計画", "计划", false},   {"つもり", "打算", false},
      {"はず", "应该", false}, {"そう", "听说", true},
  };
  const std::size_t i = i_;
  // 何をするつもり？, 行くつもりよ: in speech the copula may be left out.
  const bool copula = IsCopula(i + 1);
  const bool ends = i + 1 >= t_.size() || Is(i + 1, Kind::kPeriod) || Is(i + 1, Kind::kFinal) ||
                    SurfaceIs(i + 1, "？") || SurfaceIs(i + 1, "?");
  if (modifier_.empty() || !(copula || ends)) return false;
  const ModalNoun* m = nullptr;
  for (const ModalNoun& candidate : kModalNouns)
    if (T(i).surface == candidate.noun) m = &candidate;
  // そう of hearsay follows a plain form (降るそうだ), not a stem (降りそうだ).
  if (!m || (m->opensClause && !(copula && i > 0 && (T(i - 1).cform == "基本形")))) return false;
  modifier_.pop_back();  // its 的
  const std::size_t words = copula ? 2 : 1;
  std::size_t c = i + words;
  while (c < t_.size() && Is(c, Kind::kAux) && (T(c).base == "だ" || T(c).base == "です")) ++c;
  Predicate pred;
  // 何をする予定ですか → 打算做什么: a plan asked about is someone's own.
  const char* chinese = m->noun == "予定" && QuestionFollows(i) ? "打算" : m->chinese;
  if (!m->opensClause) pred.prefix.push_back(Span(i, i + words, chinese));
  c = Auxiliaries(c, pred);
  std::size_t at = out_.size();
  bool done = ClauseWithItsVerb(pred, c);
  // 調査によると…そうだ → 据调查…: the source named says it already.
  bool named = false;
  for (std::size_t k = at; k < out_.size(); ++k)
    if (out_[k].zh == "据") named = true;
  if (m->opensClause && !named)
    out_.insert(out_.begin() + std::min(at, out_.size()), Span(i, i + words, m->chinese));
  return done;
}

bool CSentenceTranslator::ClauseWithItsVerb(Predicate& pred, std::size_t next) {
  // The question's 吗 goes after the clause, and none after a question word
  // of the clause (何をする予定ですか → 预计做什么？).
  Pieces tail = std::move(pred.tail);
  pred.tail.clear();
  Pieces clause;
  EmitClause(args_, pred, clause);
  std::size_t at = out_.size();
  EndClause(clause);
  EndClause(modifier_);
  modifier_.clear();
  if (!tail.empty() && tail[0].zh == "吗") {
    question_ = true;
    for (std::size_t k = at; k < out_.size(); ++k)
      if (AsksWithWord(out_[k].zh)) tail[0].zh.clear();
  }
  EndClause(tail);
  i_ = next;
  clauseStart_ = out_.size();
  return true;
}

bool CSentenceTranslator::ClauseAsNoun(std::size_t i) const {
  return !modifier_.empty() && Is(i, Kind::kDependent) &&
         (T(i).surface == "こと" || T(i).surface == "の");
}

bool CSentenceTranslator::ExperienceClause() {
  const std::size_t i = i_;
  // 大きいのはありますか asks for a thing: only こと says an experience.
  if (!ClauseAsNoun(i) || T(i).surface != "こと") return false;
  std::size_t j = i + 1;
  bool noneAdj = BaseIs(j + 1, "ない") && Is(j + 1, Kind::kAdj);
  if (!((SurfaceIs(j, "が") || SurfaceIs(j, "は") || SurfaceIs(j, "も")) &&
        ((BaseIs(j + 1, "ある") && Is(j + 1, Kind::kVerb)) || noneAdj)))
    return false;
  modifier_.pop_back();  // its 的
  Predicate pred;
  pred.exists = true;
  std::size_t c = Auxiliaries(j + 2, pred);
  bool never = pred.negative || noneAdj;
  // 読んだことがある → 曾经读; 原因となることがある → 有时成为原因: after a
  // plain form it says the thing happens at times.
  bool done = i > 0 && Is(i - 1, Kind::kAux) && T(i - 1).ctype == "特殊・タ";
  pred.prefix.clear();
  pred.prefix.push_back(
      Span(i, j + 2, done ? (never ? "从来没有" : "曾经") : (never ? "不会" : "有时")));
  Pieces clause;
  EmitClause(args_, pred, clause);
  EndClause(clause);
  std::size_t tail = out_.size();
  EndClause(modifier_);
  // 吗 of the question goes after the clause
  for (std::size_t k = 0; k < tail; ++k) {
    if (out_[k].zh == "吗" && k + 1 == tail) {
      Piece q = out_[k];
      out_.erase(out_.begin() + k);
      out_.push_back(q);
      break;
    }
  }
  modifier_.clear();
  i_ = c;
  clauseStart_ = out_.size();
  return true;
}

bool CSentenceTranslator::FindingClause() {
  // 正しいことが分かった → 发现…正确: what was found follows 发现.
  const std::size_t i = i_;
  if (!ClauseAsNoun(i)) return false;
  std::size_t j = i + 1;
  if (!(SurfaceIs(j, "が") && (BaseIs(j + 1, "分かる") || BaseIs(j + 1, "わかる")))) return false;
  modifier_.pop_back();  // its 的
  Predicate pred;
  pred.prefix.push_back(Span(i, j + 2, "发现"));
  std::size_t c = Auxiliaries(j + 2, pred);
  pred.suffix.clear();
  return ClauseWithItsVerb(pred, c);
}

bool CSentenceTranslator::AbilityClause() {
  const std::size_t i = i_;
  if (!ClauseAsNoun(i)) return false;
  std::size_t j = i + 1;
  if (!((SurfaceIs(j, "が") || SurfaceIs(j, "は") || SurfaceIs(j, "も")) &&
        BaseIs(j + 1, "できる")))
    return false;
  modifier_.pop_back();  // its 的
  Predicate pred;
  pred.can = true;
  pred.prefix.push_back(Span(i, j + 2, "可以"));
  std::size_t c = Auxiliaries(j + 2, pred);
  if (!pred.negative && !pred.suffix.empty() && pred.suffix[0].zh == "了") {
    // 着くことができた → 能到达了: what one managed to do, 了 after the act.
    pred.prefix[0].zh = "能";
    modifier_.push_back(pred.suffix[0]);
    pred.suffix.clear();
  }
  return ClauseWithItsVerb(pred, c);
}

bool CSentenceTranslator::DecisionClause() {
  // 買うことにした, 据え置くことを決めた → 决定买, 决定维持: the clause is what
  // was decided; 働くことになった → 决定工作 (decided for one), 行うことになる
  // → 将进行 (what is to come).
  const std::size_t i = i_;
  if (!ClauseAsNoun(i)) return false;
  bool decided = (SurfaceIs(i + 1, "に") && BaseIs(i + 2, "する")) ||
                 (SurfaceIs(i + 1, "を") && (BaseIs(i + 2, "決める") || BaseIs(i + 2, "決定")));
  bool comes = SurfaceIs(i + 1, "に") && BaseIs(i + 2, "なる");
  if (!decided && !comes) return false;
  modifier_.pop_back();  // its 的
  std::size_t after = i + 3;
  if (SurfaceIs(i + 2, "決定") && IsSuruVerb(i + 3)) ++after;
  Predicate pred;
  std::size_t c = Auxiliaries(after, pred);
  bool past = !pred.suffix.empty();
  // 書くことにしている → 坚持写: a rule one keeps, not a decision.
  const bool keeps = decided && pred.progressive;
  if (keeps)
    pred.prefix.erase(std::remove_if(pred.prefix.begin(), pred.prefix.end(),
                                     [](const Piece& p) { return p.zh == "正在"; }),
                      pred.prefix.end());
  pred.prefix.insert(pred.prefix.begin(), Span(i, after,
                                               keeps             ? "坚持"
                                               : decided || past ? "决定"
                                                                 : "将"));
  pred.suffix.clear();  // 决定买, not 决定买了
  return ClauseWithItsVerb(pred, c);
}

bool CSentenceTranslator::PossibilityClause() {
  // 増えるおそれがある, 起きる可能性がある → 可能增加, 可能发生: the clause
  // may come about.
  const std::size_t i = i_;
  if (modifier_.empty()) return false;
  std::size_t n = 0;  // the words of the noun (お それ, 可能 性 as the analyser cuts them)
  if (SurfaceIs(i, "おそれ") || SurfaceIs(i, "恐れ") || SurfaceIs(i, "可能性")) {
    n = 1;
  } else if ((SurfaceIs(i, "お") && SurfaceIs(i + 1, "それ")) ||
             (SurfaceIs(i, "可能") && SurfaceIs(i + 1, "性"))) {
    n = 2;
  }
  if (n == 0 || !(SurfaceIs(i + n, "が") || SurfaceIs(i + n, "も")) || !BaseIs(i + n + 1, "ある"))
    return false;
  Predicate pred;
  std::size_t c = Auxiliaries(i + n + 2, pred);
  if (SurfaceIs(c, "と")) return false;  // a quotation: the reporting verb takes the clause
  modifier_.pop_back();                  // its 的
  pred.prefix.insert(pred.prefix.begin(), Span(i, i + n + 2, "可能"));
  return ClauseWithItsVerb(pred, c);
}

bool CSentenceTranslator::NounPhraseArgument() {
  const std::size_t i = i_;
  const Token& t = t_[i];
  Kind k = t.kind;
  if (!(StartsNounPhrase(i) || (k == Kind::kDependent && !modifier_.empty()))) return false;
  bool nominal = !modifier_.empty() && (k == Kind::kDependent || IsNounKind(k)) &&
                 AfterClause().count(t.surface) && !IsVerbalNoun(i);
  Arg a;
  std::size_t j;
  if (ClauseAsNoun(i)) {
    // 読むこと → 读: the clause itself is the noun phrase; 見たのは…だった →
    // 看的是…: a cleft keeps its 的.
    if (!IsCleft(i)) modifier_.pop_back();  // its 的
    j = i + 1;
  } else if (nominal) {
    modifier_.pop_back();  // its 的
    const char* zh = AfterClause().at(t.surface);
    if (t.surface == "場合" && CaseOfClause(i)) return true;
    if (t.surface == "よう" && PurposeOfClause(i, a)) {
    } else if (t.surface == "ため") {
      // 権限がないため → 由于没有权限; 増やすため → 为了增加: both before
      // their clause.
      a.np.push_back(Function(i, ClauseIsCause(i) ? "由于" : "为了"));
      a.np.insert(a.np.end(), modifier_.begin(), modifier_.end());
      modifier_.clear();
    } else if ((t.surface == "うえ" || t.surface == "上") && i > 0 && Is(i - 1, Kind::kAux) &&
               T(i - 1).ctype == "特殊・タ") {
      a.np.push_back(Function(i, "之后"));  // 確認した上で → 确认之后
    } else if (std::string_view(zh) != "-") {
      // インストールしている間 → 安装…期间: the time needs no 正在.
      modifier_.erase(std::remove_if(modifier_.begin(), modifier_.end(),
                                     [](const Piece& p) { return p.zh == "正在"; }),
                      modifier_.end());
      a.np.push_back(Function(i, zh));
    }
    a.adverbial = a.timeLike = true;  // 実行する前に: stays where it stands
    j = i + 1;
  } else {
    j = NounPhrase(i, a);
    if (j == i) j = i + 1, a.np.push_back(WordOf(i));
  }
  if (!modifier_.empty()) {
    a.np.insert(a.np.begin(), modifier_.begin(), modifier_.end());
    modifier_.clear();
  }
  if (PlannedAct(j, a) || CopulaClause(i, j, a) || NamedModifier(j, a) || CaseOfNoun(j, a))
    return true;
  j = Particle(j, a);
  CauseWithSubject(a);
  if (a.adnominal) {
    // 貿易に関する協定 → 关于贸易的协定: the phrase, with its 的, waits for its noun.
    modifier_ = std::move(a.np);
    i_ = j;
    return true;
  }
  FrameOfObject(j, a);
  if (VerbalNounObject(j, a)) return true;
  args_.push_back(std::move(a));
  i_ = j;
  return true;
}

bool CSentenceTranslator::CaseOfClause(std::size_t i) {
  // 発生する場合は、… → 如果发生，…: a clause before 場合 is a supposition;
  // かかる場合がある → 可能需要: it may happen. The modifier's 的 is gone.
  // A heading or a fragment that ends with 場合 stays 的情况下.
  std::size_t next = i + 1;
  while (SurfaceIs(next, "は") || SurfaceIs(next, "に") || Is(next, Kind::kComma)) ++next;
  if (next >= t_.size() || Is(next, Kind::kPeriod)) return false;
  if ((SurfaceIs(i + 1, "が") || SurfaceIs(i + 1, "も")) && BaseIs(i + 2, "ある")) {
    Predicate pred;
    pred.prefix.push_back(Span(i, i + 3, "可能"));
    return ClauseWithItsVerb(pred, Auxiliaries(i + 3, pred));
  }
  Arg a;
  a.role = Role::kFree;
  a.np.push_back(Function(i, "如果"));
  // The phrases after the last topic are the supposed clause's (このエラーが
  // 繰り返し発生する場合: 如果这个错误重复发生).
  std::size_t from = args_.size();
  while (from > 0 && args_[from - 1].role != Role::kTopic) --from;
  std::vector<Arg> own(std::make_move_iterator(args_.begin() + from),
                       std::make_move_iterator(args_.end()));
  args_.erase(args_.begin() + from, args_.end());
  FlushArgs(own, a.np);
  a.np.insert(a.np.end(), modifier_.begin(), modifier_.end());
  modifier_.clear();
  std::size_t j = i + 1;
  while (SurfaceIs(j, "は") || SurfaceIs(j, "に") || SurfaceIs(j, "でも") || SurfaceIs(j, "には"))
    ++j;
  if (!Is(j, Kind::kComma)) a.np.push_back(Inserted("，"));
  args_.push_back(std::move(a));
  i_ = j;
  return true;
}

bool CSentenceTranslator::FrameOfObject(std::size_t& j, Arg& a) const {
  // 患者を対象に → 以患者为对象, 東京を中心に → 以东京为中心, 資料をもとに →
  // 根据资料: a free phrase before the verb.
  struct Frame {
    std::string_view noun;
    const char* before;
    const char* after;
  };
  static const Frame kFrames[] = {
      {"対象", "以", "为对象"}, {"中心", "以", "为中心"}, {"もと", "根据", ""},
      {"基", "根据", ""},       {"通じ", "通过", ""},     {"通し", "通过", ""},
  };
  if (a.role != Role::kObject) return false;
  const Frame* f = nullptr;
  for (const Frame& candidate : kFrames)
    if (T(j).surface == candidate.noun) f = &candidate;
  bool verbal = f && (f->noun == "通じ" || f->noun == "通し");  // を通じて: a verb's て-form
  if (!f || !(verbal ? SurfaceIs(j + 1, "て") : SurfaceIs(j + 1, "に"))) return false;
  a.role = Role::kFree;
  a.np.insert(a.np.begin(), Function(j, f->before));
  a.particle = Piece{};
  if (f->after[0] != '\0') a.np.push_back(Inserted(f->after));
  j += 2;
  if (!verbal && BaseIs(j, "する") && SurfaceIs(j + 1, "て")) j += 2;  // 対象にして
  return true;
}

bool CSentenceTranslator::ClauseIsCause(std::size_t i) const {
  // The word before ため: a verb's plain form is a purpose (増やすため);
  // a past, a negation, an adjective or a copula is a cause.
  if (i == 0) return false;
  const Token& before = T(i - 1);
  if (before.kind == Kind::kVerb || before.kind == Kind::kVerbSuffix)
    return before.cform != "基本形";
  return true;
}

bool CSentenceTranslator::CopulaClause(std::size_t i, std::size_t j, Arg& a) {
  if (!IsCopula(j)) return false;
  Predicate pred;
  pred.copula = true;
  bool adjectival = a.np.size() == 1 && (Is(i, Kind::kAdjNoun) || (Entry(i) && Entry(i)->obj) ||
                                         (Entry(i) && Entry(i)->state));
  pred.entry = adjectival ? Entry(i) : nullptr;
  std::size_t c = j + 1;
  int copE = T(j).e;
  while (c < t_.size() &&
         (BaseIs(c, "ある") || BaseIs(c, "ござる") || SurfaceIs(c, "は") || SurfaceIs(c, "も"))) {
    copE = T(c).e;
    ++c;
  }
  // 駅はどこですか → 车站在哪里: a place asked for is 在, not 是.
  bool where = a.np.size() == 1 && a.np[0].zh == "哪里";
  // 今は電車の中だ → 现在在电车里: a place named by its position noun is where
  // one is, 在.
  if (a.np.size() >= 2 && a.np.back().b >= 0 && j > 0 && IndexAt(a.np.back().b) == j - 1 &&
      Is(j - 1, Kind::kDependent) && Entry(j - 1) && Entry(j - 1)->pos)
    where = true;
  Piece copula{where ? "在" : "是", T(j).b, copE};
  // これはいくらですか → 这个多少钱: a price asked for needs no 是.
  if (a.np.size() == 1 && a.np[0].zh == "多少钱") copula.zh.clear();
  // 調査中です → 正在调查中: an action going on.
  if (j >= 2 && Is(j - 1, Kind::kSuffix) && T(j - 1).surface == "中" && IsActionNoun(j - 2))
    copula.zh = "正在";
  if (Is(c, Kind::kAdj) && T(c).base == "ない") {
    pred.negative = true;  // ではない with ない read as an adjective
    pred.prefix.push_back(Function(c, "不"));
    ++c;
  }
  c = Auxiliaries(c, pred);
  const std::size_t heard = HearsayOfCopula(c);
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
  if (heard) clause.push_back(Span(c, c + heard, "听说"));
  // いい考えだと思う → 我觉得是好主意: a copula clause thought or said.
  if (heard || !ReportedClause(c, pred, clause)) EmitClause(args_, pred, clause);
  EndClause(clause);
  i_ = c + heard;
  return true;
}

bool CSentenceTranslator::NamedModifier(std::size_t j, Arg& a) {
  // config というファイル → 名为 config 的文件
  if (!(SurfaceIs(j, "という") && StartsNounPhrase(j + 1))) return false;
  modifier_.clear();
  modifier_.push_back(Function(j, "名为"));
  modifier_.insert(modifier_.end(), a.np.begin(), a.np.end());
  modifier_.push_back(Inserted("的"));
  i_ = j + 1;
  return true;
}

bool CSentenceTranslator::VerbalNounObject(std::size_t j, Arg& a) {
  // 勉強をする → 学习: the noun is the verb; 部屋の掃除をする → 打扫房间.
  std::size_t head = j >= 2 ? j - 2 : 0;  // the noun before を
  bool verbalHead = (Is(head, Kind::kSahenNoun) && !(Entry(head) && Entry(head)->thing)) ||
                    (a.np.size() == 1 && a.np[0].copy);
  if (!(a.role == Role::kObject && Is(j, Kind::kVerb) && T(j).base == "する" && verbalHead &&
        (a.np.size() == 1 || (a.np.size() >= 3 && Is(head - 1, Kind::kGenitive)))))
    return false;
  Predicate pred;
  pred.core.push_back(a.np.back());
  pred.entry = Entry(head);
  if (a.np.size() >= 3) {
    Arg object;
    object.role = Role::kObject;
    object.np.assign(a.np.begin(), a.np.end() - 2);  // without 的 and the verb
    args_.push_back(std::move(object));
  }
  std::size_t c = Auxiliaries(j + 1, pred);
  if (StartsNounPhrase(c)) {
    modifier_ = RelativeClause(args_, pred);
    modifier_.push_back(Inserted("的"));
  } else {
    Pieces clause;
    EmitClause(args_, pred, clause);
    EndClause(clause);
  }
  i_ = c;
  return true;
}

bool CSentenceTranslator::AdverbialAdjective() {
  // 温かく迎える → 温暖地迎接, 詳しく説明する → 详细地说明, 早く起きる → 早起床:
  // an adjective's く-form right before a verb says how.
  const std::size_t i = i_;
  if (!modifier_.empty() || !(Is(i, Kind::kAdj) && T(i).cform == "連用テ接続") ||
      !(Is(i + 1, Kind::kVerb) || IsVerbalNoun(i + 1)) || BaseIs(i + 1, "なる") ||
      BaseIs(i + 1, "ある") || BaseIs(i + 1, "する"))
    return false;
  Piece p = WordOf(i);
  if (p.zh.empty() || p.copy) return false;
  if (p.zh.size() > 3) p.zh += "地";  // one character needs no 地
  return Manner(std::move(p), i + 1);
}

bool CSentenceTranslator::Manner(Piece how, std::size_t next) {
  Arg a;
  a.role = Role::kFree;
  a.manner = true;
  a.np.push_back(std::move(how));
  args_.push_back(std::move(a));
  i_ = next;
  return true;
}

bool CSentenceTranslator::StartsAction(std::size_t i) const {
  if (i >= t_.size()) return false;
  const Kind k = T(i).kind;
  return k == Kind::kVerb || k == Kind::kAdverb || IsVerbalNoun(i) || StartsNounPhrase(i);
}

bool CSentenceTranslator::WhileStill(std::size_t j, Predicate& pred) {
  // 黙ったまま眺めていた → 沉默着眺望, 靴を履いたまま入った → 穿着鞋进去: a past
  // verb with まま is the state the main action goes on in, with 着.
  // (the past of 組む, 読む is だ: 腕を組んだまま)
  if (!(SurfaceIs(j, "まま") && j > 0 && T(j - 1).ctype == "特殊・タ" && !pred.negative &&
        !pred.copula && !pred.adjective && !pred.exists))
    return false;
  Arg a;
  a.role = Role::kFree;
  a.np = RelativeClause(args_, pred, Function(j, "着"));
  args_.push_back(std::move(a));
  i_ = SurfaceIs(j + 1, "に") || SurfaceIs(j + 1, "で") ? j + 2 : j + 1;
  return true;
}

void CSentenceTranslator::TurnsRound(std::size_t verb, Predicate& pred) const {
  // 振り返る with an object looks back on a time (一年を振り返る → 回顾一年);
  // without one the body turns (彼は振り返った → 他回头了).
  if (!(Is(verb, Kind::kVerb) && T(verb).base == "振り返る" && pred.core.size() == 1)) return;
  for (const Arg& a : args_)
    if (a.role == Role::kObject) return;
  pred.core[0].zh = "回头";
}

bool CSentenceTranslator::LooksLikeManner() {
  // 嬉しそうに笑う → 高兴地笑, 気持ちよさそうに眠る → 舒服地睡: an adjective's
  // stem with そうに before a verb is the look of the one who acts, said in
  // Chinese as the adjective's manner.
  const std::size_t i = i_;
  if (!modifier_.empty() || !Is(i, Kind::kAdj) || T(i).cform != "ガル接続") return false;
  std::size_t j = i + 1;
  if (SurfaceIs(j, "さ")) ++j;  // よさそう, なさそう
  if (!(SurfaceIs(j, "そう") && SurfaceIs(j + 1, "に"))) return false;
  if (!StartsAction(j + 2)) return false;
  Piece p = WordOf(i);
  if (p.zh.empty() || p.copy) return false;
  p.zh += "地";
  p.e = T(j + 1).e;
  return Manner(std::move(p), j + 2);
}

bool CSentenceTranslator::MannerOfAction() {
  // 黙って聞く → 默默地听, 慌てて飛び降りる → 慌忙跳下: the て-form of a verb of
  // manner right before the action it goes with says how the action is done,
  // not a first action of its own. With a comma, an auxiliary (黙っている) or
  // a particle (黙っては) after it, it stays a verb.
  static const std::unordered_map<std::string_view, std::string_view> kManner = {
      {"黙る", "默默地"}, {"慌てる", "慌忙"},     {"あわてる", "慌忙"}, {"急ぐ", "急忙"},
      {"並ぶ", "并排"},   {"笑う", "笑着"},       {"揃う", "一起"},     {"泣く", "哭着"},
      {"喜ぶ", "欣然"},   {"落ち着く", "冷静地"}, {"思い切る", "毅然"}, {"頑張る", "努力"},
      {"競う", "争相"},
  };
  const std::size_t i = i_;
  if (!modifier_.empty() || !Is(i, Kind::kVerb) ||
      !(SurfaceIs(i + 1, "て") || SurfaceIs(i + 1, "で")))
    return false;
  const auto it = kManner.find(T(i).base);
  if (it == kManner.end()) return false;
  if (!StartsAction(i + 2)) return false;
  return Manner(Span(i, i + 2, std::string(it->second)), i + 2);
}

bool CSentenceTranslator::PredicateClause() {
  const std::size_t i = i_;
  Kind k = T(i).kind;
  if (!(k == Kind::kVerb || k == Kind::kAdj || IsVerbalNoun(i) ||
        (k == Kind::kPrefix && IsVerbalNoun(i + 1)) || k == Kind::kVerbAux || k == Kind::kAdjAux ||
        k == Kind::kAdjNoun || (k == Kind::kAux && T(i).base == "ござる") ||  // 在庫がございません
        IsNoneAfterParticle(i) || AdverbIsNegatedAdjective(i)))
    return false;
  Predicate pred;
  std::size_t j = ParsePredicate(i, pred);
  j += JustDone(j, pred);
  HappeningOfThing(pred);
  PassiveOfEvent(pred);
  TurnsRound(i, pred);
  VerbOfItsNoun(i, pred);
  DialogueTag(i, pred);
  SensedInPast(i, pred);
  BecomesAbleTo(j, pred);
  MakesAPoint(j, pred);
  if (WhileStill(j, pred) || WhileDoing(j, pred) || EachTime(j, pred) || NearlyHappened(j, pred) ||
      AsIf(j, pred) || DegreeClause(j, pred))
    return true;
  if (Pieces felt; FeelingClause(j, pred, felt)) {
    EndClause(felt);
    clauseStart_ = out_.size();
    i_ = j;
    return true;
  }
  bool attributive = (StartsNounPhrase(j) || Is(j, Kind::kDependent) ||
                      (Is(j, Kind::kNoun) && AfterClause().count(T(j).surface))) &&
                     !SurfaceIs(j, "次第") && !AsksThat(j);
  PoliteAct(i, j, pred, attributive);
  if (attributive) {
    modifier_ = RelativeClause(args_, pred);
    modifier_.push_back(Inserted("的"));
    i_ = j;
    return true;
  }
  // A clause ends here.
  Pieces clause;
  if (!PurposeOfMovement(i, j, pred, clause) && !WhetherClause(j, pred, clause) &&
      !EmbeddedQuestion(j, pred, clause) && !ReportedClause(j, pred, clause) &&
      !HeardSaid(j, pred, clause))
    EmitClause(args_, pred, clause);
  std::size_t predicateStart = out_.size() + lastPredicateStart_;
  EndClause(clause);
  const std::size_t verbEnd = j;
  if (!ThanksForFavour(j, verbEnd) && !IfYouWould(j) && !IfThereIs(pred, j) && !SoonAsLink(j) &&
      !AskedThat(j) && !TheMoreClause(j, predicateStart) && !AtTheSameTime(j) && !AsItChanges(j)) {
    ConditionalLink(pred, j);
    ConjunctiveLink(j, predicateStart);
  }
  clauseStart_ = out_.size();
  i_ = j;
  return true;
}

void CSentenceTranslator::BecomesAbleTo(std::size_t& j, Predicate& pred) {
  // 話せるようになった → 能说…了, 使うようになった → 开始使用…了: a change
  // to being able or to doing it.
  if (!(SurfaceIs(j, "よう") && SurfaceIs(j + 1, "に") && BaseIs(j + 2, "なる"))) return;
  Predicate after;
  std::size_t c = Auxiliaries(j + 3, after);
  if (!pred.can) pred.prefix.insert(pred.prefix.begin(), Span(j, j + 3, "开始"));
  pred.suffix.clear();
  if (!after.suffix.empty()) pred.tail.insert(pred.tail.begin(), after.suffix.front());
  pred.tail.insert(pred.tail.end(), after.tail.begin(), after.tail.end());
  j = c;
}

bool CSentenceTranslator::PurposeOfMovement(std::size_t i, std::size_t& j, Predicate& pred,
                                            Pieces& clause) {
  // 映画を見に行く → 去看电影: the movement first, then its purpose.
  if (!(SurfaceIs(j, "に") && Is(j + 1, Kind::kVerb) &&
        (BaseIs(j + 1, "行く") || BaseIs(j + 1, "来る")) && T(i).cform == "連用形"))
    return false;
  std::vector<Arg> outer;
  while (!args_.empty() &&
         (args_.front().role == Role::kTopic || args_.front().role == Role::kSubject ||
          args_.front().role == Role::kWith || args_.front().timeLike ||
          args_.front().role == Role::kFree || args_.front().adverbial)) {
    outer.push_back(std::move(args_.front()));
    args_.erase(args_.begin());
  }
  Predicate going;
  std::size_t after = IntendedMovement(ParsePredicate(j + 1, going), going);
  Pieces tail = going.tail;
  going.tail.clear();
  for (const Piece& p : tail)
    if (p.zh == "吗") question_ = true;
  // 迎えに来てくれない？ → 能来接吗: a request takes no 就.
  if (question_ && linkAdverb_ && std::string_view(linkAdverb_) == "就") linkAdverb_ = nullptr;
  pred.suffix.clear();
  EmitClause(outer, going, clause);
  EmitClause(args_, pred, clause);
  clause.insert(clause.end(), tail.begin(), tail.end());
  j = after;
  return true;
}

std::vector<Arg> CSentenceTranslator::TakeLeadingPersons() {
  std::vector<Arg> outer;
  for (std::size_t k = 0; k < args_.size() && args_[k].role == Role::kTopic && args_[k].person; ++k)
    outer.push_back(args_[k]);
  args_.erase(args_.begin(), args_.begin() + outer.size());
  return outer;
}

bool CSentenceTranslator::WhetherClause(std::size_t& j, Predicate& pred, Pieces& clause) {
  // 正しいかどうか確認する → 确认是否正确: the verb opens the clause.
  if (!(SurfaceIs(j, "か") && SurfaceIs(j + 1, "どう") && SurfaceIs(j + 2, "か") &&
        (Is(j + 3, Kind::kVerb) || IsVerbalNoun(j + 3) ||
         (SurfaceIs(j + 3, "を") && (Is(j + 4, Kind::kVerb) || IsVerbalNoun(j + 4))))))
    return false;
  std::size_t v = SurfaceIs(j + 3, "を") ? j + 4 : j + 3;
  std::vector<Arg> outer = TakeLeadingPersons();
  Predicate checking;
  std::size_t after = ParsePredicate(v, checking);
  EmitClause(outer, checking, clause);
  pred.prefix.insert(pred.prefix.begin(), Span(j, j + 3, "是否"));
  pred.bare = false;  // no 很
  EmitClause(args_, pred, clause);
  j = after;
  return true;
}

bool CSentenceTranslator::ReportedClause(std::size_t& j, Predicate& pred, Pieces& clause) {
  // 降ると思う → 认为下雨, 上がると発表した → 宣布上涨: the verb of saying,
  // thinking or reporting opens the clause. In the passive (と言われている,
  // と考えられている) and as hearsay (〜という。) no one says it: 据说, 据认为.
  struct Reporting {
    std::string_view verb;  // a verb's dictionary form or a verbal noun
    const char* says;       // its Chinese before a quotation; empty: the lexicon's
    const char* said;       // its passive; null: none of its own
  };
  static const Reporting kReporting[] = {
      {"思う", "认为", "据认为"},  {"考える", "认为", "据认为"}, {"言う", "说", "据说"},
      {"述べる", "表示", nullptr}, {"話す", "说", nullptr},      {"伝える", "", nullptr},
      {"感じる", "觉得", nullptr}, {"信じる", "相信", nullptr},  {"発表", "宣布", nullptr},
      {"予測", "预测", "预计"},    {"予想", "预计", "预计"},     {"報告", "", "据报道"},
      {"説明", "", nullptr},       {"主張", "", nullptr},        {"期待", "", nullptr},
      {"判断", "", nullptr},       {"確認", "", nullptr},        {"存じる", "", nullptr},
      {"書く", "写道", nullptr},   {"聞く", "听说", nullptr},    {"指摘", "指出", nullptr},
      {"答える", "回答", nullptr}, {"叫ぶ", "喊道", nullptr},    {"見る", "", "据认为"},
      {"いう", "说", "据说"},      {"みる", "", "据认为"},       {"する", "", "据认为"},
      {"推定", "", "据估计"},      {"推測", "", "据推测"},       {"推計", "", "据估算"},
  };
  const std::size_t v = j + 1;
  const Reporting* r = nullptr;
  if (Is(v, Kind::kVerb) || IsVerbalNoun(v)) {
    std::string_view word = Is(v, Kind::kVerb) ? T(v).base : T(v).surface;
    for (const Reporting& candidate : kReporting)
      if (word == candidate.verb) r = &candidate;
  }
  if (!((SurfaceIs(j, "と") || SurfaceIs(j, "って")) && T(j).pos1 == "格助詞" && r)) return false;
  // 見る of a quotation is only 見られている (据认为).
  Predicate saying;
  std::size_t after = ParsePredicate(v, saying);
  // とされる (据认为) is only the passive: とする is "take as".
  if ((r->verb == "見る" || r->verb == "みる" || r->verb == "する") && !saying.passive)
    return false;
  bool hearsay = SurfaceIs(v, "いう") && (after >= t_.size() || Is(after, Kind::kPeriod));
  if (hearsay || (saying.passive && r->said)) {
    // 原因は調査中だという → 据说原因正在调查中; after 警察によると the
    // source is named already.
    bool named = false;
    for (const Arg& a : args_)
      if (!a.np.empty() && a.np[0].zh == "据") named = true;
    // 増加しており、…とされる → 增加，据认为…: after the comma that links
    // the clause before.
    while (!named && !args_.empty() && args_.front().role == Role::kFree &&
           args_.front().np.size() == 1 &&
           (args_.front().np[0].zh == "，" || args_.front().np[0].zh == "、")) {
      clause.push_back(args_.front().np[0]);
      args_.erase(args_.begin());
    }
    if (!named) clause.push_back(Span(j, after, hearsay ? "据说" : r->said));
    EmitClause(args_, pred, clause);
    j = after;
    return true;
  }
  // The speaker: the leading topics; for 思う and 考える only persons (明日は
  // 雨が降ると思う: 明日 is no thinker).
  bool thinking = r->verb == "思う" || r->verb == "考える" || r->verb == "存じる";
  std::vector<Arg> speaker;
  for (std::size_t k = 0;
       k < args_.size() && args_[k].role == Role::kTopic && (args_[k].person || !thinking); ++k)
    speaker.push_back(args_[k]);
  args_.erase(args_.begin(), args_.begin() + speaker.size());
  // A verb that opens a quotation says it once: 宣布, not 宣布了 or 正在宣布.
  if (r->says[0] != '\0' && saying.core.size() == 1) {
    saying.core[0].zh = r->says;
    saying.core[0].copy = false;
  }
  // 行こうと思う → 打算去: a volitional clause thought is an intention.
  if ((r->verb == "思う" || r->verb == "考える") && saying.core.size() == 1 && IsIntention(pred))
    saying.core[0].zh = "打算";
  // 降ると思います with no thinker named: the speaker's own view, 我觉得
  // (not in the past: 思った of a story is someone's thought).
  if (r->verb == "思う" && speaker.empty() && !saying.passive && !saying.negative &&
      saying.suffix.empty() && saying.core.size() == 1 && saying.core[0].zh == "认为")
    saying.core[0].zh = "我觉得";
  saying.suffix.clear();
  saying.prefix.erase(std::remove_if(saying.prefix.begin(), saying.prefix.end(),
                                     [](const Piece& p) { return p.zh == "正在"; }),
                      saying.prefix.end());
  // 変更したいと存じます → 想变更: the humble 存じる says nothing of its own.
  if (r->verb != "存じる") EmitClause(speaker, saying, clause);
  EmitClause(args_, pred, clause);
  j = after;
  return true;
}

void CSentenceTranslator::ConditionalLink(const Predicate& pred, std::size_t& j) {
  // 書いたら → 如果写了，: 如果 before the clause, a comma after it.
  if (pred.conditional.b < 0) return;
  out_.insert(out_.begin() + std::min(clauseStart_, out_.size()), pred.conditional);
  out_.push_back(Inserted("，"));
  linkAdverb_ = "就";
  if (Is(j, Kind::kComma)) ++j;
}

bool CSentenceTranslator::QuestionFollows(std::size_t j) const {
  std::size_t k = j + 1;
  while (k < t_.size() && !Is(k, Kind::kPeriod) && !SurfaceIs(k, "？")) ++k;
  return SurfaceIs(k, "？") || (k > 0 && SurfaceIs(k - 1, "か"));
}

bool CSentenceTranslator::RequestFollows(std::size_t j) const {
  for (std::size_t k = j + 1; k < t_.size() && !Is(k, Kind::kPeriod); ++k)
    if (T(k).base == "くださる" || T(k).base == "下さる" || T(k).surface == "お願い") return true;
  return false;
}

void CSentenceTranslator::Concession(std::size_t at, std::size_t& j) {
  // 雨が降っても行く → 即使下雨，也去; 何度聞いても → 不管问多少次，都: the
  // main clause's verb takes 也 or 都.
  static const std::string_view kQuestionWords[] = {"什么", "谁",   "哪里",   "多少",
                                                    "几",   "怎么", "多少次", "哪个"};
  bool open = false;  // a question word: whatever, however
  for (std::size_t k = at; k < out_.size(); ++k)
    for (std::string_view q : kQuestionWords)
      if (out_[k].zh == q) open = true;
  out_.insert(out_.begin() + at, Span(j, j + 2, open ? "不管" : "即使"));
  out_.push_back(Inserted("，"));
  linkAdverb_ = open ? "都" : "也";
  ++j;  // も
}

void CSentenceTranslator::ConjunctiveLink(std::size_t& j, std::size_t predicateStart) {
  if (ThanksOrApology(j)) return;
  if (SurfaceIs(j, "に") && SurfaceIs(j + 1, "は") && j > 0 && T(j - 1).cform == "基本形" &&
      (Is(j - 1, Kind::kVerb) || Is(j - 1, Kind::kVerbSuffix))) {
    // 変更するには、… → 要更改…，: a purpose before what it needs.
    out_.insert(out_.begin() + std::min(clauseStart_, out_.size()), Span(j, j + 2, "要"));
    out_.push_back(Inserted("，"));
    j += 2;
    if (Is(j, Kind::kComma)) ++j;
    return;
  }
  if (SurfaceIs(j, "に") && j > 0 && T(j - 1).surface == "ず") {
    linkAdverb_ = "就";  // 何も言わずに出た → 什么也没说就出去了
    ++j;
    if (Is(j, Kind::kComma)) ++j;  // 振り返らずに、 → 没回头就: 就 joins them, no comma
    return;
  }
  if (UntilClause(j)) return;
  if (AlternativeActs(j, predicateStart) || TheMoreTheMore(j, predicateStart)) return;
  if (!Is(j, Kind::kConjParticle)) return;
  std::string_view c = T(j).surface;
  std::size_t at = std::min(clauseStart_, out_.size());
  const bool last = Is(j + 1, Kind::kPeriod) || j + 1 >= t_.size() || SurfaceIs(j + 1, "？");
  if (c == "ば" && (BaseIs(j + 1, "よい") || BaseIs(j + 1, "いい")) &&
      T(j + 1).cform == "連用タ接続" && SurfaceIs(j + 2, "た")) {
    // もっと勉強すればよかった → 要是再多学习就好了: a regret.
    out_.insert(out_.begin() + at, Function(j, "要是"));
    out_.push_back(Span(j + 1, j + 3, "就好了"));
    j += 3;
    return;
  }
  if ((c == "けど" || c == "けれど" || c == "けれども" || c == "が") && last) {
    // 聞こえないんだけど。: a sentence left open softens it; no word.
  } else if ((c == "て" || c == "で") && SurfaceIs(j + 1, "から")) {
    // 保存してから → 保存之后，; before a request as well (选择之后，请重新启动).
    out_.push_back(Span(j, j + 2, "之后"));
    ++j;
    if (Is(j + 1, Kind::kComma)) {
      out_.push_back(WordOf(j + 1));
      ++j;
    } else {
      out_.push_back(Inserted("，"));
    }
  } else if (c == "のに" && DespiteClause(j, predicateStart)) {
  } else if ((c == "ので" || c == "から") && last) {
    // すぐ戻るから。: a reason added at the end says nothing more in Chinese.
  } else if (c == "から" || (RequestFollows(j) && c != "ば" && c != "たら" && c != "なら")) {
    // 寒いから、窓を閉めて → 很冷，关窗户: the reason first needs no word
    // for it in speech, nor before a request (附上了资料，请确认); a
    // supposition keeps its 如果 (如果没有问题，请签名).
    out_.push_back(Function(j, "，"));
  } else if (c == "ので") {
    out_.push_back(Function(j, "，所以"));
  } else if (c == "ば" || c == "たら" || c == "なら") {
    out_.insert(out_.begin() + at, Function(j, "如果"));
    out_.push_back(Inserted("，"));
    linkAdverb_ = "就";
  } else if (c == "と") {
    // ボタンを押すと、翻訳が始まる → 按按钮，翻译就开始: what follows comes
    // with it or after it.
    out_.push_back(Function(j, "，"));
    linkAdverb_ = "就";
  } else if ((c == "て" || c == "で") && SurfaceIs(j + 1, "も")) {
    Concession(at, j);
  } else if ((c == "が" || c == "けど" || c == "けれど") && QuestionFollows(j)) {
    // チケットがあるんだけど、一緒に行かない？: the clause leads up to the
    // question, no contrast.
    out_.push_back(Function(j, "，"));
  } else if (c == "が" || c == "けど" || c == "けれど" || c == "けれども" || c == "のに") {
    out_.push_back(Function(j, "，但"));
  } else if (c == "ながら" && SurfaceIs(j + 1, "も")) {
    // 笑いながらも → 虽然笑，但: one thing and yet the other.
    out_.insert(out_.begin() + std::min(predicateStart, out_.size()), Inserted("虽然"));
    out_.push_back(Span(j, j + 2, "，但"));
    ++j;
  } else if (DoneAlong(j)) {
    // 泣きながら → 哭着
  } else if (c == "ながら") {
    // 聞きながら → 一边听…一边, after the clause's subject
    out_.insert(out_.begin() + std::min(predicateStart, out_.size()), Inserted("一边"));
    out_.push_back(Function(j, "一边"));
    if (Is(j + 1, Kind::kComma)) ++j;  // 笑いながら、 → 一边笑，一边: no comma of its own
  } else if (c == "し") {
    out_.push_back(Function(j, "，"));
  } else if (c == "て" && AdjectiveChain(j, predicateStart)) {
  } else if (c == "て" || c == "で") {
    // また誘ってね。, ちょっと来て。, 「待って」: a request said by the て-form
    // alone takes no comma.
    std::size_t k = j + 1;
    while (Is(k, Kind::kFinal)) ++k;
    bool request =
        k >= t_.size() || Is(k, Kind::kPeriod) || Is(k, Kind::kClose) || SurfaceIs(k, "！");
    if (request) j = k - 1;
    if (!request && !Is(j + 1, Kind::kComma)) out_.push_back(Function(j, "，"));
  }
  ++j;
  if (Is(j, Kind::kComma) && !out_.empty() && out_.back().zh.rfind("，", 0) == 0) ++j;
}

bool CSentenceTranslator::UntilClause(std::size_t& j) {
  // 終わるまで、閉じないでください → 结束之前，请不要关闭: a clause before
  // まで (までに) is the time up to which the main clause holds.
  if (!(SurfaceIs(j, "まで") && j > 0 && T(j - 1).cform == "基本形" &&
        (Is(j - 1, Kind::kVerb) || Is(j - 1, Kind::kAux) || Is(j - 1, Kind::kVerbSuffix))))
    return false;
  std::size_t e = SurfaceIs(j + 1, "に") ? j + 2 : j + 1;
  out_.push_back(Span(j, e, "之前"));
  out_.push_back(Is(e, Kind::kComma) ? WordOf(e) : Inserted("，"));
  j = Is(e, Kind::kComma) ? e + 1 : e;
  return true;
}

bool CSentenceTranslator::AdjectiveChain(std::size_t j, std::size_t predicateStart) {
  // 暗くて寒い → 又暗又冷: two qualities of one thing.
  std::size_t next = Is(j + 1, Kind::kComma) ? j + 2 : j + 1;
  if (!(j > 0 && Is(j - 1, Kind::kAdj) && Is(next, Kind::kAdj))) return false;
  out_.insert(out_.begin() + std::min(predicateStart, out_.size()), Inserted("又"));
  linkAdverb_ = "又";
  return true;
}

bool CSentenceTranslator::StrayWord() {
  if (const LexiconEntry* e = Entry(i_); e && !e->chinese.empty()) {
    Arg a;
    a.role = Role::kFree;
    a.np.push_back(WordOf(i_));
    args_.push_back(std::move(a));
  }
  ++i_;
  return true;
}

}  // namespace tavo_engine
