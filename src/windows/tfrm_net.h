#pragma once

#include "windows/searchdialogs.h"

namespace zelmora {

// The net search dialog: one net name, kept between openings.
class Tfrm_Net : public OneBoxSearchDialog {
  Q_OBJECT
 public:
  explicit Tfrm_Net(WindowHost& host, QWidget* parent = nullptr);
};

}  // namespace zelmora
