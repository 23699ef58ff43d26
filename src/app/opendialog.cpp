#include "app/opendialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "app/filenames.h"

namespace zelmora {

std::optional<std::string> FileOpenDialog::Execute() {
  const std::string last = lastChosen_ ? lastChosen_() : std::string();
  const QString lastFile = DisplayName(last);
  QFileDialog dialog(parent_, QString(), QFileInfo(lastFile).path(),
                     QStringLiteral("ZELMORA (*.brd)"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!lastFile.isEmpty()) dialog.selectFile(lastFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return NativeName(dialog.selectedFiles().front());
}

}  // namespace zelmora
