// The peer of the printing benchmark: prints a UTF-8 text file to a PDF with
// QTextDocument::print on A4, as a plain Qt program would.
//   bench_print_peer TEXT.utf8 OUT.pdf
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPrinter>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_print_peer TEXT.utf8 OUT.pdf\n");
    return 2;
  }
  QFile in(QString::fromLocal8Bit(argv[1]));
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "bench_print_peer: cannot open %s\n", argv[1]);
    return 1;
  }
  QTextDocument document;
  document.setPlainText(QString::fromUtf8(in.readAll()));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromLocal8Bit(argv[2]));
  printer.setPageSize(QPageSize(QPageSize::A4));
  document.print(&printer);
  return QFile::exists(printer.outputFileName()) ? 0 : 1;
}
