// Dialog templates are laid out in dialog units: a quarter of the dialog
// font's average character width across and an eighth of its height down.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

// The rectangle (x, y, width, height) of a template, in pixels of `font`.
inline QRect DialogUnitsRect(const QFont& font, int x, int y, int width, int height) {
  const QFontMetrics metrics(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int baseX = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
  const int baseY = metrics.height();
  return QRect(x * baseX / 4, y * baseY / 8, width * baseX / 4, height * baseY / 8);
}
