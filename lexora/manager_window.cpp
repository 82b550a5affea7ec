/*
 * Ties the window's widgets to the word lookup and the glossary store. A word from the clipboard,
 * the command line or the word field goes through ShowText, which looks it up with the current
 * glossary entries, renders the report as HTML and calls onShown. Adding, changing, deleting and
 * importing share one path: read the file again if it changed, call the store, refill the table,
 * then show the word again so that its report includes the edit. Table rows and glossary.Entries()
 * share their indexes, so the table has to be refilled after each change. Text is UTF-8
 * throughout, except shownWord and ShowText's argument, which are in the internal code.
 */
#include "lexora/manager_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>

#include "coding/code_tables.h"
#include "platform/dictionary_manager.h"
#include "view/clipboard_data.h"

namespace {

QString Q(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}
std::string U(const QString& text) {
  return text.toUtf8().toStdString();
}

// Japanese and Chinese text in a font made for each, so that characters the
// two scripts share are drawn in the form each language writes them.
QString Japanese(const std::string& utf8) {
  // Escaping comes before the text is put into the markup, so a "<" or "&" in a word is shown as
  // it is instead of being read as HTML.
  return QStringLiteral("<span style=\"font-family:'IPAGothic','IPAPGothic'\">%1</span>")
      .arg(Q(utf8).toHtmlEscaped());
}
QString Chinese(const std::string& utf8) {
  return QStringLiteral("<span style=\"font-family:'WenQuanYi Zen Hei'\">%1</span>")
      .arg(Q(utf8).toHtmlEscaped());
}

}  // namespace

CManagerWindow::CManagerWindow(QWidget* parent)
    : QMainWindow(parent), glossary(tavo_glossary::UserGlossaryPath()) {
  setWindowTitle(QString::fromUtf8(platform::kManagerTitle));
  // The widgets have to exist before the two calls below: LoadGlossary fills glossaryTable, and
  // ShowReport writes to reportView. The empty report puts up the hint and the glossary's path.
  BuildWidgets();
  BuildMenus();
  LoadGlossary();
  ShowReport(lexora::WordReport());
  resize(720, 640);
}

CManagerWindow::~CManagerWindow() = default;

void CManagerWindow::BuildWidgets() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);

  auto* wordRow = new QHBoxLayout;
  auto* wordLabel = new QLabel(tr("&Word:"), central);
  wordEdit = new QLineEdit(central);
  wordEdit->setObjectName(QStringLiteral("word"));
  wordLabel->setBuddy(wordEdit);
  auto* lookUp = new QPushButton(tr("&Look Up"), central);
  wordRow->addWidget(wordLabel);
  wordRow->addWidget(wordEdit, 1);
  wordRow->addWidget(lookUp);
  layout->addLayout(wordRow);
  connect(wordEdit, &QLineEdit::returnPressed, this, &CManagerWindow::LookUpTypedWord);
  connect(lookUp, &QPushButton::clicked, this, &CManagerWindow::LookUpTypedWord);

  auto* splitter = new QSplitter(Qt::Vertical, central);
  reportView = new QTextBrowser(splitter);
  reportView->setObjectName(QStringLiteral("report"));
  QFont big = reportView->font();
  // Relative to the font in use: 10 points become 12.5.
  big.setPointSizeF(big.pointSizeF() * 1.25);
  reportView->setFont(big);

  auto* box = new QGroupBox(tr("My glossary"), splitter);
  auto* boxLayout = new QVBoxLayout(box);
  glossaryTable = new QTableWidget(0, 4, box);
  glossaryTable->setObjectName(QStringLiteral("glossary"));
  glossaryTable->setHorizontalHeaderLabels(
      {tr("Japanese"), tr("Reading"), tr("Chinese"), tr("Note")});
  glossaryTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  // SelectedRow relies on at most one row being selected; it looks at the first selected cell
  // only.
  glossaryTable->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells cannot be typed into, so an entry changes only by way of EditEntry, with its check, and
  // the store, which saves it.
  glossaryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  glossaryTable->horizontalHeader()->setStretchLastSection(true);
  glossaryTable->verticalHeader()->hide();
  // The signal's row and column are dropped: ChangeEntry asks SelectedRow, and the click has
  // already selected the row.
  connect(glossaryTable, &QTableWidget::cellDoubleClicked, this, &CManagerWindow::ChangeEntry);
  boxLayout->addWidget(glossaryTable);
  auto* buttons = new QHBoxLayout;
  // The loop below makes one button for each line, in this order. The handlers take no arguments,
  // so the checked flag of clicked is dropped.
  const struct {
    QString caption;
    void (CManagerWindow::*handler)();
  } actions[] = {
      {tr("&Add..."), &CManagerWindow::AddEntry},
      {tr("&Change..."), &CManagerWindow::ChangeEntry},
      {tr("&Delete"), &CManagerWindow::DeleteEntry},
      {tr("&Import..."), &CManagerWindow::ImportGlossary},
      {tr("&Export..."), &CManagerWindow::ExportGlossary},
  };
  for (const auto& action : actions) {
    auto* button = new QPushButton(action.caption, box);
    connect(button, &QPushButton::clicked, this, action.handler);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  boxLayout->addLayout(buttons);
  // Shares rather than fixed heights: the splitter scales them to the room it has, here roughly
  // three fifths for the report and two fifths for the glossary.
  splitter->setSizes({380, 260});
  layout->addWidget(splitter, 1);
  setCentralWidget(central);
}

// The menu entries call the same methods as the buttons, so both ways behave alike.
void CManagerWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(tr("&Import Glossary..."), this, &CManagerWindow::ImportGlossary);
  file->addAction(tr("&Export Glossary..."), this, &CManagerWindow::ExportGlossary);
  file->addSeparator();
  file->addAction(tr("E&xit"), QKeySequence::Quit, this, &QWidget::close);
  QMenu* entry = menuBar()->addMenu(tr("&Glossary"));
  entry->addAction(tr("&Add Entry..."), this, &CManagerWindow::AddEntry);
  entry->addAction(tr("&Change Entry..."), this, &CManagerWindow::ChangeEntry);
  entry->addAction(tr("&Delete Entry"), this, &CManagerWindow::DeleteEntry);
}

// A clipboard without usable text gives an empty word: ShowText then clears the word field and
// brings back the hint instead of leaving the previous word standing.
void CManagerWindow::TakeUnknownWord() {
  // The private format first, else the plain text: other programs and every
  // clipboard coding of the editor put Unicode text there, which reaches the
  // internal code by way of UTF-8.
  ShowText(InternalTextOf(QApplication::clipboard()->mimeData(), kCodingUtf8).value_or(""));
  Raise();
}

void CManagerWindow::Raise() {
  // Only when minimized, since showNormal would also take a maximized window back to its smaller
  // size.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void CManagerWindow::ShowText(const std::string& internalText) {
  // Kept so that the word can be looked up again after the glossary changes. It is already cut to
  // one trimmed line, so passing it back to ShowText gives the same word.
  shownWord = lexora::WordOfText(internalText);
  const lexora::WordReport report = lookup.Lookup(shownWord, glossary.Entries());
  wordEdit->setText(Q(report.word));
  ShowReport(report);
  // Comes last, when the word field and the report already hold the new word; the callback gets an
  // empty string when there is none.
  if (onShown) onShown(wordEdit->text());
}

QString CManagerWindow::ShownWord() const {
  return wordEdit->text();
}

void CManagerWindow::LookUpTypedWord() {
  // The field holds Unicode, while ShowText expects the internal code.
  ShowText(theCodeTables.ToInternal(U(wordEdit->text()), kCodingUtf8));
}

void CManagerWindow::ShowReport(const lexora::WordReport& report) {
  if (report.word.empty()) {
    reportView->setHtml(
        tr("<p>Select a word in Tavo and choose Translate &gt; Dictionary, "
           "or type a word above.</p>"));
    statusBar()->showMessage(tr("Glossary: %1").arg(Q(glossary.Path())));
    return;
  }
  QString html = QStringLiteral("<h2>%1</h2>").arg(Japanese(report.word));
  // Adds a heading and its lines, or "nothing" when there are none. The lines go in as HTML, so
  // callers have to escape user text first, as Japanese and Chinese do.
  auto section = [&](const QString& title, const QStringList& lines) {
    html += QStringLiteral("<h4>%1</h4>").arg(title);
    html += lines.isEmpty() ? tr("<p><i>nothing</i></p>")
                            : QStringLiteral("<p>%1</p>").arg(lines.join(QStringLiteral("<br>")));
  };
  QStringList dictionary;
  // Spellings are filled only for a word written wholly in kana, which the lookup treats as a
  // reading; the readings below come from finding the word itself in the dictionary.
  if (!report.spellings.empty()) {
    QStringList words;
    for (const std::string& w : report.spellings) words << Japanese(w);
    dictionary << tr("Read %1: %2").arg(Japanese(report.reading), words.join(QStringLiteral("、")));
  }
  if (!report.readings.empty()) {
    QStringList readings;
    for (const std::string& r : report.readings) readings << Japanese(r);
    dictionary << tr("Readings: %1").arg(readings.join(QStringLiteral("、")));
  }
  section(tr("Word dictionary"), dictionary);
  QStringList lexicon;
  // Three cases: no lexicon entry leaves the list empty and shows "nothing"; an entry with empty
  // Chinese says that there is no counterpart; otherwise the Chinese is shown. The measure word is
  // appended to that line, so it needs the line to be there.
  if (report.lexicon) {
    lexicon << (report.lexicon->empty() ? tr("<i>no Chinese counterpart</i>")
                                        : Chinese(*report.lexicon));
    if (!report.lexiconMeasure.empty())
      lexicon.back() += tr(" (measure word %1)").arg(Chinese(report.lexiconMeasure));
  }
  section(tr("Engine lexicon"), lexicon);
  QStringList mine;
  for (const lexora::GlossaryEntry& e : report.glossary) {
    QString line = Japanese(e.source);
    if (!e.reading.empty()) line += QStringLiteral(" (%1)").arg(Japanese(e.reading));
    line += QStringLiteral(" → ") + Chinese(e.target);
    if (!e.note.empty()) line += QStringLiteral(" — ") + Q(e.note).toHtmlEscaped();
    mine << line;
  }
  section(tr("My glossary"), mine);
  section(tr("Engine translation"),
          report.translation.empty() ? QStringList() : QStringList{Chinese(report.translation)});
  reportView->setHtml(html);
}

void CManagerWindow::LoadGlossary() {
  std::vector<lexora::GlossaryProblem> problems;
  std::string error;
  // When reading fails, the store keeps its former entries, so the table filled at the end still
  // matches it.
  if (!glossary.Load(problems, error)) {
    ShowError(tr("The glossary cannot be read."), error);
  } else if (!problems.empty()) {
    QStringList lines;
    for (const lexora::GlossaryProblem& p : problems)
      lines << tr("line %1: %2").arg(p.line).arg(Q(p.reason));
    // Both values go into a single arg call, which fills %1 in its two places and does not look
    // for placeholders in the inserted text, so a "%2" in the path stays as it is.
    QMessageBox::warning(
        this, windowTitle(),
        tr("Some lines of %1 are damaged and were skipped:\n%2\n\nThe file is kept as %1.damaged "
           "before the glossary is next saved.")
            .arg(Q(glossary.Path()), lines.join(QLatin1Char('\n'))));
  }
  FillGlossaryTable();
}

void CManagerWindow::FillGlossaryTable() {
  const std::vector<lexora::GlossaryEntry>& entries = glossary.Entries();
  // Drops surplus rows or adds missing ones. Each setItem below hands its item to the table, which
  // deletes the one it replaces.
  glossaryTable->setRowCount(int(entries.size()));
  for (int row = 0; row < int(entries.size()); ++row) {
    const lexora::GlossaryEntry& e = entries[std::size_t(row)];
    // The order has to match the column headings: Japanese, Reading, Chinese, Note.
    const std::string* fields[] = {&e.source, &e.reading, &e.target, &e.note};
    for (int column = 0; column < 4; ++column)
      glossaryTable->setItem(row, column, new QTableWidgetItem(Q(*fields[column])));
  }
}

int CManagerWindow::SelectedRow() const {
  const QList<QTableWidgetItem*> items = glossaryTable->selectedItems();
  return items.isEmpty() ? -1 : items.front()->row();
}

// Lets the user edit a copy of `entry` in a modal dialog. `entry` is written only after OK with
// values that EntryProblem accepts; on cancelling it stays as it was and the result is false.
bool CManagerWindow::EditEntry(const QString& caption, lexora::GlossaryEntry& entry) {
  QDialog dialog(this);
  dialog.setMinimumWidth(420);
  dialog.setWindowTitle(caption);
  auto* form = new QFormLayout(&dialog);
  QLineEdit* fields[4];
  const QString labels[] = {tr("&Japanese word:"), tr("&Reading:"), tr("&Chinese translation:"),
                            tr("&Note:")};
  std::string* values[] = {&entry.source, &entry.reading, &entry.target, &entry.note};
  for (int i = 0; i < 4; ++i) {
    fields[i] = new QLineEdit(Q(*values[i]), &dialog);
    form->addRow(labels[i], fields[i]);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  lexora::GlossaryEntry edited;
  connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    // The form's order is word, reading, translation, note, but the structure is filled as word,
    // translation, note, reading; hence the indexes 0, 2, 3, 1.
    edited = {U(fields[0]->text()), U(fields[2]->text()), U(fields[3]->text()),
              U(fields[1]->text())};
    const std::string problem = lexora::EntryProblem(edited);
    // The dialog closes only when there is no problem; otherwise the user gets the reason and can
    // correct what was typed.
    if (problem.empty()) {
      dialog.accept();
    } else {
      QMessageBox::warning(&dialog, caption, Q(problem));
    }
  });
  // With the word already filled in, the translation is the likely next thing to type, so the
  // cursor starts there.
  if (entry.source.empty())
    fields[0]->setFocus();
  else
    fields[2]->setFocus();
  if (dialog.exec() != QDialog::Accepted) return false;
  entry = edited;
  return true;
}

void CManagerWindow::AddEntry() {
  lexora::GlossaryEntry entry;
  // Offers the text of the word field, even if it has not been looked up yet; an empty field gives
  // an empty form.
  entry.source = U(wordEdit->text());
  if (!EditEntry(tr("Add Glossary Entry"), entry)) return;
  ReloadIfChanged();
  std::string error;
  if (!glossary.Add(entry, error)) return ShowError(tr("The entry was not saved."), error);
  FillGlossaryTable();
  // The store appends new entries, so the last row is the one just added.
  glossaryTable->selectRow(glossaryTable->rowCount() - 1);
  // Brings the new entry into the report. Without a shown word this is skipped, since ShowText("")
  // would wipe what stands in the word field.
  if (!shownWord.empty()) ShowText(shownWord);
}

void CManagerWindow::ChangeEntry() {
  // Done before the row is read, so that the row number is applied to the entries the table now
  // shows.
  ReloadIfChanged();
  const int row = SelectedRow();
  if (row < 0) return;
  // A copy, because reading the glossary again replaces the vector it comes from.
  const lexora::GlossaryEntry original = glossary.Entries()[std::size_t(row)];
  lexora::GlossaryEntry entry = original;
  if (!EditEntry(tr("Change Glossary Entry"), entry)) return;
  // The file may have changed while the dialog was open: the entry is found
  // again in what it holds now, and added when it is gone.
  ReloadIfChanged();
  std::string error;
  const int now = RowOf(original);
  const bool saved =
      now < 0 ? glossary.Add(entry, error) : glossary.Change(std::size_t(now), entry, error);
  if (!saved) return ShowError(tr("The change was not saved."), error);
  FillGlossaryTable();
  // An entry that was gone has been added at the end, so the last row is selected; otherwise the
  // change was made in place and the row is `now`.
  glossaryTable->selectRow(now < 0 ? glossaryTable->rowCount() - 1 : now);
  if (!shownWord.empty()) ShowText(shownWord);
}

void CManagerWindow::DeleteEntry() {
  ReloadIfChanged();
  const int row = SelectedRow();
  if (row < 0) return;
  const lexora::GlossaryEntry original = glossary.Entries()[std::size_t(row)];
  if (QMessageBox::question(
          this, windowTitle(),
          tr("Delete the entry %1 → %2?").arg(Q(original.source), Q(original.target))) !=
      QMessageBox::Yes)
    return;
  // The question may have stood open for a while, so the entry is looked for again by content: a
  // row number from before could now belong to another entry.
  ReloadIfChanged();
  const int now = RowOf(original);
  if (now < 0) return;  // already gone
  std::string error;
  if (!glossary.Remove(std::size_t(now), error))
    return ShowError(tr("The entry was not deleted."), error);
  FillGlossaryTable();
  if (!shownWord.empty()) ShowText(shownWord);
}

// Compares whole entries, not only the word, because a word may occur more than once. Of several
// equal entries the first is found.
int CManagerWindow::RowOf(const lexora::GlossaryEntry& entry) const {
  const std::vector<lexora::GlossaryEntry>& entries = glossary.Entries();
  const auto it = std::find(entries.begin(), entries.end(), entry);
  return it == entries.end() ? -1 : int(it - entries.begin());
}

bool CManagerWindow::ReloadIfChanged() {
  if (!glossary.ChangedOnDisk()) return false;
  LoadGlossary();
  // The report quotes glossary entries too, so it has to be made again along with the table.
  if (!shownWord.empty()) ShowText(shownWord);
  statusBar()->showMessage(tr("The glossary was changed elsewhere and has been read again."));
  return true;
}

void CManagerWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The event comes both when the window gains and when it loses activation; only gaining it
  // triggers the check, so edits made in another program show up on return.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) ReloadIfChanged();
}

void CManagerWindow::ImportGlossary() {
  const QString path = QFileDialog::getOpenFileName(this, tr("Import Glossary"), QString(),
                                                    tr("Glossaries (*.tsv *.txt);;All files (*)"));
  if (path.isEmpty()) return;
  tavo_glossary::GlossaryText text;
  std::string error;
  // The chosen file is parsed into a local text and merged from there. Its damaged lines are
  // listed at the end but do not stop the import of the others.
  if (!tavo_glossary::ReadGlossaryFile(U(path), text, error))
    return ShowError(tr("The glossary cannot be read."), error);
  lexora::ImportCount count;
  ReloadIfChanged();
  if (!glossary.Import(text.entries, count, error))
    return ShowError(tr("The imported entries were not saved."), error);
  FillGlossaryTable();
  // Entries that EntryProblem refuses are in none of the three counts, so their sum can be lower
  // than the number of entries in the file.
  QString message = tr("%1 entries added, %2 changed, %3 already there.")
                        .arg(count.added)
                        .arg(count.replaced)
                        .arg(count.same);
  if (!text.problems.empty()) {
    QStringList lines;
    for (const lexora::GlossaryProblem& p : text.problems)
      lines << tr("line %1: %2").arg(p.line).arg(Q(p.reason));
    message += tr("\n\nDamaged lines skipped:\n") + lines.join(QLatin1Char('\n'));
  }
  QMessageBox::information(this, tr("Import Glossary"), message);
  if (!shownWord.empty()) ShowText(shownWord);
}

void CManagerWindow::ExportGlossary() {
  const QString path =
      QFileDialog::getSaveFileName(this, tr("Export Glossary"), QStringLiteral("glossary.tsv"),
                                   tr("Glossaries (*.tsv *.txt);;All files (*)"));
  if (path.isEmpty()) return;
  std::string error;
  // Writes the entries held in memory straight to the chosen path; the store's own file and stamp
  // are not involved.
  if (!tavo_glossary::WriteGlossaryFile(U(path), glossary.Entries(), error))
    return ShowError(tr("The glossary was not exported."), error);
  statusBar()->showMessage(
      tr("%1 entries exported to %2").arg(glossary.Entries().size()).arg(path));
}

void CManagerWindow::ShowError(const QString& what, const std::string& error) {
  QMessageBox::warning(this, windowTitle(), what + QStringLiteral("\n") + Q(error));
}
