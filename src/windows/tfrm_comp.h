#pragma once

#include "windows/formwindow.h"

namespace zelmora {

// The component pin search dialog: one pin typed as part, point, pin number.
class TFrm_Comp : public FormWindow {
  Q_OBJECT
 public:
  explicit TFrm_Comp(WindowHost& host, QWidget* parent = nullptr);

  void okClick();
  void Button2Click();
  void Edit1KeyPress(char key);

  void ReadTexts(SearchTexts& texts) const;
  void ShowTexts(const SearchTexts& texts);
  void Clear();

  TPanel* Panel1;
  QLabel* Label2;
  QLineEdit* Edit1;
  QPushButton* ok;
  QPushButton* Button2;
};

}  // namespace zelmora
