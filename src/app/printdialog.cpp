#include "app/printdialog.h"

#include <QPrintDialog>
#include <QPrinter>

#include "windows/pageoptions.h"

namespace zelmora {

std::optional<PageRequest> PageOptionsAsker::Execute() {
  PageOptionsDialog dialog(parent_);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.options->Request();
}

std::optional<PageRequest> PlatformPrintDialog::Execute(QPrinter& printer) {
  QPrintDialog dialog(&printer, parent_);
  // Gone with the dialog, whether or not the platform's dialog shows tabs of the program's own.
  auto* options = new PageOptions(&dialog);
  options->hide();
  dialog.setOptionTabs({options});
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return options->Request();
}

}  // namespace zelmora
