#pragma once

#include "windows/searchdialogs.h"

namespace zelmora {

// The nail search dialog: up to three nail numbers.
class TFrm_Nail : public ThreeBoxSearchDialog {
  Q_OBJECT
 public:
  explicit TFrm_Nail(WindowHost& host, QWidget* parent = nullptr);

  void Button1Click();

  QPushButton* Button1 = Cancel();
};

}  // namespace zelmora
