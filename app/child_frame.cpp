#include "app/child_frame.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QResizeEvent>
#include <QSplitter>
#include <QTimer>
#include <cstring>

#include "app/coding_choice.h"
#include "app/tavo_app.h"
#include "coding/coding_names.h"
#include "document/tavo_doc.h"
#include "document/translate_settings.h"
#include "document/user_memory.h"
#include "platform/message_box.h"
#include "view/pane_document.h"
#include "view/status_panes.h"
#include "view/tavo_view.h"

namespace {

// How long the user-interface thread goes on placing pieces that come back
// at once, and how long it looks for each before it returns to its loop.
constexpr qint64 kPlacingSliceNs = 4'000'000;
constexpr int kLookAheadUs = 100;

// The document as its panes see it.
class CDocumentPanes : public CPaneDocument {
 public:
  CDocumentPanes(CTavoDoc* doc, CChildFrame* frame) : doc(doc), frame(frame) {}
  CTextBuffer& Buffer(int index) override { return doc->buffers[index]; }
  bool TranslationRunning() const override { return doc->translateThread != nullptr; }
  void SetModifiedFlag(bool modified) override { doc->SetModifiedFlag(modified ? 1 : 0); }
  bool IsModified() const override { return doc->IsModified() != 0; }
  void SetActiveRow(int row) override { doc->SetActivePane(row); }
  void OnTransNext() override { frame->ContinueTranslation(); }
  int CountPages(int row, int height) override { return doc->CountPages(row, height); }
  void PrintPage(platform::Surface* surface, int row, int page) override {
    doc->PrintPage(surface, row, page);
  }

 private:
  CTavoDoc* doc;
  CChildFrame* frame;
};

}  // namespace

CChildFrame::CChildFrame(std::unique_ptr<CTavoDoc> doc, QWidget* parent)
    : QMdiSubWindow(parent), document(std::move(doc)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(QIcon(QStringLiteral(":/icons/tavo.svg")));
  panes = std::make_unique<CDocumentPanes>(document.get(), this);
  progressTimer = new QTimer(this);
  progressTimer->setSingleShot(true);
  progressTimer->setInterval(16);
  connect(progressTimer, &QTimer::timeout, this, [this] {
    if (TranslationRunning()) emit runProgress();
  });
  stopTimer = new QTimer(this);
  stopTimer->setSingleShot(true);
  stopTimer->setTimerType(Qt::PreciseTimer);
  connect(stopTimer, &QTimer::timeout, this, [this] {
    // The piece did not end within the wait: abandon its worker (a result
    // that came just now is still placed when its message arrives).
    document->StopTranslation(0);
    RunEnded();
  });
  // The client: a static splitter of two rows, the upper pane first.
  splitter = new QSplitter(Qt::Vertical);
  splitter->setObjectName(QStringLiteral("splitter"));
  splitter->setChildrenCollapsible(true);
  views[0] = new CTavoView(panes.get());
  views[1] = new CTavoView(panes.get());
  splitter->addWidget(views[0]);
  splitter->addWidget(views[1]);
  views[0]->resize(1024, 768);
  views[1]->resize(0, 0);
  setWidget(splitter);
  for (CTavoView* view : views) view->OnInitialUpdate();
  views[0]->setFocus();
  setFocusProxy(views[0]);
  SetRowZeroHeight(RowHeightOnToggle(splitter->height(), document->bilingual));
  document->SetPanes(this);
}

CChildFrame::~CChildFrame() {
  // The panes go before the document they show.
  document->SetPanes(nullptr);
  delete splitter;
  splitter = nullptr;
}

CChildFrame* CChildFrame::NewDocument() {
  auto doc = std::make_unique<CTavoDoc>();
  return new CChildFrame(std::move(doc));
}

CChildFrame* CChildFrame::OpenDocument(const QString& path, std::int32_t coding) {
  auto doc = std::make_unique<CTavoDoc>();
  if (!doc->LoadFileSet(path.toStdString(), coding)) {
    // A file the user chose not to open is no failure to report.
    if (doc->LoadDeclined()) return nullptr;
    QString text = QStringLiteral("Cannot open the document %1.").arg(path);
    if (doc->LoadError() != 0) {
      text += QStringLiteral("\n%1.").arg(QString::fromLocal8Bit(std::strerror(doc->LoadError())));
    }
    platform::ShowMessageBox(text.toStdString());
    return nullptr;
  }
  auto* frame = new CChildFrame(std::move(doc));
  frame->SetPathName(path);
  return frame;
}

CTavoView* CChildFrame::View(int row) const {
  return row == 0 || row == 1 ? views[row] : nullptr;
}

CTavoView* CChildFrame::ActiveView() const {
  const int row = document->ActivePane();
  return views[row == 1 ? 1 : 0];
}

void CChildFrame::SetRowZeroHeight(int height) {
  idealHeight = height;
  const int total = std::max(splitter->height() - splitter->handleWidth(), 0);
  // A row below its minimum is hidden, as is a second row left without room.
  int upper = height < kRowMinimum ? 0 : std::min(height, total);
  splitter->setSizes({upper, total - upper});
  splitter->refresh();
}

void CChildFrame::resizeEvent(QResizeEvent* event) {
  QMdiSubWindow::resizeEvent(event);
  if (isMinimized() || splitter == nullptr) return;
  CTavoView* view = ActiveView();
  if (view == nullptr) return;
  SetRowZeroHeight(RowHeightOnResize(splitter->height(), document->bilingual));
}

void CChildFrame::ToggleBilingual() {
  CTavoView* upper = views[0];
  CTavoView* lower = views[1];
  if (upper == nullptr || lower == nullptr) return;
  document->SetBilingual(1 - document->bilingual);
  SetRowZeroHeight(RowHeightOnToggle(splitter->height(), document->bilingual));
  // Both panes start at the beginning of the text.
  if (document->bilingual) upper->OnEditorKey(1045, 1);
  for (CTavoView* view : views) view->InvalidateAll(false);
}

bool CChildFrame::HasBothPanes() const {
  return views[0] != nullptr && views[1] != nullptr;
}

void CChildFrame::SendKey(int row, int code, int forced) {
  if (CTavoView* view = View(row); view != nullptr) view->OnEditorKey(code, forced);
}

void CChildFrame::InsertIntoPane(int row, const char* text) {
  if (CTavoView* view = View(row); view != nullptr) view->InsertIntoPane(text);
}

void CChildFrame::PlaceCaret(int row, int line, int column) {
  CTavoView* view = View(row);
  if (view == nullptr) return;
  // The pane takes the pair as from the other pane's click.
  view->TakeMirroredCaret(Qt::NoModifier, {line, column});
  view->RepaintNow();
}

void CChildFrame::ClearPane(int row) {
  if (CTavoView* view = View(row); view != nullptr) view->OnCmdMsg(command::kClearAll, nullptr);
}

void CChildFrame::SplitEvenly() {
  // Both rows share the height whatever the display mode: a run splits the
  // panes before it switches bilingual display on.
  SetRowZeroHeight(RowHeightOnToggle(splitter->height(), 1));
  splitter->repaint();
}

void CChildFrame::PostTransNext() {
  // Called on the worker thread: postEvent is safe there, and events still
  // queued for a pane that is deleted are dropped with it.
  QCoreApplication::postEvent(views[0], new CTransNextEvent);
}

bool CChildFrame::TranslationRunning() const {
  return document->translateThread != nullptr;
}

void CChildFrame::StartTranslation() {
  if (TranslationRunning()) return;
  document->StartTranslation();
  if (!TranslationRunning()) return;
  // Hundreds of lines a second are placed: the panes show them once a frame.
  // Both are drawn afresh, as bilingual display may have come on: the
  // current lines get their grey band.
  runShown = true;
  for (CTavoView* view : views) {
    view->SetScreenPaced(true);
    view->InvalidateAll(false);
  }
  emit runStateChanged();
}

void CChildFrame::StopTranslation() {
  if (!TranslationRunning() || document->StopRequested()) return;
  document->RequestStop();
  stopTimer->start(std::max(translateStopWaitMs, 0));
  emit runStateChanged();
}

void CChildFrame::ContinueTranslation() {
  document->ContinueTranslation();
  // A short piece is often back before the event loop would bring its
  // message round (a wake-up of this thread costs more than many pieces):
  // pieces that end within a moment are placed at once, for a few
  // milliseconds at most, and then not again until the event loop has gone
  // round once, so that painting, the progress and the user's keys still
  // come several times a frame. Their messages, when they come, find the
  // piece already placed and do nothing.
  if (!placingRests) {
    QElapsedTimer slice;
    slice.start();
    while (TranslationRunning() && !document->StopRequested() &&
           slice.nsecsElapsed() < kPlacingSliceNs && document->PieceFinished(kLookAheadUs)) {
      document->ContinueTranslation();
    }
    placingRests = true;
    QTimer::singleShot(0, this, [this] { placingRests = false; });
  }
  if (TranslationRunning()) {
    // The progress is told once a frame too.
    if (!progressTimer->isActive()) progressTimer->start();
  } else {
    RunEnded();
  }
}

void CChildFrame::RunEnded() {
  if (TranslationRunning() || !runShown) return;
  runShown = false;
  const bool wasStopping = stopTimer->isActive();
  stopTimer->stop();
  progressTimer->stop();
  for (CTavoView* view : views) view->SetScreenPaced(false);
  emit runStateChanged();
  if (const int spilled = document->SpilledPieces(); spilled > 0 && !wasStopping) {
    platform::ShowMessageBox(
        QStringLiteral("%1 translation(s) did not fit on one line; each continues on the "
                       "line below it.")
            .arg(spilled)
            .toStdString());
  }
  if (closeAfterRun) {
    closeAfterRun = false;
    QTimer::singleShot(0, this, &QWidget::close);
  }
}

QString CChildFrame::RunStatusText() const {
  if (!TranslationRunning()) return QString();
  if (document->StopRequested()) return QStringLiteral("Stopping translation...");
  if (translateMode == kParagraphMode) return QStringLiteral("Translating the text");
  const CTextBuffer& source = document->buffers[0];
  return QStringLiteral("Translating line %1 of %2")
      .arg(source.caretLine + 1)
      .arg(source.LineCount());
}

void CChildFrame::SetPathName(const QString& path) {
  pathName = QFileInfo(path).absoluteFilePath();
  title = QFileInfo(path).fileName();
  UpdateTitle();
}

void CChildFrame::SetUntitledTitle(const QString& name) {
  title = name;
  UpdateTitle();
}

void CChildFrame::UpdateTitle() {
  setWindowTitle(title);
}

bool CChildFrame::OnCmdMsg(int id, CCmdUI* ui) {
  using namespace command;
  switch (id) {
    case kBilingual:
      if (ui != nullptr) {
        ui->Enable(document->translateThread == nullptr);
        ui->SetCheck(document->bilingual == 1);
      } else {
        ToggleBilingual();
      }
      return true;
    case kTranslateStart:
      if (ui != nullptr) {
        ui->Enable(document->CanStartTranslation());
      } else {
        StartTranslation();
      }
      return true;
    case kTranslateStop:
      if (ui != nullptr) {
        ui->Enable(document->CanStopTranslation());
      } else {
        StopTranslation();
      }
      return true;
    case kFileClose:
      if (ui == nullptr) close();
      return true;
    case kFileSave:
      if (ui == nullptr) DoFileSave();
      return true;
    case kFileSaveAs:
      if (ui == nullptr) DoSave(QString());
      return true;
    case kAddToMemory:
    case kExportMemory:
      // The pairs are taken as they stand, not while a run fills them.
      if (ui != nullptr) {
        ui->Enable(document->translateThread == nullptr);
      } else if (id == kAddToMemory) {
        AddToMemory();
      } else {
        ExportMemory();
      }
      return true;
    case kWindowSplit:
      // The split bar goes to the middle; the display mode stays.
      if (ui == nullptr) {
        const int total = splitter->height() - splitter->handleWidth();
        splitter->setSizes({total / 2, total - total / 2});
      }
      return true;
    default:
      return false;
  }
}

namespace {

constexpr char kNoPairs[] =
    "The document has no sentence pairs: a pair is a line of the source text and the same "
    "line of the translation, both holding text.";

void ShowStatus(const QString& text) {
  if (CStatusPanes* panes = MainStatusPanes(); panes != nullptr) panes->SetPaneText(0, text);
}

}  // namespace

void CChildFrame::AddToMemory() {
  const std::vector<user_memory::Pair> pairs =
      user_memory::DocumentPairs(document->buffers[0], document->buffers[1]);
  if (pairs.empty()) {
    platform::ShowMessageBox(kNoPairs);
    return;
  }
  user_memory::AddReport report;
  std::string error;
  if (!user_memory::AddToMemoryFile(user_memory::UserMemoryPath(), pairs, report, error)) {
    platform::ShowMessageBox("The pairs were not added to the translation memory.\n" + error);
    return;
  }
  ShowStatus(QStringLiteral("Translation memory: %1 sentence pairs added, %2 replaced")
                 .arg(report.added)
                 .arg(report.replaced));
}

void CChildFrame::ExportMemory() {
  const std::vector<user_memory::Pair> pairs =
      user_memory::DocumentPairs(document->buffers[0], document->buffers[1]);
  if (pairs.empty()) {
    platform::ShowMessageBox(kNoPairs);
    return;
  }
  QFileDialog dialog(this, QStringLiteral("Export Memory"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(QStringLiteral("Translation Memory (*.tmx)"));
  dialog.setDefaultSuffix(QStringLiteral("tmx"));
  const QFileInfo base(pathName.isEmpty() ? title : pathName);
  dialog.selectFile(base.dir().filePath(base.completeBaseName() + QStringLiteral(".tmx")));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::string file = dialog.selectedFiles().front().toStdString();
  std::string error;
  if (!user_memory::WriteTmxFile(file, pairs, error)) {
    platform::ShowMessageBox(error);
    return;
  }
  ShowStatus(QStringLiteral("Sentence pairs exported: %1").arg(pairs.size()));
}

bool CChildFrame::DoFileSave() {
  return DoSave(pathName);
}

bool CChildFrame::DoSave(const QString& path) {
  QString file = path;
  if (file.isEmpty()) {
    QFileDialog dialog(this, QStringLiteral("Save As"));
    dialog.setObjectName(QStringLiteral("saveAsDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QString::fromLatin1(kDocFilter), QStringLiteral("All Files (*)")});
    dialog.setDefaultSuffix(QString::fromLatin1(kDocExtension + 1));
    // The main file goes out in the coding it came in, unless the user
    // picks another here.
    QComboBox* choice = AddCodingChoice(dialog, false, document->MainFileCoding());
    dialog.selectFile(pathName.isEmpty() ? title : pathName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    file = dialog.selectedFiles().front();
    const std::int32_t before = document->MainFileCoding();
    document->SetMainFileCoding(choice->currentData().toInt());
    if (!document->StoreFileSet(file.toStdString())) {
      document->SetMainFileCoding(before);  // nothing was stored in it
      ReportStoreFailure(file);
      return false;
    }
    return Stored(file);
  }
  if (!document->StoreFileSet(file.toStdString())) {
    ReportStoreFailure(file);
    return false;
  }
  return Stored(file);
}

void CChildFrame::ReportStoreFailure(const QString& file) {
  // An empty reason: the user chose not to write over the file.
  if (!document->StoreError().empty()) {
    platform::ShowMessageBox(QStringLiteral("Cannot save the document %1.\n%2.")
                                 .arg(file, QString::fromStdString(document->StoreError()))
                                 .toStdString());
  }
}

bool CChildFrame::Stored(const QString& file) {
  const std::int32_t coding = document->MainFileCoding();
  const std::string_view label = CodingLabel(coding);
  ShowStatus(QStringLiteral("%1 saved as %2")
                 .arg(QFileInfo(file).fileName(),
                      QString::fromLatin1(label.data(), static_cast<int>(label.size()))));
  SetPathName(file);
  if (CTavoApp* app = TheApp(); app != nullptr) app->AddToRecentFileList(file);
  return true;
}

bool CChildFrame::SaveModified() {
  if (!document->IsModified()) return true;
  const auto answer = QMessageBox::question(
      this, QString::fromLatin1(kAppTitle), QStringLiteral("Save changes to %1?").arg(title),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::No) return true;
  return DoFileSave();
}

void CChildFrame::CloseWithoutAsking() {
  saveAnswered = true;
  close();
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  // A run ends first, keeping the piece under way, so that the question to
  // save sees the whole translation; the frame closes when the run is over.
  if (TranslationRunning()) {
    event->ignore();
    closeAfterRun = true;
    StopTranslation();
    return;
  }
  if (!saveAnswered && !SaveModified()) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
}
