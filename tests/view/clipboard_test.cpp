// Cut, Copy and Paste of the editor pane on the offscreen platform's
// clipboard, with the code tables of the build's data tree: both forms of a
// copy, paste from Tavo and from other programs in each clipboard coding,
// line breaks, and the commands' enabled states.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include "support/coding_fixture.h"
#include "view/clipboard_data.h"
#include "view_fixture.h"

using namespace view_test;

Q_DECLARE_METATYPE(std::string)

namespace {

void PutPlainText(const QString& text) {
  auto* data = new QMimeData;
  data->setText(text);
  QGuiApplication::clipboard()->setMimeData(data);
}

QByteArray PrivateBlock() {
  return QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(privateFormat));
}

const QSize kClient(400, 220);

}  // namespace

class ClipboardTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    LoadDataTreeTables();
    QVERIFY(theCodeTables.loaded == 1);
  }
  void cleanupTestCase() { UnloadTables(); }
  void init() { QGuiApplication::clipboard()->clear(); }

  void copyInOnePanePastesUnchangedInAnotherDocument_data();
  void copyInOnePanePastesUnchangedInAnotherDocument();
  void plainTextOfACopy_data();
  void plainTextOfACopy();
  void pasteOfAnotherProgramsText_data();
  void pasteOfAnotherProgramsText();
  void threeLinesTravelWithCrLf();
  void pasteReplacesTheSelection();
  void cutPutsTheSelectionOnTheClipboardBeforeDeleting();
  void enabledStates_data();
  void enabledStates();
  void emptyOrUnfetchablePrivateBlockPastesNothing();
};

// Japanese of the Japanese region, a GBK code and ASCII, in every coding
// the clipboard offers: the private format carries the bytes as they are.
void ClipboardTest::copyInOnePanePastesUnchangedInAnotherDocument_data() {
  QTest::addColumn<int>("coding");
  QTest::newRow("KJDD") << 0;
  QTest::newRow("Shift JIS") << 2;
  QTest::newRow("GBK") << 5;
}

void ClipboardTest::copyInOnePanePastesUnchangedInAnotherDocument() {
  QFETCH(int, coding);
  CodingSettingsGuard guard;
  clipboardCoding = coding;
  // 亜, ア, 啊 (a GBK code), then ASCII; ア has no GBK code of its own
  // apart from the table's, and 啊 no Shift JIS one.
  const std::string line = Jis(16, 1) + Jis(5, 2) + "\xB0\xA1" + "ab";
  SinglePane source(line, kClient);
  SinglePane target("xy", kClient);
  Select(source.view, 0, 0, 0, static_cast<int>(line.size()));
  QVERIFY(source.view.CopySelectionToClipboard());
  PlaceCaret(target.view, 0, 1);  // between x and y
  target.view.OnEditPaste();
  QCOMPARE(Bytes(BufferText(target.buffer())), Bytes("x" + line + "y"));
  QCOMPARE(target.view.curColumn, 1 + static_cast<int>(line.size()));
  QVERIFY(target.doc.modified);
  QVERIFY(!source.doc.modified);
}

// What other programs read: the text's bytes in the clipboard coding,
// decoded from that coding.
void ClipboardTest::plainTextOfACopy_data() {
  QTest::addColumn<int>("coding");
  QTest::addColumn<std::string>("internal");
  QTest::addColumn<QString>("plain");
  // KJDD: the plain text is what the internal code means.
  QTest::newRow("KJDD Japanese") << 0 << Jis(16, 1) + Jis(4, 2) + "A" << QString::fromUtf8("亜あA");
  QTest::newRow("KJDD GBK code") << 0 << std::string("\xB0\xA1") << QString::fromUtf8("啊");
  QTest::newRow("GBK Japanese") << 5 << Jis(16, 1) + Jis(5, 2) << QString::fromUtf8("亜ア");
  QTest::newRow("Shift JIS Japanese") << 2 << Jis(16, 1) + Jis(1, 1) << QString::fromUtf8("亜　");
  // A backslash stays a backslash in Shift JIS text.
  QTest::newRow("Shift JIS ASCII") << 2 << std::string("C:\\a~") << QString::fromUtf8("C:\\a~");
}

void ClipboardTest::plainTextOfACopy() {
  QFETCH(int, coding);
  QFETCH(std::string, internal);
  QFETCH(QString, plain);
  CodingSettingsGuard guard;
  clipboardCoding = coding;
  SinglePane pane(internal, kClient);
  pane.view.OnSelectAll();
  QVERIFY(pane.view.CopySelectionToClipboard());
  QCOMPARE(QGuiApplication::clipboard()->text(), plain);
  QCOMPARE(PrivateBlock(), Bytes(internal + std::string(1, '\0')));
}

// Text put on the clipboard by another program: encoded into the clipboard
// coding and converted into the internal code.
void ClipboardTest::pasteOfAnotherProgramsText_data() {
  QTest::addColumn<int>("coding");
  QTest::addColumn<QString>("plain");
  QTest::addColumn<std::string>("internal");
  QTest::newRow("KJDD") << 0 << QString::fromUtf8("亜A") << Jis(16, 1) + "A";
  QTest::newRow("GBK") << 5 << QString::fromUtf8("亜啊") << Jis(16, 1) + "\xB0\xA1";
  // Half-width katakana become full-width: two bytes of Shift JIS, four of
  // internal code.
  QTest::newRow("Shift JIS half-width kana")
      << 2 << QString::fromUtf8("ｱｲ") << Jis(5, 2) + Jis(5, 4);
  // A character that Shift JIS lacks becomes "?".
  QTest::newRow("Shift JIS lacks") << 2 << QString::fromUtf8("啊b") << std::string("?b");
  // A zero character would end the internal text: it is left out, the rest
  // comes in.
  QTest::newRow("zero character") << 5
                                  << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))
                                  << std::string("ab");
  QTest::newRow("GBK lacks") << 5 << QString::fromUtf8("가") << std::string("?");
  // GBK lacks half-width katakana too: they arrive full-width, marks joined.
  QTest::newRow("GBK half-width kana") << 5 << QString::fromUtf8("ｱｶﾞ") << Jis(5, 2) + Jis(5, 12);
}

void ClipboardTest::pasteOfAnotherProgramsText() {
  QFETCH(int, coding);
  QFETCH(QString, plain);
  QFETCH(std::string, internal);
  CodingSettingsGuard guard;
  clipboardCoding = coding;
  SinglePane pane("", kClient);
  PutPlainText(plain);
  pane.view.OnEditPaste();
  QCOMPARE(Bytes(BufferText(pane.buffer())), Bytes(internal));
  QVERIFY(pane.doc.modified);
}

void ClipboardTest::threeLinesTravelWithCrLf() {
  SinglePane source("one\ntwo\nthree", kClient);
  Select(source.view, 0, 1, 2, 3);
  QVERIFY(source.view.CopySelectionToClipboard());
  QCOMPARE(PrivateBlock(), QByteArray("ne\r\ntwo\r\nthr\0", 13));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ne\r\ntwo\r\nthr"));

  SinglePane target("[]", kClient);
  PlaceCaret(target.view, 0, 1);
  target.view.OnEditPaste();
  QCOMPARE(target.buffer().LineCount(), 3);
  QCOMPARE(Bytes(BufferText(target.buffer())), Bytes("[ne\ntwo\nthr]"));
  QCOMPARE(target.view.curLine, 2);
  QCOMPARE(target.view.curColumn, 3);
}

void ClipboardTest::pasteReplacesTheSelection() {
  SinglePane pane("abcdef", kClient);
  PutPlainText(QStringLiteral("XY"));
  Select(pane.view, 0, 1, 0, 4);
  pane.view.OnEditPaste();
  QCOMPARE(Bytes(BufferText(pane.buffer())), Bytes("aXYef"));
  QVERIFY(!pane.buffer().hasSelection);
}

void ClipboardTest::cutPutsTheSelectionOnTheClipboardBeforeDeleting() {
  SinglePane pane("abcdef", kClient);
  Select(pane.view, 0, 2, 0, 5);
  pane.view.OnCmdMsg(command::kEditCut, nullptr);
  QCOMPARE(Bytes(BufferText(pane.buffer())), Bytes("abf"));
  QCOMPARE(PrivateBlock(), QByteArray("cde\0", 4));
  QCOMPARE(pane.view.curColumn, 2);
  QVERIFY(pane.doc.modified);
}

// Copy and Cut follow the selection, also during a run; Paste follows the
// clipboard and is off during a run.
void ClipboardTest::enabledStates_data() {
  QTest::addColumn<bool>("selection");
  QTest::addColumn<bool>("clipboardText");
  QTest::addColumn<bool>("running");
  QTest::addColumn<bool>("copy");
  QTest::addColumn<bool>("paste");
  QTest::newRow("nothing") << false << false << false << false << false;
  QTest::newRow("selection") << true << false << false << true << false;
  QTest::newRow("clipboard text") << false << true << false << false << true;
  QTest::newRow("both, running") << true << true << true << true << false;
}

void ClipboardTest::enabledStates() {
  QFETCH(bool, selection);
  QFETCH(bool, clipboardText);
  QFETCH(bool, running);
  QFETCH(bool, copy);
  QFETCH(bool, paste);
  SinglePane pane("abc", kClient);
  if (selection) Select(pane.view, 0, 0, 0, 2);
  if (clipboardText) PutPlainText(QStringLiteral("x"));
  pane.doc.running = running;
  for (int id : {command::kEditCopy, command::kEditCut}) {
    CCmdUI ui;
    QVERIFY(pane.view.OnCmdMsg(id, &ui));
    QCOMPARE(ui.enabled, copy);
  }
  CCmdUI ui;
  QVERIFY(pane.view.OnCmdMsg(command::kEditPaste, &ui));
  QCOMPARE(ui.enabled, paste);
}

void ClipboardTest::emptyOrUnfetchablePrivateBlockPastesNothing() {
  SinglePane pane("abcdef", kClient);
  Select(pane.view, 0, 1, 0, 4);
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(privateFormat), QByteArray());
  QGuiApplication::clipboard()->setMimeData(data);
  pane.view.OnEditPaste();
  QCOMPARE(Bytes(BufferText(pane.buffer())), Bytes("abcdef"));
  QVERIFY(pane.buffer().hasSelection);
  QVERIFY(!pane.doc.modified);
}

QTEST_MAIN(ClipboardTest)
#include "clipboard_test.moc"
