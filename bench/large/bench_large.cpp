// A large text in the editor pane against QPlainTextEdit on the offscreen
// platform, in the same run: opening it (reading and converting the file,
// to the first painted frame) and the resident memory that adds, against
// QPlainTextEdit::setPlainText of the same text as UTF-8; then 200
// page-downs, in CPU time. Prints the ratios pane / QPlainTextEdit; the goal
// is at most 1.0 for each.
//
// usage: bench_large [--data DIR] SHIFT_JIS_FILE UTF8_FILE   (see run.sh)
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

#include "bench/common/bench_document.h"
#include "coding/code_tables.h"
#include "coding/coding_settings.h"
#include "glyphs/glyph_fonts.h"
#include "platform/byte_stream.h"
#include "platform/machine_settings.h"
#include "textbuf/text_buffer.h"
#include "view/tavo_view.h"

namespace {

constexpr QSize kClient(1920, 1080);
constexpr int kPageDowns = 200;

// Resident memory of this process, in MiB.
double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0 / (1 << 20);
}

double WallSeconds(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double CpuSeconds(const std::function<void()>& step) {
  const std::clock_t start = std::clock();
  step();
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir = TAVO_BENCH_DATA_DIR;
  std::string sjisPath;
  std::string utf8Path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data" && i + 1 < argc) {
      dataDir = argv[++i];
    } else if (sjisPath.empty()) {
      sjisPath = arg;
    } else if (utf8Path.empty()) {
      utf8Path = arg;
    } else {
      std::fprintf(stderr, "usage: bench_large [--data DIR] SHIFT_JIS_FILE UTF8_FILE\n");
      return 2;
    }
  }
  if (utf8Path.empty()) {
    std::fprintf(stderr, "usage: bench_large [--data DIR] SHIFT_JIS_FILE UTF8_FILE\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", dataDir);
  theCodeTables.LoadCodeTables();
  theFonts.LoadFontsFrom(dataDir);
  if (theCodeTables.loaded != 1 || theFonts.status != 1) {
    std::fprintf(stderr, "bench_large: code tables or fonts not found in '%s'\n", dataDir.c_str());
    return 1;
  }

  // The pane: the file read as Shift JIS, shown and painted.
  bench::BenchDocument doc;
  CTavoView pane(&doc);
  const double paneBase = ResidentMiB();
  const double paneOpen = WallSeconds([&] {
    fileCoding = kCodingShiftJis;
    platform::FileSource file(sjisPath);
    if (!file.IsOpen() || !doc.buffers[0].ReadText(file, 1)) {
      std::fprintf(stderr, "bench_large: cannot read '%s'\n", sjisPath.c_str());
      std::exit(1);
    }
    pane.resize(pane.SizeForClient(kClient));
    pane.show();
    pane.OnInitialUpdate();
    pane.viewport()->repaint();
  });
  const double paneMemory = ResidentMiB() - paneBase;

  // The peer: the same text as UTF-8, decoded by Qt.
  QPlainTextEdit edit;
  QFont font(QStringLiteral("Noto Sans CJK JP"));
  font.setPixelSize(16);
  edit.setFont(font);
  edit.setLineWrapMode(QPlainTextEdit::NoWrap);
  edit.resize(pane.size());
  const double editBase = ResidentMiB();
  const double editOpen = WallSeconds([&] {
    QFile file(QString::fromStdString(utf8Path));
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "bench_large: cannot read '%s'\n", utf8Path.c_str());
      std::exit(1);
    }
    edit.setPlainText(QString::fromUtf8(file.readAll()));
    edit.show();
    edit.viewport()->repaint();
  });
  const double editMemory = ResidentMiB() - editBase;

  const double panePaging = CpuSeconds([&] {
    for (int i = 0; i < kPageDowns; ++i) {
      pane.OnScroll(Qt::Vertical, ScrollRequest::kPageDown);
      QApplication::processEvents();
    }
  });
  QScrollBar* bar = edit.verticalScrollBar();
  const double editPaging = CpuSeconds([&] {
    for (int i = 0; i < kPageDowns; ++i) {
      bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
      QApplication::processEvents();
    }
  });

  const int lines = doc.buffers[0].LineCount();
  std::printf("%d lines; pane at line %d after %d page-downs, QPlainTextEdit at %d\n", lines,
              doc.buffers[0].topLine, kPageDowns, bar->value());
  std::printf("%-30s %12s %16s %8s\n", "", "pane", "QPlainTextEdit", "ratio");
  std::printf("%-30s %12.3f %16.3f %8.2f\n", "open to first paint, s", paneOpen, editOpen,
              paneOpen / editOpen);
  std::printf("%-30s %12.1f %16.1f %8.2f\n", "resident memory added, MiB", paneMemory, editMemory,
              paneMemory / editMemory);
  std::printf("%-30s %12.3f %16.3f %8.2f\n", "200 page-downs, CPU s", panePaging, editPaging,
              panePaging / editPaging);
  std::printf("pane memory per line: %.0f bytes\n", paneMemory * (1 << 20) / lines);
  theFonts.UnloadFonts();
  theCodeTables.Unload();
  return 0;
}
