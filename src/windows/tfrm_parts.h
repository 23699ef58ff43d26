#pragma once

#include "windows/searchdialogs.h"

namespace zelmora {

// The part search dialog: up to three part names.
class TFrm_Parts : public ThreeBoxSearchDialog {
  Q_OBJECT
 public:
  explicit TFrm_Parts(WindowHost& host, QWidget* parent = nullptr);

  void Button2Click();

  QPushButton* Button2 = Cancel();
};

}  // namespace zelmora
