#include "coding/qt/coding_dialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "coding/coding_settings.h"
#include "coding/qt/dialog_units.h"

namespace {

// One row of radio buttons: the label, x and width in dialog units, and the
// button's id in each group (0: the group has no such button; negative: the
// button is there but disabled).
struct Choice {
  const char* label;
  int x;
  int width;
  int files;
  int clipboard;
  int systemInput;
};

constexpr Choice kChoices[] = {
    {"KJDD", 12, 38, 1001, 1005, -1009},     {"EUC", 52, 29, 1003, -1007, -1011},
    {"Shift JIS", 86, 38, 1002, 1006, 1010}, {"JIS", 130, 25, 1004, -1014, -1015},
    {"UTF-8", 160, 28, 1013, -1008, -1012},  {"GBK", 195, 30, 1017, 1018, 1019},
    {"Unicode", 231, 37, 1020, 0, 0},
};

void Check(QButtonGroup* group, std::int32_t choice) {
  // A value that no button of the group stands for leaves none checked.
  group->setExclusive(false);
  for (QAbstractButton* button : group->buttons()) button->setChecked(false);
  group->setExclusive(true);
  if (QAbstractButton* button = group->button(choice); button != nullptr) {
    button->setChecked(true);
  }
}

std::int32_t Checked(const QButtonGroup* group, std::int32_t before) {
  const int id = group->checkedId();
  return id < 0 ? before : id;
}

}  // namespace

CCodingDlg::CCodingDlg(QWidget* parent) : QDialog(parent), clipboardChoice(clipboardCoding) {
  setWindowTitle(QStringLiteral("External Coding"));
  const QFont dialogFont = font();
  auto place = [&](QWidget* widget, int x, int y, int w, int h) {
    widget->setGeometry(DialogUnitsRect(dialogFont, x, y, w, h));
  };
  struct Group {
    const char* title;
    int y;     // of the group box
    int rowY;  // of its buttons
    int Choice::*id;
    QButtonGroup** buttons;
  };
  const Group groups[] = {
      {"Files", 8, 17, &Choice::files, &files},
      {"Clipboard", 33, 44, &Choice::clipboard, &clipboard},
      {"System Input", 57, 67, &Choice::systemInput, &systemInput},
  };
  // The boxes first, so that the buttons lie above them.
  for (const Group& group : groups) {
    auto* box = new QGroupBox(QString::fromLatin1(group.title), this);
    place(box, 7, group.y, 267, 23);
  }
  for (const Group& group : groups) {
    *group.buttons = new QButtonGroup(this);
    for (int index = 0; index < static_cast<int>(std::size(kChoices)); ++index) {
      const Choice& choice = kChoices[index];
      const int id = choice.*group.id;
      if (id == 0) continue;
      auto* button = new QRadioButton(QString::fromLatin1(choice.label), this);
      button->setObjectName(QString::number(id < 0 ? -id : id));
      button->setEnabled(id > 0);
      // Room up to the next button of the row, or the group box's edge.
      const int room =
          index + 1 < static_cast<int>(std::size(kChoices)) ? kChoices[index + 1].x : 7 + 267 - 2;
      PlaceInDialogUnits(button, dialogFont, QRect(choice.x, group.rowY, choice.width, 10), room);
      (*group.buttons)->addButton(button, index);
    }
  }
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  place(ok, 71, 101, 31, 12);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  place(cancel, 179, 101, 31, 12);
  setFixedSize(DialogUnitsRect(dialogFont, 0, 0, 281, 120).size());
  connect(ok, &QPushButton::clicked, this, &CCodingDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CCodingDlg::reject);
}

int CCodingDlg::exec() {
  Check(clipboard, clipboardChoice);
  Check(files, fileChoice);
  Check(systemInput, systemInputChoice);
  return QDialog::exec();
}

void CCodingDlg::accept() {
  clipboardChoice = Checked(clipboard, clipboardChoice);
  fileChoice = Checked(files, fileChoice);
  systemInputChoice = Checked(systemInput, systemInputChoice);
  clipboardCoding = clipboardChoice;
  QDialog::accept();
}

void RunExternalCodingDialog(QWidget* parent, std::int32_t& systemInputCoding) {
  CCodingDlg dialog(parent);
  dialog.fileChoice = fileCoding;
  dialog.systemInputChoice = systemInputCoding;
  if (dialog.exec() == QDialog::Rejected) return;
  // A new file coding applies from the next file read or written.
  fileCoding = dialog.fileChoice;
  systemInputCoding = dialog.systemInputChoice;
}
