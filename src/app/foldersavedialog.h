#pragma once

#include <optional>
#include <string>

#include "app/opendialog.h"

namespace zelmora {

// The folder a board pair is saved in: the desktop's folder dialog, from the folder of the board
// on screen. Where the folder holds the pair's files already (`suggested` and "jet.CON") it asks
// before they are replaced, and it refuses a folder where one of them is a file of the board on
// screen, saying so and asking again.
class FolderSaveDialog : public BoardSaveDialog {
 public:
  using BoardSaveDialog::BoardSaveDialog;
  std::optional<std::string> Execute(const std::string& suggested) override;
};

}  // namespace zelmora
