#pragma once
// A small button picture drawn rather than shipped: 16 x 16 pixels on a
// transparent ground, drawn by `draw` with a dark, smoothed 1.6-pixel pen.

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <functional>

namespace ctl {

inline QIcon DrawnIcon(const std::function<void(QPainter&)>& draw) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 1.6));
  draw(p);
  return QIcon(pm);
}

// A cross-hair in a circle (the "centre" and "locate" buttons).
inline void DrawCrossHair(QPainter& p) {
  p.drawEllipse(QRectF(3, 3, 10, 10));
  p.drawLine(QPointF(8, 0.5), QPointF(8, 15.5));
  p.drawLine(QPointF(0.5, 8), QPointF(15.5, 8));
}

}  // namespace ctl
