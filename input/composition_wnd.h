// CCompositionWnd: the floating window of the built-in input methods, titled
// "Chinese/Japanese Input". One 22-pixel line of internal-code text (the
// method's label, the code typed so far, the candidates) inside a one-pixel
// border. It never takes the keyboard focus, so typing stays in the editor
// pane; the user can drag it with the mouse.
//
// The widget only forwards: the key processing draws the changed cells
// through LineSurface() into the window's picture, and painting draws the
// whole of `line` through the glyph fonts, clipped to the region to repaint.
#pragma once

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "input/composition_window.h"

class CWindowImage;
class CWindowImageSurface;

class CCompositionWnd final : public QWidget, public CompositionWindow {
 public:
  // The border around the line, in pixels: the window is
  // client width + 2 * kFrame wide and 22 + 2 * kFrame high.
  static constexpr int kFrame = 1;

  // Created hidden with the wide size, owned by `owner` (the main window),
  // on whose screen it is placed and to which it gives the activation back
  // after a drag.
  explicit CCompositionWnd(QWidget* owner);
  ~CCompositionWnd() override;

  // CompositionWindow
  void ShowPlaced(bool wide) override;
  void Hide() override;
  platform::Surface* LineSurface() override;

  // The line's picture as the client area shows it.
  QImage Picture() const;
  // The client area (the line without the border).
  QWidget* Client() const;

  // Drag state: 1 while the left button is held after a press on the window.
  int dragging = 0;
  QPoint dragStart;  // where the press was, client coordinates

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  class LineWidget;
  QPointer<QWidget> owner;
  QPointer<QWidget> lastActive;  // the active window when it was last shown
  LineWidget* client;
  std::unique_ptr<CWindowImage> image;
  std::unique_ptr<CWindowImageSurface> surface;
  // The window's position and the mouse's on the screen at the press: a
  // move puts the window where the point under the mouse stays over the
  // same spot of the window.
  QPoint windowAtPress;
  QPoint mouseAtPress;
};
