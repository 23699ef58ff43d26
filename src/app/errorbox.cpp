#include "app/errorbox.h"

#include <QMessageBox>

#include "app/filenames.h"

namespace zelmora {

namespace {

// Digits in groups of three, whatever the desktop's locale: the reader counts lines, not money.
QString Grouped(std::uint64_t n) {
  QString digits = QString::number(n);
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
  return digits;
}

}  // namespace

QString ErrorBox::Place(const std::string& file, std::uint64_t line) {
  if (file.empty()) return {};
  // File names are the file system's bytes, not Latin-1 like the board files' texts.
  QString place = DisplayName(file);
  if (line != 0) place += QStringLiteral(", line ") + Grouped(line);
  return place;
}

void ErrorBox::Show(const std::string& text, const std::string& file, std::uint64_t line) {
  if (printer_) {
    printer_("error " + text);
    return;
  }
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Zelmora"),
                  QString::fromLatin1(text.data(), qsizetype(text.size())), QMessageBox::Ok,
                  parent_);
  // The informative text, not the details behind a button: the place is read at once.
  box.setInformativeText(Place(file, line));
  box.exec();
}

}  // namespace zelmora
