#include <algorithm>
#include <string_view>

#include "engine/real/sentence.h"

// Constructions of narrative prose: dialogue tags after a quotation,
// likeness, feelings, scene openings.

namespace tavo_engine {

bool CSentenceTranslator::DialogueTag(std::size_t verb, Predicate& pred) const {
  // The tag's Chinese after a quotation: 说 for saying itself, 问道, 喊道 and
  // the like for the manner of saying; neither takes 了 (妹妹问道, 妈妈说).
  static const std::pair<std::string_view, const char*> kTags[] = {
      {"言う", "说"},       {"いう", "说"},         {"尋ねる", "问道"},
      {"たずねる", "问道"}, {"聞く", "问道"},       {"訊く", "问道"},
      {"叫ぶ", "喊道"},     {"呟く", "嘟囔道"},     {"つぶやく", "嘟囔道"},
      {"答える", "回答道"}, {"囁く", "低声说道"},   {"ささやく", "低声说道"},
      {"怒鳴る", "吼道"},   {"言い返す", "反驳道"}, {"繰り返す", "重复道"},
      {"続ける", "接着说"}, {"笑う", "笑着说"},     {"書く", "写道"},
      {"頼む", "恳求道"},   {"話す", "说"},
  };
  if (!Is(verb, Kind::kVerb) || pred.negative || pred.progressive || pred.core.size() != 1)
    return false;
  const char* tag = nullptr;
  for (auto [base, zh] : kTags)
    if (T(verb).base == base) tag = zh;
  if (!tag) return false;
  // The quotation: 」と before the verb, with only the speaker and words of
  // manner between (と妹が, と彼は小さく).
  bool quoted = false;
  for (std::size_t k = verb; k-- > 0;) {
    if (Is(k, Kind::kClose) && SurfaceIs(k + 1, "と")) {
      quoted = true;
      break;
    }
    // 「…」と少女は泣きながら言った: a manner with ながら may come between.
    if (SurfaceIs(k, "ながら") && k > 0 && Is(k - 1, Kind::kVerb)) {
      --k;
      continue;
    }
    Kind kind = T(k).kind;
    if (kind == Kind::kPeriod || kind == Kind::kOpen || kind == Kind::kVerb || kind == Kind::kAux ||
        kind == Kind::kVerbAux || kind == Kind::kConjParticle)
      break;
  }
  if (!quoted) return false;
  pred.core[0].zh = tag;
  pred.core[0].copy = false;
  pred.suffix.clear();
  return true;
}

bool CSentenceTranslator::IsLikeness(std::size_t j) const {
  if (!(Is(j, Kind::kGenitive) && SurfaceIs(j + 1, "よう") &&
        (SurfaceIs(j + 2, "に") || SurfaceIs(j + 2, "な"))))
    return false;
  // 次のように, 以下のような, このように: the way shown, not a likeness.
  static const std::string_view kShown[] = {"次",   "以下", "下記", "上記", "前述", "後述",
                                            "左記", "図",   "表",   "これ", "それ", "あれ"};
  std::size_t k = j;
  while (k > 0 && IsNounKind(T(k - 1).kind)) --k;
  if (k > 0 && Is(k - 1, Kind::kPrenominal)) return false;
  std::string_view noun = text_.substr(T(k).b, T(j - 1).e - T(k).b);
  return k < j && std::find(std::begin(kShown), std::end(kShown), noun) == std::end(kShown);
}

bool CSentenceTranslator::Likeness(std::size_t j, Arg& a) const {
  // 子供のように泣く → 像孩子一样哭; 人形のような顔 → 像娃娃一样的脸.
  if (a.np.empty() || !IsLikeness(j)) return false;
  a.role = Role::kFree;
  a.particle = Piece{};
  a.np.insert(a.np.begin(), Function(j, "像"));
  a.np.push_back(Span(j + 1, j + 2, "一样"));
  if (SurfaceIs(j + 2, "な") && StartsNounPhrase(j + 3)) {
    a.np.push_back(Function(j + 2, "的"));
    a.adnominal = true;
  }
  return true;
}

bool CSentenceTranslator::FeelingClause(std::size_t& j, Predicate& pred, Pieces& clause) {
  // 夢を見ているような気がした → 觉得好像在做梦; 雨が降る気がする → 觉得会下雨
  // the feeling opens the clause it is about, its feeler (a person topic)
  // before it.
  std::size_t k = j;
  bool seems = SurfaceIs(k, "よう") && SurfaceIs(k + 1, "な");
  if (seems) k += 2;
  if (!(SurfaceIs(k, "気") && SurfaceIs(k + 1, "が") && Is(k + 2, Kind::kVerb) &&
        BaseIs(k + 2, "する")))
    return false;
  Predicate feeling;
  std::size_t after = ParsePredicate(k + 2, feeling);
  if (feeling.negative) return false;
  std::vector<Arg> feeler;
  while (!args_.empty() && args_.front().role == Role::kTopic && args_.front().person) {
    feeler.push_back(std::move(args_.front()));
    args_.erase(args_.begin());
  }
  feeling.core.assign(1, Span(k, k + 3, "觉得"));
  feeling.suffix.clear();
  feeling.prefix.clear();
  EmitClause(feeler, feeling, clause);
  if (seems) clause.push_back(Span(j, j + 2, "好像"));
  pred.suffix.clear();  // 见られていた → 好像被看着: the feeling says the time
  EmitClause(args_, pred, clause);
  j = after;
  return true;
}

bool CSentenceTranslator::SceneOpening() {
  // A demonstrative and a time word: ある (one, some) and その (that).
  struct Scene {
    std::string_view noun;
    const char* some;  // after ある
    const char* that;  // after その
  };
  static const Scene kScenes[] = {
      {"日", "有一天", "那天"},         {"朝", "一天早上", "那天早上"},
      {"晩", "一天晚上", "那天晚上"},   {"夜", "一天夜里", "那天夜里"},
      {"時", "有一次", "那时"},         {"とき", "有一次", "那时"},
      {"年", "有一年", "那年"},         {"夏", "有一年夏天", "那年夏天"},
      {"冬", "有一年冬天", "那年冬天"}, {"春", "有一年春天", "那年春天"},
      {"秋", "有一年秋天", "那年秋天"},
  };
  const std::size_t i = i_;
  if (!(Is(i, Kind::kPrenominal) && (SurfaceIs(i, "ある") || SurfaceIs(i, "その")))) return false;
  // その日の夜, ある日のこと: the time modifies a noun; not an opening.
  if (Is(i + 2, Kind::kGenitive) || i + 1 >= t_.size()) return false;
  const Scene* scene = nullptr;
  for (const Scene& s : kScenes)
    if (T(i + 1).surface == s.noun) scene = &s;
  const char* zh = !scene ? nullptr : SurfaceIs(i, "ある") ? scene->some : scene->that;
  if (!zh) return false;
  std::size_t n = 2;
  if (SurfaceIs(i + 2, "に") || SurfaceIs(i + 2, "は")) ++n;
  Arg a = FreeArgument();
  a.np.push_back(Span(i, i + n, zh));
  a.timeLike = true;
  args_.push_back(std::move(a));
  i_ = i + n;
  return true;
}

bool CSentenceTranslator::IsCleft(std::size_t i) const {
  if (!(SurfaceIs(i, "の") && Is(i, Kind::kDependent) && SurfaceIs(i + 1, "は"))) return false;
  std::size_t end = i + 2;
  while (end < t_.size() && !Is(end, Kind::kPeriod)) ++end;
  // The copula at the end: だ, です, だった, でした after a noun.
  std::size_t k = end;
  if (k > 0 && SurfaceIs(k - 1, "た")) --k;
  if (!(k > i + 3 && Is(k - 1, Kind::kAux) && (BaseIs(k - 1, "だ") || BaseIs(k - 1, "です"))))
    return false;
  return IsNounKind(T(k - 2).kind);
}

void CSentenceTranslator::SensedInPast(std::size_t verb, Predicate& pred) const {
  // 島が見えた → 看见了岛: in the past the sight came; 能 says only that it could.
  constexpr std::string_view kCan = "能";
  if (!(BaseIs(verb, "見える") && !pred.negative && pred.core.size() == 1 && !pred.suffix.empty() &&
        pred.suffix.back().zh == "了" && pred.core[0].zh.rfind(kCan, 0) == 0 &&
        pred.core[0].zh.size() > kCan.size()))
    return;
  pred.core[0].zh.erase(0, kCan.size());
}

void CSentenceTranslator::JoinVerbPhrases() {
  // 腰を下ろす, 手に取る, 日が暮れる: a noun, its particle and a verb that the
  // lexicon knows as one verb (坐下, 拿起, 天黑) become one verb token whose
  // base is the phrase with the verb's dictionary form, so that the phrase
  // conjugates as one word (腰を下ろした → 坐下了).
  std::vector<Token> out;
  out.reserve(t_.size());
  for (std::size_t k = 0; k < t_.size(); ++k) {
    const Token& noun = t_[k];
    // A noun with a modifier of its own (彼の首, 大きな息, 笑った顔) is no
    // part of a set phrase; an adverbial く-form before it (深く息をつく)
    // belongs to the verb.
    bool modified = k > 0 && (Is(k - 1, Kind::kGenitive) || Is(k - 1, Kind::kPrenominal) ||
                              (IsPredicateWord(k - 1) && T(k - 1).cform.rfind("連用", 0) != 0));
    std::size_t verb = k + 2, last = verb;
    bool joined = false;
    if (!modified &&
        (noun.kind == Kind::kNoun || noun.kind == Kind::kSahenNoun || noun.kind == Kind::kSuffix) &&
        (SurfaceIs(k + 1, "を") || SurfaceIs(k + 1, "が") || SurfaceIs(k + 1, "に")) &&
        Is(k + 1, Kind::kCase) && Is(verb, Kind::kVerb) && T(verb).base != "*") {
      std::string head = std::string(noun.surface) + std::string(T(k + 1).surface);
      std::string phrase = head + std::string(T(verb).base);
      // 耳を澄ませる: the analyser reads the verb as 澄む and a causative せる.
      if (!lex_.Find(phrase) && Is(verb + 1, Kind::kVerbSuffix)) {
        std::string stem = head + std::string(T(verb).surface) + std::string(T(verb + 1).base);
        if (lex_.Find(stem)) phrase = std::move(stem), last = verb + 1;
      }
      if (lex_.Find(phrase)) {
        verbBases_.push_back(std::move(phrase));
        Token m = T(last);
        m.b = noun.b;
        m.base = verbBases_.back();
        m.pos = T(verb).pos;
        m.pos1 = T(verb).pos1;
        m.kind = Kind::kVerb;
        m.surface = text_.substr(m.b, m.e - m.b);
        out.push_back(m);
        k = last;
        joined = true;
      }
    }
    if (!joined) out.push_back(noun);
  }
  t_ = std::move(out);
}

bool CSentenceTranslator::ChangeOfState(const Predicate& pred) const {
  // 暗くなる (变暗), 静かになる: the core is an adjective or a noun with に
  // and なる after it, one piece.
  if (pred.core.size() != 1 || pred.core[0].b < 0) return false;
  std::size_t first = IndexAt(pred.core[0].b);
  std::size_t last = first;
  while (last + 1 < t_.size() && T(last).e < pred.core[0].e) ++last;
  return last > first && T(last).e == pred.core[0].e && Is(last, Kind::kVerb) &&
         BaseIs(last, "なる");
}

bool CSentenceTranslator::GradualChange(bool away, Predicate& pred) const {
  // 暗くなってきた → 渐渐变暗了, 増えてくる → 渐渐增加: てくる after a change
  // says that it comes on by degrees. 去っていく, 消えていく → 离开, 消失: a
  // verb of going away needs no 下去.
  if (pred.core.size() != 1 || pred.core[0].b < 0 || pred.core[0].copy) return false;
  const std::size_t verb = IndexAt(pred.core[0].b);
  std::string_view plain = pred.plain.empty() ? T(verb).base : std::string_view(pred.plain);
  static const std::string_view kChanges[] = {"増える", "減る",     "近づく", "変わる",
                                              "広がる", "強まる",   "弱まる", "高まる",
                                              "深まる", "遠ざかる", "薄れる", "慣れる"};
  static const std::string_view kGoingAway[] = {"去る",     "消える",   "離れる",
                                                "遠ざかる", "立ち去る", "消え去る"};
  bool change = ChangeOfState(pred) ||
                std::find(std::begin(kChanges), std::end(kChanges), plain) != std::end(kChanges);
  if (away &&
      std::find(std::begin(kGoingAway), std::end(kGoingAway), plain) != std::end(kGoingAway))
    return true;
  // ていく after a change goes on (增加下去): DirectionOfMovement says it.
  if (!change || away) return false;
  // 少しずつ明るくなってきた: a word of degrees said already (逐渐) is enough.
  static const std::string_view kByDegrees[] = {"逐渐", "渐渐", "慢慢", "一点点", "越来越"};
  for (const Arg& a : args_)
    for (const Piece& p : a.np)
      if (std::find(std::begin(kByDegrees), std::end(kByDegrees), p.zh) != std::end(kByDegrees))
        return true;
  pred.prefix.insert(pred.prefix.begin(), Inserted("渐渐"));
  return true;
}

bool CSentenceTranslator::WhileDoing(std::size_t j, Predicate& pred) {
  // 話しているうちに → 说着说着 (the act goes on until the change comes);
  // 明るいうちに, 忘れないうちに → 趁天还亮, 趁还没忘 (while it still holds).
  if (!(SurfaceIs(j, "うち") && SurfaceIs(j + 1, "に") && !pred.copula && !pred.exists))
    return false;
  Arg a;
  a.role = Role::kFree;
  if (pred.progressive && !pred.negative && pred.core.size() == 1 && !pred.core[0].copy &&
      pred.coreAfter.empty() && !pred.core[0].zh.empty()) {
    std::string done = pred.core[0].zh + "着";
    pred.core[0].zh = done + done;
    pred.prefix.erase(std::remove_if(pred.prefix.begin(), pred.prefix.end(),
                                     [](const Piece& p) { return p.zh == "正在" || p.zh == "在"; }),
                      pred.prefix.end());
    a.np = RelativeClause(args_, pred);
    a.np.push_back(Span(j, j + 2, ""));
  } else {
    a.np.push_back(Span(j, j + 2, "趁"));
    Pieces clause = RelativeClause(args_, pred);
    a.np.insert(a.np.end(), clause.begin(), clause.end());
  }
  args_.push_back(std::move(a));
  i_ = j + 2;
  return true;
}

bool CSentenceTranslator::EachTime(std::size_t j, Predicate& pred) {
  // 彼女は写真を見るたびに思い出した → 她每次看照片，都想起了: the topic, 每次
  // and the clause, then 都 opens the main clause.
  if (!(SurfaceIs(j, "たび") && !pred.copula && !pred.exists)) return false;
  std::size_t after = SurfaceIs(j + 1, "に") ? j + 2 : j + 1;
  Pieces clause = RelativeClause(args_, pred);
  std::vector<Arg> topics;
  while (!args_.empty() && args_.front().role == Role::kTopic) {
    topics.push_back(std::move(args_.front()));
    args_.erase(args_.begin());
  }
  FlushArgs(topics, out_);
  FlushArgs(args_, out_);
  out_.push_back(Span(j, after, "每次"));
  EndClause(clause);
  if (Is(after, Kind::kComma)) out_.push_back(Function(after++, "，"));
  clauseStart_ = out_.size();
  linkAdverb_ = "都";
  i_ = after;
  return true;
}

bool CSentenceTranslator::NearlyHappened(std::size_t j, Predicate& pred) {
  // 落ちるところだった → 差点摔下来了: what was about to happen and did not;
  // もう少しで, 危うく before it are that 差点 themselves.
  if (!(SurfaceIs(j, "ところ") && Is(j + 1, Kind::kAux) && BaseIs(j + 1, "だ") &&
        SurfaceIs(j + 2, "た") && pred.suffix.empty() && !pred.progressive && !pred.copula &&
        !pred.exists && !pred.adjective))
    return false;
  static const std::string_view kAlmost[] = {"もう少し", "もうちょっと", "危うく", "あやうく"};
  bool said = false;
  for (Arg& a : args_)
    for (Piece& p : a.np)
      if (p.b >= 0 && std::find(std::begin(kAlmost), std::end(kAlmost),
                                text_.substr(p.b, p.e - p.b)) != std::end(kAlmost)) {
        p.zh = "差点";
        p.copy = false;
        a.role = Role::kFree;
        a.particle = Piece{};
        said = true;
      }
  if (!said) pred.prefix.insert(pred.prefix.begin(), Span(j, j + 2, "差点"));
  pred.suffix.push_back(Function(j + 2, "了"));
  return ClauseOfItsOwn(pred, j + 3);
}

bool CSentenceTranslator::AsIf(std::size_t j, Predicate& pred) {
  // 何もなかったかのように笑った → 好像什么都没有似的笑了: a clause with
  // かのように (かのような before a noun) is the likeness of the act; まるで
  // before it says the same, the likeness (まるで燃えているように → 像在燃烧
  // 一样) without か.
  Piece* asIfWord = nullptr;  // まるで among the waiting arguments
  for (Arg& a : args_)
    for (Piece& p : a.np)
      if (p.b >= 0 && text_.substr(p.b, p.e - p.b) == "まるで") asIfWord = &p;
  const bool asIf = IsAsIf(j);
  const bool like = !asIf && asIfWord && SurfaceIs(j, "よう") &&
                    (SurfaceIs(j + 1, "に") || SurfaceIs(j + 1, "な"));
  if (!asIf && !like) return false;
  if (asIfWord) asIfWord->zh.clear(), asIfWord->copy = false;
  const std::size_t na = asIf ? j + 3 : j + 1;  // the に or な
  // 何も知らないかのように: a も-phrase of a thing before the verb is the
  // clause's own (好像什么也不知道似的).
  for (std::size_t k = args_.size();
       k > 0 && args_[k - 1].role == Role::kTopic && args_[k - 1].also && !args_[k - 1].person; --k)
    args_[k - 1].role = Role::kBare;
  Arg a;
  a.role = Role::kFree;
  a.np.push_back(Function(j, asIf ? "好像" : "像"));
  Pieces clause = RelativeClause(args_, pred);
  a.np.insert(a.np.end(), clause.begin(), clause.end());
  a.np.push_back(Span(asIf ? j + 1 : j, na, asIf ? "似的" : "一样"));
  if (SurfaceIs(na, "な") && StartsNounPhrase(na + 1)) {
    modifier_ = std::move(a.np);
    modifier_.push_back(Function(na, "的"));
  } else {
    args_.push_back(std::move(a));
  }
  i_ = na + 1;
  return true;
}

void CSentenceTranslator::MakesAPoint(std::size_t& j, Predicate& pred) {
  // 早く起きるようにした → 尽量早起: ようにする after a verb is the effort
  // to do it; its tense and aspect are the effort's.
  if (!(SurfaceIs(j, "よう") && SurfaceIs(j + 1, "に") && Is(j + 2, Kind::kVerb) &&
        BaseIs(j + 2, "する") && !pred.copula && !pred.exists && !pred.adjective))
    return;
  Predicate effort;
  std::size_t after = Auxiliaries(j + 3, effort);
  // 尽量 after the doer and the times, before the manner (尽量早起).
  std::size_t at = 0;
  while (at < args_.size() &&
         (args_[at].role == Role::kTopic || args_[at].role == Role::kSubject || args_[at].timeLike))
    ++at;
  Arg effortWord;
  effortWord.np.push_back(Span(j, j + 3, "尽量"));
  args_.insert(args_.begin() + static_cast<std::ptrdiff_t>(at), std::move(effortWord));
  pred.suffix.clear();
  pred.tail.insert(pred.tail.end(), effort.tail.begin(), effort.tail.end());
  j = after;
}

std::size_t CSentenceTranslator::DoingNothingElse(std::size_t j, Predicate& pred) const {
  // 泣いてばかりいる → 总是哭: the act again and again, nothing else; the
  // number of tokens taken (て, ばかり, いる), 0 when not there.
  if (!((SurfaceIs(j, "て") || SurfaceIs(j, "で")) && Is(j, Kind::kConjParticle) &&
        SurfaceIs(j + 1, "ばかり") && (BaseIs(j + 2, "いる") || BaseIs(j + 2, "おる"))))
    return 0;
  pred.prefix.insert(pred.prefix.begin(), Span(j, j + 3, "总是"));
  return 3;
}

bool CSentenceTranslator::DoneAlong(std::size_t& j) {
  // 泣きながら言った → 哭着说, 笑いながら → 笑着: a verb of manner alone with
  // ながら says how the next act is done, 着 after it; other clauses keep
  // 一边…一边 (一边走一边想).
  static const std::string_view kManners[] = {"笑う", "泣く",     "微笑む", "ほほえむ",
                                              "頷く", "うなずく", "震える", "怒る"};
  if (!(SurfaceIs(j, "ながら") && !SurfaceIs(j + 1, "も") && j > 0 && Is(j - 1, Kind::kVerb) &&
        std::find(std::begin(kManners), std::end(kManners), T(j - 1).base) != std::end(kManners) &&
        !out_.empty() && out_.back().b == T(j - 1).b && !out_.back().copy))
    return false;
  out_.push_back(Function(j, "着"));
  if (Is(j + 1, Kind::kComma)) ++j;  // 笑いながら、 → 笑着: no comma of its own
  return true;
}

std::size_t CSentenceTranslator::HearsayOfCopula(std::size_t c) const {
  // 船乗りだったそうだ → 听说…是水手: そう of hearsay after the copula's plain
  // form, with its own copula, ends the sentence. The number of tokens taken,
  // 0 when not there.
  if (!(c > 0 && T(c - 1).cform == "基本形" && SurfaceIs(c, "そう") && Is(c, Kind::kNoun) &&
        Is(c + 1, Kind::kAux) && (BaseIs(c + 1, "だ") || BaseIs(c + 1, "です"))))
    return 0;
  std::size_t end = c + 2;
  if (Is(end, Kind::kFinal)) ++end;  // そうだよ, そうですね
  return end >= t_.size() || Is(end, Kind::kPeriod) ? end - c : 0;
}

bool CSentenceTranslator::DegreeClause(std::size_t j, Predicate& pred) {
  // 涙が出るほど笑った → 笑得眼泪出; 信じられないほど美しい → 美丽得无法相信: a
  // clause with ほど before the predicate that ends the sentence says how
  // far it goes, after the predicate with 得.
  if (!(SurfaceIs(j, "ほど") && IsPredicateWord(j + 1) && !Is(j + 1, Kind::kAux) && !pred.copula &&
        !pred.exists && pred.conditional.zh.empty()))
    return false;
  Predicate main;
  const std::size_t after = ParsePredicate(j + 1, main);
  if (!(after >= t_.size() || Is(after, Kind::kPeriod)) || main.negative || main.copula ||
      main.exists || !main.coreAfter.empty())
    return false;
  Pieces degree = RelativeClause(args_, pred);
  main.suffix.clear();
  main.bare = false;
  main.suffix.push_back(Function(j, "得"));
  main.suffix.insert(main.suffix.end(), degree.begin(), degree.end());
  return ClauseOfItsOwn(main, after);
}

}  // namespace tavo_engine
