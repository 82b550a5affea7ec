// Edit > Undo and Redo in the editor pane: each command of the pane undone
// gives back the text, caret, selection and the document's modified flag it
// had, and redone the state after it; the commands' enabled states.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include "support/coding_fixture.h"
#include "view/command_ids.h"
#include "view_fixture.h"

using namespace view_test;

namespace {

// Checks that undo and redo bring the pane back to earlier states. The data-driven test records
// the state, runs one command, undoes it in the row's number of steps, then redoes it, comparing
// after both. The other test follows the enabled flags through typing, a translation run and undo.
// Both go through OnCmdMsg, where a CCmdUI pointer asks whether the command is enabled and a null
// pointer runs it.
const QSize kClient(400, 220);

// A snapshot by value, so later edits leave it alone. The selection is held as present or absent;
// its ends take no part in the comparison.
struct PaneState {
  std::string text;
  int curLine;
  int curColumn;
  bool selection;
  bool modified;
  bool operator==(const PaneState&) const = default;
};

PaneState StateOf(SinglePane& pane) {
  return {BufferText(pane.buffer()), pane.view.curLine, pane.view.curColumn,
          pane.buffer().hasSelection != 0, pane.doc.modified};
}

QString Describe(const PaneState& s) {
  // Latin-1 maps each byte to one character, so text that is not valid UTF-8 still shows in the
  // message.
  return QStringLiteral("[%1] caret %2 %3 selection %4 modified %5")
      .arg(QString::fromLatin1(s.text.c_str()))
      .arg(s.curLine)
      .arg(s.curColumn)
      .arg(s.selection)
      .arg(s.modified);
}

void Keys(CTavoView& view, const std::string& text) {
  // The unsigned type keeps bytes from 0x80 up positive as key codes where char is signed.
  for (unsigned char c : text) view.OnEditorKey(c, 0);
}

enum class Op { kType, kEnter, kBackspace, kPaste, kCut, kClearAll, kSplit, kTypeThenEnter };

}  // namespace

// Lets Op be a column of test data. The macro has to stand at global scope, ahead of the first
// addColumn<Op>.
Q_DECLARE_METATYPE(Op)

class UndoTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    LoadDataTreeTables();
    QVERIFY(theCodeTables.loaded == 1);
  }
  void cleanupTestCase() { UnloadTables(); }

  void eachCommandUndoneAndRedone_data() {
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("steps");
    // The three characters typed count as one undo step.
    QTest::newRow("typing") << Op::kType << 1;
    QTest::newRow("enter") << Op::kEnter << 1;
    QTest::newRow("backspace") << Op::kBackspace << 1;
    QTest::newRow("paste over the selection") << Op::kPaste << 1;
    QTest::newRow("cut") << Op::kCut << 1;
    QTest::newRow("clear all") << Op::kClearAll << 1;
    QTest::newRow("split to sentences") << Op::kSplit << 1;
    // Enter starts a step of its own, so "xy\r" takes two undos: the line break, then "xy".
    QTest::newRow("typing, then enter") << Op::kTypeThenEnter << 2;
  }

  void eachCommandUndoneAndRedone() {
    QFETCH(Op, op);
    QFETCH(int, steps);
    SinglePane pane("first. second.\nthird line", kClient);
    Select(pane.view, 0, 2, 1, 3);
    // The drag left the caret at (1, 3) with a selection. A click on the same place drops the
    // selection, so the keys act at the caret: "abc" gives "thiabcrd line".
    if (op == Op::kType || op == Op::kEnter || op == Op::kBackspace || op == Op::kTypeThenEnter) {
      PlaceCaret(pane.view, 1, 3);
    }
    const PaneState before = StateOf(pane);
    switch (op) {
      case Op::kType:
        Keys(pane.view, "abc");
        break;
      case Op::kEnter:
        pane.view.OnEditorKey(13, 0);
        break;
      case Op::kBackspace:
        pane.view.OnEditorKey(8, 0);
        break;
      case Op::kPaste: {
        auto* data = new QMimeData;
        data->setText(QStringLiteral("P\nQ"));
        // The clipboard takes ownership of the data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        pane.view.OnCmdMsg(command::kEditPaste, nullptr);
        break;
      }
      case Op::kCut:
        pane.view.OnCmdMsg(command::kEditCut, nullptr);
        break;
      case Op::kClearAll:
        pane.view.OnCmdMsg(command::kClearAll, nullptr);
        break;
      case Op::kSplit:
        pane.view.OnCmdMsg(command::kSplitSentences, nullptr);
        break;
      case Op::kTypeThenEnter:
        Keys(pane.view, "xy\r");
        break;
    }
    const PaneState after = StateOf(pane);
    // Without a change of text, the comparison after the undo would prove nothing.
    QVERIFY(after.text != before.text);
    for (int i = 0; i < steps; ++i) pane.view.OnCmdMsg(command::kEditUndo, nullptr);
    QVERIFY2(StateOf(pane).text == before.text && StateOf(pane).modified == before.modified &&
                 StateOf(pane).selection == before.selection,
             qPrintable(Describe(StateOf(pane)) + " wanted " + Describe(before)));
    QCOMPARE(pane.view.curLine, before.curLine);
    QCOMPARE(pane.view.curColumn, before.curColumn);
    CCmdUI ui;
    pane.view.OnCmdMsg(command::kEditUndo, &ui);
    // With undo disabled again, the row's steps were the pane's whole history.
    QVERIFY(!ui.enabled);
    for (int i = 0; i < steps; ++i) pane.view.OnCmdMsg(command::kEditRedo, nullptr);
    QVERIFY2(StateOf(pane) == after,
             qPrintable(Describe(StateOf(pane)) + " wanted " + Describe(after)));
  }

  void enabledStates() {
    SinglePane pane("abc", kClient);
    auto enabled = [&pane](int id) {
      CCmdUI ui;
      pane.view.OnCmdMsg(id, &ui);
      return ui.enabled;
    };
    QVERIFY(!enabled(command::kEditUndo));
    QVERIFY(!enabled(command::kEditRedo));
    Keys(pane.view, "d");
    QVERIFY(enabled(command::kEditUndo));
    QVERIFY(!enabled(command::kEditRedo));
    // During a run undo is reported as disabled, and the command also does nothing if sent anyway:
    // the text stays "dabc".
    pane.doc.running = true;
    QVERIFY(!enabled(command::kEditUndo));
    pane.view.OnCmdMsg(command::kEditUndo, nullptr);
    QCOMPARE(BufferText(pane.buffer()), std::string("dabc"));
    pane.doc.running = false;
    pane.view.OnCmdMsg(command::kEditUndo, nullptr);
    QCOMPARE(BufferText(pane.buffer()), std::string("abc"));
    QVERIFY(!pane.doc.modified);
    QVERIFY(enabled(command::kEditRedo));
    // The editor key of Ctrl+Z changes nothing in the buffer.
    pane.view.OnEditorKey(1306, 0);
    QCOMPARE(BufferText(pane.buffer()), std::string("abc"));
    // A redo by that key would have brought "dabc" back and used up the one step.
    QVERIFY(enabled(command::kEditRedo));
  }
};

QTEST_MAIN(UndoTest)
#include "undo_test.moc"
