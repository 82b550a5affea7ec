/*
 * Builds the main window around an MDI area and routes numbered commands to whichever target
 * handles them first. Menu items, tool buttons and keys all end in OnCommand, which offers the id
 * to the active pane, its child frame, this frame and then the application. QueryCommand walks the
 * same route with a CCmdUI to learn a command's state, and UpdateCommandUI copies those states
 * onto the actions. The actions must exist before the menus and tool bar are built, because both
 * look them up by id. Child activation, run signals and a timer keep the menu bar, caption, first
 * status pane and action states in step.
 */
#include "app/main_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPainter>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "app/child_frame.h"
#include "app/mode_settings.h"
#include "app/tavo_app.h"
#include "coding/qt/coding_dialog.h"
#include "input/input_method.h"
#include "tavo/tavo_libraries.h"
#include "view/dictionary_lookup.h"
#include "view/print_loop.h"
#include "view/tavo_view.h"

namespace {

// A command's prompt: the status bar text, then the tool tip.
struct Prompt {
  int id;
  const char* status;
  const char* tip;
};

// The system's own prompts, and the framework's for its standard commands.
constexpr Prompt kPrompts[] = {
    {command::kBilingual, "Browse both text of Japanese and Chinese", "Both"},
    {command::kTranslateStart, "Start Translation", "Start"},
    {command::kTranslateStop, "Stop Translation", "Stop"},
    {command::kExternalCoding, "Set external coding scheme", "External coding"},
    {command::kModeSentence, "Sentence translation mode", "Sentence"},
    {command::kModeParagraph, "Text translation mode", "Paragraph"},
    {command::kDictionary, "Lookup dictionary", "Dictionary"},
    {command::kLangJapaneseToChinese, "Japanses to Chinese translation", "Japanese->Chinese"},
    {command::kLangChineseToJapanese, "Chinese to Japanese translation", "Chinese->Japanese"},
    {command::kFileNew, "Create a new document", "New"},
    {command::kFileOpen, "Open an existing document", "Open"},
    {command::kFileClose, "Close the active document", "Close"},
    {command::kFileSave, "Save the active document", "Save"},
    {command::kFileSaveAs, "Save the active document with a new name", "Save As"},
    {command::kFilePrint, "Print the active document", "Print"},
    {command::kFilePrintPreview, "Display full pages", "Print Preview"},
    {command::kFilePrintSetup, "Change the printer and printing options", "Print Setup"},
    {command::kAppExit, "Quit the application; prompts to save documents", "Exit"},
    {command::kEditUndo, "Undo the last action", "Undo"},
    {command::kAddToMemory, "Add the document's sentence pairs to your translation memory",
     "Add to Memory"},
    {command::kExportMemory, "Write the document's sentence pairs to a TMX file", "Export Memory"},
    {command::kEditRedo, "Redo the previously undone action", "Redo"},
    {command::kEditCut, "Cut the selection and put it on the Clipboard", "Cut"},
    {command::kEditCopy, "Copy the selection and put it on the Clipboard", "Copy"},
    {command::kEditPaste, "Insert Clipboard contents", "Paste"},
    {command::kEditFind, "Find the specified text", "Find"},
    {command::kEditReplace, "Replace specific text with different text", "Replace"},
    {command::kViewToolbar, "Show or hide the toolbar", "Toggle ToolBar"},
    {command::kViewStatusBar, "Show or hide the status bar", "Toggle StatusBar"},
    {command::kWindowCascade, "Arrange windows so they overlap", "Cascade Windows"},
    {command::kWindowTile, "Arrange windows as non-overlapping tiles", "Tile Windows"},
    {command::kWindowArrange, "Arrange icons at the bottom of the window", "Arrange Icons"},
    {command::kWindowSplit, "Split the active window into panes", "Split"},
    {command::kAppAbout, "Display program information, version number and copyright", "About"},
};

// Tool bar 128 in order; 0 is a separator.
constexpr int kToolBarButtons[] = {
    command::kFileNew,
    command::kFileOpen,
    command::kFileSave,
    0,
    command::kEditCut,
    command::kEditCopy,
    command::kEditPaste,
    0,
    command::kEditFind,
    0,
    command::kFilePrint,
    command::kAppAbout,
    0,
    command::kLangJapaneseToChinese,
    command::kLangChineseToJapanese,
    0,
    command::kTranslateStart,
    command::kTranslateStop,
    0,
    command::kModeSentence,
    command::kModeParagraph,
    0,
    command::kDictionary,
};

// Accelerator table 128, and F3 for Find Next as its menu item hints. The
// Ctrl+X and Ctrl+R hints of the Edit menu have no key behind them.
struct Accelerator {
  // One command may have several rows, as Undo does with Alt+Backspace and Ctrl+Z; each row gets
  // its own key action.
  QKeyCombination key;
  int id;
};
const Accelerator kAccelerators[] = {
    {Qt::CTRL | Qt::Key_A, command::kSelectAll},
    {Qt::CTRL | Qt::Key_C, command::kEditCopy},
    {Qt::CTRL | Qt::Key_F, command::kEditFind},
    {Qt::CTRL | Qt::Key_N, command::kFileNew},
    {Qt::CTRL | Qt::Key_O, command::kFileOpen},
    {Qt::CTRL | Qt::Key_P, command::kFilePrint},
    {Qt::CTRL | Qt::Key_S, command::kFileSave},
    {Qt::CTRL | Qt::Key_V, command::kEditPaste},
    {Qt::ALT | Qt::Key_Backspace, command::kEditUndo},
    {Qt::CTRL | Qt::Key_Z, command::kEditUndo},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, command::kEditRedo},
    {Qt::SHIFT | Qt::Key_Delete, command::kEditCut},
    {QKeyCombination(Qt::Key_F3), command::kFindNext},
};

// The input method that an Internal Input command selects.
int InputMethodOf(int id) {
  // ASCII has no case of its own: kInputAscii takes the default branch, as would an id that is not
  // an input command.
  switch (id) {
    case command::kInputQuWei:
      return kMethodQuWei;
    case command::kInputPinYin:
      return kMethodPinYin;
    case command::kInputQuDian:
      return kMethodQuDian;
    case command::kInputHanYin:
      return kMethodHanYin;
    case command::kInputRoma:
      return kMethodRoma;
    default:
      return kMethodAscii;
  }
}

// Renders an SVG icon of the resource file at the tool bar's 16 x 15 pixels.
QIcon SvgIcon(const char* name) {
  // The name is the bare file name in the resources, so "new" loads :/icons/new.svg.
  QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
  QPixmap pixmap(16, 15);
  // A new QPixmap has undefined contents, so without this fill stray pixels could show wherever
  // the drawing leaves the background open.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return QIcon(pixmap);
}

}  // namespace

// The icons are compiled into the library; a static library needs its
// resources named once to keep them.
static void InitResources() {
  // Q_INIT_RESOURCE declares a function at global scope and so cannot be used inside a namespace,
  // which is why this helper stands below the unnamed one.
  Q_INIT_RESOURCE(tavo);
}

CMainFrame::CMainFrame(CTavoApp* app) : app(app) {
  // Comes before the first use of a ":/icons/" path, here the window icon and later the action
  // icons.
  InitResources();
  // The field and the engine's switch are set as a pair, here and in FrameCommand; changing one
  // alone would make the check mark of Use TransMem disagree with the engine.
  useTransMem = 0;
  tavo_use_tm(0);

  setWindowTitle(CTavoApp::ProductTitle());
  setWindowIcon(QIcon(QStringLiteral(":/icons/tavo.svg")));
  setAcceptDrops(true);

  // Created ahead of the other parts because every state query goes through ActiveView, which
  // reads mdiArea without a null check.
  mdiArea = new QMdiArea(this);
  mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdiArea);
  connect(mdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);

  // BuildActions fills commandActions, and the menus and tool bar fetch from it with at(), which
  // throws for a missing id. Both bars must also exist before the first UpdateCommandUI, since the
  // toolbar and status bar commands ask those widgets whether they are visible.
  BuildActions();
  BuildMenus();
  BuildToolBar();
  BuildStatusBar();
  BuildAccelerators();
  // documentMenuShown is already false here; ShowMenu still fills the bar because it also checks
  // for an empty one.
  ShowMenu(false);
  SetMainStatusPanes(this);

  // The framework's idle time: the update handlers keep the tool bar current.
  auto* idle = new QTimer(this);
  // Five refreshes a second, for state that changes without a command or a signal reaching this
  // frame, such as a selection in a pane.
  idle->setInterval(200);
  connect(idle, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
  idle->start();
  UpdateCommandUI();
}

CMainFrame::~CMainFrame() {
  // Clears the shared pointer only while it still names this frame, so a frame that registered
  // later keeps its place.
  if (MainStatusPanes() == this) SetMainStatusPanes(nullptr);
  // Child frames own their documents; close them before the bars go.
  for (QMdiSubWindow* window : mdiArea->subWindowList()) delete window;
}

// Creates the action for one command and enters it in commandActions under its id. The same
// QAction then serves menus and tool bar, so its enabled and checked state is set in one place. An
// id without a row in kPrompts gets no status tip and keeps the tool tip that Qt derives from the
// caption.
QAction* CMainFrame::MakeAction(int id, const QString& caption, const char* icon) {
  auto* action = new QAction(caption, this);
  // RebuildRecentFileMenu reads this id back to recognise the items it may remove.
  action->setData(id);
  if (icon != nullptr) action->setIcon(SvgIcon(icon));
  for (const Prompt& prompt : kPrompts) {
    if (prompt.id != id) continue;
    action->setStatusTip(QString::fromLatin1(prompt.status));
    action->setToolTip(QString::fromLatin1(prompt.tip));
  }
  connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
  commandActions[id] = action;
  return action;
}

// Lists each fixed command once with its caption, icon and check behaviour. The text after a tab
// in a caption is only shown as a hint at the right of the menu item; the working keys come from
// BuildAccelerators.
void CMainFrame::BuildActions() {
  using namespace command;
  struct Item {
    int id;
    const char* caption;
    const char* icon;
    bool checkable;
  };
  const Item items[] = {
      {kFileNew, "&New\tCtrl+N", "new", false},
      {kFileOpen, "&Open...\tCtrl+O", "open", false},
      {kFileClose, "&Close", nullptr, false},
      {kFileSave, "&Save\tCtrl+S", "save", false},
      {kFileSaveAs, "Save &As...", nullptr, false},
      {kFilePrint, "&Print...\tCtrl+P", "print", false},
      {kFilePrintPreview, "Print Pre&view", nullptr, false},
      {kFilePrintSetup, "P&rint Setup...", nullptr, false},
      {kAppExit, "E&xit", nullptr, false},
      {kEditUndo, "&Undo\tCtrl+Z", nullptr, false},
      {kEditRedo, "&Redo\tCtrl+Shift+Z", nullptr, false},
      {kEditCut, "Cu&t\tCtrl+X", "cut", false},
      {kEditCopy, "&Copy\tCtrl+C", "copy", false},
      {kEditPaste, "&Paste\tCtrl+V", "paste", false},
      {kEditFind, "&Find...\tCtrl+F", "find", false},
      {kFindNext, "Find &Next\tF3", nullptr, false},
      {kEditReplace, "&Replace...\tCtrl+R", nullptr, false},
      {kSelectAll, "Select &All\tCtrl+A", nullptr, false},
      {kClearAll, "Clea&r All", nullptr, false},
      {kSplitSentences, "Split to Sentences", nullptr, false},
      {kViewToolbar, "&Toolbar", nullptr, true},
      {kViewStatusBar, "&Status Bar", nullptr, true},
      {kBilingual, "&Bilingual", nullptr, true},
      {kTranslateStart, "&Start", "start", false},
      {kTranslateStop, "Sto&p", "stop", false},
      {kAddToMemory, "Add to &Memory", nullptr, false},
      {kExportMemory, "&Export Memory...", nullptr, false},
      {kDictionary, "&Dictionary", "dictionary", false},
      {kExternalCoding, "&External Coding ...", nullptr, false},
      {kInputQuWei, "QuWei\tAlt+F1", nullptr, true},
      {kInputPinYin, "PinYin\tAlt+F3", nullptr, true},
      {kInputQuDian, "QuDian\tAlt+F2", nullptr, true},
      {kInputHanYin, "HanYin\tAlt+F4", nullptr, true},
      {kInputRoma, "Roma\tAlt+F7", nullptr, true},
      {kInputAscii, "ASCII\tAlt+F10", nullptr, true},
      {kLangJapaneseToChinese, "Japanese->Chinese", "jtoc", true},
      {kLangChineseToJapanese, "Chinese->Japanese", "ctoj", true},
      {kModeSentence, "&Sentence", "sentence", true},
      {kModeParagraph, "&Paragraph", "paragraph", true},
      {kUseTransMem, "Use TransMem", nullptr, true},
      {kWindowCascade, "&Cascade", nullptr, false},
      {kWindowTile, "&Tile", nullptr, false},
      {kWindowArrange, "&Arrange Icons", nullptr, false},
      {kWindowSplit, "S&plit", nullptr, false},
      {kAppAbout, "&About Tavo...", "about", false},
  };
  for (const Item& item : items) {
    QAction* action = MakeAction(item.id, QString::fromLatin1(item.caption), item.icon);
    // UpdateCommandUI sets a check mark only on checkable actions, so a new command with an on/off
    // state needs true in its row.
    action->setCheckable(item.checkable);
  }
  // Recent files: one action per entry, captions filled from the list.
  for (int i = 0; i < kRecentFileCount; ++i) {
    // The ids run upward from kFileMruFirst without gaps: entry 0 is kFileMruFirst, entry 3 is
    // kFileMruFirst + 3. RebuildRecentFileMenu finds its actions by the same sum.
    MakeAction(kFileMruFirst + i, QStringLiteral("Recent File"));
  }
}

// Builds both sets of menus once; ShowMenu later swaps which set hangs in the menu bar. Translate,
// Options and Help are the same QMenu objects in both sets, so an item added to one of them
// appears with and without a document.
void CMainFrame::BuildMenus() {
  using namespace command;
  auto add = [this](QMenu* menu, std::initializer_list<int> ids) {
    for (int id : ids) {
      // Command id 0 is reserved as the separator mark in these lists, as it is in
      // kToolBarButtons.
      if (id == 0) {
        menu->addSeparator();
      } else {
        menu->addAction(commandActions.at(id));
      }
    }
  };
  auto make = [this](const char* title) {
    auto* menu = new QMenu(QString::fromLatin1(title), this);
    // Refreshes states just before the menu is seen, so it does not show what was true at the last
    // timer tick.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    return menu;
  };

  // Menus shared by both menu bars.
  QMenu* translate = make("&Translate");
  add(translate, {kTranslateStart, kTranslateStop, 0, kDictionary, 0, kAddToMemory});
  QMenu* options = make("&Options");
  add(options, {kExternalCoding});
  QMenu* input = options->addMenu(QStringLiteral("Internal Input"));
  add(input, {kInputQuWei, kInputPinYin, kInputQuDian, kInputHanYin, kInputRoma, kInputAscii});
  QMenu* languages = options->addMenu(QStringLiteral("Languages"));
  add(languages, {kLangJapaneseToChinese, kLangChineseToJapanese});
  QMenu* mode = options->addMenu(QStringLiteral("Translate Mode"));
  add(mode, {kModeSentence, kModeParagraph});
  add(options, {0, kUseTransMem});
  // These three come from options->addMenu and not from make, so they need their own connection to
  // the refresh.
  for (QMenu* sub : {input, languages, mode}) {
    connect(sub, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
  }
  QMenu* help = make("&Help");
  add(help, {kAppAbout});

  // Menu 128: no document open.
  QMenu* file128 = make("&File");
  // The list ends in a separator on purpose: RebuildRecentFileMenu takes trailing separators as
  // part of the section it replaces.
  add(file128, {kFileNew, kFileOpen, 0, kFilePrintSetup, 0});
  recentMenu128 = file128;
  QMenu* view128 = make("&View");
  add(view128, {kViewToolbar, kViewStatusBar});
  menus128 = {file128, view128, translate, options, help};

  // Menu 129: a document open.
  QMenu* file = make("&File");
  add(file, {kFileNew, kFileOpen, kFileClose, kFileSave, kFileSaveAs, kExportMemory, 0, kFilePrint,
             kFilePrintPreview, kFilePrintSetup, 0});
  recentMenu129 = file;
  QMenu* edit = make("&Edit");
  add(edit, {kEditUndo, kEditRedo, 0, kEditCut, kEditCopy, kEditPaste, 0, kEditFind, kFindNext,
             kEditReplace, 0, kSelectAll, kClearAll, kSplitSentences});
  QMenu* view = make("&View");
  add(view, {kViewToolbar, kViewStatusBar, 0, kBilingual});
  windowMenu = make("&Window");
  add(windowMenu, {kWindowCascade, kWindowTile, kWindowArrange, kWindowSplit});
  // Runs in addition to the refresh connected by make, and lists the open windows anew at each
  // opening.
  connect(windowMenu, &QMenu::aboutToShow, this, [this] { FillWindowMenu(windowMenu); });
  menus129 = {file, edit, view, translate, options, windowMenu, help};

  // Needs both recentMenu128 and recentMenu129 set, as it walks the two in one loop.
  RebuildRecentFileMenu();
}

// Replaces the tail of both File menus with the application's current list of recent files. It can
// be called repeatedly, because each call first removes what the previous one added. With no
// application the list counts as empty.
void CMainFrame::RebuildRecentFileMenu() {
  const QStringList files = app != nullptr ? app->RecentFiles() : QStringList();
  for (QMenu* menu : {recentMenu128, recentMenu129}) {
    // Everything after the last separator that precedes the recent files is
    // rebuilt: the recent files, a separator and Exit.
    const QList<QAction*> list = menu->actions();
    // The walk goes backwards from the end and stops at the first item that is neither a separator
    // nor has an id of at least kFileMruFirst. It therefore relies on Exit's id not lying below
    // kFileMruFirst and on Print Setup's lying below it. On the first call only the closing
    // separator of the list is removed.
    int last = list.size();
    for (int i = list.size() - 1; i >= 0; --i) {
      if (list[i]->isSeparator() || list[i]->data().toInt() >= command::kFileMruFirst) {
        last = i;
      } else {
        break;
      }
    }
    // The list is a copy of the menu's actions, so removing from the menu does not shift these
    // indices.
    for (int i = last; i < list.size(); ++i) {
      menu->removeAction(list[i]);
      // The separators belong to the menu; the command actions stay.
      if (list[i]->isSeparator()) delete list[i];
    }
    menu->addSeparator();
    if (files.isEmpty()) {
      // The first recent file action doubles as the placeholder. Its text is set again because an
      // earlier, filled list may have left a file name in it.
      QAction* placeholder = commandActions.at(command::kFileMruFirst);
      placeholder->setText(QStringLiteral("Recent File"));
      menu->addAction(placeholder);
    } else {
      // Only kRecentFileCount actions exist, so further files are left out instead of making at()
      // throw.
      for (int i = 0; i < files.size() && i < kRecentFileCount; ++i) {
        QAction* action = commandActions.at(command::kFileMruFirst + i);
        // The first entry reads "&1 path", with the digit as its mnemonic. The path goes in last,
        // so a "%1" within a file name is not taken for a place marker.
        action->setText(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files[i])));
        menu->addAction(action);
      }
    }
    menu->addSeparator();
    menu->addAction(commandActions.at(command::kAppExit));
  }
}

// Lists the open child windows below the fixed commands, numbered from 1, with the active one
// checked. Unlike the command actions these entries belong to no id and do not pass through
// OnCommand; each activates its window directly.
void CMainFrame::FillWindowMenu(QMenu* menu) {
  UpdateCommandUI();
  // The old entries hold pointers to windows that may have closed since, so they are deleted
  // before new ones are made.
  for (QAction* action : windowListActions) {
    menu->removeAction(action);
    delete action;
  }
  windowListActions.clear();
  const QList<QMdiSubWindow*> windows = mdiArea->subWindowList();
  if (windows.isEmpty()) return;
  // The separator is recorded with the entries so that the next call removes it too; otherwise one
  // more would pile up at each opening.
  windowListActions.push_back(menu->addSeparator());
  int n = 0;
  for (QMdiSubWindow* window : windows) {
    QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(window->windowTitle()));
    action->setCheckable(true);
    action->setChecked(window == mdiArea->activeSubWindow());
    connect(action, &QAction::triggered, this,
            [this, window] { mdiArea->setActiveSubWindow(window); });
    windowListActions.push_back(action);
  }
}

// Puts the existing command actions on the bar, so a button is enabled, checked and triggered
// together with its menu item.
void CMainFrame::BuildToolBar() {
  toolBar = new QToolBar(QStringLiteral("Standard"), this);
  toolBar->setObjectName(QStringLiteral("toolBar"));
  toolBar->setIconSize(QSize(16, 15));
  toolBar->setAllowedAreas(Qt::AllToolBarAreas);
  for (int id : kToolBarButtons) {
    if (id == 0) {
      toolBar->addSeparator();
    } else {
      toolBar->addAction(commandActions.at(id));
    }
  }
  addToolBar(Qt::TopToolBarArea, toolBar);
}

void CMainFrame::BuildStatusBar() {
  statusBar = new QStatusBar(this);
  statusBar->setObjectName(QStringLiteral("statusBar"));
  setStatusBar(statusBar);
  // Pane 0: no border, stretches; shows the prompts and the idle text.
  panes[0] = new QLabel(QStringLiteral("Ready"));
  // An explicit minimum replaces the one QLabel works out from its text, so a long message is cut
  // off and does not force the window wider.
  panes[0]->setMinimumWidth(8);
  statusBar->addWidget(panes[0], 1);
  // Panes 1 and 2: normal border, 140 and 22 pixels.
  panes[1] = new QLabel;
  panes[1]->setMinimumWidth(140);
  panes[2] = new QLabel;
  panes[2]->setMinimumWidth(22);
  for (int i : {1, 2}) {
    panes[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Permanent widgets stay visible while QStatusBar shows a temporary message such as a status
    // tip; pane 0, added with addWidget, is hidden by it.
    statusBar->addPermanentWidget(panes[i]);
  }
}

// Gives each key an action of its own, added to the frame and not to a menu, so that it works
// whichever menu set is shown. These actions are not in commandActions and stay enabled; OnCommand
// refuses the command if its state is disabled at that moment.
void CMainFrame::BuildAccelerators() {
  for (const Accelerator& accelerator : kAccelerators) {
    auto* key = new QAction(this);
    key->setShortcut(QKeySequence(accelerator.key));
    key->setShortcutContext(Qt::WindowShortcut);
    const int id = accelerator.id;
    connect(key, &QAction::triggered, this, [this, id] { OnCommand(id); });
    addAction(key);
  }
}

void CMainFrame::SetPaneText(int pane, const QString& text) {
  // A pane number outside 0 to 2 is ignored.
  if (pane < 0 || pane > 2) return;
  panes[pane]->setText(text);
  // Paints at once instead of waiting for the event loop, so the text also appears during a long
  // operation.
  panes[pane]->repaint();
}

// For pane 0 a temporary message takes precedence, because that is what the user sees in the
// label's place. A pane number out of range gives an empty string.
QString CMainFrame::PaneText(int pane) const {
  if (pane == 0 && !statusBar->currentMessage().isEmpty()) return statusBar->currentMessage();
  return pane >= 0 && pane <= 2 ? panes[pane]->text() : QString();
}

QAction* CMainFrame::Action(int id) const {
  auto it = commandActions.find(id);
  // Gives null for an unknown id, where the builders' at() would throw.
  return it == commandActions.end() ? nullptr : it->second;
}

std::vector<QMenu*> CMainFrame::CurrentMenus() const {
  return documentMenuShown ? menus129 : menus128;
}

void CMainFrame::ShowMenu(bool document) {
  // Nothing is rebuilt when the right set is already shown; activation calls this often, and
  // clearing the bar each time would be needless work.
  if (document == documentMenuShown && !menuBar()->actions().isEmpty()) return;
  documentMenuShown = document;
  // The menus have this frame as their parent, so clearing the bar only takes them off it and they
  // can be added again later.
  menuBar()->clear();
  for (QMenu* menu : document ? menus129 : menus128) menuBar()->addMenu(menu);
}

CChildFrame* CMainFrame::ActiveChildFrame() const {
  QMdiSubWindow* window = mdiArea->activeSubWindow();
  if (window == nullptr) {
    // Without a focused window (offscreen, or the main window inactive) the
    // topmost child counts as active.
    const QList<QMdiSubWindow*> list = mdiArea->subWindowList(QMdiArea::StackingOrder);
    // StackingOrder lists the windows from bottom to top, so the last one is the topmost.
    if (!list.isEmpty()) window = list.back();
  }
  // Yields null when there is no window at all and also when the subwindow is not a CChildFrame.
  return qobject_cast<CChildFrame*>(window);
}

CTavoView* CMainFrame::ActiveView() const {
  CChildFrame* frame = ActiveChildFrame();
  return frame != nullptr ? frame->ActiveView() : nullptr;
}

// Takes a new child into the area, gives it a size and place, connects its signals and makes it
// active. The frame is added first because the cascade step counts the windows already in the
// list, this one included.
void CMainFrame::AddChildFrame(CChildFrame* frame) {
  mdiArea->addSubWindow(frame);
  // A new child takes three quarters of the client area, each one a step
  // further down and to the right of the one before it.
  // Before the main window is shown its client area has no size yet: the
  // window's own size less the bars stands in for it.
  // A child that comes maximized, as the active one is, keeps the whole area.
  if (!frame->isMaximized()) {
    const QSize area = mdiArea->isVisible() ? mdiArea->viewport()->size() : size() - QSize(8, 130);
    // The third window gives (3 - 1) % 8 = 2 and so an offset of 48 pixels; the ninth gives 0 and
    // starts again at the top left corner.
    const int step = 24 * ((mdiArea->subWindowList().size() - 1) % 8);
    // An area of 1000 x 600 gives a child of 750 x 450. An area 400 wide would give 300, which is
    // raised to 320.
    frame->resize(std::max(area.width() * 3 / 4, 320), std::max(area.height() * 3 / 4, 240));
    frame->move(step, step);
  }
  // The caption follows the child's title (Save As) and its state; the
  // child's own caption handling runs first.
  auto retitle = [this] { QTimer::singleShot(0, this, &CMainFrame::UpdateTitle); };
  connect(frame, &QWidget::windowTitleChanged, this, retitle);
  connect(frame, &QMdiSubWindow::windowStateChanged, this, retitle);
  // Progress of a run in the background is dropped here, since pane 0 speaks for the active child;
  // switching to that child shows its status.
  connect(frame, &CChildFrame::runProgress, this, [this, frame] {
    if (frame == ActiveChildFrame()) ShowRunStatus();
  });
  connect(frame, &CChildFrame::runStateChanged, this, [this] {
    ShowRunStatus();
    UpdateCommandUI();
    // Continues an exit that closeEvent put off. Each such attempt goes through closeEvent again,
    // which waits once more if another run is still going. It is queued so that the child finishes
    // its signal before it may be closed.
    if (closeAfterRuns) QTimer::singleShot(0, this, &QWidget::close);
  });
  connect(frame, &QObject::destroyed, this, [this] {
    // The destroyed frame is still listed while it goes; look again later.
    QTimer::singleShot(0, this, [this] { OnSubWindowActivated(mdiArea->activeSubWindow()); });
  });
  frame->show();
  mdiArea->setActiveSubWindow(frame);
  // Called directly so that menus, caption and states are right even if the area sends no
  // activation signal; doing the work twice gives the same result.
  OnSubWindowActivated(frame);
}

// The argument is left unused in favour of ActiveChildFrame. When the area reports null although
// children are open, the topmost one still counts, and the document menus stay.
void CMainFrame::OnSubWindowActivated(QMdiSubWindow*) {
  ShowMenu(ActiveChildFrame() != nullptr);
  UpdateTitle();
  UpdateCommandUI();
  ShowRunStatus();
}

void CMainFrame::ShowRunStatus() {
  CChildFrame* frame = ActiveChildFrame();
  const QString run = frame != nullptr ? frame->RunStatusText() : QString();
  panes[0]->setText(run.isEmpty() ? QStringLiteral("Ready") : run);
}

// With an active child that is not maximised the caption becomes product title, " - ", child
// title; otherwise the product title alone is set.
void CMainFrame::UpdateTitle() {
  CChildFrame* frame = ActiveChildFrame();
  QString title = CTavoApp::ProductTitle();
  // A maximised child adds " - [its title]" to the caption itself.
  if (frame != nullptr && !frame->isMaximized())
    title += QStringLiteral(" - ") + frame->windowTitle();
  setWindowTitle(title);
}

// The state is asked first, so a key or a direct call cannot run a command that its menu item
// shows as disabled. A null CCmdUI then tells each target to carry the command out, and the first
// to return true ends the search.
bool CMainFrame::OnCommand(int id) {
  const CCmdUI state = QueryCommand(id);
  if (!state.enabled) return false;
  bool handled = false;
  if (CTavoView* view = ActiveView(); view != nullptr && view->OnCmdMsg(id, nullptr)) {
    handled = true;
  } else if (CChildFrame* frame = ActiveChildFrame();
             frame != nullptr && frame->OnCmdMsg(id, nullptr)) {
    handled = true;
  } else if (FrameCommand(id, nullptr)) {
    handled = true;
  } else if (app != nullptr && app->OnCmdMsg(id, nullptr)) {
    handled = true;
  }
  // Shows the effect of the command at once, for instance a moved check mark, without waiting for
  // the timer.
  UpdateCommandUI();
  return handled;
}

CCmdUI CMainFrame::QueryCommand(int id) const {
  CCmdUI ui;
  // FrameCommand is not const because it also executes commands. With a CCmdUI passed, its
  // branches only fill that in, so the cast changes nothing in the frame.
  auto* self = const_cast<CMainFrame*>(this);
  bool handled = false;
  if (CTavoView* view = ActiveView(); view != nullptr && view->OnCmdMsg(id, &ui)) {
    handled = true;
  } else if (CChildFrame* frame = ActiveChildFrame();
             frame != nullptr && frame->OnCmdMsg(id, &ui)) {
    handled = true;
  } else if (self->FrameCommand(id, &ui)) {
    handled = true;
  } else if (app != nullptr && app->OnCmdMsg(id, &ui)) {
    handled = true;
  }
  // An unhandled command greys out, which is what disables document commands while no document is
  // open.
  if (!handled) ui.enabled = false;
  return ui;
}

void CMainFrame::UpdateCommandUI() {
  for (auto& [id, action] : commandActions) {
    const CCmdUI ui = QueryCommand(id);
    action->setEnabled(ui.enabled);
    // setChecked does not emit triggered, so this does not lead back into OnCommand. It also
    // corrects the check mark that Qt flips by itself on a click, for example when the mode
    // already in force is chosen again.
    if (action->isCheckable()) action->setChecked(ui.checked);
  }
}

// The frame's own commands: the modes, the bars and the window arrangement.
// With `ui` set only the update handler runs.
bool CMainFrame::FrameCommand(int id, CCmdUI* ui) {
  using namespace command;
  switch (id) {
    case kModeSentence:
    case kModeParagraph: {
      // The two modes form a radio pair on one variable: sentence is 0 and paragraph 1. Setting
      // one unchecks the other at the next update.
      const int value = id == kModeSentence ? 0 : 1;
      if (ui != nullptr) {
        ui->SetCheck(translateMode == value);
      } else {
        translateMode = value;
      }
      return true;
    }
    case kLangJapaneseToChinese:
    case kLangChineseToJapanese: {
      // Works as the mode pair does, with Japanese to Chinese as 0 and Chinese to Japanese as 1.
      const int value = id == kLangJapaneseToChinese ? 0 : 1;
      if (ui != nullptr) {
        ui->SetCheck(translateDirection == value);
      } else {
        translateDirection = value;
      }
      return true;
    }
    case kUseTransMem:
      if (ui != nullptr) {
        ui->SetCheck(useTransMem == 1);
      } else {
        // A toggle between exactly 0 and 1; the check mark above tests for 1.
        useTransMem = useTransMem ? 0 : 1;
        tavo_use_tm(useTransMem);
      }
      return true;
    case kExternalCoding:
      // Commands that open a dialog must do so only when ui is null, as state queries arrive here
      // several times a second.
      if (ui == nullptr) RunExternalCodingDialog(this, theInputMethod.systemInputCoding);
      return true;
    case kViewToolbar:
    case kViewStatusBar: {
      // The cast gives both branches of the conditional a common type, since QToolBar and
      // QStatusBar pointers do not convert to each other.
      QWidget* bar = id == kViewToolbar ? static_cast<QWidget*>(toolBar) : statusBar;
      if (ui != nullptr) {
        // isVisibleTo asks whether the bar would show once the frame does. isVisible would report
        // a bar as hidden for as long as the frame itself is not on screen.
        ui->SetCheck(bar->isVisibleTo(this));
      } else {
        bar->setVisible(!bar->isVisibleTo(this));
      }
      return true;
    }
    case kInputQuWei:
    case kInputPinYin:
    case kInputQuDian:
    case kInputHanYin:
    case kInputRoma:
    case kInputAscii:
      // Never disabled; without the input-method tables (no composition
      // window) choosing one does nothing.
      if (ui != nullptr) {
        ui->SetCheck(theInputMethod.method == InputMethodOf(id));
      } else {
        theInputMethod.SelectMethod(InputMethodOf(id));
      }
      return true;
    case kDictionary:
      // With no pane active only the manager comes forward.
      // Once the menu is done with the focus, as the pane's command does.
      if (ui == nullptr) QTimer::singleShot(0, this, [] { BringUpDictionaryManager(nullptr); });
      return true;
    case kFilePrintSetup:
      // The printer, its paper and margins for every later job.
      if (ui == nullptr) {
        QPageSetupDialog dialog(&ThePrinter(), this);
        dialog.exec();
      }
      return true;
    case kWindowCascade:
    case kWindowTile:
    case kWindowArrange:
      if (ui != nullptr) {
        // Arranging needs at least one child; Split is not handled here and goes on along the
        // route.
        ui->Enable(!mdiArea->subWindowList().isEmpty());
      } else if (id == kWindowCascade) {
        mdiArea->cascadeSubWindows();
      } else if (id == kWindowTile) {
        mdiArea->tileSubWindows();
      } else {
        // Minimised children line up at the bottom of the client area.
        int x = 0;
        // Two minimised children 160 wide land at x = 0 and x = 160. In a viewport 600 high, a
        // child 30 high gets y = 570.
        for (QMdiSubWindow* window : mdiArea->subWindowList()) {
          if (!window->isMinimized()) continue;
          window->move(x, mdiArea->viewport()->height() - window->height());
          x += window->width();
        }
      }
      return true;
    default:
      // False means the command is not the frame's, and the caller goes on to the application.
      return false;
  }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Every modified document is asked first; a Cancel keeps all of them open,
  // also those already answered. Only then do they close, without asking
  // again.
  const QList<QMdiSubWindow*> windows = mdiArea->subWindowList();
  // Runs end first, each keeping its piece under way; the exit goes on when
  // the last has ended, and asks then about what they wrote.
  closeAfterRuns = false;
  for (QMdiSubWindow* window : windows) {
    // A subwindow that is not a CChildFrame has no run to stop and no document to ask about, and
    // is simply closed at the end.
    auto* child = qobject_cast<CChildFrame*>(window);
    if (child != nullptr && child->TranslationRunning()) {
      child->StopTranslation();
      closeAfterRuns = true;
    }
  }
  if (closeAfterRuns) {
    // Refusing the event keeps the window open. The exit is resumed by the runStateChanged handler
    // set up in AddChildFrame, which sees closeAfterRuns and calls close again.
    event->ignore();
    return;
  }
  for (QMdiSubWindow* window : windows) {
    auto* child = qobject_cast<CChildFrame*>(window);
    // A false result stands for Cancel and ends the exit before any window has been closed.
    if (child != nullptr && !child->SaveModified()) {
      event->ignore();
      return;
    }
  }
  for (QMdiSubWindow* window : windows) {
    if (auto* child = qobject_cast<CChildFrame*>(window); child != nullptr) {
      child->CloseWithoutAsking();
    } else {
      window->close();
    }
  }
  event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers a drop only after the drag was accepted on entry, so drags without URLs never
  // reach dropEvent.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  OpenDroppedFiles(event->mimeData());
  event->acceptProposedAction();
}

void CMainFrame::OpenDroppedFiles(const QMimeData* data) {
  if (app == nullptr) return;
  for (const QUrl& url : data->urls()) {
    // Web addresses and other URLs that are not local are passed over one by one; the local files
    // in the same drop still open.
    if (url.isLocalFile()) app->OpenDocumentFile(url.toLocalFile());
  }
}
