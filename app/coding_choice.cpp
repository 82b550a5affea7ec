/*
 * Extends a Qt file dialog with a coding box whose entries carry the coding number as item data,
 * which the caller reads back after the dialog is accepted.
 */
#include "app/coding_choice.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>

#include "coding/code_tables.h"
#include "coding/coding_detect.h"
#include "coding/coding_names.h"
#include "document/tavo_doc.h"

QComboBox* AddCodingChoice(QFileDialog& dialog, bool forReading, std::int32_t current) {
  // The choice sits below the file list, so the dialog is Qt's own.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* choice = new QComboBox(&dialog);
  choice->setObjectName(QStringLiteral("codingChoice"));
  if (forReading) {
    choice->addItem(QStringLiteral("As the file coding setting"), kCodingFromSetting);
    choice->addItem(QStringLiteral("Detect"), kCodingDetect);
  }
  for (std::int32_t id = 0; id < kCodingCount; ++id) {
    choice->addItem(
        QString::fromLatin1(CodingLabel(id).data(), static_cast<int>(CodingLabel(id).size())), id);
  }
  // findData gives -1 for a value not listed; max turns that into 0, the first entry.
  choice->setCurrentIndex(std::max(0, choice->findData(current)));
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()); grid != nullptr) {
    // Rows count from 0, so rowCount() is the first free one: with 4 rows, the box goes into row
    // 4.
    const int row = grid->rowCount();
    auto* label = new QLabel(QStringLiteral("&Coding:"), &dialog);
    label->setBuddy(choice);
    grid->addWidget(label, row, 0);
    grid->addWidget(choice, row, 1);
  }
  return choice;
}
