// A translation run of one 2,000-line document through the program's child
// frame and panes (offscreen, the real engine, Translate > Start from the
// main frame) against tavo-translate on the same document, in the same run.
// Prints both median times and their ratio (program / tavo-translate; the
// goal is at most 1.2), and the longest gap between two ticks of a 1 ms timer
// of the user-interface thread during the program's runs (the goal is at
// most 16 ms, one frame).
//
// The document is the sample document's lines repeated to 2,000 lines, in
// the internal code. tavo-translate's time is its whole run as a user starts
// it: start-up, reading, translating and writing the target and map files.
//
// usage: bench_run [--data DIR] [--rounds N]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/tavo_app.h"
#include "bench/common/bench_support.h"
#include "coding/code_tables.h"
#include "document/tavo_doc.h"
#include "glyphs/glyph_fonts.h"
#include "platform/machine_settings.h"
#include "platform/message_box.h"
#include "view/tavo_view.h"

namespace {

constexpr int kLines = 2000;

// The sample document's lines, repeated to kLines lines, CR LF after each.
QByteArray MakeDocument(const QByteArray& sample) {
  QList<QByteArray> lines = sample.split('\n');
  while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  QByteArray text;
  for (int i = 0; i < kLines; ++i) {
    QByteArray line = lines[i % lines.size()];
    if (line.endsWith('\r')) line.chop(1);
    text += line + "\r\n";
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir = TAVO_BENCH_DATA_DIR;
  int rounds = 5;
  if (!bench::ParseOptions(argc, argv, "bench_run", dataDir, rounds)) return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qtApp(argc, argv);
  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", dataDir);
  theCodeTables.LoadCodeTables();
  theFonts.LoadFontsFrom(dataDir);
  QFile sample(QString::fromStdString(dataDir + "/samples/sample.jpn"));
  if (theCodeTables.loaded != 1 || theFonts.status != 1 || !sample.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "bench_run: code tables, fonts or samples/sample.jpn not found in '%s'\n",
                 dataDir.c_str());
    return 1;
  }
  platform::SetMessageBoxHook([](std::string_view text, std::string_view) {
    std::fprintf(stderr, "bench_run: %.*s\n", static_cast<int>(text.size()), text.data());
  });
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bench.jpn"));
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return 1;
    out.write(MakeDocument(sample.readAll()));
  }

  // The peer: tavo-translate on a copy of the document.
  const QString copy = dir.filePath(QStringLiteral("peer.jpn"));
  QFile::copy(file, copy);
  bool peerFailed = false;
  auto runTool = [&] {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(TAVO_TRANSLATE),
                  {QStringLiteral("--data"), QString::fromStdString(dataDir), copy});
    if (!process.waitForFinished(600000) || process.exitCode() != 0) peerFailed = true;
  };

  // The program: the main window at its start-up size with the document in
  // a child frame; every round is one Translate > Start to the run's end.
  CTavoApp app;
  if (app.InitInstance({file}) != 1) return 1;
  CMainFrame* frame = app.MainFrame();
  frame->show();
  QApplication::processEvents();
  CChildFrame* child = frame->ActiveChildFrame();
  QElapsedTimer sinceTick;
  double longestGap = 0;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, sinceTick.nsecsElapsed() / 1e6);
    sinceTick.restart();
  });
  // The time the user-interface thread spends placing the pieces: the
  // upper pane's TRANS_NEXT handled here as the pane handles it, timed.
  struct PlacingClock : QObject {
    CChildFrame* child = nullptr;
    double ms = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() != CTransNextEvent::Type()) return false;
      QElapsedTimer clock;
      clock.start();
      child->ContinueTranslation();
      ms += clock.nsecsElapsed() / 1e6;
      return true;
    }
  } placing;
  placing.child = child;
  child->View(0)->installEventFilter(&placing);
  int placed = 0;
  auto runProgram = [&] {
    QEventLoop loop;
    QObject::connect(child, &CChildFrame::runStateChanged, &loop, [&] {
      if (!child->TranslationRunning()) loop.quit();
    });
    sinceTick.start();
    tick.start();
    frame->OnCommand(command::kTranslateStart);
    if (child->TranslationRunning()) loop.exec();
    tick.stop();
    placed = child->Document()->buffers[1].LineCount();
  };

  // The two take turns, so that a change in the machine's load falls on
  // both alike; each starts with one run that is not timed.
  runTool();
  runProgram();
  longestGap = 0;
  placing.ms = 0;
  std::vector<double> toolTimes;
  std::vector<double> programTimes;
  for (int i = 0; i < rounds; ++i) {
    toolTimes.push_back(bench::MedianMs(1, /*warmUp=*/false, runTool));
    programTimes.push_back(bench::MedianMs(1, /*warmUp=*/false, runProgram));
  }
  child->Document()->SetModifiedFlag(0);
  if (peerFailed) {
    std::fprintf(stderr, "bench_run: %s failed\n", TAVO_TRANSLATE);
    return 1;
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double tool = median(toolTimes);
  const double program = median(programTimes);

  std::printf("%d lines, %d rounds (median times)\n", kLines, rounds);
  std::printf("tavo-translate   %9.1f ms\n", tool);
  std::printf("program's panes  %9.1f ms  (%d target lines)\n", program, placed);
  std::printf("ratio program / tavo-translate  %.2f  (goal <= 1.2)\n", program / tool);
  std::printf("placing the pieces on the UI thread  %.1f us a line\n",
              placing.ms * 1000 / (static_cast<double>(rounds) * kLines));
  std::printf("longest gap between UI timer ticks  %.1f ms  (goal <= 16)\n", longestGap);
  return 0;
}
