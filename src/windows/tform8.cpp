#include "windows/tform8.h"

#include <QKeyEvent>

#include "windows/timage.h"

namespace zelmora {

TForm8::TForm8(WindowHost& host, QWidget* parent)
    : FormWindow(host, parent, "Form8", QStringLiteral("Form8"), {292, 219}, Placement::Fixed,
                 Qt::FramelessWindowHint) {
  const MagnifierWindow made;
  move(made.x, made.y);
  SetBackground(this, ToColour(colours::kMoneyGreen));
  // The keys reach the window itself, which has no control to take the focus.
  setFocusPolicy(Qt::StrongFocus);

  Image1 = new TImage(287, 215, this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->move(2, 2);
  Image1->hide();
  Image2 = new TImage(287, 215, this);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->move(2, 2);
  Image2->hide();
}

void TForm8::ShowState(const MagnifierWindow& state) {
  if (pos() != QPoint(state.x, state.y)) move(state.x, state.y);
  Image1->setVisible(state.picture == MagnifierPicture::Top);
  Image2->setVisible(state.picture == MagnifierPicture::Bottom);
  Image1->ShowChanges();
  Image2->ShowChanges();
  const bool showRequested = state.shows != shows_;
  shows_ = state.shows;
  if (state.visible && isVisible()) {
    if (showRequested) raise();  // shown again while shown: only brought forward
    return;
  }
  if (state.visible == isVisible()) return;
  if (!state.visible) {
    hide();
    return;
  }
  // Only on coming up (a window just mapped is already in front): the host shows the state after
  // every handler, and a window that took the focus each time would keep it from the main window.
  show();
  activateWindow();
}

void TForm8::FormKeyPress(char key) {
  // Keys reach the window only while it has the focus, which a hidden window cannot have.
  if (!isVisible()) return;
  host_.Guarded([&] {
    MagnifierWindow& m = host_.viewer().magnifier;
    switch (key) {
      case 'v':
      case 'V':
        m.visible = false;
        break;
      case '4':
        m.x -= 20;
        break;
      case '6':
        m.x += 20;
        break;
      case '8':
        m.y -= 20;
        break;
      case '2':
        m.y += 20;
        break;
      default:
        break;
    }
  });
  ShowState(host_.viewer().magnifier);
}

void TForm8::keyPressEvent(QKeyEvent* e) {
  if (const char key = KeyChar(*e)) {
    FormKeyPress(key);
    e->accept();
    return;
  }
  FormWindow::keyPressEvent(e);
}

}  // namespace zelmora
