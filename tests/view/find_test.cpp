// Find, Find Next and Replace of the editor pane with the real dialog on the
// offscreen platform: the dialog's controls and kept texts, the internal
// form of the typed texts, following a match, and the prompts.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "coding/qt/dialog_units.h"
#include "platform/message_box.h"
#include "support/coding_fixture.h"
#include "view/find_dialog.h"
#include "view_fixture.h"

using namespace view_test;

// QTest::addColumn and QFETCH keep a cell in a QVariant, so the type needs a metatype. The macro
// must stand at global scope, before the first table that uses std::string.
Q_DECLARE_METATYPE(std::string)

namespace {

// What a user does in the dialog once it is open.
using DialogAction = std::function<void(CFindDlg*)>;

// The controls carry their template ids as object names, so "1" is OK and "1024" is ALL. An id
// that is absent, or that belongs to another widget class, gives null.
template <typename T>
T* Control(CFindDlg* dialog, const char* id) {
  return dialog->findChild<T*>(QString::fromLatin1(id));
}

// Types `what` (and `with`) into the dialog, picks the language and ALL,
// and presses OK.
DialogAction Fill(const QString& what, int language = 1, const QString& with = QString(),
                  bool all = false) {
  // Captures by value, because the action runs later from a timer inside RunWithDialog, when the
  // arguments of this call may be gone.
  return [=](CFindDlg* dialog) {
    dialog->FindEdit()->setText(what);
    // In Find the replace edit is disabled. It is left alone then, as a user could not type there,
    // so one Fill serves both commands.
    if (dialog->ReplaceEdit()->isEnabled()) dialog->ReplaceEdit()->setText(with);
    Control<QRadioButton>(dialog, language == 0 ? "1022" : "1021")->setChecked(true);
    if (Control<QCheckBox>(dialog, "1024")->isEnabled())
      Control<QCheckBox>(dialog, "1024")->setChecked(all);
    // A real click takes the dialog's own OK path, checks included. When the text is refused the
    // dialog stays open, and the next action in the list gets it.
    QTest::mouseClick(Control<QPushButton>(dialog, "1"), Qt::LeftButton);
  };
}

DialogAction Cancel() {
  return [](CFindDlg* dialog) {
    QTest::mouseClick(Control<QPushButton>(dialog, "2"), Qt::LeftButton);
  };
}

// Runs `command` of the pane; each action acts on the dialog that is open
// at the time, in turn.
void RunWithDialog(CTavoView& view, int command, std::vector<DialogAction> actions) {
  std::deque<DialogAction> queue(actions.begin(), actions.end());
  // The command does not return while the modal dialog is open. The timer fires in the dialog's
  // own event loop, which is the way to reach the dialog from here.
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&queue] {
    auto* dialog = qobject_cast<CFindDlg*>(QApplication::activeModalWidget());
    // Ticks before the dialog is up, or while another modal widget is active, do nothing. The
    // action stays queued for a later tick.
    if (dialog == nullptr || queue.empty()) return;
    const DialogAction action = queue.front();
    // Taken off the queue before it runs: if the action lets events through, another tick must not
    // run the same action twice.
    queue.pop_front();
    action(dialog);
  });
  timer.start();
  view.OnCmdMsg(command, nullptr);
  timer.stop();
  // Catches a dialog that never opened as well as one that closed early. QVERIFY2 returns from
  // this helper only, so the calling test goes on with a failure recorded.
  QVERIFY2(queue.empty(), "the dialog closed before every action ran");
}

// Records message boxes and answers the questions from a list (Cancel when
// it runs out).
struct Prompts {
  // Texts are kept in the order shown, without their titles. Tests compare the whole list, so an
  // extra message fails too.
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  std::deque<platform::MessageAnswer> answers;
  platform::MessageBoxHook previousMessage;
  platform::QuestionHook previousQuestion;
  Prompts() {
    // The hooks are process-wide and capture this object, so it must stay in place while they are
    // installed. The previous hooks are kept for the destructor to put back.
    previousMessage = platform::SetMessageBoxHook(
        [this](std::string_view text, std::string_view) { messages.emplace_back(text); });
    previousQuestion = platform::SetQuestionHook(
        [this](std::string_view text, std::string_view, platform::MessageButtons) {
          // Recorded before the answer is chosen, so a question that ends in Cancel for want of
          // answers still counts.
          questions.emplace_back(text);
          if (answers.empty()) return platform::MessageAnswer::kCancel;
          const platform::MessageAnswer answer = answers.front();
          answers.pop_front();
          return answer;
        });
  }
  ~Prompts() {
    platform::SetMessageBoxHook(previousMessage);
    platform::SetQuestionHook(previousQuestion);
  }
};

// Ten lines follow from a line height of 22 pixels: 220 / 22. The expected top line in
// matchFarBelowComesToTheMiddle_data depends on this height.
const QSize kClient(400, 220);  // ten lines

using platform::MessageAnswer;

}  // namespace

// The find texts and the language are globals that outlive a dialog. Tests are independent only
// because init() resets them, while the code tables are loaded once for the whole run.
class FindTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    LoadDataTreeTables();
    QVERIFY(theCodeTables.loaded == 1);
  }
  void cleanupTestCase() { UnloadTables(); }
  // QTest calls this before each test function and each data row, so a row starts without the
  // texts of the row before. Language 1 is Japanese, and a zero first byte empties the internal
  // forms.
  void init() {
    findWhat.clear();
    replaceWith.clear();
    findLanguage = 1;
    findText[0] = replaceText[0] = '\0';
  }

  void dialogControls();
  void findNextThreeTimesOverTwoMatches();
  void matchFarBelowComesToTheMiddle_data();
  void matchFarBelowComesToTheMiddle();
  void findProposesTheSelection_data();
  void findProposesTheSelection();
  void replaceStepByStep_data();
  void replaceStepByStep();
  void replaceAllWithNoMatchAfterTheCaret();
  void replaceAllReplacesFromTheCaretOn();
  void dialogKeepsItsTexts();
  void cancelChangesNothing();
  void tooLongTextIsRefusedAndKeptInTheDialog();
  void findNextBeforeAnyFind();
};

// Expected places are in dialog units and are turned into pixels with the dialog's own font, so
// the test does not depend on the font of the machine.
void FindTest::dialogControls() {
  CFindDlg dialog;
  struct Expected {
    const char* id;
    const char* className;
    QString text;
    QRect units;
  };
  // The order of the rows matters: the loop below takes it as the tab order. Chinese (1022)
  // therefore stands before Japanese (1021), against their numbers.
  const Expected controls[] = {
      {"1", "QPushButton", QStringLiteral("OK"), {20, 103, 29, 12}},
      {"2", "QPushButton", QStringLiteral("Cancel"), {83, 103, 29, 12}},
      {"1018", "QLineEdit", QString(), {7, 20, 118, 12}},
      {"1022", "QRadioButton", QStringLiteral("Chinese"), {13, 43, 42, 10}},
      {"1021", "QRadioButton", QStringLiteral("Japanese"), {70, 43, 47, 10}},
      {"1019", "QLineEdit", QString(), {7, 74, 118, 12}},
      {"1024", "QCheckBox", QStringLiteral("ALL"), {96, 60, 29, 10}},
  };
  // The focusable controls in template order are the tab order.
  QWidget* previous = nullptr;
  for (const Expected& c : controls) {
    auto* widget = dialog.findChild<QWidget*>(QString::fromLatin1(c.id));
    QVERIFY2(widget != nullptr, c.id);
    QCOMPARE(widget->metaObject()->className(), c.className);
    // Only buttons have a caption to compare. The line edits fail this cast, and their empty text
    // in the table is not looked at.
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button != nullptr)
      QCOMPARE(button->text(), c.text);
    // At the template's place; text controls may be wider to show their text.
    const QRect units =
        DialogUnitsRect(dialog.font(), c.units.x(), c.units.y(), c.units.width(), c.units.height());
    QCOMPARE(widget->pos(), units.topLeft());
    QCOMPARE(widget->height(), units.height());
    QVERIFY(widget->width() >= units.width());
    if (previous != nullptr) {
      // The focus chain also holds widgets that take no focus, such as labels. They are stepped
      // over to reach the next tab stop.
      QWidget* next = previous->nextInFocusChain();
      while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
      QCOMPARE(next, widget);
    }
    previous = widget;
  }
  QCOMPARE(dialog.size(), DialogUnitsRect(dialog.font(), 0, 0, 132, 122).size());
  QVERIFY(qobject_cast<QPushButton*>(dialog.findChild<QWidget*>(QStringLiteral("1")))->isDefault());
}

void FindTest::findNextThreeTimesOverTwoMatches() {
  SinglePane pane("ab cd\nxx ab yy", kClient);
  Prompts prompts;
  RunWithDialog(pane.view, command::kEditFind, {Fill(QStringLiteral("ab"))});
  QCOMPARE(pane.view.curLine, 0);
  QCOMPARE(pane.view.curColumn, 2);
  QVERIFY(pane.buffer().hasSelection);
  pane.view.OnCmdMsg(command::kFindNext, nullptr);
  QCOMPARE(pane.view.curLine, 1);
  QCOMPARE(pane.view.curColumn, 5);
  QCOMPARE(pane.buffer().selStartColumn, 3);
  QVERIFY(prompts.messages.empty());
  pane.view.OnCmdMsg(command::kFindNext, nullptr);
  QCOMPARE(prompts.messages, std::vector<std::string>{"Cannot find 'ab'."});
  QCOMPARE(pane.view.curLine, 1);
  QCOMPARE(pane.view.curColumn, 5);
  QVERIFY(!pane.doc.modified);
}

void FindTest::matchFarBelowComesToTheMiddle_data() {
  QTest::addColumn<int>("matchLine");
  QTest::addColumn<int>("topLine");
  QTest::newRow("far below the page") << 80 << 80 - 5 + 1;
  QTest::newRow("inside the page") << 6 << 0;
}

void FindTest::matchFarBelowComesToTheMiddle() {
  QFETCH(int, matchLine);
  QFETCH(int, topLine);
  SinglePane pane(NumberedLines(100), kClient);
  const std::string mark = "line " + std::to_string(matchLine);
  Prompts prompts;
  RunWithDialog(pane.view, command::kEditFind, {Fill(QString::fromStdString(mark))});
  QCOMPARE(pane.view.curLine, matchLine);
  QCOMPARE(pane.buffer().topLine, topLine);
}

// The find edit shows the selection's GBK form; OK makes its internal form
// by the language choice.
void FindTest::findProposesTheSelection_data() {
  QTest::addColumn<std::string>("selection");
  QTest::addColumn<int>("language");
  QTest::addColumn<QString>("proposed");
  QTest::addColumn<std::string>("searched");
  // The bytes B0 A1 are the GBK code of the character shown. With Chinese chosen, OK turns it back
  // into the same two bytes.
  QTest::newRow("GBK code, Chinese")
      << std::string("\xB0\xA1") << 0 << QString::fromUtf8("啊") << std::string("\xB0\xA1");
  // A Japanese character in the text is shown as its Unicode character, and with Japanese chosen
  // OK gives back the Japanese code that was selected.
  QTest::newRow("Japanese, Japanese") << Jis(16, 1) << 1 << QString::fromUtf8("亜") << Jis(16, 1);
  QTest::newRow("ASCII, Japanese")
      << std::string("ab") << 1 << QStringLiteral("ab") << std::string("ab");
}

void FindTest::findProposesTheSelection() {
  QFETCH(std::string, selection);
  QFETCH(int, language);
  QFETCH(QString, proposed);
  QFETCH(std::string, searched);
  SinglePane pane("x" + selection + "y", kClient);
  // Columns count bytes: a two-byte character behind the "x" covers columns 1 to 3, and "ab" does
  // as well.
  Select(pane.view, 0, 1, 0, 1 + static_cast<int>(selection.size()));
  QVERIFY(pane.buffer().hasSelection);
  Prompts prompts;
  QString shown;
  // The proposed text is read before Fill writes to the edit. It must also be selected, so that
  // typing replaces it.
  RunWithDialog(pane.view, command::kEditFind, {[&shown, language](CFindDlg* dialog) {
                  shown = dialog->FindEdit()->text();
                  QVERIFY(dialog->FindEdit()->hasSelectedText());
                  Fill(dialog->FindEdit()->text(), language)(dialog);
                }});
  QCOMPARE(shown, proposed);
  // findText holds the internal form that the search uses, while the edit holds Unicode. This
  // checks the way back from one to the other.
  QCOMPARE(Bytes(findText), Bytes(searched));
}

// Replace step by step over three matches with the given answers.
void FindTest::replaceStepByStep_data() {
  QTest::addColumn<QList<int>>("answers");  // 0 Yes, 1 No, 2 Cancel
  QTest::addColumn<std::string>("text");
  QTest::addColumn<int>("questions");
  QTest::addColumn<bool>("cannotFind");
  QTest::addColumn<bool>("modified");
  // Three matches give three questions. After the third No the search goes on, finds nothing more
  // and says so, while the document stays unmodified.
  QTest::newRow("No to every match")
      << QList<int>{1, 1, 1} << std::string("ab ab\nab") << 3 << true << false;
  QTest::newRow("Yes to the last")
      << QList<int>{1, 1, 0} << std::string("ab ab\nXYZ") << 3 << true << true;
  // Cancel ends the run at the second question without a "Cannot find" message. The replacement
  // already made stays, so the document is modified.
  QTest::newRow("Yes, then Cancel")
      << QList<int>{0, 2} << std::string("XYZ ab\nab") << 2 << false << true;
  QTest::newRow("Cancel at once") << QList<int>{2} << std::string("ab ab\nab") << 1 << false
                                  << false;
}

void FindTest::replaceStepByStep() {
  QFETCH(QList<int>, answers);
  QFETCH(std::string, text);
  QFETCH(int, questions);
  QFETCH(bool, cannotFind);
  QFETCH(bool, modified);
  SinglePane pane("ab ab\nab", kClient);
  Prompts prompts;
  for (int a : answers) {
    prompts.answers.push_back(a == 0   ? MessageAnswer::kYes
                              : a == 1 ? MessageAnswer::kNo
                                       : MessageAnswer::kCancel);
  }
  RunWithDialog(pane.view, command::kEditReplace,
                {Fill(QStringLiteral("ab"), 1, QStringLiteral("XYZ"))});
  QCOMPARE(Bytes(BufferText(pane.buffer())), Bytes(text));
  QCOMPARE(static_cast<int>(prompts.questions.size()), questions);
  QCOMPARE(prompts.questions.front(), std::string("Replace it?"));
  // Both comparisons are needed: the first alone would let some other message pass in the rows
  // that expect none.
  QCOMPARE(prompts.messages == std::vector<std::string>{"Cannot find 'ab'."}, cannotFind);
  QCOMPARE(prompts.messages.empty(), !cannotFind);
  QCOMPARE(pane.doc.modified, modified);
}

void FindTest::replaceAllWithNoMatchAfterTheCaret() {
  SinglePane pane("ab ab\nxy", kClient);
  PlaceCaret(pane.view, 1, 0);
  Prompts prompts;
  RunWithDialog(pane.view, command::kEditReplace,
                {Fill(QStringLiteral("ab"), 1, QStringLiteral("Q"), true)});
  QCOMPARE(prompts.messages, std::vector<std::string>{"Cannot find 'ab'."});
  QVERIFY(prompts.questions.empty());
  QCOMPARE(Bytes(BufferText(pane.buffer())), Bytes("ab ab\nxy"));
  QVERIFY(!pane.doc.modified);
}

void FindTest::replaceAllReplacesFromTheCaretOn() {
  SinglePane pane("ab ab\nab", kClient);
  PlaceCaret(pane.view, 0, 1);
  Prompts prompts;
  RunWithDialog(pane.view, command::kEditReplace,
                {Fill(QStringLiteral("ab"), 1, QStringLiteral("Q"), true)});
  // Running out of matches is no failure once something was replaced. A question would have been
  // answered with Cancel from the empty list, and the text check would then fail.
  QVERIFY(prompts.messages.empty());
  QCOMPARE(Bytes(BufferText(pane.buffer())), Bytes("ab Q\nQ"));
  QVERIFY(pane.doc.modified);
}

void FindTest::dialogKeepsItsTexts() {
  SinglePane pane("ab", kClient);
  Prompts prompts;
  RunWithDialog(pane.view, command::kEditReplace,
                {Fill(QString::fromUtf8("亜"), 0, QStringLiteral("zz"), true)});
  struct Seen {
    QString title, what, with;
    // Three of the defaults are the opposite of what Find must show, so values that were never
    // read from the dialog fail the checks.
    bool chinese = false, replaceEnabled = true, allEnabled = true, all = false;
  } seen;
  // Opened as Find after a Replace: the replacement text is still shown, though its edit and ALL
  // are disabled here.
  RunWithDialog(pane.view, command::kEditFind, {[&seen](CFindDlg* dialog) {
                  seen = {dialog->windowTitle(),
                          dialog->FindEdit()->text(),
                          dialog->ReplaceEdit()->text(),
                          Control<QRadioButton>(dialog, "1022")->isChecked(),
                          dialog->ReplaceEdit()->isEnabled(),
                          Control<QCheckBox>(dialog, "1024")->isEnabled(),
                          Control<QCheckBox>(dialog, "1024")->isChecked()};
                  Cancel()(dialog);
                }});
  QCOMPARE(seen.title, QStringLiteral("Find"));
  QCOMPARE(seen.what, QString::fromUtf8("亜"));
  QCOMPARE(seen.with, QStringLiteral("zz"));
  QVERIFY(seen.chinese);
  QVERIFY(!seen.replaceEnabled);
  QVERIFY(!seen.allEnabled);
  QVERIFY(!seen.all);  // ALL belongs to each dialog, not to the process
  // Opened as Replace once more, to show that the disabled state belonged to the Find command and
  // was not kept.
  RunWithDialog(pane.view, command::kEditReplace, {[&seen](CFindDlg* dialog) {
                  seen.title = dialog->windowTitle();
                  seen.replaceEnabled = dialog->ReplaceEdit()->isEnabled();
                  Cancel()(dialog);
                }});
  QCOMPARE(seen.title, QStringLiteral("Find & Replace"));
  QVERIFY(seen.replaceEnabled);
}

void FindTest::cancelChangesNothing() {
  SinglePane pane("ab ab", kClient);
  // Stands for a text accepted earlier. It does occur at the start of the pane, so a search made
  // in spite of Cancel would move the caret.
  findWhat = "ab";
  Prompts prompts;
  RunWithDialog(pane.view, command::kEditFind, {[](CFindDlg* dialog) {
                  dialog->FindEdit()->setText(QStringLiteral("zz"));
                  Control<QRadioButton>(dialog, "1022")->setChecked(true);
                  Cancel()(dialog);
                }});
  QCOMPARE(findWhat, std::string("ab"));
  QCOMPARE(findLanguage, 1);
  QCOMPARE(pane.view.curColumn, 0);
  QVERIFY(prompts.messages.empty());
}

void FindTest::tooLongTextIsRefusedAndKeptInTheDialog() {
  SinglePane pane("ab", kClient);
  Prompts prompts;
  // 513 Chinese characters are 1026 bytes of internal code.
  const QString tooLong(513, QChar(0x554A));
  QString kept;
  // The second action runs only if the refused OK left the dialog open. It reads the text still in
  // the edit and then cancels, which ends the command.
  RunWithDialog(pane.view, command::kEditFind, {Fill(tooLong, 0), [&kept](CFindDlg* dialog) {
                                                  kept = dialog->FindEdit()->text();
                                                  Cancel()(dialog);
                                                }});
  QCOMPARE(prompts.messages.size(), std::size_t{1});
  QVERIFY(prompts.messages[0].find("too long") != std::string::npos);
  QCOMPARE(kept, tooLong);
  // A refused text is not stored, so the next dialog or Find Next cannot pick it up.
  QVERIFY(findWhat.empty());
  // 512 characters fill a line exactly and are taken.
  prompts.messages.clear();
  RunWithDialog(pane.view, command::kEditFind, {Fill(QString(512, QChar(0x554A)), 0)});
  // The message quotes the text in UTF-8, three bytes for each of these characters. The internal
  // form checked below has two for each, 1024 bytes before the terminating zero.
  QCOMPARE(
      prompts.messages,
      std::vector<std::string>{"Cannot find '" + QString(512, QChar(0x554A)).toStdString() + "'."});
  QCOMPARE(std::strlen(findText), std::size_t{1024});
}

void FindTest::findNextBeforeAnyFind() {
  SinglePane pane("ab", kClient);
  // The selection makes a wrong match visible: an empty search text must not count as found at the
  // caret, nor drop what is selected.
  pane.view.OnSelectAll();
  Prompts prompts;
  pane.view.OnCmdMsg(command::kFindNext, nullptr);
  QCOMPARE(prompts.messages, std::vector<std::string>{"Cannot find ''."});
  QVERIFY(pane.buffer().hasSelection);
}

// The macro creates the application object before the tests run, which the widgets need. The moc
// output is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(FindTest)
#include "find_test.moc"
