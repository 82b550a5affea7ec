// CTavoView: the editor pane around one text buffer of a document.
//
// The pane is a thin window: it turns paint, size, scroll, wheel, focus and
// mouse events and the editor key event into calls of its buffer, copies the
// caret pair that every buffer operation returns into curLine/curColumn,
// scrolls its pixels, keeps its scroll bars, caret bar and the status panes
// current and marks the document modified. The buffer draws itself.
//
// The scroll model (view/pane_scroll.h) decides every scroll; the pane gives
// it the client size and the caret and applies its two calls to the Qt
// scroll bars and the window's pixels.
#pragma once

#include <QAbstractScrollArea>
#include <QEvent>
#include <QImage>
#include <QRegion>
#include <QString>
#include <cstdint>

#include "platform/pane_window.h"
#include "view/command_ids.h"
#include "view/painter_surface.h"
#include "view/pane_scroll.h"
#include "view/print_loop.h"

class CPaneDocument;
struct CaretPair;
class CTextBuffer;
class QPrinter;
class QScrollBar;
class QTimer;

// The editor key event: an editor key code (or one byte of internal-code
// text) and the forced flag. Forced keys act also during a translation run
// and mirror line moves into the other pane. Posted with
// QCoreApplication::postEvent, so it is safe from any thread and handled in
// order with the other events of the pane.
class CEditorKeyEvent : public QEvent {
 public:
  CEditorKeyEvent(int code, int forced) : QEvent(Type()), code(code), forced(forced) {}
  static QEvent::Type Type();
  const int code;
  const int forced;
};

// TRANS_NEXT: a translation piece is done. Posted to the upper pane from
// the worker thread; the pane hands it to its document.
class CTransNextEvent : public QEvent {
 public:
  CTransNextEvent() : QEvent(Type()) {}
  static QEvent::Type Type();
};

// 1 only while a pane forwards a caret placement to the other pane of its
// splitter (TakeMirroredCaret): the receiving pane takes the (line, column)
// pair it is given, ignores a running translation, and neither forwards
// again nor starts a mouse selection.
extern std::int32_t mirroring;

class CTavoView : public QAbstractScrollArea,
                  public platform::PaneWindow,
                  public PaneScrollWindow,
                  public CPrintHooks {
  Q_OBJECT

 public:
  explicit CTavoView(CPaneDocument* document, QWidget* parent = nullptr);
  ~CTavoView() override;

  // --- Fields. ---
  std::int32_t curLine = 0;     // the pane's copy of the caret line
  std::int32_t curColumn = 0;   // the pane's copy of the caret byte column
  std::int32_t anchorLine = 0;  // where the current mouse selection started
  std::int32_t anchorColumn = 0;
  std::int32_t tracking = 0;  // 1 while the left button is held after a click

  CPaneDocument* GetDocument() const { return document; }
  // The row (0 or 1) of the splitter pane that holds this view, asked afresh
  // from the parent splitter; 0 outside a splitter.
  int GetPaneRow() const;
  // The view in `row` of the same splitter, or null.
  CTavoView* GetOtherPane(int row) const;
  // The document's buffers[GetPaneRow()].
  CTextBuffer* Buffer() const;

  // Framework hooks.
  void OnInitialUpdate();
  // Fits the scroll origin to the window and the text and sets both bars.
  void UpdateLayout();
  // Scrolls (curLine, curColumn) into view; `center` brings a caret below
  // (right of) the page to the middle row (column) instead of the last.
  void ScrollToCaret(int center);
  // One scroll bar request, vertical or horizontal. `trackPosition` is the
  // thumb's position for kThumbTrack.
  void OnScroll(Qt::Orientation orientation, ScrollRequest request, int trackPosition = 0);
  // One wheel message: a line up for a positive delta, else a line down.
  void OnMouseWheel(int delta);

  // Caret and status.
  void UpdateCaretStatus();
  // The (line, column) under a client point.
  CaretPair PointToPosition(QPoint point) const;
  QPoint CaretPoint() const;  // the caret bar's top-left corner, client pixels
  // The pane's picture as the screen shows it (without the caret bar).
  QImage WindowImage() const { return windowImage.Picture(); }
  // The pixels moved by the last scrolls since ResetPixelScroll, for tests.
  QPoint PixelScroll() const { return pixelScroll; }
  void ResetPixelScroll() { pixelScroll = QPoint(); }
  bool CaretShown() const;  // the caret bar is owned by this pane and not hidden
  // What the desktop's input method is composing, shown at the caret.
  const QString& Preedit() const { return preedit; }

  // Mouse handlers, with the button flags and a client point.
  void OnLButtonDown(Qt::KeyboardModifiers flags, QPoint point);
  // The left button down on a (line, column) pair: what a click does once
  // its point is turned into the pair, and what a pane does under
  // mirroring with the pair the other pane forwards.
  void OnLButtonDownAt(Qt::KeyboardModifiers flags, CaretPair position);
  // Places the caret at `position` as the other pane of a bilingual pair
  // forwards its own: with mirroring set for the call.
  void TakeMirroredCaret(Qt::KeyboardModifiers flags, CaretPair position);
  void OnMouseMove(Qt::KeyboardModifiers flags, QPoint point);
  void OnLButtonUp(Qt::KeyboardModifiers flags, QPoint point);
  // A double click where the first press of it put the caret.
  void OnLButtonDblClk();

  // The editor key message; returns 1.
  int OnEditorKey(int code, int forced);
  // Inserts zero-terminated internal-code text at the caret.
  void InsertIntoPane(const char* text);

  // Puts the selection on the desktop clipboard, in the private format and
  // as plain text by way of clipboardCoding, as one operation. Returns true
  // when the clipboard holds it; false without a selection or when the
  // clipboard did not take it. Copy, Cut and the dictionary lookup use it.
  bool CopySelectionToClipboard();
  // Cut deletes the selection only once the copy has succeeded.
  void OnEditCopy();
  void OnEditCut();
  // Inserts the clipboard's text at the caret, replacing the selection.
  void OnEditPaste();
  // Dictionary: brings up the dictionary manager and, with a selection,
  // copies it (as Copy does) and tells the manager to take it.
  void OnDictionary();

  // Find asks for the texts (proposing the selection) and searches for the
  // next match from the caret; Find Next searches again for the last find
  // text; Replace asks for both texts and replaces every match from the
  // caret on, or asks at each one. Each search shows "Cannot find ..."
  // when nothing more is found.
  void OnEditFind();
  void FindNextCmd();
  void OnEditReplace();

  // Commands of the pane: Select All, Split to Sentences, Clear All. With
  // `ui` set only the update handler runs. Returns true when handled.
  bool OnCmdMsg(int id, CCmdUI* ui);
  void OnSelectAll();
  void OnSplitSentences();
  void OnClearAll();
  // Edit > Undo and Redo: the history of this pane's buffer.
  void OnEditUndo(bool redo);

  // Printing: File > Print (the print dialog first), the direct print
  // command (the current printer settings) and Print Preview. The job prints
  // this pane's text, or both texts in bilingual display, as they were when
  // it began; a failed job is reported.
  void OnFilePrint(bool direct);
  void OnFilePrintPreview();
  // Prints on `printer` without a dialog.
  PrintResult PrintTo(QPrinter* printer);

  // CPrintHooks. The page scale is 168 units per inch on both axes, from the
  // printable area's top-left corner.
  bool OnPreparePrinting(CPrintInfo* info) override;
  void OnBeginPrinting(QPainter* painter, CPrintInfo* info) override;
  void OnPrepareDC(QPainter* painter, CPrintInfo* info) override;
  void OnPrint(QPainter* painter, CPrintInfo* info) override;
  void OnEndPrinting(QPainter* painter, CPrintInfo* info) override;

  // The last scroll bar settings, in the scroll model's terms.
  const ScrollInfo& VerticalInfo() const { return scroll.Info(ScrollAxis::kVertical); }
  const ScrollInfo& HorizontalInfo() const { return scroll.Info(ScrollAxis::kHorizontal); }
  // The widget size that gives a client area of `client`.
  QSize SizeForClient(QSize client) const;
  QSize ClientSize() const;

  // Marks the whole client area for repainting through the buffer.
  void InvalidateAll(bool erase);

  // Paced: what changes reaches the screen, the scroll bars and the status
  // panes at most once a frame (16 ms) instead of at once, so that a run
  // that places hundreds of lines a second costs one paint per frame.
  // Ending it shows everything at once.
  void SetScreenPaced(bool on);
  bool ScreenPaced() const { return paced; }

  // platform::PaneWindow
  void Invalidate(const platform::Rect& rect, bool erase) override;
  void RepaintNow() override;
  void HideCaret() override;
  void ShowCaret() override;
  void RequestPageScroll(bool down) override;

  // PaneScrollWindow: the scroll model's calls, applied to the Qt scroll
  // bars and the window image.
  void SetScrollInfo(ScrollAxis axis, const ScrollInfo& info) override;
  void ScrollWindow(int dx, int dy) override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool TranslationRunning() const;
  // The name a print job carries: the title of the pane's document.
  QString JobName() const;
  // Gives `printer` the job name and, when it prints to a file, that name's
  // PDF in the same folder.
  void SetJobName(QPrinter* printer) const;
  static bool ClipboardHasText();
  // Takes the caret pair of a search: false, with the "Cannot find" message,
  // when it is the caret itself; else the pane follows the match.
  bool TakeMatch(CaretPair caret);
  void SetModifiedFlag(bool modified);
  QScrollBar* Bar(ScrollAxis axis) const;
  void OnBarAction(Qt::Orientation orientation, int action);
  void InvalidateCaret();
  bool HasFocus() const;
  // In bilingual display with a selection: the other pane shows the
  // counterpart of the record whose stretch is selected (none: its line is
  // drawn again).
  void ShowCounterpartInOtherPane();
  // A drawing context for the pane outside painting.
  CWindowImageSurface ClientSurface();
  // Asks for `region` to be put on the screen: now, or paced at the next
  // frame.
  void ScreenUpdate(const QRegion& region);
  void ShowFrame();
  void ShowOwnFrame();

  CPaneDocument* document;
  CPaneScroll scroll{this};
  bool painting = false;
  // The window image: the pane's picture, which the paint event puts on the
  // screen. `invalid` is the part the buffer must draw again (DrawAll) at
  // the next paint, erased first when `eraseInvalid`; `shown` is drawn but
  // not yet on the screen.
  CWindowImage windowImage;
  QRegion invalid;
  bool eraseInvalid = false;
  QRegion shown;
  // The caret bar: created on focus gain (hidden once), shown and hidden
  // with a count like the system caret; drawn only while the count is 0.
  int caretHideCount = 1;
  bool blinkOn = true;
  QPoint caretPoint;
  QPoint pixelScroll;
  QTimer* blinkTimer = nullptr;
  bool paced = false;
  QRegion pacedScreen;  // waits for the next frame
  bool barsPending = false;
  bool statusPending = false;
  QTimer* frameTimer = nullptr;
  QString preedit;
};
