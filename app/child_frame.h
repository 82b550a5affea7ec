// The child frame of one document: a static splitter of two rows, the upper
// pane showing the source buffer and the lower pane the target buffer.
#pragma once

#include <QMdiSubWindow>
#include <memory>

#include "document/document_panes.h"
#include "document/tavo_doc.h"
#include "view/command_ids.h"

class CTavoDoc;
class CPaneDocument;
class CTavoView;
class QSplitter;
class QTimer;

// The height of a frame's sizing border, which the row height rule subtracts.
inline constexpr int kSizingBorder = 4;
// Row 0 is never shown lower than this; below it the row is hidden.
inline constexpr int kRowMinimum = 21;

// The ideal height of row 0 when the frame is resized to client height `cy`.
inline int RowHeightOnResize(int cy, int bilingual) {
  return bilingual ? (cy - 2 * kSizingBorder) / 2 : cy;
}
// The ideal height of row 0 on the Bilingual command and at the start of a
// translation run, for a splitter of client height `h`.
inline int RowHeightOnToggle(int h, int bilingual) {
  return bilingual ? (h - kSizingBorder - 2) / 2 : h;
}

// The frame is also how its document reaches the two panes.
class CChildFrame : public QMdiSubWindow, public DocumentPanes {
  Q_OBJECT

 public:
  // Takes the document; the frame lives as long as its document is open.
  explicit CChildFrame(std::unique_ptr<CTavoDoc> document, QWidget* parent = nullptr);
  ~CChildFrame() override;

  // File > New: a frame with a new empty document.
  static CChildFrame* NewDocument();
  // File > Open: a frame with the document loaded from `path` and its
  // companions, the main file in `coding` (LoadFileSet's choice); null when
  // the main file cannot be read (reported) or the user chose not to open it.
  static CChildFrame* OpenDocument(const QString& path, std::int32_t coding = kCodingFromSetting);

  QSplitter* splitter = nullptr;  // two rows, one column

  CTavoDoc* Document() const { return document.get(); }
  // The pane of `row`, and the active pane (the one that had the focus
  // last; the upper pane at first).
  CTavoView* View(int row) const;
  CTavoView* ActiveView() const;

  // Applies the row height rule with `height` as the ideal height of row 0,
  // then lays the splitter out again.
  void SetRowZeroHeight(int height);
  int RowZeroIdealHeight() const { return idealHeight; }
  // The document's handler of View > Bilingual.
  void ToggleBilingual();

  // The document's path ("" while untitled) and its title (Tavo1, or the
  // file's name).
  QString PathName() const { return pathName; }
  void SetPathName(const QString& path);
  void SetUntitledTitle(const QString& title);
  QString Title() const { return title; }

  // Commands of the document and its frame: Close, Save, Save As, Bilingual
  // and Window > Split.
  bool OnCmdMsg(int id, CCmdUI* ui);
  // Saves to the document's path (asks for one while untitled); false when
  // the user cancelled or writing failed (reported).
  bool DoFileSave();
  bool DoSave(const QString& path);
  // Translate > Add to Memory: the document's sentence pairs into the
  // user's translation memory. File > Export Memory...: into a TMX file of
  // the user's choice.
  void AddToMemory();
  void ExportMemory();
  // Asks whether to save a modified document; false when the user cancels.
  bool SaveModified();
  // Closes the frame after SaveModified has been answered elsewhere.
  void CloseWithoutAsking();

  // Translate > Start and Stop of the document. Stop does not block: the
  // run ends when the piece under way is placed, or after the document's
  // stop wait (translateStopWaitMs) the worker is abandoned; the event loop
  // runs meanwhile.
  void StartTranslation();
  void StopTranslation();
  // TRANS_NEXT reached the upper pane.
  void ContinueTranslation();
  bool TranslationRunning() const;
  // What the status bar's first pane shows of the run ("Translating line 12
  // of 240", "Stopping translation..."); empty while none is under way.
  QString RunStatusText() const;

  // DocumentPanes
  bool HasBothPanes() const override;
  void SendKey(int row, int code, int forced) override;
  void InsertIntoPane(int row, const char* text) override;
  void PlaceCaret(int row, int line, int column) override;
  void ClearPane(int row) override;
  void SplitEvenly() override;
  void PostTransNext() override;

 signals:
  // A run started, was asked to stop or ended.
  void runStateChanged();
  // A piece of the run was placed and the next one is under way.
  void runProgress();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The message of a store that failed; none when the user declined it.
  void ReportStoreFailure(const QString& file);
  // The document is stored under `file`: its name and the recent files.
  bool Stored(const QString& file);

  void UpdateTitle();
  // The run has ended (or was given up on): reports it and closes the frame
  // when a close waited for it.
  void RunEnded();

  std::unique_ptr<CTavoDoc> document;
  std::unique_ptr<CPaneDocument> panes;  // what the views see of the document
  CTavoView* views[2] = {nullptr, nullptr};
  int idealHeight = 0;
  QString pathName;
  QString title;
  bool saveAnswered = false;        // SaveModified has been answered: close at once
  QTimer* progressTimer = nullptr;  // runProgress at most once a frame
  QTimer* stopTimer = nullptr;      // the stop wait; on time-out the worker is abandoned
  bool closeAfterRun = false;       // a close came during the run: close when it ends
  // Between Start and the run's end as this frame tells it (RunEnded): a
  // TRANS_NEXT that comes after that ends nothing a second time.
  bool runShown = false;
  // Pieces were placed as they came back, without their messages, and the
  // event loop has not gone round since.
  bool placingRests = false;
};
