#!/usr/bin/env python3
"""The induced lexicon's generator on tiny EDICT, CC-CEDICT and frequency
dictionaries: which Chinese word it picks, what it leaves out, how it counts
malformed lines. Run: induce_lexicon_test.py PATH/TO/induce_lexicon.py"""
import importlib.util
import io
import json
import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "data", "lexicon", "induce_lexicon.py")
spec = importlib.util.spec_from_file_location("induce_lexicon", GENERATOR)
gen = importlib.util.module_from_spec(spec)
spec.loader.exec_module(gen)

EDICT = """\
　？？？ /EDICT header/
コンビニ /(n) (abbr) convenience store/(P)/
腕時計 [うでどけい] /(n) wristwatch/watch/(P)/
検討 [けんとう] /(n,vs) consideration/examination/study/(P)/
丁寧 [ていねい] /(adj-na,n) (1) polite/courteous/(adj-na,n) (2) careful/thorough/(P)/
手紙 [てがみ] /(n) letter/(P)/
この行には区切りがない
スーパー /(n) (1) supermarket/(n) (2) super/(P)/
ますます /(adv) increasingly/more and more/(P)/
だんだん /(adv) gradually/more and more/
もう /(adv) already/(P)/
鞄 [かばん] /(n) (uk) bag/satchel/(P)/
眼鏡 [めがね;がんきょう] /(n) (uk) glasses/spectacles/(P)/
煙草 [たばこ] /(n) (uk) tobacco/cigarette/(P)/
莨 [たばこ] /(n) (uk) tobacco/(P)/
ノート /(n) (uk) notebook/(P)/
"""

CEDICT = [
    ["便利店", "便利店", "bian4 li4 dian4", "convenience store", [], []],
    ["店", "店", "dian4", ["shop", "convenience store"], [], []],
    ["手錶", "手表", "shou3 biao3", ["wristwatch"], [], []],
    ["腕錶", "腕表", "wan4 biao3", ["wristwatch"], [], []],
    ["看", "看", "kan4", ["to watch", "to look"], [], []],
    ["檢討", "检讨", "jian3 tao3", ["to examine or inspect", "self-criticism", "examination"], [], []],
    ["研究", "研究", "yan2 jiu1", ["study", "research", "consideration"], [], []],
    ["禮貌", "礼貌", "li3 mao4", ["polite", "courteous"], [], []],
    ["客氣", "客气", "ke4 qi5", ["polite", "courteous", "modest"], [], []],
    ["信", "信", "xin4", ["letter"], [], []],
    ["書信", "书信", "shu1 xin4", ["letter"], [], []],
    ["超市", "超市", "chao1 shi4", "supermarket", [], []],
    ["超級市場", "超级市场", "chao1 ji2 shi4 chang3", "supermarket", [], []],
    ["Ding", "丁", "Ding1", "surname Ding", [], []],
    ["越來越", "越来越", "yue4 lai2 yue4", ["increasingly", "more and more"], [], []],
    ["已經", "已经", "yi3 jing1", ["already"], [], []],
    ["書包", "书包", "shu1 bao1", ["bag", "satchel"], [], []],
    ["眼鏡", "眼镜", "yan3 jing4", ["glasses", "spectacles"], [], []],
    ["香煙", "香烟", "xiang1 yan1", ["tobacco", "cigarette"], [], []],
    "not an entry",
]

JIEBA = """\
便利店 300 n
店 90000 n
手表 2000 n
腕表 30 n
检讨 900 v
研究 80000 v
礼貌 5000 a
客气 4000 a
书信 700 n
超市 5000 n
超级市场 300 n
越来越 8000 d
已经 90000 d
书包 500 n
香烟 3000 n
a line without a count
"""

FORMS = {"コンビニ": "コンビニ", "腕時計": "腕时计", "検討": "检讨", "丁寧": "丁宁",
         "手紙": "手纸", "スーパー": "スーパー", "ますます": "ますます", "だんだん": "だんだん",
         "もう": "もう", "鞄": "鞄", "眼鏡": "眼镜", "煙草": "烟草", "莨": "莨"}


def run_induce(hand=()):
    counts = gen.Counts()
    edict = gen.read_edict(io.StringIO(EDICT), counts)
    chinese = gen.read_cedict(CEDICT, counts)
    jieba = gen.read_jieba(io.StringIO(JIEBA), counts)
    entries = gen.induce(edict, chinese, jieba, {}, set(hand), FORMS)
    return {ja: zh for ja, zh, _ in entries}, counts


class InduceLexicon(unittest.TestCase):
    def test_pivot_choices(self):
        cases = [
            # (Japanese, Chinese or None, why)
            ("コンビニ", "便利店", "the one word of two characters whose glosses agree both ways"),
            ("スーパー", "超市", "equal agreement: the more frequent word"),
            ("丁寧", "礼貌", "glosses of the first sense shared both ways, the more frequent"),
            ("腕時計", "腕表", "shares 腕 with the OpenCC form 腕时计, though 手表 is commoner"),
            ("検討", None, "the OpenCC form 检讨 is a Chinese word with a shared gloss: no pivot"),
            ("ますます", "越来越", "a common word of hiragana, three kana or more"),
            ("だんだん", None, "hiragana alone and not marked common"),
            ("もう", None, "hiragana alone, two kana: a function word"),
            ("鞄", "书包", "a pivot for a word of kanji, no character shared, full agreement"),
            ("かばん", "书包", "the usual kana form of 鞄 gets its Chinese"),
            ("めがね", "眼镜", "the kana form of 眼鏡 gets the OpenCC form, a Chinese word"),
            ("眼鏡", None, "the OpenCC form 眼镜 is the Chinese word: the engine gives it"),
            ("たばこ", None, "two common words are read たばこ: neither gets the kana form"),
        ]
        got, _ = run_induce()
        for ja, zh, why in cases:
            with self.subTest(ja=ja, why=why):
                self.assertEqual(got.get(ja), zh)

    def test_no_single_character_output(self):
        got, _ = run_induce()
        self.assertTrue(all(len(zh) >= 2 for zh in got.values()), got)
        # 手紙: 信 is the best word, but one character; 书信 agrees as well.
        self.assertEqual(got.get("手紙"), "书信")

    def test_hand_entries_win(self):
        got, _ = run_induce(hand={"コンビニ", "手紙"})
        self.assertNotIn("コンビニ", got)
        self.assertNotIn("手紙", got)
        self.assertIn("スーパー", got)

    def test_proper_nouns_are_not_chinese_words(self):
        counts = gen.Counts()
        self.assertNotIn("丁", gen.read_cedict(CEDICT, counts))

    def test_malformed_lines_are_skipped_and_counted(self):
        _, counts = run_induce()
        self.assertEqual(counts.skipped, {"EDICT": 1, "CC-CEDICT": 1, "jieba": 1})

    def test_command_line_writes_the_file_with_its_licence_header(self):
        with tempfile.TemporaryDirectory() as tmp:
            def put(name, text, encoding="utf-8"):
                path = os.path.join(tmp, name)
                with open(path, "w", encoding=encoding) as f:
                    f.write(text)
                return path
            edict = put("edict", EDICT, "euc-jp")
            cedict = put("all.js", "export default " + json.dumps({"all": CEDICT}))
            jieba = put("dict.txt", JIEBA)
            forms = put("forms.tsv", "".join("%s\t%s\n" % kv for kv in FORMS.items()))
            hand = put("lexicon.tsv", "# hand\nスーパー\t超市\n")
            words = put("words.tsv", "# words\n丁寧\t礼貌\n")
            out = os.path.join(tmp, "induced.tsv")
            r = subprocess.run([sys.executable, GENERATOR, "--edict", edict, "--cedict", cedict,
                                "--jieba", jieba, "--forms", forms, "--hand", hand, "--hand", words,
                                "-o", out],
                               capture_output=True, text=True)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("skipped 1 malformed EDICT lines", r.stderr)
            with open(out, encoding="utf-8") as f:
                text = f.read()
            self.assertIn("CC BY-SA 4.0", text)
            lines = [l for l in text.splitlines() if not l.startswith("#")]
            self.assertIn("コンビニ\t便利店", lines)
            # The keys of both hand files are left out.
            self.assertNotIn("スーパー\t超市", lines)
            self.assertNotIn("丁寧\t礼貌", lines)
            # A missing input: a clear error, exit code 1, no output file.
            os.remove(out)
            r = subprocess.run([sys.executable, GENERATOR, "--edict", edict + ".gone",
                                "--cedict", cedict, "--jieba", jieba, "--forms", forms,
                                "-o", out], capture_output=True, text=True)
            self.assertEqual(r.returncode, 1)
            self.assertIn("induce_lexicon:", r.stderr)
            self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
