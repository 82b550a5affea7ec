// The editor pane on the offscreen platform: the scroll model and its
// requests, keeping the caret in view, the wheel, the status texts, mouse
// selection, mirroring between the panes of a bilingual document, the
// counterpart highlight, the commands and the painted picture.
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>

#include "../glyphs/test_fonts.h"
#include "platform/image_surface.h"
#include "scroll_cases.h"
#include "tavo/tavo_libraries.h"
#include "view/painter_surface.h"
#include "view_fixture.h"

using namespace view_test;

view_test::TinyFonts::TinyFonts() {
  const std::filesystem::path root = dir.path().toStdString();
  test_fonts::WriteAll(root);
  // A blank space, as in every real font: a row painted with spaces to its
  // end then looks like one painted only to its text's end.
  std::string narrow = test_fonts::FileContents(test_fonts::kChar8, CGlyphFonts::kChar8Size);
  std::fill_n(narrow.begin() + ' ' * 16, 16, '\0');
  test_fonts::WriteFile(root / CGlyphFonts::kFiles[2].name, narrow);
  theFonts.LoadFontsFrom(root.string());
}

namespace {

// A Japanese character of JIS row r, cell c in the internal code.
std::string Jis(int r, int c) {
  const int n = (r - 1) * 94 + (c - 1);
  return {static_cast<char>(0xA1 + n / 87), static_cast<char>(0x28 + n % 87)};
}

// The pane's buffer painted by DrawAll on an in-memory image, the picture
// the pane must show.
platform::ImageSurface Reference(CTextBuffer& buffer, QSize size) {
  platform::ImageSurface image(size.width(), size.height(), 0xFFFFFF);
  image.SetLogging(false);
  buffer.DrawAll(&image);
  return image;
}

// Number of pixels where `image` differs from `reference`.
int Differences(const QImage& image, const platform::ImageSurface& reference) {
  int differ = 0;
  for (int y = 0; y < reference.Height(); ++y) {
    for (int x = 0; x < reference.Width(); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFF) != (ToQRgb(reference.Pixel(x, y)) & 0xFFFFFF)) ++differ;
    }
  }
  return differ;
}

void SendWheel(CTavoView& view, int delta) {
  QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.viewport(), &wheel);
}

void PostKey(CTavoView* view, int code, int forced) {
  QCoreApplication::postEvent(view, new CEditorKeyEvent(code, forced));
  QCoreApplication::sendPostedEvents(view, CEditorKeyEvent::Type());
}

}  // namespace

class ViewTest : public QObject {
  Q_OBJECT

 private slots:
  void updateLayout_data();
  void updateLayout();
  void resizeToZeroLeavesLayout();
  void scrollRequests_data();
  void scrollRequests();
  void scrollBarActions();
  void barMovedWithoutRequestGoesBack();
  void scrollToCaret_data();
  void scrollToCaret();
  void wheelIsOneLine_data();
  void wheelIsOneLine();
  void statusTexts();
  void insertModeStatus();
  void caretShowsOnSelectedCell();
  void caretBlinksAsTheDesktopSays();
  void clickAsksBufferForPoint();
  void clickInDoubleByteCharacter();
  void dragSelection();
  void dragAboveThePane();
  void mouseEventsThroughQt();
  void selectAllOnEmptyText();
  void selectAllSelectsEverything();
  void mirroringKeys_data();
  void mirroringKeys();
  void mirroringClick();
  void mirroredCaretIsAPair();
  void doubleClickShowsTheCounterpart();
  void translationRunIgnoresClicksAndUnforcedKeys();
  void counterpartHighlight();
  void counterpartFollowsUndoAndRedo();
  void keysDoNotReachThePane();
  void tabDoesNotMoveFocusToOtherPane();
  void clearAll();
  void insertIntoPane();
  void splitSentencesFromLowerPane();
  void paintedPictureMatchesBuffer();
  void scrolledPictureMatchesBuffer();
  void keyRedrawsChangedCells();
  void splitSentencesRedrawsTheLinesItJoined();
  void deletingASelectedLineRedrawsTheLinesBelow();
};

// --- UpdateLayout. ---

void ViewTest::updateLayout_data() {
  QTest::addColumn<int>("lines");
  QTest::addColumn<QSize>("client");
  QTest::addColumn<int>("top");
  QTest::addColumn<int>("left");
  QTest::addColumn<int>("wantTop");
  QTest::addColumn<int>("wantLeft");
  QTest::addColumn<QPoint>("moved");
  for (const scroll_cases::LayoutCase& c : scroll_cases::LayoutCases()) {
    QTest::newRow(c.name) << c.lines << QSize(c.width, c.height) << c.top << c.left << c.wantTop
                          << c.wantLeft << QPoint(c.moved.dx, c.moved.dy);
  }
}

void ViewTest::updateLayout() {
  QFETCH(int, lines);
  QFETCH(QSize, client);
  QFETCH(int, top);
  QFETCH(int, left);
  QFETCH(int, wantTop);
  QFETCH(int, wantLeft);
  QFETCH(QPoint, moved);
  SinglePane pane(NumberedLines(lines), client);
  QCOMPARE(pane.view.ClientSize(), client);
  pane.buffer().topLine = top;
  pane.buffer().leftColumn = left;
  pane.view.ResetPixelScroll();
  pane.view.UpdateLayout();
  QCOMPARE(pane.buffer().topLine, wantTop);
  QCOMPARE(pane.buffer().leftColumn, wantLeft);
  QCOMPARE(pane.view.PixelScroll(), moved);
  QCOMPARE(pane.buffer().pageLines, client.height() / 22);
  QCOMPARE(pane.buffer().pageColumns, client.width() / 8);
  const ScrollInfo v = pane.view.VerticalInfo();
  QCOMPARE(v.maximum, lines - 1);
  QCOMPARE(v.page, client.height() / 22);
  QCOMPARE(v.position, wantTop);
  QCOMPARE(pane.view.HorizontalInfo().maximum, 1023);
  QCOMPARE(pane.view.HorizontalInfo().position, wantLeft);
  QCOMPARE(pane.view.verticalScrollBar()->value(), wantTop);
  QCOMPARE(pane.view.horizontalScrollBar()->value(), wantLeft);
}

void ViewTest::resizeToZeroLeavesLayout() {
  SinglePane pane(NumberedLines(50), QSize(400, 220));
  pane.buffer().topLine = 7;
  pane.view.UpdateLayout();
  QCOMPARE(pane.buffer().pageLines, 10);
  pane.view.resize(pane.view.SizeForClient(QSize(400, 0)));
  QApplication::processEvents();
  QCOMPARE(pane.buffer().pageLines, 10);
  QCOMPARE(pane.buffer().topLine, 7);
  pane.view.resize(pane.view.SizeForClient(QSize(400, 440)));
  QApplication::processEvents();
  QCOMPARE(pane.buffer().pageLines, 20);
}

// --- Scroll requests. ---

void ViewTest::scrollRequests_data() {
  QTest::addColumn<int>("lines");
  QTest::addColumn<bool>("vertical");
  QTest::addColumn<int>("start");
  QTest::addColumn<QList<int>>("requests");
  QTest::addColumn<int>("track");
  QTest::addColumn<int>("want");
  QTest::addColumn<QPoint>("moved");
  // The pane is 20 lines high and 100 columns wide.
  for (const scroll_cases::RequestCase& c : scroll_cases::RequestCases()) {
    QList<int> requests;
    for (ScrollRequest r : c.requests) requests << static_cast<int>(r);
    QTest::newRow(c.name) << c.lines << c.vertical << c.start << requests << c.track << c.want
                          << QPoint(c.moved.dx, c.moved.dy);
  }
}

void ViewTest::scrollRequests() {
  QFETCH(int, lines);
  QFETCH(bool, vertical);
  QFETCH(int, start);
  QFETCH(QList<int>, requests);
  QFETCH(int, track);
  QFETCH(int, want);
  QFETCH(QPoint, moved);
  SinglePane pane(NumberedLines(lines), QSize(800, 440));
  (vertical ? pane.buffer().topLine : pane.buffer().leftColumn) = start;
  pane.view.UpdateLayout();
  pane.view.ResetPixelScroll();
  const Qt::Orientation orientation = vertical ? Qt::Vertical : Qt::Horizontal;
  for (int request : requests) {
    pane.view.OnScroll(orientation, static_cast<ScrollRequest>(request), track);
  }
  QCOMPARE(vertical ? pane.buffer().topLine : pane.buffer().leftColumn, want);
  QCOMPARE(vertical ? pane.buffer().leftColumn : pane.buffer().topLine, 0);
  QCOMPARE(pane.view.PixelScroll(), moved);
  QScrollBar* bar = vertical ? pane.view.verticalScrollBar() : pane.view.horizontalScrollBar();
  QCOMPARE(bar->value(), want);
}

void ViewTest::scrollBarActions() {
  // The scroll bar's own buttons and track give the same requests.
  SinglePane pane(NumberedLines(30), QSize(800, 440));
  QScrollBar* bar = pane.view.verticalScrollBar();
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  QCOMPARE(pane.buffer().topLine, 10);
  QCOMPARE(bar->value(), 10);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  QCOMPARE(pane.buffer().topLine, 10);
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  QCOMPARE(pane.buffer().topLine, 9);
  bar->setSliderDown(true);
  bar->setSliderPosition(3);  // dragging the thumb
  QCOMPARE(pane.buffer().topLine, 3);
  bar->setSliderDown(false);  // released where tracking left it
  QCOMPARE(pane.buffer().topLine, 3);
  QCOMPARE(bar->value(), 3);
}

// A bar position set without a request (the bar menu's Scroll Here, which
// is no tracking) leaves the pane where it was, and the thumb with it.
void ViewTest::barMovedWithoutRequestGoesBack() {
  SinglePane pane(NumberedLines(30), QSize(800, 440));
  pane.view.OnScroll(Qt::Vertical, ScrollRequest::kLineDown);
  QScrollBar* bar = pane.view.verticalScrollBar();
  bar->setValue(7);
  QCOMPARE(pane.buffer().topLine, 1);
  QCOMPARE(bar->value(), 1);
  QScrollBar* across = pane.view.horizontalScrollBar();
  across->setValue(300);
  QCOMPARE(pane.buffer().leftColumn, 0);
  QCOMPARE(across->value(), 0);
  // The requests go on from there.
  pane.view.OnScroll(Qt::Vertical, ScrollRequest::kLineDown);
  QCOMPARE(pane.buffer().topLine, 2);
  QCOMPARE(bar->value(), 2);
}

// --- ScrollToCaret. ---

void ViewTest::scrollToCaret_data() {
  QTest::addColumn<int>("top");
  QTest::addColumn<int>("left");
  QTest::addColumn<int>("line");
  QTest::addColumn<int>("column");
  QTest::addColumn<int>("center");
  QTest::addColumn<int>("wantTop");
  QTest::addColumn<int>("wantLeft");
  // 20 lines, 100 columns on the page.
  for (const scroll_cases::CaretCase& c : scroll_cases::CaretCases()) {
    QTest::newRow(c.name) << c.top << c.left << c.line << c.column << c.center << c.wantTop
                          << c.wantLeft;
  }
}

void ViewTest::scrollToCaret() {
  QFETCH(int, top);
  QFETCH(int, left);
  QFETCH(int, line);
  QFETCH(int, column);
  QFETCH(int, center);
  QFETCH(int, wantTop);
  QFETCH(int, wantLeft);
  SinglePane pane(NumberedLines(60), QSize(800, 440));
  pane.buffer().topLine = top;
  pane.buffer().leftColumn = left;
  pane.view.curLine = line;
  pane.view.curColumn = column;
  pane.view.ResetPixelScroll();
  pane.view.ScrollToCaret(center);
  QCOMPARE(pane.buffer().topLine, wantTop);
  QCOMPARE(pane.buffer().leftColumn, wantLeft);
  QCOMPARE(pane.view.PixelScroll(), QPoint((left - wantLeft) * 8, (top - wantTop) * 22));
  QCOMPARE(pane.view.verticalScrollBar()->value(), wantTop);
  QCOMPARE(pane.view.horizontalScrollBar()->value(), wantLeft);
}

// --- The wheel. ---

void ViewTest::wheelIsOneLine_data() {
  QTest::addColumn<int>("delta");
  QTest::addColumn<int>("want");
  for (const scroll_cases::WheelCase& c : scroll_cases::WheelCases()) {
    QTest::newRow(c.name) << c.delta << c.want;
  }
}

void ViewTest::wheelIsOneLine() {
  QFETCH(int, delta);
  QFETCH(int, want);
  SinglePane pane(NumberedLines(100), QSize(800, 440));
  pane.buffer().topLine = 10;
  pane.view.UpdateLayout();
  SendWheel(pane.view, delta);
  QCOMPARE(pane.buffer().topLine, want);
  // The wheel over the scroll bar is the same message.
  QWheelEvent wheel(QPointF(2, 2), QPointF(2, 2), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(pane.view.verticalScrollBar(), &wheel);
  QCOMPARE(pane.buffer().topLine, want + (want - 10));
}

// --- Caret and status. ---

void ViewTest::statusTexts() {
  RecordedStatus status;
  SinglePane pane(NumberedLines(50, "a line of some text "), QSize(800, 440));
  pane.buffer().topLine = 2;
  pane.view.UpdateLayout();
  // (80, 44) is line 2 + 2, column 10.
  pane.view.OnLButtonDown(Qt::NoModifier, QPoint(80, 44));
  pane.view.OnLButtonUp(Qt::NoModifier, QPoint(80, 44));
  QCOMPARE(pane.view.curLine, 4);
  QCOMPARE(pane.view.curColumn, 10);
  pane.view.UpdateCaretStatus();
  QCOMPARE(status.texts[1], QStringLiteral("Ln 5, Col 11"));
  QCOMPARE(status.texts[2], QStringLiteral("INS"));
  QCOMPARE(pane.view.CaretPoint(), QPoint(80, 44));
  // A double-byte character advances the column by 2.
  Fill(pane.buffer(), Jis(16, 1) + Jis(16, 2) + "x");
  pane.view.OnLButtonDown(Qt::NoModifier, QPoint(32, 0));
  pane.view.UpdateCaretStatus();
  QCOMPARE(status.texts[1], QStringLiteral("Ln 1, Col 5"));
}

void ViewTest::insertModeStatus() {
  RecordedStatus status;
  SinglePane pane("text", QSize(400, 220));
  pane.view.activateWindow();
  pane.view.setFocus();
  QVERIFY(QTest::qWaitForWindowActive(&pane.view));
  QTRY_COMPARE(QApplication::focusWidget(), &pane.view);
  QCOMPARE(status.texts[2], QStringLiteral("INS"));
  PostKey(&pane.view, 282, 1);  // Insert
  QCOMPARE(pane.buffer().insertMode, 0u);
  QCOMPARE(status.texts[2], QStringLiteral("OVL"));
  PostKey(&pane.view, 282, 1);
  QCOMPARE(status.texts[2], QStringLiteral("INS"));
  PostKey(&pane.view, 276, 1);  // End
  QCOMPARE(status.texts[1], QStringLiteral("Ln 1, Col 5"));
  QVERIFY(pane.view.CaretShown());
  QCOMPARE(pane.view.CaretPoint(), QPoint(32, 0));
}

// The caret bar inverts the pixels under it, as the system caret does, so
// that it also shows on a selected (black) cell: after a drag backwards the
// caret stands on the first selected character.
void ViewTest::caretShowsOnSelectedCell() {
  TinyFonts fonts;
  SinglePane pane("abcdefgh", QSize(400, 220));
  pane.view.activateWindow();
  pane.view.setFocus();
  QVERIFY(QTest::qWaitForWindowActive(&pane.view));
  QTRY_COMPARE(QApplication::focusWidget(), &pane.view);
  pane.view.OnLButtonDown(Qt::NoModifier, QPoint(6 * 8, 5));
  pane.view.OnMouseMove(Qt::NoModifier, QPoint(2 * 8, 5));
  pane.view.OnLButtonUp(Qt::NoModifier, QPoint(2 * 8, 5));
  QCOMPARE(pane.view.curColumn, 2);
  QVERIFY(pane.view.CaretShown());
  // The pixels under the caret bar, and how many of them are black.
  auto checkInverted = [&pane](int* black) {
    QApplication::processEvents();
    const QImage window = pane.view.WindowImage();
    const QImage screen = pane.view.viewport()->grab().toImage();
    const QRect caret(pane.view.CaretPoint(), QSize(2, 16));
    *black = 0;
    for (int y = caret.top(); y <= caret.bottom(); ++y) {
      for (int x = caret.left(); x <= caret.right(); ++x) {
        const QRgb under = window.pixel(x, y) & 0xFFFFFF;
        if (under == 0) ++*black;
        QCOMPARE(screen.pixel(x, y) & 0xFFFFFF, ~under & 0xFFFFFF);
      }
    }
  };
  int black = 0;
  checkInverted(&black);
  QCOMPARE(pane.view.CaretPoint(), QPoint(16, 0));
  QVERIFY(black > 16);  // the cell is selected: black paper
  // Without a selection the bar is black where the cell is white.
  pane.view.OnLButtonDown(Qt::NoModifier, QPoint(7 * 8, 5));
  pane.view.OnLButtonUp(Qt::NoModifier, QPoint(7 * 8, 5));
  checkInverted(&black);
  QCOMPARE(pane.view.CaretPoint(), QPoint(56, 0));
  QCOMPARE(pane.buffer().hasSelection, 0u);
  QVERIFY(black < 32);  // some white paper, shown black under the bar
}

// The caret bar blinks with the desktop's cursor flash time, and not at all
// when the desktop turns blinking off (flash time 0).
void ViewTest::caretBlinksAsTheDesktopSays() {
  const int saved = QApplication::cursorFlashTime();
  for (const int flash : {0, 200}) {
    QApplication::setCursorFlashTime(flash);
    SinglePane pane("text", QSize(400, 220));
    pane.view.activateWindow();
    pane.view.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&pane.view));
    QTRY_COMPARE(QApplication::focusWidget(), &pane.view);
    // The bar at (0, 0) over white paper is black while it shows.
    int shown = 0;
    int hidden = 0;
    for (int i = 0; i < 12; ++i) {
      QTest::qWait(50);
      const QRgb pixel = pane.view.viewport()->grab().toImage().pixel(0, 8) & 0xFFFFFF;
      ++(pixel == 0 ? shown : hidden);
    }
    QVERIFY2(shown > 0, qPrintable(QString::number(flash)));
    if (flash == 0) {
      QCOMPARE(hidden, 0);
    } else {
      QVERIFY(hidden > 0);
    }
  }
  QApplication::setCursorFlashTime(saved);
}

// --- Mouse. ---

void ViewTest::clickAsksBufferForPoint() {
  SinglePane pane(NumberedLines(40, "0123456789012345678901234567890 "), QSize(800, 440));
  pane.buffer().topLine = 10;
  pane.view.UpdateLayout();
  const CaretPair pos = pane.view.PointToPosition(QPoint(100, 50));
  QCOMPARE(pos.line, 12);
  QCOMPARE(pos.column, 12);
  pane.view.OnLButtonDown(Qt::NoModifier, QPoint(100, 50));
  QCOMPARE(pane.view.curLine, 12);
  QCOMPARE(pane.view.curColumn, 12);
  QCOMPARE(pane.buffer().caretLine, 12);
  QCOMPARE(pane.view.tracking, 1);
  QCOMPARE(pane.view.anchorLine, 12);
  QCOMPARE(pane.view.anchorColumn, 12);
  // Points before the origin are before it, truncated toward zero.
  QCOMPARE(pane.view.PointToPosition(QPoint(-7, -21)).line, 10);
  QCOMPARE(pane.view.PointToPosition(QPoint(-7, -21)).column, 0);
  QCOMPARE(pane.view.PointToPosition(QPoint(-9, -23)).line, 9);
  QCOMPARE(pane.view.PointToPosition(QPoint(-9, -23)).column, -1);
}

void ViewTest::clickInDoubleByteCharacter() {
  SinglePane pane(Jis(16, 1) + Jis(16, 2) + Jis(16, 3), QSize(400, 220));
  pane.view.OnLButtonDown(Qt::NoModifier, QPoint(3 * 8 + 2, 5));  // column 3
  QVERIFY(pane.view.curColumn == 2 || pane.view.curColumn == 4);
  QCOMPARE(pane.buffer().caretColumn, pane.view.curColumn);
}

void ViewTest::dragSelection() {
  SinglePane pane(NumberedLines(10, "abcdefghij "), QSize(400, 220));
  CTextBuffer& b = pane.buffer();
  // A drag that ends where it started makes no selection.
  pane.view.OnLButtonDown(Qt::NoModifier, QPoint(16, 30));
  pane.view.OnMouseMove(Qt::NoModifier, QPoint(40, 30));
  QCOMPARE(b.hasSelection, 1u);
  pane.view.OnMouseMove(Qt::NoModifier, QPoint(17, 31));
  pane.view.OnLButtonUp(Qt::NoModifier, QPoint(17, 31));
  QCOMPARE(b.hasSelection, 0u);
  QCOMPARE(pane.view.tracking, 0);
  // Backwards over two lines: the buffer orders the ends.
  pane.view.OnLButtonDown(Qt::NoModifier, QPoint(40, 60));  // line 2, column 5
  pane.view.OnMouseMove(Qt::NoModifier, QPoint(8, 10));     // line 0, column 1
  pane.view.OnLButtonUp(Qt::NoModifier, QPoint(8, 10));
  QCOMPARE(b.hasSelection, 1u);
  QCOMPARE(b.selStartLine, 0);
  QCOMPARE(b.selStartColumn, 1);
  QCOMPARE(b.selEndLine, 2);
  QCOMPARE(b.selEndColumn, 5);
  QCOMPARE(pane.view.curLine, 0);
  // A move without a held button does nothing.
  pane.view.OnMouseMove(Qt::NoModifier, QPoint(80, 100));
  QCOMPARE(pane.view.curLine, 0);
  QCOMPARE(b.selEndLine, 2);
}

void ViewTest::dragAboveThePane() {
  SinglePane pane(NumberedLines(60, "abcdefghij "), QSize(400, 220));
  pane.buffer().topLine = 20;
  pane.view.UpdateLayout();
  pane.view.OnLButtonDown(Qt::NoModifier, QPoint(16, 50));  // line 22
  pane.view.OnMouseMove(Qt::NoModifier, QPoint(16, -10));   // still the top line
  QCOMPARE(pane.view.curLine, 20);
  QCOMPARE(pane.buffer().topLine, 20);
  pane.view.OnMouseMove(Qt::NoModifier, QPoint(16, -30));  // the line before it
  QCOMPARE(pane.view.curLine, 19);
  QCOMPARE(pane.buffer().topLine, 19);
  QCOMPARE(pane.buffer().selStartLine, 19);
  QCOMPARE(pane.buffer().selEndLine, 22);
  pane.view.OnLButtonUp(Qt::NoModifier, QPoint(16, -30));
  // At the top of the text there is nowhere to scroll.
  pane.buffer().topLine = 0;
  pane.view.UpdateLayout();
  pane.view.OnLButtonDown(Qt::NoModifier, QPoint(16, 5));
  pane.view.OnMouseMove(Qt::NoModifier, QPoint(16, -30));
  QCOMPARE(pane.buffer().topLine, 0);
  QCOMPARE(pane.view.curLine, 0);
}

void ViewTest::mouseEventsThroughQt() {
  SinglePane pane(NumberedLines(10, "abcdefghij "), QSize(400, 220));
  QWidget* viewport = pane.view.viewport();
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(8, 5));
  QCOMPARE(pane.view.tracking, 1);
  QMouseEvent move(QEvent::MouseMove, QPointF(40, 27), viewport->mapToGlobal(QPointF(40, 27)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(40, 27));
  QCOMPARE(pane.view.tracking, 0);
  QCOMPARE(pane.buffer().hasSelection, 1u);
  QCOMPARE(pane.buffer().selStartColumn, 1);
  QCOMPARE(pane.buffer().selEndLine, 1);
  QCOMPARE(pane.buffer().selEndColumn, 5);
}

// --- Select All. ---

void ViewTest::selectAllOnEmptyText() {
  SinglePane pane("", QSize(400, 220));
  pane.view.OnCmdMsg(command::kSelectAll, nullptr);
  QCOMPARE(pane.buffer().hasSelection, 0u);
  QCOMPARE(pane.view.curLine, 0);
  QCOMPARE(pane.view.curColumn, 0);
  QVERIFY(!pane.doc.modified);
}

void ViewTest::selectAllSelectsEverything() {
  SinglePane pane(NumberedLines(40), QSize(400, 220));
  CCmdUI ui;
  QVERIFY(pane.view.OnCmdMsg(command::kSelectAll, &ui));
  QVERIFY(ui.enabled);
  pane.view.OnCmdMsg(command::kSelectAll, nullptr);
  CTextBuffer& b = pane.buffer();
  QCOMPARE(b.hasSelection, 1u);
  QCOMPARE(b.selStartLine, 0);
  QCOMPARE(b.selStartColumn, 0);
  QCOMPARE(b.selEndLine, 39);
  QCOMPARE(b.selEndColumn, 7);
  QCOMPARE(pane.view.curLine, 39);
  QCOMPARE(b.topLine, 30);  // the caret is scrolled into view
  QVERIFY(!pane.doc.modified);
}

// --- Two panes. ---

void ViewTest::mirroringKeys_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("bilingual");
  QTest::addColumn<int>("wantLowerLine");
  QTest::addColumn<int>("wantLowerColumn");
  // Both carets start at line 3, column 2.
  QTest::newRow("down") << 281 << 1 << 4 << 2;
  QTest::newRow("up") << 279 << 1 << 2 << 2;
  QTest::newRow("page down") << 275 << 1 << 12 << 2;
  QTest::newRow("end of text") << 1044 << 1 << 29 << 6;
  QTest::newRow("start of text") << 1045 << 1 << 0 << 0;
  QTest::newRow("right is not mirrored") << 280 << 1 << 3 << 2;
  QTest::newRow("typing is not mirrored") << int('x') << 1 << 3 << 2;
  QTest::newRow("not bilingual") << 281 << 0 << 3 << 2;
}

void ViewTest::mirroringKeys() {
  QFETCH(int, code);
  QFETCH(int, bilingual);
  QFETCH(int, wantLowerLine);
  QFETCH(int, wantLowerColumn);
  TwoPanes panes(NumberedLines(30), NumberedLines(30, "row "), QSize(400, 220), bilingual);
  QCOMPARE(panes.upper->GetPaneRow(), 0);
  QCOMPARE(panes.lower->GetPaneRow(), 1);
  QCOMPARE(panes.upper->GetOtherPane(1), panes.lower);
  // Place both carets without mirroring.
  for (CTavoView* view : {panes.upper, panes.lower}) {
    const int saved = view->Buffer()->bilingual;
    view->Buffer()->bilingual = 0;
    view->OnLButtonDown(Qt::NoModifier, QPoint(16, 3 * 22 + 2));
    view->OnLButtonUp(Qt::NoModifier, QPoint(16, 3 * 22 + 2));
    view->Buffer()->bilingual = saved;
  }
  PostKey(panes.upper, code, 1);
  QCOMPARE(panes.lower->curLine, wantLowerLine);
  QCOMPARE(panes.lower->curColumn, wantLowerColumn);
  QCOMPARE(panes.doc.buffers[1].caretLine, wantLowerLine);
  QCOMPARE(panes.lower->tracking, 0);
  QCOMPARE(mirroring, 0);
}

void ViewTest::mirroringClick() {
  TwoPanes panes(NumberedLines(5), NumberedLines(20, "row "), QSize(400, 220), 1);
  // A click on line 7 of the lower pane: the upper pane has only 5 lines.
  panes.lower->OnLButtonDown(Qt::NoModifier, QPoint(24, 7 * 22 + 3));
  QCOMPARE(panes.lower->curLine, 7);
  QCOMPARE(panes.lower->curColumn, 3);
  QCOMPARE(panes.upper->curLine, 4);
  QCOMPARE(panes.lower->tracking, 1);
  QCOMPARE(panes.upper->tracking, 0);
  panes.lower->OnLButtonUp(Qt::NoModifier, QPoint(24, 7 * 22 + 3));
  // From the upper pane, line 3 column 3 puts the lower caret there too.
  panes.upper->OnLButtonDown(Qt::NoModifier, QPoint(24, 3 * 22));
  QCOMPARE(panes.lower->curLine, 3);
  QCOMPARE(panes.lower->curColumn, 3);
  QCOMPARE(panes.lower->tracking, 0);
  QCOMPARE(mirroring, 0);
}

// A forwarded placement is a (line, column) pair, not a point: it acts also
// during a run, goes no further and starts no selection.
void ViewTest::mirroredCaretIsAPair() {
  TwoPanes panes(NumberedLines(20), NumberedLines(20, "row "), QSize(400, 220), 1);
  panes.doc.running = true;
  panes.upper->TakeMirroredCaret(Qt::NoModifier, {7, 3});
  QCOMPARE(panes.upper->curLine, 7);
  QCOMPARE(panes.upper->curColumn, 3);
  QCOMPARE(panes.upper->tracking, 0);
  QCOMPARE(panes.lower->curLine, 0);
  QCOMPARE(mirroring, 0);
  // The same pair as a click is a point: column 0 of line 0.
  panes.doc.running = false;
  panes.upper->OnLButtonDown(Qt::NoModifier, QPoint(7, 3));
  panes.upper->OnLButtonUp(Qt::NoModifier, QPoint(7, 3));
  QCOMPARE(panes.upper->curLine, 0);
  QCOMPARE(panes.upper->curColumn, 0);
  QCOMPARE(panes.lower->curLine, 0);
}

// A double click in a translated line selects the aligned stretch under it
// and selects its counterpart in the other pane; outside any stretch, or with
// one pane, it selects nothing.
void ViewTest::doubleClickShowsTheCounterpart() {
  TwoPanes panes("l0\r\n0123456789abcdef", "t0\r\nABCDEFGHIJKLMNOP", QSize(400, 220), 1);
  const unit units[] = {{2, 4, 0, 6, 10, 2}, {-1, 0, 0, 0, 0, 0}};
  for (int side = 0; side < 2; ++side) {
    panes.doc.buffers[side].MoveCaretTo(nullptr, 1, 0);
    panes.doc.buffers[side].SetRecords(units, side);
  }
  auto doubleClick = [](CTavoView* pane, int line, int column) {
    const QPoint point(column * kCellWidth + 2, line * kCellHeight + 3);
    pane->OnLButtonDown(Qt::NoModifier, point);
    pane->OnLButtonUp(Qt::NoModifier, point);
    pane->OnLButtonDblClk();
  };
  struct Selection {
    unsigned has;
    int start, end;
  };
  auto selection = [](const CTextBuffer& b) {
    return Selection{b.hasSelection, b.selStartColumn, b.selEndColumn};
  };
  CTextBuffer& source = panes.doc.buffers[0];
  CTextBuffer& target = panes.doc.buffers[1];

  doubleClick(panes.lower, 1, 3);  // inside the target stretch 0..6
  QCOMPARE(selection(target).has, 1u);
  QCOMPARE(selection(target).start, 0);
  QCOMPARE(selection(target).end, 6);
  QCOMPARE(panes.lower->curColumn, 6);
  QCOMPARE(selection(source).has, 1u);
  QCOMPARE(selection(source).start, 2);
  QCOMPARE(selection(source).end, 6);

  doubleClick(panes.upper, 1, 5);  // inside the source stretch 2..6
  QCOMPARE(selection(source).start, 2);
  QCOMPARE(selection(source).end, 6);
  QCOMPARE(selection(target).has, 1u);
  QCOMPARE(selection(target).start, 0);
  QCOMPARE(selection(target).end, 6);

  doubleClick(panes.upper, 1, 8);  // no stretch there
  QCOMPARE(selection(source).has, 0u);

  panes.doc.SetBilingual(0);
  doubleClick(panes.lower, 1, 3);
  QCOMPARE(selection(target).has, 0u);
}

void ViewTest::translationRunIgnoresClicksAndUnforcedKeys() {
  TwoPanes panes(NumberedLines(10), NumberedLines(10), QSize(400, 220), 1);
  panes.doc.running = true;
  panes.upper->OnLButtonDown(Qt::NoModifier, QPoint(24, 4 * 22));
  QCOMPARE(panes.upper->curLine, 0);
  QCOMPARE(panes.upper->tracking, 0);
  PostKey(panes.upper, 281, 0);
  QCOMPARE(panes.upper->curLine, 0);
  QCOMPARE(panes.doc.buffers[0].caretLine, 0);
  PostKey(panes.upper, 'x', 0);
  QCOMPARE(std::string(panes.doc.buffers[0].LineText(0)), std::string("line 0"));
  // Forced keys still act, and mirror.
  PostKey(panes.upper, 281, 1);
  QCOMPARE(panes.upper->curLine, 1);
  QCOMPARE(panes.lower->curLine, 1);
  // Clear All is disabled and does nothing if it arrives anyway.
  CCmdUI ui;
  panes.upper->OnCmdMsg(command::kClearAll, &ui);
  QVERIFY(!ui.enabled);
  panes.upper->OnCmdMsg(command::kClearAll, nullptr);
  QCOMPARE(panes.doc.buffers[0].LineCount(), 10);
}

// Two panes in bilingual display whose line 0 has one record: source
// bytes 2..4 translate to target bytes 1..3.
struct RecordedPanes : TwoPanes {
  RecordedPanes() : TwoPanes("abcdefgh\nsecond", "UVWXYZ\nother", QSize(400, 220), 1) {
    const unit units[] = {{2, 2, 1, 2, 1, 2}, {-1, 0, 0, 0, 0, 0}};
    doc.buffers[0].SetRecords(units, 0);
    doc.buffers[1].SetRecords(units, 1);
  }
};

void ViewTest::counterpartHighlight() {
  TinyFonts fonts;
  QVERIFY(fonts.loaded());
  RecordedPanes panes;
  QApplication::processEvents();
  panes.upper->OnLButtonDown(Qt::NoModifier, QPoint(2 * 8, 5));
  panes.upper->OnMouseMove(Qt::NoModifier, QPoint(4 * 8, 5));
  panes.upper->OnLButtonUp(Qt::NoModifier, QPoint(4 * 8, 5));
  CTextBuffer& lower = panes.doc.buffers[1];
  QCOMPARE(lower.hasSelection, 1u);
  QCOMPARE(lower.selStartLine, 0);
  QCOMPARE(lower.selStartColumn, 1);
  QCOMPARE(lower.selEndColumn, 3);
  // The counterpart shows as selected cells (black paper) on the band.
  const QImage& image = panes.lower->WindowImage();
  QCOMPARE(image.pixel(1 * 8 + 1, 1) & 0xFFFFFF, 0x000000u);
  QCOMPARE(image.pixel(2 * 8 + 7, 20) & 0xFFFFFF, 0x000000u);
  QCOMPARE(image.pixel(4 * 8 + 1, 1) & 0xFFFFFF, 0xC8C8C8u);
  // A stretch without a record gives no counterpart selection.
  panes.upper->OnLButtonDown(Qt::NoModifier, QPoint(0, 5));
  panes.upper->OnMouseMove(Qt::NoModifier, QPoint(5 * 8, 5));
  panes.upper->OnLButtonUp(Qt::NoModifier, QPoint(5 * 8, 5));
  QCOMPARE(lower.hasSelection, 0u);
}

// In bilingual display the lower pane shows the counterpart of a selected
// stretch; an undo that gives the selection back shows it again at once,
// with the lower caret on the same line, and a redo that takes it away
// leaves no highlight there.
void ViewTest::counterpartFollowsUndoAndRedo() {
  TinyFonts fonts;
  QVERIFY(fonts.loaded());
  RecordedPanes panes;
  CTextBuffer& lower = panes.doc.buffers[1];
  Select(*panes.upper, 0, 2, 0, 4);
  QCOMPARE(lower.hasSelection, 1u);
  panes.upper->OnEditorKey(283, 0);  // Delete takes the selected stretch
  PlaceCaret(*panes.upper, 1, 2);    // and a click elsewhere the highlight
  QCOMPARE(lower.hasSelection, 0u);
  QCOMPARE(lower.caretLine, 1);

  panes.upper->OnCmdMsg(command::kEditUndo, nullptr);  // the Delete
  QCOMPARE(BufferText(panes.doc.buffers[0]), std::string("abcdefgh\nsecond"));
  QCOMPARE(lower.caretLine, 0);
  QCOMPARE(lower.hasSelection, 1u);
  QCOMPARE(lower.selStartColumn, 1);
  QCOMPARE(lower.selEndColumn, 3);
  QApplication::processEvents();
  const QImage& image = panes.lower->WindowImage();
  QCOMPARE(image.pixel(1 * 8 + 1, 1) & 0xFFFFFF, 0x000000u);  // selected paper
  QCOMPARE(image.pixel(4 * 8 + 1, 1) & 0xFFFFFF, 0xC8C8C8u);  // the band's

  panes.upper->OnCmdMsg(command::kEditRedo, nullptr);
  QCOMPARE(lower.caretLine, 0);
  QCOMPARE(lower.hasSelection, 0u);
}

// --- Keys and commands. ---

void ViewTest::keysDoNotReachThePane() {
  SinglePane pane("abc", QSize(400, 220));
  pane.view.setFocus();
  QTest::keyClick(&pane.view, Qt::Key_X);
  QTest::keyClick(pane.view.viewport(), Qt::Key_Down);
  QTest::keyClick(&pane.view, Qt::Key_PageDown);
  QCOMPARE(std::string(pane.buffer().LineText(0)), std::string("abc"));
  QCOMPARE(pane.buffer().caretLine, 0);
  QCOMPARE(pane.buffer().caretColumn, 0);
  QVERIFY(!pane.doc.modified);
  // The editor key event does reach it.
  PostKey(&pane.view, 'x', 1);
  QCOMPARE(std::string(pane.buffer().LineText(0)), std::string("xabc"));
  QVERIFY(pane.doc.modified);
}

// Tab is a key like any other for the pane: it never takes the focus to the
// other pane, which is hidden while the document is not bilingual.
void ViewTest::tabDoesNotMoveFocusToOtherPane() {
  TwoPanes panes("source", "target", QSize(400, 220), 0);
  panes.splitter.setSizes({440, 0});
  panes.upper->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), panes.upper);
  QTest::keyClick(panes.upper, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), panes.upper);
  QTest::keyClick(panes.upper, Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), panes.upper);
  QCOMPARE(panes.doc.activeRow, 0);
  QCOMPARE(std::string(panes.doc.buffers[0].LineText(0)), std::string("source"));
}

void ViewTest::clearAll() {
  TinyFonts fonts;
  SinglePane pane(NumberedLines(50), QSize(400, 220));
  pane.view.OnCmdMsg(command::kSelectAll, nullptr);
  QVERIFY(pane.buffer().topLine > 0);
  QApplication::processEvents();
  QVERIFY(pane.view.WindowImage().pixel(4, 1) == qRgb(0, 0, 0));  // selected paper
  CCmdUI ui;
  pane.view.OnCmdMsg(command::kClearAll, &ui);
  QVERIFY(ui.enabled);
  pane.view.OnCmdMsg(command::kClearAll, nullptr);
  QCOMPARE(pane.buffer().LineCount(), 1);
  QCOMPARE(pane.buffer().topLine, 0);
  QCOMPARE(pane.view.curLine, 0);
  QCOMPARE(pane.view.verticalScrollBar()->value(), 0);
  QVERIFY(pane.doc.modified);
  // The pane is repainted empty.
  QApplication::processEvents();
  const QImage picture = pane.view.WindowImage();
  for (int y = 0; y < picture.height(); y += 3) {
    for (int x = 0; x < picture.width(); x += 3)
      QCOMPARE(picture.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
  }
}

void ViewTest::insertIntoPane() {
  SinglePane pane("tail", QSize(400, 220));
  pane.view.InsertIntoPane("one\r\ntwo ");
  QCOMPARE(pane.buffer().LineCount(), 2);
  QCOMPARE(std::string(pane.buffer().LineText(1)), std::string("two tail"));
  QCOMPARE(pane.view.curLine, 1);
  QCOMPARE(pane.view.curColumn, 4);
  QVERIFY(pane.doc.modified);
}

void ViewTest::splitSentencesFromLowerPane() {
  // Two sentences end with the Japanese full stop.
  const std::string stop = Jis(1, 3);
  TwoPanes panes("A" + stop + "B" + stop, "target", QSize(400, 220), 0);
  panes.lower->OnCmdMsg(command::kSplitSentences, nullptr);
  QCOMPARE(panes.doc.buffers[0].LineCount(), 2);
  QCOMPARE(panes.doc.buffers[1].LineCount(), 1);
  QCOMPARE(panes.upper->curLine, 0);
  QVERIFY(panes.doc.modified);
}

// --- The painted picture. ---

void ViewTest::paintedPictureMatchesBuffer() {
  TinyFonts fonts;
  QVERIFY(fonts.loaded());
  // ASCII, Japanese and GBK characters, a selection over two lines, and the
  // grey band of the current line in bilingual display.
  const std::string gbk = "\xB0\xA1\xC4\xE3";
  SinglePane pane(
      "plain ASCII line\n" + Jis(16, 1) + Jis(4, 2) + " kana\n" + gbk + "\n" + NumberedLines(20),
      QSize(320, 176));
  CTextBuffer& b = pane.buffer();
  b.bilingual = 1;
  pane.view.OnLButtonDown(Qt::NoModifier, QPoint(3 * 8, 22 + 2));
  pane.view.OnMouseMove(Qt::NoModifier, QPoint(2 * 8, 2 * 22 + 2));
  pane.view.OnLButtonUp(Qt::NoModifier, QPoint(2 * 8, 2 * 22 + 2));
  pane.view.clearFocus();  // no caret bar on the picture
  pane.view.viewport()->update();
  QApplication::processEvents();
  const platform::ImageSurface reference = Reference(b, pane.view.ClientSize());
  QCOMPARE(Differences(pane.view.WindowImage(), reference), 0);
  // What reaches the screen is that picture.
  const QImage screen =
      pane.view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QCOMPARE(screen.size(), pane.view.ClientSize());
  QCOMPARE(Differences(screen, reference), 0);
  // And it shows what it should: line 0 column 0 is glyph 'p' of char8x16
  // in black ink on white, the selected line break of line 1 is black, the
  // band of the current line 2 is grey.
  platform::ImageSurface check = Reference(b, pane.view.ClientSize());
  QCOMPARE(test_fonts::ReadScreenCell(check, 0, 0, false, 0).glyph, int('p'));
  QCOMPARE(reference.Pixel(8 * 8 + 4, 22 + 1), 0u);
  QCOMPARE(reference.Pixel(200, 2 * 22 + 1), platform::RgbColour(200, 200, 200));
  QCOMPARE(reference.Pixel(200, 3 * 22 + 1), platform::RgbColour(255, 255, 255));
}

void ViewTest::scrolledPictureMatchesBuffer() {
  TinyFonts fonts;
  QVERIFY(fonts.loaded());
  SinglePane pane(NumberedLines(40, "scrolled text "), QSize(320, 176));
  pane.view.clearFocus();
  QApplication::processEvents();
  for (int i = 0; i < 3; ++i) pane.view.OnScroll(Qt::Vertical, ScrollRequest::kLineDown);
  pane.view.OnScroll(Qt::Horizontal, ScrollRequest::kLineDown);
  QApplication::processEvents();
  QCOMPARE(pane.buffer().topLine, 3);
  QCOMPARE(pane.buffer().leftColumn, 1);
  QCOMPARE(Differences(pane.view.WindowImage(), Reference(pane.buffer(), pane.view.ClientSize())),
           0);
  // Back and forth past the picture's own height, with the pixels moved by
  // whole pages and single lines both ways.
  for (ScrollRequest request :
       {ScrollRequest::kPageDown, ScrollRequest::kLineUp, ScrollRequest::kPageDown,
        ScrollRequest::kPageUp, ScrollRequest::kLineDown}) {
    pane.view.OnScroll(Qt::Vertical, request);
    QApplication::processEvents();
    QCOMPARE(Differences(pane.view.WindowImage(), Reference(pane.buffer(), pane.view.ClientSize())),
             0);
  }
  pane.view.OnScroll(Qt::Horizontal, ScrollRequest::kLineUp);
  QApplication::processEvents();
  QCOMPARE(pane.buffer().leftColumn, 0);
  QCOMPARE(pane.buffer().topLine, 10);
  const QImage screen =
      pane.view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QCOMPARE(Differences(screen, Reference(pane.buffer(), pane.view.ClientSize())), 0);
}

void ViewTest::keyRedrawsChangedCells() {
  TinyFonts fonts;
  QVERIFY(fonts.loaded());
  SinglePane pane(NumberedLines(5, "typed "), QSize(320, 176));
  QApplication::processEvents();
  for (int code : {int('A'), int('B'), 281, 13, int('C'), 8, 283, 1305})
    PostKey(&pane.view, code, 1);
  QApplication::processEvents();
  QCOMPARE(Differences(pane.view.WindowImage(), Reference(pane.buffer(), pane.view.ClientSize())),
           0);
}

// Splitting first joins the lines and draws the joined text on line 0, then
// asks for the lines below and then the whole pane again: the whole pane
// must be painted anew, not only the part asked for first.
void ViewTest::splitSentencesRedrawsTheLinesItJoined() {
  TinyFonts fonts;
  QVERIFY(fonts.loaded());
  const std::string stop = Jis(1, 3);
  SinglePane pane("AB\nC" + stop + "DEF\nG" + stop, QSize(320, 176));
  pane.view.clearFocus();
  QApplication::processEvents();
  pane.view.OnCmdMsg(command::kSplitSentences, nullptr);
  QApplication::processEvents();
  QCOMPARE(pane.buffer().LineCount(), 2);
  QCOMPARE(Differences(pane.view.WindowImage(), Reference(pane.buffer(), pane.view.ClientSize())),
           0);
}

// The selection's cells ask for their repaint first; deleting the line then
// asks for everything below it, which overlaps them.
void ViewTest::deletingASelectedLineRedrawsTheLinesBelow() {
  TinyFonts fonts;
  QVERIFY(fonts.loaded());
  SinglePane pane("first line\nsecond line\nthird line", QSize(320, 176));
  pane.view.clearFocus();
  QApplication::processEvents();
  for (int code : {1044, 279, 279, 276, 789, 1305}) PostKey(&pane.view, code, 1);
  QApplication::processEvents();
  QCOMPARE(pane.buffer().LineCount(), 2);
  QCOMPARE(pane.buffer().LineText(0), std::string("second line"));
  QCOMPARE(Differences(pane.view.WindowImage(), Reference(pane.buffer(), pane.view.ClientSize())),
           0);
}

QTEST_MAIN(ViewTest)
#include "view_test.moc"
