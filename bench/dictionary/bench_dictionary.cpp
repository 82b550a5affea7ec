// The dictionary lookup's two waits, each against starting and showing a
// plain QMessageBox program (the peer), in the same run on the same X
// display:
//   hand-over: from the Dictionary command's hand-over (the copy to the
//              clipboard, finding, raising and signalling the running
//              manager) to the manager showing the word;
//   cold start: from starting lexora to its window on the screen.
// Prints the medians and the ratios to the peer. Needs an X11 display with a
// window manager (run.sh makes one).
//
//   bench_dictionary LEXORA [--rounds N]
//   bench_dictionary --peer           (the peer itself: one QMessageBox)
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "coding/code_tables.h"
#include "platform/dictionary_manager.h"
#include "platform/x11_windows.h"
#include "view/clipboard_data.h"
#include "view/dictionary_lookup.h"

namespace {

constexpr char kPeerTitle[] = "bench dictionary peer";
constexpr int kTimeoutMs = 20000;

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Milliseconds from `start` until `done` holds, handling events meanwhile
// (the clipboard's requests among them); -1 after the time-out.
double TimeUntil(const std::function<void()>& start, const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  start();
  while (!done()) {
    if (clock.elapsed() > kTimeoutMs) return -1;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Median time from starting `program` to a window titled `title`.
double StartToWindow(platform::CX11Display& display, const QString& program,
                     const QStringList& arguments, const char* title, int rounds) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    QProcess process;
    const double ms = TimeUntil([&] { process.start(program, arguments); },
                                [&] { return display.FindWindowByTitle(title) != 0; });
    process.terminate();
    if (!process.waitForFinished(5000)) process.kill(), process.waitForFinished(2000);
    // The window must be gone before the next round looks for it.
    TimeUntil([] {}, [&] { return display.FindWindowByTitle(title) == 0; });
    if (ms < 0) {
      std::fprintf(stderr, "bench_dictionary: no window \"%s\" from %s\n", title,
                   qPrintable(program));
      return -1;
    }
    times.push_back(ms);
  }
  return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--peer") == 0) {
    QApplication application(argc, argv);
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kPeerTitle),
                    QStringLiteral("猫 — 日汉词典管理"));
    box.show();
    return application.exec();
  }
  int rounds = 7;
  QString lexora;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (argv[i][0] != '-' && lexora.isEmpty()) {
      lexora = QString::fromLocal8Bit(argv[i]);
    } else {
      std::fprintf(stderr, "usage: bench_dictionary LEXORA [--rounds N]\n");
      return 2;
    }
  }
  if (lexora.isEmpty()) {
    std::fprintf(stderr, "usage: bench_dictionary LEXORA [--rounds N]\n");
    return 2;
  }
  theCodeTables.LoadCodeTables();
  QApplication application(argc, argv);
  platform::CX11Display display;
  if (!display.IsOpen() || QGuiApplication::platformName() != QStringLiteral("xcb")) {
    std::fprintf(stderr, "bench_dictionary: needs an X11 display\n");
    return 1;
  }
  const QString self = QCoreApplication::applicationFilePath();

  const double peer = StartToWindow(display, self, {QStringLiteral("--peer")}, kPeerTitle, rounds);
  const double cold = StartToWindow(display, lexora, {}, platform::kManagerTitle, rounds);
  if (peer < 0 || cold < 0) return 1;

  // The hand-over to a running manager, alternating two words so that each
  // round shows a new one.
  QProcess manager;
  manager.setProcessChannelMode(QProcess::ForwardedChannels);
  manager.start(lexora, {});
  platform::X11Window window = 0;
  TimeUntil([] {},
            [&] { return (window = display.FindWindowByTitle(platform::kManagerTitle)) != 0; });
  if (window == 0) return 1;
  const char* words[] = {"手紙", "勉強"};
  std::vector<double> handOver;
  for (int i = 0; i < rounds + 1; ++i) {
    const std::string word = words[i % 2];
    const std::string internal = theCodeTables.ToInternal(word, kCodingUtf8);
    const double ms = TimeUntil(
        [&] {
          BringUpDictionaryManager([&] {
            QGuiApplication::clipboard()->setMimeData(MakeClipboardData(internal, 5).release());
          });
        },
        [&] { return display.WindowText(window, platform::kShownWordProperty) == word; });
    if (ms < 0) {
      std::fprintf(stderr, "bench_dictionary: the manager did not show %s\n", word.c_str());
      return 1;
    }
    if (i > 0) handOver.push_back(ms);  // the first loads the engine
  }
  manager.terminate();
  manager.waitForFinished(5000);
  const double shown = Median(handOver);

  std::printf("QMessageBox program, start to window   %8.1f ms (peer)\n", peer);
  std::printf("lexora cold start, start to window     %8.1f ms\n", cold);
  std::printf("Dictionary hand-over to word shown     %8.1f ms\n", shown);
  std::printf("ratio cold start / peer                %8.2f\n", cold / peer);
  std::printf("ratio hand-over / peer                 %8.2f\n", shown / peer);
  theCodeTables.Unload();
  return 0;
}
