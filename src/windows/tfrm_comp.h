#pragma once

#include "windows/searchdialogs.h"

namespace zelmora {

// The component pin search dialog: one pin typed as part, point, pin number.
class TFrm_Comp : public OneBoxSearchDialog {
  Q_OBJECT
 public:
  explicit TFrm_Comp(WindowHost& host, QWidget* parent = nullptr);
};

}  // namespace zelmora
