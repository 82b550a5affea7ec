// A reproducible pseudo-random run of keys, insertions, selections and
// deletions that checks the invariants of the line list after every step.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/textbuf/buffer_fixture.h"
#include "textbuf/text_buffer.h"

namespace {

class Stress {
 public:
  explicit Stress(unsigned seed) : random_(seed) {}

  int Pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }

  // Text of internal code: letters, spaces, tabs, breaks, double-byte
  // characters (Japanese, GBK, sentence marks), now and then a long run.
  std::string Text() {
    std::string text;
    const int length = Pick(0, 10) == 0 ? Pick(500, 1500) : Pick(0, 12);
    while (static_cast<int>(text.size()) < length) {
      switch (Pick(0, 9)) {
        case 0:
          text += "\r\n";
          break;
        case 1:
          text += Pick(0, 1) ? "\n" : "\r";
          break;
        case 2:
          text += '\t';
          break;
        case 3:
          text += "\xB1\x3A";
          break;
        case 4:
          text += "\xB0\xA1";
          break;
        case 5:
          text += "\xA1\x31";
          break;
        case 6:
          text += ' ';
          break;
        default:
          text += static_cast<char>('a' + Pick(0, 25));
          break;
      }
    }
    return text;
  }

  int Key() {
    static const int kKeys[] = {8,   9,   13,  127,  1305, 274, 275, 276, 277, 278,
                                279, 280, 281, 282,  283,  786, 787, 788, 789, 790,
                                791, 792, 793, 1044, 1045, 10,  300, 0};
    if (Pick(0, 2) == 0) return Pick(32, 255);
    return kKeys[Pick(0, sizeof kKeys / sizeof kKeys[0] - 1)];
  }

  void Step(CTextBuffer& b, platform::Surface* surface, std::string& what) {
    const int lines = b.LineCount();
    switch (Pick(0, 19)) {
      case 0:
      case 1: {
        const std::string text = Text();
        what = "insert " + std::to_string(text.size());
        b.InsertText(surface, text.c_str());
        break;
      }
      case 2: {
        const CaretPair from{Pick(-1, lines), Pick(-2, 1030)};
        const CaretPair to{Pick(-1, lines), Pick(-2, 1030)};
        what = "select";
        b.SetSelection(surface, from, to);
        break;
      }
      case 3:
        what = "delete selection";
        b.DeleteSelection(surface);
        break;
      case 4:
        what = "click";
        b.MoveCaretTo(surface, Pick(-1, lines), Pick(-1, 1030));
        break;
      case 5: {
        what = "find";
        const char* patterns[] = {"a", "\xB1\x3A", "ab", " ", "\x3A"};
        b.FindNext(surface, patterns[Pick(0, 4)]);
        break;
      }
      case 6:
        if (Pick(0, 30) == 0) {
          what = "replace all";
          b.ReplaceAll(surface, Pick(0, 1) ? "a" : "\xB1\x3A", Pick(0, 1) ? "bb\r\n" : "");
        } else if (Pick(0, 40) == 0) {
          what = "split sentences";
          b.SplitSentences(surface);
        } else if (Pick(0, 200) == 0) {
          what = "clear all";
          b.ClearAll();
        }
        break;
      case 7:
        b.bilingual = Pick(0, 1);
        break;
      default: {
        const int key = Key();
        what = "key " + std::to_string(key);
        b.HandleKey(surface, key);
        break;
      }
    }
  }

 private:
  std::mt19937 random_;
};

TEST(StressTest, RandomEditsKeepTheInvariants) {
  for (unsigned seed : {1u, 2u, 3u}) {
    textbuf_test::MessageRecorder messages;
    textbuf_test::Pane pane;
    CTextBuffer buffer;
    buffer.pageLines = 20;
    buffer.pageColumns = 80;
    Stress stress(seed);
    for (int step = 0; step < 12000; ++step) {
      std::string what;
      stress.Step(buffer, &pane.surface, what);
      const std::string broken = textbuf_test::CheckInvariants(buffer);
      ASSERT_EQ(broken, "") << "seed " << seed << " step " << step << " after " << what;
      ASSERT_LT(buffer.LineCount(), 100000);
    }
    // Whatever happened, the text survives a round trip through a file.
    platform::MemorySink sink;
    buffer.WriteText(sink, 0);
    CTextBuffer back;
    platform::MemorySource source(sink.Data());
    back.ReadText(source, 0);
    EXPECT_EQ(textbuf_test::Lines(back), textbuf_test::Lines(buffer)) << "seed " << seed;
  }
}

}  // namespace
