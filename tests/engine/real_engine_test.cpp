// Tests of the translation engine (engine/real) through its C interface and
// its parts: the internal-code reader and writer, translation and
// reordering, alignment units, paragraph mode, the translation memory.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/real/kanji_converter.h"
#include "engine/real/kjdd_codec.h"
#include "engine/real/lexicon.h"
#include "engine/real/translation_memory.h"
#include "tests/engine/engine_test_support.h"

namespace {

using engine_test::Internal;
using engine_test::Translate;
using engine_test::Utf8;
using tavo_engine::Decode;
using tavo_engine::Encode;

// ---- internal code ------------------------------------------------------

TEST(EngineCodec, DecodesEveryKindOfCharacter) {
  struct Case {
    std::string internal, utf8;
    std::vector<int> offsets;  // source offset of each character
  } cases[] = {
      {"ab", "ab", {0, 1}},
      {"\xB1\x3A", "亜", {0}},      // JIS (16, 1)
      {"\xA1\x28", "\u3000", {0}},  // JIS (1, 1)
      {"\xBA\xBA"
       "a",
       "汉a",
       {0, 2}},  // GBK
      {"a\xB1\x3A\xBA\xBA", "a亜汉", {0, 1, 3}},
      {"\xB1", "", {}},  // a lone lead byte is no character
      {"a\xB1", "a", {0}},
      {"\xA1\x20", "\uFFFD", {0}},  // neither region: kept, unknown
  };
  for (const Case& c : cases) {
    tavo_engine::DecodedText d = Decode(c.internal);
    EXPECT_EQ(d.utf8, c.utf8) << c.utf8;
    ASSERT_EQ(d.chars.size(), c.offsets.size()) << c.utf8;
    for (std::size_t i = 0; i < c.offsets.size(); ++i)
      EXPECT_EQ(d.chars[i].srcOffset, c.offsets[i]);
    EXPECT_EQ(d.internalOffset.size(), d.utf8.size() + 1);
  }
}

TEST(EngineCodec, WritesGbkOnlyWhereItsTrailByteIsHigh) {
  struct Case {
    const char* utf8;
    bool ok;
    std::string internal;
  } cases[] = {
      {"汉语", true, "\xBA\xBA\xD3\xEF"},  // GB2312: GBK codes
      {"。，", true, "\xA1\xA3\xA3\xAC"},
      {"這", true, "\xCA\x73"},  // GBK DF 40 would read as Japanese: its JIS code (39, 71)
      {"說", false, ""},         // GBK D5 66 only, no JIS code: cannot be written
      {"A1", true, "A1"},
      {"ア", true, "\xA5\x45"},  // kana: Japanese codes (5, 2), though GBK has them too
  };
  for (const Case& c : cases) {
    std::string out = "x";
    EXPECT_EQ(Encode(c.utf8, out), c.ok) << c.utf8;
    EXPECT_EQ(out, "x" + c.internal) << c.utf8;
  }
  // Everything written reads back as the same text.
  std::string out;
  ASSERT_TRUE(Encode("日本語の文章を中文に翻訳する这個", out));
  EXPECT_EQ(Decode(out).utf8, "日本語の文章を中文に翻訳する这個");
}

// ---- lexicon -------------------------------------------------------------

TEST(EngineLexicon, ParsesEntriesFlagsAndMeasureWords) {
  tavo_engine::CLexicon lex(
      "# comment\n"
      "行く\t去\tafter\n"
      "は\t-\n"
      "川\t河\t\t条\n"
      "川\t江\tpos\n"  // listed again: first Chinese, flags of both
      "broken line without tab\n"
      "\t空\n"
      "会う\t跟…见面\r\n");
  ASSERT_NE(lex.Find("行く"), nullptr);
  EXPECT_EQ(lex.Find("行く")->chinese, "去");
  EXPECT_TRUE(lex.Find("行く")->after);
  ASSERT_NE(lex.Find("は"), nullptr);
  EXPECT_EQ(lex.Find("は")->chinese, "");
  ASSERT_NE(lex.Find("川"), nullptr);
  EXPECT_EQ(lex.Find("川")->chinese, "河");
  EXPECT_EQ(lex.Find("川")->measure, "条");
  EXPECT_TRUE(lex.Find("川")->pos);
  EXPECT_EQ(lex.Find("broken line without tab"), nullptr);
  ASSERT_NE(lex.Find("会う"), nullptr);
  EXPECT_EQ(lex.Find("会う")->chinese, "跟…见面");  // CR LF line ends
}

TEST(EngineKanji, JapaneseFormsBecomeTheCharactersChineseWrites) {
  // OpenCC alone gives 豫测, 驿前, 沈默, 鑛山 and leaves 働 and 値 as they are.
  const tavo_engine::CKanjiConverter kanji;
  struct Case {
    const char* japanese;
    const char* chinese;
  } const cases[] = {
      {"予測", "预测"},         {"駅前", "站前"}, {"沈黙", "沉默"},
      {"鉱山", "矿山"},         {"労働", "劳动"}, {"数値", "数值"},
      {"予約の駅", "预约の站"}, {"説明", "说明"}, {"連続", "连续"},
  };
  for (const Case& c : cases) EXPECT_EQ(kanji.Simplify(c.japanese), c.chinese) << c.japanese;
}

TEST(EngineLexicon, EveryBuiltInTranslationCanBeWritten) {
  // Each Chinese of lexicon.tsv fits the internal code, so no entry falls
  // back to the source's Japanese.
  std::string text = tavo_engine::kLexiconText;
  std::size_t start = 0;
  int lines = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    std::string chinese = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
    std::string out;
    EXPECT_TRUE(chinese == "-" || Encode(chinese, out)) << line;
    ++lines;
  }
  EXPECT_GT(lines, 500);
}

// ---- translation ---------------------------------------------------------

struct TranslationCase {
  const char* japanese;
  const char* chinese;
};

void PrintTo(const TranslationCase& c, std::ostream* os) {
  *os << c.japanese << " -> " << c.chinese;
}

// The sentences are Japanese, so a case is named by its place in the table,
// which stays the same from build to build.
std::string SentenceName(const testing::TestParamInfo<TranslationCase>& info) {
  char name[16];
  std::snprintf(name, sizeof name, "Sentence%02zu", info.index);
  return name;
}

class EngineTranslation : public testing::TestWithParam<TranslationCase> {};

TEST_P(EngineTranslation, GivesTheExpectedChinese) {
  std::string source = Internal(GetParam().japanese);
  EXPECT_EQ(Utf8(Translate(source).text), GetParam().chinese) << GetParam().japanese;
}

INSTANTIATE_TEST_SUITE_P(
    Structures, EngineTranslation,
    testing::Values(
        // false friends and pronouns from the lexicon
        TranslationCase{"手紙", "信"}, TranslationCase{"大丈夫です。", "没问题。"},
        TranslationCase{"彼に本を貸した。", "把书借给了他。"},
        // object を verb → verb object, tense after the verb
        TranslationCase{"彼は新聞を読んだ。", "他看了报纸。"},
        // サ-verbs and negation before the verb
        TranslationCase{"ファイルが存在しない。", "文件不存在。"},
        TranslationCase{"この関数は値を返さない。", "这个函数不返回值。"},
        // noun の noun → noun 的 noun, but not before a position noun
        TranslationCase{"これは私の本です。", "这是我的书。"},
        TranslationCase{"机の上に本があります。", "桌子上有书。"},
        // kanji through OpenCC
        TranslationCase{"説明", "说明"},
        // a relative clause before its noun
        TranslationCase{"存在しない場合", "不存在的情况下"},
        // object and goal: 把
        TranslationCase{"ファイルをディレクトリにコピーする。", "把文件复制到目录。"},
        // a bare adjective predicate takes 很; an adverb of degree does instead
        TranslationCase{"日本の冬は寒い。", "日本的冬天很冷。"},
        TranslationCase{"今日はとても寒いです。", "今天非常冷。"},
        // obligation, ability, request, past negation, volition
        TranslationCase{"ファイルを保存しなければならない。", "必须保存文件。"},
        TranslationCase{"妹はピアノを弾くことができる。", "妹妹可以弹钢琴。"},
        TranslationCase{"サーバーに接続できません。", "无法连接到服务器。"},
        TranslationCase{"窓を開けてください。", "请打开窗户。"},
        // ご before a サ変 noun has no word of its own: the noun's own entry
        TranslationCase{"ご検討ください。", "请研究。"},
        // common words of the hand word list: a word usually written in kana,
        // an adjective that character conversion would cut to one character
        TranslationCase{"かばんを買った。", "买了包。"},
        TranslationCase{"冬は厳しい。", "冬天很严格。"},
        TranslationCase{"朝ご飯を食べなかった。", "没吃早饭。"},
        TranslationCase{"行きましょう。", "去吧。"},
        // a clause with ので: the reason first, then 所以
        TranslationCase{"雨が降っているので、家にいます。", "正在下雨，所以在家。"},
        // ではない read with the particle で; conditional たら; passive with its agent
        TranslationCase{"それは私の責任ではない。", "那不是我的责任。"},
        TranslationCase{"明日雨が降ったら、試合は中止です。", "如果明天下雨，比赛就取消。"},
        TranslationCase{"彼女は先生に褒められた。", "她被老师表扬了。"},
        TranslationCase{"ここに名前を書いてください。", "请在这里写名字。"},
        // と思う and と言う open their clause; かもしれない; という; a count before its noun
        TranslationCase{"明日は雨が降ると思います。", "我觉得明天下雨。"},
        TranslationCase{"彼は来ないと言った。", "他说不来。"},
        TranslationCase{"雨が降るかもしれない。", "可能下雨。"},
        TranslationCase{"config というファイルを作成する。", "创建名为config的文件。"},
        TranslationCase{"三つのファイルを削除した。", "删除了三个文件。"},
        // ことがない; a サ変 noun after は…です is 是 unless it names a state
        TranslationCase{"この映画を見たことがない。", "从来没有看这部电影。"},
        TranslationCase{"私の趣味は読書です。", "我的爱好是读书。"},
        // movement with its purpose; 给 as the verb itself
        TranslationCase{"週末に映画を見に行きませんか。", "周末要不要去看电影？"},
        TranslationCase{"私は彼女に花をあげた。", "我把花给了她。"},
        // なる after adjectives; a に-phrase without preposition
        TranslationCase{"サーバーの負荷が高くなっている。", "服务器的负载正在变高。"},
        TranslationCase{"この設定は次回の起動時に有効になる。", "这个设置下次的启动时变得有效。"},
        TranslationCase{"ログインに失敗した回数を記録する。", "记录登录失败的次数。"},
        // a potential verb's が-object; までに; minutes
        TranslationCase{"彼女は英語と中国語が話せる。", "她能说英语和中文。"},
        TranslationCase{"この仕事は明日までに終わらせなければならない。",
                        "这个工作在明天之前必须结束。"},
        TranslationCase{"五分かかる。", "需要五分钟。"},
        // かどうか; an ASCII run is one word; Y にする; ごとに
        TranslationCase{"入力した値が正しいかどうか確認する。", "确认输入的值是否正确。"},
        TranslationCase{"私は彼が来るかどうか知らない。", "我不知道他是否来。"},
        TranslationCase{"プログラムを終了するには、Ctrl+C を押す。", "要结束程序，按Ctrl+C。"},
        TranslationCase{"設定を初期値に戻す。", "把设置恢复为初始值。"},
        TranslationCase{"ユーザーごとに異なる設定を使用できる。", "可以使用每用户不同的设置。"},
        // a question: 吗, or the question word alone
        TranslationCase{"大丈夫ですか。", "没问题吗？"},
        TranslationCase{"何を食べたいですか。", "想吃什么？"},
        // unknown katakana and Latin letters stay as they are
        TranslationCase{"ポポロンを使う。", "使用ポポロン。"},
        TranslationCase{"ls コマンド", "ls 命令"}, TranslationCase{"Done. Next.", "Done. Next."}),
    SentenceName);

// The units of a translation: in source order, inside both texts, on
// character boundaries, and each source stretch once.
void ExpectSoundUnits(const std::string& source, const engine_test::Result& r) {
  auto boundary = [](const std::string& s, int at) {
    int i = 0;
    while (i < at) i += static_cast<unsigned char>(s[i]) >= 0x80 ? 2 : 1;
    return i == at;
  };
  int lastEnd = 0;
  for (const unit& u : r.units) {
    EXPECT_GE(u.src_offset, lastEnd);
    EXPECT_GT(u.src_length, 0);
    EXPECT_LE(u.src_offset + u.src_length, static_cast<int>(source.size()));
    EXPECT_TRUE(boundary(source, u.src_offset) && boundary(source, u.src_offset + u.src_length));
    EXPECT_GT(u.dst_length, 0);
    EXPECT_LE(u.dst_offset + u.dst_length, static_cast<int>(r.text.size()));
    EXPECT_TRUE(boundary(r.text, u.dst_offset) && boundary(r.text, u.dst_offset + u.dst_length));
    EXPECT_GE(u.dst2_length, 0);
    EXPECT_LE(u.dst2_offset + u.dst2_length, static_cast<int>(r.text.size()));
    if (u.dst2_length == 0) {
      EXPECT_EQ(u.dst2_offset, 0);
    }
    lastEnd = u.src_offset + u.src_length;
  }
  EXPECT_LE(r.units.size(), 255u);
}

// The source and target stretches of a unit, as UTF-8.
std::pair<std::string, std::string> Stretches(const std::string& source,
                                              const engine_test::Result& r, const unit& u) {
  std::string target = Utf8(r.text.substr(u.dst_offset, u.dst_length));
  if (u.dst2_length > 0) target += "|" + Utf8(r.text.substr(u.dst2_offset, u.dst2_length));
  return {Utf8(source.substr(u.src_offset, u.src_length)), target};
}

TEST(EngineUnits, TieEachSourceWordToItsChinese) {
  std::string source = Internal("ファイルが存在しない。");
  engine_test::Result r = Translate(source);
  ExpectSoundUnits(source, r);
  std::vector<std::pair<std::string, std::string>> got;
  for (const unit& u : r.units) got.push_back(Stretches(source, r, u));
  std::vector<std::pair<std::string, std::string>> want = {
      {"ファイル", "文件"}, {"存在し", "存在"}, {"ない", "不"}, {"。", "。"}};
  EXPECT_EQ(got, want);
}

TEST(EngineUnits, ASplitVerbHasTwoTargetStretches) {
  // 会う → 跟…见面 around its partner: one source word, two target words.
  std::string source = Internal("友達に会う");
  engine_test::Result r = Translate(source);
  EXPECT_EQ(Utf8(r.text), "跟朋友见面");
  ExpectSoundUnits(source, r);
  bool found = false;
  for (const unit& u : r.units)
    if (Stretches(source, r, u) == std::make_pair(std::string("会う"), std::string("跟|见面")))
      found = true;
  EXPECT_TRUE(found);
}

TEST(EngineUnits, ListsStayValidForManyLaterCalls) {
  std::string first = Internal("私は毎日日本語を勉強しています。");
  std::vector<char> out(1024);
  unit* units = nullptr;
  tavo_translate(first.c_str(), out.data(), 1024, &units);
  ASSERT_NE(units, nullptr);
  std::vector<unit> copy;
  for (unit* u = units; u->src_offset != -1; ++u) copy.push_back(*u);
  ASSERT_FALSE(copy.empty());
  std::string other = Internal("彼は新聞を読んだ。");
  for (int i = 0; i < 1000; ++i) {
    unit* mine = nullptr;
    tavo_translate(other.c_str(), out.data(), 1024, &mine);
    ASSERT_NE(mine, units);
  }
  // Still the first call's list (AddressSanitizer reports a freed one).
  for (std::size_t i = 0; i < copy.size(); ++i) {
    EXPECT_EQ(units[i].src_offset, copy[i].src_offset);
    EXPECT_EQ(units[i].dst_length, copy[i].dst_length);
  }
  EXPECT_EQ(units[copy.size()].src_offset, -1);
}

// ---- robustness ------------------------------------------------------------

TEST(EngineRobustness, AlwaysTerminatedWithinTheBlockWithSoundUnits) {
  std::string fullLine;
  while (fullLine.size() < 1022) fullLine += Internal("東京特許許可局の");
  fullLine.resize(1022);
  fullLine += "\xB1";  // 1023 bytes and a lone lead byte
  std::string kanji;
  while (kanji.size() < 1024) kanji += Internal("漢");
  std::string sources[] = {
      "",
      "   ",
      "\x01\x02\x03\t\x1F\x7F",
      Internal("日本語") + "\xB1",  // a lone lead byte at the end
      "\xB1",
      fullLine,
      kanji,
      Internal("ぬゎゐゑヶヵ〓※"),
      "\x80\x80\xFF\xFF\xA1\x20\x81\x7F",
      Internal("「テスト」（試験）、…！？"),
  };
  for (const std::string& source : sources) {
    for (int size : {1, 2, 3, 7, 64, 1024, 4096}) {
      std::vector<char> out(size, '\x55');
      unit* units = nullptr;
      tavo_translate(source.c_str(), out.data(), size, &units);
      std::size_t length = strnlen(out.data(), out.size());
      ASSERT_LT(length, static_cast<std::size_t>(size));
      std::string text(out.data(), length);
      // Never a lead byte without its trail.
      std::size_t i = 0;
      while (i < text.size()) i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
      EXPECT_EQ(i, text.size());
      ASSERT_NE(units, nullptr);
      engine_test::Result r{text, {}};
      for (unit* u = units; u->src_offset != -1; ++u) r.units.push_back(*u);
      ExpectSoundUnits(source, r);
      std::vector<char> para(size, '\x55');
      tavo_translate_para(source.c_str(), para.data(), size);
      ASSERT_LT(strnlen(para.data(), para.size()), static_cast<std::size_t>(size));
    }
  }
}

TEST(EngineUnits, AtMost255UnitsTheFirstInSourceOrder) {
  // A line's records hold 255 units; a line of 500 words keeps the first 255.
  std::string source;
  for (int i = 0; i < 500; ++i) source += "a ";
  engine_test::Result r = Translate(source);
  ASSERT_EQ(r.units.size(), 255u);
  ExpectSoundUnits(source, r);
  EXPECT_EQ(r.units[0].src_offset, 0);
  EXPECT_EQ(r.units[254].src_offset, 2 * 254);
}

// ---- paragraph mode ------------------------------------------------------

TEST(EngineParagraph, SplitsAtLineBreaksAndSentenceEndsKeepingCrLf) {
  std::string source = Internal("私は学生です。彼は先生です。\r\n今日は寒い。\n\r\nこれは本です。");
  std::vector<char> out(2048);
  tavo_translate_para(source.c_str(), out.data(), 2048);
  EXPECT_EQ(Utf8(out.data()), "我是学生。他是老师。\r\n今天很冷。\n\r\n这是书。");
}

// ---- translation memory ----------------------------------------------------

constexpr char kTmx[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4">
  <header creationtool="test" creationtoolversion="1" segtype="sentence" o-tmf="none"
          adminlang="en" srclang="ja" datatype="plaintext"/>
  <body>
    <tu>
      <tuv xml:lang="ja"><seg>吾輩は  猫である。</seg></tuv>
      <tuv xml:lang="zh-CN"><seg>我是<bpt i="1">&lt;b&gt;</bpt>猫<ept i="1">&lt;/b&gt;</ept>。</seg></tuv>
    </tu>
    <tu>
      <tuv xml:lang="ja-JP"><seg>名前はまだ無い。</seg></tuv>
      <tuv xml:lang="zh-TW"><seg>名字還沒有。</seg></tuv>
    </tu>
  </body>
</tmx>
)";

TEST(EngineMemory, ReadsTmxPairsOfSimplifiedChinese) {
  tavo_engine::CTranslationMemory tm;
  std::string error;
  ASSERT_TRUE(tm.ReadTmx(kTmx, &error)) << error;
  EXPECT_EQ(tm.size(), 1u);  // the zh-TW pair is not simplified Chinese
  const std::string* hit = tm.Find(" 吾輩は 猫である。\u3000");
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(*hit, "我是猫。");                      // native codes of <bpt>/<ept> are not text
  EXPECT_EQ(tm.Find("吾輩は猫である。"), nullptr);  // spaces are normalised, not removed
}

TEST(EngineMemory, RejectsBrokenFiles) {
  const char* broken[] = {
      "",
      "<tmx><body><tu>",
      "<html><body/></html>",
      "<tmx version=\"1.4\"><body><tu><tuv xml:lang=\"ja\"><seg>a</seg></tu></body></tmx>",
  };
  for (const char* text : broken) {
    tavo_engine::CTranslationMemory tm;
    std::string error;
    EXPECT_FALSE(tm.ReadTmx(text, &error)) << text;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(tm.size(), 0u);
  }
}

TEST(EngineMemory, AnswersFromTheMemoryOnlyWhenSwitchedOn) {
  namespace fs = std::filesystem;
  fs::path home = fs::temp_directory_path() / ("tavo_engine_tm_" + std::to_string(getpid()));
  fs::create_directories(home / "tavo" / "tm");
  std::ofstream(home / "tavo" / "tm" / "a.tmx") << kTmx;
  std::ofstream(home / "tavo" / "tm" / "b.tmx") << "<tmx><body><tu>";
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  setenv("TAVO_MACHINE_SETTINGS", (home / "none.ini").c_str(), 1);

  std::string source = Internal("吾輩は猫である。");
  source.insert(6, "  ");  // 吾輩は  猫である。
  tavo_use_tm(0);
  std::string without = Utf8(Translate(source).text);
  EXPECT_NE(without, "我是猫。");

  testing::internal::CaptureStderr();
  tavo_use_tm(1);
  engine_test::Result r = Translate(source);
  std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Utf8(r.text), "我是猫。");
  ASSERT_EQ(r.units.size(), 1u);
  EXPECT_EQ(r.units[0].src_length, static_cast<int>(source.size()));
  EXPECT_EQ(r.units[0].dst_length, static_cast<int>(r.text.size()));
  EXPECT_NE(messages.find("b.tmx"), std::string::npos) << messages;
  // A line of two sentences: each is looked up on its own.
  std::string first = Internal("これは本です。");
  engine_test::Result two = Translate(first + source);
  EXPECT_EQ(Utf8(two.text), "这是书。我是猫。");
  ASSERT_FALSE(two.units.empty());
  EXPECT_EQ(two.units.back().src_offset, static_cast<int>(first.size()));
  EXPECT_EQ(two.units.back().src_length, static_cast<int>(source.size()));

  tavo_use_tm(0);
  EXPECT_EQ(Utf8(Translate(source).text), without);

  // The data tree's tm/ is read too; the user's pairs win over it.
  fs::create_directories(home / "data" / "tm");
  std::ofstream(home / "data" / "tm" / "tree.tmx")
      << "<tmx version=\"1.4\"><body>"
         "<tu><tuv xml:lang=\"ja\"><seg>吾輩は 猫である。</seg></tuv>"
         "<tuv xml:lang=\"zh-CN\"><seg>树里的猫。</seg></tuv></tu>"
         "<tu><tuv xml:lang=\"ja\"><seg>名前はまだ無い。</seg></tuv>"
         "<tuv xml:lang=\"zh-CN\"><seg>名字还没有。</seg></tuv></tu></body></tmx>";
  std::ofstream(home / "machine.ini") << "[Software\\Veldane\\Tavo System\\Settings]\n"
                                      << "InstallPath=" << (home / "data").string() << "\n";
  setenv("TAVO_MACHINE_SETTINGS", (home / "machine.ini").c_str(), 1);
  testing::internal::CaptureStderr();
  tavo_use_tm(1);  // switching on reads the files again
  EXPECT_EQ(Utf8(Translate(Internal("名前はまだ無い。")).text), "名字还没有。");
  EXPECT_EQ(Utf8(Translate(source).text), "我是猫。");
  // A memory file written while the switch is on (the translator adds
  // pairs in a running program) is read at the next sentence.
  std::ofstream(home / "tavo" / "tm" / "user.tmx")
      << "<tmx version=\"1.4\"><body><tu><tuv xml:lang=\"ja\"><seg>名前はまだ無い。</seg></tuv>"
         "<tuv xml:lang=\"zh-CN\"><seg>还没有名字。</seg></tuv></tu></body></tmx>";
  EXPECT_EQ(Utf8(Translate(Internal("名前はまだ無い。")).text), "还没有名字。");
  testing::internal::GetCapturedStderr();
  tavo_use_tm(0);
  unsetenv("XDG_DATA_HOME");
  unsetenv("TAVO_MACHINE_SETTINGS");
  fs::remove_all(home);
}

}  // namespace
