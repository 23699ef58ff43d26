#include "app/opendialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace zelmora {

std::optional<std::string> FileOpenDialog::Execute() {
  QFileDialog dialog(parent_, QString(), QFileInfo(lastFile_).path(),
                     QStringLiteral("ZELMORA (*.brd)"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!lastFile_.isEmpty()) dialog.selectFile(lastFile_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  lastFile_ = dialog.selectedFiles().front();
  return QFile::encodeName(lastFile_).toStdString();
}

}  // namespace zelmora
