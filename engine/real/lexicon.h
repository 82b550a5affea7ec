// The engine's own lexicon: Japanese dictionary forms to Chinese, for what
// character conversion gets wrong (false friends such as 勉強 → 学习, 手紙 →
// 信), pronouns, common verbs and adjectives, function words and katakana
// loanwords. Its text is lexicon.tsv, built into the library.
//
// Line format (UTF-8, "#" starts a comment line):
//   key<TAB>chinese[<TAB>flags[<TAB>measure]]
// `chinese` "-" means the word has no Chinese counterpart; "…" splits a
// verb around its に-phrase (会う → 跟…见面). Flags, comma-separated:
//   after  a に/へ-phrase goes after the verb (行く: 学校に行く → 去学校)
//   to     a に-phrase goes after the verb with 到 (保存する → 保存到…)
//   give   a に-phrase goes before the verb with 给
//   dui    a に-phrase goes before the verb with 对
//   pos    a position noun: no 的 before it (机の上 → 桌子上)
//   time   a time noun: no preposition for its に
//   person a person: に before it means 给
//   obj    its が-phrase is its object and follows it (好き: 猫が好き → 喜欢猫)
//   subj   its が-phrase follows it (発生: エラーが発生した → 发生了错误)
//   state  ている is a state, not an action going on (知っている → 知道)
//   cheng  a に-phrase goes after the verb with 成 (翻訳: 中文に翻訳 → 翻译成中文)
//   wei    a に-phrase goes after the verb with 为 (設定: 0に設定 → 设置为0)
//   ride   a vehicle: で before it means 坐
//   tool   a tool: で before it means 用
//   adv    a noun used as an adverb: no preposition for its に (一緒に → 一起)
//   node   no 的 after it before a noun (次の行 → 下一行)
//   count  a number of things (三つ): it goes before the noun it counts
//   bare   its に-phrase takes no preposition (失敗: ログインに失敗 → 登录失败)
//   path   its を-phrase is the place it goes through (公園を散歩する → 在公园散步)
//   thing  a サ変 noun that stays a noun: 宿題をする → 做作业, not 作业
//   phrase the key is a run of words as written (a set phrase, a chain of
//          polite forms: お世話になっております → 承蒙关照), taken as one
//          word wherever it stands
// `measure` is the noun's measure word: この川 → 这条河.
// A key listed twice keeps its first Chinese and gains the flags of both.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tavo_engine {

struct LexiconEntry {
  std::string chinese;  // empty: no Chinese counterpart
  std::string measure;  // empty: 个
  bool after = false, to = false, give = false, dui = false;
  bool pos = false, time = false, person = false;
  bool obj = false, subj = false, state = false, cheng = false, wei = false;
  bool ride = false, tool = false, adv = false, node = false, count = false;
  bool thing = false, path = false, bare = false, phrase = false;
};

class CLexicon {
 public:
  // The built-in lexicon, parsed once.
  static const CLexicon& Builtin();

  // Parses lexicon text; malformed lines are skipped.
  explicit CLexicon(std::string_view text);

  const LexiconEntry* Find(std::string_view key) const;
  // Whether some set phrase begins with the character that `text` begins
  // with: a quick test before trying phrases of several words.
  bool MayStartPhrase(std::string_view text) const;

 private:
  std::unordered_map<std::string, LexiconEntry> entries_;
  std::unordered_set<std::string> phraseStarts_;  // first characters of phrases
};

// The induced lexicon: the same format, Chinese alone, generated at build
// time from EDICT and CC-CEDICT (data/lexicon/), in the data tree under this
// name. The hand lexicon wins over it.
inline constexpr const char* kInducedLexiconFile = "lexicon/induced.tsv";

// The text of lexicon.tsv (generated from it at build time).
extern const char* const kLexiconText;

}  // namespace tavo_engine
