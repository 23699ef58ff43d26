#pragma once

#include "windows/formwindow.h"

namespace zelmora {

// The net search dialog: one net name, kept between openings.
class Tfrm_Net : public FormWindow {
  Q_OBJECT
 public:
  explicit Tfrm_Net(WindowHost& host, QWidget* parent = nullptr);

  void okClick();
  // Bound to nothing on the desktop; it hides the dialog here, as Cancel does in the other
  // search dialogs.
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
