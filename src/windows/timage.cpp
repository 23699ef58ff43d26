#include "windows/timage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace zelmora {

TImage::TImage(int bitmapWidth, int bitmapHeight, QWidget* parent)
    : QWidget(parent), canvas_(bitmapWidth, bitmapHeight) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  resize(bitmapWidth, bitmapHeight);
}

QPoint TImage::ToBitmap(QPointF p) const {
  const double sx = width() > 0 ? double(bitmap().width()) / width() : 1.0;
  const double sy = height() > 0 ? double(bitmap().height()) / height() : 1.0;
  return QPoint(int(std::floor(p.x() * sx)), int(std::floor(p.y() * sy)));
}

QPointF TImage::ToWidget(QPoint px) const {
  const double sx = bitmap().width() > 0 ? double(width()) / bitmap().width() : 1.0;
  const double sy = bitmap().height() > 0 ? double(height()) / bitmap().height() : 1.0;
  return QPointF((px.x() + 0.5) * sx, (px.y() + 0.5) * sy);
}

void TImage::ShowChanges() {
  if (canvas_.changes() == shownChanges_) return;
  shownChanges_ = canvas_.changes();
  update();
}

void TImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(rect(), bitmap());
}

void TImage::mousePressEvent(QMouseEvent* e) {
  const QPoint px = ToBitmap(e->position());
  if (onMouseDown) onMouseDown(e->button(), px.x(), px.y());
}

void TImage::mouseMoveEvent(QMouseEvent* e) {
  const QPoint px = ToBitmap(e->position());
  if (onMouseMove) onMouseMove(px.x(), px.y());
  if ((e->buttons() & Qt::LeftButton) && onLeftDrag) onLeftDrag(px.x(), px.y());
}

void TImage::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint px = ToBitmap(e->position());
  if (onMouseUp) onMouseUp(e->button(), px.x(), px.y());
}

// The platform turns the second press of a double click into this event: the double-click
// handler runs, then the second press's mouse-down, as on the desktop.
void TImage::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && onDblClick) onDblClick();
  const QPoint px = ToBitmap(e->position());
  if (onMouseDown) onMouseDown(e->button(), px.x(), px.y());
}

void TImage::wheelEvent(QWheelEvent* e) {
  if (!onWheel || e->angleDelta().y() == 0) {
    e->ignore();
    return;
  }
  const QPoint px = ToBitmap(e->position());
  onWheel(e->angleDelta().y(), px.x(), px.y());
  e->accept();
}

}  // namespace zelmora
