#pragma once

#include "windows/formwindow.h"

namespace zelmora {

// The part search dialog: up to three part names.
class TFrm_Parts : public FormWindow {
  Q_OBJECT
 public:
  explicit TFrm_Parts(WindowHost& host, QWidget* parent = nullptr);

  void okClick();
  void Button2Click();
  void Edit1KeyPress(char key);
  void Edit2KeyPress(char key);
  void Edit3KeyPress(char key);

  void ReadTexts(SearchTexts& texts) const;
  void ShowTexts(const SearchTexts& texts);
  void Clear();

  TPanel* Panel1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QPushButton* ok;
  QPushButton* Button2;
};

}  // namespace zelmora
