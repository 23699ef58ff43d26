/*
 * Runs Qt's file dialogs and turns their answer back into the bytes of a file name. Each Execute
 * asks its callback for a path when it is called, decodes that path for Qt and passes the chosen
 * name through NativeName; cancelling gives nothing.
 */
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

std::optional<std::string> FileSaveDialog::Execute(const std::string& suggested) {
  const QString board = DisplayName(board_ ? board_() : std::string());
  // Without a board the folder stays empty, which leaves the starting place to Qt.
  const QString folder = board.isEmpty() ? QString() : QFileInfo(board).path();
  QFileDialog dialog(parent_, QString(), folder, QStringLiteral("CSV (*.csv)"));
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  // The suggestion is text in UTF-8, so it is decoded as that and not by DisplayName.
  dialog.selectFile(QString::fromUtf8(suggested.data(), qsizetype(suggested.size())));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return NativeName(dialog.selectedFiles().front());
}

}  // namespace zelmora
