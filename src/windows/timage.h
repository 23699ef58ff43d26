#pragma once

#include <QWidget>
#include <functional>

#include "paint/paintercanvas.h"

namespace zelmora {

// A picture control: keeps its drawing as a bitmap of a fixed size and shows it scaled to the
// control, so window repaints never redraw the board. Pointer positions reach the handlers in
// bitmap pixels, whatever size the control is shown at.
class TImage : public QWidget {
  Q_OBJECT
 public:
  TImage(int bitmapWidth, int bitmapHeight, QWidget* parent = nullptr);

  PainterCanvas& canvas() { return canvas_; }
  const QImage& bitmap() const { return canvas_.image(); }
  // Bitmap pixel under a position in the control, and the control position of a pixel's middle.
  QPoint ToBitmap(QPointF widgetPos) const;
  QPointF ToWidget(QPoint bitmapPixel) const;
  // Repaints the control when its bitmap was drawn on since the last time.
  void ShowChanges();

  std::function<void(Qt::MouseButton, int, int)> onMouseDown;
  std::function<void(int, int)> onMouseMove;
  // A move with the left button held, after onMouseMove.
  std::function<void(int, int)> onLeftDrag;
  std::function<void(Qt::MouseButton, int, int)> onMouseUp;
  std::function<void()> onDblClick;
  // The wheel turned over the picture by its angleDelta (120 a notch), with the pointer there.
  std::function<void(int, int, int)> onWheel;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;

 private:
  PainterCanvas canvas_;
  std::uint64_t shownChanges_ = 0;
};

}  // namespace zelmora
