// Key-to-paint latency of typing in the program against a QLineEdit, on the
// offscreen platform, in the same run. For each key: the time from the key
// event entering the application (the input methods' keyboard filter first)
// until the deliveries are handled and everything they changed is painted:
// the editor pane's typed cell and the composition window's cells. The peer
// is a plain QLineEdit taking the same keys, the filter idle.
//   QuWei: four-digit codes 1601, 1602, ... (a character every fourth key)
//   PinYin: the syllables of the pinyin table, each chosen with space
// An Enter after every 30 characters keeps the lines short in both.
// Prints the median and the 99th percentile in microseconds and the ratios
// (program / QLineEdit); the goal is at most 1.0.
//
// usage: bench_typing [--data DIR] [--rounds N]
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/tavo_app.h"
#include "bench/common/bench_support.h"
#include "coding/code_tables.h"
#include "glyphs/glyph_fonts.h"
#include "input/input_method.h"
#include "platform/machine_settings.h"
#include "platform/message_box.h"
#include "view/tavo_view.h"

namespace {

// The key presses of one run, as QTest key clicks: characters, and '\r' for
// Enter.
using Keys = std::string;

Keys QuWeiKeys(int codes) {
  Keys keys;
  for (int i = 0; i < codes; ++i) {
    char code[5];
    std::snprintf(code, sizeof code, "%02d%02d", 16 + i / 94, 1 + i % 94);
    keys += code;
    if (i % 30 == 29) keys += '\r';
  }
  return keys;
}

Keys PinyinKeys(int syllables) {
  Keys keys;
  const int count = std::min(syllables, theInputMethod.pinyinCount);
  for (int i = 0; i < count; ++i) {
    const SyllableEntry& entry = theInputMethod.pinyinIndex[i];
    if (entry.last < entry.first) continue;  // a syllable without characters
    for (const char* c = entry.syllable; *c != 0; ++c) keys += static_cast<char>(*c + 32);
    keys += ' ';
    if (i % 30 == 29) keys += '\r';
  }
  return keys;
}

// Microseconds of each key typed into `widget`, through everything it
// causes: the key's events, the deliveries posted, the paints.
std::vector<double> TypeKeys(QWidget* widget, const Keys& keys) {
  std::vector<double> times;
  times.reserve(keys.size());
  for (const char c : keys) {
    const auto start = std::chrono::steady_clock::now();
    if (c == '\r') {
      QTest::keyClick(widget, Qt::Key_Return);
    } else {
      QTest::keyClick(widget, c);
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  return times;
}

double Percentile(std::vector<double> times, double p) {
  std::sort(times.begin(), times.end());
  const std::size_t i = std::min(times.size() - 1, static_cast<std::size_t>(p * times.size()));
  return times[i];
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  long paints = 0;
};

struct Result {
  double median;
  double p99;
};

Result Measure(const std::vector<double>& times) {
  return {Percentile(times, 0.5), Percentile(times, 0.99)};
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir = TAVO_BENCH_DATA_DIR;
  int rounds = 3;
  if (!bench::ParseOptions(argc, argv, "bench_typing", dataDir, rounds)) return 2;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", dataDir);
  theCodeTables.LoadCodeTables();
  theFonts.LoadFontsFrom(dataDir);
  if (theInputMethod.LoadTablesFrom(dataDir, "") != 1 || theFonts.status != 1) {
    std::fprintf(stderr, "bench_typing: the input-method tables or fonts of %s do not load\n",
                 dataDir.c_str());
    return 1;
  }
  theInputMethod.status = 1;
  platform::SetMessageBoxHook([](std::string_view text, std::string_view) {
    std::fprintf(stderr, "bench_typing: message box: %.*s\n", static_cast<int>(text.size()),
                 text.data());
  });

  QApplication qtApp(argc, argv);
  CTavoApp app;
  if (app.InitInstance({}) != 1) return 1;
  CMainFrame* frame = app.MainFrame();
  frame->activateWindow();
  if (!QTest::qWaitForWindowActive(frame)) {
    std::fprintf(stderr, "bench_typing: the main window does not become active\n");
    return 1;
  }
  CTavoView* pane = frame->ActiveView();

  struct Case {
    const char* name;
    int method;
    Keys keys;
  };
  const Case cases[] = {
      {"QuWei digits", kMethodQuWei, QuWeiKeys(300)},
      {"PinYin syllables", kMethodPinYin, PinyinKeys(400)},
  };
  std::printf("%-18s %6s %12s %12s %12s %12s %8s %8s %12s\n", "keys", "count", "tavo med us",
              "tavo p99 us", "edit med us", "edit p99 us", "med", "p99", "paints t/e");
  for (const Case& c : cases) {
    std::vector<double> tavo;
    std::vector<double> edit;
    long tavoPaints = 0;
    long editPaints = 0;
    for (int round = 0; round < rounds; ++round) {
      // The program: the editor pane of a fresh document, the method chosen.
      pane->setFocus();
      pane->OnCmdMsg(command::kClearAll, nullptr);
      theInputMethod.SelectMethod(c.method);
      QCoreApplication::processEvents();
      PaintCounter panePaints(pane->viewport());
      const std::vector<double> t = TypeKeys(pane, c.keys);
      tavoPaints += panePaints.paints;
      tavo.insert(tavo.end(), t.begin(), t.end());
      theInputMethod.SelectMethod(kMethodAscii);

      // The peer: a QLineEdit of the same height taking the same keys, the
      // filter idle as without input-method tables.
      theInputMethod.status = -1;
      QLineEdit line;
      line.resize(pane->width(), 22);
      line.show();
      line.activateWindow();
      if (!QTest::qWaitForWindowActive(&line)) return 1;
      line.setFocus();
      // Enter starts a new line in the pane; in the line edit it starts over.
      QObject::connect(&line, &QLineEdit::returnPressed, &line, &QLineEdit::clear);
      QCoreApplication::processEvents();
      PaintCounter linePaints(&line);
      const std::vector<double> e = TypeKeys(&line, c.keys);
      editPaints += linePaints.paints;
      edit.insert(edit.end(), e.begin(), e.end());
      line.hide();
      theInputMethod.status = 1;
      frame->activateWindow();
      if (!QTest::qWaitForWindowActive(frame)) return 1;
    }
    const Result t = Measure(tavo);
    const Result e = Measure(edit);
    std::printf("%-18s %6zu %12.1f %12.1f %12.1f %12.1f %8.2f %8.2f %6ld/%ld\n", c.name,
                tavo.size(), t.median, t.p99, e.median, e.p99, t.median / e.median, t.p99 / e.p99,
                tavoPaints, editPaints);
  }
  return 0;
}
