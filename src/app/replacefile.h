#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelmora {

// Makes `bytes` the whole of the file named by the bytes `path`, keeping the old contents until
// the new ones are all written: they go to a file beside it that then takes its place, so a
// write that fails (a full disk) leaves the file as it was. The file keeps its permissions, and
// a link still leads to it. A device or other file that is not a regular one is written as it
// stands. Why not, where it fails: "Invalid filename" for a name with a NUL, else the system's
// reason.
std::optional<std::string> ReplaceFile(const std::string& path, std::string_view bytes);

}  // namespace zelmora
