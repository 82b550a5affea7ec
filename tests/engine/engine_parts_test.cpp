// The translator's tokens and its writer on their own: words without an
// analyser, ASCII runs, part-of-speech kinds, and pieces written into
// internal code with their alignment units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/real/kjdd_codec.h"
#include "engine/real/tokens.h"
#include "engine/real/writer.h"
#include "tests/engine/engine_test_support.h"
#include "tests/engine/hand_tokens.h"

namespace {

using engine_test::Internal;
using engine_test::Utf8;
using tavo_engine::Kind;
using tavo_engine::Piece;
using tavo_engine::Token;

// Copies the surfaces out so a whole token list compares with a literal list in one check.
// emplace_back builds each string explicitly, which also works when the surface is a string_view.
std::vector<std::string> Surfaces(const std::vector<Token>& tokens) {
  std::vector<std::string> r;
  for (const Token& t : tokens) r.emplace_back(t.surface);
  return r;
}

// ScriptRuns cuts where the script changes, except that hiragana falls apart into single
// characters. Space, tab and the control byte end a run and give no token of their own. That
// control byte's literal is split in two because \x01d would be read as one hex escape.
TEST(EngineTokens, ScriptRunsAreTheWordsWithoutAnAnalyser) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"漢字カナabc", {"漢字", "カナ", "abc"}},
      {"ひらがな", {"ひ", "ら", "が", "な"}},  // no script run: one character a word
      {"a b\tc\x01"
       "d",
       {"a", "b", "c", "d"}},
      {"", {}},
      {"日本語。", {"日本語", "。"}},
  };
  for (const Case& c : cases) {
    std::vector<Token> tokens = tavo_engine::ScriptRuns(c.text);
    EXPECT_EQ(Surfaces(tokens), c.words) << c.text;
    // b and e are a half-open range of UTF-8 bytes in the text, skipped separators counted: in "a
    // b\tc\x01d" the d must be at 6 to 7, although it is only the fourth token.
    for (const Token& t : tokens)
      EXPECT_EQ(std::string(c.text).substr(t.b, t.e - t.b), t.surface) << c.text;
  }
}

TEST(EngineTokens, AsciiRunsWithoutSpaceBecomeOneNoun) {
  struct Case {
    std::vector<engine_test::Word> words;
    std::vector<std::string> merged;
  } cases[] = {
      {{{"Ctrl", "名詞", "一般"}, {"+", "記号", "一般"}, {"C", "名詞", "一般"}}, {"Ctrl+C"}},
      {{{"/", "記号", "一般"}, {"etc", "名詞", "一般"}, {"を", "助詞", "格助詞"}}, {"/etc", "を"}},
      {{{"を", "助詞", "格助詞"}, {"見る", "動詞", "自立"}}, {"を", "見る"}},
      {{{"1", "名詞", "数"},
        {".", "名詞", "サ変接続"},
        {"5", "名詞", "数"},
        {"度", "名詞", "接尾"}},
       {"1.5", "度"}},
      {{{"1", "名詞", "数"},
        {".", "名詞", "サ変接続"},
        {"2", "名詞", "数"},
        {".", "名詞", "サ変接続"},
        {"3", "名詞", "数"}},
       {"1.2.3"}},
  };
  for (const Case& c : cases) {
    engine_test::HandSentence s = engine_test::MakeSentence(c.words);
    std::vector<Token> merged = tavo_engine::MergeAsciiRuns(s.tokens, s.text);
    EXPECT_EQ(Surfaces(merged), c.merged) << s.text;
    if (c.merged.size() < c.words.size()) {
      // a decimal number stays a number for its counter; a version is a name
      const bool decimal = merged[0].surface == "1.5";
      EXPECT_EQ(merged[0].kind, decimal ? Kind::kNumber : Kind::kNoun) << s.text;
    }
  }
  // Words apart in the text stay apart.
  std::string text = "ls -l";
  std::vector<Token> two = {{0, 2, "ls", "名詞", "一般", "*", "*", "*", Kind::kNoun},
                            {3, 5, "-l", "名詞", "一般", "*", "*", "*", Kind::kNoun}};
  two[0].surface = std::string_view(text).substr(0, 2);
  two[1].surface = std::string_view(text).substr(3, 2);
  EXPECT_EQ(tavo_engine::MergeAsciiRuns(two, text).size(), 2u);
}

// いただけ can be read as い, た and だけ. RejoinItadakeru joins the three only with て before them and ます
// after them; the second and third case each lack one of the two.
TEST(EngineTokens, ItadakeruMisreadBeforeMasuIsOneVerbAgain) {
  using W = engine_test::Word;
  const W te{"て", "助詞", "接続助詞", "*", "*", "て"};
  const W i{"い", "動詞", "非自立", "一段", "連用形", "いる"};
  const W ta{"た", "助動詞", "*", "特殊・タ", "基本形", "た"};
  const W dake{"だけ", "助詞", "副助詞", "*", "*", "だけ"};
  const W mase{"ませ", "助動詞", "*", "特殊・マス", "未然形", "ます"};
  const W shi{"し", "動詞", "自立", "サ変・スル", "連用形", "する"};
  // Only the stem 見, despite the name: the た of these sentences is the separate token ta.
  const W mita{"見", "動詞", "自立", "一段", "連用形", "見る"};
  struct Case {
    std::vector<W> words;
    std::vector<std::string> rejoined;
  } cases[] = {
      // 作成していただけませんか
      {{shi, te, i, ta, dake, mase}, {"し", "て", "いただけ", "ませ"}},
      // て before it is needed: 見ていただけ… read otherwise stays
      {{mita, i, ta, dake, mase}, {"見", "い", "た", "だけ", "ませ"}},
      // ます after it is needed: 見ていただけだ (only looked) stays
      {{mita, te, i, ta, dake}, {"見", "て", "い", "た", "だけ"}},
  };
  for (const Case& c : cases) {
    engine_test::HandSentence s = engine_test::MakeSentence(c.words);
    std::vector<Token> out = tavo_engine::RejoinItadakeru(s.tokens, s.text);
    EXPECT_EQ(Surfaces(out), c.rejoined) << s.text;
    for (const Token& t : out) {
      EXPECT_EQ(s.text.substr(t.b, t.e - t.b), t.surface) << s.text;
      // Reached in the first case only. The joined verb needs its own dictionary form, not the いる
      // it takes over from い, and its range must cover all 12 bytes of い, た and だけ.
      if (t.surface == "いただけ") {
        EXPECT_EQ(t.base, "いただける");
        EXPECT_EQ(t.kind, Kind::kVerbAux);
      }
    }
  }
}

// The same 非自立 gives kDependent for a noun but kVerbAux for a verb, so neither field decides
// alone. フィラー falls through to kOther.
TEST(EngineTokens, PartOfSpeechGivesTheKind) {
  struct Case {
    const char *pos, *pos1;
    Kind kind;
  } cases[] = {
      {"名詞", "サ変接続", Kind::kSahenNoun},
      {"名詞", "固有名詞", Kind::kNoun},
      {"名詞", "非自立", Kind::kDependent},
      {"動詞", "非自立", Kind::kVerbAux},
      {"形容詞", "接尾", Kind::kAdjAux},
      {"助詞", "連体化", Kind::kGenitive},
      {"助詞", "副助詞／並立助詞／終助詞", Kind::kAdverbial},
      {"記号", "読点", Kind::kComma},
      {"フィラー", "*", Kind::kOther},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tavo_engine::Classify(c.pos, c.pos1), c.kind) << c.pos << " " << c.pos1;
}

// ---- the writer -------------------------------------------------------------

struct Written {
  std::string text;  // UTF-8
  // Offsets and lengths count bytes of the internal code, so they do not index the UTF-8 text
  // above.
  std::vector<unit> units;
};

// Pieces give their stretches in UTF-8 bytes, while WritePieces reads and writes internal code, so
// the source is encoded first and then decoded for it. The output goes back to UTF-8 for
// comparison; the units stay as written.
Written Write(const std::string& sourceUtf8, const std::vector<Piece>& pieces) {
  std::string source = Internal(sourceUtf8.c_str());
  tavo_engine::DecodedText text = tavo_engine::Decode(source);
  Written w;
  std::string out;
  tavo_engine::WritePieces(source, text, pieces, out, w.units);
  w.text = Utf8(out);
  return w;
}

TEST(EngineWriter, WritesChineseOrTheSourceBytesWithSpacesWhereTheyBelong) {
  struct Case {
    const char* label;
    std::string source;
    // In the order of the Chinese, not of the source. A true fourth field copies the stretch, and
    // -1, -1 marks a word with no source.
    std::vector<Piece> pieces;
    const char* written;
  } cases[] = {
      {"chinese in order", "本を読む", {{"读", 6, 12}, {"书", 0, 3}}, "读书"},
      {"copy keeps the source",
       "abcの本",
       {{"", 0, 3, true}, {"的", 3, 6}, {"书", 6, 9}},
       "abc的书"},
      {"latin words meet", "ls -l", {{"", 0, 2, true}, {"", 3, 5, true}}, "ls -l"},
      {"inserted words have no stretch", "本", {{"这", -1, -1}, {"书", 0, 3}}, "这书"},
      {"space in the source kept", "本 本", {{"书", 0, 3}, {"书", 4, 7}}, "书 书"},
      {"empty chinese writes nothing", "はい", {{"", 0, 6}}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Write(c.source, c.pieces).text, c.written) << c.label;
}

TEST(EngineWriter, UnitsJoinAdjacentPiecesAndKeepASecondStretch) {
  // 友達に会う → 跟朋友见面: 会う gives 跟 and 见面 around 朋友.
  Written w = Write("友達に会う", {{"跟", 9, 15}, {"朋友", 0, 6}, {"见", 9, 15}, {"面", 9, 15}});
  ASSERT_EQ(w.text, "跟朋友见面");
  // An assertion, because the checks below index both units. Four pieces give two units, one for
  // each source stretch.
  ASSERT_EQ(w.units.size(), 2u);
  // Source order: 友達 first (internal code: 2 bytes a character).
  EXPECT_EQ(w.units[0].src_offset, 0);
  EXPECT_EQ(w.units[0].src_length, 4);
  EXPECT_EQ(w.units[0].dst_offset, 2);
  EXPECT_EQ(w.units[0].dst_length, 4);
  // 会う starts at UTF-8 byte 9 but internal byte 6, after three characters of 2 bytes. に, at 4 to
  // 6, belongs to no piece and so has no unit.
  EXPECT_EQ(w.units[1].src_offset, 6);
  EXPECT_EQ(w.units[1].src_length, 4);
  EXPECT_EQ(w.units[1].dst_offset, 0);
  EXPECT_EQ(w.units[1].dst_length, 2);
  // 跟 takes 2 bytes and 朋友 4, so the second stretch starts at 6.
  EXPECT_EQ(w.units[1].dst2_offset, 6);
  EXPECT_EQ(w.units[1].dst2_length, 4);  // 见 and 面 joined
}

TEST(EngineWriter, ChineseThatCannotBeWrittenKeepsTheSourceBytes) {
  // 丂 (GBK 81 40) has a low trail byte and no Japanese code: not writable.
  Written w = Write("本", {{"丂", 0, 3}});
  // The fallback is the piece's own source stretch, and its unit remains, with the 2 bytes of 本 as
  // its length.
  EXPECT_EQ(w.text, "本");
  ASSERT_EQ(w.units.size(), 1u);
  EXPECT_EQ(w.units[0].dst_length, 2);
}

}  // namespace
