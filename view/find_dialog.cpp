/*
 * Runs the dialog that collects search and replacement text, and hands the result on through
 * process-wide variables. exec() loads the controls from those variables. accept() takes the edits
 * back as GBK, derives the internal forms, checks their lengths and only then stores anything, so
 * a refused text leaves the earlier search intact. The typed form and the searchable form are kept
 * side by side, and accept() is the place where both are brought up to date.
 */
#include "view/find_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstring>

#include "coding/code_tables.h"
#include "coding/qt/dialog_units.h"
#include "platform/code_page.h"
#include "platform/message_box.h"

// exec() refills the edit from this typed form, so nothing has to be converted back from the
// internal code in findText.
std::string findWhat;
std::string replaceWith;
// Starts at 1, so Japanese is the checked button the first time the dialog opens.
std::int32_t findLanguage = 1;
char findText[kSearchTextSize] = {};
char replaceText[kSearchTextSize] = {};

namespace {

// The length is passed explicitly, so a zero unit inside the text does not cut it short.
QString FromGbk(const std::string& gbk) {
  const std::u16string units = platform::GbkToUtf16(gbk);
  return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

// The view borrows the units of `text` without copying them, so it must not outlive this call.
std::string ToGbk(const QString& text) {
  return platform::Utf16ToGbk(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                  static_cast<std::size_t>(text.size())));
}

// Copies at most 1024 bytes and then writes the terminating zero. The cut counts bytes and could
// split a two-byte character, but accept() refuses longer text before it gets here.
void Store(char (&buffer)[kSearchTextSize], const std::string& text) {
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(kSearchTextSize - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

std::string InternalSearchText(const std::string& typed, std::int32_t language) {
  // Chinese text ends at its first zero byte. Without one, find() gives npos and substr() takes
  // the whole text.
  if (language == 0) return typed.substr(0, typed.find('\0'));
  return theCodeTables.ToInternal(typed, kCodingGbk);
}

CFindDlg::CFindDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Find"));
  const QFont dialogFont = font();
  // Each control at its template place; those with a text widen to show
  // it up to `room`, the next control on the row or the dialog's edge.
  auto place = [&](QWidget* widget, const char* id, int x, int y, int w, int h, int room = 0) {
    if (id != nullptr) widget->setObjectName(QString::fromLatin1(id));
    // A `room` of 0 stands for the control's own right edge, so it cannot widen: OK at x 20 with
    // width 29 is held to 49. "Find what:" at x 7 may grow up to 128.
    PlaceInDialogUnits(widget, dialogFont, QRect(x, y, w, h), room == 0 ? x + w : room);
  };
  // Template order, which is the tab order.
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  place(ok, "1", 20, 103, 29, 12);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  place(cancel, "2", 83, 103, 29, 12);
  findEdit = new QLineEdit(this);
  place(findEdit, "1018", 7, 20, 118, 12);
  auto* findLabel = new QLabel(QStringLiteral("Find what:"), this);
  place(findLabel, nullptr, 7, 7, 34, 8, 128);
  auto* chinese = new QRadioButton(QStringLiteral("Chinese"), this);
  place(chinese, "1022", 13, 43, 42, 10, 68);
  auto* japanese = new QRadioButton(QStringLiteral("Japanese"), this);
  place(japanese, "1021", 70, 43, 47, 10, 128);
  replaceEdit = new QLineEdit(this);
  place(replaceEdit, "1019", 7, 74, 118, 12);
  auto* replaceLabel = new QLabel(QStringLiteral("Replaced with:"), this);
  place(replaceLabel, nullptr, 7, 60, 48, 8, 94);
  allBox = new QCheckBox(QStringLiteral("ALL"), this);
  place(allBox, "1024", 96, 60, 29, 10, 128);
  setFixedSize(DialogUnitsRect(dialogFont, 0, 0, 132, 122).size());

  language = new QButtonGroup(this);
  // The button ids are the values of findLanguage, so checkedId() can be stored and button()
  // looked up without a mapping.
  language->addButton(chinese, 0);
  language->addButton(japanese, 1);
  for (QWidget* widget : {static_cast<QWidget*>(findLabel), static_cast<QWidget*>(replaceLabel)}) {
    widget->setFocusPolicy(Qt::NoFocus);
  }
  setTabOrder(ok, cancel);
  setTabOrder(cancel, findEdit);
  setTabOrder(findEdit, chinese);
  setTabOrder(chinese, japanese);
  setTabOrder(japanese, replaceEdit);
  setTabOrder(replaceEdit, allBox);
  connect(ok, &QPushButton::clicked, this, &CFindDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CFindDlg::reject);
}

int CFindDlg::exec() {
  findEdit->setText(FromGbk(findWhat));
  replaceEdit->setText(FromGbk(replaceWith));
  // button() gives null for a value that has no button; the radio buttons then stay as they were.
  if (QAbstractButton* button = language->button(findLanguage); button != nullptr) {
    button->setChecked(true);
  }
  allBox->setChecked(replaceAll != 0);
  // The same dialog object can be run again in the other mode, so title and enabled state are set
  // on each run, not in the constructor.
  setWindowTitle(replaceMode == 1 ? QStringLiteral("Find & Replace") : QStringLiteral("Find"));
  replaceEdit->setEnabled(replaceMode == 1);
  allBox->setEnabled(replaceMode == 1);
  findEdit->setFocus();
  findEdit->selectAll();
  return QDialog::exec();
}

void CFindDlg::accept() {
  const std::string what = ToGbk(findEdit->text());
  const std::string with = ToGbk(replaceEdit->text());
  // checkedId() is -1 when no button is checked; the earlier choice then stands.
  const std::int32_t choice = language->checkedId() < 0 ? findLanguage : language->checkedId();
  const std::string findForm = InternalSearchText(what, choice);
  const std::string replaceForm = InternalSearchText(with, choice);
  // A line holds 1024 bytes, so no longer text can be found or put in.
  const char* tooLong = nullptr;
  // The limit applies to the converted form, whose length can differ from the typed one. 1024
  // bytes fit with the terminating zero; 1025 are refused.
  if (findForm.size() >= kSearchTextSize) {
    tooLong = "The text to find is too long: a line holds at most 1024 bytes.";
  } else if (replaceMode == 1 && replaceForm.size() >= kSearchTextSize) {
    tooLong = "The replacement text is too long: a line holds at most 1024 bytes.";
  }
  if (tooLong != nullptr) {
    platform::ShowMessageBox(tooLong);
    (findForm.size() >= kSearchTextSize ? findEdit : replaceEdit)->setFocus();
    return;
  }
  findWhat = what;
  replaceWith = with;
  findLanguage = choice;
  replaceAll = allBox->isChecked() ? 1 : 0;
  Store(findText, findForm);
  // Find leaves replaceText as the last Replace set it, which is why the length of the replacement
  // is checked for Replace alone.
  if (replaceMode == 1) Store(replaceText, replaceForm);
  QDialog::accept();
}
