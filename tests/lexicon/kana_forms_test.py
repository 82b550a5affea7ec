#!/usr/bin/env python3
"""The table of kanji forms of kana verbs and adjectives on a tiny IPAdic
word list: which readings it takes, which it leaves, malformed lines.
Run: kana_forms_test.py PATH/TO/kana_forms.py"""
import importlib.util
import os
import re
import subprocess
import sys
import tempfile
import unittest

GENERATOR = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "engine", "real", "kana_forms.py")
spec = importlib.util.spec_from_file_location("kana_forms", GENERATOR)
gen = importlib.util.module_from_spec(spec)
spec.loader.exec_module(gen)

# Fields: surface, left, right, cost, pos, pos1, pos2, pos3, ctype, cform,
# base, reading, pronunciation.
VERBS = """\
投げる,619,619,6156,動詞,自立,*,*,一段,基本形,投げる,ナゲル,ナゲル
投げ,619,619,6156,動詞,自立,*,*,一段,連用形,投げる,ナゲ,ナゲ
なげる,619,619,9280,動詞,自立,*,*,一段,基本形,なげる,ナゲル,ナゲル
降る,772,772,5993,動詞,自立,*,*,五段・ラ行,基本形,降る,フル,フル
振る,772,772,7630,動詞,自立,*,*,五段・ラ行,基本形,振る,フル,フル
書く,679,679,7325,動詞,自立,*,*,五段・カ行イ音便,基本形,書く,カク,カク
欠く,679,679,7296,動詞,自立,*,*,五段・カ行イ音便,基本形,欠く,カク,カク
描く,679,679,9002,動詞,自立,*,*,五段・カ行イ音便,基本形,描く,カク,カク
居る,1,1,7000,動詞,非自立,*,*,一段,基本形,居る,イル,イル
a broken line
"""
ADJECTIVES = """\
美しい,43,43,4662,形容詞,自立,*,*,形容詞・イ段,基本形,美しい,ウツクシイ,ウツクシイ
"""


class KanaForms(unittest.TestCase):
    def table(self, hand=frozenset()):
        return gen.kana_forms((VERBS + ADJECTIVES).splitlines(True), set(hand))

    def test_a_reading_of_one_kanji_form_is_taken(self):
        table, _ = self.table()
        self.assertEqual(table.get("なげる"), "投げる")
        self.assertEqual(table.get("うつくしい"), "美しい")

    def test_kana_surfaces_other_forms_and_dependent_verbs_give_nothing(self):
        table, _ = self.table()
        self.assertNotIn("なげ", table)   # not a dictionary form
        self.assertNotIn("いる", table)   # 非自立
        self.assertEqual(sorted(table), ["うつくしい", "なげる"])

    def test_a_reading_of_several_forms_needs_one_of_them_in_the_hand_lexicon(self):
        table, _ = self.table({"降る"})
        self.assertEqual(table.get("ふる"), "降る")
        table, _ = self.table({"降る", "振る"})
        self.assertNotIn("ふる", table)
        table, _ = self.table({"書く"})
        self.assertEqual(table.get("かく"), "書く")  # the lowest cost (欠く) does not decide

    def test_malformed_lines_are_counted(self):
        _, malformed = self.table()
        self.assertEqual(malformed, 1)

    def test_the_program_writes_a_source_with_the_table(self):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "Verb.csv"), "w", encoding="euc-jp") as f:
                f.write(VERBS)
            with open(os.path.join(d, "Adj.csv"), "w", encoding="euc-jp") as f:
                f.write(ADJECTIVES)
            hand = os.path.join(d, "hand.tsv")
            with open(hand, "w", encoding="utf-8") as f:
                f.write("# hand words\n書く\t写\n")
            out = os.path.join(d, "k.cpp")
            run = subprocess.run([sys.executable, GENERATOR, "--ipadic", d, "--hand", hand,
                                  "--output", out], capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stderr)
            source = open(out, encoding="utf-8").read()
            self.assertIn("kKanaFormsText", source)
            text = "かく\t書く\nうつくしい\t美しい\nなげる\t投げる\n"
            escaped = "".join("\\x%02x" % b for b in sorted_lines(text).encode("utf-8"))
            self.assertEqual("".join(re.findall(r'"([^"]*)"', source)), escaped)

    def test_without_word_lists_the_table_is_empty_and_says_so(self):
        with tempfile.TemporaryDirectory() as d:
            out = os.path.join(d, "k.cpp")
            run = subprocess.run([sys.executable, GENERATOR, "--ipadic", os.path.join(d, "none"),
                                  "--output", out], capture_output=True, text=True)
            self.assertEqual(run.returncode, 0)
            self.assertIn("the table is left empty", run.stderr)
            self.assertIn('""', open(out, encoding="utf-8").read())


def sorted_lines(text):
    return "".join(sorted(text.splitlines(True)))


if __name__ == "__main__":
    unittest.main()
