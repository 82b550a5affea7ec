// The editor pane against QPlainTextEdit on the offscreen platform, in the
// same run: a full repaint of a 1920 x 1080 pane of Japanese text, and a
// scroll by one line (the pixels move, the uncovered row is painted). Both
// widgets show the same text (the sample document's prose, lines joined to
// fill the width) at the same size; QPlainTextEdit uses a 16-pixel font, the
// height of the bitmap glyphs. Prints the median times and their ratios
// (pane / QPlainTextEdit); the goal is at most 1.0.
//
// usage: bench_view [--data DIR] [--rounds N]
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/common/bench_document.h"
#include "bench/common/bench_support.h"
#include "coding/code_tables.h"
#include "glyphs/glyph_fonts.h"
#include "platform/byte_stream.h"
#include "platform/machine_settings.h"
#include "textbuf/text_buffer.h"
#include "view/pane_document.h"
#include "view/tavo_view.h"

namespace {

constexpr QSize kClient(1920, 1080);
constexpr int kLines = 400;

using bench::BenchDocument;

// The sample's sentences, joined into lines of about 115 characters
// (230 columns of the 240 that 1920 pixels hold), kLines of them.
std::vector<std::string> MakeLines(const std::string& utf8) {
  std::vector<std::string> sentences;
  std::size_t start = 0;
  while (start < utf8.size()) {
    std::size_t end = utf8.find('\n', start);
    if (end == std::string::npos) end = utf8.size();
    if (end > start) sentences.push_back(utf8.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> lines;
  std::size_t next = 0;
  while (lines.size() < kLines && !sentences.empty()) {
    std::string line;
    // A Japanese character is 3 bytes of UTF-8 and 2 columns.
    while (line.size() / 3 * 2 < 200) line += sentences[next++ % sentences.size()];
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir = TAVO_BENCH_DATA_DIR;
  int rounds = 200;
  if (!bench::ParseOptions(argc, argv, "bench_view", dataDir, rounds)) return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", dataDir);
  theCodeTables.LoadCodeTables();
  theFonts.LoadFontsFrom(dataDir);
  QFile sample(QString::fromStdString(dataDir + "/samples/sample.txt"));
  if (theCodeTables.loaded != 1 || theFonts.status != 1 || !sample.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "bench_view: code tables, fonts or samples/sample.txt not found in '%s'\n",
                 dataDir.c_str());
    return 1;
  }
  const std::vector<std::string> lines = MakeLines(sample.readAll().toStdString());
  std::string utf8;
  for (const std::string& line : lines) utf8 += line + "\n";

  // The pane.
  BenchDocument doc;
  {
    const std::string internal = theCodeTables.ToInternal(utf8, kCodingUtf8);
    platform::MemorySource source(internal);
    doc.buffers[0].ReadText(source, 0);
  }
  CTavoView pane(&doc);
  pane.resize(pane.SizeForClient(kClient));
  pane.show();
  QApplication::processEvents();
  pane.OnInitialUpdate();
  QWidget* paneScreen = pane.viewport();

  // The peer.
  QPlainTextEdit edit;
  QFont font(QStringLiteral("Noto Sans CJK JP"));
  font.setPixelSize(16);
  edit.setFont(font);
  edit.setLineWrapMode(QPlainTextEdit::NoWrap);
  edit.setPlainText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
  edit.resize(pane.size());
  edit.show();
  QApplication::processEvents();
  QWidget* editScreen = edit.viewport();

  std::printf("pane %dx%d client, %d lines of %d bytes, %d rounds\n", pane.ClientSize().width(),
              pane.ClientSize().height(), doc.buffers[0].LineCount(),
              static_cast<int>(std::strlen(doc.buffers[0].LineText(0))), rounds);

  // Full repaint: everything invalid, painted at once.
  const double paneFull = bench::MedianMs(rounds, /*warmUp=*/false, [&] {
    pane.Invalidate({0, 0, kClient.width(), kClient.height()}, true);
    paneScreen->repaint();
  });
  const double editFull = bench::MedianMs(rounds, /*warmUp=*/false, [&] { editScreen->repaint(); });

  // One line down and back; the pending paint runs each time.
  bool down = true;
  const double paneScroll = bench::MedianMs(rounds, /*warmUp=*/false, [&] {
    pane.OnScroll(Qt::Vertical, down ? ScrollRequest::kLineDown : ScrollRequest::kLineUp);
    down = !down;
    QApplication::processEvents();
  });
  down = true;
  QScrollBar* bar = edit.verticalScrollBar();
  const double editScroll = bench::MedianMs(rounds, /*warmUp=*/false, [&] {
    bar->triggerAction(down ? QAbstractSlider::SliderSingleStepAdd
                            : QAbstractSlider::SliderSingleStepSub);
    down = !down;
    QApplication::processEvents();
  });

  std::printf("%-24s %12s %16s %8s\n", "", "pane ms", "QPlainTextEdit ms", "ratio");
  std::printf("%-24s %12.3f %16.3f %8.2f\n", "full repaint 1920x1080", paneFull, editFull,
              paneFull / editFull);
  std::printf("%-24s %12.3f %16.3f %8.2f\n", "scroll by one line", paneScroll, editScroll,
              paneScroll / editScroll);
  theFonts.UnloadFonts();
  theCodeTables.Unload();
  return 0;
}
