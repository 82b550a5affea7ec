// A reproducible pseudo-random run of keys, insertions, selections and
// deletions that checks the invariants of the line list after every step.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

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

TEST(StressTest, HowALineIsStoredNeverChangesWhatAnEditDoes) {
  // The same text read from a file (every line in a block of its size) and
  // typed in (every line edited through its full block), then the same
  // random edits, undos and redos on both: the lines agree after every step.
  for (unsigned seed : {4u, 5u}) {
    textbuf_test::MessageRecorder messages;
    std::mt19937 random(seed);
    auto pick = [&](int from, int to) {
      return std::uniform_int_distribution<int>(from, to)(random);
    };
    std::string text;
    for (int i = 0; i < 300; ++i) {
      const int length = pick(0, 3) == 0 ? pick(100, 200) : pick(0, 30);
      for (int j = 0; j < length; ++j) {
        if (pick(0, 5) == 0) {
          text += "\xB1\x3A";
          ++j;
        } else {
          text += pick(0, 8) == 0 ? ' ' : static_cast<char>('a' + pick(0, 25));
        }
      }
      text += "\r\n";
    }
    text.resize(text.size() - 2);  // a file's last break opens no line
    CTextBuffer read;
    textbuf_test::Fill(read, text);
    CTextBuffer typed;
    typed.InsertText(nullptr, text.c_str());
    typed.ClearUndoHistory();
    typed.MoveCaretTo(nullptr, 0, 0);
    ASSERT_EQ(textbuf_test::Lines(typed), textbuf_test::Lines(read));
    ASSERT_EQ(typed.Caret(), read.Caret());
    Stress readSteps(seed);
    Stress typedSteps(seed);
    for (int step = 0; step < 4000; ++step) {
      std::string what;
      if (pick(0, 15) == 0) {
        const bool undo = pick(0, 2) != 0;
        what = undo ? "undo" : "redo";
        for (CTextBuffer* b : {&read, &typed}) undo ? b->Undo() : b->Redo();
        readSteps.Pick(0, 0);  // both streams stay in step
        typedSteps.Pick(0, 0);
      } else {
        readSteps.Step(read, nullptr, what);
        std::string same;
        typedSteps.Step(typed, nullptr, same);
      }
      ASSERT_EQ(textbuf_test::CheckInvariants(read), "") << "step " << step << " after " << what;
      ASSERT_EQ(textbuf_test::CheckInvariants(typed), "") << "step " << step << " after " << what;
      ASSERT_EQ(textbuf_test::Lines(read), textbuf_test::Lines(typed))
          << "seed " << seed << " step " << step << " after " << what;
      ASSERT_EQ(read.Caret(), typed.Caret()) << "step " << step << " after " << what;
    }
  }
}

// Everything of a buffer that an edit, an undo or a redo may change.
struct Snapshot {
  std::vector<std::string> lines;
  std::vector<std::vector<std::int32_t>> records;
  CaretPair caret;
  std::vector<std::int32_t> selection;
  std::int32_t modified;
  bool canUndo;
  bool canRedo;
  std::size_t steps;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot Take(const CTextBuffer& b) {
  Snapshot s{b.LineTexts(), {},          b.Caret(),   {},
             b.modified,    b.CanUndo(), b.CanRedo(), b.UndoStepCount()};
  const TextLine* line = b.current;
  while (line->prev != nullptr) line = line->prev;
  for (; line != nullptr; line = line->next) {
    std::vector<std::int32_t> r;
    for (const AlignRecord* a = line->records; a != nullptr && a->start != -1; ++a) {
      r.insert(r.end(),
               {a->start, a->length, a->peerStart, a->peerLength, a->peerStart2, a->peerLength2});
    }
    s.records.push_back(std::move(r));
  }
  if (b.hasSelection)
    s.selection = {b.selStartLine, b.selStartColumn, b.selEndLine, b.selEndColumn};
  return s;
}

TEST(StressTest, StepsOfTheTouchedLinesEqualStepsOfTheWholeText) {
  // Each step copies only the lines its call may touch. The same random
  // session on a buffer whose steps compare every line (as if no call knew
  // what it touches) must give the same steps: the same text, records,
  // caret, selection and modified flag after every edit, undo and redo.
  struct IgnoreStretch {
    IgnoreStretch() { CTextBuffer::SetUndoStretchIgnored(true); }
    ~IgnoreStretch() { CTextBuffer::SetUndoStretchIgnored(false); }
  };
  for (unsigned seed : {7u, 8u, 9u}) {
    textbuf_test::MessageRecorder messages;
    std::mt19937 random(seed);
    auto pick = [&](int from, int to) {
      return std::uniform_int_distribution<int>(from, to)(random);
    };
    std::string text;
    for (int i = 0; i < 60; ++i) text += std::string(pick(0, 40), 'a' + i % 26) + "\r\n";
    CTextBuffer near;
    CTextBuffer whole;
    textbuf_test::Fill(near, text);
    textbuf_test::Fill(whole, text);
    Stress nearSteps(seed);
    Stress wholeSteps(seed);
    for (int step = 0; step < 2000; ++step) {
      std::string what;
      const int choice = pick(0, 20);
      if (choice == 0 || choice == 1) {
        what = choice == 0 ? "undo" : "redo";
        choice == 0 ? near.Undo() : near.Redo();
        IgnoreStretch ignore;
        choice == 0 ? whole.Undo() : whole.Redo();
      } else if (choice == 2) {
        // Records on the current line, as a translation gives them.
        const int length = static_cast<int>(std::strlen(near.current->Text()));
        const unit units[] = {{0, length, pick(0, 5), 1, 0, 0}, {-1, 0, 0, 0, 0, 0}};
        what = "records";
        const int swap = pick(0, 1);
        near.SetRecords(units, swap);
        IgnoreStretch ignore;
        whole.SetRecords(units, swap);
      } else if (choice == 3) {
        what = "mark saved";
        near.modified = 0;
        whole.modified = 0;
      } else {
        nearSteps.Step(near, nullptr, what);
        IgnoreStretch ignore;
        std::string same;
        wholeSteps.Step(whole, nullptr, same);
      }
      ASSERT_EQ(Take(near), Take(whole))
          << "seed " << seed << " step " << step << " after " << what;
      // The last step, taken back and made again at once: what it holds
      // shows right away.
      if (near.CanUndo()) {
        near.Undo();
        {
          IgnoreStretch ignore;
          whole.Undo();
        }
        ASSERT_EQ(Take(near), Take(whole)) << "seed " << seed << " step " << step << " undone";
        near.Redo();
        IgnoreStretch ignore;
        whole.Redo();
        ASSERT_EQ(Take(near), Take(whole)) << "seed " << seed << " step " << step << " redone";
      }
    }
    EXPECT_EQ(textbuf_test::CheckInvariants(near), "");
  }
}

}  // namespace
