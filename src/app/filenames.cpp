/*
 * Carries file names between Qt's decoded text and the bytes the system calls take. Text from Qt
 * is turned back into bytes by looking at the disk, since decoding can lose bytes that no encoding
 * restores. The functions keep no state, so an answer that depends on the disk holds only for the
 * moment of the call.
 */
#include "app/filenames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "formats/formats.h"

namespace zelmora {

namespace {

// Uses lstat, so a link whose target is gone still counts: its name is in the folder, which is
// what NativeName asks.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& entry) {
  if (folder.empty()) return entry;
  return folder.back() == '/' ? folder + entry : folder + "/" + entry;
}

// The entry of `folder` whose name decodes to `part`; the first where several do.
std::optional<std::string> EntryNamed(const std::string& folder, const QString& part) {
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* e = ::readdir(d)) {
    if (QFile::decodeName(e->d_name) == part) {
      // Copied into a string before closedir, which ends the life of the entry readdir returned.
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

std::string NativeName(const QString& name) {
  const std::string encoded = QFile::encodeName(name).toStdString();
  if (Exists(encoded)) return encoded;
  // With "/a/b" the path goes "/", "/a", "/a/b"; a relative name starts from the empty path, which
  // EntryNamed reads as ".".
  std::string path = name.startsWith(QLatin1Char('/')) ? "/" : "";
  for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    std::string next = Join(path, QFile::encodeName(part).toStdString());
    if (!Exists(next)) {
      const std::optional<std::string> entry = EntryNamed(path, part);
      // Missing whichever way it is read: the open reports it by the name as given.
      if (!entry) return encoded;
      next = Join(path, *entry);
    }
    path = std::move(next);
  }
  return path;
}

QString DisplayName(const std::string& name) {
  return QFile::decodeName(QByteArray::fromStdString(name));
}

QString OnOneLine(QString text) {
  for (QChar& c : text)
    if (c.category() == QChar::Other_Control) c = QChar::ReplacementCharacter;
  return text;
}

std::optional<std::string> DroppedBoard(const QMimeData& data) {
  if (!data.hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data.urls();
  if (urls.size() != 1) return std::nullopt;
  const QUrl& url = urls.front();
  if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
    return std::nullopt;
  // The URL keeps the bytes of the name percent-encoded, also those that are not UTF-8.
  const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (path.isEmpty() || !OpensAsBoard(path.toStdString())) return std::nullopt;
  struct stat st {};
  // stat follows links, so a link to a folder is refused like the folder itself.
  if (::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode)) return std::nullopt;
  return path.toStdString();
}

}  // namespace zelmora
