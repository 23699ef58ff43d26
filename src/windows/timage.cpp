#include "windows/timage.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

namespace zelmora {

namespace {
// 784 x 490 pixels at this scale take 98 MB; a larger window shows that bitmap stretched.
constexpr double kMaxDrawScale = 8;
}  // namespace

TImage::TImage(int logicalWidth, int logicalHeight, QWidget* parent)
    : QWidget(parent),
      painter_(logicalWidth, logicalHeight),
      kept_(painter_, logicalWidth, logicalHeight) {
  // Qt need not clear the background, since paintEvent covers the whole control.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves arrive without a button held too.
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  resize(logicalWidth, logicalHeight);
}

void TImage::SetDrawScale(double scale) {
  // Capped before the comparison, so going from 8 to 10 redraws nothing.
  scale = std::min(scale, kMaxDrawScale);
  if (scale == painter_.scale()) return;
  // Taken before SetScale, while the bitmap still has the old scale.
  const QImage before = kept_.complete() ? QImage() : bitmap();
  painter_.SetScale(scale);
  if (before.isNull())
    kept_.Replay(painter_);
  else
    painter_.DrawStretched(before);  // too much was drawn to keep: until the next drawing
  update();
}

QPoint TImage::ToBitmap(QPointF p) const {
  const double sx = width() > 0 ? double(painter_.Width()) / width() : 1.0;
  const double sy = height() > 0 ? double(painter_.Height()) / height() : 1.0;
  // Floor, not truncation: a drag just left of the picture at -0.5 gives -1, not pixel 0.
  return QPoint(int(std::floor(p.x() * sx)), int(std::floor(p.y() * sy)));
}

QPointF TImage::ToWidget(QPoint px) const {
  const double sx = painter_.Width() > 0 ? double(width()) / painter_.Width() : 1.0;
  const double sy = painter_.Height() > 0 ? double(height()) / painter_.Height() : 1.0;
  // At twice the width, pixel 100 maps to 201, which ToBitmap turns back into 100.
  return QPointF((px.x() + 0.5) * sx, (px.y() + 0.5) * sy);
}

void TImage::ShowChanges() {
  if (painter_.changes() == shownChanges_) return;
  shownChanges_ = painter_.changes();
  update();
}

bool TImage::event(QEvent* e) {
  if (e->type() != QEvent::ToolTip) return QWidget::event(e);
  auto* help = static_cast<QHelpEvent*>(e);
  const QPoint px = ToBitmap(help->pos());
  const QString tip = onToolTip ? onToolTip(px.x(), px.y()) : QString();
  if (tip.isEmpty()) {
    QToolTip::hideText();
    e->ignore();
  } else {
    // Only while the pointer stays near the item.
    QToolTip::showText(help->globalPos(), tip, this,
                       QRect(help->pos() - QPoint(3, 3), QSize(7, 7)));
  }
  return true;
}

void TImage::paintEvent(QPaintEvent* e) {
  if (DrawWhereShown(*e)) return;
  const QImage* image = nullptr;
  const auto draw = [&] { image = &bitmap(); };
  if (whileDrawing)
    whileDrawing(draw);
  else
    draw();
  QPainter p(this);
  p.drawImage(rect(), *image);
}

// A picture drawn anew since it was last shown, shown whole and pixel for pixel on a bitmap of 32
// bits a pixel (the window's buffer), is drawn there and not first on its own bitmap, which would
// then be copied there; its own is drawn when it is read.
bool TImage::DrawWhereShown(const QPaintEvent& e) {
  if (!painter_.DrawsAnew() || size() != painter_.BitmapSize() ||
      !(QRegion(rect()) - e.region()).isEmpty())
    return false;
  QPoint redirection;
  QPaintDevice* device = redirected(&redirection);
  if (!device || device->devType() != QInternal::Image) return false;
  auto* target = static_cast<QImage*>(device);
  const QPoint at = -redirection;
  if (target->devicePixelRatio() != 1 || !target->isDetached() ||
      !target->rect().contains(QRect(at, size())) ||
      (target->format() != QImage::Format_RGB32 &&
       target->format() != QImage::Format_ARGB32_Premultiplied))
    return false;
  const auto draw = [&] {
    const qsizetype line = target->bytesPerLine();
    painter_.DrawOnto(reinterpret_cast<std::uint32_t*>(target->bits() + at.y() * line) + at.x(),
                      line);
  };
  if (whileDrawing)
    whileDrawing(draw);
  else
    draw();
  return true;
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
    // Ignored, the event goes on to the parent widget; purely sideways turns end here too.
    e->ignore();
    return;
  }
  const QPoint px = ToBitmap(e->position());
  onWheel(e->angleDelta().y(), px.x(), px.y());
  e->accept();
}

}  // namespace zelmora
