/*
 * Asks for a folder in a loop until the user cancels or names one that can take both files of the
 * pair. Each round turns the choice into bytes, looks for the two files there, and then refuses,
 * asks about replacing, or returns the folder. Nothing is written here.
 */
#include "app/foldersavedialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <filesystem>
#include <system_error>

#include "app/filenames.h"
#include "app/replacefile.h"
#include "formats/formats.h"

namespace zelmora {

std::optional<std::string> FolderSaveDialog::Execute(const std::string& suggested) {
  QFileDialog dialog(parent_, QStringLiteral("Save as board pair"), BoardFolder());
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  for (;;) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const std::string folder = NativeName(dialog.selectedFiles().front());
    const std::vector<std::string> files{folder + "/" + suggested,
                                         folder + "/" + PairBottomFileName()};
    const std::vector<std::string> board = Untouchable();
    QStringList there;
    bool refused = false;
    for (const std::string& f : files) {
      std::error_code error;
      if (!std::filesystem::exists(f, error)) continue;
      there << OnOneLine(QFileInfo(DisplayName(f)).fileName());
      // One hit is enough to refuse the folder, and the refusal comes before the question, so that
      // a file found among the board's own is not offered for replacing.
      refused = refused || IsOneOf(f, board);
    }
    if (refused) {
      QMessageBox::warning(
          parent_, QStringLiteral("Zelmora"),
          QStringLiteral("%1 cannot be written: %2. Choose another folder.")
              .arg(there.join(QStringLiteral(", ")), QLatin1String(kBoardOnScreen)));
      continue;
    }
    // With neither file there the question is skipped; any answer but Yes shows the folder dialog
    // again.
    if (there.isEmpty() ||
        QMessageBox::question(parent_, QStringLiteral("Zelmora"),
                              QStringLiteral("%1 already holds %2. Replace them?")
                                  .arg(OnOneLine(DisplayName(folder)),
                                       there.join(QStringLiteral(" and ")))) == QMessageBox::Yes)
      return folder;
  }
}

}  // namespace zelmora
