#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <cmath>

namespace zelmora::test {

// The height of a font's character cell: ascent plus descent by its own metrics, the ascent
// whole as the baseline is placed and the descent rounded up.
inline int CellHeight(const QFont& f) {
  return QFontMetrics(f).ascent() + int(std::ceil(QFontMetricsF(f).descent()));
}

// Empty when `f` is the font that a form's font height gives, the largest pixel size whose cell
// is no higher; else what is wrong with it.
inline QString CheckFontHeight(const QFont& f, int height) {
  QFont up = f;
  up.setPixelSize(f.pixelSize() + 1);
  if (f.pixelSize() > 0 && CellHeight(f) <= height && (CellHeight(up) > height || height < 1))
    return {};
  return QStringLiteral("height %1: pixel size %2 has a cell of %3, pixel size %4 one of %5")
      .arg(height)
      .arg(f.pixelSize())
      .arg(CellHeight(f))
      .arg(up.pixelSize())
      .arg(CellHeight(up));
}

}  // namespace zelmora::test
