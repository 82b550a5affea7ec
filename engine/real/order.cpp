#include <algorithm>

#include "engine/real/sentence.h"

// The ordering half of the sentence translator: a clause's arguments and its
// predicate in Chinese order, with the prepositions their particles call for.

namespace tavo_engine {

void CSentenceTranslator::FlushArgs(std::vector<Arg>& args, Pieces& out) {
  for (Arg& a : args) {
    if (a.particle.b >= 0 && !a.particle.zh.empty()) out.push_back(a.particle);
    out.insert(out.end(), a.np.begin(), a.np.end());
  }
  args.clear();
}

void CSentenceTranslator::ProgressiveWithPlace(bool hasPlace, bool habitual,
                                               Predicate& pred) const {
  // 庭で遊んでいる → 在院子玩: the place's 在 says the action goes on; 毎日
  // 勉強している → 每天学习: a habit is no action going on.
  if (!hasPlace && !habitual) return;
  pred.prefix.erase(std::remove_if(pred.prefix.begin(), pred.prefix.end(),
                                   [](const Piece& p) { return p.zh == "正在"; }),
                    pred.prefix.end());
  if (habitual)
    pred.suffix.erase(std::remove_if(pred.suffix.begin(), pred.suffix.end(),
                                     [](const Piece& p) { return p.zh == "着"; }),
                      pred.suffix.end());
}

bool CSentenceTranslator::ActionComesAbout(const Arg& a, Predicate& pred) const {
  // 試合は中止になった → 比赛取消了: an action noun with になる is the
  // action, which came about.
  if (!(a.np.size() == 1 && a.np[0].b >= 0 && !pred.core.empty() && pred.core[0].b >= 0 &&
        T(IndexAt(pred.core[0].b)).base == "なる" &&
        T(IndexAt(a.np[0].b)).kind == Kind::kSahenNoun))
    return false;
  pred.core[0].zh = a.np[0].zh;
  pred.core[0].copy = a.np[0].copy;
  pred.core[0].b = a.np[0].b;
  return true;
}

bool CSentenceTranslator::ExtentOfComparison(const Arg& a, Predicate& pred, Pieces& pre) const {
  // 私ほど上手ではない → 没有我那么擅长: a quality with its object as well.
  if (!a.extent || !pred.negative ||
      !(pred.adjective || pred.copula || (pred.entry && pred.entry->obj)))
    return false;
  auto negation = std::find_if(pred.prefix.begin(), pred.prefix.end(),
                               [](const Piece& p) { return p.zh == "不" || p.zh == "没"; });
  if (negation == pred.prefix.end()) return false;
  Piece none = *negation;
  none.zh = "没有";
  pred.prefix.erase(negation);
  pre.push_back(none);
  pre.insert(pre.end(), a.np.begin(), a.np.end());
  pre.push_back(Inserted("那么"));
  return true;
}

void CSentenceTranslator::PassiveOfTopic(const std::vector<Arg>& args, Predicate& pred) const {
  if (!pred.pastPassive || pred.attributive || pred.core.empty()) return;
  bool topic = false;
  for (const Arg& a : args) {
    if (a.role == Role::kBy || (a.role == Role::kDative && a.person) || a.role == Role::kObject ||
        a.role == Role::kSubject)
      return;  // an agent or another participant: the active reading stays
    if (a.role == Role::kTopic && !a.person) topic = true;
  }
  if (topic) pred.prefix.push_back(Inserted("被"));
}

bool CSentenceTranslator::IsPercentage(const Arg& a) const {
  // 5%, ５％: a share written in digits and a percent sign (one word).
  if (a.np.empty() || a.np.back().b < 0) return false;
  std::string_view s = text_.substr(a.np.back().b, a.np.back().e - a.np.back().b);
  auto ends = [&](std::string_view tail) {
    return s.size() > tail.size() && s.substr(s.size() - tail.size()) == tail;
  };
  return ends("%") || ends("％");
}

bool CSentenceTranslator::WithinMatter(const Arg& a) const {
  // 新しいバージョンでは → 在新版本中, 今回の選挙では → 在此次选举中: では
  // after an event or a thing of software is the sphere, not a place.
  if (!a.topicMarked || a.np.empty() || a.np.back().b < 0) return false;
  const std::size_t head = IndexAt(a.np.back().b);
  return Is(head, Kind::kSahenNoun) ||
         (Is(head, Kind::kNoun) && AllChars(T(head).surface, IsKatakana));
}

bool CSentenceTranslator::AddressingVerb(const Predicate& pred) const {
  // Verbs of asking and telling: their に-phrase (the person) and their
  // を-phrase (the thing) both follow them (呼吁国民节电, 要求政府说明).
  static const std::string_view kAddressing[] = {"呼びかける", "訴える", "求める",
                                                 "要請",       "要求",   "依頼"};
  if (pred.core.empty() || pred.core[0].b < 0) return false;
  std::string_view word = T(IndexAt(pred.core[0].b)).base;
  if (word == "*" || word.empty() || word == "する") word = T(IndexAt(pred.core[0].b)).surface;
  return std::find(std::begin(kAddressing), std::end(kAddressing), word) != std::end(kAddressing);
}

bool CSentenceTranslator::VariesWith(const Predicate& pred) const {
  // 大きさによって変わる → 因大小而变: what a thing differs or changes by.
  static const std::string_view kVarying[] = {"変わる", "異なる", "違う", "変化", "左右"};
  if (pred.passive || pred.core.empty() || pred.core[0].b < 0) return false;
  const Token& verb = T(IndexAt(pred.core[0].b));
  std::string_view word = verb.kind == Kind::kVerb ? verb.base : verb.surface;
  return std::find(std::begin(kVarying), std::end(kVarying), word) != std::end(kVarying);
}

bool CSentenceTranslator::IsEventOrChange(const Arg& a) const {
  // Weather, disasters, accidents and changes of amount: what they bring
  // about is their effect, not something done by means of them.
  static const std::string_view kEvents[] = {
      "雨",   "大雨", "雪",   "大雪", "台風", "地震", "津波", "事故", "故障", "停電",
      "災害", "火災", "円安", "円高", "減少", "増加", "不足", "低下", "上昇", "変化",
      "影響", "発見", "湿気", "感染", "不況", "渋滞", "工事", "混雑", "病気", "値上げ"};
  if (a.np.empty() || a.np.back().b < 0) return false;
  std::string_view head = T(IndexAt(a.np.back().b)).surface;
  return std::find(std::begin(kEvents), std::end(kEvents), head) != std::end(kEvents);
}

bool CSentenceTranslator::LocatingVerb(const Predicate& pred) {
  // Verbs that put someone or something at a place: its に-phrase follows
  // the verb with 在.
  static const std::string_view kLocating[] = {"座る", "立つ", "寝る", "横たわる"};
  return std::find(std::begin(kLocating), std::end(kLocating), pred.plain) != std::end(kLocating);
}

void CSentenceTranslator::EmitClause(std::vector<Arg>& args, Predicate& pred, Pieces& out) {
  Pieces pre, post, between;
  const Arg* object = nullptr;
  const Arg* goalAfter = nullptr;
  std::string goalPrep;
  bool also = false;
  const LexiconEntry* e = pred.entry;
  bool split = !pred.coreAfter.empty();
  std::size_t pleaseAt = std::string::npos;         // where 请 goes in pre
  std::size_t modalAt = std::string::npos;          // the first adverb or place phrase in pre
  std::size_t placeAt = std::string::npos;          // the 在 of a place phrase in pre
  std::size_t placeOrMannerAt = std::string::npos;  // the first place or manner phrase in pre
  bool agentNamed = false, hasObject = false, hasTopic = false, hasDativePerson = false;
  PersonIsThere(args, pred);
  NounAndVerb(args, pred);
  // このボタンだけを押してください → 请只按这个按钮: 只 after 请, before the rest.
  for (Arg& a : args) {
    if (a.only.zh.empty()) continue;
    const bool please = !pred.prefix.empty() && pred.prefix[0].zh == "请";
    pred.prefix.insert(pred.prefix.begin() + (please ? 1 : 0), a.only);
    a.only = Piece{};
  }
  TopicOfExistence(args, pred);
  MadeOf(args, pred);
  DistanceFrom(args, pred);
  ImpactGiven(args, pred);
  ReceivedAct(args, pred);
  BriefOrSlight(args, pred);
  TimeToDo(args, pred);
  AdverbAfterSubject(args, pred);
  // 管理者だけが実行できる → 只有管理员才能执行: the one alone who can stays
  // first, and can is 才能.
  bool onlyOne = false;
  for (const Arg& a : args)
    if ((a.role == Role::kTopic || a.role == Role::kSubject) && !a.np.empty() &&
        a.np[0].zh == "只有")
      onlyOne = true;
  if (onlyOne)
    for (Piece& p : pred.prefix)
      if (p.zh == "可以" || p.zh == "能") p.zh = "才能";
  for (const Arg& a : args) {
    if (a.role == Role::kTopic) hasTopic = true;
    if (a.role == Role::kBy || (a.role == Role::kDative && a.person)) agentNamed = true;
    if (a.role == Role::kObject) hasObject = true;
    if (a.role == Role::kDative && a.person) hasDativePerson = true;
  }
  bool hasSubject = false, hasThan = false;
  for (const Arg& a : args) {
    if (a.role == Role::kSubject) hasSubject = true;
    if (a.role == Role::kThan) hasThan = true;
  }
  // ここにいる, 駅の近くにある: without a が-phrase, いる/ある is 在 + place.
  bool locative = false;
  if (pred.exists && !hasSubject && pred.core.size() == 1 && pred.core[0].b >= 0) {
    // 電話番号に変更はございません → 电话号码没有变更: a place said before
    // the topic is where there is none of it, not where the topic is.
    bool placeFirst = false;
    for (const Arg& a : args) {
      if (a.role == Role::kTopic) break;
      if (a.role == Role::kDative && !a.timeLike) placeFirst = true;
    }
    for (const Arg& a : args)
      if (a.role == Role::kDative && !a.timeLike) locative = true;
    if (placeFirst && pred.negative &&
        std::any_of(args.begin(), args.end(), [](const Arg& a) { return a.role == Role::kTopic; }))
      locative = false;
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
        (before.role == Role::kSubject || before.role == Role::kObject) &&
        !AmountOfChange(a, pred)) {
      if (!before.np.empty() && before.np.back().b >= 0) {
        const Piece& noun = before.np.back();
        MeasureOfCounted(a.np.back(), text_.substr(noun.b, noun.e - noun.b));
      }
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
        if (!a.np.empty() && a.np[0].zh == "只有") postVerb = false;
        // 問題はありません → 没有问题: what there is none of follows 没有.
        if (a.role == Role::kTopic && pred.exists && pred.negative && !locative && !a.person &&
            !hasSubject && pred.core.size() == 1 && pred.core[0].zh == "没有")
          postVerb = true;
        break;
      case Role::kObject:
        if (pred.causative && a.person && !hasDativePerson) {
          prep.zh = "让";  // 子供を遊ばせる → 让孩子玩
        } else if (e && e->path) {
          prep.zh = "在";  // 公園を散歩する → 在公园散步
        } else {
          postVerb = true;
        }
        break;
      case Role::kDative:
        if (ActionComesAbout(a, pred)) continue;
        if (a.timeLike && k + 1 == args.size() && !pred.core.empty() && pred.core[0].b >= 0 &&
            T(IndexAt(pred.core[0].b)).base == "なる") {
          pred.core[0].zh = "到";  // 夜になる → 到晚上, 来月になる → 到下个月
          postVerb = true;
          break;
        }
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
        if (VerbOfItsGoal(a, pred)) {
          postVerb = true;  // 免疫力の低下につながる → 导致免疫力下降
          break;
        }
        if ((a.timeLike && !AmountReached(a, pred)) || a.adverbial || (e && e->bare)) break;
        if (split) {
          between = a.np;
          continue;
        }
        if (locative) {
          postVerb = true;
        } else if (pred.exists) {
          // 机の上に本がある → 桌子上有书
        } else if (LocatingVerb(pred)) {
          postVerb = true;  // 窓のそばに座る → 坐在窗边
          prep.zh = "在";
          // 椅子に座っている → 坐在椅子: the place says the posture lasts.
          pred.suffix.erase(std::remove_if(pred.suffix.begin(), pred.suffix.end(),
                                           [](const Piece& p) { return p.zh == "着"; }),
                            pred.suffix.end());
        } else if (e && e->after) {
          postVerb = true;
        } else if (e && e->cheng) {
          postVerb = true;
          prep.zh = "成";
        } else if (e && e->wei) {
          postVerb = true;
          prep.zh = "为";
        } else if (e && e->to && a.person) {
          postVerb = true;  // 友達に送る → 送给朋友: a person receives, no place
          prep.zh = "给";
        } else if (e && e->to) {
          postVerb = true;
          prep.zh = "到";
        } else if (pred.passive && a.person) {
          prep.zh = "被";  // 先生に叱られる → 被老师
        } else if (pred.causative && a.person) {
          prep.zh = "让";  // 子供に野菜を食べさせる → 让孩子吃蔬菜
        } else if (a.person && AsksPerson(pred)) {
          postVerb = true;
        } else if ((e && e->give) || (a.person && !(e && e->dui))) {
          prep.zh = "给";
        } else if (e && e->dui) {
          prep.zh = "对";
        } else if (a.topicMarked) {
          // 処理には時間がかかる → 处理需要时间
        } else {
          prep.zh = "在";
        }
        break;
      case Role::kPlace:
        if (a.adverbial) break;  // 無料で → 免费
        if (a.duration) break;   // 約27日で一周する → 约27天绕一周: an amount
        prep.zh = a.ride ? "坐" : a.tool ? "用" : "在";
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
        // 心臓によって送られる → 由心脏输送 (the agent of a passive);
        // 分裂によって増える → 通过分裂增加 (a means).
        // 大雨により冠水した → 由于大雨: an event or a change is a cause.
        prep.zh = pred.passive         ? "由"
                  : VariesWith(pred)   ? "因"
                  : IsEventOrChange(a) ? "由于"
                                       : "通过";
        break;
      case Role::kAs:
        prep.zh = "作为";
        break;
      case Role::kBare:
        if (ExtentOfComparison(a, pred, pre)) continue;
        // 五分かかる → 需要五分钟: an amount follows a verb that takes one,
        // and the difference a comparison (去年より5%少ない → 比去年少5%).
        if (a.number && e && e->obj) postVerb = true;
        if (!hasObject && AmountOfChange(a, pred)) postVerb = true;
        if (hasThan && pred.adjective && (a.number || IsPercentage(a))) postVerb = true;
        // 二つ買った → 买了两个, 三回読んだ → 读了三次: how many, how often and
        // how long follow the verb.
        if (a.count && !hasObject && !pred.exists && !pred.copula && !pred.adjective &&
            !pred.core.empty() && pred.core[0].b >= 0 && Is(IndexAt(pred.core[0].b), Kind::kVerb) &&
            EndsWithCount(a))
          postVerb = true;
        break;
      case Role::kFree:
        break;
    }
    if (a.also) also = true;
    // (a set phrase that begins with an adverb, 誠に勝手ながら, is none)
    bool adverb = a.role == Role::kFree && !a.np.empty() && a.np[0].b >= 0 &&
                  T(IndexAt(a.np[0].b)).kind == Kind::kAdverb &&
                  T(IndexAt(a.np[0].b)).e == a.np[0].e;
    bool leading = (a.role == Role::kFree && !adverb) || a.role == Role::kTopic ||
                   a.role == Role::kAbout || a.role == Role::kSubject || a.timeLike || a.adverbial;
    if (!postVerb && !leading && pleaseAt == std::string::npos) pleaseAt = pre.size();
    if (!postVerb && modalAt == std::string::npos &&
        ((!leading && (adverb || prep.zh == "在")) || (a.adverbial && !a.timeLike) || a.manner))
      modalAt = pre.size();
    if (!postVerb && placeOrMannerAt == std::string::npos &&
        ((!leading && prep.zh == "在") || a.manner))
      placeOrMannerAt = pre.size();
    Pieces& dst = postVerb ? post : pre;
    if (postVerb && a.role == Role::kObject) object = &a;
    if (postVerb && a.role != Role::kObject && a.role != Role::kSubject) {
      goalAfter = &a;
      goalPrep = prep.zh;
    }
    if (!postVerb && prep.zh == "在" && placeAt == std::string::npos) placeAt = pre.size();
    if (!prep.zh.empty()) dst.push_back(prep.b >= 0 ? prep : Inserted(prep.zh));
    dst.insert(dst.end(), a.np.begin(), a.np.end());
    if (a.role == Role::kBy && prep.zh == "因") dst.push_back(Inserted("而"));  // 因…而不同
    if (a.role == Role::kPlace && prep.zh == "在" && WithinMatter(a)) dst.push_back(Inserted("中"));
  }
  // The count merged into its noun above must not stay behind.
  if (object && goalAfter && goalAfter->role == Role::kDative && AddressingVerb(pred)) {
    // 国民に節電を呼びかける → 呼吁国民节电: the person addressed, then the thing.
    post.clear();
    post.insert(post.end(), goalAfter->np.begin(), goalAfter->np.end());
    post.insert(post.end(), object->np.begin(), object->np.end());
  } else if (object && goalAfter) {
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
  ProgressiveWithPlace(placeAt != std::string::npos, habitual, pred);
  PassiveOfTopic(args, pred);
  // 冬は寒い → 冬天很冷: a bare adjective predicate takes 很, unless an
  // adverb of degree (とても, 少し) stands before it or it is negated.
  bool degree = !args.empty() && args.back().role == Role::kFree && !args.back().np.empty() &&
                args.back().np.back().b >= 0 &&
                (T(IndexAt(args.back().np.back().b)).kind == Kind::kAdverb ||
                 T(IndexAt(args.back().np.back().b)).cform == "連用テ接続");
  // ラーメンが一番おいしい → 拉面最好吃: a word of degree that is a noun.
  static const std::string_view kDegreeWords[] = {"最",   "更", "非常", "有点", "稍微",
                                                  "比较", "挺", "太",   "特别"};
  if (!args.empty() && !args.back().np.empty() &&
      std::find(std::begin(kDegreeWords), std::end(kDegreeWords), args.back().np.back().zh) !=
          std::end(kDegreeWords))
    degree = true;
  if (!args.empty() && args.back().manner) degree = true;  // 像燃烧一样红
  for (const Arg& a : args)  // 彼は一番速い → 他最快: 一番 is a noun of degree
    if (a.np.size() == 1 && a.np[0].b >= 0 && T(IndexAt(a.np[0].b)).surface == "一番")
      degree = true;
  for (const Arg& a : args)
    if (a.role == Role::kThan ||
        (a.role == Role::kFree && !a.np.empty() && a.np[0].zh.rfind("比", 0) == 0))
      degree = true;  // この川はあの川より長い, 思ったより安い: no 很
  // 又暗又冷: the 又 of a chain of qualities says the degree.
  if (linkAdverb_ && std::string_view(linkAdverb_) == "又") degree = true;
  // 温度が高いほど速くなる → 温度越高就越快: 越 says the degree.
  if (linkAdverb_ && std::string_view(linkAdverb_) == "就越") degree = true;
  // 遠いですか → 远吗: a question of a quality takes no 很.
  if (!pred.tail.empty() && pred.tail[0].zh == "吗") degree = true;
  if (pred.adjective && pred.bare && !pred.negative && !degree && pred.prefix.empty() &&
      !pred.attributive && !(e && (e->obj || e->subj)) && pred.core.size() == 1 &&
      pred.core[0].zh.size() <= 6)
    pred.prefix.push_back(Inserted(pred.exclaims ? "真" : "很"));
  // ここに書いてください → 请在这里写: 请 goes before the first phrase of
  // place or manner, after topics, times and clauses of time.
  // 可以慢慢来, 别在这里吸烟: the modal words of speech go before an adverb
  // or a place phrase the same way; 将, 我们将 and 能否请您 of polite chains
  // where 请 goes; 差点 there too (差点从楼梯上摔下来).
  static const std::string_view kPolite[] = {"请", "将", "我们将", "能否请您", "差点"};
  const bool polite = !pred.prefix.empty() && std::find(std::begin(kPolite), std::end(kPolite),
                                                        pred.prefix[0].zh) != std::end(kPolite);
  // 能在这里玩, 只能在细胞里增殖, 能安全地玩: 能 before a place or a manner
  // (after an adverb: 终于能到达).
  static const std::string_view kAbility[] = {"能", "只能", "只"};
  const bool ability = !pred.prefix.empty() && std::find(std::begin(kAbility), std::end(kAbility),
                                                         pred.prefix[0].zh) != std::end(kAbility);
  const std::size_t opensAt = polite ? pleaseAt : ability ? placeOrMannerAt : modalAt;
  if (!pred.prefix.empty() && (polite || ability || OpensVerbPhrase(pred.prefix[0].zh)) &&
      opensAt < pre.size()) {
    pre.insert(pre.begin() + opensAt, pred.prefix[0]);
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
  if (linkAdverb_ && !pred.attributive) {
    // 即使下雨，也去; 如果下雨，就在家看: the main clause after 〜ても, 〜ば,
    // 〜と, before its phrases of place and manner; no 就 before a request
    // or a question.
    bool request =
        (!pred.prefix.empty() && (pred.prefix[0].zh == "请" || pred.prefix[0].zh == "能否请您")) ||
        (!pred.tail.empty() && pred.tail[0].zh == "吗");
    std::string_view link = linkAdverb_;
    if (link == "越") TheMoreOfMain(pred);
    if (!also && !(link == "就" && request))
      out.insert(out.begin() + std::min(lastPredicateStart_, out.size()), Inserted(linkAdverb_));
    linkAdverb_ = nullptr;
  }
  out.insert(out.end(), pred.prefix.begin(), pred.prefix.end());
  if (pred.copula) {
    out.insert(out.end(), pred.core.begin(), pred.core.end());
    out.insert(out.end(), pred.complement.begin(), pred.complement.end());
    out.insert(out.end(), post.begin(), post.end());
  } else {
    // 会う without its に-phrase: 见面, not 跟见面.
    if (split && between.empty() && pred.core.size() == 1) pred.core[0].zh.clear();
    out.insert(out.end(), pred.core.begin(), pred.core.end());
    out.insert(out.end(), between.begin(), between.end());
    out.insert(out.end(), pred.coreAfter.begin(), pred.coreAfter.end());
    // 駅まで歩いた → 走到了车站, 中国語に翻訳した → 翻译成了中文: 了 after the
    // complement 到 or 成 that joins the verb.
    bool joined =
        !post.empty() &&
        (post[0].zh == "到" || post[0].zh == "成" || post[0].zh == "为" || post[0].zh == "给") &&
        !pred.suffix.empty() && pred.suffix[0].zh == "了";
    if (joined) out.push_back(post[0]);
    // 出去了, but 走到车站去: 去 and 来 after the verb's goal, when it has one.
    // 变得热闹了, 设为有效了: the change is complete with the quality it reaches.
    const bool becomes = !post.empty() && pred.core.size() == 1 &&
                         (pred.core[0].zh == "变得" || pred.core[0].zh == "设为");
    bool afterGoal = !post.empty() && (!pred.direction.empty() || becomes);  // 回家来了
    if (!afterGoal) out.insert(out.end(), pred.direction.begin(), pred.direction.end());
    if (!afterGoal) out.insert(out.end(), pred.suffix.begin(), pred.suffix.end());
    out.insert(out.end(), post.begin() + (joined ? 1 : 0), post.end());
    if (afterGoal) out.insert(out.end(), pred.direction.begin(), pred.direction.end());
    if (afterGoal) out.insert(out.end(), pred.suffix.begin(), pred.suffix.end());
  }
  // 何を食べたいですか → 想吃什么？: a question word asks already, no 吗.
  auto asks = [&](const Pieces& pieces) {
    for (const Piece& p : pieces)
      if (AsksWithWord(p.zh)) return true;
    return false;
  };
  if (!pred.tail.empty() && pred.tail[0].zh == "吗") {
    question_ = true;
    if (asks(pre) || asks(post) || asks(pred.complement)) pred.tail.erase(pred.tail.begin());
  }
  out.insert(out.end(), pred.tail.begin(), pred.tail.end());
  args.clear();
}

Pieces CSentenceTranslator::RelativeClause(std::vector<Arg>& args, Predicate& pred, Piece aspect) {
  // A relative clause takes the arguments after the last topic.
  std::size_t from = args.size();
  // A word of manner (広く使う) is the clause's own.
  while (from > 0 && args[from - 1].role != Role::kTopic &&
         (args[from - 1].role != Role::kFree || args[from - 1].manner)) {
    --from;
    if (args[from].role == Role::kSubject) break;
  }
  std::vector<Arg> own(std::make_move_iterator(args.begin() + from),
                       std::make_move_iterator(args.end()));
  args.erase(args.begin() + from, args.end());
  pred.suffix.clear();  // 読んだ本 → 读的书
  if (!aspect.zh.empty()) pred.suffix.push_back(std::move(aspect));
  pred.attributive = true;
  Pieces rel;
  EmitClause(own, pred, rel);
  return rel;
}

}  // namespace tavo_engine
