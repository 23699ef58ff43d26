#pragma once

#include <QWidget>
#include <functional>

#include "board/keptdrawing.h"
#include "paint/paintercanvas.h"

namespace zelmora {

// A picture control: keeps its drawing as a bitmap, drawn for the size the control is shown at,
// so window repaints never redraw the board. Whatever that size, the picture is drawn on in its
// logical pixels (784 x 490 for a side of the board), and pointer positions reach the handlers
// in them.
class TImage : public QWidget {
  Q_OBJECT
 public:
  TImage(int logicalWidth, int logicalHeight, QWidget* parent = nullptr);

  // What the program draws on; the bitmap behind it.
  Canvas& canvas() { return kept_; }
  PainterCanvas& painter() { return painter_; }
  const QImage& bitmap() const { return painter_.image(); }
  // Draws the bitmap for `scale` bitmap pixels a logical one (capped, so that a huge window
  // does not cost gigabytes), the kept drawing again on it.
  void SetDrawScale(double scale);
  // Logical pixel under a position in the control, and the control position of a pixel's middle.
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
  // The tool tip at a pixel, after the platform's delay; empty for none.
  std::function<QString(int, int)> onToolTip;
  // Runs the drawing a repaint asks of the bitmap: the shapes it keeps until their pixels are
  // needed are drawn then, after the handler that drew them, and long drawing says it is busy.
  std::function<void(const std::function<void()>&)> whileDrawing;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;

 private:
  bool DrawWhereShown(const QPaintEvent& e);
  PainterCanvas painter_;
  KeptDrawing kept_;
  std::uint64_t shownChanges_ = 0;
};

}  // namespace zelmora
