// Two costs of the translator's history and memory, each against a peer in
// the same run:
//  1. Typing 100,000 characters (an Enter after every 80) into a text buffer
//     and undoing them all, against the same edits through a QTextCursor on
//     a QTextDocument with its undo stack; the time, and the heap the edits
//     leave allocated (text and history), as ratios (Tavo / QTextDocument;
//     the goal is at most 1.0).
//  2. Loading a memory of 100,000 pairs: the engine's TMX reader against
//     expat parsing the same bytes with no handlers.
// usage: bench_undo [--rounds N]
#include <expat.h>
#include <malloc.h>

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/common/bench_support.h"
#include "document/user_memory.h"
#include "engine/real/translation_memory.h"
#include "textbuf/text_buffer.h"
#include "tools/tavo-keys/key_script.h"

namespace {

constexpr int kCharacters = 100000;
constexpr int kLine = 80;

// Bytes in use from malloc, small blocks and mapped ones.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

struct Cost {
  double ms = 0;
  std::size_t bytes = 0;  // left allocated after the typing
  int undos = 0;
  std::size_t history = 0;  // what the buffer's history counts for itself
};

char Letter(int i) {
  return static_cast<char>('a' + i % 26);
}

Cost TavoTyping() {
  Cost cost;
  keys::TracingWindow window([](std::string_view) {});
  keys::TracingSurface surface(8 * 120, 22 * 40, &window, [](std::string_view) {});
  const std::size_t before = HeapInUse();
  const auto start = std::chrono::steady_clock::now();
  {
    CTextBuffer buffer;
    buffer.pageLines = 40;
    buffer.pageColumns = 120;
    for (int i = 0; i < kCharacters; ++i) {
      buffer.HandleKey(&surface, (i % kLine == kLine - 1) ? 13 : Letter(i));
    }
    cost.bytes = HeapInUse() - before;
    cost.history = buffer.UndoHistoryBytes();
    while (buffer.CanUndo()) {
      buffer.Undo();
      ++cost.undos;
    }
    if (buffer.LineCount() != 1 || buffer.LineText(0)[0] != 0) std::fprintf(stderr, "not undone\n");
  }
  cost.ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return cost;
}

Cost QtTyping() {
  Cost cost;
  const std::size_t before = HeapInUse();
  const auto start = std::chrono::steady_clock::now();
  {
    QTextDocument document;
    QTextCursor cursor(&document);
    for (int i = 0; i < kCharacters; ++i) {
      if (i % kLine == kLine - 1) {
        cursor.insertBlock();
      } else {
        cursor.insertText(QString(QChar(Letter(i))));
      }
    }
    cost.bytes = HeapInUse() - before;
    while (document.isUndoAvailable()) {
      document.undo(&cursor);
      ++cost.undos;
    }
    if (!document.isEmpty()) std::fprintf(stderr, "QTextDocument not undone\n");
  }
  cost.ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return cost;
}

std::string MemoryOf(int pairs) {
  std::vector<user_memory::Pair> list;
  list.reserve(pairs);
  for (int i = 0; i < pairs; ++i) {
    const std::string n = std::to_string(i);
    list.push_back({"私は駅で友人を待っている。" + n, "我在车站等朋友。" + n});
  }
  return user_memory::ToTmx(list);
}

void ExpatAlone(const std::string& bytes) {
  XML_Parser parser = XML_ParserCreateNS(nullptr, '|');
  if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_ERROR) {
    std::fprintf(stderr, "expat: %s\n", XML_ErrorString(XML_GetErrorCode(parser)));
  }
  XML_ParserFree(parser);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir;
  int rounds = 5;
  if (!bench::ParseOptions(argc, argv, "bench_undo", dataDir, rounds)) return 2;
  QGuiApplication app(argc, argv);

  std::vector<double> tavoMs, qtMs;
  Cost tavo, qt;
  for (int r = 0; r < rounds; ++r) {
    tavo = TavoTyping();
    qt = QtTyping();
    tavoMs.push_back(tavo.ms);
    qtMs.push_back(qt.ms);
  }
  std::sort(tavoMs.begin(), tavoMs.end());
  std::sort(qtMs.begin(), qtMs.end());
  const double t = tavoMs[tavoMs.size() / 2];
  const double q = qtMs[qtMs.size() / 2];
  std::printf("typing %d characters and undoing them (median of %d)\n", kCharacters, rounds);
  std::printf("  tavo          %8.1f ms  %8.2f MB after typing  %d undos\n", t, tavo.bytes / 1e6,
              tavo.undos);
  std::printf("                (the history counts %.2f MB of it)\n", tavo.history / 1e6);
  std::printf("  QTextDocument %8.1f ms  %8.2f MB after typing  %d undos\n", q, qt.bytes / 1e6,
              qt.undos);
  std::printf("  ratio time %.2f, memory %.2f (goal <= 1.0)\n", t / q,
              static_cast<double>(tavo.bytes) / static_cast<double>(qt.bytes));

  const std::string tmx = MemoryOf(100000);
  std::size_t loaded = 0;
  const double engine = bench::MedianMs(rounds, true, [&] {
    tavo_engine::CTranslationMemory memory;
    std::string error;
    if (!memory.ReadTmx(tmx, &error)) std::fprintf(stderr, "memory: %s\n", error.c_str());
    loaded = memory.size();
  });
  const std::size_t before = HeapInUse();
  std::size_t held = 0;
  {
    tavo_engine::CTranslationMemory memory;
    std::string error;
    memory.ReadTmx(tmx, &error);
    held = HeapInUse() - before;
  }
  const double expat = bench::MedianMs(rounds, true, [&] { ExpatAlone(tmx); });
  std::printf("loading a memory of %zu pairs (%.1f MB of TMX)\n", loaded, tmx.size() / 1e6);
  std::printf("  engine memory %8.1f ms, %.1f MB held\n", engine, held / 1e6);
  std::printf("  expat alone   %8.1f ms\n", expat);
  std::printf("  ratio %.2f\n", engine / expat);
  return 0;
}
