#include <algorithm>

#include "engine/real/sentence.h"

// The rules of spoken Japanese: greetings and interjections, questions by
// intonation, contractions of speech, explanatory の/ん, appearance and the
// final particles that carry a speaker's attitude.

namespace tavo_engine {

namespace {

// Whether Chinese text asks already: a question word or a final particle of
// a question, a suggestion or a recollection.
bool AsksAlready(std::string_view zh) {
  // 吧 and 来着 count as asking, so a sentence that has one gets no 吗 on top. The search is for
  // substrings: 怎么样 is caught further down through 怎么.
  static const std::string_view kAsking[] = {"吗",   "呢",     "吧",     "是否", "要不要",
                                             "来着", "是不是", "有没有", "？"};
  for (std::string_view q : kAsking)
    if (zh.find(q) != std::string_view::npos) return true;
  return AsksWithWord(zh);
}

}  // namespace

bool OpensVerbPhrase(std::string_view zh) {
  static const std::string_view kOpening[] = {"请",   "可以",   "别", "请不要", "不用", "得",
                                              "不能", "要不要", "想", "最好",   "应该", "打算"};
  return std::find(std::begin(kOpening), std::end(kOpening), zh) != std::end(kOpening);
}

bool AsksWithWord(std::string_view zh) {
  // Must come before the search, since 点什么 contains 什么 and would count as a question. Only this
  // exact piece is exempt.
  if (zh == "点什么") return false;  // 何か: something
  static const std::string_view kInside[] = {"什么", "怎么", "如何", "为何"};
  for (std::string_view q : kInside)
    if (zh.find(q) != std::string_view::npos) return true;
  static const std::string_view kOpening[] = {"哪", "谁", "几", "多少"};
  // These words ask only at the start of a piece, and rfind with position 0 is a prefix test. 几点
  // asks, 十几 does not, and 几乎 (almost) is excluded although it begins with 几.
  for (std::string_view q : kOpening)
    if (zh.rfind(q, 0) == 0 && zh.rfind("几乎", 0) != 0) return true;
  return false;
}

// Compares the Japanese surface behind the piece, not its Chinese, so the answer holds whatever
// translation the word was given. The test of b comes first because a negative b has no token to
// look up.
bool CSentenceTranslator::IsFreeWord(const Arg& a, std::string_view surface) const {
  return a.role == Role::kFree && a.np.size() == 1 && a.np[0].b >= 0 &&
         T(IndexAt(a.np[0].b)).surface == surface;
}

// Walks back over the output to just after the last sentence mark, which must be a piece of its
// own to be seen. With no mark the result is 0; right after a mark it is out_.size(), an empty
// sentence.
std::size_t CSentenceTranslator::SentenceStart() const {
  std::size_t k = out_.size();
  while (k > 0 && out_[k - 1].zh != "。" && out_[k - 1].zh != "？" && out_[k - 1].zh != "！") --k;
  return k;
}

bool CSentenceTranslator::Greeting() {
  // Set greetings and replies are whole utterances: only where one starts
  // and only when it ends there (いただきます, not 〜ていただきます).
  struct SetReply {
    std::string_view japanese;  // the words as written
    const char* chinese;
  };
  static const SetReply kReplies[] = {
      {"いただきます", "我开动了"},
      {"ごちそうさまでした", "谢谢款待"},
      {"ごちそうさま", "谢谢款待"},
      {"いってきます", "我出门了"},
      {"行ってきます", "我出门了"},
      {"いってらっしゃい", "慢走"},
      {"行ってらっしゃい", "慢走"},
      {"ただいま", "我回来了"},
      {"おかえりなさい", "你回来了"},
      {"おかえり", "你回来了"},
      {"お帰りなさい", "你回来了"},
      {"いらっしゃいませ", "欢迎光临"},
      {"いらっしゃい", "欢迎"},
      {"おやすみなさい", "晚安"},
      {"おやすみ", "晚安"},
      {"はじめまして", "初次见面"},
      {"こんにちは", "你好"},
      {"こんばんは", "晚上好"},
      {"おはよう", "早上好"},
      {"さようなら", "再见"},
      {"じゃあね", "再见"},
      {"またね", "回头见"},
      {"また明日", "明天见"},
      {"お疲れ様でした", "辛苦了"},
      {"お疲れ様です", "辛苦了"},
      {"お疲れさまでした", "辛苦了"},
      {"お疲れさまです", "辛苦了"},
      {"お疲れ様", "辛苦了"},
      {"お疲れさま", "辛苦了"},
      {"お疲れ", "辛苦了"},
      {"また今度", "下次吧"},
      {"お大事に", "请多保重"},
      {"おめでとうございます", "恭喜"},
      {"おめでとう", "恭喜"},
      {"ありがとう", "谢谢"},
      {"どういたしまして", "不客气"},
      {"ごめんなさい", "对不起"},
      {"ごめん", "对不起"},
      {"すみません", "对不起"},
      {"すいません", "对不起"},
      {"失礼します", "打扰了"},
      {"そうですね", "是啊"},
      {"そうだね", "是啊"},
      {"そうですか", "是吗"},
      {"そうか", "是吗"},
      {"そうなんだ", "原来是这样"},
      {"そうなんですか", "是吗"},
      {"いいですよ", "好的"},
      {"いいよ", "好啊"},
      {"もちろん", "当然"},
      {"よろしく", "请多关照"},
  };
  const std::size_t i = i_;
  auto boundary = [&](std::size_t k) {
    return Is(k, Kind::kPeriod) || Is(k, Kind::kComma) || Is(k, Kind::kOpen) ||
           Is(k, Kind::kClose) || SurfaceIs(k, "？") || SurfaceIs(k, "！") || SurfaceIs(k, "?") ||
           SurfaceIs(k, "!");
  };
  if (i > 0 && !boundary(i - 1)) return false;
  constexpr std::size_t kLongest = 5;  // words in the longest reply
  for (std::size_t n = std::min(kLongest, t_.size() - i); n >= 1; --n) {
    std::string_view words = text_.substr(T(i).b, T(i + n - 1).e - T(i).b);
    const SetReply* r = nullptr;
    for (const SetReply& candidate : kReplies)
      if (candidate.japanese == words) r = &candidate;
    if (!r) continue;
    std::size_t end = i + n;
    while (Is(end, Kind::kFinal) && !SurfaceIs(end, "か")) ++end;  // ごめんね, いいよね
    if (end < t_.size() && !boundary(end)) continue;
    std::string_view chinese = r->chinese;
    // すみません、駅はどこですか → 不好意思，…: an excuse before a request or
    // a question, an apology otherwise.
    if (chinese == "对不起" && (words == "すみません" || words == "すいません")) {
      for (std::size_t k = end; k < t_.size() && !Is(k, Kind::kPeriod); ++k)
        if (T(k).base == "くださる" || T(k).surface == "お願い" || T(k).surface == "か" ||
            SurfaceIs(k, "？"))
          chinese = "不好意思";
    }
    Arg a = FreeArgument();
    a.np.push_back(Span(i, end, std::string(chinese)));
    if (words.size() >= 3 && words.substr(words.size() - 3) == "か")
      question_ = true;  // そうですか → 是吗？
    args_.push_back(std::move(a));
    i_ = end;
    return true;
  }
  return false;
}

// Works backwards: the noun has already been read as the last argument, and ありがとう is joined to it
// instead of becoming an argument itself.
bool CSentenceTranslator::ThanksForThing() {
  // プレゼントありがとう → 谢谢你的礼物: the thing thanked for follows 谢谢.
  const std::size_t i = i_;
  if (!SurfaceIs(i, "ありがとう") || args_.empty() || !modifier_.empty()) return false;
  Arg& thing = args_.back();
  // The noun must carry no particle role, and its first piece must come from the text before
  // IndexAt may be asked for its token.
  if (thing.role != Role::kBare || thing.np.empty() || thing.np[0].b < 0 ||
      !IsNounKind(T(IndexAt(thing.np[0].b)).kind))
    return false;
  std::size_t end = i + 1;
  bool polite = BaseIs(end, "ござる");
  // Takes the rest of ございました, so that its ます and た are not read as a predicate of their own.
  while (end < t_.size() &&
         (BaseIs(end, "ござる") ||
          (Is(end, Kind::kAux) && (T(end).base == "ます" || T(end).base == "た"))))
    ++end;
  while (Is(end, Kind::kFinal)) ++end;
  // The thanks goes in front although it was spoken last: 礼物 becomes 谢谢你的 + 礼物.
  thing.np.insert(thing.np.begin(), Span(i, end, polite ? "谢谢您的" : "谢谢你的"));
  i_ = end;
  return true;
}

bool CSentenceTranslator::Interjection() {
  // Interjections and fillers by what they say in speech; the lexicon's
  // words of the same spelling are other words (あれ → 那).
  struct Call {
    std::string_view japanese;
    const char* chinese;
  };
  static const Call kCalls[] = {
      {"ねえ", "喂"},       {"ねぇ", "喂"},         {"うん", "嗯"},
      {"ううん", "不"},     {"ええ", "嗯"},         {"いや", "不"},
      {"いいえ", "不"},     {"はい", "是的"},       {"あれ", "咦"},
      {"あれっ", "咦"},     {"へえ", "哇"},         {"へー", "哇"},
      {"あー", "啊"},       {"ああ", "啊"},         {"あ", "啊"},
      {"あっ", "啊"},       {"え", "诶"},           {"えっ", "诶"},
      {"えー", "诶"},       {"おお", "哦"},         {"もしもし", "喂"},
      {"さあ", "来"},       {"おい", "喂"},         {"よし", "好"},
      {"まあ", "嗯"},       {"ほら", "你看"},       {"なんか", "总觉得"},
      {"えーと", "嗯"},     {"ええと", "嗯"},       {"あのう", "那个"},
      {"あの", "那个"},     {"うわ", "哇"},         {"わあ", "哇"},
      {"じゃあ", "那"},     {"じゃ", "那"},         {"では", "那么"},
      {"ごめん", "对不起"}, {"ありがとう", "谢谢"}, {"すみません", "对不起"},
  };
  const std::size_t i = i_;
  // あの before a noun is その's kin (あの人 → 那个人); じゃあ, では only as
  // the first word.
  bool call = Is(i, Kind::kInterjection) || T(i).pos == "フィラー" ||
              (Is(i, Kind::kConjunction) && (i == 0 || Is(i - 1, Kind::kPeriod)));
  if (!call) return false;
  const Call* c = nullptr;
  for (const Call& candidate : kCalls)
    if (candidate.japanese == T(i).surface) c = &candidate;
  if (!c) return false;
  Arg a = FreeArgument();
  a.np.push_back(Function(i, c->chinese));
  args_.push_back(std::move(a));
  i_ = i + 1;
  return true;
}

bool CSentenceTranslator::HowIsIt() {
  // 試験、どうだった？ → 考试怎么样？; 仕事はどうですか → 工作怎么样.
  const std::size_t i = i_;
  // お茶はいかがですか → 茶怎么样: いかが the same.
  if (!((Is(i, Kind::kAdverb) && T(i).surface == "どう") ||
        (Is(i, Kind::kAdjNoun) && T(i).surface == "いかが")))
    return false;
  std::size_t k = i + 1;
  // Skips the copula and its tense, so どうだった and どうでしょう read like plain どう.
  while (Is(k, Kind::kAux) &&
         (T(k).base == "だ" || T(k).base == "です" || T(k).base == "た" || T(k).base == "う"))
    ++k;
  bool asks = false;
  if (SurfaceIs(k, "か")) asks = true, ++k;
  while (Is(k, Kind::kFinal)) ++k;
  // The sentence has to end here. In どうする the word belongs to the verb and must stay an adverb.
  if (!(k >= t_.size() || Is(k, Kind::kPeriod) || SurfaceIs(k, "？") || SurfaceIs(k, "?")))
    return false;
  Arg a = FreeArgument();
  a.np.push_back(Span(i, k, "怎么样"));
  args_.push_back(std::move(a));
  // Only a spoken か sets the flag. For どうだった？ the mark is left to QuestionByIntonation, which
  // finds 怎么 inside 怎么样 and adds no 吗.
  if (asks) question_ = true;
  i_ = k;
  return true;
}

// Ends a clause whose predicate was built by hand. Callers pass the result of Auxiliaries as next;
// it is evaluated before this body runs, so whatever it adds to pred is there when the clause is
// emitted.
bool CSentenceTranslator::ClauseOfItsOwn(Predicate& pred, std::size_t next) {
  Pieces clause;
  EmitClause(args_, pred, clause);
  EndClause(clause);
  // Read after EndClause, so that the next clause starts behind everything that call wrote.
  clauseStart_ = out_.size();
  i_ = next;
  return true;
}

// 水でいい: で and いい together become 就行. で has to be an auxiliary after a noun, which keeps the で of
// place or means out.
bool CSentenceTranslator::GoodEnough() {
  const std::size_t i = i_;
  if (!(Is(i, Kind::kAux) && T(i).surface == "で" && i > 0 && IsNounKind(T(i - 1).kind) &&
        (BaseIs(i + 1, "いい") || BaseIs(i + 1, "よい")) &&
        (Is(i + 1, Kind::kAdj) || Is(i + 1, Kind::kAdjAux))))
    return false;
  Predicate pred;
  pred.core.push_back(Span(i, i + 2, "就行"));
  return ClauseOfItsOwn(pred, Auxiliaries(i + 2, pred));
}

bool CSentenceTranslator::StartingTime() {
  // 会議は何時からですか → 会议从几点开始？, 明日からです → 从明天开始: the
  // copula after a から-phrase says when it begins.
  const std::size_t i = i_;
  if (!IsCopula(i) || SurfaceIs(i, "じゃ") || args_.empty() || !modifier_.empty() ||
      args_.back().role != Role::kFrom || !args_.back().timeLike)
    return false;
  Predicate pred;
  pred.core.push_back(Function(i, "开始"));
  return ClauseWithItsVerb(pred, Auxiliaries(i + 1, pred));
}

bool CSentenceTranslator::RequestForThing() {
  // お水をください → 请给我水; もう一杯 before it → 再一杯.
  const std::size_t i = i_;
  // After て the word asks for an action, not a thing, so that case is refused here.
  if (!(Is(i, Kind::kVerb) && (T(i).base == "くださる" || T(i).base == "下さる")) || i == 0 ||
      Is(i - 1, Kind::kConjParticle) || !modifier_.empty())
    return false;
  auto object = std::find_if(args_.begin(), args_.end(),
                             [](const Arg& a) { return a.role == Role::kObject; });
  if (object == args_.end()) return false;
  // Only arguments after the object are looked at. Erasing one of them leaves the object iterator
  // valid, because it points before the erased place.
  for (auto it = object + 1; it != args_.end();) {
    // 一杯 before ください is read as the adverb "full": here it is a count.
    bool glass = IsFreeWord(*it, "一杯");
    if ((it->role == Role::kBare && it->count) || glass) {
      // the count goes before its noun: 一杯水
      object->np.insert(object->np.begin(), it->np.begin(), it->np.end());
      // erase returns the following argument, so the loop must go on without the increment below.
      it = args_.erase(it);
      continue;
    }
    // もう before a number is "one more": 再
    if (IsFreeWord(*it, "もう")) it->np[0].zh = "再";
    ++it;
  }
  Predicate pred;
  // With 水 as object and 一杯 moved before it, the parts are 请, 给我 and 一杯水.
  pred.prefix.push_back(Inserted("请"));
  pred.core.push_back(Function(i, "给我"));
  return ClauseOfItsOwn(pred, Auxiliaries(i + 1, pred));
}

bool CSentenceTranslator::QuestionByIntonation() {
  const std::size_t i = i_;
  if (!(SurfaceIs(i, "？") || SurfaceIs(i, "?"))) return false;
  // えっ？, あれ？: a call asks nothing of its own.
  const bool call = i > 0 && (Is(i - 1, Kind::kInterjection) || T(i - 1).pos == "フィラー");
  // 君は？ → 你呢？: a topic alone asks about it.
  const bool topicAlone = i > 0 && Is(i - 1, Kind::kTopic) && SurfaceIs(i - 1, "は");
  args_.push_back(FreeArgument());
  // Has to come before the scan below, which looks for question words in out_ and would miss those
  // still waiting in args_.
  FlushArgs(args_, out_);
  bool asks = false;
  for (std::size_t k = SentenceStart(); k < out_.size(); ++k)
    if (AsksAlready(out_[k].zh)) asks = true;
  // A は right before the mark gives 呢 whatever the sentence holds. Otherwise 吗 is added only if
  // nothing asks yet, the last word is no call and the sentence is not empty: 行く？ becomes 去吗？.
  if (topicAlone)
    out_.push_back(Function(i - 1, "呢"));
  else if (!asks && !call && SentenceStart() < out_.size())
    out_.push_back(Inserted("吗"));
  out_.push_back(Function(i, "？"));
  // The question has received its mark here, so the pending flag must not carry over to the next
  // sentence.
  question_ = false;
  clauseStart_ = out_.size();
  i_ = i + 1;
  return true;
}

std::size_t CSentenceTranslator::SpokenContraction(std::size_t j, Predicate& pred,
                                                   Piece& aspect) const {
  const Token& t = T(j);
  if (j == 0 || j >= t_.size()) return 0;
  bool afterVerb =
      Is(j - 1, Kind::kVerb) || Is(j - 1, Kind::kVerbSuffix) || Is(j - 1, Kind::kVerbAux);
  const bool ends = j + 1 >= t_.size() || Is(j + 1, Kind::kPeriod) || Is(j + 1, Kind::kFinal) ||
                    SurfaceIs(j + 1, "！");
  if (t.kind == Kind::kVerbAux && afterVerb && (t.base == "てる" || t.base == "でる") &&
      t.cform == "連用形" && ends)
    return 1;  // ちょっと待ってて: a request (待っていて), not an action going on
  if (t.kind == Kind::kVerbAux && afterVerb && (t.base == "てる" || t.base == "でる")) {
    // 待ってる, 待ってた, 見てない: ている said short.
    pred.progressive = true;
    aspect = Function(j, "正在");
    return 1;
  }
  if (t.kind == Kind::kVerbAux && afterVerb && (t.base == "ちゃう" || t.base == "じゃう")) {
    // 買っちゃった → 买了: てしまう said short.
    aspect = Function(j, "了");
    return 1;
  }
  if (t.kind == Kind::kVerbAux && afterVerb && (t.base == "とく" || t.base == "どく"))
    return 1;  // 言っとく: ておく, nothing of its own
  const bool te = Is(j, Kind::kConjParticle) && (t.surface == "て" || t.surface == "で");
  if (te && Is(j + 1, Kind::kAux) && T(j + 1).base == "ます") {
    // 思ってます: ています said short.
    pred.progressive = true;
    aspect = Function(j, "正在");
    return 1;
  }
  if (te && (Is(j + 1, Kind::kAdj) || Is(j + 1, Kind::kAdjAux)) &&
      (BaseIs(j + 1, "いい") || BaseIs(j + 1, "よい") || BaseIs(j + 1, "よろしい"))) {
    pred.prefix.insert(pred.prefix.begin(), Span(j, j + 2, "可以"));  // 来ていい → 可以来
    return 2;
  }
  if (te && SurfaceIs(j + 1, "い") && SurfaceIs(j + 2, "た") && SurfaceIs(j + 3, "だけ")) {
    // 撮っていただけませんか, read by the analyser as い + た + だけ: a
    // favour asked, 能请您…吗.
    std::size_t end = j + 4;
    if (BaseIs(end, "ます") && BaseIs(end + 1, "ん")) end += 2;
    if (Is(end, Kind::kAux) && T(end).base == "ない") ++end;
    if (Is(end, Kind::kAux) && T(end).base == "ます") ++end;
    pred.prefix.insert(pred.prefix.begin(), Span(j, end, "能请您"));
    return end - j;
  }
  if (te && Is(j + 1, Kind::kVerbAux) && BaseIs(j + 1, "みる")) {
    pred.prefix.push_back(Span(j, j + 2, "试着"));  // 食べてみる → 试着吃
    return 2;
  }
  if (te && Is(j + 1, Kind::kAdjAux) && BaseIs(j + 1, "ほしい")) {
    pred.prefix.insert(pred.prefix.begin(), Span(j, j + 2, "希望"));  // 来てほしい → 希望来
    return 2;
  }
  if (te && Is(j + 1, Kind::kVerbAux) && (BaseIs(j + 1, "あげる") || BaseIs(j + 1, "やる"))) {
    // 送ってあげようか, 教えてあげましょうか → 我来送吧: a favour offered.
    std::size_t end = j + 2;
    if (T(j + 1).cform == "未然ウ接続" && BaseIs(end, "う")) {
      ++end;
    } else if (T(j + 1).cform == "連用形" && BaseIs(end, "ます") && BaseIs(end + 1, "う")) {
      end += 2;
    } else {
      return 2;  // 買ってあげる: the favour is said by the verb alone
    }
    if (SurfaceIs(end, "か")) ++end;
    // 持ってあげる: carrying it for someone (拿), not having it (有).
    if (BaseIs(j - 1, "持つ") && pred.core.size() == 1) pred.core[0].zh = "拿";
    pred.prefix.insert(pred.prefix.begin(), Span(j, j + 2, "我来"));
    pred.tail.push_back(Span(j + 2, end, "吧"));
    return end - j;
  }
  // 聞かせて, 見させてよ at the end: a request to be let do it, 让我听.
  if (t.kind == Kind::kVerbSuffix && (t.base == "せる" || t.base == "させる") &&
      SurfaceIs(j + 1, "て") &&
      (j + 2 >= t_.size() || Is(j + 2, Kind::kPeriod) || Is(j + 2, Kind::kFinal) ||
       SurfaceIs(j + 2, "！"))) {
    pred.prefix.insert(pred.prefix.begin(), Span(j, j + 2, "让我"));
    return 2;
  }
  if (t.kind == Kind::kVerbSuffix && (t.base == "せる" || t.base == "させる") &&
      SurfaceIs(j + 1, "て") && BaseIs(j + 2, "くださる")) {
    // 休ませてください → 请让我休息
    pred.prefix.insert(pred.prefix.begin(), Span(j, j + 3, "请让我"));
    return 3;
  }
  // なきゃ(いけない), なくちゃ(だめ), なくてはいけない → 得
  auto mustEnd = [&](std::size_t k) {
    if ((BaseIs(k, "いける") || BaseIs(k, "なる")) && Is(k + 1, Kind::kAux) &&
        T(k + 1).base == "ない")
      return k + 2;
    // いけません, なりません: the polite negation ません.
    if ((BaseIs(k, "いける") || BaseIs(k, "なる")) && BaseIs(k + 1, "ます") && BaseIs(k + 2, "ん"))
      return k + 3;
    if (SurfaceIs(k, "だめ") || SurfaceIs(k, "ダメ")) return k + 1;
    return k;
  };
  if (t.kind == Kind::kAux && t.base == "ない") {
    std::size_t end = 0;
    if (t.cform.rfind("仮定縮約", 0) == 0) {
      end = mustEnd(j + 1);  // なきゃ
    } else if (t.cform == "連用テ接続" && SurfaceIs(j + 1, "ちゃ")) {
      end = mustEnd(j + 2);  // なくちゃ
    } else if (t.cform == "連用テ接続" && SurfaceIs(j + 1, "て") && SurfaceIs(j + 2, "は") &&
               mustEnd(j + 3) != j + 3) {
      end = mustEnd(j + 3);  // なくてはいけない
    } else if (t.cform == "連用テ接続" && SurfaceIs(j + 1, "て") && SurfaceIs(j + 2, "も") &&
               (BaseIs(j + 3, "いい") || BaseIs(j + 3, "よい") || SurfaceIs(j + 3, "大丈夫") ||
                BaseIs(j + 3, "構う") || SurfaceIs(j + 3, "平気"))) {
      // 心配しなくてもいい → 不用担心
      std::size_t stop = BaseIs(j + 3, "構う") ? j + 5 : j + 4;
      pred.prefix.insert(pred.prefix.begin(), Span(j, stop, "不用"));
      return stop - j;
    } else if (t.cform == "連用デ接続" && SurfaceIs(j + 1, "で") &&
               (j + 2 >= t_.size() || Is(j + 2, Kind::kPeriod) || Is(j + 2, Kind::kFinal) ||
                SurfaceIs(j + 2, "！") || BaseIs(j + 2, "くださる"))) {
      // 忘れないで → 别忘了; 触らないでください → 请不要碰
      bool please = BaseIs(j + 2, "くださる");
      pred.prefix.insert(pred.prefix.begin(),
                         Span(j, please ? j + 3 : j + 2, please ? "请不要" : "别"));
      return please ? 3 : 2;
    }
    if (end == 0) return 0;
    pred.prefix.insert(pred.prefix.begin(), Span(j, end, "得"));
    return end - j;
  }
  // 触っちゃだめ, 入っちゃいけない, 見てはだめ → 不能
  bool cha = Is(j, Kind::kConjParticle) && (t.surface == "ちゃ" || t.surface == "じゃ");
  bool tewa = Is(j, Kind::kConjParticle) && (t.surface == "て" || t.surface == "で") &&
              SurfaceIs(j + 1, "は");
  if ((cha || tewa) && afterVerb) {
    std::size_t from = cha ? j + 1 : j + 2;
    std::size_t end = mustEnd(from);
    if (end == from) return 0;
    pred.prefix.insert(pred.prefix.begin(), Span(j, end, "不能"));
    return end - j;
  }
  // いいじゃん, すごいじゃない？ → 不是很好吗: asking the listener to agree.
  bool jan = t.kind == Kind::kAux && t.base == "じゃん";
  bool janai = t.surface == "じゃ" && Is(j + 1, Kind::kAux) && T(j + 1).base == "ない" &&
               T(j + 1).cform == "基本形";
  bool explained =
      j >= 2 && Is(j - 1, Kind::kDependent) && IsPredicateWord(j - 2);  // 違うんじゃない
  if ((jan || janai) && (IsPredicateWord(j - 1) || explained)) {
    std::size_t end = jan ? j + 1 : j + 2;
    if (pred.adjective) pred.prefix.insert(pred.prefix.begin(), Inserted("很"));
    pred.prefix.insert(pred.prefix.begin(), Span(j, end, "不是"));
    pred.tail.push_back(Inserted("吗"));
    return end - j;
  }
  return 0;
}

std::size_t CSentenceTranslator::ExplanatoryNo(std::size_t j) const {
  // 行くんだ, 知らないんです, 好きなのだ: the speaker explains; Chinese
  // says it without a word. Not の of a noun phrase (読むのが好き).
  if (!(Is(j, Kind::kDependent) && (T(j).surface == "ん" || T(j).surface == "の")) || j == 0)
    return 0;
  if (!IsPredicateWord(j - 1)) return 0;
  std::size_t k = j + 1;
  bool copula = Is(k, Kind::kAux) && (T(k).base == "だ" || T(k).base == "です");
  // なら after の is the conditional form of the copula, and the clause is then a condition, not an
  // explanation.
  if (copula && T(k).cform == "仮定形") return 0;  // 行くのなら: a condition
  bool ends = k >= t_.size() || Is(k, Kind::kPeriod) || Is(k, Kind::kFinal) || SurfaceIs(k, "？");
  bool janai = SurfaceIs(k, "じゃ") && Is(k + 1, Kind::kAux) && T(k + 1).base == "ない";
  // At most の or ん itself is skipped. The copula stays for later rules, and so does じゃない, which
  // SpokenContraction recognises by looking back past the ん.
  return copula || ends || janai ? 1 : 0;
}

std::size_t CSentenceTranslator::Appearance(std::size_t j, Predicate& pred) const {
  if (j == 0 || j >= t_.size()) return 0;
  const Token& t = T(j);
  if (t.kind == Kind::kSuffix && t.surface == "そう") {
    // そう counts as appearance only after the stem of a verb or adjective; any other そう suffix ends
    // in the return of 0 below.
    if (Is(j - 1, Kind::kVerb) && T(j - 1).cform == "連用形") {
      // 忘れそうになった → 差点忘了: it nearly happened.
      if (SurfaceIs(j + 1, "に") && BaseIs(j + 2, "なる")) {
        // Covers そう, に and the form of なる; a た after it is not taken.
        pred.prefix.insert(pred.prefix.begin(), Span(j, j + 3, "差点"));
        return 3;
      }
      pred.prefix.insert(pred.prefix.begin(), Function(j, "好像要"));  // 泣きそう → 好像要哭
      return 1;
    }
    if (Is(j - 1, Kind::kAdj) && T(j - 1).cform == "ガル接続") {
      // 看起来 goes to the very front and 很 to the end of the prefixes, so that 很 stands directly
      // before the adjective.
      pred.prefix.insert(pred.prefix.begin(), Function(j, "看起来"));  // 重そう → 看起来很重
      pred.prefix.push_back(Inserted("很"));
      return 1;
    }
    return 0;
  }
  // 元気がないみたい, 来るらしい → 好像
  if ((t.kind == Kind::kDependent && t.surface == "みたい") ||
      (t.kind == Kind::kAux && t.base == "らしい")) {
    pred.prefix.insert(pred.prefix.begin(), Function(j, "好像"));
    return 1;
  }
  return 0;
}

// Returns the index after the final particles, not a count. Without particles that is j itself.
std::size_t CSentenceTranslator::SentenceEnding(std::size_t j, Predicate& pred) const {
  std::string endings;
  int b = T(j).b, e = b;
  while (Is(j, Kind::kFinal)) {
    endings += T(j).surface;
    e = T(j).e;
    ++j;
  }
  // Placed before the early return, so it also applies to an adjective with a question mark and no
  // particle.
  if (pred.adjective && (SurfaceIs(j, "？") || SurfaceIs(j, "?"))) pred.bare = false;
  if (endings.empty()) return j;
  Piece piece{"", b, e};
  // A filled tail blocks 吧 and 啊, so a question does not get a second closing word; 来着 is added
  // regardless.
  bool asksAlready = !pred.tail.empty();
  if (endings.find("っけ") != std::string::npos) {
    piece.zh = "来着";  // 何時だっけ → 几点来着
  } else if (endings == "よね" && !asksAlready) {
    piece.zh = "吧";  // 行くよね → 会去吧: asking the listener to agree
  } else if ((endings == "ね" || endings == "よね") && pred.adjective && !pred.negative &&
             !pred.attributive && !asksAlready) {
    pred.exclaims = true;  // すごいね → 真厉害啊
    piece.zh = "啊";
  }
  // Other particles, such as よ alone, are still passed over but add no Chinese.
  if (!piece.zh.empty()) pred.tail.push_back(piece);
  return j;
}

// Rewrites the closing word for a speaker who wonders: 呢 if the sentence has a question word, 吧 if
// not. どこかな takes 呢, 来るかな takes 吧.
void CSentenceTranslator::Wondering(std::size_t j, Predicate& pred) const {
  static const std::string_view kAsking[] = {
      "何",   "なに", "なん",   "誰",     "だれ", "どこ",     "いつ",   "どう",
      "どれ", "どの", "どちら", "どっち", "なぜ", "どうして", "いくら", "何時"};
  bool word = false;
  // Searches back from j to the last full stop, so a question word of an earlier sentence has no
  // effect.
  for (std::size_t k = j; k > 0 && !Is(k - 1, Kind::kPeriod); --k)
    if (std::find(std::begin(kAsking), std::end(kAsking), T(k - 1).surface) != std::end(kAsking))
      word = true;
  for (Piece& p : pred.tail) {
    if (p.zh == "吗" || p.zh == "吧" || (p.zh.empty() && p.b == T(j).b)) {
      p.zh = word ? "呢" : "吧";
      // The piece is stretched over the token after j too, so that token has to exist. Only the
      // first fitting piece is changed.
      p.e = T(j + 1).e;
      return;
    }
  }
}

bool CSentenceTranslator::HeardSaid(std::size_t& j, Predicate& pred, Pieces& clause) {
  // 彼、来ないって。 → 听说他不来.
  if (!(SurfaceIs(j, "って") && T(j).pos1 == "格助詞")) return false;
  std::size_t end = j + 1;
  while (Is(end, Kind::kFinal)) ++end;
  // って must close the sentence. With a verb after it, as in って言う, it quotes and is refused.
  if (!(end >= t_.size() || Is(end, Kind::kPeriod) || SurfaceIs(end, "！"))) return false;
  // Pushed before EmitClause writes the rest, so that 听说 opens the clause although って is spoken
  // last.
  clause.push_back(Span(j, end, "听说"));
  EmitClause(args_, pred, clause);
  j = end;
  return true;
}

// The clause before て has to be in out_ already, since the opening is inserted there at
// clauseStart_.
bool CSentenceTranslator::ThanksOrApology(std::size_t& j) {
  // 手伝ってくれてありがとう → 谢谢你帮忙; 遅くなってごめん → 对不起，来晚了.
  if (!(Is(j, Kind::kConjParticle) && (T(j).surface == "て" || T(j).surface == "で"))) return false;
  std::size_t k = Is(j + 1, Kind::kComma) ? j + 2 : j + 1;
  const char* opening = nullptr;
  if (SurfaceIs(k, "ありがとう")) {
    opening = BaseIs(k + 1, "ござる") ? "谢谢您" : "谢谢你";
  } else if (SurfaceIs(k, "ごめん") || SurfaceIs(k, "ごめんなさい") || SurfaceIs(k, "すみません") ||
             SurfaceIs(k, "すいません")) {
    // The apology brings its own comma because it stands apart from its reason; the thanks runs
    // straight on into the clause.
    opening = "对不起，";
  } else {
    return false;
  }
  std::size_t end = k + 1;
  while (end < t_.size() &&
         (BaseIs(end, "ござる") ||
          (Is(end, Kind::kAux) && (T(end).base == "ます" || T(end).base == "た"))))
    ++end;
  while (Is(end, Kind::kFinal)) ++end;
  // The bound keeps the insertion inside out_ should clauseStart_ lie beyond its end.
  out_.insert(out_.begin() + std::min(clauseStart_, out_.size()), Span(k, end, opening));
  j = end;
  return true;
}

// Not a pure test: on success the first 吧 has been removed from the tail.
bool CSentenceTranslator::IsIntention(Predicate& pred) {
  // 行こうと思う → 打算去: the 吧 of the volitional goes.
  auto volitional =
      std::find_if(pred.tail.begin(), pred.tail.end(), [](const Piece& p) { return p.zh == "吧"; });
  if (volitional == pred.tail.end()) return false;
  pred.tail.erase(volitional);
  return true;
}

std::size_t CSentenceTranslator::AdviceThought(std::size_t j) const {
  if (!(SurfaceIs(j, "と") && T(j).pos1 == "格助詞" && BaseIs(j + 1, "思う"))) return 0;
  for (const Arg& a : args_)
    if (a.role == Role::kTopic) return 0;  // the thinker is named: 彼は…と思う
  std::size_t k = j + 2;
  // Takes the whole ending of 思う along. と, 思い, ます give a return of 3.
  while (k < t_.size() && (Is(k, Kind::kAux) || Is(k, Kind::kVerbAux) || Is(k, Kind::kFinal) ||
                           (Is(k, Kind::kConjParticle) && T(k).surface == "て")))
    ++k;
  return k - j;
}

// Makes the topic of an existence clause its subject, as in 時間はある. An explicit subject, or a place
// outside a question, leaves the arguments untouched.
void CSentenceTranslator::TopicOfExistence(std::vector<Arg>& args, const Predicate& pred) const {
  if (!pred.exists || pred.copula || pred.attributive) return;
  bool question = !pred.tail.empty() && pred.tail[0].zh == "吗";
  bool place = false;
  for (const Arg& a : args) {
    if (a.role == Role::kSubject) return;
    if (a.role == Role::kDative && !a.timeLike) place = true;
  }
  // 本は机の上にある: the thing is at the place (书在桌子上), unless asked for.
  if (place && !question) return;
  // Goes from the back, so the topic nearest the predicate is judged, and no other one is tried
  // after it. People, an "also" topic and, outside questions, times stay topics.
  for (auto it = args.rbegin(); it != args.rend(); ++it) {
    if (it->role != Role::kTopic) continue;
    if (it->person || (it->timeLike && !question) || it->also || it->np.empty()) return;
    it->role = Role::kSubject;
    return;
  }
}

void CSentenceTranslator::PersonIsThere(std::vector<Arg>& args, Predicate& pred) const {
  if (!pred.exists || pred.attributive || pred.core.size() != 1 || pred.core[0].b < 0 ||
      T(IndexAt(pred.core[0].b)).base != "いる")
    return;
  Arg* topic = nullptr;
  for (Arg& a : args) {
    if (a.role == Role::kSubject || a.role == Role::kDative || a.role == Role::kPlace) return;
    if (a.role == Role::kTopic) topic = &a;
  }
  if (!topic || topic->np.empty() || topic->np.back().b < 0) return;
  // A name (田中さん, 健太君) or a pronoun of a person: 兄弟はいますか asks
  // whether there are any (有兄弟吗), the rule of existence.
  static const std::string_view kTitles[] = {"さん", "君", "くん", "ちゃん", "様", "さま"};
  const std::size_t last = IndexAt(topic->np.back().b);
  const bool titled = Is(last, Kind::kSuffix) && std::find(std::begin(kTitles), std::end(kTitles),
                                                           T(last).surface) != std::end(kTitles);
  const bool named =
      titled || T(last).pos1 == "固有名詞" || (Is(last, Kind::kPronoun) && topic->person);
  if (!named) return;
  topic->person = true;  // the one who is there, not what there is
  Piece& c = pred.core[0];
  if (c.zh == "有") c.zh = "在";
  if (c.zh == "没有") c.zh = "不在";
  for (Piece& p : pred.prefix)
    if (p.zh == "没") p.zh = "不";  // 他现在不在
}

bool CSentenceTranslator::AsksPerson(Predicate& pred) {
  // The core must be a single piece, as its text is replaced whole. 聞く also means "hear", so a
  // true result has changed the predicate to "ask".
  if (!(pred.plain == "聞く" || pred.plain == "尋ねる" || pred.plain == "訊く") ||
      pred.core.size() != 1)
    return false;
  pred.core[0].zh = "问";
  pred.core[0].copy = false;
  return true;
}

void CSentenceTranslator::AdverbAfterSubject(std::vector<Arg>& args, const Predicate& pred) const {
  static const std::string_view kAfterSubject[] = {
      "还", "已经", "总是", "一直", "经常", "常常", "马上", "刚",   "才",   "又",  "再",
      "也", "都",   "就",   "还是", "终于", "先",   "一定", "稍微", "很快", "好好"};
  const LexiconEntry* e = pred.entry;
  // Written as k + 1 so that an empty list ends the loop at once; size() - 1 would wrap around.
  for (std::size_t k = 0; k + 1 < args.size(); ++k) {
    const Arg& adverb = args[k];
    if (!(adverb.role == Role::kFree && adverb.np.size() == 1 && adverb.np[0].b >= 0 &&
          Is(IndexAt(adverb.np[0].b), Kind::kAdverb) &&
          std::find(std::begin(kAfterSubject), std::end(kAfterSubject), adverb.np[0].zh) !=
              std::end(kAfterSubject)))
      continue;
    const Arg& next = args[k + 1];
    // a subject that follows the verb (まだ時間がある → 还有时间) leaves the
    // adverb before the verb where it stands
    bool before =
        next.role == Role::kTopic || (next.role == Role::kSubject && !pred.exists &&
                                      !pred.passive && !pred.can && !(e && (e->obj || e->subj)));
    // The first adverb of the list settles the matter: it is swapped or left, and later ones are
    // not tried. もう彼は turns 已经, 他 into 他, 已经.
    if (!before || next.timeLike) return;
    std::swap(args[k], args[k + 1]);
    return;
  }
}

void CSentenceTranslator::BriefOrSlight(std::vector<Arg>& args, Predicate& pred) const {
  // Verbs of a state one is in: ちょっと疲れた → 有点累了, not 累了一下.
  static const std::string_view kStates[] = {"疲れる", "困る", "驚く", "迷う", "酔う", "遅れる"};
  const bool state =
      std::find(std::begin(kStates), std::end(kStates), pred.plain) != std::end(kStates);
  for (auto it = args.begin(); it != args.end(); ++it) {
    const bool more = IsFreeWord(*it, "もう少し");  // もう少し待って → 再等一下
    if (!IsFreeWord(*it, "ちょっと") && !IsFreeWord(*it, "少し") && !more) continue;
    const bool little = !IsFreeWord(*it, "ちょっと");
    // A word another rule has given its sense already (もう少しで → 差点,
    // 少しずつ → 逐渐): only the lexicon's word is read again here.
    const std::string_view plainWord = more ? "稍微" : little ? "一点" : "一下";
    if (it->np[0].zh != plainWord) return;
    if (!more && !little && pred.copula && !pred.core.empty() && pred.core[0].zh == "在") {
      it->np[0].zh.clear();  // 今ちょっと電車の中だ: it only softens the saying
      return;
    }
    // もうちょっと, もう少し: "a little more", 再 before the predicate.
    bool again = more;
    if (!more && it != args.begin() && IsFreeWord(*(it - 1), "もう")) {
      (it - 1)->np[0].zh = "再";
      again = true;
    }
    if (more) it->np[0].zh = "再";
    const bool act = !pred.exists && !pred.negative && !pred.core.empty();
    // もう少しゆっくり話して → 请稍微慢慢地说: the amount is the adverb's.
    const bool beforeAdverb = it + 1 != args.end() && (it + 1)->role == Role::kFree &&
                              !(it + 1)->np.empty() && (it + 1)->np[0].b >= 0 &&
                              Is(IndexAt((it + 1)->np[0].b), Kind::kAdverb);
    if (beforeAdverb) again = false;
    // 少し休もう, 少し待ってください → 休息一下吧, 请等一下: a little of an act
    // asked for or proposed; 少し溶ける → 稍微溶解.
    bool asked = false;
    for (const Piece& p : pred.prefix)
      if (p.zh == "请" || p.zh == "可以") asked = true;
    for (const Piece& p : pred.tail)
      if (p.zh == "吧") asked = true;
    if (again && pred.adjective && !pred.negative) {
      // もう少し大きい → 再大一点
      Piece bit = more ? Inserted("一点") : it->np[0];
      bit.zh = "一点";
      pred.suffix.push_back(std::move(bit));
      if (!more) args.erase(it);
    } else if (again && act && !pred.adjective && !pred.copula) {
      Piece brief = more ? Inserted("一下") : it->np[0];
      brief.zh = "一下";
      pred.suffix.push_back(std::move(brief));
      if (!more) args.erase(it);
    } else if (more) {
      it->np[0].zh = "稍微";
    } else if (little && pred.exists) {
      // 時間が少しある → 有一点时间: the lexicon's 一点 as it stands.
    } else if (little && act && !pred.adjective && !pred.copula && !asked) {
      it->np[0].zh = "稍微";
    } else if (pred.adjective || pred.copula || (state && !pred.attributive)) {
      it->np[0].zh = "有点";
    } else if (pred.exists && !pred.negative && pred.core.size() == 1 && pred.core[0].zh == "有") {
      // ちょっと用事がある → 有点事
      pred.core[0].zh = "有点";
      args.erase(it);
    } else if (act && !pred.attributive) {
      Piece brief = it->np[0];
      brief.zh = "一下";
      pred.suffix.push_back(std::move(brief));
      args.erase(it);
    }
    return;
  }
}

void CSentenceTranslator::TimeToDo(std::vector<Arg>& args, Predicate& pred) const {
  for (Arg& a : args) {
    if (!IsFreeWord(a, "そろそろ")) continue;
    // そろそろ寝なきゃ → 差不多该睡了, そろそろ帰ろう → 差不多该回去了吧: it is
    // about time; そろそろ始まる stays 快要 (it is about to).
    auto must = std::find_if(pred.prefix.begin(), pred.prefix.end(),
                             [](const Piece& p) { return p.zh == "得"; });
    const bool proposed = std::any_of(pred.tail.begin(), pred.tail.end(),
                                      [](const Piece& p) { return p.zh == "吧"; });
    if (must != pred.prefix.end()) {
      must->zh = "该";
      a.np[0].zh = "差不多";
    } else if (proposed) {
      a.np[0].zh = "差不多该";
    }
    return;
  }
}

void CSentenceTranslator::NounAndVerb(std::vector<Arg>& args, Predicate& pred) const {
  // A noun and a verb that Chinese says as one word, or with a verb of its
  // own: 熱がある → 发烧, 風邪をひく → 感冒, 薬を飲む → 吃药, 電話に出る → 接电话.
  struct Idiom {
    std::string_view noun;  // as written, or after お
    Role role;
    std::string_view verb;  // the verb's dictionary form
    const char* chinese;
    bool keepsNoun;  // the noun stays as the new verb's object
  };
  static const Idiom kIdioms[] = {
      {"熱", Role::kSubject, "ある", "发烧", false},
      {"熱", Role::kSubject, "出る", "发烧", false},
      {"熱", Role::kObject, "出す", "发烧", false},
      {"咳", Role::kSubject, "出る", "咳嗽", false},
      {"鼻水", Role::kSubject, "出る", "流鼻涕", false},
      {"風邪", Role::kObject, "ひく", "感冒", false},
      {"風邪", Role::kObject, "引く", "感冒", false},
      {"薬", Role::kObject, "飲む", "吃", true},
      {"薬", Role::kObject, "出す", "开", true},
      {"電話", Role::kDative, "出る", "接电话", false},
      {"電話", Role::kObject, "かける", "打电话", false},
      {"風呂", Role::kDative, "入る", "洗澡", false},
      {"シャワー", Role::kObject, "浴びる", "洗澡", false},
      {"傘", Role::kObject, "さす", "打伞", false},
      {"歯", Role::kObject, "磨く", "刷牙", false},
      {"顔", Role::kObject, "洗う", "洗脸", false},
      {"夢", Role::kObject, "見る", "做梦", false},
      {"嘘", Role::kObject, "つく", "说谎", false},
      {"汗", Role::kObject, "かく", "出汗", false},
  };
  if (pred.core.size() != 1 || pred.core[0].b < 0 || !pred.coreAfter.empty() ||
      (pred.exists && pred.negative))
    return;
  const Token& verb = T(IndexAt(pred.core[0].b));
  if (verb.kind != Kind::kVerb) return;
  for (auto it = args.begin(); it != args.end(); ++it) {
    // the head noun: この薬 → 薬
    if (it->np.empty() || it->np.back().b < 0) continue;
    std::string_view noun = text_.substr(it->np.back().b, it->np.back().e - it->np.back().b);
    if (noun.rfind("お", 0) == 0) noun.remove_prefix(std::string_view("お").size());
    for (const Idiom& idiom : kIdioms) {
      if (idiom.noun != noun || idiom.role != it->role || idiom.verb != verb.base) continue;
      pred.core[0].zh = idiom.chinese;
      pred.core[0].copy = false;
      pred.entry = nullptr;
      pred.exists = false;
      if (!idiom.keepsNoun) args.erase(it);
      return;
    }
  }
}

bool CSentenceTranslator::EndsWithCount(const Arg& a) const {
  if (a.np.empty() || a.np.back().b < 0) return false;
  std::size_t last = IndexAt(a.np.back().b);
  // 十年前の半分: a noun after the count makes it a time, cut from its phrase
  if (last >= t_.size() || IsNounKind(T(last + 1).kind)) return false;
  // A counter such as 人 in 三人 counts only with a number directly before it.
  if (Is(last, Kind::kSuffix)) return last > 0 && Is(last - 1, Kind::kNumber);
  const LexiconEntry* e = Entry(last);
  return e && e->count;  // 二つ
}

bool CSentenceTranslator::OrSomething(std::size_t j) const {
  // ご飯でも食べに行こう → 去吃个饭吧: でも of a suggestion, not "even at".
  // The analyser gives でも or で + も.
  std::size_t v = SurfaceIs(j, "でも")                           ? j + 1
                  : SurfaceIs(j, "で") && SurfaceIs(j + 1, "も") ? j + 2
                                                                 : 0;
  // v is the index of the verb after でも, with 0 for no でも. 映画でも見に行こう fits: the stem 見, then に,
  // then 行く.
  return v > 0 && Is(v, Kind::kVerb) && T(v).cform == "連用形" && SurfaceIs(v + 1, "に") &&
         (BaseIs(v + 2, "行く") || BaseIs(v + 2, "来る"));
}

std::size_t CSentenceTranslator::IntendedMovement(std::size_t j, Predicate& going) const {
  if (!(SurfaceIs(j, "つもり") && Is(j, Kind::kDependent))) return j;
  std::size_t end = j + 1;
  while (Is(end, Kind::kAux) && (T(end).base == "だ" || T(end).base == "です")) ++end;
  // つもりはない, つもりじゃない: no intention, left to the clause rules.
  if (!(end >= t_.size() || Is(end, Kind::kPeriod) || Is(end, Kind::kFinal) ||
        Is(end, Kind::kComma) || SurfaceIs(end, "？") || SurfaceIs(end, "?")))
    return j;
  going.prefix.insert(going.prefix.begin(), Span(j, end, "打算"));
  return end;
}

bool CSentenceTranslator::DegreeWord() {
  // すごくおいしい → 非常好吃: the degree, then the predicate without 很.
  const std::size_t i = i_;
  static const std::string_view kDegree[] = {"すごく", "すっごく", "ひどく", "とっても"};
  // The surface decides, as the word is still tagged an adjective. Before a noun or a particle it
  // is refused and keeps its ordinary reading.
  if (!Is(i, Kind::kAdj) ||
      std::find(std::begin(kDegree), std::end(kDegree), T(i).surface) == std::end(kDegree) ||
      !(Is(i + 1, Kind::kAdj) || Is(i + 1, Kind::kAdjNoun) || Is(i + 1, Kind::kVerb)))
    return false;
  Arg a = FreeArgument();
  a.np.push_back(WordOf(i));
  args_.push_back(std::move(a));
  i_ = i + 1;
  return true;
}

}  // namespace tavo_engine
