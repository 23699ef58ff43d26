#pragma once

#include "windows/formwindow.h"

namespace zelmora {

// The About window: the program's title and its maker.
class TFrm_About : public FormWindow {
  Q_OBJECT
 public:
  explicit TFrm_About(WindowHost& host, QWidget* parent = nullptr);

  // The maker's line, shared with the main window's splash.
  static QString MakerLine();
  // The program's version, as the command line's --version gives it.
  static QString VersionLine();

  void Button1Click();

  TPanel* Panel1;
  QLabel* Label1;  // the title
  QLabel* Label2;  // the maker
  QLabel* Label3;  // what the program is
  QLabel* Label4;  // the version
  QPushButton* Button1;
};

}  // namespace zelmora
