#include "app/opendialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "app/filenames.h"
#include "app/replacefile.h"
#include "formats/formats.h"

namespace zelmora {

std::optional<std::string> FileOpenDialog::Execute() {
  const std::string last = lastChosen_ ? lastChosen_() : std::string();
  const QString lastFile = DisplayName(last);
  QFileDialog dialog(parent_, caption_, QFileInfo(lastFile).path(),
                     QString::fromStdString(filters_.empty() ? DialogFilters() : filters_));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // A board is chosen again where it was; another kind of file beside it.
  if (!lastFile.isEmpty() && filters_.empty()) dialog.selectFile(lastFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return NativeName(dialog.selectedFiles().front());
}

QString BoardSaveDialog::BoardFolder() const {
  const QString board = DisplayName(board_ ? board_() : std::string());
  return board.isEmpty() ? QString() : QFileInfo(board).path();
}

std::optional<std::string> FileSaveDialog::Execute(const std::string& suggested) {
  const QString name = QString::fromUtf8(suggested.data(), qsizetype(suggested.size()));
  // The files of the kind the suggested name is.
  const QString suffix = QFileInfo(name).suffix();
  QFileDialog dialog(parent_, QString(), BoardFolder(),
                     QStringLiteral("%1 (*.%2)").arg(suffix.toUpper(), suffix));
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(suffix);
  dialog.selectFile(name);
  // Asked again until the answer is a file that may be written, or none: a native dialog gives
  // no say before it closes.
  for (;;) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const std::string chosen = NativeName(dialog.selectedFiles().front());
    if (!IsOneOf(chosen, Untouchable())) return chosen;
    QMessageBox::warning(parent_, QStringLiteral("Zelmora"),
                         QStringLiteral("%1 cannot be written: %2. Choose another file.")
                             .arg(OnOneLine(DisplayName(chosen)), QLatin1String(kBoardOnScreen)));
  }
}

}  // namespace zelmora
