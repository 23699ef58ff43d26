#include "app/errorbox.h"

#include <QFile>
#include <QMessageBox>

namespace zelmora {

void ErrorBox::Show(const std::string& text, const std::string& file) {
  if (printer_) {
    printer_("error " + text);
    return;
  }
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Zelmora"),
                  QString::fromLatin1(text.data(), qsizetype(text.size())), QMessageBox::Ok,
                  parent_);
  // File names are the file system's bytes, not Latin-1 like the board files' texts.
  if (!file.empty()) box.setInformativeText(QFile::decodeName(QByteArray::fromStdString(file)));
  box.exec();
}

}  // namespace zelmora
