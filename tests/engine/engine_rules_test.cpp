// The sentence translator's rules on hand-written token lists: each case is
// one construction, named after the rule that handles it, with the words as
// the analyser would give them, so no analyser's dictionary is needed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/real/kanji_converter.h"
#include "engine/real/lexicon.h"
#include "engine/real/sentence.h"
#include "tests/engine/hand_tokens.h"

namespace {

using engine_test::MakeSentence;
using engine_test::Word;

// One row of the table below. Rule and label together become the test's name, so both may hold
// only ASCII letters, digits and underscores, and no pair may occur twice: ConjunctiveLink appears
// with AfterDoing and with WhileDoing.
struct RuleCase {
  const char* rule;   // the rule of the sentence translator that handles it
  const char* label;  // what the case shows
  // Each word gives its surface, part of speech, subdivision, conjugation type, conjugated form
  // and dictionary form, with * where a field has no value. An inflected word needs its real
  // dictionary form: 行っ comes with 行く. The unknown word config has * even there.
  std::vector<Word> words;
  const char* chinese;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RuleCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os) {
  *os << c.rule << " " << c.label;
}

// Runs the sentence translator alone: the words become a text with tokens, Run turns these into
// pieces, and Joined makes one UTF-8 string of them. The expected Chinese depends on the built-in
// lexicon as well as on the rules, so a changed entry for 見る can break PurposeOfMovement though
// its rule is untouched.
std::string Translated(const std::vector<Word>& words) {
  // Built at the first call and shared by every later case, so the converter is set up once and
  // not again for each row.
  static const tavo_engine::CKanjiConverter kanji;
  // Kept in a named variable because the translator reads its text and tokens, and Joined needs
  // the text again after Run.
  engine_test::HandSentence s = MakeSentence(words);
  // No induced lexicon is passed here, so a word's Chinese cannot come from one; SentenceLookUp
  // below covers that step.
  tavo_engine::Pieces pieces =
      tavo_engine::CSentenceTranslator(tavo_engine::CLexicon::Builtin(), kanji, s.text, s.tokens)
          .Run();
  // The text goes along because a copied piece has no Chinese of its own, only a stretch of the
  // source.
  return engine_test::Joined(pieces, s.text);
}

// The fixture has no state; it only carries the RuleCase of the current run to the test body.
class SentenceRule : public testing::TestWithParam<RuleCase> {};

// The body runs once for each row and compares the whole sentence, so word order, punctuation and
// dropped particles count as much as the words chosen.
TEST_P(SentenceRule, GivesTheChineseOfItsConstruction) {
  EXPECT_EQ(Translated(GetParam().words), GetParam().chinese);
}

// Rows with nearly the same words show what a rule must tell apart. こと が gives 曾经 between た and
// ある, but 可以 between a plain verb and できる. の gives 的 in 私の本, yet none in 部屋の掃除をする, where 掃除
// becomes the verb and 部屋 its object. てから puts a comma after 之后, while 前に puts none after 之前. In
// the movement case ん becomes 不 before 去, and か turns the full stop into 吗 and a question mark. A
// new row needs the complete construction, as the surrounding tokens decide the reading.
INSTANTIATE_TEST_SUITE_P(Rules, SentenceRule,
                         testing::ValuesIn(std::vector<RuleCase>{
                             {"ExperienceClause",
                              "HasDoneBefore",
                              {{"京都", "名詞", "固有名詞", "*", "*", "京都"},
                               {"に", "助詞", "格助詞", "*", "*", "に"},
                               {"行っ", "動詞", "自立", "五段・カ行促音便", "連用タ接続", "行く"},
                               {"た", "助動詞", "*", "特殊・タ", "基本形", "た"},
                               {"こと", "名詞", "非自立", "*", "*", "こと"},
                               {"が", "助詞", "格助詞", "*", "*", "が"},
                               {"ある", "動詞", "自立", "五段・ラ行", "基本形", "ある"},
                               {"。", "記号", "句点", "*", "*", "。"}},
                              "曾经去京都。"},
                             {"AbilityClause",
                              "CanDo",
                              {{"本", "名詞", "一般", "*", "*", "本"},
                               {"を", "助詞", "格助詞", "*", "*", "を"},
                               {"読む", "動詞", "自立", "五段・マ行", "基本形", "読む"},
                               {"こと", "名詞", "非自立", "*", "*", "こと"},
                               {"が", "助詞", "格助詞", "*", "*", "が"},
                               {"できる", "動詞", "自立", "一段", "基本形", "できる"},
                               {"。", "記号", "句点", "*", "*", "。"}},
                              "可以看书。"},
                             {"NecessityOrAdvice",
                              "NeedsTo",
                              {{"調べる", "動詞", "自立", "一段", "基本形", "調べる"},
                               {"必要", "名詞", "形容動詞語幹", "*", "*", "必要"},
                               {"が", "助詞", "格助詞", "*", "*", "が"},
                               {"ある", "動詞", "自立", "五段・ラ行", "基本形", "ある"},
                               {"。", "記号", "句点", "*", "*", "。"}},
                              "需要检查。"},
                             {"PurposeOfMovement",
                              "GoesToDo",
                              {{"映画", "名詞", "一般", "*", "*", "映画"},
                               {"を", "助詞", "格助詞", "*", "*", "を"},
                               {"見", "動詞", "自立", "一段", "連用形", "見る"},
                               {"に", "助詞", "格助詞", "*", "*", "に"},
                               {"行き", "動詞", "自立", "五段・カ行促音便", "連用形", "行く"},
                               {"ませ", "助動詞", "*", "特殊・マス", "未然形", "ます"},
                               {"ん", "助動詞", "*", "不変化型", "基本形", "ん"},
                               {"か", "助詞", "副助詞／並立助詞／終助詞", "*", "*", "か"},
                               {"。", "記号", "句点", "*", "*", "。"}},
                              "不去看电影吗？"},
                             {"WhetherClause",
                              "Whether",
                              {{"正しい", "形容詞", "自立", "形容詞・イ段", "基本形", "正しい"},
                               {"か", "助詞", "副助詞／並立助詞／終助詞", "*", "*", "か"},
                               {"どう", "副詞", "助詞類接続", "*", "*", "どう"},
                               {"か", "助詞", "副助詞／並立助詞／終助詞", "*", "*", "か"},
                               {"確認", "名詞", "サ変接続", "*", "*", "確認"},
                               {"する", "動詞", "自立", "サ変・スル", "基本形", "する"},
                               {"。", "記号", "句点", "*", "*", "。"}},
                              "确认是否正确。"},
                             {"ReportedClause",
                              "Thinks",
                              {{"雨", "名詞", "一般", "*", "*", "雨"},
                               {"が", "助詞", "格助詞", "*", "*", "が"},
                               {"降る", "動詞", "自立", "五段・ラ行", "基本形", "降る"},
                               {"と", "助詞", "格助詞", "*", "*", "と"},
                               {"思う", "動詞", "自立", "五段・ワ行促音便", "基本形", "思う"},
                               {"。", "記号", "句点", "*", "*", "。"}},
                              "认为下雨。"},
                             {"ConjunctiveLink",
                              "AfterDoing",
                              {{"保存", "名詞", "サ変接続", "*", "*", "保存"},
                               {"し", "動詞", "自立", "サ変・スル", "連用形", "する"},
                               {"て", "助詞", "接続助詞", "*", "*", "て"},
                               {"から", "助詞", "格助詞", "*", "*", "から"},
                               {"閉じる", "動詞", "自立", "一段", "基本形", "閉じる"},
                               {"。", "記号", "句点", "*", "*", "。"}},
                              "保存之后，关闭。"},
                             {"ConjunctiveLink",
                              "WhileDoing",
                              {{"音楽", "名詞", "一般", "*", "*", "音楽"},
                               {"を", "助詞", "格助詞", "*", "*", "を"},
                               {"聞き", "動詞", "自立", "五段・カ行イ音便", "連用形", "聞く"},
                               {"ながら", "助詞", "接続助詞", "*", "*", "ながら"},
                               {"勉強", "名詞", "サ変接続", "*", "*", "勉強"},
                               {"する", "動詞", "自立", "サ変・スル", "基本形", "する"},
                               {"。", "記号", "句点", "*", "*", "。"}},
                              "一边听音乐一边学习。"},
                             {"NounPhraseArgument",
                              "BeforeDoing",
                              {{"実行", "名詞", "サ変接続", "*", "*", "実行"},
                               {"する", "動詞", "自立", "サ変・スル", "基本形", "する"},
                               {"前", "名詞", "副詞可能", "*", "*", "前"},
                               {"に", "助詞", "格助詞", "*", "*", "に"},
                               {"保存", "名詞", "サ変接続", "*", "*", "保存"},
                               {"する", "動詞", "自立", "サ変・スル", "基本形", "する"},
                               {"。", "記号", "句点", "*", "*", "。"}},
                              "执行之前保存。"},
                             {"NamedModifier",
                              "NamedThing",
                              {{"config", "名詞", "固有名詞", "*", "*", "*"},
                               {"という", "助詞", "格助詞", "*", "*", "という"},
                               {"ファイル", "名詞", "一般", "*", "*", "ファイル"}},
                              "名为config的文件"},
                             {"VerbalNounObject",
                              "NounAsVerb",
                              {{"部屋", "名詞", "一般", "*", "*", "部屋"},
                               {"の", "助詞", "連体化", "*", "*", "の"},
                               {"掃除", "名詞", "サ変接続", "*", "*", "掃除"},
                               {"を", "助詞", "格助詞", "*", "*", "を"},
                               {"する", "動詞", "自立", "サ変・スル", "基本形", "する"},
                               {"。", "記号", "句点", "*", "*", "。"}},
                              "打扫房间。"},
                             {"ConditionalLink",
                              "IfDone",
                              {{"雨", "名詞", "一般", "*", "*", "雨"},
                               {"が", "助詞", "格助詞", "*", "*", "が"},
                               {"降っ", "動詞", "自立", "五段・ラ行", "連用タ接続", "降る"},
                               {"たら", "助動詞", "*", "特殊・タ", "仮定形", "た"},
                               {"行か", "動詞", "自立", "五段・カ行促音便", "未然形", "行く"},
                               {"ない", "助動詞", "*", "特殊・ナイ", "基本形", "ない"},
                               {"。", "記号", "句点", "*", "*", "。"}},
                              "如果下雨，不去。"},
                             {"NecessityOrAdvice",
                              "HadBetter",
                              {{"寝", "動詞", "自立", "一段", "連用形", "寝る"},
                               {"た", "助動詞", "*", "特殊・タ", "基本形", "た"},
                               {"ほう", "名詞", "非自立", "*", "*", "ほう"},
                               {"が", "助詞", "格助詞", "*", "*", "が"},
                               {"いい", "形容詞", "自立", "形容詞・イイ", "基本形", "いい"},
                               {"。", "記号", "句点", "*", "*", "。"}},
                              "最好睡觉。"},
                             {"CopulaClause",
                              "IsThing",
                              {{"これ", "名詞", "代名詞", "*", "*", "これ"},
                               {"は", "助詞", "係助詞", "*", "*", "は"},
                               {"私", "名詞", "代名詞", "*", "*", "私"},
                               {"の", "助詞", "連体化", "*", "*", "の"},
                               {"本", "名詞", "一般", "*", "*", "本"},
                               {"です", "助動詞", "*", "特殊・デス", "基本形", "です"},
                               {"。", "記号", "句点", "*", "*", "。"}},
                              "这是我的书。"},
                             {"FreeWord",
                              "AdverbCompound",
                              {{"もう一度", "副詞", "一般", "*", "*", "もう一度"}},
                              "再一次"},
                         }),
                         [](const testing::TestParamInfo<RuleCase>& info) {
                           // Gives names such as ConditionalLink_IfDone, so one case can be picked
                           // with a test filter. Without this function GoogleTest would only
                           // number the rows, and a row inserted in the middle would rename those
                           // after it. The first part is made a std::string because two char
                           // pointers cannot be added.
                           return std::string(info.param.rule) + "_" + info.param.label;
                         });

// Each word shows one step of the order. 手紙 has an entry in both lexicons, so 信 instead of 书信
// proves that the hand lexicon is asked first. コンビニ and 怪我 get their Chinese from the induced
// entries; they prove the second step only as long as the hand lexicon has no entry of its own for
// them. 説明 reaches OpenCC, which only changes the characters, to 说明.
TEST(SentenceLookUp, HandLexiconThenInducedLexiconThenOpenCC) {
  // Separate from the converter in Translated, which is local to that function. The translator
  // takes it as an argument in both places.
  static const tavo_engine::CKanjiConverter kanji;
  // 手紙 is in the hand lexicon (信); the induced entry for it must lose.
  const tavo_engine::CLexicon induced("手紙\t书信\nコンビニ\t便利店\n怪我\t受伤\n");
  struct Case {
    // A single word without particles or a full stop, so the result is the looked-up Chinese and
    // no clause construction has a part in it. 怪我 and 説明 are サ変接続 nouns, which checks that this
    // kind goes through the same lookups as the plain nouns.
    Word word;
    const char* chinese;
  } cases[] = {
      {{"手紙", "名詞", "一般", "*", "*", "手紙"}, "信"},
      {{"コンビニ", "名詞", "一般", "*", "*", "コンビニ"}, "便利店"},
      {{"怪我", "名詞", "サ変接続", "*", "*", "怪我"}, "受伤"},
      {{"説明", "名詞", "サ変接続", "*", "*", "説明"}, "说明"},  // known to neither: OpenCC
  };
  for (const Case& c : cases) {
    // The inner braces make a list of one word, as MakeSentence takes a list even for a single
    // token.
    engine_test::HandSentence s = MakeSentence({c.word});
    // The same call as in Translated, with the induced lexicon as an additional last argument;
    // that is why the helper cannot be used here. It is passed by address, so it has to live until
    // Run returns. Declared outside the loop, it is read from its tab-separated lines once and
    // serves all four words.
    tavo_engine::Pieces pieces = tavo_engine::CSentenceTranslator(tavo_engine::CLexicon::Builtin(),
                                                                  kanji, s.text, s.tokens, &induced)
                                     .Run();
    // The source word is printed on failure, which tells the four cases apart, as they share one
    // test and have no labels.
    EXPECT_EQ(engine_test::Joined(pieces, s.text), c.chinese) << s.text;
  }
}

}  // namespace
