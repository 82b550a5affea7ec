// The application object: initialisation with its settings key, recent-file
// list, document type and main frame, the command line, the message
// pre-translation hook, and the framework's file commands.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "coding/coding_detect.h"
#include "document/tavo_doc.h"
#include "view/command_ids.h"

class CChildFrame;
class CKeyboardFilter;
class CMainFrame;
class QEvent;

// The document type: "\nTavo\nTavo\nJapanese Document(*.jpn)\n.jpn\n
// Tavo.Document\nTavo Document".
inline constexpr char kDocBaseName[] = "Tavo";  // new documents: Tavo1, Tavo2, ...
inline constexpr char kDocFilter[] = "Japanese Document(*.jpn)";
inline constexpr char kDocExtension[] = ".jpn";
inline constexpr char kDocTypeId[] = "Tavo.Document";
inline constexpr char kDocTypeName[] = "Tavo Document";
inline constexpr char kAppTitle[] = "Tavo";  // application name and message-box caption
inline constexpr char kAppVersion[] = "V.2.0";
// The framework's settings: QSettings of this organisation and application.
inline constexpr char kSettingsOrganisation[] = "Veldane";
inline constexpr char kSettingsApplication[] = "tavo system";
inline constexpr int kRecentFileCount = 10;

class CTavoApp : public QObject {
  Q_OBJECT

 public:
  CTavoApp();
  ~CTavoApp() override;

  // The application's initialisation; `arguments` without the program name.
  // Returns 1 to run the message loop, 0 to end at once (the failure has
  // been reported).
  int InitInstance(const QStringList& arguments);

  CMainFrame* MainFrame() const { return mainFrame; }

  // Commands of the application: New, Open, the recent files, Exit, About.
  bool OnCmdMsg(int id, CCmdUI* ui);

  // File > New: a new empty document, named Tavo1, Tavo2, ...
  CChildFrame* OnFileNew();
  // Opens `path` with its companion files, the main file in `coding`
  // (kCodingFromSetting, kCodingDetect or a Coding id, for this file only);
  // on failure reports it and returns null: a file missing in a running
  // program only shows the message. A file that is already open is
  // activated instead. The status bar then says which coding was used.
  CChildFrame* OpenDocumentFile(const QString& path, std::int32_t coding = kCodingFromSetting);
  // File > Open: the file dialog with its coding choice; false when
  // cancelled.
  bool AskOpenFile(QString& file, std::int32_t& coding);
  void AddToRecentFileList(const QString& path);
  QStringList RecentFiles() const;
  void OnAppAbout();

  // The message pre-translation hook: `filter` sees every event of the
  // application first; when it returns true the event is consumed.
  using MessageFilter = std::function<bool(QObject* target, QEvent* event)>;
  void SetMessageFilter(MessageFilter filter);

  // The product title shown in the main window's caption and the About box.
  static QString ProductTitle();

 protected:
  bool eventFilter(QObject* target, QEvent* event) override;

 private:
  void LoadStdProfileSettings();
  void SaveRecentFiles() const;

  CMainFrame* mainFrame = nullptr;
  int untitledCount = 0;
  QStringList recentFiles;
  // The Open dialog's coding choice, Detect until the user picks another.
  std::int32_t lastOpenCoding = kCodingDetect;
  MessageFilter messageFilter;
  // The input methods' keyboard filter, the message filter from InitInstance on.
  std::unique_ptr<CKeyboardFilter> keyboardFilter;
};

// The running application object, or null.
CTavoApp* TheApp();
