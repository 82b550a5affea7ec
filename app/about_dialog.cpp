/*
 * Lays out the whole dialog once in its constructor, with icon, text column and button side by
 * side, and leaves closing to the button's click, which accepts the dialog.
 */
#include "app/about_dialog.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/tavo_app.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("100"));
  setWindowTitle(QStringLiteral("About Tavo"));
  auto* icon = new QLabel;
  icon->setPixmap(QIcon(QStringLiteral(":/icons/tavo.svg")).pixmap(48, 48));
  auto* title = new QLabel(TitleLine());
  title->setObjectName(QStringLiteral("title"));
  auto* maker =
      new QLabel(QStringLiteral("Veldane\nJapanese-Chinese machine translation workbench"));
  // The engine's data: the induced lexicon is an adaptation of EDICT and
  // CC-CEDICT and carries their licence.
  auto* credits = new QLabel(
      QStringLiteral("Translation data: the induced lexicon is an adaptation of EDICT\n"
                     "(EDRDG, CC BY-SA 3.0) and CC-CEDICT (MDBG, CC BY-SA 4.0), licensed\n"
                     "under CC BY-SA 4.0 (licence texts in the data tree's lexicon folder);\n"
                     "word frequencies of jieba (MIT) and Rime, characters of OpenCC\n"
                     "(Apache-2.0); morphology by MeCab with IPAdic."));
  credits->setObjectName(QStringLiteral("credits"));
  auto* ok = new QPushButton(QStringLiteral("Ok"));
  ok->setObjectName(QStringLiteral("IDOK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* text = new QVBoxLayout;
  text->addWidget(title);
  text->addWidget(maker);
  text->addWidget(credits);
  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  // Stretch 1 against 0 for its neighbours gives spare width to the text, so the icon and the
  // button keep to the edges.
  row->addLayout(text, 1);
  row->addWidget(ok, 0, Qt::AlignTop);
  // The labels and the button were made without a parent; setting the layout makes the dialog
  // their parent, so it deletes them. A widget left out of the rows would be neither shown nor
  // deleted with it.
  setLayout(row);
}

QString CAboutDlg::TitleLine() const {
  // Reads no member, so the constructor can call it while still building the dialog.
  return CTavoApp::ProductTitle() + QStringLiteral(" ") + QString::fromLatin1(kAppVersion);
}
