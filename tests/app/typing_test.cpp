// Typing in the desktop program, on the offscreen platform: the real
// application, main frame and editor pane with the input methods' keyboard
// filter, the composition window and the poster, on the tables of the
// build's data tree.
#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <string>
#include <vector>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/tavo_app.h"
#include "coding/code_tables.h"
#include "document/tavo_doc.h"
#include "glyphs/glyph_fonts.h"
#include "input/composition_wnd.h"
#include "input/input_method.h"
#include "input/keyboard_filter.h"
#include "platform/image_surface.h"
#include "platform/machine_settings.h"
#include "textbuf/text_buffer.h"
#include "view/pane_document.h"
#include "view/tavo_view.h"

Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// What reached a widget after the application's filter: the editor key
// codes delivered to it and the key presses that were let through.
class Recorder : public QObject {
 public:
  explicit Recorder(QWidget* widget) : widget(widget) { widget->installEventFilter(this); }
  ~Recorder() override {
    if (widget != nullptr) widget->removeEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == CEditorKeyEvent::Type()) {
      codes.push_back(static_cast<CEditorKeyEvent*>(event)->code);
    } else if (event->type() == QEvent::KeyPress &&
               dynamic_cast<CDeliveredKeyEvent*>(event) == nullptr) {
      // The modifier keys that QTest presses around a key do not count.
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key < Qt::Key_Shift || key > Qt::Key_Alt) ++presses;
    }
    return false;
  }
  void Clear() {
    codes.clear();
    presses = 0;
  }
  std::vector<int> codes;
  int presses = 0;

 private:
  QPointer<QWidget> widget;
};

std::string Bytes(const std::vector<int>& codes) {
  std::string bytes;
  for (int c : codes) bytes += static_cast<char>(c);
  return bytes;
}

QString Hex(const std::string& bytes) {
  return QString::fromLatin1(QByteArray::fromStdString(bytes).toHex(' '));
}

// The two bytes of pinyin candidate `i` of `syllable` in the loaded table.
std::string PinyinCandidate(const char* syllable, int i) {
  for (int e = 0; e < theInputMethod.pinyinCount; ++e) {
    const SyllableEntry& entry = theInputMethod.pinyinIndex[e];
    if (std::string(entry.syllable) != syllable) continue;
    const std::uint8_t* at = theInputMethod.pinyinImage + entry.first + 2 * i;
    return std::string(reinterpret_cast<const char*>(at), 2);
  }
  return {};
}

}  // namespace

class TypingTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void keyMapping_data();
  void keyMapping();
  void consumedKeysStopShortcuts();
  void deliveriesReachTheFocusedPane();
  void deliveriesReachALineEdit();
  void compositionWindowShowsTheLine();
  void windowPlacementsAndDrag();
  void fullWidthMode();
  void systemInputCommit_data();
  void systemInputCommit();
  void systemInputLocale();
  void systemInputPreedit();
  void internalInputCommands();
  void tablesMissing();

 private:
  void Type(const QString& keys);
  QWidget* Focus() const { return QApplication::focusWidget(); }
  CTavoView* pane = nullptr;
  CTavoApp* app = nullptr;
  CMainFrame* frame = nullptr;
};

void TypingTest::initTestCase() {
  QStandardPaths::setTestModeEnabled(true);
  QSettings(QString::fromLatin1(kSettingsOrganisation), QString::fromLatin1(kSettingsApplication))
      .clear();
  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", TAVO_TEST_DATA_DIR);
  theCodeTables.LoadCodeTables();
  QCOMPARE(theCodeTables.loaded, 1);
  QCOMPARE(theFonts.LoadFontsFrom(TAVO_TEST_DATA_DIR), 1);
  // The installed tables; nothing is written back.
  QCOMPARE(theInputMethod.LoadTablesFrom(TAVO_TEST_DATA_DIR, ""), 1);
}

void TypingTest::init() {
  theInputMethod.status = 1;
  theInputMethod.method = kMethodAscii;
  theInputMethod.composing = 1;
  theInputMethod.codeLength = 0;
  theInputMethod.candidateState = 0;
  theInputMethod.keyboardLanguage = 0;
  theInputMethod.postLead = 0;
  theInputMethod.drawLead = 0;
  app = new CTavoApp;
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  frame->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(frame));
  pane = frame->ActiveView();
  QVERIFY(pane != nullptr);
  pane->setFocus();
  QTRY_COMPARE(Focus(), pane);
}

void TypingTest::cleanup() {
  for (QMdiSubWindow* window : frame->MdiArea()->subWindowList()) {
    qobject_cast<CChildFrame*>(window)->Document()->SetModifiedFlag(0);
  }
  delete app;
  app = nullptr;
  frame = nullptr;
  pane = nullptr;
  // The composition window went with the main window.
  QVERIFY(theInputMethod.window == nullptr);
}

// Types `keys` into the focus widget: "{Alt+F1}" style names for keys with
// modifiers, other characters as typed.
void TypingTest::Type(const QString& keys) {
  for (qsizetype i = 0; i < keys.size(); ++i) {
    if (keys[i] == QLatin1Char('{')) {
      const qsizetype end = keys.indexOf(QLatin1Char('}'), i);
      const QKeySequence sequence(keys.mid(i + 1, end - i - 1));
      const QKeyCombination combination = sequence[0];
      QTest::keyClick(Focus(), combination.key(), combination.keyboardModifiers());
      i = end;
    } else {
      QTest::keyClick(Focus(), keys[i].toLatin1());
    }
    // As the event loop does: the deliveries of a key come before the next key.
    QCoreApplication::sendPostedEvents();
  }
}

// Every mapped key reaches the input methods as its code; in ASCII each is
// passed on, delivered to the pane as an editor key and let through; the
// method keys are consumed whatever the method.
void TypingTest::keyMapping_data() {
  QTest::addColumn<Qt::Key>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("startMethod");
  QTest::addColumn<int>("delivered");  // the editor key delivered, 0 for none
  QTest::addColumn<bool>("consumed");
  QTest::addColumn<int>("methodAfter");

  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Qt::KeyboardModifiers alt = Qt::AltModifier;
  const int a = kMethodAscii;
  const int q = kMethodQuWei;
  struct Row {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    int start;
    int delivered;
    bool consumed;
    int after;
  };
  const Row rows[] = {
      {"Alt+F4 selects HanYin", Qt::Key_F4, alt, "", a, 0, true, kMethodHanYin},
      {"Alt+F1 selects QuWei", Qt::Key_F1, alt, "", a, 0, true, kMethodQuWei},
      {"Alt+F2 selects QuDian", Qt::Key_F2, alt, "", a, 0, true, kMethodQuDian},
      {"Alt+F3 selects PinYin", Qt::Key_F3, alt, "", a, 0, true, kMethodPinYin},
      {"Alt+F7 selects Roma", Qt::Key_F7, alt, "", a, 0, true, kMethodRoma},
      {"Alt+F10 selects ASCII", Qt::Key_F10, alt, "", q, 0, true, a},
      {"F10 alone is the system key 522", Qt::Key_F10, none, "", q, 0, true, a},
      {"Alt+Shift+F4 is still 516", Qt::Key_F4, alt | shift, "", a, 0, true, kMethodHanYin},
      {"Ctrl+Shift+Left 1046, Ctrl wins", Qt::Key_Left, ctrl | shift, "", a, 1046, false, a},
      {"Shift+Tab 794", Qt::Key_Backtab, shift, "", a, 794, false, a},
      {"Tab 9", Qt::Key_Tab, none, "\t", a, 9, false, a},
      {"Ctrl+Y 1305", Qt::Key_Y, ctrl, "\x19", a, 1305, false, a},
      {"Ctrl+B 1282", Qt::Key_B, ctrl, "\x02", a, 1282, false, a},
      {"Ctrl+Enter 1051", Qt::Key_Return, ctrl, "\r", a, 1051, false, a},
      {"Enter 13", Qt::Key_Return, none, "\r", a, 13, false, a},
      {"keypad Enter 13", Qt::Key_Enter, Qt::KeypadModifier, "\r", a, 13, false, a},
      {"Backspace 8", Qt::Key_Backspace, none, "\b", a, 8, false, a},
      {"Ctrl+Backspace types 127", Qt::Key_Backspace, ctrl, "\x7f", a, 127, false, a},
      {"Esc 27", Qt::Key_Escape, none, "\x1b", a, 27, false, a},
      {"F1 257", Qt::Key_F1, none, "", a, 257, false, a},
      {"Shift+F12 780", Qt::Key_F12, shift, "", a, 780, false, a},
      {"Ctrl+F1 1025", Qt::Key_F1, ctrl, "", a, 1025, false, a},
      {"Pause 273", Qt::Key_Pause, none, "", a, 273, false, a},
      {"Page Up 274", Qt::Key_PageUp, none, "", a, 274, false, a},
      {"Shift+End 788", Qt::Key_End, shift, "", a, 788, false, a},
      {"Ctrl+Page Down 1043", Qt::Key_PageDown, ctrl, "", a, 1043, false, a},
      {"Ctrl+Home 1045", Qt::Key_Home, ctrl, "", a, 1045, false, a},
      {"Down 281", Qt::Key_Down, none, "", a, 281, false, a},
      {"Shift+Up 791", Qt::Key_Up, shift, "", a, 791, false, a},
      {"Insert 282", Qt::Key_Insert, none, "", a, 282, false, a},
      {"Delete 283", Qt::Key_Delete, none, "\x7f", a, 283, false, a},
      {"Scroll Lock 285", Qt::Key_ScrollLock, none, "", a, 285, false, a},
      {"Alt+0 528 passed on in ASCII", Qt::Key_0, alt, "0", a, 528, false, a},
      {"Alt+9 537", Qt::Key_9, alt, "9", a, 537, false, a},
      {"Alt+comma 576", Qt::Key_Comma, alt, ",", a, 576, false, a},
      {"Alt+period 577", Qt::Key_Period, alt, ".", a, 577, false, a},
      {"letter a 97", Qt::Key_A, none, "a", a, 97, false, a},
      {"Shift+A 65", Qt::Key_A, shift, "A", a, 65, false, a},
      {"space 32", Qt::Key_Space, none, " ", a, 32, false, a},
      {"keypad 7 55", Qt::Key_7, Qt::KeypadModifier, "7", a, 55, false, a},
      {"tilde 126", Qt::Key_AsciiTilde, shift, "~", a, 126, false, a},
      {"Shift+Insert not mapped", Qt::Key_Insert, shift, "", a, 0, false, a},
      {"Shift+Backspace not mapped", Qt::Key_Backspace, shift, "\b", a, 0, false, a},
      {"Ctrl+Esc not mapped", Qt::Key_Escape, ctrl, "", a, 0, false, a},
      {"Ctrl+1 not mapped", Qt::Key_1, ctrl, "1", a, 0, false, a},
      {"Alt+X not mapped (menus)", Qt::Key_X, alt, "x", a, 0, false, a},
      {"a non-ASCII character not processed", Qt::Key_Eacute, none, "\xc3\xa9", a, 0, false, a},
  };
  for (const Row& row : rows) {
    QTest::newRow(row.name) << row.key << row.modifiers << QString::fromUtf8(row.text) << row.start
                            << row.delivered << row.consumed << row.after;
  }
}

void TypingTest::keyMapping() {
  QFETCH(Qt::Key, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(QString, text);
  QFETCH(int, startMethod);
  QFETCH(int, delivered);
  QFETCH(bool, consumed);
  QFETCH(int, methodAfter);
  theInputMethod.SelectMethod(startMethod);
  Recorder recorder(pane);
  QTest::sendKeyEvent(QTest::Press, pane, key, text, modifiers);
  QTest::sendKeyEvent(QTest::Release, pane, key, text, modifiers);
  QCoreApplication::sendPostedEvents();
  const std::vector<int> expected =
      delivered != 0 ? std::vector<int>{delivered} : std::vector<int>{};
  QCOMPARE(recorder.codes, expected);
  QCOMPARE(recorder.presses, consumed ? 0 : 1);
  QCOMPARE(theInputMethod.method, methodAfter);
  // Alt+F4 and the others never close the window.
  QVERIFY(frame->isVisible());
}

// A consumed key also keeps Qt's shortcuts for it from firing; a key passed
// on still fires them.
void TypingTest::consumedKeysStopShortcuts() {
  auto* action = new QAction(frame);
  action->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
  frame->addAction(action);
  auto* closeAction = new QAction(frame);
  closeAction->setShortcut(QKeySequence(QStringLiteral("Alt+F4")));
  frame->addAction(closeAction);
  int fired = 0;
  int closes = 0;
  connect(action, &QAction::triggered, this, [&fired] { ++fired; });
  connect(closeAction, &QAction::triggered, this, [&closes] { ++closes; });

  Type(QStringLiteral("{Ctrl+B}"));  // ASCII: passed on
  QCOMPARE(fired, 1);
  Type(QStringLiteral("{Alt+F3}zh{Ctrl+B}"));  // a PinYin code is typed: swallowed
  QCOMPARE(fired, 1);
  QCOMPARE(theInputMethod.codeLength, 2);
  Type(QStringLiteral("{Esc}{Ctrl+B}"));  // the code is gone: passed on again
  QCOMPARE(fired, 2);
  Type(QStringLiteral("{Alt+F4}"));
  QCOMPARE(closes, 0);
  QCOMPARE(theInputMethod.method, kMethodHanYin);
}

// QuWei, PinYin and ASCII text typed into the focused pane lands in its
// buffer, and the document is modified.
void TypingTest::deliveriesReachTheFocusedPane() {
  Recorder recorder(pane);
  Type(QStringLiteral("{Alt+F1}1601"));
  QCOMPARE(Hex(Bytes(recorder.codes)), Hex("\xB0\xA1"));
  // The four digits stay on show after the character went out.
  QCOMPARE(std::string(reinterpret_cast<const char*>(theInputMethod.window->line) + 5, 4),
           std::string("1601"));
  recorder.Clear();
  Type(QStringLiteral("{Alt+F3}zhong2"));
  const std::string zhong = PinyinCandidate("ZHONG", 2);
  QCOMPARE(zhong.size(), std::size_t{2});
  Type(QStringLiteral("{Alt+F10}ok"));
  QCOMPARE(Hex(Bytes(recorder.codes)), Hex(zhong + "ok"));
  QCOMPARE(Hex(pane->Buffer()->LineText(0)), Hex("\xB0\xA1" + zhong + "ok"));
  QVERIFY(pane->GetDocument()->Buffer(0).modified);
  QCOMPARE(pane->curColumn, 6);
  // The digits of a PinYin code that matches nothing are swallowed.
  recorder.Clear();
  Type(QStringLiteral("{Alt+F3}q1{Esc}"));
  QCOMPARE(recorder.codes, std::vector<int>{});
}

// An ordinary widget with the focus (the Find dialog's edit) takes the
// chosen characters as text, and passed-on keys in their usual way.
void TypingTest::deliveriesReachALineEdit() {
  QLineEdit edit(frame);
  edit.setWindowFlag(Qt::Dialog);
  edit.show();
  edit.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&edit));
  edit.setFocus();
  QTRY_COMPARE(Focus(), &edit);
  Type(QStringLiteral("ab{Alt+F1}1601"));
  QCoreApplication::processEvents();
  QCOMPARE(edit.text(), QStringLiteral("ab\u554a"));  // 啊
  Type(QStringLiteral("{Alt+F3}a {Backspace}{Alt+F10}z"));
  QCoreApplication::processEvents();
  // The candidate went in; Backspace after a choice is passed on and deletes it.
  QCOMPARE(edit.text(), QStringLiteral("ab\u554az"));
}

// Changed cells go into the window's picture at once, and the picture
// always shows `line`.
void TypingTest::compositionWindowShowsTheLine() {
  Type(QStringLiteral("{Alt+F3}a"));
  auto* window = dynamic_cast<CCompositionWnd*>(theInputMethod.window);
  QVERIFY(window != nullptr);
  QCOMPARE(window->windowTitle(), QStringLiteral("Chinese/Japanese Input"));
  const char* line = reinterpret_cast<const char*>(window->line);
  QCOMPARE(std::string(line, 6), std::string("\xC6\xB4\xD2\xF4:a"));
  QCOMPARE(std::string(line + 12, 3), "0" + PinyinCandidate("A", 0));
  platform::ImageSurface expected(kWideClientWidth, kLineHeight);
  window->PaintLine(expected);
  const QImage picture = window->Picture();
  int inked = 0;
  for (int y = 0; y < kLineHeight; ++y) {
    for (int x = 0; x < kWideClientWidth; ++x) {
      const platform::Colour p = expected.Pixel(x, y);
      QCOMPARE(picture.pixel(x, y) & 0xFFFFFF, ToQRgb(p) & 0xFFFFFF);
      if (p == kLineInk) ++inked;
    }
  }
  QVERIFY(inked > 100);  // the label and candidates are drawn
  // The window never takes the focus.
  QCOMPARE(Focus(), pane);
  QVERIFY(window->testAttribute(Qt::WA_ShowWithoutActivating));
}

void TypingTest::windowPlacementsAndDrag() {
  Type(QStringLiteral("{Alt+F3}"));
  auto* window = dynamic_cast<CCompositionWnd*>(theInputMethod.window);
  QVERIFY(window != nullptr);
  QVERIFY(window->isVisible());
  const QRect screen = frame->screen()->geometry();
  const int frameWidth = 2 * CCompositionWnd::kFrame;
  auto placed = [&](int clientWidth) {
    const int w = clientWidth + frameWidth;
    return QRect(screen.x() + (screen.width() - w) / 3, screen.y(), w, 22 + frameWidth);
  };
  QCOMPARE(window->geometry(), placed(440));
  Type(QStringLiteral("{Alt+F7}"));
  QCOMPARE(window->geometry(), placed(664));

  // Dragging 30 right and 10 down moves it by exactly that; the release
  // gives the activation back to the main window.
  const QPoint start = window->pos();
  QWidget* client = window->Client();
  QTest::mousePress(client, Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
  QCOMPARE(window->dragging, 1);
  QCOMPARE(window->dragStart, QPoint(20, 8));
  QMouseEvent move(QEvent::MouseMove, QPointF(50, 18), client->mapToGlobal(QPointF(50, 18)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(client, &move);
  QCOMPARE(window->pos(), start + QPoint(30, 10));
  QTest::mouseRelease(client, Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
  QCOMPARE(window->dragging, 0);
  QCOMPARE(window->pos(), start + QPoint(30, 10));
  QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(frame));
  QCOMPARE(Focus(), pane);
  // A move without the button held does nothing.
  QApplication::sendEvent(client, &move);
  QCOMPARE(window->pos(), start + QPoint(30, 10));

  // Selecting a method puts it back at the top of the screen.
  Type(QStringLiteral("{Alt+F3}"));
  QCOMPARE(window->geometry(), placed(440));
  Type(QStringLiteral("{Alt+F10}"));
  QVERIFY(!window->isVisible());
  QCOMPARE(window->geometry(), placed(440));  // hiding does not move it
}

// Ctrl+F9 toggles full-width characters: a typed character is delivered as
// its full-width form; keys outside 32..127 are passed on.
void TypingTest::fullWidthMode() {
  Recorder recorder(pane);
  Type(QStringLiteral("{Alt+F3}{Ctrl+F9}"));
  QCOMPARE(theInputMethod.composing, 0);
  const char* line = reinterpret_cast<const char*>(theInputMethod.window->line);
  QCOMPARE(std::string(line + 5, 6), std::string("(\xC8\xAB\xBD\xC7)"));  // (全角)
  Type(QStringLiteral("A"));
  const SyllableEntry& last = theInputMethod.pinyinIndex[theInputMethod.pinyinCount - 1];
  const std::uint8_t* at = theInputMethod.pinyinImage + last.first + 2 * ('A' - 32);
  QCOMPARE(Hex(Bytes(recorder.codes)), Hex(std::string(reinterpret_cast<const char*>(at), 2)));
  recorder.Clear();
  Type(QStringLiteral("{Esc}"));
  QCOMPARE(recorder.codes, std::vector<int>{27});
  Type(QStringLiteral("{Ctrl+F9}"));
  QCOMPARE(theInputMethod.composing, 1);
  QCOMPARE(std::string(line + 5, 6), std::string(6, ' '));
}

// A commit string of the desktop's input method reaches the pane byte by
// byte: GBK as it came with a Chinese keyboard language, converted to the
// internal code with a Japanese one.
void TypingTest::systemInputCommit_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("commit");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("Chinese 中文") << "zh_CN" << QStringLiteral("中文")
                                << QByteArray("\xD6\xD0\xCE\xC4");
  // か is JIS row 4 cell 11: n = 292, lead A1 + 3, trail 28 + 31.
  QTest::newRow("Japanese か") << "ja_JP" << QStringLiteral("か") << QByteArray("\xA4\x47");
  QTest::newRow("Japanese ASCII stays") << "ja_JP" << QStringLiteral("ok") << QByteArray("ok");
  QTest::newRow("Chinese か as GBK") << "zh_CN" << QStringLiteral("か") << QByteArray("\xA4\xAB");
  QTest::newRow("what GBK lacks is ?")
      << "zh_CN" << QStringLiteral("a\u0E01b") << QByteArray("a?b");
}

void TypingTest::systemInputCommit() {
  QFETCH(QString, locale);
  QFETCH(QString, commit);
  QFETCH(QByteArray, bytes);
  CKeyboardFilter::OnInputLocaleChanged(QLocale(locale));
  Recorder recorder(pane);
  QVERIFY(pane->testAttribute(Qt::WA_InputMethodEnabled));
  QInputMethodEvent event(QString(), {});
  event.setCommitString(commit);
  QApplication::sendEvent(pane, &event);
  QCoreApplication::sendPostedEvents();
  QCOMPARE(Hex(Bytes(recorder.codes)), Hex(bytes.toStdString()));
  QCOMPARE(Hex(pane->Buffer()->LineText(0)), Hex(bytes.toStdString()));
}

void TypingTest::systemInputLocale() {
  struct Case {
    const char* locale;
    int before;
    int after;
  };
  const Case cases[] = {
      {"ja_JP", 0, 1}, {"zh_CN", 1, 0}, {"en_US", 1, 1}, {"en_US", 0, 0}, {"zh_TW", 1, 1},
  };
  for (const Case& c : cases) {
    theInputMethod.keyboardLanguage = c.before;
    CKeyboardFilter::OnInputLocaleChanged(QLocale(QString::fromLatin1(c.locale)));
    QVERIFY2(theInputMethod.keyboardLanguage == c.after, c.locale);
  }
  // A line edit inserts the commit string itself, once.
  QLineEdit edit(frame);
  edit.setWindowFlag(Qt::Dialog);
  edit.show();
  edit.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&edit));
  edit.setFocus();
  QTRY_COMPARE(Focus(), &edit);
  QInputMethodEvent event(QString(), {});
  event.setCommitString(QStringLiteral("中"));
  QApplication::sendEvent(&edit, &event);
  QCoreApplication::processEvents();
  QCOMPARE(edit.text(), QStringLiteral("中"));
}

// What the input method is still composing shows at the caret, until the
// commit replaces it.
void TypingTest::systemInputPreedit() {
  Type(QStringLiteral("ab"));
  const QRect caret(pane->CaretPoint(), QSize(24, 22));
  auto inkAtCaret = [&] {
    const QImage shot = pane->viewport()->grab().toImage();
    int ink = 0;
    for (int y = caret.top(); y <= caret.bottom(); ++y) {
      for (int x = caret.left() + 3; x <= caret.right(); ++x) {
        if (qGray(shot.pixel(x, y)) < 128) ++ink;
      }
    }
    return ink;
  };
  QCOMPARE(inkAtCaret(), 0);
  QInputMethodEvent composing(QStringLiteral("ka"), {});
  QApplication::sendEvent(pane, &composing);
  QCOMPARE(pane->Preedit(), QStringLiteral("ka"));
  QVERIFY(inkAtCaret() > 0);
  QCOMPARE(std::string(pane->Buffer()->LineText(0)), std::string("ab"));
  QInputMethodEvent commit(QString(), {});
  commit.setCommitString(QStringLiteral("ok"));
  QApplication::sendEvent(pane, &commit);
  QCoreApplication::sendPostedEvents();
  QCOMPARE(pane->Preedit(), QString());
  QCOMPARE(std::string(pane->Buffer()->LineText(0)), std::string("abok"));
  // The input method places its windows at the caret.
  const QRect cursor =
      static_cast<QWidget*>(pane)->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  QCOMPARE(cursor.topLeft(), pane->viewport()->mapTo(pane, pane->CaretPoint()));
}

// The six Internal Input items are enabled, select their method and check it.
void TypingTest::internalInputCommands() {
  using namespace command;
  const std::pair<int, int> items[] = {
      {kInputQuWei, kMethodQuWei},   {kInputPinYin, kMethodPinYin}, {kInputQuDian, kMethodQuDian},
      {kInputHanYin, kMethodHanYin}, {kInputRoma, kMethodRoma},     {kInputAscii, kMethodAscii},
  };
  frame->UpdateCommandUI();
  for (const auto& [id, method] : items) {
    frame->Action(id)->trigger();
    QCOMPARE(theInputMethod.method, method);
    frame->UpdateCommandUI();
    for (const auto& [other, unused] : items) {
      QVERIFY(frame->Action(other)->isEnabled());
      QCOMPARE(frame->Action(other)->isChecked(), other == id);
    }
    QCOMPARE(theInputMethod.window->line[0] != ' ', method != kMethodAscii);
  }
}

// Without the tables the filter does nothing: no window, keys go their
// ordinary way, the items are enabled and do nothing.
void TypingTest::tablesMissing() {
  delete app;
  theInputMethod.status = -1;
  app = new CTavoApp;
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  frame->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(frame));
  pane = frame->ActiveView();
  pane->setFocus();
  QTRY_COMPARE(Focus(), pane);
  Recorder recorder(pane);
  Type(QStringLiteral("{Alt+F1}1601{Alt+F4}ab"));
  QVERIFY(theInputMethod.window == nullptr);
  QCOMPARE(recorder.codes, std::vector<int>{});
  QCOMPARE(recorder.presses, 8);
  QCOMPARE(std::string(pane->Buffer()->LineText(0)), std::string());
  QCOMPARE(theInputMethod.method, kMethodAscii);
  frame->UpdateCommandUI();
  QVERIFY(frame->Action(command::kInputPinYin)->isEnabled());
  frame->Action(command::kInputPinYin)->trigger();
  QCOMPARE(theInputMethod.method, kMethodAscii);

  QLineEdit edit(frame);
  edit.setWindowFlag(Qt::Dialog);
  edit.show();
  edit.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&edit));
  edit.setFocus();
  QTRY_COMPARE(Focus(), &edit);
  Type(QStringLiteral("xy"));
  QCOMPARE(edit.text(), QStringLiteral("xy"));
  theInputMethod.status = 1;
}

QTEST_MAIN(TypingTest)
#include "typing_test.moc"
