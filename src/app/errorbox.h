#pragma once

#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace zelmora {

// The application's standard error box: the one place a raised error is reported. A scripted
// session has no one to click the box away, so there the box's text is printed instead.
class ErrorBox {
 public:
  using Printer = std::function<void(std::string_view line)>;

  explicit ErrorBox(QWidget* parent) : parent_(parent) {}

  // `file` names the board file concerned, empty where no file is.
  void Show(const std::string& text, const std::string& file);
  // With a printer set, each error prints "error TEXT" instead of showing the box.
  void PrintTo(Printer printer) { printer_ = std::move(printer); }

 private:
  QWidget* parent_;
  Printer printer_;
};

}  // namespace zelmora
