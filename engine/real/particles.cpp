#include <algorithm>
#include <string_view>

#include "engine/real/sentence.h"

// Function words and connectives between clauses: 〜ば〜ほど, 〜のに,
// 〜たり〜たり, questions inside a sentence, ように of a purpose.

namespace tavo_engine {

namespace {

// Verbs (dictionary forms) and verbal nouns that take a question as what is
// known, found out or decided: 何をするか決める, どこにあるか調べる.
bool TakesQuestion(std::string_view word) {
  static const std::string_view kVerbs[] = {"分かる", "わかる", "知る",   "調べる",  "確かめる",
                                            "聞く",   "尋ねる", "教える", "決める",  "考える",
                                            "覚える", "忘れる", "確認",   "判断",    "説明",
                                            "表示",   "決定",   "検討",   "知らせる"};
  return std::find(std::begin(kVerbs), std::end(kVerbs), word) != std::end(kVerbs);
}

}  // namespace

bool CSentenceTranslator::TheMoreTheMore(std::size_t& j, std::size_t predicateStart) {
  // 物価が上がれば上がるほど、負担は重くなる → 物价越上涨，负担越重: the verb
  // or adjective of the ば-clause said again before ほど; 温度が高いほど反応
  // が速い → 温度越高，反应越快: ほど right after a plain predicate, before a
  // comma or the next clause's subject (驚くほど速い, a degree, stays).
  std::size_t end = 0;  // the ほど
  if (SurfaceIs(j, "ば") && j > 0 && IsPredicateWord(j - 1) && IsPredicateWord(j + 1) &&
      T(j + 1).base == T(j - 1).base && SurfaceIs(j + 2, "ほど")) {
    end = j + 2;
  } else if (SurfaceIs(j, "ほど") && j > 0 && IsPredicateWord(j - 1) &&
             T(j - 1).cform == "基本形" && T(j - 1).base != "た" &&
             (Is(j + 1, Kind::kComma) || StartsNounPhrase(j + 1))) {
    end = j;
  } else {
    return false;
  }
  // 越 right before the predicate (温度越高), without the 很 of a bare adjective.
  std::size_t first = j - 1;
  while (first > 0 && (IsPredicateWord(first - 1) || IsVerbalNoun(first - 1))) --first;
  std::size_t at = std::min(predicateStart, out_.size());
  for (std::size_t k = out_.size(); k-- > at;)
    if (out_[k].b == T(first).b) {
      at = k;
      break;
    }
  if (at > 0 && at <= out_.size() && out_[at - 1].zh == "很") out_.erase(out_.begin() + --at);
  out_.insert(out_.begin() + at, Function(j, "越"));
  out_.push_back(Span(j == end ? j : j + 1, end + 1, "，"));
  linkAdverb_ = "越";
  j = Is(end + 1, Kind::kComma) ? end + 2 : end + 1;
  return true;
}

void CSentenceTranslator::TheMoreOfMain(Predicate& pred) const {
  // 重くなる → 变重, 上手になる → 变得擅长: after 越 the change is said by 越
  // alone (越重, 越擅长), and the degree takes no 了.
  for (Piece& p : pred.core) {
    if (p.zh == "变得") {
      p.zh.clear();
    } else if (p.zh.rfind("变得", 0) == 0) {
      p.zh.erase(0, std::string_view("变得").size());
    } else if (p.zh.rfind("变", 0) == 0 && p.zh.size() > std::string_view("变").size()) {
      p.zh.erase(0, std::string_view("变").size());
    }
  }
  pred.suffix.erase(std::remove_if(pred.suffix.begin(), pred.suffix.end(),
                                   [](const Piece& p) { return p.zh == "了"; }),
                    pred.suffix.end());
  pred.prefix.erase(std::remove_if(pred.prefix.begin(), pred.prefix.end(),
                                   [](const Piece& p) { return p.zh == "很"; }),
                    pred.prefix.end());
}

bool CSentenceTranslator::DegreeOfAttribute() {
  static const std::string_view kDegree[] = {"一番",   "最も",   "とても",
                                             "非常に", "かなり", "もっと"};
  const std::size_t i = i_;
  if (!modifier_.empty() ||
      std::find(std::begin(kDegree), std::end(kDegree), T(i).surface) == std::end(kDegree))
    return false;
  std::size_t noun = 0;  // the noun the quality goes with
  if (Is(i + 1, Kind::kAdj) && T(i + 1).cform == "基本形" && StartsNounPhrase(i + 1)) {
    noun = i + 2;
  } else if (Is(i + 1, Kind::kAdjNoun) && SurfaceIs(i + 2, "な") && StartsNounPhrase(i + 3)) {
    noun = i + 3;
  }
  if (noun == 0 || !StartsNounPhrase(noun)) return false;
  Piece quality = WordOf(i + 1);
  if (quality.zh.empty() || quality.copy) return false;
  modifier_.push_back(WordOf(i));
  modifier_.push_back(std::move(quality));
  modifier_.push_back(noun == i + 3 ? Function(i + 2, "的") : Inserted("的"));
  i_ = noun;
  return true;
}

bool CSentenceTranslator::OnlyThis(std::size_t j, Arg& a) const {
  if (!Is(j + 1, Kind::kCase) && !Is(j + 1, Kind::kTopic)) return false;
  std::string_view next = T(j + 1).surface;
  if (next == "が" || next == "は") {
    a.np.insert(a.np.begin(), Function(j, "只有"));
    return true;
  }
  // (のみとなる, 仅限, is a business turn of its own)
  static const std::string_view kCases[] = {"を", "に", "で", "から", "へ"};
  if (std::find(std::begin(kCases), std::end(kCases), next) == std::end(kCases)) return false;
  a.only = Function(j, "只");
  return true;
}

bool CSentenceTranslator::DespiteClause(std::size_t& j, std::size_t predicateStart) {
  // 説明したのに、聞いていなかった → 明明说明了，却没听: what happened goes
  // against what the first clause leads one to expect.
  // At the end (説明したのに。) it complains: 明明说明了。
  if (!SurfaceIs(j, "のに")) return false;
  const bool last = Is(j + 1, Kind::kPeriod) || j + 1 >= t_.size() || SurfaceIs(j + 1, "？");
  std::size_t at = std::min(predicateStart, out_.size());
  if (at < out_.size() && out_[at].zh == "，") ++at;  // その選手は、…: after the topic's comma
  out_.insert(out_.begin() + at, Function(j, "明明"));
  if (last) return true;
  out_.push_back(Inserted("，"));
  linkAdverb_ = "却";
  return true;
}

bool CSentenceTranslator::AlternativeActs(std::size_t& j, std::size_t predicateStart) {
  // 映画を見たり、買い物をしたりする → 看电影、购物: acts named as examples
  // of what one does; できる at the end says they can be done (可以编辑、分享).
  if (!(Is(j, Kind::kParallel) && (SurfaceIs(j, "たり") || SurfaceIs(j, "だり"))) || j == 0 ||
      !IsPredicateWord(j - 1))
    return false;
  std::size_t k = Is(j + 1, Kind::kComma) ? j + 2 : j + 1;
  const bool ends = Is(k, Kind::kVerb) && (BaseIs(k, "する") || BaseIs(k, "できる"));
  if (actsStart_ == std::string::npos) actsStart_ = std::min(predicateStart, out_.size());
  if (!ends) {
    out_.push_back(Span(j, k, "、"));
    j = k;
    return true;
  }
  if (BaseIs(k, "できる"))
    out_.insert(out_.begin() + std::min(actsStart_, out_.size()), Function(k, "可以"));
  actsStart_ = std::string::npos;
  j = k + 1;
  while (Is(j, Kind::kAux) && (BaseIs(j, "ます") || BaseIs(j, "た"))) ++j;
  return true;
}

bool CSentenceTranslator::AsksInsideSentence(std::size_t j) const {
  if (!(SurfaceIs(j, "か") && (Is(j, Kind::kFinal) || Is(j, Kind::kAdverbial)))) return false;
  std::size_t v = j + 1;
  if (SurfaceIs(v, "が") || SurfaceIs(v, "を") || SurfaceIs(v, "は") || SurfaceIs(v, "も")) ++v;
  if (Is(v, Kind::kVerb)) return TakesQuestion(T(v).base);
  return IsVerbalNoun(v) && TakesQuestion(T(v).surface);
}

bool CSentenceTranslator::EmbeddedQuestion(std::size_t& j, Predicate& pred, Pieces& clause) {
  // どこで失敗したかがわかる → 知道在哪里失败了: the verb first, the question
  // after it as what is known.
  if (!AsksInsideSentence(j)) return false;
  std::size_t v = Is(j + 1, Kind::kCase) || Is(j + 1, Kind::kTopic) ? j + 2 : j + 1;
  std::vector<Arg> outer = TakeLeadingPersons();
  Predicate knowing;
  std::size_t after = ParsePredicate(v, knowing);
  // 分かる of a question is knowing it (知道), not understanding (懂).
  if ((BaseIs(v, "分かる") || BaseIs(v, "わかる")) && knowing.core.size() == 1) {
    knowing.core[0].zh = "知道";
    knowing.core[0].copy = false;
  }
  EmitClause(outer, knowing, clause);
  pred.bare = false;  // no 很
  EmitClause(args_, pred, clause);
  j = after;
  return true;
}

bool CSentenceTranslator::PurposeOfClause(std::size_t i, Arg& a) {
  // 子どもが安全に遊べるように、公園を整備した → 为了让孩子能安全地玩，整修了公园.
  static const std::string_view kAsking[] = {"言う", "いう",   "伝える", "頼む",   "願う",
                                             "祈る", "求める", "指示",   "お願い", "注意"};
  if (!(SurfaceIs(i, "よう") && SurfaceIs(i + 1, "に")) || i == 0) return false;
  const Token& before = T(i - 1);
  if (!IsPredicateWord(i - 1) || before.cform != "基本形") return false;
  const std::size_t next = Is(i + 2, Kind::kComma) ? i + 3 : i + 2;
  if (Is(next, Kind::kAdj) || Is(next, Kind::kAdjNoun)) {
    // 燃えているように赤い → 像燃烧一样红: what a quality looks like.
    modifier_.erase(std::remove_if(modifier_.begin(), modifier_.end(),
                                   [](const Piece& p) { return p.zh == "正在" || p.zh == "着"; }),
                    modifier_.end());
    a.np.push_back(Function(i, "像"));
    a.np.insert(a.np.end(), modifier_.begin(), modifier_.end());
    a.np.push_back(Function(i + 1, "一样"));
    a.manner = true;
    modifier_.clear();
    return true;
  }
  if (before.base == "た") {
    // 前に言ったように、 → 正如之前说的那样，: what was said or shown before;
    // 困ったように頭をかく → 为难地挠头: the look of one who acts.
    static const std::string_view kSaying[] = {"言う",   "いう",       "述べる", "説明",   "書く",
                                               "見る",   "話す",       "示す",   "伝える", "紹介",
                                               "触れる", "申し上げる", "お伝え", "記載"};
    std::size_t verb = i - 1;
    while (verb > 0 && !Is(verb, Kind::kVerb) && !IsVerbalNoun(verb)) --verb;
    std::string_view word = Is(verb, Kind::kVerb) ? T(verb).base : T(verb).surface;
    if (std::find(std::begin(kSaying), std::end(kSaying), word) == std::end(kSaying) &&
        IsVerbalNoun(verb - 1))
      word = T(verb - 1).surface;
    if (std::find(std::begin(kSaying), std::end(kSaying), word) == std::end(kSaying)) {
      if (modifier_.size() != 1 || modifier_[0].copy) return false;
      a.np.push_back(modifier_[0]);
      a.np.back().zh += "地";
      a.np.back().e = T(i + 1).e;
      a.manner = true;
      modifier_.clear();
      return true;
    }
    a.np.push_back(Function(i, "正如"));
    a.np.insert(a.np.end(), modifier_.begin(), modifier_.end());
    a.np.push_back(Inserted("的那样"));
    if (!Is(i + 2, Kind::kComma)) a.np.push_back(Inserted("，"));
    modifier_.clear();
    return true;
  }
  if (before.base == "だ") return false;
  if (BaseIs(i + 2, "なる") || BaseIs(i + 2, "する")) return false;
  std::string_view verb = Is(i + 2, Kind::kVerb) ? T(i + 2).base : T(i + 2).surface;
  if (std::find(std::begin(kAsking), std::end(kAsking), verb) != std::end(kAsking)) return false;
  a.np.push_back(Function(i, "为了"));
  a.np.insert(a.np.end(), modifier_.begin(), modifier_.end());
  modifier_.clear();
  if (!Is(i + 2, Kind::kComma)) a.np.push_back(Inserted("，"));
  return true;
}

}  // namespace tavo_engine
