#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/opendialog.h"

class QWidget;

namespace zelmora {

// The folder a board pair is saved in: the desktop's folder dialog, from the folder of the board
// on screen. Where the folder holds the pair's files already (`suggested` and "jet.CON") it asks
// before they are replaced, and it refuses a folder where one of them is a file of the board on
// screen (`untouchable`), saying so and asking again.
class FolderSaveDialog : public SaveDialog {
 public:
  FolderSaveDialog(QWidget* parent, std::function<std::string()> board,
                   std::function<std::vector<std::string>()> untouchable)
      : parent_(parent), board_(std::move(board)), untouchable_(std::move(untouchable)) {}
  std::optional<std::string> Execute(const std::string& suggested) override;

 private:
  QWidget* parent_;
  std::function<std::string()> board_;
  std::function<std::vector<std::string>()> untouchable_;
};

}  // namespace zelmora
