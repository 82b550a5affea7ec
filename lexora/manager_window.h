// The main window of the dictionary manager, "日汉词典管理": the word it was
// handed, what the dictionary, the engine's lexicon, the user's glossary and
// the engine say about it, and the user's glossary to edit. The window only
// forwards: the lookup (word_lookup.h) and the glossary (glossary_store.h)
// decide.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "lexora/glossary_store.h"
#include "lexora/word_lookup.h"

class QLineEdit;
class QTableWidget;
class QTextBrowser;

class CManagerWindow : public QMainWindow {
  Q_OBJECT
  // The bus interface of the hand-over where there is no X11 display.
  Q_CLASSINFO("D-Bus Interface", "net.veldane.Lexora")

 public:
  explicit CManagerWindow(QWidget* parent = nullptr);
  ~CManagerWindow() override;

  // Shows the report of the word in `text` (internal code; its first line
  // that holds anything is the word).
  void ShowText(const std::string& internalText);
  // The word shown now, UTF-8; "" for none.
  QString ShownWord() const;
  // Called with each word shown (UTF-8), after it is on the screen.
  std::function<void(const QString&)> onShown;

 public Q_SLOTS:
  // "unknown_word": takes the word from the clipboard, the private format
  // first, else the plain text, and shows it.
  Q_SCRIPTABLE void TakeUnknownWord();
  // Brings the window to the front.
  Q_SCRIPTABLE void Raise();
  // The word shown now, as ShownWord gives it (for scripts on the bus).
  Q_SCRIPTABLE QString CurrentWord() const { return ShownWord(); }

 private:
  void BuildWidgets();
  void BuildMenus();
  void LookUpTypedWord();
  void ShowReport(const lexora::WordReport& report);
  void FillGlossaryTable();
  void LoadGlossary();
  void AddEntry();
  void ChangeEntry();
  void DeleteEntry();
  void ImportGlossary();
  void ExportGlossary();
  bool EditEntry(const QString& caption, lexora::GlossaryEntry& entry);
  void ShowError(const QString& what, const std::string& error);
  int SelectedRow() const;
  // The row of the entry equal to `entry`, or -1.
  int RowOf(const lexora::GlossaryEntry& entry) const;
  // Reads the glossary again when another program changed the file;
  // returns whether it did.
  bool ReloadIfChanged();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  lexora::CWordLookup lookup;
  lexora::CGlossaryStore glossary;
  std::string shownWord;  // internal code
  QLineEdit* wordEdit = nullptr;
  QTextBrowser* reportView = nullptr;
  QTableWidget* glossaryTable = nullptr;
};
