// Copy and Paste of a 5 MB selection (5,000 lines of Japanese and Chinese
// text) through the desktop clipboard, against xclip piping the same text in
// and out, in the same run on the same X server. Times (medians):
//   copy:          Tavo's Copy of the selected text    vs  xclip -i of its UTF-8 text
//   paste, other:  Tavo's Paste of that text owned by  vs  xclip -o of it
//                  xclip (GBK clipboard coding)
//   paste, own:    Tavo's Paste of its own copy        vs  xclip -o of it
// Prints the times and the ratios Tavo / xclip; the goal is at most 2.
// Needs an X display (bench/clipboard/run.sh starts Xvfb when none is set).
//
// usage: bench_clipboard [--data DIR] [--rounds N]
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/common/bench_document.h"
#include "bench/common/bench_support.h"
#include "coding/code_tables.h"
#include "coding/coding_settings.h"
#include "coding/unicode_text.h"
#include "platform/byte_stream.h"
#include "platform/machine_settings.h"
#include "textbuf/text_buffer.h"
#include "view/pane_document.h"
#include "view/tavo_view.h"

namespace {

constexpr int kLines = 5000;
constexpr int kLineBytes = 1000;

using bench::BenchDocument;

// kLines lines of kLineBytes bytes of internal code: kana, kanji and GBK
// codes in turn, with some ASCII.
std::string MakeText() {
  std::string text;
  int n = 0;
  for (int line = 0; line < kLines; ++line) {
    if (line > 0) text += "\n";
    for (int bytes = 0; bytes < kLineBytes; bytes += 2) {
      ++n;
      if (n % 17 == 0) {
        text += "ab";
      } else if (n % 5 == 0) {  // 啊 .. 肮, GBK codes
        text += static_cast<char>(0xB0);
        text += static_cast<char>(0xA1 + n % 90);
      } else {  // hiragana (row 4) and kanji (rows 16..40)
        const int row = n % 3 == 0 ? 4 : 16 + n % 25;
        const int index = (row - 1) * 94 + n % 80;
        text += JisPairText(index);
      }
    }
  }
  return text;
}

double Ms(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Runs xclip with `arguments`, its input from `input` (or none); the time
// until it has finished, in milliseconds. xclip -i returns once it owns
// the selection and serves it from the background until another program
// takes it.
double RunXclip(const QStringList& arguments, const QString& input = QString()) {
  QProcess xclip;
  if (!input.isEmpty()) xclip.setStandardInputFile(input);
  xclip.setStandardOutputFile(QProcess::nullDevice());
  const auto start = std::chrono::steady_clock::now();
  xclip.start(QStringLiteral("xclip"), arguments);
  xclip.waitForFinished(60000);
  return Ms(start);
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir = TAVO_BENCH_DATA_DIR;
  int rounds = 5;
  if (!bench::ParseOptions(argc, argv, "bench_clipboard", dataDir, rounds)) return 2;
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "bench_clipboard: no X display (DISPLAY is not set)\n");
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", dataDir);
  theCodeTables.LoadCodeTables();
  if (theCodeTables.loaded != 1) {
    std::fprintf(stderr, "bench_clipboard: no code tables in %s\n", dataDir.c_str());
    return 1;
  }
  QProcess version;
  version.setStandardOutputFile(QProcess::nullDevice());
  version.setStandardErrorFile(QProcess::nullDevice());
  version.start(QStringLiteral("xclip"), {QStringLiteral("-version")});
  if (!version.waitForFinished(10000) || version.exitCode() != 0) {
    std::fprintf(stderr, "bench_clipboard: xclip is not installed\n");
    return 1;
  }
  clipboardCoding = kCodingGbk;

  const std::string text = MakeText();
  BenchDocument source;
  {
    platform::MemorySource input(text);
    source.buffers[0].ReadText(input, 0);
  }
  CTavoView sourcePane(&source);
  sourcePane.resize(800, 600);
  sourcePane.show();
  sourcePane.OnInitialUpdate();
  sourcePane.OnSelectAll();

  // The same text as other programs see it, in a file for xclip.
  const std::u16string plain = UnicodeOfInternal(theCodeTables, text, kCodingGbk);
  QTemporaryFile utf8File;
  utf8File.open();
  utf8File.write(QString::fromUtf16(plain.data(), static_cast<qsizetype>(plain.size())).toUtf8());
  utf8File.flush();
  std::printf("selection: %d lines, %zu bytes of internal code\n", kLines, text.size());

  auto pasteInto = [](CTavoView& pane, BenchDocument& doc) {
    pane.OnClearAll();
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    pane.OnEditPaste();
    const double ms = Ms(start);
    if (doc.buffers[0].LineCount() != kLines) {
      std::fprintf(stderr, "bench_clipboard: the paste gave %d lines\n",
                   doc.buffers[0].LineCount());
    }
    return ms;
  };
  BenchDocument target;
  CTavoView targetPane(&target);
  targetPane.resize(800, 600);
  targetPane.show();
  targetPane.OnInitialUpdate();

  std::vector<double> tavoCopy, xclipCopy, tavoPasteOther, xclipPasteOther, tavoPasteOwn,
      xclipPasteOwn;
  const QStringList xclipIn = {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                               QStringLiteral("-i")};
  const QStringList xclipOut = {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                QStringLiteral("-o")};
  for (int round = 0; round <= rounds; ++round) {
    // Another program owns the text: xclip copies it in, pastes it out, and
    // Tavo pastes it.
    const double inMs = RunXclip(xclipIn, utf8File.fileName());
    QApplication::processEvents();
    const double outMs = RunXclip(xclipOut);
    const double pasteOther = pasteInto(targetPane, target);
    // Tavo owns it: copy, then xclip and Tavo paste it.
    QApplication::processEvents();
    auto start = std::chrono::steady_clock::now();
    const bool copied = sourcePane.CopySelectionToClipboard();
    const double copyMs = Ms(start);
    if (!copied) std::fprintf(stderr, "bench_clipboard: the copy did not reach the clipboard\n");
    QApplication::processEvents();
    // xclip asks the owner, this process: serve it while it waits.
    QProcess out;
    out.setStandardOutputFile(QProcess::nullDevice());
    start = std::chrono::steady_clock::now();
    out.start(QStringLiteral("xclip"), xclipOut);
    while (!out.waitForFinished(1)) QApplication::processEvents();
    const double outOwnMs = Ms(start);
    const double pasteOwn = pasteInto(targetPane, target);
    if (round == 0) continue;  // warm-up
    xclipCopy.push_back(inMs);
    xclipPasteOther.push_back(outMs);
    tavoPasteOther.push_back(pasteOther);
    tavoCopy.push_back(copyMs);
    xclipPasteOwn.push_back(outOwnMs);
    tavoPasteOwn.push_back(pasteOwn);
  }
  struct Row {
    const char* name;
    double tavo;
    double peer;
  };
  const Row rows[] = {
      {"copy", Median(tavoCopy), Median(xclipCopy)},
      {"paste, other's text", Median(tavoPasteOther), Median(xclipPasteOther)},
      {"paste, own copy", Median(tavoPasteOwn), Median(xclipPasteOwn)},
  };
  std::printf("%-22s %12s %12s %8s\n", "", "Tavo ms", "xclip ms", "ratio");
  for (const Row& row : rows) {
    std::printf("%-22s %12.1f %12.1f %8.2f\n", row.name, row.tavo, row.peer, row.tavo / row.peer);
  }
  // The last xclip -i goes when this process takes the clipboard back.
  QApplication::clipboard()->clear();
  return 0;
}
