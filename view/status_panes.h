// The two status panes that an editor pane writes (caret position and insert
// mode). The main frame implements it and registers itself while it exists;
// without a main window nothing is written.
#pragma once

#include <QString>

class CStatusPanes {
 public:
  virtual ~CStatusPanes() = default;
  // Writes `text` into status pane `pane` (1 caret position, 2 insert mode)
  // and repaints the pane at once.
  virtual void SetPaneText(int pane, const QString& text) = 0;
};

// The status panes of the application's main window, or null.
CStatusPanes* MainStatusPanes();
void SetMainStatusPanes(CStatusPanes* panes);
