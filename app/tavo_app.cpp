/*
 * Starts the application, opens documents into the main window and keeps the recent-file list.
 * InitInstance loads the list, builds the main window, puts the keyboard filter in front of event
 * delivery and then opens the first document. Menu commands arrive through OnCmdMsg, which either
 * answers a state query or runs the command. Files opened from the command line, the dialog or the
 * recent list all go through OpenDocumentFile, which needs mainFrame to exist and updates the
 * list.
 */
#include "app/tavo_app.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QStatusBar>
#include <algorithm>

#include "app/about_dialog.h"
#include "app/child_frame.h"
#include "app/coding_choice.h"
#include "app/main_frame.h"
#include "coding/code_tables.h"
#include "coding/coding_detect.h"
#include "coding/coding_names.h"
#include "input/keyboard_filter.h"
#include "platform/message_box.h"

namespace {

// Set by the constructor; the destructor clears it only while it still points to that object.
CTavoApp* theApp = nullptr;

// The recent-file list lives in the application's subkey of the settings
// key, as "Recent File List/File1" .. "File10".
constexpr char kRecentGroup[] = "Tavo/Recent File List";

// QSettings cannot be copied; returning the temporary directly builds it in the caller's variable.
QSettings Settings() {
  return QSettings(QString::fromLatin1(kSettingsOrganisation),
                   QString::fromLatin1(kSettingsApplication));
}

// Gives a file one spelling so that paths can be compared as strings: from /home/u, "a/../b.jpn"
// becomes "/home/u/b.jpn". Symbolic links are not resolved.
QString Normalised(const QString& path) {
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

CTavoApp* TheApp() {
  return theApp;
}

CTavoApp::CTavoApp() {
  theApp = this;
  // Message pre-translation: every event of the application passes here
  // before it is delivered.
  if (qApp != nullptr) qApp->installEventFilter(this);
}

CTavoApp::~CTavoApp() {
  // The filter goes first, so that events sent while the main window is torn down no longer reach
  // messageFilter.
  if (qApp != nullptr) qApp->removeEventFilter(this);
  delete mainFrame;
  if (theApp == this) theApp = nullptr;
}

QString CTavoApp::ProductTitle() {
  return QString::fromLatin1(kAppTitle);
}

int CTavoApp::InitInstance(const QStringList& arguments) {
  LoadStdProfileSettings();

  delete mainFrame;
  mainFrame = new CMainFrame(this);
  mainFrame->resize(1024, 768);
  // Every key passes through the input methods first.
  keyboardFilter = std::make_unique<CKeyboardFilter>(mainFrame);
  // The lambda borrows the raw pointer; keyboardFilter stays the owner and must outlive its use
  // here.
  SetMessageFilter([filter = keyboardFilter.get()](QObject* target, QEvent* event) {
    return filter->FilterMessage(target, event);
  });
  // A failed start ends the application: the main window goes again.
  auto fail = [this] {
    delete mainFrame;
    mainFrame = nullptr;
    return 0;
  };

  // The command line: none opens a new document, a file name opens that
  // file with its companions.
  QStringList files;
  // All arguments are checked before a file is opened. Print switches also start with '-', so they
  // must have been taken out earlier.
  for (const QString& argument : arguments) {
    if (argument.startsWith(QLatin1Char('-'))) {
      platform::ShowMessageBox(QStringLiteral("Unknown option '%1'.").arg(argument).toStdString());
      return fail();
    }
    files << argument;
  }
  if (files.size() > 1) {
    platform::ShowMessageBox("Only one document can be named on the command line.");
    return fail();
  }
  if (files.isEmpty()) {
    if (OnFileNew() == nullptr) return fail();
  } else if (OpenDocumentFile(files.front()) == nullptr) {
    return fail();
  }
  // Shown only now, so a start that fails on its document never shows the main window.
  mainFrame->show();
  mainFrame->repaint();
  return 1;
}

void CTavoApp::LoadStdProfileSettings() {
  QSettings settings = Settings();
  recentFiles.clear();
  settings.beginGroup(QString::fromLatin1(kRecentGroup));
  for (int i = 1; i <= kRecentFileCount; ++i) {
    // Empty slots are skipped and the list closes up: File1 and File3 alone become the first and
    // second entries.
    const QString file = settings.value(QStringLiteral("File%1").arg(i)).toString();
    if (!file.isEmpty()) recentFiles << file;
  }
  settings.endGroup();
}

void CTavoApp::SaveRecentFiles() const {
  QSettings settings = Settings();
  settings.beginGroup(QString::fromLatin1(kRecentGroup));
  // Clears the whole group; otherwise a list shrunk from 10 to 9 would leave the old File10
  // behind.
  settings.remove(QString());
  for (int i = 0; i < recentFiles.size(); ++i) {
    settings.setValue(QStringLiteral("File%1").arg(i + 1), recentFiles[i]);
  }
  settings.endGroup();
}

QStringList CTavoApp::RecentFiles() const {
  return recentFiles;
}

void CTavoApp::AddToRecentFileList(const QString& path) {
  const QString file = Normalised(path);
  // Removing before prepending moves a known file to the front instead of listing it twice. An
  // eleventh file pushes out the oldest.
  recentFiles.removeAll(file);
  recentFiles.prepend(file);
  while (recentFiles.size() > kRecentFileCount) recentFiles.removeLast();
  SaveRecentFiles();
  if (mainFrame != nullptr) mainFrame->RebuildRecentFileMenu();
}

CChildFrame* CTavoApp::OnFileNew() {
  auto* frame = CChildFrame::NewDocument();
  if (frame == nullptr) return nullptr;
  // The number is taken only once the frame exists, so a failed New leaves no gap.
  frame->SetUntitledTitle(QString::fromLatin1(kDocBaseName) + QString::number(++untitledCount));
  mainFrame->AddChildFrame(frame);
  return frame;
}

CChildFrame* CTavoApp::OpenDocumentFile(const QString& path, std::int32_t coding) {
  const QString file = Normalised(path);
  for (QMdiSubWindow* window : mainFrame->MdiArea()->subWindowList()) {
    auto* frame = qobject_cast<CChildFrame*>(window);
    // An open file is only brought forward: `coding` is not applied and the recent list keeps its
    // order.
    if (frame != nullptr && frame->PathName() == file) {
      mainFrame->MdiArea()->setActiveSubWindow(frame);
      return frame;
    }
  }
  CChildFrame* frame = CChildFrame::OpenDocument(file, coding);
  if (frame == nullptr) return nullptr;
  AddToRecentFileList(file);
  mainFrame->AddChildFrame(frame);
  // The document is asked because `coding` may be only a request, such as detect, and not the
  // coding used.
  const std::int32_t used = frame->Document()->MainFileCoding();
  mainFrame->SetPaneText(
      0, QStringLiteral("%1 read as %2%3")
             .arg(QFileInfo(file).fileName(),
                  QString::fromLatin1(CodingLabel(used).data(),
                                      static_cast<int>(CodingLabel(used).size())),
                  coding == kCodingDetect ? QStringLiteral(" (detected)") : QString()));
  return frame;
}

bool CTavoApp::AskOpenFile(QString& file, std::int32_t& coding) {
  QFileDialog dialog(mainFrame, QStringLiteral("Open"));
  dialog.setObjectName(QStringLiteral("openDialog"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QString::fromLatin1(kDocFilter), QStringLiteral("All Files (*)")});
  // Detect comes first: most text on this desktop is UTF-8, and Tavo's own
  // documents are told apart as the internal code. The choice made is kept
  // for the next Open.
  QComboBox* choice = AddCodingChoice(dialog, true, lastOpenCoding);
  // On cancel, `file`, `coding` and the remembered choice stay as they were.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  file = dialog.selectedFiles().front();
  coding = choice->currentData().toInt();
  lastOpenCoding = coding;
  return true;
}

void CTavoApp::OnAppAbout() {
  CAboutDlg about(mainFrame);
  about.exec();
}

// With `ui` set this is a state query and must not run the command. False means the id is not one
// of the application's.
bool CTavoApp::OnCmdMsg(int id, CCmdUI* ui) {
  using namespace command;
  if (id >= kFileMruFirst && id < kFileMruFirst + kRecentFileCount) {
    const int index = id - kFileMruFirst;
    if (ui != nullptr) {
      // With three recent files, indices 0 to 2 are enabled and 3 to 9 are not.
      ui->Enable(index < recentFiles.size());
      return true;
    }
    if (index >= recentFiles.size()) return true;
    // A copy, since opening the file reorders recentFiles and the index would then name another
    // entry.
    const QString file = recentFiles[index];
    // A recent file that no longer opens leaves the list.
    if (OpenDocumentFile(file) == nullptr) {
      recentFiles.removeAll(file);
      SaveRecentFiles();
      mainFrame->RebuildRecentFileMenu();
    }
    return true;
  }
  switch (id) {
    case kFileNew:
      if (ui == nullptr) OnFileNew();
      return true;
    case kFileOpen:
      if (ui == nullptr) {
        QString file;
        std::int32_t coding = kCodingFromSetting;
        if (AskOpenFile(file, coding)) OpenDocumentFile(file, coding);
      }
      return true;
    case kAppExit:
      if (ui == nullptr) mainFrame->close();
      return true;
    case kAppAbout:
      if (ui == nullptr) OnAppAbout();
      return true;
    default:
      return false;
  }
}

// An empty function switches the filter off, as eventFilter tests it before calling.
void CTavoApp::SetMessageFilter(MessageFilter filter) {
  messageFilter = std::move(filter);
}

bool CTavoApp::eventFilter(QObject* target, QEvent* event) {
  if (messageFilter && messageFilter(target, event)) return true;
  return QObject::eventFilter(target, event);
}
