#include "input/composition_wnd.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include "input/input_method.h"
#include "view/painter_surface.h"

namespace {

constexpr QRgb kBorderRgb = qRgb(0x64, 0x64, 0x64);

}  // namespace

// The client area: paints the line from the window's picture.
class CCompositionWnd::LineWidget final : public QWidget {
 public:
  LineWidget(CCompositionWnd* window) : QWidget(window), window(window) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // Painting redraws the whole line; the surface's clip keeps the glyph
    // drawing to the cells inside the region.
    const QRegion region = event->region();
    CWindowImageSurface paint(window->image.get(), region, nullptr);
    window->PaintLine(paint);
    QPainter painter(this);
    for (const QRect& rect : region) window->image->Draw(&painter, rect);
  }

 private:
  CCompositionWnd* window;
};

CCompositionWnd::CCompositionWnd(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      owner(owner),
      client(new LineWidget(this)),
      image(std::make_unique<CWindowImage>()) {
  setWindowTitle(QStringLiteral("Chinese/Japanese Input"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  image->Reset(QSize(kWideClientWidth, kLineHeight));
  image->Fill(image->Rect(), ToQRgb(kLinePaper));
  // Cells drawn outside painting go into the picture and are put on the
  // screen at the next paint.
  surface = std::make_unique<CWindowImageSurface>(image.get(), QRegion(image->Rect()), nullptr,
                                                  client, nullptr);
  client->setGeometry(kFrame, kFrame, kWideClientWidth, kLineHeight);
  setGeometry(0, 0, kWideClientWidth + 2 * kFrame, kLineHeight + 2 * kFrame);
}

CCompositionWnd::~CCompositionWnd() {
  if (theInputMethod.window == this) theInputMethod.window = nullptr;
}

void CCompositionWnd::ShowPlaced(bool wide) {
  const int w = (wide ? kWideClientWidth : kNarrowClientWidth) + 2 * kFrame;
  const int h = kLineHeight + 2 * kFrame;
  QScreen* screen = owner != nullptr ? owner->screen() : nullptr;
  if (screen == nullptr) screen = QApplication::primaryScreen();
  const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, w, h);
  setGeometry(area.x() + (area.width() - w) / 3, area.y(), w, h);
  if (QWidget* active = QApplication::activeWindow(); active != nullptr && active != this) {
    lastActive = active;
  }
  show();
  raise();
}

void CCompositionWnd::Hide() {
  hide();
}

platform::Surface* CCompositionWnd::LineSurface() {
  return surface.get();
}

QImage CCompositionWnd::Picture() const {
  return image->Picture();
}

bool CCompositionWnd::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    // Where a window manager activates it anyway, the window that had the
    // activation gets it back: typing stays where it was.
    QWidget* back = lastActive != nullptr ? lastActive.data() : owner.data();
    if (back != nullptr) back->activateWindow();
  }
  return QWidget::event(event);
}

void CCompositionWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QColor(kBorderRgb));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CCompositionWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  grabMouse();
  dragging = 1;
  dragStart = client->mapFrom(this, event->position().toPoint());
  windowAtPress = pos();
  mouseAtPress = event->globalPosition().toPoint();
}

void CCompositionWnd::mouseMoveEvent(QMouseEvent* event) {
  if (dragging == 0) return;
  move(windowAtPress + (event->globalPosition().toPoint() - mouseAtPress));
}

void CCompositionWnd::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  releaseMouse();
  dragging = 0;
  // The keyboard focus goes back to the editor.
  if (owner != nullptr) owner->activateWindow();
}

QWidget* CCompositionWnd::Client() const {
  return client;
}
