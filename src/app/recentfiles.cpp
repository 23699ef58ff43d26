/*
 * Keeps the names of the boards opened last as byte strings in the user's settings, and works out
 * the next list when a board is opened. WithOpened only computes that list; storing it takes a
 * separate Save.
 */
#include "app/recentfiles.h"

#include <QByteArray>
#include <QSettings>
#include <QVariant>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zelmora {

namespace {

constexpr const char* kKey = "recentFiles";

// File names are bytes: kept as such, not as text that could lose them.
class SettingsStore final : public RecentStore {
 public:
  std::vector<std::string> Load() override {
    std::vector<std::string> files;
    for (const QVariant& v : settings_.value(kKey).toList()) {
      const QByteArray name = v.toByteArray();
      // A stored list longer than kMostRecent is cut to its first entries, and empty ones are not
      // counted.
      if (!name.isEmpty() && files.size() < kMostRecent) files.emplace_back(name.toStdString());
    }
    return files;
  }
  void Save(const std::vector<std::string>& files) override {
    QVariantList list;
    for (const std::string& f : files) list << QByteArray::fromStdString(f);
    settings_.setValue(kKey, list);
    settings_.sync();
  }

 private:
  QSettings settings_{QSettings::NativeFormat, QSettings::UserScope, "Zelmora", "Zelmora"};
};

}  // namespace

std::unique_ptr<RecentStore> UserSettingsStore() {
  return std::make_unique<SettingsStore>();
}

std::vector<std::string> WithOpened(std::vector<std::string> files, const std::string& opened) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(opened, error);
  // Compared after normalising: in /a, both b/../c and c become /a/c, so one entry remains. Links
  // are not resolved.
  const std::string name = error ? opened : path.lexically_normal().string();
  files.erase(std::remove(files.begin(), files.end(), name), files.end());
  files.insert(files.begin(), name);
  if (files.size() > kMostRecent) files.resize(kMostRecent);
  return files;
}

}  // namespace zelmora
