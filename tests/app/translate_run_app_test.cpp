// Translate > Start and Stop in the program: the run through the real child
// frame and panes on the offscreen platform, with a fake engine that can be
// fast, slow, silent or held inside a call for as long as the test wants.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/tavo_app.h"
#include "document/tavo_doc.h"
#include "document/translate_settings.h"
#include "glyphs/glyph_fonts.h"
#include "platform/message_box.h"
#include "tests/support/printers.h"
#include "textbuf/text_buffer.h"
#include "view/tavo_view.h"

namespace {

// The engine of the tests: "T:" and the source for a sentence, with one unit
// tying the source to the copy of it; "P:" and the source for a paragraph.
// A sentence "silent" gets no text at all. Call number `holdAt` (counted
// from 0) waits inside the engine until Release.
struct FakeEngine {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> sources;
  int holdAt = -1;
  bool released = false;
  int inside = -1;  // the call that is being held, or -1
  int delayMs = 0;  // every call takes this long

  void Enter(const char* source) {
    std::unique_lock lock(mutex);
    const int call = static_cast<int>(sources.size());
    sources.emplace_back(source);
    if (call == holdAt) {
      inside = call;
      changed.notify_all();
      changed.wait(lock, [&] { return released; });
      inside = -1;
    }
    lock.unlock();
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  }
  void Release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  // Waits, with the event loop running (the next piece starts only when the
  // last one's message has been handled), until call `call` is held.
  bool WaitInside(int call) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
      {
        std::lock_guard lock(mutex);
        if (inside == call) return true;
      }
      QTest::qWait(2);
    }
    return false;
  }
  std::vector<std::string> Sources() {
    std::lock_guard lock(mutex);
    return sources;
  }
};
FakeEngine* fake = nullptr;

int32_t FakeTranslate(const char* source, char* output, int32_t size, unit** units) {
  fake->Enter(source);
  *units = nullptr;
  if (std::strcmp(source, "silent") == 0) return 0;
  std::snprintf(output, static_cast<std::size_t>(size), "T:%s", source);
  thread_local unit list[2];
  const auto n = static_cast<int32_t>(std::strlen(source));
  list[0] = {0, n, 2, n, 0, 0};
  list[1] = {-1, 0, 0, 0, 0, 0};
  if (n > 0) *units = list;
  return 0;
}

int32_t FakeTranslatePara(const char* source, char* output, int32_t size) {
  fake->Enter(source);
  std::snprintf(output, static_cast<std::size_t>(size), "P:%s", source);
  return 0;
}

std::vector<std::string> Lines(const CTextBuffer& buffer) {
  std::vector<std::string> lines;
  for (int i = 0; const char* text = buffer.LineText(i); ++i) lines.emplace_back(text);
  return lines;
}

using SpanList = std::vector<std::pair<int, int>>;

// The records of line `index`, as (start, length) of each.
SpanList Spans(const CTextBuffer& buffer, int index) {
  const TextLine* line = buffer.current;
  while (line->prev != nullptr) line = line->prev;
  for (int i = 0; i < index && line != nullptr; ++i) line = line->next;
  SpanList spans;
  if (line == nullptr || line->records == nullptr) return spans;
  for (const AlignRecord* r = line->records; r->start != -1; ++r)
    spans.emplace_back(r->start, r->length);
  return spans;
}

// Pixels darker than mid grey in a rectangle of a pane's picture: glyphs.
int InkIn(const QImage& image, QRect rect) {
  int ink = 0;
  rect &= image.rect();
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) ink += qGray(image.pixel(x, y)) < 100;
  }
  return ink;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Clicks `button` in every "Save changes" box that comes up.
class SaveAnswerer {
 public:
  explicit SaveAnswerer(QMessageBox::StandardButton button) {
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [this, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      texts << box->text();
      box->button(button)->click();
    });
    timer.start();
  }
  QStringList texts;

 private:
  QTimer timer;
};

}  // namespace

class TranslateRunAppTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void runThroughThePanes_data();
  void runThroughThePanes();
  void commandStatesDuringARun();
  void panesFollowTheRunWithinAFrame();
  void stopKeepsThePieceUnderWay();
  void stopAbandonsAPieceThatOutlivesTheWait();
  void paragraphChosenDuringASentenceRunEndsIt();
  void twoDocumentsTranslateAtOnce();
  void aFastRunEndsOnceAndItsLateMessagesDoNothing();
  void closingADocumentDuringARunKeepsTheTranslation();
  void exitDuringARunStopsFirst();

 private:
  // Starts the program on a document of `source`; the child frame shows it
  // at 800 x 500 pixels, not bilingual.
  CChildFrame* Open(const QString& name, const QByteArray& source);
  // Opens a document and starts its run through the menu's command; the
  // engine holds call `holdAt`. Null when the run did not get there.
  CChildFrame* StartHeld(const QString& name, const QByteArray& source, int holdAt) {
    CChildFrame* child = Open(name, source);
    if (child == nullptr) return nullptr;
    engine->holdAt = holdAt;
    if (!frame->OnCommand(command::kTranslateStart) || !engine->WaitInside(holdAt)) return nullptr;
    return child;
  }
  bool WaitForEnd(CChildFrame* child, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (child->TranslationRunning() && clock.elapsed() < ms) QTest::qWait(5);
    return !child->TranslationRunning();
  }

  QTemporaryDir dir;
  CTavoApp* app = nullptr;
  CMainFrame* frame = nullptr;
  std::unique_ptr<FakeEngine> engine;
  TranslationEngine savedEngine{};
};

void TranslateRunAppTest::initTestCase() {
  QStandardPaths::setTestModeEnabled(true);
  QVERIFY(dir.isValid());
  theFonts.LoadFontsFrom(TAVO_TEST_DATA_DIR);
  QCOMPARE(theFonts.status, 1);
  savedEngine = theTranslationEngine;
}

void TranslateRunAppTest::init() {
  translateDirection = kJapaneseToChinese;
  translateMode = kSentenceMode;
  translateStopWaitMs = 10000;
  engine = std::make_unique<FakeEngine>();
  fake = engine.get();
  theTranslationEngine = {&FakeTranslate, &FakeTranslatePara};
  app = new CTavoApp;
  frame = nullptr;
}

void TranslateRunAppTest::cleanup() {
  engine->Release();
  if (frame != nullptr) {
    for (QMdiSubWindow* window : frame->MdiArea()->subWindowList()) {
      auto* child = qobject_cast<CChildFrame*>(window);
      WaitForEnd(child);
      child->Document()->SetModifiedFlag(0);
    }
  }
  delete app;
  app = nullptr;
  // Workers that were abandoned may still be inside the engine: the engine
  // stays until none is.
  QTest::qWait(50);
  theTranslationEngine = savedEngine;
  fake = nullptr;
  engine.reset();
  QSettings(QString::fromLatin1(kSettingsOrganisation), QString::fromLatin1(kSettingsApplication))
      .clear();
}

CChildFrame* TranslateRunAppTest::Open(const QString& name, const QByteArray& source) {
  const QString file = dir.filePath(name);
  WriteFile(file, source);
  if (frame == nullptr) {
    if (app->InitInstance({file}) != 1) return nullptr;
    frame = app->MainFrame();
    frame->show();
    if (!QTest::qWaitForWindowExposed(frame)) return nullptr;
  } else if (app->OpenDocumentFile(file) == nullptr) {
    return nullptr;
  }
  CChildFrame* child = frame->ActiveChildFrame();
  child->showNormal();
  child->resize(800, 500);
  QApplication::processEvents();
  return child;
}

// The edge cases of a run, each from Translate > Start to its end. The
// lower pane held "old" before; every row also turns bilingual display on.
void TranslateRunAppTest::runThroughThePanes_data() {
  QTest::addColumn<QByteArray>("source");
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("direction");
  QTest::addColumn<bool>("select");  // line 1, columns 0 to 3, selected at Start
  QTest::addColumn<QStringList>("target");
  QTest::addColumn<int>("modeAfter");
  // Per target line, 1 when it and its source line carry the sentence's record.
  QTest::addColumn<QString>("records");

  QTest::newRow("three lines") << QByteArray("one\r\ntwo\r\nthree\r\n") << 0 << 0 << false
                               << QStringList{"T:one", "T:two", "T:three"} << 0 << "111";
  QTest::newRow("one empty line") << QByteArray("") << 0 << 0 << false << QStringList{"T:"} << 0
                                  << "0";
  QTest::newRow("silent engine gives an empty line, not stale text")
      << QByteArray("one\r\nsilent\r\nthree\r\n") << 0 << 0 << false
      << QStringList{"T:one", "", "T:three"} << 0 << "101";
  QTest::newRow("selection: one paragraph piece, mode becomes Paragraph")
      << QByteArray("one\r\ntwo\r\nthree\r\n") << 0 << 0 << true << QStringList{"P:two"} << 1
      << "0";
  QTest::newRow("paragraph mode without a selection: the whole text")
      << QByteArray("one\r\ntwo\r\nthree\r\n") << 1 << 0 << false
      << QStringList{"P:one", "two", "three"} << 1 << "000";
  QTest::newRow("Chinese to Japanese does nothing")
      << QByteArray("one\r\ntwo\r\n") << 0 << 1 << false << QStringList{"old"} << 0 << "0";
}

void TranslateRunAppTest::runThroughThePanes() {
  QFETCH(QByteArray, source);
  QFETCH(int, mode);
  QFETCH(int, direction);
  QFETCH(bool, select);
  QFETCH(QStringList, target);
  QFETCH(int, modeAfter);
  QFETCH(QString, records);

  CChildFrame* child = Open("case.jpn", source);
  QVERIFY(child != nullptr);
  CTavoDoc* doc = child->Document();
  CTavoView* upper = child->View(0);
  CTavoView* lower = child->View(1);
  doc->buffers[1].InsertText(nullptr, "old");
  upper->OnEditorKey(281, 1);  // the upper caret away from line 0
  QCOMPARE(doc->bilingual, 0);
  translateMode = mode;
  translateDirection = direction;
  if (select) {
    // A drag over line 1 from column 0 to column 3.
    upper->OnLButtonDown(Qt::NoModifier, QPoint(1, 22 + 5));
    upper->OnMouseMove(Qt::NoModifier, QPoint(3 * 8 + 1, 22 + 5));
    upper->OnLButtonUp(Qt::NoModifier, QPoint(3 * 8 + 1, 22 + 5));
    QVERIFY(doc->buffers[0].hasSelection);
  }

  QVERIFY(frame->OnCommand(command::kTranslateStart));
  QVERIFY(WaitForEnd(child));

  std::vector<std::string> expected;
  for (const QString& line : target) expected.push_back(line.toStdString());
  QCOMPARE(Lines(doc->buffers[1]), expected);
  QCOMPARE(translateMode, modeAfter);
  frame->UpdateCommandUI();
  QCOMPARE(frame->Action(command::kModeParagraph)->isChecked(), modeAfter == 1);
  QCOMPARE(frame->Action(command::kModeSentence)->isChecked(), modeAfter == 0);
  if (direction == kChineseToJapanese) {
    // Neither pane changed: no split, no bilingual display, no run.
    QCOMPARE(doc->bilingual, 0);
    QCOMPARE(child->splitter->sizes()[1], 0);
    QCOMPARE(upper->curLine, 1);
    return;
  }
  QCOMPARE(doc->bilingual, 1);
  QCOMPARE(doc->buffers[0].bilingual, 1);
  QCOMPARE(doc->buffers[1].bilingual, 1);
  QVERIFY(child->splitter->sizes()[1] > 100);
  QCOMPARE(frame->PaneText(0), QStringLiteral("Ready"));
  QVERIFY(doc->IsModified());

  for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
    const int n = static_cast<int>(expected[i].size()) - 2;
    const bool recorded = records[i] == QLatin1Char('1');
    const SpanList source = recorded ? SpanList{{0, n}} : SpanList{};
    const SpanList translation = recorded ? SpanList{{2, n}} : SpanList{};
    QCOMPARE(Spans(doc->buffers[0], i), source);
    QCOMPARE(Spans(doc->buffers[1], i), translation);
  }
  if (mode == kSentenceMode && !select) {
    // A sentence run ends with both panes on line 0, column 0.
    QCOMPARE(upper->curLine, 0);
    QCOMPARE(lower->curLine, 0);
    QCOMPARE(lower->curColumn, 0);
    QCOMPARE(doc->buffers[0].Caret(), (CaretPair{0, 0}));
  }
  if (select) QCOMPARE(doc->buffers[0].caretLine, 1);  // the carets stayed
  // The lower pane shows the translation: its first line has glyphs.
  QApplication::processEvents();
  const bool firstLineHasText = !expected.front().empty();
  QCOMPARE(InkIn(lower->WindowImage(), QRect(0, 0, 80, 22)) > 0, firstLineHasText);
  // What the panes show after the run, drawn a frame at a time, is what
  // drawing them afresh gives.
  for (CTavoView* pane : {upper, lower}) {
    const QImage shown = pane->WindowImage();
    pane->InvalidateAll(true);
    pane->RepaintNow();
    QCOMPARE(pane->WindowImage(), shown);
  }
}

// While a piece is under way: Start off and Stop on (menu and tool bar),
// Bilingual off and checked, Clear All and Paste off, clicks and unforced
// keys ignored, the status bar counts the lines and the upper pane's grey
// band is on the line being translated. Afterwards everything is back.
void TranslateRunAppTest::commandStatesDuringARun() {
  CChildFrame* child = Open("states.jpn", "one\r\ntwo\r\nthree\r\n");
  QVERIFY(child != nullptr);
  CTavoDoc* doc = child->Document();
  CTavoView* upper = child->View(0);
  CTavoView* lower = child->View(1);
  using namespace command;
  // Something to paste, so that Paste is on until the run starts.
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
  frame->UpdateCommandUI();
  QVERIFY(frame->Action(kTranslateStart)->isEnabled());
  QVERIFY(!frame->Action(kTranslateStop)->isEnabled());
  QVERIFY(frame->Action(kEditPaste)->isEnabled());

  engine->holdAt = 1;
  frame->Action(kTranslateStart)->trigger();
  QVERIFY(engine->WaitInside(1));
  QApplication::processEvents();
  for (int id : {kTranslateStart, kBilingual, kClearAll, kEditPaste}) {
    QVERIFY2(!frame->QueryCommand(id).enabled, qPrintable(QString::number(id)));
    QVERIFY2(!frame->Action(id)->isEnabled(), qPrintable(QString::number(id)));
  }
  QVERIFY(frame->Action(kTranslateStop)->isEnabled());
  QVERIFY(frame->toolBar->widgetForAction(frame->Action(kTranslateStop))->isEnabled());
  QVERIFY(!frame->toolBar->widgetForAction(frame->Action(kTranslateStart))->isEnabled());
  QVERIFY(frame->Action(kBilingual)->isChecked());
  // The progress and the panes follow within a frame.
  QTRY_COMPARE(frame->PaneText(0), QStringLiteral("Translating line 2 of 3"));
  // The line being translated stands on the grey band of the upper pane.
  QCOMPARE(upper->curLine, 1);
  const int x = upper->ClientSize().width() - 5;
  QTRY_COMPARE(upper->WindowImage().pixel(x, 22 + 1), qRgb(200, 200, 200));
  QCOMPARE(upper->WindowImage().pixel(x, 1), qRgb(255, 255, 255));
  // Clicks and unforced keys change nothing; Clear All does nothing either.
  lower->OnLButtonDown(Qt::NoModifier, QPoint(4, 2 * 22 + 4));
  QCOMPARE(lower->curLine, 1);
  upper->OnEditorKey(281, 0);
  QCOMPARE(upper->curLine, 1);
  // Keys from the input methods are forced: they act during the run.
  upper->OnEditorKey('z', 1);
  QCOMPARE(std::string(doc->buffers[0].LineText(1)), std::string("ztwo"));
  upper->OnEditorKey(8, 1);  // and Backspace takes it away again
  QCOMPARE(std::string(doc->buffers[0].LineText(1)), std::string("two"));
  QVERIFY(!frame->OnCommand(kClearAll));
  QCOMPARE(Lines(doc->buffers[1]), (std::vector<std::string>{"T:one", ""}));
  // Start once more is refused while the run goes on.
  QVERIFY(!frame->OnCommand(kTranslateStart));

  engine->Release();
  QVERIFY(WaitForEnd(child));
  QApplication::processEvents();
  QVERIFY(frame->Action(kTranslateStart)->isEnabled());
  QVERIFY(!frame->Action(kTranslateStop)->isEnabled());
  QVERIFY(frame->Action(kBilingual)->isEnabled());
  QVERIFY(frame->Action(kClearAll)->isEnabled());
  QVERIFY(frame->Action(kEditPaste)->isEnabled());
  QCOMPARE(frame->PaneText(0), QStringLiteral("Ready"));
  QCOMPARE(engine->Sources(), (std::vector<std::string>{"one", "two", "three"}));
  QGuiApplication::clipboard()->clear();
}

// A run far down a text: within a frame the panes have scrolled to the line
// under way, their scroll bars say so, and the caret status of the focused
// pane follows; at the end everything is back on line 0.
void TranslateRunAppTest::panesFollowTheRunWithinAFrame() {
  QByteArray source;
  for (int i = 0; i < 40; ++i) source += "l" + QByteArray::number(i) + "\r\n";
  CChildFrame* child = Open("far.jpn", source);
  QVERIFY(child != nullptr);
  CTavoView* upper = child->View(0);
  CTavoView* lower = child->View(1);
  frame->activateWindow();
  upper->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), upper);
  engine->holdAt = 30;
  QVERIFY(frame->OnCommand(command::kTranslateStart));
  QVERIFY(engine->WaitInside(30));
  for (CTavoView* pane : {upper, lower}) {
    QCOMPARE(pane->curLine, 30);
    QVERIFY(pane->VerticalInfo().position > 0);
    QTRY_COMPARE(pane->verticalScrollBar()->value(), pane->VerticalInfo().position);
  }
  QTRY_COMPARE(frame->PaneText(1), QStringLiteral("Ln 31, Col 1"));
  // What a frame shows in the middle of the run is what drawing the panes
  // afresh gives.
  QTest::qWait(40);
  for (CTavoView* pane : {upper, lower}) {
    const QImage shown = pane->WindowImage();
    pane->SetScreenPaced(false);
    pane->InvalidateAll(true);
    pane->RepaintNow();
    QCOMPARE(pane->WindowImage(), shown);
    pane->SetScreenPaced(true);
  }
  engine->Release();
  QVERIFY(WaitForEnd(child));
  QApplication::processEvents();
  for (CTavoView* pane : {upper, lower}) QCOMPARE(pane->verticalScrollBar()->value(), 0);
  QCOMPARE(frame->PaneText(1), QStringLiteral("Ln 1, Col 1"));
}

// Stop during a sentence run: it returns at once, the status bar says that
// the run is stopping, the piece under way is placed with its records, no
// further line starts and neither pane goes back to the first line.
void TranslateRunAppTest::stopKeepsThePieceUnderWay() {
  CChildFrame* child = StartHeld("stop.jpn", "one\r\ntwo\r\nthree\r\nfour\r\n", 1);
  QVERIFY(child != nullptr);
  CTavoDoc* doc = child->Document();
  QElapsedTimer clock;
  clock.start();
  QVERIFY(frame->OnCommand(command::kTranslateStop));
  QVERIFY(clock.elapsed() < 1000);
  QVERIFY(child->TranslationRunning());
  QCOMPARE(frame->PaneText(0), QStringLiteral("Stopping translation..."));
  // The program goes on while it waits: timers tick, the pane repaints.
  int ticks = 0;
  QTimer tick;
  connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  tick.start(5);
  QTest::qWait(100);
  QVERIFY(ticks > 5);
  engine->Release();
  QVERIFY(WaitForEnd(child));
  QCOMPARE(Lines(doc->buffers[1]), (std::vector<std::string>{"T:one", "T:two"}));
  QCOMPARE(Spans(doc->buffers[1], 1), (SpanList{{2, 3}}));
  QCOMPARE(Spans(doc->buffers[0], 1), (SpanList{{0, 3}}));
  QCOMPARE(child->View(0)->curLine, 1);
  QCOMPARE(doc->buffers[1].caretLine, 1);
  QCOMPARE(engine->Sources().size(), std::size_t(2));
  QCOMPARE(frame->PaneText(0), QStringLiteral("Ready"));
  QVERIFY(frame->Action(command::kTranslateStart)->isEnabled());
}

// An engine that does not return within the stop wait: the worker is given
// up on when the wait is over, while the program kept running; its late
// result is thrown away.
void TranslateRunAppTest::stopAbandonsAPieceThatOutlivesTheWait() {
  translateStopWaitMs = 300;
  CChildFrame* child = StartHeld("never.jpn", "one\r\ntwo\r\nthree\r\n", 1);
  QVERIFY(child != nullptr);
  CTavoDoc* doc = child->Document();
  QElapsedTimer clock;
  clock.start();
  QVERIFY(frame->OnCommand(command::kTranslateStop));
  QVERIFY(clock.elapsed() < 200);
  QVERIFY(child->TranslationRunning());
  QVERIFY(WaitForEnd(child, 5000));
  QVERIFY(clock.elapsed() >= 290);
  frame->UpdateCommandUI();
  QVERIFY(frame->Action(command::kTranslateStart)->isEnabled());
  QCOMPARE(frame->PaneText(0), QStringLiteral("Ready"));
  engine->Release();
  QTest::qWait(100);
  QCOMPARE(Lines(doc->buffers[1]), (std::vector<std::string>{"T:one", ""}));
  // A new run works.
  QVERIFY(frame->OnCommand(command::kTranslateStart));
  QVERIFY(WaitForEnd(child));
  QCOMPARE(Lines(doc->buffers[1]), (std::vector<std::string>{"T:one", "T:two", "T:three"}));
}

// Paragraph chosen while a sentence piece is under way: the run ends after
// that piece.
void TranslateRunAppTest::paragraphChosenDuringASentenceRunEndsIt() {
  CChildFrame* child = StartHeld("mode.jpn", "one\r\ntwo\r\nthree\r\n", 0);
  QVERIFY(child != nullptr);
  QVERIFY(frame->OnCommand(command::kModeParagraph));
  engine->Release();
  QVERIFY(WaitForEnd(child));
  QCOMPARE(Lines(child->Document()->buffers[1]), std::vector<std::string>{"T:one"});
  QCOMPARE(engine->Sources().size(), std::size_t(1));
}

// Two documents translate at the same time, each with its own worker, and
// the status bar follows the active one.
void TranslateRunAppTest::twoDocumentsTranslateAtOnce() {
  engine->delayMs = 20;
  CChildFrame* first = Open("first.jpn", "a\r\nb\r\nc\r\nd\r\n");
  QVERIFY(first != nullptr);
  QVERIFY(frame->OnCommand(command::kTranslateStart));
  CChildFrame* second = Open("second.jpn", "x\r\ny\r\nz\r\n");
  QVERIFY(second != nullptr && second != first);
  QCOMPARE(frame->ActiveChildFrame(), second);
  QVERIFY(frame->OnCommand(command::kTranslateStart));
  QVERIFY(first->TranslationRunning());
  QVERIFY(second->TranslationRunning());
  QVERIFY(frame->PaneText(0).endsWith(QStringLiteral(" of 3")));
  QVERIFY(WaitForEnd(first));
  QVERIFY(WaitForEnd(second));
  QCOMPARE(Lines(first->Document()->buffers[1]),
           (std::vector<std::string>{"T:a", "T:b", "T:c", "T:d"}));
  QCOMPARE(Lines(second->Document()->buffers[1]), (std::vector<std::string>{"T:x", "T:y", "T:z"}));
}

// Pieces that come back at once are placed without waiting for their
// messages; those messages, arriving after the run has ended, place
// nothing, end nothing again and repeat no message.
void TranslateRunAppTest::aFastRunEndsOnceAndItsLateMessagesDoNothing() {
  // A line holds 1024 bytes: "T:" and 1023 bytes are one too many.
  QByteArray source = QByteArray(1023, 'w') + "\r\n";
  for (int i = 0; i < 400; ++i) source += "s" + QByteArray::number(i) + "\r\n";
  CChildFrame* child = Open("fast.jpn", source);
  QVERIFY(child != nullptr);
  std::vector<std::string> messages;
  platform::SetMessageBoxHook(
      [&](std::string_view text, std::string_view) { messages.emplace_back(text); });
  int ends = 0;
  connect(child, &CChildFrame::runStateChanged, this, [&] {
    if (!child->TranslationRunning()) ++ends;
  });
  QVERIFY(frame->OnCommand(command::kTranslateStart));
  QVERIFY(WaitForEnd(child));
  QTest::qWait(100);  // the messages still on their way
  platform::SetMessageBoxHook({});
  QCOMPARE(ends, 1);
  QCOMPARE(messages.size(), std::size_t{1});
  QVERIFY(messages[0].find("did not fit") != std::string::npos);
  const std::vector<std::string> lines = Lines(child->Document()->buffers[1]);
  QCOMPARE(lines.size(), std::size_t{402});  // the long one takes two lines
  QCOMPARE(lines[0] + lines[1], "T:" + std::string(1023, 'w'));
  for (int i = 0; i < 400; ++i) QCOMPARE(lines[i + 2], "T:s" + std::to_string(i));
  QCOMPARE(child->Document()->buffers[1].Caret(), (CaretPair{0, 0}));
  QCOMPARE(engine->Sources().size(), std::size_t{401});
}

// Closing a document during a run waits for the piece under way without
// blocking, then asks to save as always: the saved target holds every piece
// that was placed.
void TranslateRunAppTest::closingADocumentDuringARunKeepsTheTranslation() {
  CChildFrame* child = StartHeld("close.jpn", "one\r\ntwo\r\nthree\r\n", 1);
  QVERIFY(child != nullptr);
  QPointer<CChildFrame> guard(child);
  QVERIFY(frame->OnCommand(command::kFileClose));
  QApplication::processEvents();
  QVERIFY(!guard.isNull());  // still open while the piece is under way
  QCOMPARE(frame->PaneText(0), QStringLiteral("Stopping translation..."));
  SaveAnswerer answer(QMessageBox::Yes);
  engine->Release();
  QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 10000);
  QCOMPARE(answer.texts, QStringList{QStringLiteral("Save changes to close.jpn?")});
  QCOMPARE(ReadFile(dir.filePath("close.chn")), QByteArray("T:one\r\nT:two\r\n"));
  QVERIFY(ReadFile(dir.filePath("close.map")).size() > 0);
}

// Exit during a run: the run stops first, then the program asks about the
// document and closes.
void TranslateRunAppTest::exitDuringARunStopsFirst() {
  QVERIFY(StartHeld("exit1.jpn", "one\r\ntwo\r\n", 0) != nullptr);
  QPointer<CMainFrame> main(frame);
  QVERIFY(!frame->close());  // not yet: the run ends first
  QVERIFY(main->isVisible());
  SaveAnswerer answer(QMessageBox::No);
  engine->Release();
  QTRY_VERIFY_WITH_TIMEOUT(!main->isVisible(), 10000);
  // Asked once, after the run had ended with the piece it had under way.
  QCOMPARE(answer.texts, QStringList{QStringLiteral("Save changes to exit1.jpn?")});
  QCOMPARE(engine->Sources(), std::vector<std::string>{"one"});
}

QTEST_MAIN(TranslateRunAppTest)
#include "translate_run_app_test.moc"
