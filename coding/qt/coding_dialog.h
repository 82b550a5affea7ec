// CCodingDlg, the External Coding dialog (resource 133): which external
// coding applies to document files, to plain clipboard text and to system
// input. The dialog is the Qt side of the coding settings; the settings
// themselves and the conversions stay in the coding library, which builds
// without Qt.
#pragma once

#include <QDialog>
#include <cstdint>

class QButtonGroup;

class CCodingDlg : public QDialog {
  Q_OBJECT

 public:
  // The clipboard choice starts as clipboardCoding.
  explicit CCodingDlg(QWidget* parent = nullptr);

  // Each the index of the checked radio button of its group, which is the
  // Coding id it stands for.
  std::int32_t clipboardChoice = 0;
  std::int32_t fileChoice = 0;
  std::int32_t systemInputChoice = 0;

  // Checks the buttons of the three choices and runs the dialog. OK reads
  // the choices back and makes the clipboard choice clipboardCoding; Cancel
  // changes nothing.
  int exec() override;

 public slots:
  void accept() override;

 private:
  QButtonGroup* files;
  QButtonGroup* clipboard;
  QButtonGroup* systemInput;
};

// The External Coding command: shows the dialog with the current settings
// of files, clipboard and system input (`systemInputCoding`, a field of the
// input methods) and stores the choices on OK.
void RunExternalCodingDialog(QWidget* parent, std::int32_t& systemInputCoding);
