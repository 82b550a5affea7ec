// The External Coding dialog on the offscreen platform, through the main
// frame's command: its buttons, the choices it opens with, OK and Cancel,
// and the settings it leaves for the next file and the clipboard.
#include "coding/qt/coding_dialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/main_frame.h"
#include "coding/coding_settings.h"
#include "coding/qt/dialog_units.h"
#include "input/input_method.h"
#include "platform/byte_stream.h"
#include "support/coding_fixture.h"
#include "textbuf/text_buffer.h"

// The engine's translation-memory switch; the test program has no engine.
extern "C" void tavo_use_tm(uint8_t) {}

namespace {

// Runs `run` while `act` handles the dialog once it is open.
void WithDialog(const std::function<void()>& run, const std::function<void(CCodingDlg*)>& act) {
  // Both locals are captured by reference, so they have to outlive the timers. That holds as long
  // as run() blocks in the modal dialog until act has closed it; an act that leaves the dialog
  // open keeps run() from returning.
  bool acted = false;
  std::function<void()> step;
  // Declared before it is assigned because the lambda names step to queue itself again. While no
  // CCodingDlg is the active modal widget it retries every 10 ms.
  step = [&] {
    auto* dialog = qobject_cast<CCodingDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      QTimer::singleShot(10, step);
      return;
    }
    acted = true;
    act(dialog);
  };
  // Queued before run(), which does not come back while the dialog is open; the dialog's own event
  // loop is what fires the timer.
  QTimer::singleShot(0, step);
  run();
  // Fails when run() returned without act having been called. QVERIFY returns from this helper
  // only, so the calling test still goes on to its own checks.
  QVERIFY(acted);
}

// The lookup relies on each radio button carrying its decimal id as object name; an id without a
// button gives null.
QRadioButton* Radio(CCodingDlg* dialog, int id) {
  return dialog->findChild<QRadioButton*>(QString::number(id));
}

void Press(CCodingDlg* dialog, const char* id) {
  QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(id)), Qt::LeftButton);
}

// The ids of the checked buttons, in the order Files, Clipboard, System
// Input.
QList<int> CheckedIds(CCodingDlg* dialog) {
  // Positions stand for groups only while each group has a checked button. A group with none adds
  // nothing and moves the later ids forward, so value(2) would no longer be System Input.
  QList<int> ids;
  for (QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
    if (button->isChecked()) ids << button->objectName().toInt();
  }
  return ids;
}

}  // namespace

class CodingDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // The main file's text is converted through the code tables.
  void initTestCase() {
    view_test::LoadDataTreeTables();
    QVERIFY(theCodeTables.loaded == 1);
  }
  void cleanupTestCase() { view_test::UnloadTables(); }
  // Runs before every test function. The three settings are globals that outlive a dialog, so
  // without this reset the choices stored by one test would become the starting state of the next.
  void init() {
    fileCoding = 0;
    clipboardCoding = 5;
    theInputMethod.systemInputCoding = 5;
  }

  void buttonsOfTheThreeGroups();
  void freshRunOpensWithKjddGbkGbk();
  void cancelKeepsEverySetting();
  void okStoresTheChoices();
  void unicodeForFilesWritesTheNextMainFileWithFfFe();
  void byteOrderMarkReadShowsInTheDialog();
  void tablesMissingShowsTheDisabledKjddChecked();
};

void CodingDialogTest::buttonsOfTheThreeGroups() {
  CCodingDlg dialog;
  // x, y and width are in dialog units, which DialogUnitsRect turns into pixels for the dialog's
  // font.
  struct Button {
    int id;
    const char* label;
    int x, y, width;
    bool enabled;
  };
  // Row order matters: the loop below takes it as the tab order. It follows the position on
  // screen, not the ids, so 1003 stands before 1002.
  const Button buttons[] = {
      {1001, "KJDD", 12, 17, 38, true},      {1003, "EUC", 52, 17, 29, true},
      {1002, "Shift JIS", 86, 17, 38, true}, {1004, "JIS", 130, 17, 25, true},
      {1013, "UTF-8", 160, 17, 28, true},    {1017, "GBK", 195, 17, 30, true},
      {1020, "Unicode", 231, 17, 37, true},  {1005, "KJDD", 12, 44, 38, true},
      {1007, "EUC", 52, 44, 29, false},      {1006, "Shift JIS", 86, 44, 38, true},
      {1014, "JIS", 130, 44, 25, false},     {1008, "UTF-8", 160, 44, 28, false},
      {1018, "GBK", 195, 44, 30, true},      {1009, "KJDD", 12, 67, 38, false},
      {1011, "EUC", 52, 67, 29, false},      {1010, "Shift JIS", 86, 67, 38, true},
      {1015, "JIS", 130, 67, 25, false},     {1012, "UTF-8", 160, 67, 28, false},
      {1019, "GBK", 195, 67, 30, true},
  };
  // Comparing the count catches a button missing from the table, which the loop over the rows
  // could not notice.
  const QList<QRadioButton*> all = dialog.findChildren<QRadioButton*>();
  QCOMPARE(all.size(), static_cast<qsizetype>(std::size(buttons)));
  QWidget* previous = nullptr;
  for (const Button& b : buttons) {
    QRadioButton* button = Radio(&dialog, b.id);
    QVERIFY2(button != nullptr, QByteArray::number(b.id));
    QCOMPARE(button->text(), QString::fromLatin1(b.label));
    QCOMPARE(button->isEnabled(), b.enabled);
    // At the template's place; wider where its text needs the room.
    const QRect units = DialogUnitsRect(dialog.font(), b.x, b.y, b.width, 10);
    QCOMPARE(button->pos(), units.topLeft());
    QCOMPARE(button->height(), units.height());
    QVERIFY(button->width() >= units.width());
    // Tab order: the groups in turn, each in the order of its codings.
    if (previous != nullptr) QCOMPARE(previous->nextInFocusChain(), button);
    previous = button;
  }
  QStringList titles;
  for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) titles << box->title();
  QCOMPARE(titles, (QStringList{"Files", "Clipboard", "System Input"}));
  QCOMPARE(dialog.findChild<QPushButton*>("1")->geometry(),
           DialogUnitsRect(dialog.font(), 71, 101, 31, 12));
  QCOMPARE(dialog.findChild<QPushButton*>("2")->text(), QStringLiteral("Cancel"));
  QCOMPARE(dialog.windowTitle(), QStringLiteral("External Coding"));
  QCOMPARE(dialog.size(), DialogUnitsRect(dialog.font(), 0, 0, 281, 120).size());
}

void CodingDialogTest::freshRunOpensWithKjddGbkGbk() {
  CMainFrame main;
  QList<int> checked;
  WithDialog([&] { main.OnCommand(command::kExternalCoding); },
             [&](CCodingDlg* dialog) {
               // The ids are copied out and compared after the dialog has closed. A failing
               // QCOMPARE in here would return from the lambda before Press, and the dialog would
               // stay open.
               checked = CheckedIds(dialog);
               Press(dialog, "2");
             });
  // Matches the values from init(): coding 0 for files is 1001, and coding 5 is 1018 for the
  // clipboard and 1019 for system input.
  QCOMPARE(checked, (QList<int>{1001, 1018, 1019}));
}

void CodingDialogTest::cancelKeepsEverySetting() {
  CMainFrame main;
  WithDialog([&] { main.OnCommand(command::kExternalCoding); },
             [](CCodingDlg* dialog) {
               // Each pick differs from its init() value, so a setting stored despite Cancel would
               // show; the clipboard, for one, would go from 5 to 2.
               Radio(dialog, 1006)->click();  // Shift JIS for the clipboard
               Radio(dialog, 1020)->click();  // Unicode for files
               Radio(dialog, 1010)->click();
               Press(dialog, "2");
             });
  QCOMPARE(clipboardCoding, 5);
  QCOMPARE(fileCoding, 0);
  QCOMPARE(theInputMethod.systemInputCoding, 5);
}

void CodingDialogTest::okStoresTheChoices() {
  CMainFrame main;
  WithDialog([&] { main.OnCommand(command::kExternalCoding); },
             [](CCodingDlg* dialog) {
               // The three picks lead to three different numbers, 0, 3 and 2, so a choice stored
               // in the wrong group's setting cannot go unnoticed.
               Radio(dialog, 1005)->click();  // KJDD for the clipboard
               Radio(dialog, 1004)->click();  // JIS for files
               Radio(dialog, 1010)->click();  // Shift JIS for system input
               Press(dialog, "1");
             });
  QCOMPARE(clipboardCoding, 0);
  QCOMPARE(fileCoding, 3);
  QCOMPARE(theInputMethod.systemInputCoding, 2);
}

void CodingDialogTest::unicodeForFilesWritesTheNextMainFileWithFfFe() {
  CMainFrame main;
  WithDialog([&] { main.OnCommand(command::kExternalCoding); },
             [](CCodingDlg* dialog) {
               Radio(dialog, 1020)->click();
               Press(dialog, "1");
             });
  QCOMPARE(fileCoding, 6);
  CTextBuffer buffer;
  platform::MemorySource source("A");
  QVERIFY(buffer.ReadText(source, 0));
  platform::MemorySink sink;
  QVERIFY(buffer.WriteText(sink, 1));
  QVERIFY(sink.Data().size() >= 4);
  // Expected are the mark FF FE and then 'A' as 41 00, low byte first. The literal is split
  // because "\xFEA" would read A as another hex digit, and the length 4 is given because the text
  // contains a zero byte.
  QCOMPARE(QByteArray::fromStdString(sink.Data().substr(0, 4)), QByteArray("\xFF\xFE"
                                                                           "A\0",
                                                                           4));
}

void CodingDialogTest::byteOrderMarkReadShowsInTheDialog() {
  CTextBuffer buffer;
  // Split for the same reason: a, b and c are hex digits and would be drawn into the \xBF escape.
  platform::MemorySource source(
      "\xEF\xBB\xBF"
      "abc");
  QVERIFY(buffer.ReadText(source, 1));
  // init() left this at 0 and the test assigns nothing, so the 4 comes from reading the mark.
  QCOMPARE(fileCoding, 4);
  CMainFrame main;
  QList<int> checked;
  WithDialog([&] { main.OnCommand(command::kExternalCoding); },
             [&](CCodingDlg* dialog) {
               checked = CheckedIds(dialog);
               Press(dialog, "1");
             });
  // value(0) yields 0 for an empty list instead of asserting, so a dialog with nothing checked
  // fails the comparison cleanly.
  QCOMPARE(checked.value(0), 1013);
  QCOMPARE(fileCoding, 4);  // OK without a change keeps it
}

void CodingDialogTest::tablesMissingShowsTheDisabledKjddChecked() {
  QTemporaryDir empty;
  // A local object takes the failed load, which leaves theInputMethod as it is for other tests.
  // The dialog is therefore opened directly with this object's coding and not through the main
  // frame.
  CInputMethod methods;
  QCOMPARE(methods.LoadTablesFrom(empty.path().toStdString(), ""), -1);
  QCOMPARE(methods.systemInputCoding, 0);
  QList<int> checked;
  // Starts as true so that the check below fails if the lambda never ran.
  bool enabled = true;
  WithDialog([&] { RunExternalCodingDialog(nullptr, methods.systemInputCoding); },
             [&](CCodingDlg* dialog) {
               checked = CheckedIds(dialog);
               enabled = Radio(dialog, 1009)->isEnabled();
               Press(dialog, "1");
             });
  QCOMPARE(checked.value(2), 1009);
  QVERIFY(!enabled);
  // OK keeps 0 although its button is disabled: being disabled stops the user from picking 1009,
  // not the dialog from showing it checked.
  QCOMPARE(methods.systemInputCoding, 0);
}

QTEST_MAIN(CodingDialogTest)
#include "coding_dialog_test.moc"
