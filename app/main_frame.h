// The application's main window: a multiple-document frame with the menus,
// the tool bar, the three-pane status bar and the mode commands.
#pragma once

#include <QMainWindow>
#include <cstdint>
#include <map>
#include <vector>

#include "view/command_ids.h"
#include "view/status_panes.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMimeData;
class QStatusBar;
class QToolBar;
class CChildFrame;
class CTavoApp;
class CTavoView;

class CMainFrame : public QMainWindow, public CStatusPanes {
  Q_OBJECT

 public:
  // Switches the engine's translation memory off, so that every run starts
  // with it off.
  explicit CMainFrame(CTavoApp* app = nullptr);
  ~CMainFrame() override;

  // Fields of the frame. `statusBar` and `toolBar` hide QMainWindow's
  // accessors of the same name on purpose: these are the frame's own bars.
  QStatusBar* statusBar = nullptr;  // panes 0 prompt/"Ready", 1 caret, 2 INS/OVL
  QToolBar* toolBar = nullptr;      // buttons of tool bar 128
  std::uint8_t useTransMem = 0;     // translation memory on (1) or off (0)

  QMdiArea* MdiArea() const { return mdiArea; }
  // The active child frame and its active pane, or null.
  CChildFrame* ActiveChildFrame() const;
  CTavoView* ActiveView() const;
  void AddChildFrame(CChildFrame* frame);

  // Runs command `id` through the command route (pane, child frame and its
  // document, this frame, the application); a disabled command does nothing.
  // Returns true when some target handled it.
  bool OnCommand(int id);
  // Asks the route for the state of command `id`; a command that no target
  // handles is disabled.
  CCmdUI QueryCommand(int id) const;
  // Applies the update handlers to every action (menus, tool bar).
  void UpdateCommandUI();

  QAction* Action(int id) const;
  // The menu bar's top-level menus in order: menu 129 while a document is
  // open, 128 otherwise.
  std::vector<QMenu*> CurrentMenus() const;
  bool ShowsDocumentMenu() const { return documentMenuShown; }
  void RebuildRecentFileMenu();

  // Opens the local files named by a drop on the main window.
  void OpenDroppedFiles(const QMimeData* data);

  // CStatusPanes
  void SetPaneText(int pane, const QString& text) override;
  QString PaneText(int pane) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool FrameCommand(int id, CCmdUI* ui);
  QAction* MakeAction(int id, const QString& caption, const char* icon = nullptr);
  void BuildActions();
  void BuildMenus();
  void BuildToolBar();
  void BuildStatusBar();
  void BuildAccelerators();
  void ShowMenu(bool document);
  void OnSubWindowActivated(QMdiSubWindow* window);
  void UpdateTitle();
  void FillWindowMenu(QMenu* menu);
  // The status bar's first pane: the active document's run, else "Ready".
  void ShowRunStatus();

  CTavoApp* app;
  QMdiArea* mdiArea = nullptr;
  std::map<int, QAction*> commandActions;
  std::vector<QMenu*> menus128;
  std::vector<QMenu*> menus129;
  QMenu* recentMenu128 = nullptr;
  QMenu* recentMenu129 = nullptr;
  QMenu* windowMenu = nullptr;
  std::vector<QAction*> windowListActions;
  bool documentMenuShown = false;
  bool closeAfterRuns = false;  // an exit came during a run: exit when all have ended
  QLabel* panes[3] = {nullptr, nullptr, nullptr};
};
