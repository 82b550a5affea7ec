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

}  // namespace tavo_engine
