// Paints a page of 50 lines x 200 columns of mixed Japanese and ASCII text
// with the system's bitmap fonts onto an in-memory image, and the same text
// with Qt's own text drawing (QPainter::drawText on a QImage of the same
// size, 16-pixel font), and prints the times and their ratio.
//
// usage: bench_glyphs [--data DIR] [--rounds N]
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/common/bench_support.h"
#include "coding/code_tables.h"
#include "glyphs/glyph_fonts.h"
#include "platform/image_surface.h"
#include "platform/machine_settings.h"

namespace {

constexpr int kLines = 50;
constexpr int kColumns = 200;

// Words of a Japanese technical text mixed with ASCII, cycled to fill lines
// of exactly kColumns columns (a double-byte character takes two).
const char* const kWords[] = {
    "翻訳",         "エンジン", "Tavo",    "は",     "日本語", "の",
    "文",           "を",       "中国語",  "に",     "訳す。", "version 2.0",
    "ファイル",     "を開き、", "segment", "ごとに", "結果を", "表示します。",
    "(JIS X 0208)", "漢字",     "かな",    "and",    "ASCII",  "text;",
};

// Columns of a UTF-8 word: one for ASCII, two for anything else.
int Columns(const std::string& utf8) {
  int columns = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    columns += c < 0x80 ? 1 : 2;
    i += len;
  }
  return columns;
}

std::vector<std::string> MakePage() {
  std::vector<std::string> lines;
  std::size_t word = 0;
  for (int l = 0; l < kLines; ++l) {
    std::string line;
    int columns = 0;
    for (;;) {
      std::string next = kWords[word % std::size(kWords)];
      if (columns + Columns(next) + 1 > kColumns) break;
      line += next;
      line += ' ';
      columns += Columns(next) + 1;
      ++word;
    }
    line.append(static_cast<std::size_t>(kColumns - columns), '.');
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir = TAVO_BENCH_DATA_DIR;
  int rounds = 30;
  if (!bench::ParseOptions(argc, argv, "bench_glyphs", dataDir, rounds)) return 2;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", dataDir);
  theCodeTables.LoadCodeTables();
  if (theCodeTables.loaded != 1 || theFonts.LoadFonts() != 1) {
    std::fprintf(stderr, "bench_glyphs: code tables or fonts not found in '%s'\n", dataDir.c_str());
    return 1;
  }

  const std::vector<std::string> page = MakePage();
  std::vector<std::string> internal;
  std::vector<QString> qtLines;
  for (const std::string& line : page) {
    internal.push_back(theCodeTables.ToInternal(line, kCodingUtf8));
    qtLines.push_back(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
  }
  const int width = kColumns * CGlyphFonts::kColumnWidth;
  const int height = kLines * CGlyphFonts::kCellHeight;

  platform::ImageSurface surface(width, height);
  surface.SetLogging(false);
  const double ours = bench::MedianMs(rounds, /*warmUp=*/true, [&] {
    for (int l = 0; l < kLines; ++l) {
      theFonts.DrawString(&surface, 0, l * CGlyphFonts::kCellHeight, internal[l].c_str(), 0x000000,
                          0xFFFFFF);
    }
  });

  QImage image(width, height, QImage::Format_RGB32);
  QFont font(QStringLiteral("IPAGothic"));
  font.setPixelSize(16);
  font.setStyleHint(QFont::Monospace);
  auto qtPaint = [&](bool antialias) {
    return [&, antialias] {
      QPainter painter(&image);
      painter.fillRect(image.rect(), Qt::white);
      QFont f = font;
      f.setStyleStrategy(antialias ? QFont::PreferDefault : QFont::NoAntialias);
      painter.setFont(f);
      painter.setPen(Qt::black);
      for (int l = 0; l < kLines; ++l) {
        painter.drawText(0, l * CGlyphFonts::kCellHeight + 17, qtLines[l]);
      }
    };
  };
  const double qt = bench::MedianMs(rounds, /*warmUp=*/true, qtPaint(true));
  const double qtMono = bench::MedianMs(rounds, /*warmUp=*/true, qtPaint(false));

  std::printf("page of %d lines x %d columns (%d x %d pixels), median of %d rounds\n", kLines,
              kColumns, width, height, rounds);
  std::printf("  bitmap fonts on the image surface  %8.3f ms\n", ours);
  std::printf("  QPainter::drawText on a QImage     %8.3f ms  (font %s)\n", qt,
              QFontInfo(font).family().toUtf8().constData());
  std::printf("  the same without antialiasing      %8.3f ms\n", qtMono);
  std::printf("ratio bitmap fonts / Qt: %.3f (without antialiasing: %.3f)\n", ours / qt,
              ours / qtMono);
  theFonts.UnloadFonts();
  theCodeTables.Unload();
  return 0;
}
