#pragma once

#include <QString>
#include <cstdint>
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

  // `file` names the board file concerned, empty where no file is; `line` is the 1-based line
  // of it at which the error was raised, 0 where it is not known. The box shows the text as
  // raised, with the place as the line under it.
  void Show(const std::string& text, const std::string& file, std::uint64_t line = 0);
  // With a printer set, each error prints "error TEXT" instead of showing the box.
  void PrintTo(Printer printer) { printer_ = std::move(printer); }

  // The line under the text: "board.brd, line 12,345", the file alone where the line is not
  // known, empty where no file is.
  static QString Place(const std::string& file, std::uint64_t line);

 private:
  QWidget* parent_;
  Printer printer_;
};

}  // namespace zelmora
