/*
 * Draws a raised frame with an optional centred caption.
 */
#include "windows/tpanel.h"

#include <QPainter>

namespace zelmora {

TPanel::TPanel(QWidget* parent, const QString& caption) : QFrame(parent), caption_(caption) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setFocusPolicy(Qt::NoFocus);
}

void TPanel::paintEvent(QPaintEvent* e) {
  // The frame comes first; the caption is then centred in contentsRect, which leaves out the
  // border.
  QFrame::paintEvent(e);
  if (caption_.isEmpty()) return;
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

}  // namespace zelmora
