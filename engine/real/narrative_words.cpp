#include <algorithm>
#include <string_view>

#include "engine/real/sentence.h"

// Word senses of narrative prose: verbs whose Chinese depends on the noun
// they go with (目を閉じる → 闭上眼睛, 氷が張る → 结冰), sound and manner words
// before their verb (とんとんと叩く → 咚咚地敲), the measure word a count
// takes from the noun it counts (鉛筆を三本 → 三支铅笔) and nouns whose
// Chinese depends on their neighbour (空が → 天空, 宿屋の主人 → 主人, 彼の言葉 →
// 他的话).

namespace tavo_engine {

namespace {

// A verb with a noun of its own, as one idiom of Chinese.
struct NounVerbSense {
  std::string_view noun;  // the noun as written (the last word of its phrase); "*声":
                          // any noun that ends in 声
  Role role;              // kObject (を), kSubject (が, は), kDative (に)
  std::string_view verb;  // the verb's dictionary form
  const char* zh;         // the verb's Chinese
  const char* nounZh;     // the noun's Chinese in the idiom: null keeps it, "" drops the noun
  bool follows = false;   // the が-phrase goes after the verb (音がする → 传来…声音)
  bool noAspect = false;  // no 了 (有…味道)
  bool posture = false;  // a posture kept: 着 in the て-form before the next act (歪着头，看)
  bool give = false;  // its に-phrase takes 给 before the verb (花に水をやる → 给花浇水)
};

constexpr Role kO = Role::kObject, kS = Role::kSubject, kD = Role::kDative;

const NounVerbSense kNounVerbSenses[] = {
    // the body and gestures
    {"目", kO, "閉じる", "闭上", nullptr},
    {"目", kO, "つぶる", "闭上", nullptr},
    {"口", kO, "閉じる", "闭上", nullptr},
    {"本", kO, "閉じる", "合上", nullptr},
    {"目", kO, "開ける", "睁开", "眼睛"},
    {"口", kO, "開ける", "张开", nullptr},
    {"目", kO, "そらす", "移开", "视线"},
    {"目", kO, "細める", "眯起", "眼睛"},
    {"目", kO, "伏せる", "垂下", "眼帘"},
    {"目", kO, "こする", "揉", "眼睛"},
    {"目", kO, "覚ます", "醒来", ""},
    {"目", kS, "覚める", "醒来", ""},
    {"腕", kO, "組む", "抱", "胳膊", false, false, true},
    {"眉", kO, "ひそめる", "皱起", "眉头"},
    {"眉", kO, "寄せる", "皱起", "眉头"},
    {"眉", kO, "しかめる", "皱起", "眉头"},
    {"顔", kO, "しかめる", "皱起", "眉头"},
    {"首", kO, "かしげる", "歪", "头", false, false, true},
    {"首", kO, "傾げる", "歪", "头", false, false, true},
    {"首", kO, "振る", "摇", "头"},
    {"頭", kO, "振る", "摇", "头"},
    {"頭", kO, "下げる", "低下", "头"},
    {"頭", kO, "かく", "挠", "头"},
    {"顔", kO, "上げる", "抬起", "头"},
    {"顔", kO, "伏せる", "低下", "头"},
    {"顔", kO, "背ける", "扭过", "脸"},
    {"顔", kO, "赤らめる", "红", "脸"},
    {"背", kO, "向ける", "转过", "身"},
    {"背筋", kO, "伸ばす", "挺直", "腰"},
    {"唇", kO, "かみしめる", "咬紧", "嘴唇"},
    {"唇", kO, "噛みしめる", "咬紧", "嘴唇"},
    {"唇", kO, "かむ", "咬", "嘴唇", false, false, true},
    {"唇", kO, "噛む", "咬", "嘴唇", false, false, true},
    {"歯", kO, "食いしばる", "咬紧", "牙关"},
    {"拳", kO, "握る", "握紧", "拳头"},
    {"手", kO, "握る", "握住", nullptr},
    {"腰", kO, "曲げる", "弯", "腰", false, false, true},
    {"腰", kO, "下ろす", "坐下", ""},
    {"肩", kO, "すくめる", "耸", "肩"},
    {"肩", kO, "落とす", "垂下", "肩膀"},
    {"体", kO, "丸める", "蜷缩起", "身子"},
    {"身", kO, "乗り出す", "探出", "身子"},
    {"息", kO, "切らす", "喘", "气", false, false, true},
    {"息", kO, "吸う", "吸", "一口气"},
    {"息", kO, "吐く", "呼出", "一口气"},
    {"息", kO, "呑む", "屏住", "呼吸"},
    {"息", kO, "のむ", "屏住", "呼吸"},
    {"息", kO, "殺す", "屏住", "呼吸"},
    {"ため息", kO, "つく", "叹", "气"},
    {"溜息", kO, "つく", "叹", "气"},
    {"溜め息", kO, "つく", "叹", "气"},
    {"寝返り", kO, "打つ", "翻", "身"},
    {"涙", kO, "浮かべる", "含", "泪水", false, false, true},
    {"涙", kO, "ぬぐう", "擦", "眼泪"},
    {"涙", kO, "拭う", "擦", "眼泪"},
    {"汗", kO, "ぬぐう", "擦", "汗"},
    {"汗", kO, "拭う", "擦", "汗"},
    {"汗", kO, "かく", "出", "汗"},
    {"歯", kO, "磨く", "刷", "牙"},
    {"髪", kO, "とかす", "梳", "头发"},
    {"髪", kO, "束ねる", "扎", "头发"},
    {"髪", kO, "結う", "扎", "头发"},
    {"爪", kO, "切る", "剪", "指甲"},
    {"腹", kO, "立てる", "生", "气"},
    {"腹", kS, "立つ", "生", "气"},
    {"腹", kS, "減る", "饿", "肚子"},
    {"お腹", kS, "空く", "饿", "肚子"},
    {"お腹", kS, "すく", "饿", "肚子"},
    {"喉", kS, "渇く", "渴", "口"},
    {"手", kD, "取る", "拿起", ""},
    {"耳", kD, "する", "听到", ""},
    {"目", kD, "する", "看到", ""},
    // the house, clothes and daily things
    {"傘", kO, "差す", "打", nullptr},
    {"傘", kO, "さす", "打", nullptr},
    {"眼鏡", kO, "かける", "戴", "眼镜"},
    {"めがね", kO, "かける", "戴", "眼镜"},
    {"鍵", kO, "かける", "上", "锁"},
    {"布団", kO, "敷く", "铺", "被褥"},
    {"火", kO, "つける", "点", "火"},
    {"家", kO, "出る", "出", "门"},
    {"風呂", kD, "入る", "洗澡", ""},
    {"眠り", kD, "つく", "入睡", ""},
    {"嘘", kO, "つく", "说", "谎"},
    {"凧", kO, "揚げる", "放", nullptr},
    {"凧", kO, "あげる", "放", nullptr},
    {"機", kO, "織る", "织", "布"},
    {"釣り", kO, "する", "钓", "鱼"},
    {"襟", kO, "立てる", "竖起", "领子"},
    {"影", kS, "動く", "晃动", nullptr},
    {"人影", kS, "動く", "晃动", nullptr},
    {"音", kO, "立てる", "发出", "声响"},
    {"言葉", kO, "失う", "说不出", "话"},
    {"袖", kO, "握る", "抓住", nullptr},
    {"耳", kO, "澄ます", "侧耳倾听", ""},
    {"耳", kO, "澄む", "侧耳倾听", ""},
    {"明かり", kS, "消える", "灭", "灯"},
    {"電気", kS, "消える", "灭", "灯"},
    {"灯", kS, "消える", "灭", nullptr},
    {"火", kS, "消える", "灭", nullptr},
    {"下", kO, "向く", "低下", "头"},
    {"帽子", kO, "取る", "摘下", nullptr},
    {"肩", kO, "たたく", "拍", nullptr},
    {"肩", kO, "叩く", "拍", nullptr},
    {"水", kO, "やる", "浇", nullptr, false, false, false, true},
    {"餌", kO, "やる", "喂", "食", false, false, false, true},
    {"えさ", kO, "やる", "喂", "食", false, false, false, true},
    {"列車", kS, "出る", "开走", nullptr},
    {"電車", kS, "出る", "开走", nullptr},
    {"汽車", kS, "出る", "开走", nullptr},
    {"バス", kS, "出る", "开走", nullptr},
    {"*木", kS, "立つ", "立", nullptr},
    {"柱", kS, "立つ", "立", nullptr},
    {"塔", kS, "立つ", "立", nullptr},
    {"看板", kS, "立つ", "立", nullptr},
    // weather and the time of day
    {"氷", kS, "張る", "结", nullptr, true},
    {"夜", kS, "明ける", "亮", "天"},
    {"梅雨", kS, "明ける", "结束", "梅雨季"},
    {"日", kS, "暮れる", "黑", "天"},
    {"日", kS, "沈む", "落山", "太阳"},
    {"日", kS, "昇る", "升起", "太阳"},
    {"夕日", kS, "沈む", "西下", "夕阳"},
    {"雨", kS, "上がる", "停", nullptr},
    {"稲光", kS, "走る", "划过", nullptr},
    {"稲妻", kS, "走る", "划过", nullptr},
    {"雲", kS, "流れる", "飘", nullptr},
    // what is heard and smelt
    {"音", kS, "する", "传来", nullptr, true},
    {"声", kS, "する", "传来", nullptr, true},
    {"物音", kS, "する", "传来", nullptr, true},
    {"足音", kS, "する", "传来", nullptr, true},
    {"におい", kS, "する", "闻到", nullptr, true},
    {"匂い", kS, "する", "闻到", nullptr, true},
    {"臭い", kS, "する", "闻到", nullptr, true},
    {"香り", kS, "する", "闻到", nullptr, true},
    {"味", kS, "する", "有", nullptr, true, true},
    {"*声", kS, "聞こえる", "传来", nullptr, true},
    {"*音", kS, "聞こえる", "传来", nullptr, true},
};

// The lexicon entries of a verb whose が-phrase follows it, and of one
// whose に-phrase takes 给.
const LexiconEntry& SubjectFollows() {
  static const LexiconEntry entry = [] {
    LexiconEntry e;
    e.subj = true;
    return e;
  }();
  return entry;
}
const LexiconEntry& GivenTo() {
  static const LexiconEntry entry = [] {
    LexiconEntry e;
    e.give = true;
    return e;
  }();
  return entry;
}

// A word of two equal halves of kana (とんとん, ことこと, ごろごろ).
bool IsReduplicated(std::string_view word) {
  if (word.size() < 6 || word.size() % 2 != 0) return false;
  std::string_view half = word.substr(0, word.size() / 2);
  return half == word.substr(word.size() / 2) &&
         AllChars(word, [](char32_t c) { return IsHiragana(c) || IsKatakana(c); });
}

// A sound or manner word whose Chinese depends on the verb it goes with.
struct MimeticSense {
  std::string_view word;
  std::string_view verbs[4];  // dictionary forms
  const char* zh;
};

const MimeticSense kMimeticSenses[] = {
    {"ごろごろ", {"鳴る", "響く", "とどろく"}, "隆隆地"},
    {"じっと", {"見る", "見つめる", "眺める", "見守る"}, "目不转睛地"},
    {"じっと", {"待つ", "聞く", "耳"}, "静静地"},
    {"ぼんやり", {}, "呆呆地"},  // before any verb, with its と
};

// Counters a noun's own measure word takes the place of (本 → 支 before
// 鉛筆, 棵 before 木).
constexpr std::string_view kGenericCounters[] = {"本", "匹", "軒", "頭", "羽", "枚", "個", "脚"};

}  // namespace

const char* ThingCounter(std::string_view counter) {
  static const std::pair<std::string_view, const char*> kThings[] = {
      {"本", "根"}, {"軒", "家"}, {"頭", "头"},   {"羽", "只"}, {"足", "双"}, {"粒", "粒"},
      {"通", "封"}, {"脚", "把"}, {"艘", "艘"},   {"隻", "艘"}, {"輪", "朵"}, {"束", "束"},
      {"缶", "罐"}, {"袋", "袋"}, {"切れ", "块"}, {"棟", "栋"},
  };
  for (auto [japanese, zh] : kThings)
    if (japanese == counter) return zh;
  return nullptr;
}

void CSentenceTranslator::VerbOfItsNoun(std::size_t verb, Predicate& pred) {
  if (!Is(verb, Kind::kVerb) || pred.core.size() != 1 || !pred.coreAfter.empty()) return;
  const std::string_view base = T(verb).base;
  for (auto it = args_.rbegin(); it != args_.rend(); ++it) {
    Arg& a = *it;
    const Role role = a.role == Role::kTopic ? Role::kSubject : a.role;
    if (a.np.empty() || a.np.back().b < 0 ||
        !(role == Role::kObject || role == Role::kSubject || role == Role::kDative))
      continue;
    const std::string_view noun = text_.substr(a.np.back().b, a.np.back().e - a.np.back().b);
    auto names = [noun](std::string_view of) {
      if (of.substr(0, 1) != "*") return of == noun;
      of.remove_prefix(1);
      return noun.size() >= of.size() && noun.substr(noun.size() - of.size()) == of;
    };
    const NounVerbSense* sense = nullptr;
    for (const NounVerbSense& s : kNounVerbSenses)
      if (s.role == role && s.verb == base && names(s.noun)) sense = &s;
    if (!sense) continue;
    pred.core[0].zh = sense->zh;
    pred.core[0].copy = false;
    // 聞こえてくる: the 来 of the movement is in 传来 already.
    constexpr std::string_view kLai = "来";
    const std::string& zh = pred.core[0].zh;
    if (zh.size() > kLai.size() && zh.compare(zh.size() - kLai.size(), kLai.size(), kLai) == 0)
      pred.direction.clear();
    // 首をかしげて、 → 歪着头，: a posture kept into the next act (not ている).
    if (sense->posture && (SurfaceIs(verb + 1, "て") || SurfaceIs(verb + 1, "で")) &&
        !Is(verb + 2, Kind::kVerbAux))
      pred.core[0].zh += "着";
    if (sense->follows) pred.entry = &SubjectFollows();
    if (sense->give) pred.entry = &GivenTo();
    if (sense->noAspect) pred.suffix.clear();
    if (sense->nounZh && *sense->nounZh == '\0') {
      args_.erase(std::next(it).base());  // the noun is in the verb's Chinese
    } else if (sense->nounZh) {
      a.np.back().zh = sense->nounZh;
      a.np.back().copy = false;
    }
    return;
  }
}

bool CSentenceTranslator::SoundOrManner() {
  // とんとんと叩く → 咚咚地敲, ことことと煮える → 咕嘟咕嘟地炖: a word of two
  // equal halves with と before its verb is the sound or the manner of the
  // act (the analyser may read it as a noun, or as two); じっと見る → 目不转睛
  // 地看: a manner word whose Chinese the verb chooses.
  const std::size_t i = i_;
  if (!modifier_.empty() || i >= t_.size()) return false;
  const std::string_view word = T(i).surface;
  const Kind kind = T(i).kind;
  // The manner word's verb: right after it, or after its と.
  std::size_t next = i + 1;
  for (const MimeticSense& m : kMimeticSenses) {
    if (m.word != word || !(kind == Kind::kAdverb || IsNounKind(kind))) continue;
    const bool to = SurfaceIs(i + 1, "と");
    const std::size_t v = to ? i + 2 : i + 1;
    if (m.verbs[0].empty()) {
      // (ぼんやりと川を眺める: the verb may stand after its object)
      if (to && StartsAction(v)) return Manner(Span(i, v, m.zh), v);
      continue;
    }
    std::string_view verb = Is(v, Kind::kVerb) ? T(v).base : T(v).surface;
    if (std::find(std::begin(m.verbs), std::end(m.verbs), verb) == std::end(m.verbs)) continue;
    return Manner(Span(i, v, m.zh), v);
  }
  // (a reduplicated adverb, いろいろと, だんだんと, is FreeWord's)
  if (!IsNounKind(kind)) return false;
  std::string_view sound = word;
  if (IsReduplicated(word)) {
    // one word
  } else if (i + 1 < t_.size() && T(i + 1).surface == word && T(i).e == T(i + 1).b &&
             IsReduplicated(text_.substr(T(i).b, T(i + 1).e - T(i).b))) {
    sound = text_.substr(T(i).b, T(i + 1).e - T(i).b);  // こと + こと
    ++next;
  } else {
    return false;
  }
  if (!(SurfaceIs(next, "と") && (Is(next + 1, Kind::kVerb) || IsVerbalNoun(next + 1))))
    return false;
  const LexiconEntry* e = LookUp(sound);
  std::string zh = e ? e->chinese : std::string();
  constexpr std::string_view kDi = "地";
  if (!zh.empty() &&
      !(zh.size() >= kDi.size() && zh.compare(zh.size() - kDi.size(), kDi.size(), kDi) == 0))
    zh += kDi;
  // A sound word no lexicon knows has no Chinese word rather than kana.
  return Manner(Span(i, next + 1, std::move(zh)), next + 1);
}

void CSentenceTranslator::MeasureOfCounted(Piece& count, std::string_view noun) const {
  // 鉛筆を三本 → 三支铅笔, 木が一本 → 一棵树, 三つの椅子 → 三把椅子: the
  // measure word of the noun counted, for a counter of many kinds of things;
  // 子供が五人 → 五个孩子 before the noun.
  if (count.b < 0 || noun.empty()) return;
  const std::size_t c = IndexAt(count.b);
  if (c >= t_.size()) return;
  const LexiconEntry* e = lex_.Find(noun);
  const std::string_view counter = T(c).surface;
  const bool generic =
      Is(c, Kind::kSuffix) && std::find(std::begin(kGenericCounters), std::end(kGenericCounters),
                                        counter) != std::end(kGenericCounters);
  if (generic && e && !e->measure.empty()) {
    count.zh = e->measure;
    return;
  }
  // 三つ (三个): the number and 个 in one word.
  constexpr std::string_view kGe = "个";
  if (!Is(c, Kind::kSuffix) && e && !e->measure.empty() && count.zh.size() == 6 &&
      count.zh.compare(3, 3, kGe) == 0) {
    count.zh = count.zh.substr(0, 3) + e->measure;
    return;
  }
  if (Is(c, Kind::kSuffix) && counter == "人" && count.zh == "人") count.zh = "个";
}

void CSentenceTranslator::NounSense(std::size_t i, Piece& word) const {
  // 空が, 西の空 → 天空 (the sky), while 空のファイル stays 空 (empty).
  if (word.copy) return;
  const std::string_view noun = T(i).surface;
  if (noun == "ある" && Is(i, Kind::kPrenominal)) {
    word.zh = "某个";  // ある村に → 在某个村子 (ある日 is a scene's opening)
    return;
  }
  if (noun == "空" && Is(i, Kind::kNoun)) {
    static const std::string_view kOfSky[] = {"色", "下", "上", "雲", "星", "青", "果て", "彼方"};
    const bool ofSky =
        Is(i + 1, Kind::kGenitive) &&
        std::find(std::begin(kOfSky), std::end(kOfSky), T(i + 2).surface) != std::end(kOfSky);
    if (!Is(i + 1, Kind::kGenitive) || ofSky) word.zh = "天空";
  } else if (noun == "通り" &&
             !(i > 0 && (Is(i - 1, Kind::kPrenominal) || IsPredicateWord(i - 1)))) {
    // 通りは, 駅前の通り (the street), while 次の通り, 以下の通り, その通り,
    // 言った通り (as shown, as said) stay
    static const std::string_view kShown[] = {"次",   "以下", "下記", "上記",
                                              "左記", "前述", "前記", "予定"};
    const bool shown =
        i >= 2 && Is(i - 1, Kind::kGenitive) &&
        std::find(std::begin(kShown), std::end(kShown), T(i - 2).surface) != std::end(kShown);
    if (!shown) word.zh = "街道";
  } else if (noun == "隣" && Is(i + 1, Kind::kGenitive) &&
             (SurfaceIs(i + 2, "部屋") || SurfaceIs(i + 2, "家") || SurfaceIs(i + 2, "席"))) {
    word.zh = "隔壁";
  } else if (noun == "言葉" && i >= 2 && Is(i - 1, Kind::kGenitive) &&
             (Is(i - 2, Kind::kPronoun) ||
              (lex_.Find(T(i - 2).surface) && lex_.Find(T(i - 2).surface)->person))) {
    word.zh = "话";  // 彼の言葉 → 他的话, while 言葉の意味 stays 词语的意思
  } else if (noun == "主人" && i >= 2 && Is(i - 1, Kind::kGenitive) && IsNounKind(T(i - 2).kind)) {
    // 宿屋の主人, 家の主人 → 主人 (the one it belongs to), while 主人 alone
    // is the speaker's husband (丈夫)
    const LexiconEntry* owner = lex_.Find(T(i - 2).surface);
    if (!(owner && owner->person) && T(i - 2).kind != Kind::kPronoun) word.zh = "主人";
  }
}

}  // namespace tavo_engine
