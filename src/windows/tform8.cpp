#include "windows/tform8.h"

#include <QKeyEvent>

#include "windows/timage.h"

namespace zelmora {

namespace {
// The window's client size and its pictures' place, as designed.
constexpr QSize kDesignSize{292, 219};
constexpr QRect kDesignPicture{2, 2, 287, 215};
}  // namespace

TForm8::TForm8(WindowHost& host, QWidget* parent)
    : FormWindow(host, parent, "Form8", QStringLiteral("Form8"), kDesignSize, Placement::Fixed,
                 Qt::FramelessWindowHint) {
  const MagnifierWindow made;
  move(made.x, made.y);
  SetBackground(this, ToColour(colours::kMoneyGreen));
  // The keys reach the window itself, which has no control to take the focus.
  setFocusPolicy(Qt::StrongFocus);
  // Only v hides it: every key but v and the four digits does nothing.
  KeepOpenOnEscape();

  const auto picture = [this](const char* name) {
    auto* image = new TImage(kDesignPicture.width(), kDesignPicture.height(), this);
    image->setObjectName(QString::fromLatin1(name));
    image->move(kDesignPicture.topLeft());
    image->hide();
    return image;
  };
  Image1 = picture("Image1");
  Image2 = picture("Image2");
}

void TForm8::FitLayout(const LayoutRatio& ratio) {
  resize(ratio(kDesignSize.width()), ratio(kDesignSize.height()));
  for (TImage* image : {Image1, Image2}) {
    image->setGeometry(ratio(kDesignPicture));
    image->SetDrawScale(ratio.Factor() * devicePixelRatioF());
  }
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
    if (key == 'v' || key == 'V') m.visible = false;
    // 4 and 6 move it left and right, 8 and 2 up and down.
    constexpr struct {
      char key;
      std::int32_t dx, dy;
    } kSteps[] = {{'4', -20, 0}, {'6', 20, 0}, {'8', 0, -20}, {'2', 0, 20}};
    for (const auto& step : kSteps) {
      if (key != step.key) continue;
      m.x += step.dx;
      m.y += step.dy;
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
