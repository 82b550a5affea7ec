// The About box: the application icon, the product title with its version
// and the maker's lines, closed by "Ok".
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
  // The text of the title line: product title and version.
  QString TitleLine() const;
};
