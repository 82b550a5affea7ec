// The Find and Replace dialog (template 134) and the texts it keeps for the
// whole process.
//
// The dialog's edits hold Unicode; the kept texts are their GBK bytes, as
// the system's 8-bit code page gives them (a character GBK lacks becomes
// "?"). The internal forms that Find Next searches for are made from them
// by the language choice: Chinese takes the GBK bytes unchanged, Japanese
// converts them with ToInternal from GBK.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

// The find text as typed, in GBK.
extern std::string findWhat;
// The replacement text as typed, in GBK.
extern std::string replaceWith;
// The language choice: 0 Chinese, 1 Japanese.
extern std::int32_t findLanguage;

// One line of text and its terminating zero.
inline constexpr int kSearchTextSize = 1025;
// findWhat and replaceWith in the internal code, zero-terminated.
extern char findText[kSearchTextSize];
extern char replaceText[kSearchTextSize];

// The internal form of a typed GBK text by the language choice.
std::string InternalSearchText(const std::string& typed, std::int32_t language);

class CFindDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CFindDlg(QWidget* parent = nullptr);

  std::uint8_t replaceMode = 0;  // 1 Replace, 0 Find; set before exec()
  std::int32_t replaceAll = 0;   // the ALL box

  // Fills the controls from the kept texts and the fields, sets the title
  // and the enabled controls, and runs the dialog. OK stores the controls
  // back, with the internal form of the find text in findText (and for
  // Replace that of the replacement in replaceText); Cancel keeps
  // everything as it was.
  int exec() override;

  QLineEdit* FindEdit() const { return findEdit; }
  QLineEdit* ReplaceEdit() const { return replaceEdit; }

 public slots:
  // Refuses a text whose internal form does not fit one line, keeping the
  // dialog open with what was typed.
  void accept() override;

 private:
  QLineEdit* findEdit;
  QLineEdit* replaceEdit;
  QButtonGroup* language;
  QCheckBox* allBox;
};
