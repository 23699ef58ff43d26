#pragma once

#include "windows/formwindow.h"

namespace zelmora {

// The help window: a fixed table of the views' keyboard and mouse commands.
class Tfrm_content : public FormWindow {
  Q_OBJECT
 public:
  explicit Tfrm_content(WindowHost& host, QWidget* parent = nullptr);

  void Button1Click();
  // While a compare is on, a legend of its marks below the table; the window grows to hold it.
  void ShowCompareLegend(bool on);

  TPanel* Panel1;
  QPushButton* Button1;
  QWidget* Legend = nullptr;
};

}  // namespace zelmora
