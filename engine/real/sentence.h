// The sentence translator: the rules that turn the tokens of one sentence
// into pieces of Chinese, in Chinese order. Internal to the engine; the
// parsing half is parse.cpp, the ordering half order.cpp, the rules
// rules.cpp.
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/real/glossary.h"
#include "engine/real/kanji_converter.h"
#include "engine/real/lexicon.h"
#include "engine/real/tokens.h"
#include "engine/real/writer.h"

namespace tavo_engine {

enum class Role {
  kTopic,    // は
  kSubject,  // が
  kObject,   // を
  kDative,   // に
  kPlace,    // で
  kWith,     // と
  kFrom,     // から
  kUntil,    // まで
  kToward,   // へ
  kThan,     // より
  kAbout,    // について, に関して: 关于
  kBy,       // によって: 由
  kAs,       // として: 作为
  kBare,     // a noun phrase without a particle (毎日, a heading)
  kFree,     // adverbs, commas, brackets: kept where they stand
};

struct Arg {
  Role role = Role::kFree;
  Pieces np;
  Piece particle;            // the particle's stretch; its zh is chosen when ordering
  bool also = false;         // も: 也 before the predicate
  bool timeLike = false;     // a time: no preposition for its に
  bool person = false;       // its に means 给
  bool ride = false;         // its で means 坐
  bool tool = false;         // its で means 用
  bool adverbial = false;    // 一緒に: no preposition
  bool topicMarked = false;  // には, では: a second particle は
  bool count = false;        // 三つ: a number of things, not a time
  bool adjectival = false;   // 有効に: an adjectival noun alone
  bool number = false;       // 五分, 三つ: a number with its counter
  bool duration = false;     // 三時間, 27日: a length of time
  bool extent = false;       // 去年ほど: what a negated quality does not reach
  bool adnominal = false;    // 貿易に関する: the phrase modifies the noun after it
  bool manner = false;  // 広く, 静かに: how the next verb acts (a relative clause takes it)
  Piece only;           // だけ: 只 before the verb (只按这个按钮)
};

// The Chinese of a counter of things of many kinds (本 → 根, 軒 → 家, 頭 →
// 头), which the measure word of the noun counted may replace
// (CSentenceTranslator::MeasureOfCounted); null for other words.
const char* ThingCounter(std::string_view counter);

// Whether Chinese text asks with a question word (什么, 哪里, 几点, 怎么样).
bool AsksWithWord(std::string_view zh);

// Whether a word before a verb opens its whole phrase, before the phrases of
// place and manner: 请, and the modal words of speech (可以慢慢来, 别在这里,
// 不用特意).
bool OpensVerbPhrase(std::string_view zh);

// The translation of one sentence: tokens in, pieces out. Run applies the
// rules below in their order at each token until one takes it; each rule
// reads the tokens from `i_` and moves the sentence state on.
class CSentenceTranslator {
 public:
  // `text` is the UTF-8 sentence the tokens' offsets refer to; the lexicon
  // and the converter outlive the translator.
  // `induced` (may be null) is the induced lexicon, consulted after the
  // hand lexicon for a word's Chinese.
  CSentenceTranslator(const CLexicon& lexicon, const CKanjiConverter& kanji, std::string_view text,
                      std::vector<Token> tokens, const CLexicon* induced = nullptr)
      : kanji_(kanji), lex_(lexicon), induced_(induced), text_(text), t_(std::move(tokens)) {}

  Pieces Run();

 private:
  struct Predicate {
    Pieces core;        // the verb or adjective (split verbs: first part)
    Pieces coreAfter;   // second part of a split verb (跟…见面: 见面)
    Pieces prefix;      // 请, 想, 不/没, 在, 可以, 被 in this order
    Pieces suffix;      // 了
    Pieces tail;        // 吗
    Pieces direction;   // 去, 来 of a movement: after the verb, or after its goal
    Pieces complement;  // the noun phrase of a copula
    const LexiconEntry* entry = nullptr;
    bool exists = false;  // ある/いる/ない: "there is"
    bool copula = false;  // 是 + complement
    bool adjective = false;
    bool negative = false;
    bool can = false;          // できる: 可以, negated 不能
    bool passive = false;      // される: 被 before a person's に-phrase
    bool pastPassive = false;  // された: what happened to the topic (被扑灭了)
    bool causative = false;    // させる: 让 before the person made to act
    bool progressive = false;
    bool attributive = false;  // a relative clause: no 很, no 了
    bool favourDone = false;   // てくれる: asked for with a question (能…吗)
    bool invitation = false;   // 行かない？: 要不要, no 吗
    bool asksWhether = false;  // 能否请您: a favour asked, the question needs no 吗
    std::string plain;         // the verb's dictionary form (話せる: 話す), empty for nouns
    Piece conditional;         // たら: 如果 before the clause
    bool bare = true;          // an adjective that ends its clause: 很
    bool exclaims = false;     // すごいね: 真 for 很, 啊 after it
  };

  const Token& T(std::size_t i) const {
    static const Token kNone;
    return i < t_.size() ? t_[i] : kNone;
  }
  bool Is(std::size_t i, Kind k) const { return i < t_.size() && t_[i].kind == k; }
  bool BaseIs(std::size_t i, std::string_view base) const {
    return i < t_.size() && t_[i].base == base;
  }
  bool SurfaceIs(std::size_t i, std::string_view s) const {
    return i < t_.size() && t_[i].surface == s;
  }
  // する and its forms after a verbal noun: できる, humble いたす,
  // 申し上げる (お詫び申し上げます) and 差し上げる (ご連絡差し上げます), and
  // ください of a request (ご確認ください).
  bool IsSuruVerb(std::size_t i) const {
    return (Is(i, Kind::kVerb) &&
            (T(i).base == "する" || T(i).base == "できる" || T(i).base == "申し上げる" ||
             (T(i).base == "差し上げる" && i > 0 && Is(i - 1, Kind::kSahenNoun)) ||
             T(i).base == "くださる" || T(i).base == "いただく" || T(i).base == "いただける")) ||
           (Is(i, Kind::kVerbAux) && (T(i).base == "いたす" || T(i).base == "くださる" ||
                                      T(i).base == "いただく" || T(i).base == "いただける"));
  }
  // A noun used as a verb with する: サ変 nouns, and nouns the lexicon knows
  // or katakana words (インストールする).
  bool IsVerbalNoun(std::size_t i) const {
    if (!IsSuruVerb(i + 1)) return false;
    Kind k = T(i).kind;
    if (k == Kind::kSahenNoun) return true;
    if (k == Kind::kAdverb) return AdverbAsVerb(i);
    if (k != Kind::kNoun) return false;
    // お試しください, ご覧ください → 请试, 请看: a verb's stem after お, ご
    // asks for the act.
    bool honorific = (i > 0 && Is(i - 1, Kind::kPrefix)) || T(i).surface.rfind("ご", 0) == 0 ||
                     T(i).surface.rfind("お", 0) == 0;
    if (honorific && (T(i + 1).base == "くださる" || T(i + 1).base == "いただく" ||
                      T(i + 1).base == "いただける"))
      return true;
    // 試着する, 電話する: a noun joined to する is the act.
    if (BaseIs(i + 1, "する") && Is(i + 1, Kind::kVerb) && AnyChar(T(i).surface, IsKanji) &&
        !(i > 0 && Is(i - 1, Kind::kGenitive)))
      return true;
    return AllChars(T(i).surface, IsKatakana);
  }
  // A verb, adjective or auxiliary: a word a predicate ends with.
  bool IsPredicateWord(std::size_t i) const {
    Kind k = T(i).kind;
    return i < t_.size() && (k == Kind::kVerb || k == Kind::kAdj || k == Kind::kAux ||
                             k == Kind::kVerbAux || k == Kind::kAdjAux || k == Kind::kVerbSuffix);
  }
  // がっかりする → 失望: an adverb with する that the lexicon knows as a verb.
  bool AdverbAsVerb(std::size_t i) const;
  bool StartsNounPhrase(std::size_t i) const;
  // ない right after a particle (予定はない): the analyser may call it an
  // auxiliary; it is the adjective "there is none".
  bool IsNoneAfterParticle(std::size_t i) const {
    return Is(i, Kind::kAux) && T(i).base == "ない" && i > 0 &&
           (Is(i - 1, Kind::kTopic) || Is(i - 1, Kind::kCase));
  }
  bool IsCopula(std::size_t i) const;
  const LexiconEntry* Entry(std::size_t i) const { return lex_.Find(T(i).surface); }
  // The token that begins at UTF-8 offset b.
  std::size_t IndexAt(int b) const {
    // Tokens are in text order.
    auto it =
        std::lower_bound(t_.begin(), t_.end(), b, [](const Token& t, int at) { return t.b < at; });
    return it != t_.end() && it->b == b ? static_cast<std::size_t>(it - t_.begin()) : t_.size();
  }

  // The one place where a word is looked up for its Chinese: the hand
  // lexicon (the word, then its dictionary form `base` when given), then the
  // induced lexicon the same way. Null when neither knows it (the word then
  // goes through OpenCC or stays as it is).
  const LexiconEntry* LookUp(std::string_view key, std::string_view base = {}) const;
  // The Chinese of a katakana word as a compound of known katakana words
  // (fewest parts); empty when it is none.
  std::string KatakanaCompound(std::string_view word) const;
  // The Chinese of a verb or adjective written in kana alone, by the kanji
  // form its kana base stands for (なげる → 投げる → 扔); "" when none is
  // certain.
  std::string KanjiWordOf(std::string_view kanaBase) const;
  // Chinese of a content word (tokens from..to); `copy` set when the source
  // bytes stay.
  Piece Word(std::size_t from, std::size_t to) const;
  Piece WordOf(std::size_t i) const { return Word(i, i + 1); }
  Piece Function(std::size_t i, std::string zh) const { return {std::move(zh), T(i).b, T(i).e}; }
  Piece Span(std::size_t from, std::size_t to, std::string zh) const {
    return {std::move(zh), T(from).b, T(to - 1).e};
  }
  static Piece Inserted(std::string zh) { return {std::move(zh), -1, -1}; }

  // The longest run of tokens from i (up to 4) that the lexicon knows as one
  // word (文字 列 → 文字列 → 字符串); 1 when none.
  std::size_t Compound(std::size_t i) const;
  // A counter at j after the number that ends np: appends its Chinese (and
  // changes the number where Chinese does: 两, 几, 百分之); false when j is
  // no counter of the table.
  bool Counter(std::size_t j, Pieces& np) const;
  // Whether the の at i, after another の, joins two short nouns of things
  // without 的 (今年的大米收获量); a holds the noun phrase before it.
  bool CompoundOfNouns(std::size_t i, const Arg& a) const;
  // 数日 → 几天, 何回 → 几次: a count of a few or a question of how many,
  // 数 or 何 (np ends with it) before the counter at j.
  bool FewOfCounter(std::size_t j, Pieces& np) const;
  // 六分の一 → 六分之一, 二対一 → 二比一: a second number joined at j to the
  // one np ends with; j moves past it. False when j joins none.
  bool NumberJoint(std::size_t& j, Pieces& np) const;
  // Whether the noun at i names an action (処理, アップロード, 読み込み).
  bool IsActionNoun(std::size_t i) const;
  // The suffix at i of a time or an action (三日後, 本日中, 読み込み中):
  // a's noun phrase stays a time, its Chinese 之内 or 时.
  void SuffixOfTime(std::size_t i, bool afterTime, bool afterNumber, Arg& a);
  // 十分 at i: 十分钟 before a time word or a verb of time (true), else 充分.
  bool TenMinutes(std::size_t i, Piece& word) const;
  // Parses a noun phrase from i into a.np; returns the index after it.
  std::size_t NounPhrase(std::size_t i, Arg& a);
  std::size_t ParsePredicate(std::size_t i, Predicate& pred);
  std::size_t Auxiliaries(std::size_t j, Predicate& pred);
  // A verb of favour at v after て (いただく, もらう, くれる; いただける and
  // もらえる ask for one: 能请您, 能 before the verb); false when v is none.
  bool Favour(std::size_t v, Predicate& pred) const;
  // ている on a verb at `verb`: 正在 before an action going on (调查), 着
  // after a verb of lasting posture or a scene in the past (坐着, 看着).
  void ProgressiveAspect(std::size_t verb, Predicate& pred, bool past, Piece marker) const;
  // A negated verb whose Chinese says the failure in a complement:
  // 見つからない → 找不到, 読めない → 看不懂, 間に合わない → 来不及 (in the
  // past 没赶上); false, changing nothing, for other verbs.
  bool ResultativeComplement(std::size_t verb, Predicate& pred, bool past) const;
  // A question of pred that ends at j: 消してくれる？ → 能关…吗 (a favour
  // asked), 行かない？ → 要不要去 (an invitation). `negation` is the piece of
  // the negation (its text 不 or 没); false when it is no such question.
  bool AskingQuestion(std::size_t j, Predicate& pred, Piece& negation, bool past) const;
  // Whether ある at j is negated (ありません, ない): the negation of a
  // く-form before it.
  bool NegatedAru(std::size_t j) const;
  // 正しく read as an adverb before a negated ある: an adjective's く-form.
  bool AdverbIsNegatedAdjective(std::size_t i) const;
  // The Chinese of the adjective whose く-form the adverb at i is.
  Piece AdjectiveOfAdverb(std::size_t i) const;
  // ないでください at j (the で): the negation is 不要 (请不要关闭).
  void NegativeRequest(std::size_t j, Piece& negation) const;
  // なくなる at j: the negation is 不再 (不再显示); false when not there.
  bool NoLonger(std::size_t j, Piece& negation) const;
  // ていく, てくる after pred's verb: 出去, 回来, 传来; 增加下去.
  void DirectionOfMovement(bool away, Predicate& pred) const;
  // やすい, にくい at j (and a なる after them): 容易, 难, 变得难以 before
  // the verb; j moves past them.
  void BecomesEasyOrHard(std::size_t& j, Predicate& pred) const;
  // しか…ない: the negation of pred is the 只 of a しか before it; false when
  // no しか waits.
  void AdverbWithNegation(const Predicate& pred, Piece& negation);
  bool OnlyWithNegation(Predicate& pred, Piece& negation);
  void EmitClause(std::vector<Arg>& args, Predicate& pred, Pieces& out);
  // An action noun before になる (中止になった → 取消了): pred's verb becomes
  // it and the argument is said; false, changing nothing, for other nouns.
  bool ActionComesAbout(const Arg& a, Predicate& pred) const;
  // 座る, 立つ, 寝る: a に-phrase after the verb with 在 (坐在窗边).
  static bool LocatingVerb(const Predicate& pred);
  // 変わる, 異なる: a によって-phrase before them is what they vary with (因…而).
  bool VariesWith(const Predicate& pred) const;
  // Whether a's noun phrase ends in an event or a change (大雨, 減少): its
  // によって is a cause (由于).
  bool IsEventOrChange(const Arg& a) const;
  // 去年ほど暑くない → 没有去年那么热: the ほど-phrase a of a negated
  // adjective takes the place of its 不; false, changing nothing, otherwise.
  bool ExtentOfComparison(const Arg& a, Predicate& pred, Pieces& pre) const;
  // 火は消し止められた → 火被扑灭了: a topic that underwent the act, with no
  // agent named, takes 被 before the verb.
  void PassiveOfTopic(const std::vector<Arg>& args, Predicate& pred) const;
  // Whether a's noun phrase ends in a percentage (5%).
  bool IsPercentage(const Arg& a) const;
  // Xでは of an event or a software thing: 在X中.
  bool WithinMatter(const Arg& a) const;
  // 呼びかける, 求める: the に-phrase and then the を-phrase follow the verb.
  bool AddressingVerb(const Predicate& pred) const;
  // The progressive 正在, 着 of pred left out with a place phrase or a time
  // of habit.
  void ProgressiveWithPlace(bool hasPlace, bool habitual, Predicate& pred) const;
  void FlushArgs(std::vector<Arg>& args, Pieces& out);
  // Reads the particle after a noun phrase into a; returns the index after it.
  std::size_t Particle(std::size_t j, Arg& a);
  // Xによると, Xによれば, Xによりますと at j → 据X称 (a free phrase); the
  // number of tokens it takes, 0 when not there.
  std::size_t AccordingTo(std::size_t j, Arg& a) const;
  // A particle of several words at j that frames a's noun phrase (对X,
  // 随着X, 与X相比, 关于X的 before a noun); the number of tokens it takes,
  // 0 when none.
  std::size_t FramingParticle(std::size_t j, Arg& a) const;
  // An adjectival noun and に at j before a verb → X地; false when not there.
  bool AdverbOfManner(std::size_t j, Arg& a) const;
  // Xの影響で at j → 受X的影响 (a free phrase); false when not there.
  bool CauseOfEvent(std::size_t j, Arg& a) const;
  // Xのため at j → 由于X (a free phrase); false when not there.
  bool CauseOfNoun(std::size_t j, Arg& a) const;
  // The relative clause (or nominalised clause) of pred and the arguments
  // that belong to it; removes them from args.
  // `aspect` (着 of 〜たまま) takes the place of the clause's 了.
  Pieces RelativeClause(std::vector<Arg>& args, Predicate& pred, Piece aspect = Piece{});
  bool WhileStill(std::size_t j, Predicate& pred);

  // Function words and connectives (particles.cpp).
  // 上がれば上がるほど at j (the ば) → 越…越: 越 before the clause that begins
  // at `predicateStart` in out_ and before the main clause's predicate; false
  // when the verb is not said again with ほど.
  bool TheMoreTheMore(std::size_t& j, std::size_t predicateStart);
  // 〜のに at j between two clauses → 明明…，却; at the end of a sentence
  // (説明したのに。) 明明 alone. False when j is no のに.
  bool DespiteClause(std::size_t& j, std::size_t predicateStart);
  // 見たり、買ったりする at j (the たり): the acts one after the other with 、;
  // the last たり before する or できる ends the list (できる: 可以 before
  // it). False when j is no たり.
  bool AlternativeActs(std::size_t& j, std::size_t predicateStart);
  // A clause with か before a verb of knowing or finding out (どこで失敗したか
  // (が)わかる → 知道在哪里失败了): the verb opens the question, no 吗.
  bool EmbeddedQuestion(std::size_t& j, Predicate& pred, Pieces& clause);
  // Whether the か at j closes a question inside the sentence (before
  // が, を, は or a verb of knowing), not the sentence itself.
  bool AsksInsideSentence(std::size_t j) const;
  // A clause before ように at i: a plain one is a purpose (安全に遊べるように、
  // → 为了…能安全地玩，), a past one what was said or seen before (言った
  // ように → 正如…的那样), any before a quality its likeness (燃えているように
  // 赤い → 像燃烧一样红); false for ようになる, ようにする and ように言う.
  bool PurposeOfClause(std::size_t i, Arg& a);
  // An adverb of degree before an attributive quality (一番高い山 → 最高的山,
  // とても大きい家 → 非常大的房子): the modifier of the noun, with 的.
  bool DegreeOfAttribute();
  // だけ at j before a case particle: 只有 for a が- or は-phrase (彼だけが →
  // 只有他), else 只 before the verb (このボタンだけを押す → 只按这个按钮);
  // false when no case particle follows.
  bool OnlyThis(std::size_t j, Arg& a) const;
  // 越 of the main clause after 〜ば〜ほど: 变重 → 越重, no 了.
  void TheMoreOfMain(Predicate& pred) const;

  // The rules of Run, in their order. Each returns false, changing nothing,
  // when the construction it handles does not start at i_.

  // A set phrase of the lexicon (flag phrase) that starts at i_, the
  // longest: one free word (お世話になっております → 承蒙关照).
  bool SetPhrase();
  // Punctuation, brackets, conjunctions, interjections and adverbs: free
  // words that stay where they stand; a sentence end flushes the arguments.
  bool FreeWord();
  // 調べる必要がある → 需要检查; 寝たほうがいい → 最好睡觉.
  bool NecessityOrAdvice();
  // 訪問する予定だ → 预计访问; 降るそうです → 听说下雨: a clause before a
  // noun of plan, expectation or report and a copula.
  bool ModalNounClause();
  // 読んだことがある → 曾经读; 見たことがない → 从来没有见.
  bool ExperienceClause();
  // 正しいことが分かった → 发现…正确.
  bool FindingClause();
  // 弾くことができる → 可以弹.
  bool AbilityClause();
  // 買うことにした → 决定买; 行うことになる → 将进行.
  bool DecisionClause();
  // 増えるおそれがある, 増える可能性がある → 可能增加.
  bool PossibilityClause();
  // A noun phrase: an argument with its particle, or the start of a copula
  // clause, a named thing (config というファイル) or a noun used as the verb.
  bool NounPhraseArgument();
  // An adjective's く-form before a verb: its manner (温暖地迎接).
  bool AdverbialAdjective();
  bool MannerOfAction();
  bool LooksLikeManner();
  // A manner word before its action: a free argument, the rule's words taken.
  bool Manner(Piece how, std::size_t next);
  // Whether an action (a verb, or the words before one) starts at i.
  bool StartsAction(std::size_t i) const;
  void TurnsRound(std::size_t verb, Predicate& pred) const;
  // A verb, adjective or verbal noun: a relative clause before its noun, or
  // a clause with its arguments and the particle that links it onwards.
  bool PredicateClause();
  // ご迷惑をおかけしました → 给您添了麻烦: trouble caused to the reader,
  // with the clause link after it.
  bool TroubleCaused();
  // ご確認の上、 → 确认后，: an act done before the next.
  bool AfterDoing();
  // Anything else (stray particles and auxiliaries): no Chinese word, except
  // what the lexicon knows.
  bool StrayWord();

  // Narrative prose (narrative.cpp).
  // A verb of speech after a quotation (「…」と妹が尋ねた → “…”妹妹问道): the
  // tag's own Chinese (说, 问道, 喊道), no 了; false, changing nothing, when
  // the verb at `verb` is none or no quotation with と stands before it.
  bool DialogueTag(std::size_t verb, Predicate& pred) const;
  // Xのように, Xのような at j (the の) after a noun phrase → 像X一样 (地), 像X
  // 一样的 before a noun; false for 次のように and the like (如下).
  bool Likeness(std::size_t j, Arg& a) const;
  // Whether the の at j opens a likeness (Likeness takes it).
  bool IsLikeness(std::size_t j) const;
  // 〜気がする at j after pred (誰かに見られているような気がした): 觉得 before
  // the clause, 好像 with ような; j moves past する and its auxiliaries.
  bool FeelingClause(std::size_t& j, Predicate& pred, Pieces& clause);
  // Whether the clause before の at i is the cleft of a copula (彼が見たのは
  // 海だった → 他看的是海): the sentence after のは ends in a noun and だ.
  bool IsCleft(std::size_t i) const;
  // 見えた (能看见 in the lexicon) → 看见了: what came into sight, no 能.
  void SensedInPast(std::size_t verb, Predicate& pred) const;
  // ある日, その夜, ある朝 at i_ opening a scene → 有一天, 那天夜里, 一天早上:
  // a time phrase of its own (its に or は taken).
  bool SceneOpening();
  // 腰を下ろす, 手に取る, 日が暮れる: a noun, を/が/に and a verb that the
  // lexicon knows as one phrase become one verb token (its base the phrase,
  // the verb's dictionary form at its end), before the rules run.
  void JoinVerbPhrases();
  // Whether pred's core is a change of quality: an adjective or a noun with
  // に and なる after it in one piece (暗くなる → 变暗).
  bool ChangeOfState(const Predicate& pred) const;
  // てくる (away false) after a change (暗くなってきた): 渐渐 before the verb;
  // ていく (away true) after a verb of going away (去っていく): nothing more.
  // False, changing nothing, for other verbs.
  bool GradualChange(bool away, Predicate& pred) const;
  // Clauses that end at j before a word of time, each false, changing
  // nothing, when its construction is not there: 〜うちに (说着说着, 趁…),
  // 〜たびに (每次…, 都 in the main clause), 〜ところだった (差点…了), 〜かのように
  // (好像…似的).
  bool WhileDoing(std::size_t j, Predicate& pred);
  bool EachTime(std::size_t j, Predicate& pred);
  bool NearlyHappened(std::size_t j, Predicate& pred);
  bool AsIf(std::size_t j, Predicate& pred);
  // 〜ほど at j before the predicate that ends the sentence (涙が出るほど笑った
  // → 笑得眼泪出): the predicate, 得 and the clause.
  bool DegreeClause(std::size_t j, Predicate& pred);
  // Whether かのように or かのような starts at j (the か asks nothing).
  bool IsAsIf(std::size_t j) const {
    return SurfaceIs(j, "か") && SurfaceIs(j + 1, "の") && SurfaceIs(j + 2, "よう") &&
           (SurfaceIs(j + 3, "に") || SurfaceIs(j + 3, "な"));
  }
  // ようにする at j after pred's verb (起きるようにした): 尽量 before it; j
  // moves past する and its auxiliaries.
  void MakesAPoint(std::size_t& j, Predicate& pred);
  // てばかりいる at j after pred's verb (泣いてばかりいた): 总是 before it; the
  // number of tokens taken, 0 when not there.
  std::size_t DoingNothingElse(std::size_t j, Predicate& pred) const;
  // ながら at j after a verb of manner alone (泣きながら → 哭着): 着 after it,
  // j past a comma after ながら; false, changing nothing, otherwise.
  bool DoneAlong(std::size_t& j);
  // そうだ of hearsay at c after a copula clause (船乗りだったそうだ): the
  // number of tokens it takes, 0 when not there (听说 then opens the clause).
  std::size_t HearsayOfCopula(std::size_t c) const;

  // Word senses of narrative prose (narrative_words.cpp).
  // A verb whose Chinese its を-, が- or に-phrase chooses (目を閉じる → 闭上
  // 眼睛, 首をかしげる → 歪着头, 氷が張る → 结着冰, 音がする → 传来…声音): the
  // verb's Chinese, and the noun's where the idiom says it otherwise (or the
  // noun dropped when the verb holds it: 腰を下ろす → 坐下); nothing changes
  // for other verbs.
  void VerbOfItsNoun(std::size_t verb, Predicate& pred);
  // A sound or manner word at i_ before its verb: a word of two equal halves
  // with と (とんとんと叩く → 咚咚地敲), or a manner word whose Chinese the
  // verb chooses (じっと見る → 目不转睛地看); one free word of manner.
  bool SoundOrManner();
  // The measure word of a count (its counter's piece) from the noun it
  // counts (as written, a word or a compound the lexicon knows): 三本 → 三支
  // before 鉛筆, 五人 → 五个 before 子供.
  void MeasureOfCounted(Piece& count, std::string_view noun) const;
  // The Chinese of the noun (or prenominal word) at i by its neighbour: 空が →
  // 天空, 宿屋の主人 → 主人, ある村 → 某个村子.
  void NounSense(std::size_t i, Piece& word) const;

  // Polite and business language (polite.cpp).
  // お/ご + a verb's stem + する or いたす (humble: お送りする) or + になる
  // (respectful: お越しになる) become one verb token with the verb's
  // dictionary form as its base and pos1 "謙譲" or "尊敬"; a stem the
  // analyser reads as a noun (お送り, お届け) becomes its verb the same way.
  void JoinHonorificVerbs();
  // 頂く, 頂ける, 下さる, 致す written in kanji get the bases in kana that
  // the rules read (ご確認下さい → 请确认, ご来店頂き → 感谢您光临).
  void PoliteVerbsInKana();
  // The dictionary form of the verb whose stem is `stem` (送り → 送る,
  // 知らせ → 知らせる) when the lexicon knows it; empty otherwise.
  std::string VerbOfStem(std::string_view stem) const;
  // An auxiliary at j right after an honorific verb: ください (请),
  // いただける (能否请您), いただく (a favour received), できる (能); false
  // when j is none of them.
  bool HonorificAuxiliary(std::size_t j, Predicate& pred);
  // The humble and favour chains of the predicate of tokens i..j: 将 for a
  // humble act still to come (発送いたします → 将发货, 検討させていただきます →
  // 我们将研究), 您 as the one a humble act is for (ご連絡いたします → 与您
  // 联系) and as the doer of a favour received in a relative clause (ご注文
  // いただいた商品 → 您订购的商品).
  void PoliteAct(std::size_t i, std::size_t j, Predicate& pred, bool attributive);
  // After a clause that ends at j: ご来店いただき、ありがとうございました →
  // 感谢您光临 (the thanks go first); ご出席いただければ → 如能出席 (a favour
  // hoped for); ご質問がございましたら → 如有问题 (what there may be). Each
  // false, changing nothing, when its construction is not there.
  bool ThanksForFavour(std::size_t& j, std::size_t verbEnd);
  bool IfYouWould(std::size_t& j);
  bool IfThereIs(const Predicate& pred, std::size_t& j);
  // Xの件、 → 关于X一事, after the noun phrase a that ends before j.
  bool MatterOf(std::size_t j, Arg& a) const;
  // 営業部の高橋と申します → 我是销售部的高桥: a name given with と申す (or
  // with といいます: 我叫田中); the と-phrase is what 是 or 叫 names, 我 its
  // subject when none is said. False,
  // changing nothing, for other clauses of pred that end at j.
  bool NameGiven(std::size_t i, std::size_t j, Predicate& pred);
  // 税込みで32万円となります → 含税为32万日元: a polite となる of the present
  // states what a thing is (为 and the と-phrase after it), not a change.
  bool StatedAs(std::size_t i, std::size_t j, Predicate& pred);
  // 入荷次第、 (a verbal noun) and 確認が取れ次第、 (a verb's stem, its clause
  // just emitted): 一…，就 for the main clause. AsSoonAs is the rule of Run
  // for the verbal noun; SoonAsLink links the clause before 次第 at j.
  bool AsSoonAs();
  bool SoonAsLink(std::size_t& j);
  // 百個以上の場合は、 → 如果百个以上，: a supposition of a noun phrase a
  // that ends with の場合 before j; the phrases after the last topic go into
  // it. False, changing nothing, otherwise.
  bool CaseOfNoun(std::size_t j, Arg& a);
  // Moves the waiting phrases after the last topic or free phrase (those of
  // the clause at hand) into np, in Chinese order.
  void PhrasesOfClause(Pieces& np);
  // 人事部までご連絡ください → 请联系人事部, 中村までお問い合わせください →
  // 请向中村咨询: まで of a verb of contact names whom, not how far.
  void ContactTarget(std::string_view verb);
  // ご出席くださいますようお願い申し上げます → 恳请您出席: a request made
  // by asking that the clause before よう at j be done. AsksThat tells
  // whether it stands at j; AskedThat takes it after the clause is out.
  bool AsksThat(std::size_t j) const;
  bool AskedThat(std::size_t& j);
  // 資料のご確認をお願いします → 请确认资料: the act asked for, an honorific
  // action noun after の, goes before what it is done to.
  void RequestedAct(Predicate& pred);
  // 担当者が不在のため → 由于负责人不在: a noun of state before のため takes
  // the が-phrase just before it into the cause a.
  void CauseWithSubject(Arg& a);
  // 明日出荷の予定です → 预计明天出货: an action noun planned, before the
  // copula at j; false, changing nothing, otherwise.
  bool PlannedAct(std::size_t j, Arg& a);
  // 来月より導入されます → 从下个月起引入: より after a date or a time to come
  // is where something starts, and after a person (担当者より) who the act
  // comes from (由), not a comparison; a comparison of pred's adjective stays.
  void StartingFrom(const Predicate& pred);
  // 6月5日(水) → 6月5日（周三）: a day of the week in brackets after a date
  // becomes one word, which the lexicon gives as （周三）.
  void JoinDaysOfWeek();
  // 58,000円: digits grouped by commas (three after each) are a number, so
  // that its counter follows it (58,000日元).
  void JoinDigitGroups();
  // Spoken Japanese (speech.cpp).
  // A greeting or set reply that is a whole utterance (いただきます,
  // おかえり, すみません as 不好意思 before a request): one free word.
  bool Greeting();
  // Xありがとう(ございます) → 谢谢你的X.
  bool ThanksForThing();
  // An interjection or filler by its sense as one (あれ → 咦, うん → 嗯).
  bool Interjection();
  // どう as the predicate (どうだった？, 仕事はどう？) → 怎么样.
  bool HowIsIt();
  // The clause of pred with the waiting arguments; the rule ends at `next`.
  bool ClauseOfItsOwn(Predicate& pred, std::size_t next);
  // Xでいい (これでいい, 明日でいい) → X就行: what is enough.
  bool GoodEnough();
  // A から-phrase of time and a copula (何時からですか → 从几点开始？): 开始.
  bool StartingTime();
  // Xをください without a verb → 请给我X.
  bool RequestForThing();
  // A question by its rising end alone (ひま？, 行ける？): 吗 before the ？
  // unless the sentence asks with a word of its own.
  bool QuestionByIntonation();
  // Contractions of speech after a verb, at j: てる/てた/てない (ている),
  // ちゃう/じゃう (てしまう), とく (ておく), なきゃ/なくちゃ (must), ちゃだめ
  // (must not); the number of tokens taken, 0 when none.
  std::size_t SpokenContraction(std::size_t j, Predicate& pred, Piece& aspect) const;
  // の/ん of explanation after a predicate at j (行くんだ, 知らないんです):
  // no Chinese word; the number of tokens it takes (the copula stays), 0
  // when none.
  std::size_t ExplanatoryNo(std::size_t j) const;
  // そう of appearance after a stem (降りそう, おいしそう), みたい and らしい
  // after a clause, at j: 好像要, 看起来, 好像 before the predicate; そうに
  // なる: 差点. The number of tokens taken, 0 when none.
  std::size_t Appearance(std::size_t j, Predicate& pred) const;
  // The final particles from j: よね → 吧, っけ → 来着, ね after an adjective
  // → 真…啊; returns the index after them.
  std::size_t SentenceEnding(std::size_t j, Predicate& pred) const;
  // かな at j (the か): wondering, 呢 after a question word (何を買おうかな
  // → 买什么呢), else 吧 (大丈夫かな → 没问题吧), for the 吗 or 吧 of pred.
  void Wondering(std::size_t j, Predicate& pred) const;
  // A clause and って at j at the end of a sentence (来ないって): what was
  // heard, 听说 before the clause; false when not there.
  bool HeardSaid(std::size_t& j, Predicate& pred, Pieces& clause);
  // 〜てくれてありがとう, 〜てごめん at j (the て of the clause): 谢谢 or
  // 对不起 before the clause; false when none.
  bool ThanksOrApology(std::size_t& j);
  // 〜ようと思う: the volitional clause is an intention (打算); true when
  // the clause of pred is one.
  static bool IsIntention(Predicate& pred);
  // Advice and と思う after it at j (聞いたほうがいいと思う → 我觉得最好问):
  // the number of tokens of と思う, 0 when none (我觉得 then opens the clause).
  std::size_t AdviceThought(std::size_t j) const;
  // つもり after the verb of a movement that ends at j (見に行くつもりだ →
  // 打算去看): 打算 before the movement; the index after つもり and its
  // copula, j when none is there.
  std::size_t IntendedMovement(std::size_t j, Predicate& going) const;
  // An adjective's く-form of degree before a predicate (すごくおいしい →
  // 非常好吃): a free word of degree.
  bool DegreeWord();
  // Whether a is a free word of one token written `surface` (もう, ちょっと).
  bool IsFreeWord(const Arg& a, std::string_view surface) const;
  // Where the current sentence begins in out_ (after its last 。？！).
  std::size_t SentenceStart() const;
  // ありますか, ない with a topic that is a thing (レストランはありますか →
  // 有餐厅吗, 予定はない → 没有计划): the topic is what there is.
  void TopicOfExistence(std::vector<Arg>& args, const Predicate& pred) const;
  // いる with a topic that names a person and no place (健太君はいますか →
  // 健太在吗): the person is there, 在 for 有.
  void PersonIsThere(std::vector<Arg>& args, Predicate& pred) const;
  // 聞く, 尋ねる of a person (先生に聞く → 问老师): the verb is 问, the person
  // follows it; false for other verbs.
  static bool AsksPerson(Predicate& pred);
  // Whether the argument is a number with its counter and nothing after it
  // (二つ, 三回; not 十年前).
  bool EndsWithCount(const Arg& a) const;
  // An adverb said before the subject (まだ宿題が終わらない, もう彼は帰った)
  // that Chinese puts after it: 作业还没做完, 他已经回了.
  void AdverbAfterSubject(std::vector<Arg>& args, const Predicate& pred) const;
  // ちょっと before a verb → the verb and 一下 (待って → 等一下), before an
  // adjective → 有点 (高い → 有点贵).
  void BriefOrSlight(std::vector<Arg>& args, Predicate& pred) const;
  // そろそろ before a verb that must be done or is proposed (そろそろ帰らな
  // きゃ → 差不多该回去): 差不多该, not 快要.
  void TimeToDo(std::vector<Arg>& args, Predicate& pred) const;
  // A noun and a verb said as one Chinese word or with a verb of the noun's
  // own (熱がある → 发烧, 薬を飲む → 吃药): pred's verb becomes it and the
  // noun goes, or stays as its object; nothing changes for other pairs.
  void NounAndVerb(std::vector<Arg>& args, Predicate& pred) const;
  // Xでも before 食べに行く: "X or the like", the object of the verb.
  bool OrSomething(std::size_t j) const;

  // Scientific and news prose (science.cpp).
  // A number with a counter of quantity before a verb of change or reach
  // (30度に達した, 2倍に増えた): the amount reached, after the verb; false
  // for a time (3時に) and for other verbs.
  bool AmountReached(const Arg& a, const Predicate& pred) const;
  // A number without particle before a verb of change (1.5度上昇した): the
  // size of the change, after the verb.
  bool AmountOfChange(const Arg& a, const Predicate& pred) const;
  // The Chinese of the counter キロ at j: 公里 before a word of distance,
  // else 公斤.
  const char* KiloOf(std::size_t j) const;
  // Xから + a number + 離れる → 距离X + the number, no verb.
  void DistanceFrom(std::vector<Arg>& args, Predicate& pred) const;
  // 〜ことが分かった, 〜ことを明らかにした → 发现…, 查明了…: the word of
  // finding opens what was found.
  bool ResearchFinding();
  // 〜ことで → 通过…: the clause is the means of the main verb; 〜ことに
  // 成功した → 成功…了. MeansOrSuccess tries both.
  bool MeansOrSuccess() { return MeansOfClause() || SucceededIn(); }
  bool MeansOfClause();
  bool SucceededIn();
  // 〜ほど、 at j after a clause → 越… and 就越 for the main clause; false
  // when not there.
  bool TheMoreClause(std::size_t& j, std::size_t predicateStart);
  // 〜につれて, 〜に従って at j after a clause → 随着…，; false when not there.
  bool AsItChanges(std::size_t& j);
  // 主に at j (the に) after the adjectival noun of a → 主要 (a free word),
  // when the lexicon knows the two as one word; false otherwise.
  bool AdverbOfWord(std::size_t j, Arg& a) const;
  // 〜とともに at j after a clause → ，同时; false when not there.
  bool AtTheSameTime(std::size_t& j);
  // 〜たばかり at j after pred: 刚 before the verb; the number of tokens
  // taken, 0 when none.
  std::size_t JustDone(std::size_t j, Predicate& pred) const;
  // 起きる of a thing (a subject that is no person) → 发生.
  void HappeningOfThing(Predicate& pred) const;
  // Xからなる, Xからできている → 由X组成, 由X构成: a から-phrase of what a thing
  // consists of.
  void MadeOf(std::vector<Arg>& args, Predicate& pred) const;
  // 7年かけて, 20年間にわたって at j after the number phrase a → 用7年, 长达
  // 20年 (a free phrase); the number of tokens taken, 0 when none.
  std::size_t SpanOfTime(std::size_t j, Arg& a) const;
  // 見られる, 開かれる of a thing (副作用が見られた, 祭りが開かれる) → 出现,
  // 举行: what came about or took place, no passive.
  void PassiveOfEvent(Predicate& pred) const;
  // Xの多く before the particle at j → 大多数X.
  void MostOf(std::size_t j, Arg& a) const;
  // 影響を与える, 被害を及ぼす → 造成…, the one affected with 对.
  void ImpactGiven(std::vector<Arg>& args, Predicate& pred) const;
  // 受ける of an act undergone (診察, 治療, 検査) → 接受.
  void ReceivedAct(const std::vector<Arg>& args, Predicate& pred) const;
  // N日連続で at j (the で) after the number phrase a → 连续N天 (a free
  // phrase); false when not there.
  bool RunOfDays(std::size_t j, Arg& a) const;
  // Xの疑いで at j (the で) → 以涉嫌X (a free phrase); false when not there.
  bool SuspicionOf(std::size_t j, Arg& a) const;
  // XをYという, XをYと呼ぶ at j (the と after Y) → X称为Y; the number of
  // tokens taken, 0 when no を-phrase waits or the verb is another.
  std::size_t NamingOf(std::size_t j, Arg& a) const;
  // につながる, に役立つ, に分かれる: the verb's Chinese with the に-phrase as its
  // object after it (导致, 有助于, 分为); false for other verbs.
  bool VerbOfItsGoal(const Arg& a, Predicate& pred) const;
  // A verb's stem and すぎ as a noun (塩分の取りすぎ → 盐分摄入过多): the act
  // done too much, with the noun before it.
  bool ExcessOfAct();
  // 得る at j after a verb's stem → 可能 (得ない: 不可能); j moves past it.
  bool PossibleAct(std::size_t& j, Predicate& pred) const;

  // Steps of the rules above.
  // A free argument that holds the waiting modifier, if any, without its 的
  // (a clause that found no noun stands alone).
  Arg FreeArgument();
  bool ClauseAsNoun(std::size_t i) const;  // 読むこと: the clause is the noun phrase
  // The clause of pred (需要, 可以 in its prefix), then the waiting modifier
  // as its verb phrase; the rule ends at `next`.
  bool ClauseWithItsVerb(Predicate& pred, std::size_t next);
  // Whether the clause before ため at i is its cause (由于), not its purpose (为了).
  bool ClauseIsCause(std::size_t i) const;
  bool CopulaClause(std::size_t i, std::size_t j, Arg& a);
  // The clause waiting in modifier_ before 場合 at i: 如果… (a free
  // phrase), or 可能 before it with がある.
  bool CaseOfClause(std::size_t i);
  // A clause's まで (までに) at j: …之前，; false when not there.
  bool UntilClause(std::size_t& j);
  // て at j between two adjectives: 又…又; false when not there.
  bool AdjectiveChain(std::size_t j, std::size_t predicateStart);
  // ようになる at j after pred: 能…了 or 开始…了; j moves past it.
  void BecomesAbleTo(std::size_t& j, Predicate& pred);
  // Xを対象に, Xを中心に, Xをもとに, Xを通じて after the を-phrase a at j: a
  // free phrase 以X为对象, 根据X, 通过X; false, changing nothing, otherwise.
  bool FrameOfObject(std::size_t& j, Arg& a) const;
  bool NamedModifier(std::size_t j, Arg& a);
  bool VerbalNounObject(std::size_t j, Arg& a);
  bool PurposeOfMovement(std::size_t i, std::size_t& j, Predicate& pred, Pieces& clause);
  // The leading topics that are persons (彼は…か確認する: the one who
  // checks), taken out of args_: they go with the verb that opens the clause.
  std::vector<Arg> TakeLeadingPersons();
  bool WhetherClause(std::size_t& j, Predicate& pred, Pieces& clause);
  bool ReportedClause(std::size_t& j, Predicate& pred, Pieces& clause);
  void ConditionalLink(const Predicate& pred, std::size_t& j);
  void ConjunctiveLink(std::size_t& j, std::size_t predicateStart);
  // Whether the sentence that j is in ends as a question (か, ？).
  bool QuestionFollows(std::size_t j) const;
  // Whether a request (ください, お願い) follows j in the sentence.
  bool RequestFollows(std::size_t j) const;
  // 〜ても at j (て, も): 即使 (不管 after a question word) before the clause
  // that begins at `at` in out_, and 也 (都) for the main clause.
  void Concession(std::size_t at, std::size_t& j);
  void EndClause(const Pieces& clause) { out_.insert(out_.end(), clause.begin(), clause.end()); }

  std::size_t lastPredicateStart_ = 0;         // EmitClause: where the last clause's topics end
  bool question_ = false;                      // the sentence so far ends in か
  std::size_t actsStart_ = std::string::npos;  // where a list of acts with たり begins in out_
  const char* linkAdverb_ = nullptr;  // 也, 都, 就 for the main clause after 〜ても, 〜ば, 〜と
  // しか before a negated predicate: 中でしか増殖できない → 只能在…增殖 (kVerb),
  // 彼しか知らない → 只有他知道 (kNoun: the 只有 is the noun phrase's).
  enum class Only { kNone, kVerb, kNoun } only_ = Only::kNone;

  // The sentence state the rules share.
  std::size_t i_ = 0;            // the next token
  Pieces out_;                   // the translation so far, in Chinese order
  std::vector<Arg> args_;        // arguments waiting for their predicate
  Pieces modifier_;              // a relative clause waiting for its noun, ending in 的
  std::size_t clauseStart_ = 0;  // where the current clause begins in out_

  const CKanjiConverter& kanji_;
  CLexiconLookup lex_;       // the user's glossary, then the hand lexicon: Chinese, flags and
                             // measure words
  const CLexicon* induced_;  // the induced lexicon: Chinese alone; may be null
  std::string_view text_;
  std::vector<Token> t_;
  std::deque<std::string> verbBases_;  // dictionary forms JoinHonorificVerbs made
};

}  // namespace tavo_engine
