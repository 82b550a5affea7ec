// Printing from the editor pane on the offscreen platform: the page scale
// and printable area from the device, one printed page against its golden
// image, the print loop's pages, copies and order, and jobs that fail.
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "../glyphs/test_fonts.h"
#include "view/print_loop.h"
#include "view_fixture.h"

using namespace view_test;

namespace {

// Runs the pane's printing without a physical printer, in two ways. The page tests hand a QImage
// to the view's hooks as the device and check the printable area, page count and pixels. The job
// tests send hooks or the view itself through the print loop with PDF output, and judge the job by
// its result, the pages asked for and the file on disk. The device must be set before
// OnBeginPrinting, which fills in the printable area and the page count. A unit is 1/168 inch, so
// 336 dpi gives it two pixels.
constexpr int kDpi = 336;  // two device pixels per unit

// Turns row r and cell c, both counted from 1, into a two-byte code whose second byte has 87
// values, 0x28 to 0x7E. Jis(4, 1) gives n = 282, and 282 / 87 = 3 remainder 21 makes the bytes
// 0xA4 0x3D.
std::string Jis(int r, int c) {
  const int n = (r - 1) * 94 + (c - 1);
  return {static_cast<char>(0xA1 + n / 87), static_cast<char>(0x28 + n % 87)};
}

// A white page of `inches` at `dpi`.
QImage Paper(QSizeF inches, int dpi) {
  QImage page(qRound(inches.width() * dpi), qRound(inches.height() * dpi), QImage::Format_RGB32);
  // The resolution is kept as whole dots per metre: 336 dpi is stored as 13228, which Qt rounds
  // back to 336 when the device is asked for its dpi.
  page.setDotsPerMeterX(qRound(dpi / 0.0254));
  page.setDotsPerMeterY(qRound(dpi / 0.0254));
  page.fill(Qt::white);
  return page;
}

// Page `n` of the pane's document painted on `page` by the print hooks, in
// the print loop's order.
void PrintOnto(CTavoView& view, QImage& page, int n, CPrintInfo& info) {
  info.device = &page;
  // The painter is local, so it has ended by the time the caller reads or saves the page.
  QPainter painter(&page);
  view.OnBeginPrinting(&painter, &info);
  info.curPage = n;
  // The save and restore pair keeps what OnPrepareDC sets on the painter from reaching
  // OnEndPrinting.
  painter.save();
  view.OnPrepareDC(&painter, &info);
  view.OnPrint(&painter, &info);
  painter.restore();
  view.OnEndPrinting(&painter, &info);
}

// Hooks that record the pages the loop asks for.
class RecordingHooks : public CPrintHooks {
 public:
  explicit RecordingHooks(int pages) : pages(pages) {}
  bool OnPreparePrinting(CPrintInfo*) override { return true; }
  // The page count arrives with this call, so the loop has to read maxPage after it to clip a
  // range or to start from the last page.
  void OnBeginPrinting(QPainter*, CPrintInfo* info) override { info->maxPage = pages; }
  void OnPrepareDC(QPainter*, CPrintInfo*) override {}
  void OnPrint(QPainter* painter, CPrintInfo* info) override {
    printed.push_back(info->curPage);
    painter->drawText(100, 100, QString::number(info->curPage));
  }
  void OnEndPrinting(QPainter*, CPrintInfo*) override { ended = true; }
  int pages;
  std::vector<int> printed;
  bool ended = false;
};

// Counts the events posted to it, as a pane counts TRANS_NEXT.
class Receiver : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    ++received;
    return true;
  }
  int received = 0;
};

// Hooks that post an event on page 1 and note on each page what had
// arrived: a translation run's placement while the job goes on.
class PostingHooks : public RecordingHooks {
 public:
  explicit PostingHooks(Receiver* receiver) : RecordingHooks(3), receiver(receiver) {}
  void OnPrint(QPainter* painter, CPrintInfo* info) override {
    RecordingHooks::OnPrint(painter, info);
    // The count is noted before page 1 posts its event, so page 1 records 0 whatever the loop
    // does.
    seen.push_back(receiver->received);
    // postEvent takes ownership of the event, which must therefore come from new, and returns
    // without delivering it.
    if (info->curPage == 1) QCoreApplication::postEvent(receiver, new QEvent(QEvent::User));
  }
  Receiver* receiver;
  std::vector<int> seen;
};

}  // namespace

class PrintTest : public QObject {
  Q_OBJECT

 private slots:
  // A failure here makes Qt Test skip the other tests, so no page is judged without its fonts.
  void initTestCase() { QVERIFY(fonts.Loaded()); }
  void pageScaleFromTheDevice_data();
  void pageScaleFromTheDevice();
  void goldenPage();
  void printLoopPages_data();
  void printLoopPages();
  void failedJobs();
  void postedEventsArriveBetweenPages();
  void progressCancelsTheJob();

 private:
  test_fonts::LoadedTinyFonts fonts;
};

void PrintTest::pageScaleFromTheDevice_data() {
  QTest::addColumn<int>("dpi");
  QTest::addColumn<double>("inches");
  QTest::addColumn<int>("lines");
  QTest::addColumn<int>("height");
  QTest::addColumn<int>("pages");
  // Heights are in units and do not depend on the dpi: 10 inches * 168 = 1680, although at 72 dpi
  // the page has just 720 pixel rows.
  QTest::newRow("ten inches at 72 dpi") << 72 << 10.0 << 110 << 1680 << 3;
  QTest::newRow("ten inches at 300 dpi") << 300 << 10.0 << 110 << 1680 << 3;
  QTest::newRow("ten inches at 600 dpi, 54 lines") << 600 << 10.0 << 54 << 1680 << 1;
  // Half an inch is 84 units. The page is still expected to take one line, and 4 lines to give 5
  // pages.
  QTest::newRow("half an inch: one line a page") << 300 << 0.5 << 4 << 84 << 5;
}

void PrintTest::pageScaleFromTheDevice() {
  QFETCH(int, dpi);
  QFETCH(double, inches);
  QFETCH(int, lines);
  QFETCH(int, height);
  QFETCH(int, pages);
  FakeDocument doc;
  Fill(doc.buffers[0], NumberedLines(lines));
  CTavoView view(&doc);
  QImage page = Paper(QSizeF(8.0, inches), dpi);
  CPrintInfo info;
  info.device = &page;
  // The page is declared first and so outlives the painter, as QPainter requires of its device.
  QPainter painter(&page);
  view.OnBeginPrinting(&painter, &info);
  // Eight inches * 168 units give the width 1344. The extra parentheses keep the commas inside the
  // braces from splitting the macro's arguments.
  QCOMPARE(info.printable, (platform::Rect{0, 0, 1344, height}));
  QCOMPARE(info.maxPage, pages);
}

void PrintTest::goldenPage() {
  // A page of 3 x 2 inches: 504 x 336 units, 7 lines and the number.
  FakeDocument doc;
  std::string gbk, japanese;
  // The cast is needed because 0xA1 + i is an int and a braced list accepts no narrowing. The
  // codes run from B0 A1 to B0 A6.
  for (int i = 0; i < 6; ++i) gbk += std::string{'\xB0', static_cast<char>(0xA1 + i)};
  for (int c = 1; c <= 6; ++c) japanese += Jis(4, c);
  // Six lines, the fourth of them empty, which puts the row of W at index 4. From unit 48, 60
  // cells of 12 units would need 720 units, while 38 of them end exactly at the page's edge, 504.
  Fill(doc.buffers[0], "Tavo 12x24\n" + gbk + " mixed A\n" + japanese + "\n\n" +
                           std::string(60, 'W') + "\n  indented");
  CTavoView view(&doc);
  QImage page = Paper(QSizeF(3.0, 2.0), kDpi);
  CPrintInfo info;
  PrintOnto(view, page, 1, info);
  QCOMPARE(info.maxPage, 1);

  // The first cell is chr12x24 glyph 'T' at (48, 56), each unit two pixels.
  const std::vector<std::uint8_t> glyph = test_fonts::Glyph(test_fonts::kChr12, 'T');
  for (int row = 0; row < 24; ++row) {
    for (int col = 0; col < 12; ++col) {
      // A glyph row is two bytes with the leftmost pixel in the high bit: row 3, column 9 is bit
      // 0x40 of byte 7.
      const bool ink = glyph[row * 2 + col / 8] & (0x80 >> (col % 8));
      const QRgb expected = ink ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
      // Two pixels on the diagonal of the unit's 2 x 2 block are compared: (96, 112) and (97, 113)
      // for the first unit.
      for (int d : {0, 1}) {
        QCOMPARE(page.pixel(2 * (48 + col) + d, 2 * (56 + row) + d), expected);
      }
    }
  }
  // The row of W is cut at the printable width: ink up to the last pixel
  // column, none beyond the page.
  bool inkAtEdge = false;
  // Line index 4 starts at unit 56 + 112 = 168, so pixel rows 336 to 383 are searched in column
  // 1007.
  for (int y = 2 * (56 + 28 * 4); y < 2 * (56 + 28 * 4 + 24); ++y) {
    inkAtEdge = inkAtEdge || page.pixel(page.width() - 1, y) == qRgb(0, 0, 0);
  }
  QVERIFY(inkAtEdge);

  const QString golden = QFINDTESTDATA("golden/printed_page.png");
  const QImage expected(golden);
  // A golden file that is not found loads as a null image and takes this branch too, so the
  // printed page is saved in both cases. The conversion is there because images of different
  // formats compare unequal.
  if (expected.isNull() || expected.convertToFormat(QImage::Format_RGB32) != page) {
    const QString actual = QDir::current().absoluteFilePath(QStringLiteral("printed_page.png"));
    page.save(actual);
    QFAIL(qPrintable(
        QStringLiteral("the printed page differs from %1; it is in %2").arg(golden, actual)));
  }
}

void PrintTest::printLoopPages_data() {
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("to");
  QTest::addColumn<int>("copies");
  QTest::addColumn<bool>("collate");
  QTest::addColumn<bool>("reverse");
  QTest::addColumn<std::vector<int>>("expected");
  QTest::newRow("all pages") << 0 << 0 << 1 << false << false << std::vector<int>{1, 2, 3, 4};
  QTest::newRow("a range") << 2 << 3 << 1 << false << false << std::vector<int>{2, 3};
  // The hooks offer 4 pages, so the end of the range, 9, is cut to 4.
  QTest::newRow("a range past the last page")
      << 3 << 9 << 1 << false << false << std::vector<int>{3, 4};
  QTest::newRow("last page first") << 0 << 0 << 1 << false << true << std::vector<int>{4, 3, 2, 1};
  QTest::newRow("two copies collated")
      << 1 << 2 << 2 << true << false << std::vector<int>{1, 2, 1, 2};
  QTest::newRow("two copies uncollated")
      << 1 << 2 << 2 << false << false << std::vector<int>{1, 1, 2, 2};
}

void PrintTest::printLoopPages() {
  QFETCH(int, from);
  QFETCH(int, to);
  QFETCH(int, copies);
  QFETCH(bool, collate);
  QFETCH(bool, reverse);
  QFETCH(std::vector<int>, expected);
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
  QVERIFY(!printer.supportsMultipleCopies());  // a PDF holds each copy itself
  // A `from` of 0 stands for no range: the printer then keeps its default of printing all pages.
  if (from > 0) {
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(from, to);
  }
  printer.setCopyCount(copies);
  printer.setCollateCopies(collate);
  printer.setPageOrder(reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
  RecordingHooks hooks(4);
  CPrintInfo info;
  info.printer = &printer;
  QCOMPARE(RunPrintLoop(hooks, info), PrintResult::kPrinted);
  QCOMPARE(hooks.printed, expected);
  QVERIFY(hooks.ended);
  QVERIFY(QFileInfo(printer.outputFileName()).size() > 0);
}

void PrintTest::failedJobs() {
  FakeDocument doc;
  Fill(doc.buffers[0], NumberedLines(3));
  CTavoView view(&doc);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QStringLiteral("/nonexistent-folder/out.pdf"));
  QCOMPARE(view.PrintTo(&printer), PrintResult::kFailed);

  QTemporaryDir dir;
  // The same printer is used again, so a failed job must leave it fit for the next one.
  printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
  QCOMPARE(view.PrintTo(&printer), PrintResult::kPrinted);
  QVERIFY(QFileInfo(printer.outputFileName()).size() > 0);

  CPrintInfo none;
  RecordingHooks hooks(1);
  QCOMPARE(RunPrintLoop(hooks, none), PrintResult::kFailed);  // no printer
}

void PrintTest::postedEventsArriveBetweenPages() {
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
  Receiver receiver;
  PostingHooks hooks(&receiver);
  CPrintInfo info;
  info.printer = &printer;
  QCOMPARE(RunPrintLoop(hooks, info), PrintResult::kPrinted);
  // Page 2 sees the event posted on page 1, so the loop delivers events between pages; without
  // that the list would be 0, 0, 0.
  QCOMPARE(hooks.seen, (std::vector<int>{0, 1, 1}));
}

void PrintTest::progressCancelsTheJob() {
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
  RecordingHooks hooks(5);
  CPrintInfo info;
  info.printer = &printer;
  std::vector<std::pair<int, int>> reported;
  // Called after a page with the number done; returning false stops the job. Here (1, 5) returns
  // true and (2, 5) false, so page 3 is not asked for.
  info.progress = [&reported](int done, int total) {
    reported.emplace_back(done, total);
    return done < 2;
  };
  QCOMPARE(RunPrintLoop(hooks, info), PrintResult::kCancelled);
  QCOMPARE(hooks.printed, (std::vector<int>{1, 2}));
  QCOMPARE(reported, (std::vector<std::pair<int, int>>{{1, 5}, {2, 5}}));
  // A cancelled job still gets its OnEndPrinting, and its partly written file is gone afterwards.
  QVERIFY(hooks.ended);
  QVERIFY(!QFileInfo::exists(printer.outputFileName()));
}

QTEST_MAIN(PrintTest)
#include "print_test.moc"
