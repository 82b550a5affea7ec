// The application shell on the offscreen platform: the menus, the tool bar,
// the status bar, the mode commands, the child frame's rows and the
// Bilingual command, the application's start-up, documents and recent
// files, the About box and the message pre-translation hook.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <vector>

#include "app/about_dialog.h"
#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/tavo_app.h"
#include "coding/code_tables.h"
#include "coding/coding_names.h"
#include "document/tavo_doc.h"
#include "document/translate_settings.h"
#include "glyphs/glyph_fonts.h"
#include "platform/machine_settings.h"
#include "platform/message_box.h"
#include "view/tavo_view.h"

// Every call of the engine's translation-memory switch, in order. This
// definition takes the place of the engine library's for the test program.
static std::vector<int> useTmCalls;
// init empties the list before it builds the application, so a test sees the calls made since
// then, including those made while a frame is constructed.
extern "C" void tavo_use_tm(uint8_t on) {
  useTmCalls.push_back(on);
}

namespace {

// The ids of a menu's items in order, 0 for a separator, -1 for a submenu.
QList<int> Ids(const QMenu* menu) {
  QList<int> ids;
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      ids << 0;
    } else if (action->menu() != nullptr) {
      // Submenus are told apart before the id is read, so a submenu counts as -1 whatever data its
      // action carries.
      ids << -1;
    } else {
      // An action without data also gives 0 and would look like a separator in the list.
      ids << action->data().toInt();
    }
  }
  return ids;
}

// The titles keep the & that marks the mnemonic, so expected lists must contain it.
QStringList Titles(const std::vector<QMenu*>& menus) {
  QStringList titles;
  for (const QMenu* menu : menus) titles << menu->title();
  return titles;
}

// Looks at the menu's direct items and compares the whole text, & included. Null when no submenu
// has that title.
QMenu* Submenu(const QMenu* menu, const QString& title) {
  for (QAction* action : menu->actions()) {
    if (action->menu() != nullptr && action->text() == title) return action->menu();
  }
  return nullptr;
}

// While it lives, message boxes raised through the platform hook are recorded here. The hook holds
// `this`, so the destructor has to put the previous hook back; recorders that overlap must end in
// reverse order.
class MessageRecorder {
 public:
  MessageRecorder() {
    previous = platform::SetMessageBoxHook(
        [this](std::string_view text, std::string_view) { texts.emplace_back(text); });
  }
  ~MessageRecorder() { platform::SetMessageBoxHook(previous); }
  std::vector<std::string> texts;

 private:
  platform::MessageBoxHook previous;
};

// Replaces an existing file. The QFile closes on return, so the bytes are on disk for the code
// under test. A failed QVERIFY leaves just this helper: QtTest marks the test as failed, but the
// caller goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Answers the "Save changes to ...?" boxes that come up, in order, with
// `answers`; records each box's text.
class SaveQuestionAnswerer {
 public:
  // A message box blocks its caller in a nested event loop, and the timer keeps firing there.
  // Every 10 ms it looks for a modal box, so the answerer has to be created before the call that
  // asks.
  explicit SaveQuestionAnswerer(QList<QMessageBox::StandardButton> answers) : answers(answers) {
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // With no answers left the box stays up and the caller keeps waiting. A test that wants to
      // catch a surplus question must supply a spare answer.
      if (box == nullptr || this->answers.isEmpty()) return;
      texts << box->text();
      // The answer is taken off the list before the click, so the next tick already sees the
      // following one. The box must have the button named.
      box->button(this->answers.takeFirst())->click();
    });
    timer.start();
  }
  QStringList texts;

 private:
  // `this->answers` is written out in the constructor's lambda because the parameter of the same
  // name hides the member there.
  QList<QMessageBox::StandardButton> answers;
  QTimer timer;
};

// The child frame's splitter made exactly `height` pixels high.
void SetSplitterHeight(CChildFrame* frame, int height) {
  // `extra` is what the title bar and borders add. A frame of 440 around a splitter of 400 has 40
  // extra, so asking for 500 resizes the frame to 540. The events are then processed so that the
  // new layout holds on return.
  const int extra = frame->height() - frame->splitter->height();
  frame->resize(frame->width(), height + extra);
  QApplication::processEvents();
}

}  // namespace

// QtTest runs the slots in the order declared, with init before and cleanup after each. The
// application object is new for each test, while the temporary folder, the loaded fonts and the
// code tables last for the whole run.
class AppTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void menusWithoutDocument();
  void menusWithDocument();
  void captionsOfOwnItems();
  void toolBarOrder();
  void promptsAsStatusAndToolTips();
  void freshRunChecks();
  void modeCommands();
  void useTransMemCallsEngine();
  void laterCommandsDisabled();
  void printCommandsNeedADocument();
  void statusBarPanes();
  void newDocumentShowsUpperPaneOnly();
  void bilingualRowHeights();
  void bilingualCarets();
  void translationRunSplitsEvenly();
  void startWithoutArguments();
  void newDocumentWhileMaximised();
  void childFrameShowsTavoIcon();
  void captionFollowsActiveChild();
  void startWithFileOpensCompanions();
  void startWithMissingFileFails();
  void openDialogDetectsCodings();
  void recentFileListKeepsTen();
  void recentFileMenuRebuildKeepsNoOldItems();
  void droppedFilesOpen();
  void saveAsWritesFileSet();
  void saveAsWritesTheChosenCoding();
  void closingModifiedDocumentAsks();
  void cancelledExitKeepsEveryDocument();
  void aboutBoxVersion();
  void messageFilterSeesEventsFirst();

 private:
  // Files written by one test are still there for the next ones, so tests use file names of their
  // own. saveAsWritesTheChosenCoding depends on "cancelled.jpn" not existing.
  QTemporaryDir dir;
  // Owned by the fixture: made in init, deleted in cleanup. recentFileListKeepsTen replaces it
  // halfway through.
  CTavoApp* app = nullptr;
  // The main frame of `app`, not owned here. It stays null in tests that build a CMainFrame of
  // their own, and cleanup uses it to reach the open documents.
  CMainFrame* frame = nullptr;
};

void AppTest::initTestCase() {
  // The framework's settings go to a test location, emptied first.
  QStandardPaths::setTestModeEnabled(true);
  QSettings(QString::fromLatin1(kSettingsOrganisation), QString::fromLatin1(kSettingsApplication))
      .clear();
  QVERIFY(dir.isValid());
  // The fonts of the build's data tree: panes paint what they show.
  theFonts.LoadFontsFrom(TAVO_TEST_DATA_DIR);
  // When this fails QtTest runs none of the test functions, so they can count on loaded fonts.
  QCOMPARE(theFonts.status, 1);
}

// The direction and the mode are globals that outlive the application object. Without the reset a
// test would start with what the one before it chose.
void AppTest::init() {
  translateDirection = 0;
  translateMode = 0;
  useTmCalls.clear();
  app = new CTavoApp;
  frame = nullptr;
}

// QtTest calls this after a failed test as well, so documents may still be open and modified here.
void AppTest::cleanup() {
  if (frame != nullptr) {
    // Nothing asks to save: the documents are thrown away.
    for (QMdiSubWindow* window : frame->MdiArea()->subWindowList()) {
      // Relies on each MDI window being a CChildFrame. The flags are cleared before the
      // application is deleted, while the documents still exist.
      qobject_cast<CChildFrame*>(window)->Document()->SetModifiedFlag(0);
    }
  }
  delete app;
  app = nullptr;
  // Drops what the test stored, such as its recent files, so that the next test starts with an
  // empty list.
  QSettings(QString::fromLatin1(kSettingsOrganisation), QString::fromLatin1(kSettingsApplication))
      .clear();
}

void AppTest::menusWithoutDocument() {
  // A frame built without InitInstance has no document, which is the state wanted here.
  CMainFrame main(app);
  QVERIFY(!main.ShowsDocumentMenu());
  QCOMPARE(Titles(main.CurrentMenus()),
           QStringList({"&File", "&View", "&Translate", "&Options", "&Help"}));
  using namespace command;
  // With no recent files, one item with the id kFileMruFirst holds the place of the list between
  // its separators.
  QCOMPARE(Ids(main.CurrentMenus()[0]),
           QList<int>({kFileNew, kFileOpen, 0, kFilePrintSetup, 0, kFileMruFirst, 0, kAppExit}));
  QCOMPARE(Ids(main.CurrentMenus()[1]), QList<int>({kViewToolbar, kViewStatusBar}));
}

void AppTest::menusWithDocument() {
  // Starting without arguments opens an untitled document, and that brings up the document menus.
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  QVERIFY(frame->ShowsDocumentMenu());
  const std::vector<QMenu*> menus = frame->CurrentMenus();
  QCOMPARE(Titles(menus),
           QStringList({"&File", "&Edit", "&View", "&Translate", "&Options", "&Window", "&Help"}));
  using namespace command;
  QCOMPARE(Ids(menus[0]), QList<int>({kFileNew, kFileOpen, kFileClose, kFileSave, kFileSaveAs,
                                      kExportMemory, 0, kFilePrint, kFilePrintPreview,
                                      kFilePrintSetup, 0, kFileMruFirst, 0, kAppExit}));
  QCOMPARE(Ids(menus[1]),
           QList<int>({kEditUndo, kEditRedo, 0, kEditCut, kEditCopy, kEditPaste, 0, kEditFind,
                       kFindNext, kEditReplace, 0, kSelectAll, kClearAll, kSplitSentences}));
  QCOMPARE(Ids(menus[2]), QList<int>({kViewToolbar, kViewStatusBar, 0, kBilingual}));
  QCOMPARE(Ids(menus[3]),
           QList<int>({kTranslateStart, kTranslateStop, 0, kDictionary, 0, kAddToMemory}));
  // The three -1 entries are the submenus whose contents the next checks compare.
  QCOMPARE(Ids(menus[4]), QList<int>({kExternalCoding, -1, -1, -1, 0, kUseTransMem}));
  QCOMPARE(
      Ids(Submenu(menus[4], "Internal Input")),
      QList<int>({kInputQuWei, kInputPinYin, kInputQuDian, kInputHanYin, kInputRoma, kInputAscii}));
  QCOMPARE(Ids(Submenu(menus[4], "Languages")),
           QList<int>({kLangJapaneseToChinese, kLangChineseToJapanese}));
  QCOMPARE(Ids(Submenu(menus[4], "Translate Mode")), QList<int>({kModeSentence, kModeParagraph}));
  // Compares the first four items alone; what follows them in the Window menu is left open.
  QCOMPARE(Ids(menus[5]).mid(0, 4),
           QList<int>({kWindowCascade, kWindowTile, kWindowArrange, kWindowSplit}));
  QCOMPARE(Ids(menus[6]), QList<int>({kAppAbout}));
  // Closing the last document brings menu 128 back.
  frame->ActiveChildFrame()->close();
  // The menus may change back just after close() returns, so the check is repeated while events
  // are processed.
  QTRY_VERIFY(!frame->ShowsDocumentMenu());
}

void AppTest::captionsOfOwnItems() {
  CMainFrame main(app);
  using namespace command;
  // Each caption is compared whole: the & marks the mnemonic, and the text after the tab is the
  // key hint.
  const std::pair<int, const char*> captions[] = {
      {kTranslateStart, "&Start"},
      {kTranslateStop, "Sto&p"},
      {kDictionary, "&Dictionary"},
      {kExternalCoding, "&External Coding ..."},
      {kInputQuWei, "QuWei\tAlt+F1"},
      {kInputPinYin, "PinYin\tAlt+F3"},
      {kInputQuDian, "QuDian\tAlt+F2"},
      {kInputHanYin, "HanYin\tAlt+F4"},
      {kInputRoma, "Roma\tAlt+F7"},
      {kInputAscii, "ASCII\tAlt+F10"},
      {kLangJapaneseToChinese, "Japanese->Chinese"},
      {kLangChineseToJapanese, "Chinese->Japanese"},
      {kModeSentence, "&Sentence"},
      {kModeParagraph, "&Paragraph"},
      {kUseTransMem, "Use TransMem"},
      {kBilingual, "&Bilingual"},
      {kFindNext, "Find &Next\tF3"},
      {kSelectAll, "Select &All\tCtrl+A"},
      {kClearAll, "Clea&r All"},
      {kSplitSentences, "Split to Sentences"},
  };
  for (const auto& [id, caption] : captions) {
    // The caption serves as the failure message, so a missing action shows which row of the table
    // it was.
    QVERIFY2(main.Action(id) != nullptr, caption);
    QCOMPARE(main.Action(id)->text(), QString::fromLatin1(caption));
    // The key hints are text only: the keys belong to the accelerators and
    // the input methods.
    QVERIFY(main.Action(id)->shortcut().isEmpty());
  }
  QCOMPARE(main.Action(kEditCut)->text(), QStringLiteral("Cu&t\tCtrl+X"));
  QCOMPARE(main.Action(kEditReplace)->text(), QStringLiteral("&Replace...\tCtrl+R"));
  // Accelerator table 128.
  QStringList keys;
  // Collects the shortcuts of the actions attached to the frame itself. The menu items above were
  // required to have none.
  for (QAction* action : main.actions()) keys << action->shortcut().toString();
  // F3 is Find Next, as its menu item hints.
  for (const char* key : {"Ctrl+A", "Ctrl+C", "Ctrl+F", "Ctrl+N", "Ctrl+O", "Ctrl+P", "Ctrl+S",
                          "Ctrl+V", "Alt+Backspace", "Shift+Del", "F3"}) {
    QVERIFY2(keys.contains(QString::fromLatin1(key)), key);
  }
  // A hint does not imply a key: Cut shows Ctrl+X and Replace shows Ctrl+R, yet neither may be
  // bound on the frame, whereas Shift+Del must be.
  QVERIFY(!keys.contains(QStringLiteral("Ctrl+X")));
  QVERIFY(!keys.contains(QStringLiteral("Ctrl+R")));
}

void AppTest::toolBarOrder() {
  CMainFrame main(app);
  using namespace command;
  QList<int> ids;
  for (const QAction* action : main.toolBar->actions()) {
    // Separators count as 0, so the grouping of the buttons is compared along with their order.
    ids << (action->isSeparator() ? 0 : action->data().toInt());
    if (!action->isSeparator()) {
      QVERIFY(!action->icon().isNull());
      // value(0) gives an invalid size for an icon without sizes, so the comparison fails there
      // instead of reading past the end of the list.
      QCOMPARE(action->icon().availableSizes().value(0), QSize(16, 15));
    }
  }
  QCOMPARE(ids, QList<int>({kFileNew,
                            kFileOpen,
                            kFileSave,
                            0,
                            kEditCut,
                            kEditCopy,
                            kEditPaste,
                            0,
                            kEditFind,
                            0,
                            kFilePrint,
                            kAppAbout,
                            0,
                            kLangJapaneseToChinese,
                            kLangChineseToJapanese,
                            0,
                            kTranslateStart,
                            kTranslateStop,
                            0,
                            kModeSentence,
                            kModeParagraph,
                            0,
                            kDictionary}));
  QCOMPARE(main.toolBar->iconSize(), QSize(16, 15));
}

void AppTest::promptsAsStatusAndToolTips() {
  CMainFrame main(app);
  using namespace command;
  struct Prompt {
    int id;
    const char* status;
    const char* tip;
  };
  const Prompt prompts[] = {
      {kBilingual, "Browse both text of Japanese and Chinese", "Both"},
      {kTranslateStart, "Start Translation", "Start"},
      {kTranslateStop, "Stop Translation", "Stop"},
      {kExternalCoding, "Set external coding scheme", "External coding"},
      {kModeSentence, "Sentence translation mode", "Sentence"},
      {kModeParagraph, "Text translation mode", "Paragraph"},
      {kDictionary, "Lookup dictionary", "Dictionary"},
      {kLangJapaneseToChinese, "Japanses to Chinese translation", "Japanese->Chinese"},
      {kLangChineseToJapanese, "Chinese to Japanese translation", "Chinese->Japanese"},
  };
  // Each command has two texts: the longer one for the status bar and the short one for the tool
  // tip. Both must match the table exactly.
  for (const Prompt& prompt : prompts) {
    QCOMPARE(main.Action(prompt.id)->statusTip(), QString::fromLatin1(prompt.status));
    QCOMPARE(main.Action(prompt.id)->toolTip(), QString::fromLatin1(prompt.tip));
  }
  // These commands have no prompt, so their status tip has to stay empty.
  for (int id : {kSelectAll, kClearAll, kSplitSentences, kUseTransMem, kInputQuWei}) {
    QVERIFY(main.Action(id)->statusTip().isEmpty());
  }
}

void AppTest::freshRunChecks() {
  CMainFrame main(app);
  // Refreshes the actions first, so the check marks below reflect the current state.
  main.UpdateCommandUI();
  using namespace command;
  // init set direction and mode to 0, which stands for Japanese to Chinese and for sentence mode.
  QVERIFY(main.Action(kLangJapaneseToChinese)->isChecked());
  QVERIFY(!main.Action(kLangChineseToJapanese)->isChecked());
  QVERIFY(main.Action(kModeSentence)->isChecked());
  QVERIFY(!main.Action(kModeParagraph)->isChecked());
  QVERIFY(!main.Action(kUseTransMem)->isChecked());
  QCOMPARE(main.useTransMem, 0);
  // ASCII is the current input method; the others are unchecked.
  QVERIFY(main.Action(kInputAscii)->isChecked());
  for (int id : {kInputQuWei, kInputPinYin, kInputQuDian, kInputHanYin, kInputRoma}) {
    QVERIFY(!main.Action(id)->isChecked());
  }
  // The construction switched the translation memory off.
  QCOMPARE(useTmCalls, std::vector<int>({0}));
}

void AppTest::modeCommands() {
  CMainFrame main(app);
  using namespace command;
  struct Case {
    int id;
    int wantDirection;
    int wantMode;
  };
  // The cases build on each other and their order matters. From direction 0 and mode 0, Paragraph
  // gives 0/1, Chinese to Japanese then 1/1, Sentence 1/0. Each command changes its own value and
  // leaves the other alone.
  const Case cases[] = {{kModeParagraph, 0, 1},
                        {kLangChineseToJapanese, 1, 1},
                        {kModeSentence, 1, 0},
                        {kLangJapaneseToChinese, 0, 0},
                        {kModeParagraph, 0, 1}};
  for (const Case& c : cases) {
    // No UpdateCommandUI follows, so OnCommand has to bring the check marks up to date itself.
    QVERIFY(main.OnCommand(c.id));
    QCOMPARE(translateDirection, c.wantDirection);
    QCOMPARE(translateMode, c.wantMode);
    QCOMPARE(main.Action(kLangJapaneseToChinese)->isChecked(), c.wantDirection == 0);
    QCOMPARE(main.Action(kLangChineseToJapanese)->isChecked(), c.wantDirection == 1);
    QCOMPARE(main.Action(kModeSentence)->isChecked(), c.wantMode == 0);
    QCOMPARE(main.Action(kModeParagraph)->isChecked(), c.wantMode == 1);
    // None of them is ever disabled.
    for (int id : {kModeSentence, kModeParagraph, kLangJapaneseToChinese, kLangChineseToJapanese}) {
      QVERIFY(main.QueryCommand(id).enabled);
    }
  }
  // Through the menu action as the user chooses it.
  main.Action(kModeSentence)->trigger();
  // The last case left the mode at 1, so the 0 here comes from the triggered action.
  QCOMPARE(translateMode, 0);
}

void AppTest::useTransMemCallsEngine() {
  CMainFrame main(app);
  main.Action(command::kUseTransMem)->trigger();
  QCOMPARE(main.useTransMem, 1);
  QVERIFY(main.Action(command::kUseTransMem)->isChecked());
  main.Action(command::kUseTransMem)->trigger();
  QCOMPARE(main.useTransMem, 0);
  QVERIFY(!main.Action(command::kUseTransMem)->isChecked());
  // The first 0 comes from building the frame, then 1 and 0 from the two triggers. The engine
  // hears of each change exactly once.
  QCOMPARE(useTmCalls, std::vector<int>({0, 1, 0}));
}

void AppTest::laterCommandsDisabled() {
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  frame->UpdateCommandUI();
  using namespace command;
  // The new document has no selection and the clipboard nothing to paste.
  QGuiApplication::clipboard()->clear();
  // These have nothing to act on in a fresh document: no selection, an empty clipboard, no
  // translation under way and no edit to undo.
  for (int id : {kEditCut, kEditCopy, kEditPaste, kTranslateStop, kEditUndo}) {
    QVERIFY2(!frame->QueryCommand(id).enabled, qPrintable(QString::number(id)));
    // QueryCommand gives the rule and the action shows what was applied to the user interface. An
    // id without an action is checked by the rule alone.
    if (QAction* action = frame->Action(id); action != nullptr) QVERIFY(!action->isEnabled());
    // A disabled command must also be refused when it arrives by another way than its menu item,
    // and OnCommand tells so by returning false.
    QVERIFY(!frame->OnCommand(id));
  }
  for (int id :
       {kFileNew,        kFileOpen,       kFileClose,     kFileSave,         kFileSaveAs,
        kAppExit,        kSelectAll,      kClearAll,      kSplitSentences,   kViewToolbar,
        kViewStatusBar,  kBilingual,      kWindowCascade, kWindowTile,       kWindowSplit,
        kAppAbout,       kModeSentence,   kUseTransMem,   kEditFind,         kFindNext,
        kEditReplace,    kExternalCoding, kFilePrint,     kFilePrintPreview, kFilePrintSetup,
        kTranslateStart, kInputQuWei,     kInputPinYin,   kInputQuDian,      kInputHanYin,
        kInputRoma,      kInputAscii,     kDictionary}) {
    QVERIFY2(frame->QueryCommand(id).enabled, qPrintable(QString::number(id)));
    // The action is used without a null check, so an id added to this list needs an action in the
    // frame.
    QVERIFY(frame->Action(id)->isEnabled());
  }
}

void AppTest::printCommandsNeedADocument() {
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  using namespace command;
  for (int id : {kFilePrint, kFilePrintDirect, kFilePrintPreview, kFilePrintSetup}) {
    QVERIFY2(frame->QueryCommand(id).enabled, qPrintable(QString::number(id)));
  }
  // Closes without the save question, which would otherwise wait for an answer if the document
  // counted as modified.
  frame->ActiveChildFrame()->CloseWithoutAsking();
  QTRY_VERIFY(frame->ActiveChildFrame() == nullptr);
  // The document went away outside a command, so the actions are refreshed before their state is
  // read.
  frame->UpdateCommandUI();
  for (int id : {kFilePrint, kFilePrintDirect, kFilePrintPreview}) {
    QVERIFY2(!frame->QueryCommand(id).enabled, qPrintable(QString::number(id)));
    // Being disabled is not enough: the command must also do nothing and return false when it is
    // sent directly.
    QVERIFY(!frame->OnCommand(id));
  }
  QVERIFY(!frame->Action(kFilePrint)->isEnabled());
  // Print Setup belongs to the application: there with no document too.
  QVERIFY(frame->QueryCommand(kFilePrintSetup).enabled);
  QVERIFY(frame->Action(kFilePrintSetup)->isEnabled());
}

void AppTest::statusBarPanes() {
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  QVERIFY(QTest::qWaitForWindowExposed(frame));
  QList<QLabel*> labels = frame->statusBar->findChildren<QLabel*>();
  QVERIFY(labels.size() >= 3);
  QCOMPARE(frame->PaneText(0), QStringLiteral("Ready"));
  CTavoView* upper = frame->ActiveChildFrame()->View(0);
  frame->activateWindow();
  upper->setFocus();
  // Focus arrives through the event loop. The test waits for it before it reads the panes that
  // describe the caret and the typing mode.
  QTRY_COMPARE(QApplication::focusWidget(), upper);
  QCOMPARE(frame->PaneText(1), QStringLiteral("Ln 1, Col 1"));
  QCOMPARE(frame->PaneText(2), QStringLiteral("INS"));
  // Two letters, Enter (13) and one more letter leave the caret on the second line behind one
  // character. The pane counts from 1, hence Ln 2, Col 2.
  for (int code : {int('a'), int('b'), 13, int('c')}) upper->OnEditorKey(code, 1);
  QCOMPARE(frame->PaneText(1), QStringLiteral("Ln 2, Col 2"));
  // Key code 282 switches pane 2 from INS to OVL.
  upper->OnEditorKey(282, 1);
  QCOMPARE(frame->PaneText(2), QStringLiteral("OVL"));
  // A command prompt shows in pane 0 while the item is highlighted.
  frame->Action(command::kTranslateStart)->showStatusText(frame);
  QCOMPARE(frame->PaneText(0), QStringLiteral("Start Translation"));
  frame->statusBar->clearMessage();
  // With the temporary message gone, pane 0 has to fall back to its standing text.
  QCOMPARE(frame->PaneText(0), QStringLiteral("Ready"));
  // View > Status Bar hides and shows it.
  frame->OnCommand(command::kViewStatusBar);
  // The same command id hides the bar the first time and shows it the second, and the item's check
  // mark has to follow.
  QVERIFY(!frame->statusBar->isVisible());
  QVERIFY(!frame->Action(command::kViewStatusBar)->isChecked());
  frame->OnCommand(command::kViewStatusBar);
  QVERIFY(frame->statusBar->isVisible());
}

void AppTest::newDocumentShowsUpperPaneOnly() {
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  QVERIFY(QTest::qWaitForWindowExposed(frame));
  CChildFrame* child = frame->ActiveChildFrame();
  QCOMPARE(child->Document()->bilingual, 0);
  SetSplitterHeight(child, 400);
  const QList<int> sizes = child->splitter->sizes();
  QCOMPARE(sizes[1], 0);
  // The handle still takes its width out of the 400 pixels although the lower row has none.
  QCOMPARE(sizes[0], 400 - child->splitter->handleWidth());
  // A collapsed pane may be hidden or merely have no height, and both are accepted.
  QVERIFY(!child->View(1)->isVisible() || child->View(1)->height() == 0);
  QVERIFY(child->View(0)->height() > 300);
}

void AppTest::bilingualRowHeights() {
  // Turning Bilingual on and resizing follow different rules: a height of 500 gives row 0 247
  // pixels on the toggle but 246 on a resize. That one pixel lets the window checks below tell
  // which rule was applied.
  QCOMPARE(RowHeightOnToggle(500, 1), 247);
  QCOMPARE(RowHeightOnResize(500, 1), 246);
  QCOMPARE(RowHeightOnToggle(500, 0), 500);
  QCOMPARE(RowHeightOnResize(501, 0), 501);
  // A height too small to share gives row 0 nothing, and never a negative height.
  QCOMPARE(RowHeightOnResize(9, 1), 0);

  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  QVERIFY(QTest::qWaitForWindowExposed(frame));
  // SetSplitterHeight works by resizing the child, so the child is first put in its normal,
  // unmaximised state.
  frame->ActiveChildFrame()->showNormal();
  CChildFrame* child = frame->ActiveChildFrame();
  SetSplitterHeight(child, 500);
  QCOMPARE(child->splitter->height(), 500);
  frame->OnCommand(command::kBilingual);
  QCOMPARE(child->Document()->bilingual, 1);
  // The document's flag is repeated in both text buffers, and the three have to agree after each
  // toggle.
  QCOMPARE(child->Document()->buffers[0].bilingual, 1);
  QCOMPARE(child->Document()->buffers[1].bilingual, 1);
  QCOMPARE(child->RowZeroIdealHeight(), 247);
  QCOMPARE(child->splitter->sizes()[0], 247);
  // 500 - 247 leaves 253 pixels for the handle and the lower pane. The loose bound avoids
  // depending on the handle's width.
  QVERIFY(child->splitter->sizes()[1] > 200);
  QVERIFY(frame->Action(command::kBilingual)->isChecked());
  // A resize to the same client height applies the resize rule.
  SetSplitterHeight(child, 501);
  // The step by way of 501 is needed: asking for 500 while the height is already 500 would cause
  // no resize, and the toggle's 247 would remain.
  SetSplitterHeight(child, 500);
  QCOMPARE(child->RowZeroIdealHeight(), 246);
  QCOMPARE(child->splitter->sizes()[0], 246);
  // Bilingual off: row 0 takes the whole height again.
  frame->OnCommand(command::kBilingual);
  QCOMPARE(child->Document()->bilingual, 0);
  // With Bilingual off the rows are not shared: row 0 wants all 500 pixels and the lower row
  // shrinks to 0.
  QCOMPARE(child->RowZeroIdealHeight(), 500);
  QCOMPARE(child->splitter->sizes()[1], 0);
  QVERIFY(!frame->Action(command::kBilingual)->isChecked());
}

void AppTest::bilingualCarets() {
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  QVERIFY(QTest::qWaitForWindowExposed(frame));
  CChildFrame* child = frame->ActiveChildFrame();
  CTavoView* upper = child->View(0);
  CTavoView* lower = child->View(1);
  upper->InsertIntoPane("one\r\ntwo\r\nthree");
  lower->InsertIntoPane("uno\r\ndos\r\ntres");
  // Inserting leaves the caret behind the new text. Lines count from 0, so the third line is 2.
  QCOMPARE(upper->curLine, 2);
  QCOMPARE(lower->curLine, 2);
  // On: both carets go to the start of the text.
  frame->OnCommand(command::kBilingual);
  QCOMPARE(upper->curLine, 0);
  QCOMPARE(upper->curColumn, 0);
  QCOMPARE(lower->curLine, 0);
  // The buffer keeps a caret line of its own, which has to be reset along with the view's.
  QCOMPARE(child->Document()->buffers[1].caretLine, 0);
  // Both panes are repainted: the current line on the grey band.
  QApplication::processEvents();
  const QRgb grey = qRgb(200, 200, 200);
  // Reads a pixel near the right edge, 5 from the end, where these short lines have no text and
  // the background shows. At y = 1 it lies in the first line, where both carets now are.
  QCOMPARE(upper->WindowImage().pixel(upper->ClientSize().width() - 5, 1), grey);
  QCOMPARE(lower->WindowImage().pixel(lower->ClientSize().width() - 5, 1), grey);
  // Line moves are mirrored from now on.
  upper->OnEditorKey(281, 1);
  // Key code 281 moves the upper caret down a line, from 0 to 1. The lower pane got no key itself,
  // so its move shows the mirroring.
  QCOMPARE(lower->curLine, 1);
  // Off: the carets stay where they are and the lower pane goes.
  frame->OnCommand(command::kBilingual);
  QCOMPARE(upper->curLine, 1);
  QCOMPARE(lower->curLine, 1);
  QCOMPARE(child->splitter->sizes()[1], 0);
  QApplication::processEvents();
  QCOMPARE(upper->WindowImage().pixel(upper->ClientSize().width() - 5, 22 + 1),
           qRgb(255, 255, 255));
}

namespace {

// An engine that writes "T:" and the source, with no units.
int32_t FakeTranslate(const char* source, char* output, int32_t size, unit** units) {
  // snprintf cuts the text to `size` and ends it with a zero byte, so a long source line cannot
  // run past the output buffer.
  std::snprintf(output, static_cast<std::size_t>(size), "T:%s", source);
  *units = nullptr;
  return 0;
}
// The other prefix shows which of the two functions a run called. init sets sentence mode, so the
// test below expects "T:".
int32_t FakeTranslatePara(const char* source, char* output, int32_t size) {
  std::snprintf(output, static_cast<std::size_t>(size), "P:%s", source);
  return 0;
}

}  // namespace

// The start of a run splits the panes evenly also in a document that was not
// bilingual, so that the lower pane shows what the run writes; the run goes
// through both panes to its end.
void AppTest::translationRunSplitsEvenly() {
  const QString file = dir.filePath("run.jpn");
  WriteFile(file, "one\r\ntwo\r\nthree\r\n");
  QCOMPARE(app->InitInstance({file}), 1);
  frame = app->MainFrame();
  QVERIFY(QTest::qWaitForWindowExposed(frame));
  CChildFrame* child = frame->ActiveChildFrame();
  child->showNormal();
  SetSplitterHeight(child, 500);
  CTavoDoc* doc = child->Document();
  QCOMPARE(doc->bilingual, 0);
  QCOMPARE(child->splitter->sizes()[1], 0);
  struct EngineInPlace {
    // The member is initialised before the constructor's body runs, so it keeps the real engine.
    // The destructor puts it back even when a failed check returns early from the test.
    TranslationEngine saved = theTranslationEngine;
    EngineInPlace() { theTranslationEngine = {&FakeTranslate, &FakeTranslatePara}; }
    ~EngineInPlace() { theTranslationEngine = saved; }
  } engine;
  doc->StartTranslation();
  // Nobody chose Bilingual here: starting the run switched it on by itself.
  QCOMPARE(doc->bilingual, 1);
  // The start follows the toggle rule, not the resize rule: 247 out of 500, where a resize would
  // give 246.
  QCOMPARE(child->splitter->sizes()[0], 247);
  QVERIFY(child->splitter->sizes()[1] > 200);
  // The Bilingual and Clear All items are disabled while it runs.
  frame->UpdateCommandUI();
  // The item is disabled but stays checked: the panes are split, and the user may not change that
  // during the run.
  QVERIFY(!frame->Action(command::kBilingual)->isEnabled());
  QVERIFY(frame->Action(command::kBilingual)->isChecked());
  // A null translateThread marks the end of the run. QTRY_VERIFY keeps processing events while it
  // waits, so results handed over through the event loop can arrive.
  QTRY_VERIFY(doc->translateThread == nullptr);
  // The source has three lines, each with a line break. The break after the last one must not add
  // a fourth line to the result.
  QCOMPARE(doc->buffers[1].LineCount(), 3);
  QCOMPARE(std::string(doc->buffers[1].LineText(0)), std::string("T:one"));
  QCOMPARE(std::string(doc->buffers[1].LineText(2)), std::string("T:three"));
  // Writing the result must leave the lower pane at its top, not at the last line written.
  QCOMPARE(child->View(1)->curLine, 0);
  QVERIFY(doc->IsModified());
}

void AppTest::startWithoutArguments() {
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  QCOMPARE(frame->MdiArea()->subWindowList().size(), 1);
  QCOMPARE(frame->ActiveChildFrame()->Title(), QStringLiteral("Tavo1"));
  // An untitled document has a title but no path until it is saved.
  QVERIFY(frame->ActiveChildFrame()->PathName().isEmpty());
  QVERIFY(frame->windowTitle().contains(QStringLiteral("Tavo1")));
  frame->OnCommand(command::kFileNew);
  QCOMPARE(frame->MdiArea()->subWindowList().size(), 2);
  // Untitled documents are numbered in the order they are made.
  QCOMPARE(frame->ActiveChildFrame()->Title(), QStringLiteral("Tavo2"));
}

// A child that opens while the active one is maximised comes maximised too
// and covers the whole client area, at no cascade step.
void AppTest::newDocumentWhileMaximised() {
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  QVERIFY(QTest::qWaitForWindowExposed(frame));
  frame->ActiveChildFrame()->showMaximized();
  QApplication::processEvents();
  // The viewport is taken after the first child is maximised and events have been processed, so
  // the rectangle is the settled one that later children must match.
  const QRect area = frame->MdiArea()->viewport()->rect();
  QCOMPARE(frame->ActiveChildFrame()->geometry(), area);
  // Two new documents in a row would show an offset that grows with each child, where a single one
  // might not.
  for (int id : {command::kFileNew, command::kFileNew}) {
    frame->OnCommand(id);
    QApplication::processEvents();
    CChildFrame* child = frame->ActiveChildFrame();
    QVERIFY(child->isMaximized());
    QCOMPARE(child->geometry(), area);
  }
}

// The child frame's title bar shows Tavo's icon (its blue square), not the
// toolkit's own logo.
void AppTest::childFrameShowsTavoIcon() {
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  QVERIFY(QTest::qWaitForWindowExposed(frame));
  CChildFrame* child = frame->ActiveChildFrame();
  // Grabs a strip 40 pixels wide from the child's top edge down to the splitter: the title bar's
  // left end, where the icon sits.
  const QImage bar = child->grab(QRect(0, 0, 40, child->splitter->y())).toImage();
  int blue = 0;
  for (int y = 0; y < bar.height(); ++y) {
    for (int x = 0; x < bar.width(); ++x) {
      const QColor c = bar.pixelColor(x, y);
      // Allows each channel to be off by up to 7, since scaling and blending shift colours a
      // little: red 0x2d is 45, so 38 to 52 passes.
      if (std::abs(c.red() - 0x2d) < 8 && std::abs(c.green() - 0x5a) < 8 &&
          std::abs(c.blue() - 0xa0) < 8) {
        ++blue;
      }
    }
  }
  // Asks for at least 20 matching pixels, so that a few chance hits don't count as the icon. The
  // number found is printed on failure.
  QVERIFY2(blue >= 20, qPrintable(QString::number(blue)));
}

// The main window's caption: "Tavo - name" for a normal child, "Tavo -
// [name]" for a maximised one, and a saved child's new name at once.
void AppTest::captionFollowsActiveChild() {
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  QVERIFY(QTest::qWaitForWindowExposed(frame));
  CChildFrame* child = frame->ActiveChildFrame();
  QCOMPARE(frame->windowTitle(), QStringLiteral("Tavo - Tavo1"));
  child->showMaximized();
  // Window state and title changes reach the main frame with some delay, so the captions are
  // polled.
  QTRY_COMPARE(frame->windowTitle(), QStringLiteral("Tavo - [Tavo1]"));
  // Given a path, DoSave writes there without a dialog and the document takes the new name.
  QVERIFY(child->DoSave(dir.filePath("caption.jpn")));
  QTRY_COMPARE(frame->windowTitle(), QStringLiteral("Tavo - [caption.jpn]"));
  child->showNormal();
  QTRY_COMPARE(frame->windowTitle(), QStringLiteral("Tavo - caption.jpn"));
  QVERIFY(child->DoSave(dir.filePath("renamed.jpn")));
  QTRY_COMPARE(frame->windowTitle(), QStringLiteral("Tavo - renamed.jpn"));
  frame->OnCommand(command::kFileNew);
  // The new child is not maximised, so there are no brackets. It is Tavo2 even though the first
  // document no longer goes by Tavo1.
  QTRY_COMPARE(frame->windowTitle(), QStringLiteral("Tavo - Tavo2"));
}

void AppTest::startWithFileOpensCompanions() {
  const QString main = dir.filePath("news.jpn");
  WriteFile(main, "first line\r\nsecond line\r\n");
  // The companion has the same base name with another ending. It is found through the main file
  // and loaded into the second buffer.
  WriteFile(dir.filePath("news.chn"), "target one\r\ntarget two\r\n");
  QCOMPARE(app->InitInstance({main}), 1);
  frame = app->MainFrame();
  CChildFrame* child = frame->ActiveChildFrame();
  QVERIFY(child != nullptr);
  QCOMPARE(child->Title(), QStringLiteral("news.jpn"));
  CTavoDoc* doc = child->Document();
  QCOMPARE(std::string(doc->buffers[0].LineText(1)), std::string("second line"));
  QCOMPARE(std::string(doc->buffers[1].LineText(0)), std::string("target one"));
  // Loading a companion does not open the lower pane by itself.
  QCOMPARE(doc->bilingual, 0);
  QCOMPARE(app->RecentFiles().value(0), QFileInfo(main).absoluteFilePath());
  // Opening it again activates the open document.
  QCOMPARE(app->OpenDocumentFile(main), child);
  QCOMPARE(frame->MdiArea()->subWindowList().size(), 1);
}

void AppTest::startWithMissingFileFails() {
  // Has to exist before InitInstance, which reports the missing file through the message box hook.
  MessageRecorder messages;
  QCOMPARE(app->InitInstance({dir.filePath("absent.jpn")}), 0);
  // Exactly one message, naming the file: the failure must not be reported twice on its way up.
  QCOMPARE(messages.texts.size(), std::size_t{1});
  QVERIFY(QString::fromStdString(messages.texts[0]).contains(QStringLiteral("absent.jpn")));
  // An unknown option fails the start in the same way as a missing file, with 0.
  QCOMPARE(app->InitInstance({"--no-such-option"}), 0);
}

// File > Open starts on Detect: a UTF-8 text and a document in the internal
// code both open as their own text; a coding the user picks is kept for the
// next Open.
void AppTest::openDialogDetectsCodings() {
  // Points the install path at the test data, which is where the code tables are then loaded from.
  // The codings below cannot be converted without them.
  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", TAVO_TEST_DATA_DIR);
  theCodeTables.LoadCodeTables();
  QCOMPARE(theCodeTables.loaded, 1);
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  const QString utf8 = dir.filePath("news.txt");
  WriteFile(utf8, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\r\n");  // 日本語
  const QString kjdd = dir.filePath("own.jpn");
  WriteFile(kjdd, "\xCA\x2A\xCF\x2D\xBA\x66\r\n");  // 日本語 in the internal code
  QList<int> shownCodings;
  // Picks `file` in the next Open dialog, with the coding choice at `pick`
  // (-2: left as it comes up).
  auto openThroughDialog = [&](const QString& file, int pick) {
    // Queued before the command is sent, because the command blocks in the dialog's own event loop
    // and the callback runs inside it.
    QTimer::singleShot(0, [&, file, pick] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      auto* choice = dialog->findChild<QComboBox*>(QStringLiteral("codingChoice"));
      QVERIFY(choice != nullptr);
      // Recorded before the choice is changed, so the list holds what the dialog came up with and
      // not what the test picked.
      shownCodings << choice->currentData().toInt();
      // findData turns the coding's value into a position in the box, so the test doesn't depend
      // on the order of the entries.
      if (pick != -2) choice->setCurrentIndex(choice->findData(pick));
      dialog->selectFile(file);
      // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the file
      // dialog's own version still runs.
      static_cast<QDialog*>(dialog)->accept();
    });
    app->OnCmdMsg(command::kFileOpen, nullptr);
  };
  openThroughDialog(utf8, -2);
  CChildFrame* child = frame->ActiveChildFrame();
  QVERIFY(child != nullptr);
  // The UTF-8 text is converted on loading: the buffer holds the very bytes that own.jpn contains
  // unconverted.
  QCOMPARE(std::string(child->Document()->buffers[0].LineText(0)),
           std::string("\xCA\x2A\xCF\x2D\xBA\x66"));
  // The document remembers the coding it detected, apart from the internal code its buffer holds.
  QCOMPARE(child->Document()->MainFileCoding(), kCodingUtf8);
  openThroughDialog(kjdd, -2);
  child = frame->ActiveChildFrame();
  QCOMPARE(child->Title(), QStringLiteral("own.jpn"));
  QCOMPARE(std::string(child->Document()->buffers[0].LineText(0)),
           std::string("\xCA\x2A\xCF\x2D\xBA\x66"));
  QCOMPARE(child->Document()->MainFileCoding(), kCodingKjdd);
  // A choice the user makes comes up again.
  const QString sjis = dir.filePath("sjis.txt");
  WriteFile(sjis, "\x93\xFA\x96\x7B\x8C\xEA\r\n");
  openThroughDialog(sjis, kCodingShiftJis);
  openThroughDialog(utf8, -2);  // already open: activated
  // Four dialogs were shown. The third still came up on Detect, since the Shift-JIS pick was made
  // in it. The fourth shows that the pick was kept.
  QCOMPARE(shownCodings,
           (QList<int>{kCodingDetect, kCodingDetect, kCodingDetect, kCodingShiftJis}));
  QCOMPARE(frame->ActiveChildFrame()->Title(), QStringLiteral("news.txt"));
}

void AppTest::recentFileListKeepsTen() {
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  QStringList files;
  // Eleven files, f0 to f10, are one more than the list keeps.
  for (int i = 0; i < 11; ++i) {
    files << dir.filePath(QStringLiteral("f%1.jpn").arg(i));
    WriteFile(files.back(), "text\r\n");
    QVERIFY(app->OpenDocumentFile(files.back()) != nullptr);
  }
  const QStringList recent = app->RecentFiles();
  QCOMPARE(recent.size(), 10);
  // The newest comes first: f10 leads, f1 is last and f0 has dropped out.
  QCOMPARE(recent.front(), QFileInfo(files[10]).absoluteFilePath());
  QCOMPARE(recent.back(), QFileInfo(files[1]).absoluteFilePath());
  QVERIFY(!recent.contains(QFileInfo(files[0]).absoluteFilePath()));
  QVERIFY(frame->Action(command::kFileMruFirst)->text().endsWith(QStringLiteral("f10.jpn")));
  // The menu text starts with the entry's number, whose & makes the digit its mnemonic.
  QVERIFY(frame->Action(command::kFileMruFirst)->text().startsWith(QStringLiteral("&1 ")));
  // The list outlives the application object: the next one reads it back.
  delete app;
  app = new CTavoApp;
  // The old frame belonged to the deleted application. Should InitInstance fail next, cleanup must
  // not follow that pointer.
  frame = nullptr;
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  QCOMPARE(app->RecentFiles(), recent);
  // Choosing a recent file opens it.
  frame->OnCommand(command::kFileMruFirst + 2);
  // Ids count on from kFileMruFirst, so + 2 is the third entry, recent[2], which is f8.
  QCOMPARE(frame->ActiveChildFrame()->PathName(), recent[2]);
}

// Rebuilding the recent files in the File menus leaves no old separators
// behind in the menus.
void AppTest::recentFileMenuRebuildKeepsNoOldItems() {
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  // One entry is added before counting, so the list already has a file in it and later rebuilds
  // should change nothing.
  app->AddToRecentFileList(dir.filePath("a.jpn"));
  QMenu* file = frame->CurrentMenus()[0];
  // findChildren also counts actions the menu still owns but no longer shows, which is where
  // leftovers would gather. Ids then compares the visible items.
  const int before = file->findChildren<QAction*>().size();
  const QList<int> ids = Ids(file);
  // The same path twenty times keeps the list at one entry while still giving a reason to rebuild,
  // so growth can come from leftovers alone.
  for (int i = 0; i < 20; ++i) app->AddToRecentFileList(dir.filePath("a.jpn"));
  QCOMPARE(file->findChildren<QAction*>().size(), before);
  QCOMPARE(Ids(file), ids);
}

void AppTest::droppedFilesOpen() {
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  const QString file = dir.filePath("dropped.jpn");
  WriteFile(file, "dropped text\r\n");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(file)});
  // The main window takes the drag; a drop opens its files.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers at once, so the event object shows right afterwards whether the frame
  // accepted it.
  QApplication::sendEvent(frame, &enter);
  QVERIFY(enter.isAccepted());
  frame->OpenDroppedFiles(&data);
  // The untitled document from the start stays open beside the dropped file.
  QCOMPARE(frame->MdiArea()->subWindowList().size(), 2);
  QCOMPARE(frame->ActiveChildFrame()->Title(), QStringLiteral("dropped.jpn"));
}

void AppTest::saveAsWritesFileSet() {
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  CChildFrame* child = frame->ActiveChildFrame();
  child->View(0)->InsertIntoPane("source text");
  child->View(1)->InsertIntoPane("target text");
  frame->OnCommand(command::kBilingual);
  QVERIFY(child->Document()->IsModified());
  const QString file = dir.filePath("saved.jpn");
  QVERIFY(child->DoSave(file));
  // A successful save clears the modified flag; otherwise closing would ask about changes already
  // written.
  QVERIFY(!child->Document()->IsModified());
  QCOMPARE(child->Title(), QStringLiteral("saved.jpn"));
  QFile main(file);
  QVERIFY(main.open(QIODevice::ReadOnly));
  // The inserted text had no line break, but the file ends its last line with CR LF.
  QCOMPARE(main.readAll(), QByteArray("source text\r\n"));
  // One DoSave writes three files under one base name: the source, the target as .chn and the .map
  // beside them.
  QVERIFY(QFile::exists(dir.filePath("saved.chn")));
  QVERIFY(QFile::exists(dir.filePath("saved.map")));
}

void AppTest::saveAsWritesTheChosenCoding() {
  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", TAVO_TEST_DATA_DIR);
  theCodeTables.LoadCodeTables();
  QCOMPARE(theCodeTables.loaded, 1);
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  const QString utf8 = dir.filePath("read.txt");
  WriteFile(utf8, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\r\n");  // 日本語
  CChildFrame* child = app->OpenDocumentFile(utf8, kCodingDetect);
  QVERIFY(child != nullptr);
  QCOMPARE(child->Document()->MainFileCoding(), kCodingUtf8);
  // Save As: the choice comes up on the coding the file was read in; the
  // user picks another (or cancels: nothing changes).
  struct Step {
    const char* file;
    int pick;     // -2: left as it comes up
    bool accept;  // false: Cancel
    int shown;    // the coding the choice comes up on
    // The expected file contents. Empty for the cancelled step, which writes no file to compare.
    QByteArray bytes;
  };
  // Each step starts from the coding of the last save that went through. The cancelled Shift-JIS
  // pick leaves UTF-8 for the second step; after that save, the third and fourth come up on
  // Shift-JIS.
  const Step steps[] = {
      {"cancelled.jpn", kCodingShiftJis, false, kCodingUtf8, {}},
      {"sjis.jpn", kCodingShiftJis, true, kCodingUtf8, "\x93\xFA\x96\x7B\x8C\xEA\r\n"},
      {"again.jpn", -2, true, kCodingShiftJis, "\x93\xFA\x96\x7B\x8C\xEA\r\n"},
      {"euc.jpn", kCodingEuc, true, kCodingShiftJis, "\xC6\xFC\xCB\xDC\xB8\xEC\r\n"},
  };
  for (const Step& step : steps) {
    // Keeps this start value if the callback never runs, so a leftover cannot pass for the coding
    // shown.
    int shown = -100;
    // Capturing by reference works because DoSave blocks until the dialog is closed, while `step`
    // and `shown` are still alive.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      auto* choice = dialog->findChild<QComboBox*>(QStringLiteral("codingChoice"));
      QVERIFY(choice != nullptr);
      shown = choice->currentData().toInt();
      if (step.pick != -2) choice->setCurrentIndex(choice->findData(step.pick));
      dialog->selectFile(dir.filePath(QString::fromLatin1(step.file)));
      step.accept ? static_cast<QDialog*>(dialog)->accept()
                  : static_cast<QDialog*>(dialog)->reject();
    });
    // An empty path makes DoSave ask for the name. Its result tells whether the user went through
    // with it.
    QCOMPARE(child->DoSave(QString()), step.accept);
    QCOMPARE(shown, step.shown);
    QFile saved(dir.filePath(QString::fromLatin1(step.file)));
    // After Cancel the chosen file must not have been created.
    QCOMPARE(saved.exists(), step.accept);
    if (!step.accept) continue;
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), step.bytes);
    // The status bar says where and how the text went.
    QCOMPARE(frame->PaneText(0),
             QStringLiteral("%1 saved as %2")
                 .arg(QString::fromLatin1(step.file),
                      QString::fromLatin1(
                          CodingLabel(step.pick == -2 ? step.shown : step.pick).data())));
  }
  // Save keeps the last choice.
  child->View(0)->InsertIntoPane("A");
  // A plain save asks nothing: it goes to the last file, euc.jpn, in the last coding.
  QVERIFY(child->DoFileSave());
  QFile last(dir.filePath("euc.jpn"));
  QVERIFY(last.open(QIODevice::ReadOnly));
  // The caret was still at the start of the text, so the A comes first. As ASCII it is one byte in
  // EUC.
  QCOMPARE(last.readAll(), QByteArray("A\xC6\xFC\xCB\xDC\xB8\xEC\r\n"));
}

void AppTest::closingModifiedDocumentAsks() {
  const QString file = dir.filePath("asked.jpn");
  WriteFile(file, "old\r\n");
  QCOMPARE(app->InitInstance({file}), 1);
  frame = app->MainFrame();
  CChildFrame* child = frame->ActiveChildFrame();
  child->View(0)->InsertIntoPane("new ");
  {
    // The inner block ends the answerer and its timer before the next question, so a leftover
    // answer cannot go to the wrong box.
    SaveQuestionAnswerer answers({QMessageBox::Cancel});
    // After Cancel close() must return false, and the window must still be there.
    QVERIFY(!child->close());
    QCOMPARE(answers.texts, QStringList({"Save changes to asked.jpn?"}));
  }
  QCOMPARE(frame->MdiArea()->subWindowList().size(), 1);
  {
    SaveQuestionAnswerer answers({QMessageBox::Yes});
    QVERIFY(child->close());
  }
  QFile saved(file);
  QVERIFY(saved.open(QIODevice::ReadOnly));
  // Yes has to save before it closes. The text went in at the start, ahead of "old".
  QCOMPARE(saved.readAll(), QByteArray("new old\r\n"));
  // The window leaves the MDI area through the event loop, after close() has already returned
  // true.
  QTRY_COMPARE(frame->MdiArea()->subWindowList().size(), 0);
}

// Leaving the program asks about every modified document before any of them
// closes: a Cancel on the second keeps the first open with its changes, also
// when the first was answered No.
void AppTest::cancelledExitKeepsEveryDocument() {
  QCOMPARE(app->InitInstance({}), 1);
  frame = app->MainFrame();
  CChildFrame* first = frame->ActiveChildFrame();
  first->View(0)->InsertIntoPane("first");
  CChildFrame* second = app->OnFileNew();
  second->View(0)->InsertIntoPane("second");
  {
    SaveQuestionAnswerer answers({QMessageBox::No, QMessageBox::Cancel});
    QVERIFY(!frame->close());
    QCOMPARE(answers.texts, QStringList({"Save changes to Tavo1?", "Save changes to Tavo2?"}));
  }
  // Lets a close that was merely queued take effect, so that the count below would reveal it.
  QApplication::processEvents();
  QCOMPARE(frame->MdiArea()->subWindowList().size(), 2);
  // The No for the first document must not be acted on yet: throwing its changes away early would
  // lose them once the exit is cancelled.
  QVERIFY(first->Document()->IsModified());
  QCOMPARE(std::string(first->Document()->buffers[0].LineText(0)), std::string("first"));
  // No to both: everything closes, and nothing is asked twice.
  {
    // The third No is a spare. A repeated question would be answered and counted, giving 3 texts,
    // instead of leaving the test stuck in a box.
    SaveQuestionAnswerer answers({QMessageBox::No, QMessageBox::No, QMessageBox::No});
    QVERIFY(frame->close());
    QCOMPARE(answers.texts.size(), 2);
  }
  QTRY_COMPARE(frame->MdiArea()->subWindowList().size(), 0);
}

void AppTest::aboutBoxVersion() {
  CAboutDlg about;
  QVERIFY(about.TitleLine().endsWith(QStringLiteral("V.2.0")));
  QVERIFY(about.TitleLine().startsWith(QStringLiteral("Tavo")));
  // The button is looked up by its object name, so the name has to stay even if the caption
  // changes.
  auto* ok = about.findChild<QPushButton*>(QStringLiteral("IDOK"));
  QVERIFY(ok != nullptr);
  QCOMPARE(ok->text(), QStringLiteral("Ok"));
  // The engine's data names its sources and their licence.
  auto* credits = about.findChild<QLabel*>(QStringLiteral("credits"));
  QVERIFY(credits != nullptr);
  for (const char* name : {"EDICT", "CC-CEDICT", "CC BY-SA 4.0", "jieba", "OpenCC"})
    QVERIFY2(credits->text().contains(QLatin1String(name)), name);
  about.show();
  ok->click();
  // Clicking the button has to close the dialog as accepted, without a modal loop around it.
  QCOMPARE(about.result(), int(QDialog::Accepted));
}

void AppTest::messageFilterSeesEventsFirst() {
  QLineEdit edit;
  edit.show();
  QVERIFY(QTest::qWaitForWindowExposed(&edit));
  int seen = 0;
  app->SetMessageFilter([&seen](QObject*, QEvent* event) {
    // Other events pass through, since the widget still has to paint and take the focus.
    if (event->type() != QEvent::KeyPress) return false;
    ++seen;
    return true;  // consumed: the widget never sees it
  });
  QTest::keyClick(&edit, Qt::Key_A);
  // A lower bound, because one key press may pass an application-wide filter more than once on its
  // way to the widget.
  QVERIFY(seen >= 1);
  QCOMPARE(edit.text(), QString());
  // An empty function takes the filter off. That has to happen before the test ends, since the
  // filter refers to the local `seen`.
  app->SetMessageFilter({});
  QTest::keyClick(&edit, Qt::Key_B);
  // The second key arrives normally, and the A before it has left no trace.
  QCOMPARE(edit.text(), QStringLiteral("b"));
}

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(AppTest)
#include "app_test.moc"
