#pragma once

#include "windows/formwindow.h"

namespace zelmora {

class TImage;

// The magnifier window: borderless, showing the top or bottom side's enlarged picture; the user
// moves and hides it from the keyboard.
class TForm8 : public FormWindow {
  Q_OBJECT
 public:
  explicit TForm8(WindowHost& host, QWidget* parent = nullptr);

  // Puts the window where the viewer's state says: visibility, position and the picture on
  // view. Schedules a repaint of both pictures, whose bitmaps the searches draw into.
  void ShowState(const MagnifierWindow& state);
  void FormKeyPress(char key);
  // The window's size and its pictures' places, scaled with the main window's layout.
  void FitLayout(const LayoutRatio& ratio);

  TImage* Image1;  // top side
  TImage* Image2;  // bottom side

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  std::uint32_t shows_ = 0;
};

}  // namespace zelmora
