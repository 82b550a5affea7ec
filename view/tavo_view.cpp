#include "view/tavo_view.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>
#include <memory>

#include "document/document_panes.h"
#include "document/print_pages.h"
#include "platform/message_box.h"
#include "textbuf/text_buffer.h"
#include "view/painter_surface.h"
#include "view/pane_document.h"
#include "view/status_panes.h"

std::int32_t mirroring = 0;

namespace {

constexpr int kCaretWidth = 2;
constexpr int kCaretHeight = 16;
constexpr int kFrameMs = 16;  // a paced pane shows its changes at most this often

// The pane that owns the caret bar: the last one that gained the focus.
CTavoView* caretOwner = nullptr;

CStatusPanes* mainStatusPanes = nullptr;

constexpr QRgb kPaperRgb = qRgb(255, 255, 255);

ScrollAxis AxisOf(Qt::Orientation orientation) {
  return orientation == Qt::Vertical ? ScrollAxis::kVertical : ScrollAxis::kHorizontal;
}

}  // namespace

CStatusPanes* MainStatusPanes() {
  return mainStatusPanes;
}
void SetMainStatusPanes(CStatusPanes* panes) {
  mainStatusPanes = panes;
}

QEvent::Type CEditorKeyEvent::Type() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

QEvent::Type CTransNextEvent::Type() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

CTavoView::CTavoView(CPaneDocument* document, QWidget* parent)
    : QAbstractScrollArea(parent), document(document) {
  setFrameShape(QFrame::NoFrame);
  // Both scroll bars always exist, as the pane's window style has them.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAttribute(Qt::WA_InputMethodEnabled, false);
  // The desktop's input method works in the pane: its commit strings come
  // to the pane through the input methods' keyboard filter.
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
    const Qt::Orientation orientation = bar->orientation();
    bar->setSingleStep(1);
    bar->installEventFilter(this);
    connect(bar, &QAbstractSlider::actionTriggered, this,
            [this, orientation](int action) { OnBarAction(orientation, action); });
  }
  frameTimer = new QTimer(this);
  frameTimer->setSingleShot(true);
  frameTimer->setInterval(kFrameMs);
  connect(frameTimer, &QTimer::timeout, this, &CTavoView::ShowFrame);
  blinkTimer = new QTimer(this);
  connect(blinkTimer, &QTimer::timeout, this, [this] {
    blinkOn = !blinkOn;
    InvalidateCaret();
  });
}

CTavoView::~CTavoView() {
  if (caretOwner == this) caretOwner = nullptr;
}

int CTavoView::GetPaneRow() const {
  auto* splitter = qobject_cast<QSplitter*>(parentWidget());
  if (splitter == nullptr) return 0;
  const int index = splitter->indexOf(const_cast<CTavoView*>(this));
  return index == 1 ? 1 : 0;
}

CTavoView* CTavoView::GetOtherPane(int row) const {
  auto* splitter = qobject_cast<QSplitter*>(parentWidget());
  if (splitter == nullptr || row < 0 || row >= splitter->count()) return nullptr;
  return qobject_cast<CTavoView*>(splitter->widget(row));
}

CTextBuffer* CTavoView::Buffer() const {
  return &document->Buffer(GetPaneRow());
}

bool CTavoView::TranslationRunning() const {
  return document->TranslationRunning();
}

void CTavoView::SetModifiedFlag(bool modified) {
  document->SetModifiedFlag(modified);
}

QSize CTavoView::ClientSize() const {
  return viewport()->size();
}

QSize CTavoView::SizeForClient(QSize client) const {
  return client +
         QSize(verticalScrollBar()->sizeHint().width(),
               horizontalScrollBar()->sizeHint().height()) +
         QSize(2 * frameWidth(), 2 * frameWidth());
}

// --- Layout and scrolling. ---

void CTavoView::OnInitialUpdate() {
  UpdateLayout();
}

QScrollBar* CTavoView::Bar(ScrollAxis axis) const {
  return axis == ScrollAxis::kVertical ? verticalScrollBar() : horizontalScrollBar();
}

void CTavoView::ScrollWindow(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  // The caret bar moves with the pixels, as the system caret does.
  caretPoint += QPoint(dx, dy);
  pixelScroll += QPoint(dx, dy);
  const QRect client = viewport()->rect();
  if (paced) {
    // The next frame draws the whole pane from the buffer. Cells recorded
    // by a drawing context that is still open were asked for before this
    // move and would otherwise land on the wrong rows.
    windowImage.Scroll(dx, dy);
    invalid = client;
    eraseInvalid = true;
    shown = QRegion();
    ScreenUpdate(client);
    return;
  }
  windowImage.Scroll(dx, dy);
  // What was waiting moves with the pixels; the uncovered strip is erased
  // and drawn again.
  invalid.translate(dx, dy);
  shown.translate(dx, dy);
  const QRegion uncovered = QRegion(client) - QRegion(client.translated(dx, dy));
  invalid = (invalid + uncovered) & client;
  shown &= client;
  for (const QRect& rect : uncovered) windowImage.Fill(rect, kPaperRgb);
  viewport()->scroll(dx, dy);
  viewport()->update(invalid + shown);
}

void CTavoView::SetScrollInfo(ScrollAxis axis, const ScrollInfo& info) {
  if (paced) {
    barsPending = true;
    ScreenUpdate(QRegion());
    return;
  }
  QScrollBar* bar = Bar(axis);
  const int top = info.LastPosition();
  bar->setRange(info.minimum, top);
  bar->setPageStep(std::max(info.page, 1));
  bar->setValue(std::clamp(info.position, info.minimum, top));
}

void CTavoView::UpdateLayout() {
  const QSize client = ClientSize();
  scroll.UpdateLayout(*Buffer(), client.width(), client.height());
}

void CTavoView::ScrollToCaret(int center) {
  const QSize client = ClientSize();
  scroll.ScrollToCaret(*Buffer(), client.width(), client.height(), {curLine, curColumn},
                       center != 0);
  if (HasFocus()) UpdateCaretStatus();
}

void CTavoView::OnScroll(Qt::Orientation orientation, ScrollRequest request, int trackPosition) {
  if (!scroll.Scroll(*Buffer(), AxisOf(orientation), request, trackPosition)) return;
  if (HasFocus()) UpdateCaretStatus();
}

void CTavoView::OnBarAction(Qt::Orientation orientation, int action) {
  QScrollBar* bar = Bar(AxisOf(orientation));
  const int track = bar->sliderPosition();
  CTextBuffer* buffer = Buffer();
  const int before = orientation == Qt::Vertical ? buffer->topLine : buffer->leftColumn;
  // The bar has already moved its slider by its own rule; put it where the
  // request leaves the origin instead.
  bar->setSliderPosition(before);
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      OnScroll(orientation, ScrollRequest::kLineUp);
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      OnScroll(orientation, ScrollRequest::kLineDown);
      break;
    case QAbstractSlider::SliderPageStepSub:
      OnScroll(orientation, ScrollRequest::kPageUp);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      OnScroll(orientation, ScrollRequest::kPageDown);
      break;
    case QAbstractSlider::SliderMove:
      OnScroll(orientation, ScrollRequest::kThumbTrack, track);
      break;
    case QAbstractSlider::SliderToMinimum:
      OnScroll(orientation, ScrollRequest::kTop);
      break;
    case QAbstractSlider::SliderToMaximum:
      OnScroll(orientation, ScrollRequest::kBottom);
      break;
    default:
      break;
  }
  const int after = orientation == Qt::Vertical ? buffer->topLine : buffer->leftColumn;
  bar->setSliderPosition(after);
}

void CTavoView::scrollContentsBy(int, int) {
  // The pane moves its pixels itself, by the scroll requests. A bar that
  // moved without one (its menu's Scroll Here) goes back to the origin.
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
    const ScrollInfo& info = scroll.Info(AxisOf(bar->orientation()));
    const int position = std::clamp(info.position, bar->minimum(), bar->maximum());
    if (bar->value() != position) bar->setValue(position);
  }
}

void CTavoView::OnMouseWheel(int delta) {
  OnScroll(Qt::Vertical, WheelRequest(delta));
}

void CTavoView::wheelEvent(QWheelEvent* event) {
  // One wheel message is one line, whatever its delta. A touchpad's phase
  // events that carry no vertical movement are no wheel message.
  const int delta = event->angleDelta().y();
  if (delta != 0 || (event->angleDelta().x() == 0 && event->phase() == Qt::NoScrollPhase &&
                     event->pixelDelta().isNull())) {
    OnMouseWheel(delta);
  }
  event->accept();
}

bool CTavoView::eventFilter(QObject* watched, QEvent* event) {
  // The wheel over a scroll bar is the pane's wheel too.
  if (event->type() == QEvent::Wheel &&
      (watched == verticalScrollBar() || watched == horizontalScrollBar())) {
    wheelEvent(static_cast<QWheelEvent*>(event));
    return true;
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

void CTavoView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new size repaints the whole pane, erased.
  windowImage.Reset(viewport()->size());
  invalid = QRegion(viewport()->rect());
  eraseInvalid = true;
  shown = QRegion();
  const QSize client = ClientSize();
  scroll.Resize(*Buffer(), client.width(), client.height());
}

// --- Painting. ---

void CTavoView::paintEvent(QPaintEvent* event) {
  const QRegion region = event->region();
  const QRegion redraw = invalid & region;
  if (!redraw.isEmpty()) {
    if (eraseInvalid) {
      for (const QRect& rect : redraw) windowImage.Fill(rect, kPaperRgb);
    }
    painting = true;
    CWindowImageSurface surface(&windowImage, redraw, this);
    Buffer()->DrawAll(&surface);
    painting = false;
    invalid -= redraw;
    if (invalid.isEmpty()) eraseInvalid = false;
  }
  shown -= region;
  QPainter painter(viewport());
  for (const QRect& rect : region) windowImage.Draw(&painter, rect);
  if (!preedit.isEmpty()) {
    // The system input method's composition, underlined, over the cells at
    // the caret.
    const QRect box(caretPoint,
                    QSize(painter.fontMetrics().horizontalAdvance(preedit) + 2, kCellHeight - 1));
    painter.fillRect(box, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, preedit);
    painter.drawLine(box.bottomLeft(), box.bottomRight());
  }
  if (CaretShown() && blinkOn) {
    // The caret bar inverts what it covers, so it shows on selected cells too.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(QRect(caretPoint, QSize(kCaretWidth, kCaretHeight)), Qt::white);
  }
}

CWindowImageSurface CTavoView::ClientSurface() {
  if (paced) {
    // Nothing is drawn cell by cell: the cells asked for are drawn from the
    // buffer at the next frame, however often they changed before it.
    eraseInvalid = true;
    ScreenUpdate(QRegion());
    return CWindowImageSurface::Recording(&windowImage, this, &invalid);
  }
  return CWindowImageSurface(&windowImage, viewport()->rect(), this, viewport(), &shown);
}

void CTavoView::ScreenUpdate(const QRegion& region) {
  if (!paced) {
    viewport()->update(region);
    return;
  }
  pacedScreen += region;
  if (!frameTimer->isActive()) frameTimer->start();
}

void CTavoView::SetScreenPaced(bool on) {
  if (on == paced) return;
  paced = on;
  if (!paced) ShowFrame();
}

void CTavoView::ShowFrame() {
  ShowOwnFrame();
  // Both panes of a bilingual pair show the same moment.
  CTavoView* other = GetOtherPane(1 - GetPaneRow());
  if (other != nullptr && other != this && other->paced) other->ShowOwnFrame();
}

void CTavoView::ShowOwnFrame() {
  frameTimer->stop();
  // The bars and the status panes are set now, not paced once more.
  const bool wasPaced = paced;
  paced = false;
  if (barsPending) {
    barsPending = false;
    for (ScrollAxis axis : {ScrollAxis::kVertical, ScrollAxis::kHorizontal}) {
      SetScrollInfo(axis, scroll.Info(axis));
    }
  }
  if (statusPending) {
    statusPending = false;
    if (HasFocus()) UpdateCaretStatus();
  }
  paced = wasPaced;
  // Painted now, not at the next paint event: by then more lines may have
  // come, and the frame would show some of them but not all.
  const QRegion region = pacedScreen + invalid + shown;
  pacedScreen = QRegion();
  if (!region.isEmpty()) viewport()->repaint(region);
}

void CTavoView::Invalidate(const platform::Rect& rect, bool erase) {
  const QRect r(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
  const QRect clipped = r & viewport()->rect();
  if (clipped.isEmpty()) return;
  // As on a window's update region: one erasing request erases all of it.
  if (erase) eraseInvalid = true;
  // Typing and pasting ask for the same cells again and again: a part that
  // is waiting for its paint already needs nothing more. (QRegion::contains
  // of a rectangle only tells that they overlap, so the test is by hand.)
  if (invalid.boundingRect().contains(clipped) && (QRegion(clipped) - invalid).isEmpty()) return;
  invalid += clipped;
  ScreenUpdate(clipped);
}

void CTavoView::InvalidateAll(bool erase) {
  const QSize client = ClientSize();
  Invalidate({0, 0, client.width(), client.height()}, erase);
}

void CTavoView::RepaintNow() {
  if (painting) return;
  const QRegion region = invalid + shown;
  if (region.isEmpty()) return;
  if (paced) {
    ScreenUpdate(region);
  } else {
    viewport()->repaint(region);
  }
}

void CTavoView::RequestPageScroll(bool down) {
  OnScroll(Qt::Vertical, down ? ScrollRequest::kPageDown : ScrollRequest::kPageUp);
}

// --- Caret and status. ---

bool CTavoView::HasFocus() const {
  return QApplication::focusWidget() == this;
}

bool CTavoView::CaretShown() const {
  return caretOwner == this && caretHideCount <= 0;
}

QPoint CTavoView::CaretPoint() const {
  return caretPoint;
}

void CTavoView::InvalidateCaret() {
  if (painting) return;
  ScreenUpdate(QRect(caretPoint, QSize(kCaretWidth, kCaretHeight)));
}

void CTavoView::HideCaret() {
  if (caretOwner != this) return;
  if (++caretHideCount == 1) InvalidateCaret();
}

void CTavoView::ShowCaret() {
  if (caretOwner != this || caretHideCount <= 0) return;
  if (--caretHideCount == 0) InvalidateCaret();
}

void CTavoView::UpdateCaretStatus() {
  CTextBuffer* buffer = Buffer();
  InvalidateCaret();
  const CellPoint cell = CellOrigin(*buffer, {curLine, curColumn});
  caretPoint = QPoint(cell.x, cell.y);
  blinkOn = true;
  InvalidateCaret();
  if (paced) {
    // The status panes follow at the next frame.
    statusPending = true;
    ScreenUpdate(QRegion());
    return;
  }
  if (CStatusPanes* panes = MainStatusPanes(); panes != nullptr) {
    panes->SetPaneText(1, QStringLiteral("Ln %1, Col %2").arg(curLine + 1).arg(curColumn + 1));
    panes->SetPaneText(2, buffer->insertMode ? QStringLiteral("INS") : QStringLiteral("OVL"));
  }
}

void CTavoView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // A new caret bar replaces the previous pane's; it starts hidden once.
  if (caretOwner != nullptr && caretOwner != this) caretOwner->InvalidateCaret();
  caretOwner = this;
  caretHideCount = 1;
  UpdateCaretStatus();
  ShowCaret();
  // The bar blinks as the desktop's cursor does; a flash time of 0 is none.
  const int flash = QApplication::cursorFlashTime();
  if (flash >= 2) {
    blinkTimer->start(flash / 2);
  } else {
    blinkTimer->stop();
  }
  document->SetActiveRow(GetPaneRow());
}

void CTavoView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  HideCaret();
  blinkTimer->stop();
}

CaretPair CTavoView::PointToPosition(QPoint point) const {
  return ::PointToPosition(*Buffer(), point.x(), point.y());
}

// --- Mouse. ---

void CTavoView::OnLButtonDown(Qt::KeyboardModifiers flags, QPoint point) {
  OnLButtonDownAt(flags, PointToPosition(point));
}

void CTavoView::TakeMirroredCaret(Qt::KeyboardModifiers flags, CaretPair position) {
  mirroring = 1;
  OnLButtonDownAt(flags, position);
  mirroring = 0;
}

void CTavoView::OnLButtonDownAt(Qt::KeyboardModifiers flags, CaretPair position) {
  if (TranslationRunning() && mirroring == 0) return;
  CTextBuffer* buffer = Buffer();
  CWindowImageSurface surface = ClientSurface();
  buffer->ClearSelection(&surface);
  const CaretPair caret = buffer->MoveCaretTo(&surface, position.line, position.column);
  curLine = caret.line;
  curColumn = caret.column;
  ScrollToCaret(0);
  CTavoView* other = GetOtherPane(1 - GetPaneRow());
  if (buffer->bilingual && other != nullptr) {
    if (mirroring == 1) return;
    other->TakeMirroredCaret(flags, position);
  } else if (mirroring == 1) {
    return;
  }
  anchorLine = curLine;
  anchorColumn = curColumn;
  // The mouse stays with this pane until the button is released (Qt's
  // implicit grab of the pressed widget).
  tracking = 1;
}

void CTavoView::OnMouseMove(Qt::KeyboardModifiers, QPoint point) {
  if (tracking == 0) return;
  CTextBuffer* buffer = Buffer();
  CWindowImageSurface surface = ClientSurface();
  const CaretPair pos = PointToPosition(point);
  const CaretPair caret = buffer->MoveCaretTo(&surface, pos.line, pos.column);
  if (caret.line == curLine && caret.column == curColumn) return;
  curLine = caret.line;
  curColumn = caret.column;
  buffer->SetSelection(&surface, {anchorLine, anchorColumn}, {curLine, curColumn});
  ScrollToCaret(0);
}

void CTavoView::OnLButtonUp(Qt::KeyboardModifiers, QPoint) {
  if (tracking == 0) return;
  tracking = 0;
  ShowCounterpartInOtherPane();
}

void CTavoView::ShowCounterpartInOtherPane() {
  CTextBuffer* buffer = Buffer();
  CTavoView* other = GetOtherPane(1 - GetPaneRow());
  if (buffer->bilingual && buffer->hasSelection && other != nullptr) {
    const AlignRecord* record = buffer->FindRecord();
    CWindowImageSurface surface = other->ClientSurface();
    other->Buffer()->ShowCounterpart(&surface, record);
  }
}

void CTavoView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    OnLButtonDown(event->modifiers(), event->position().toPoint());
  }
}

void CTavoView::mouseMoveEvent(QMouseEvent* event) {
  OnMouseMove(event->modifiers(), event->position().toPoint());
}

void CTavoView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    OnLButtonUp(event->modifiers(), event->position().toPoint());
  }
}

void CTavoView::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click is no second button-down for the pane: the first press
  // has put the caret where it points.
  if (event->button() == Qt::LeftButton) OnLButtonDblClk();
}

void CTavoView::OnLButtonDblClk() {
  if (TranslationRunning()) return;
  CTextBuffer* buffer = Buffer();
  if (!buffer->bilingual || GetOtherPane(1 - GetPaneRow()) == nullptr) return;
  // In a translated line, the aligned stretch under the caret is selected
  // and its counterpart shown, as when it had been selected exactly with the
  // mouse; elsewhere a double click does nothing.
  const AlignRecord* record = buffer->RecordAt(curColumn);
  if (record == nullptr) return;
  const int line = curLine;
  const int end = record->start + record->length;
  CWindowImageSurface surface = ClientSurface();
  const CaretPair caret = buffer->MoveCaretTo(&surface, line, end);
  curLine = caret.line;
  curColumn = caret.column;
  buffer->SetSelection(&surface, {line, record->start}, {curLine, curColumn});
  ScrollToCaret(0);
  ShowCounterpartInOtherPane();
}

// --- Keys. ---

void CTavoView::keyPressEvent(QKeyEvent* event) {
  // Keys reach the pane only as editor key events from the input methods;
  // the key itself ends here and does not go on to the frames around.
  event->accept();
}

void CTavoView::inputMethodEvent(QInputMethodEvent* event) {
  // The commit string reaches the pane through the input methods' keyboard
  // filter; the text still being composed shows at the caret meanwhile.
  if (event->preeditString() != preedit) {
    preedit = event->preeditString();
    viewport()->update();
  }
  event->accept();
}

QVariant CTavoView::inputMethodQuery(Qt::InputMethodQuery query) const {
  // The system input method shows its composition and candidates at the
  // caret.
  if (query == Qt::ImCursorRectangle) {
    return QRect(viewport()->mapTo(this, caretPoint), QSize(kCaretWidth, kCaretHeight));
  }
  return QAbstractScrollArea::inputMethodQuery(query);
}

void CTavoView::keyReleaseEvent(QKeyEvent* event) {
  event->ignore();
}

bool CTavoView::focusNextPrevChild(bool) {
  // Tab and Shift+Tab are keys like any other: they leave the focus in the
  // pane (the other pane may be hidden) and go no further.
  return true;
}

bool CTavoView::event(QEvent* event) {
  if (event->type() == CEditorKeyEvent::Type()) {
    auto* key = static_cast<CEditorKeyEvent*>(event);
    OnEditorKey(key->code, key->forced);
    return true;
  }
  if (event->type() == CTransNextEvent::Type()) {
    document->OnTransNext();
    return true;
  }
  return QAbstractScrollArea::event(event);
}

int CTavoView::OnEditorKey(int code, int forced) {
  if (forced == 0 && TranslationRunning()) return 1;
  CTextBuffer* buffer = Buffer();
  {
    CWindowImageSurface surface = ClientSurface();
    const CaretPair caret = buffer->HandleKey(&surface, code);
    curLine = caret.line;
    curColumn = caret.column;
  }
  SetModifiedFlag(document->Buffer(0).modified || document->Buffer(1).modified);
  ScrollToCaret(0);
  RepaintNow();
  CTavoView* other = GetOtherPane(1 - GetPaneRow());
  if (buffer->bilingual && other != nullptr && (buffer->caretMoved || forced == 1) &&
      IsMirroredKey(code)) {
    other->TakeMirroredCaret(Qt::NoModifier, {curLine, curColumn});
    other->RepaintNow();
  }
  return 1;
}

void CTavoView::InsertIntoPane(const char* text) {
  {
    CWindowImageSurface surface = ClientSurface();
    const CaretPair caret = Buffer()->InsertText(&surface, text);
    curLine = caret.line;
    curColumn = caret.column;
  }
  SetModifiedFlag(true);
  ScrollToCaret(0);
  RepaintNow();
}

// --- Commands. ---

bool CTavoView::OnCmdMsg(int id, CCmdUI* ui) {
  switch (id) {
    case command::kSelectAll:
      if (ui == nullptr) OnSelectAll();
      return true;
    case command::kSplitSentences:
      if (ui == nullptr) OnSplitSentences();
      return true;
    case command::kEditCopy:
    case command::kEditCut:
      // Also during a translation run.
      if (ui != nullptr) {
        ui->Enable(Buffer()->hasSelection != 0);
      } else if (id == command::kEditCopy) {
        OnEditCopy();
      } else {
        OnEditCut();
      }
      return true;
    case command::kEditPaste:
      if (ui != nullptr) {
        ui->Enable(!TranslationRunning() && ClipboardHasText());
      } else {
        OnEditPaste();
      }
      return true;
    case command::kDictionary:
      if (ui == nullptr) OnDictionary();
      return true;
    case command::kEditFind:
    case command::kFindNext:
    case command::kEditReplace:
      // No update handler: always enabled, also during a translation run.
      if (ui == nullptr && id == command::kEditFind) OnEditFind();
      if (ui == nullptr && id == command::kFindNext) FindNextCmd();
      if (ui == nullptr && id == command::kEditReplace) OnEditReplace();
      return true;
    case command::kEditUndo:
    case command::kEditRedo:
      if (ui != nullptr) {
        ui->Enable(!TranslationRunning() &&
                   (id == command::kEditUndo ? Buffer()->CanUndo() : Buffer()->CanRedo()));
      } else {
        OnEditUndo(id == command::kEditRedo);
      }
      return true;
    case command::kClearAll:
      if (ui != nullptr) {
        ui->Enable(!TranslationRunning());
      } else {
        OnClearAll();
      }
      return true;
    case command::kFilePrint:
    case command::kFilePrintDirect:
      if (ui == nullptr) OnFilePrint(id == command::kFilePrintDirect);
      return true;
    case command::kFilePrintPreview:
      if (ui == nullptr) OnFilePrintPreview();
      return true;
    default:
      return false;
  }
}

QString CTavoView::JobName() const {
  // The caption of the pane's child frame: the document's title.
  for (const QWidget* frame = parentWidget(); frame != nullptr; frame = frame->parentWidget()) {
    if (qobject_cast<const QMdiSubWindow*>(frame) != nullptr) return frame->windowTitle();
  }
  return QString();
}

void CTavoView::SetJobName(QPrinter* printer) const {
  const QString name = JobName();
  if (printer->docName() == name) return;
  // Print to File keeps the folder of the last PDF and takes this
  // document's name, so one document's PDF never offers another's file.
  const QString file = printer->outputFileName();
  if (!file.isEmpty() && !name.isEmpty()) {
    const QFileInfo last(file);
    printer->setOutputFileName(
        last.dir().filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".pdf")));
  }
  printer->setDocName(name);
}

void CTavoView::OnFilePrint(bool direct) {
  CPrintInfo info;
  info.printer = &ThePrinter();
  SetJobName(info.printer);
  info.direct = direct;
  // The job's progress, with a Cancel button. The dialog is modal for the
  // whole application, so the events handled between pages (a translation
  // run's placements, repaints) bring no input to the documents.
  std::unique_ptr<QProgressDialog> progress;
  info.progress = [this, &progress](int done, int total) {
    if (!progress) {
      progress = std::make_unique<QProgressDialog>(QString(), QStringLiteral("Cancel"), 0, total,
                                                   window());
      progress->setWindowTitle(QStringLiteral("Printing"));
      progress->setWindowModality(Qt::ApplicationModal);
      progress->setMinimumDuration(500);
    }
    progress->setLabelText(QStringLiteral("Printing page %1 of %2").arg(done).arg(total));
    progress->setValue(done);
    // Until the dialog shows (half a second into the job), nothing holds the
    // user's input back but this.
    QCoreApplication::processEvents(progress->isVisible() ? QEventLoop::AllEvents
                                                          : QEventLoop::ExcludeUserInputEvents);
    return !progress->wasCanceled();
  };
  if (RunPrintLoop(*this, info) == PrintResult::kFailed) platform::ShowMessageBox(kPrintFailed);
}

void CTavoView::OnFilePrintPreview() {
  SetJobName(&ThePrinter());
  QPrintPreviewDialog preview(&ThePrinter(), window());
  preview.setWindowTitle(QStringLiteral("Print Preview"));
  // Full pages want room: the preview covers the main window.
  preview.resize(window()->size().expandedTo(QSize(640, 480)));
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
    CPrintInfo info;
    info.printer = printer;
    info.preview = true;
    RunPrintLoop(*this, info);
  });
  preview.exec();
}

PrintResult CTavoView::PrintTo(QPrinter* printer) {
  CPrintInfo info;
  info.printer = printer;
  info.direct = true;
  return RunPrintLoop(*this, info);
}

bool CTavoView::OnPreparePrinting(CPrintInfo* info) {
  if (info->preview || info->direct) return true;
  QPrintDialog dialog(info->printer, window());
  dialog.setMinMax(1, CPrintInfo::kNoLastPage);
  return dialog.exec() == QDialog::Accepted;
}

void CTavoView::OnBeginPrinting(QPainter*, CPrintInfo* info) {
  QPaintDevice* device = info->device;
  const int width = device->width() * print_layout::kUnitsPerInch / device->logicalDpiX();
  const int height = device->height() * print_layout::kUnitsPerInch / device->logicalDpiY();
  info->printable = platform::Rect{0, 0, width, height};
  info->maxPage = document->CountPages(GetPaneRow(), height);
}

void CTavoView::OnPrepareDC(QPainter* painter, CPrintInfo* info) {
  // 168 units to the inch on both axes: a glyph image of 24 pixels becomes
  // 1/7 inch at the device's resolution.
  QPaintDevice* device = info->device;
  painter->setWindow(0, 0, print_layout::kUnitsPerInch, print_layout::kUnitsPerInch);
  painter->setViewport(0, 0, device->logicalDpiX(), device->logicalDpiY());
  // The preview shows pages scaled down: smoothed glyphs stay readable. On
  // paper and in a PDF every glyph pixel stays sharp.
  if (info->preview) painter->setRenderHint(QPainter::SmoothPixmapTransform);
}

void CTavoView::OnPrint(QPainter* painter, CPrintInfo* info) {
  const platform::Rect& area = info->printable;
  painter->setClipRect(QRect(area.left, area.top, area.right - area.left, area.bottom - area.top));
  CPrinterSurface surface(painter, area, &info->glyphs);
  document->PrintPage(&surface, GetPaneRow(), info->curPage);
}

void CTavoView::OnEndPrinting(QPainter*, CPrintInfo*) {}

void CTavoView::OnSelectAll() {
  CTextBuffer* buffer = Buffer();
  CWindowImageSurface surface = ClientSurface();
  const CaretPair caret = buffer->HandleKey(&surface, EditKey::kCtrlEnd);
  curLine = caret.line;
  curColumn = caret.column;
  buffer->SetSelection(&surface, {0, 0}, caret);
  ScrollToCaret(0);
}

void CTavoView::OnSplitSentences() {
  // The source buffer is split whichever pane got the command; it draws in
  // the upper pane, which shows it, and that pane takes the caret.
  CTavoView* upper = GetPaneRow() == 0 ? this : GetOtherPane(0);
  if (upper == nullptr) upper = this;
  CWindowImageSurface surface = upper->ClientSurface();
  const CaretPair caret = document->Buffer(0).SplitSentences(&surface);
  upper->curLine = caret.line;
  upper->curColumn = caret.column;
  SetModifiedFlag(true);
  upper->ScrollToCaret(0);
  upper->InvalidateAll(false);
}

void CTavoView::OnEditUndo(bool redo) {
  if (TranslationRunning()) return;
  CTextBuffer* buffer = Buffer();
  const CaretPair caret = redo ? buffer->Redo() : buffer->Undo();
  curLine = caret.line;
  curColumn = caret.column;
  SetModifiedFlag(document->Buffer(0).modified || document->Buffer(1).modified);
  ScrollToCaret(0);
  InvalidateAll(true);
  // In bilingual display the other pane follows the caret as after a click
  // there, and shows the counterpart of a selection the step gave back.
  CTavoView* other = GetOtherPane(1 - GetPaneRow());
  if (buffer->bilingual && other != nullptr) {
    other->TakeMirroredCaret(Qt::NoModifier, {curLine, curColumn});
    ShowCounterpartInOtherPane();
    other->RepaintNow();
  }
}

void CTavoView::OnClearAll() {
  if (TranslationRunning()) return;
  const CaretPair caret = Buffer()->ClearAll();
  curLine = caret.line;
  curColumn = caret.column;
  SetModifiedFlag(true);
  ScrollToCaret(0);
  InvalidateAll(true);
}
