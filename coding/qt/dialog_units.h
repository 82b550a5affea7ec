// Dialog templates are laid out in dialog units: a quarter of the dialog
// font's average character width across and an eighth of its height down.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QWidget>
#include <algorithm>

// The rectangle (x, y, width, height) of a template, in pixels of `font`.
inline QRect DialogUnitsRect(const QFont& font, int x, int y, int width, int height) {
  const QFontMetrics metrics(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int baseX = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
  const int baseY = metrics.height();
  return QRect(x * baseX / 4, y * baseY / 8, width * baseX / 4, height * baseY / 8);
}

// Places `widget` at the template rectangle `units`, widened as far as its
// text needs (the platform's font is often wider than the one the template
// was drawn for) but not past `roomRight` dialog units, where the next
// control or the dialog's edge begins.
inline void PlaceInDialogUnits(QWidget* widget, const QFont& font, const QRect& units,
                               int roomRight) {
  QRect rect = DialogUnitsRect(font, units.x(), units.y(), units.width(), units.height());
  const int room = DialogUnitsRect(font, roomRight, 0, 0, 0).x() - rect.x();
  const int wanted = widget->sizeHint().width();
  if (wanted > rect.width()) rect.setWidth(std::max(rect.width(), std::min(wanted, room)));
  widget->setGeometry(rect);
}
