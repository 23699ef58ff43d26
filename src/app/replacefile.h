#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelmora {

// The one way the program writes a file (a shot, an export): the bytes become the whole of the
// file named by the bytes `path`, the old contents kept until the new ones are all written. They
// go to a file beside it that then takes its place, so a write that fails (a full disk) leaves
// the file as it was. The file keeps its permissions, and a link still leads to it. A device, a
// pipe or anything else that is not a regular file is written as it stands, never replaced: a
// pipe no program reads from is refused rather than waited on.
//
// No file of `untouchable` (the files of the board on screen) is ever written: they are compared
// as files, by device and inode, so that a link, a name with "..", or a hard link to one of them
// is refused as the name itself is.
//
// Why not, where it fails: "Invalid filename" for a name with a NUL, kBoardOnScreen for a file of
// `untouchable`, else the system's reason ("No space left on device", "Permission denied").

// Where the bytes come from: `put` takes each piece in order, so that a large file is written as
// it is made instead of being held whole first.
using Put = std::function<void(std::string_view piece)>;
using Produce = std::function<void(const Put& put)>;

std::optional<std::string> ReplaceFile(const std::string& path, const Produce& produce,
                                       std::span<const std::string> untouchable = {});
std::optional<std::string> ReplaceFile(const std::string& path, std::string_view bytes,
                                       std::span<const std::string> untouchable = {});

inline constexpr const char* kBoardOnScreen = "it is a file of the board on screen";

// Whether `path` leads to one of the files of `files` (as files, not names).
bool IsOneOf(const std::string& path, std::span<const std::string> files);

}  // namespace zelmora
