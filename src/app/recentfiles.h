#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zelmora {

// Where the boards opened last are kept between runs. The viewer keeps them in the user's
// settings; a scripted session and the tests keep none, so that their runs repeat exactly.
class RecentStore {
 public:
  virtual ~RecentStore() = default;
  // The file names as their bytes, the last opened first.
  virtual std::vector<std::string> Load() = 0;
  virtual void Save(const std::vector<std::string>& files) = 0;
};

// The user's settings, where the platform keeps an application's (on Linux
// $XDG_CONFIG_HOME/Zelmora/Zelmora.conf, by default ~/.config/Zelmora/Zelmora.conf).
std::unique_ptr<RecentStore> UserSettingsStore();

// The list the "Open Recent" menu shows: at most this many, each once.
inline constexpr std::size_t kMostRecent = 10;
// `opened` put first, as an absolute name, and any earlier mention of it dropped.
std::vector<std::string> WithOpened(std::vector<std::string> files, const std::string& opened);

}  // namespace zelmora
