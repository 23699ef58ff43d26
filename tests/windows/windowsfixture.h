#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/tfrm_main.h"
#include "windows/tform8.h"
#include "windows/tfrm_about.h"
#include "windows/tfrm_comp.h"
#include "windows/tfrm_content.h"
#include "windows/tfrm_nail.h"
#include "windows/tfrm_net.h"
#include "windows/tfrm_parts.h"

namespace zelmora::test {

// The main window's own guard, counted: the windows' handlers run under it as in the program,
// and errors are collected from its error box instead of shown.
class CountingMain : public TFrm_Main {
 public:
  using TFrm_Main::TFrm_Main;
  bool Guarded(const std::function<void()>& handler) override {
    ++handlersRun;
    return TFrm_Main::Guarded(handler);
  }
  int handlersRun = 0;
};

// The seven windows as the main window makes them.
struct Windows {
  explicit Windows(QSize screen = {800, 600}) : host(screen) {
    host.errorBox().PrintTo([this](std::string_view line) {
      errors.emplace_back(line.substr(std::string_view("error ").size()));
    });
  }

  CountingMain host;
  std::vector<std::string> errors;
  TFrm_Nail& nail = *host.Frm_Nail;
  TFrm_Comp& comp = *host.Frm_Comp;
  TFrm_Parts& parts = *host.Frm_Parts;
  Tfrm_content& content = *host.frm_content;
  TFrm_About& about = *host.Frm_About;
  Tfrm_Net& net = *host.frm_Net;
  TForm8& form8 = *host.Form8;

  std::vector<FormWindow*> All() { return {&nail, &comp, &parts, &content, &about, &net, &form8}; }
  FormWindow* ByName(const QString& name) {
    for (FormWindow* w : All())
      if (w->objectName() == name) return w;
    return nullptr;
  }
};

}  // namespace zelmora::test
