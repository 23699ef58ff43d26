#pragma once

#include <string>

#include "board/boardreader.h"

namespace zelmora {

// The SHA-256 of a file as it is on disk, in lower-case hex. The bytes kept of it serve where
// they are all of the file (the reading rules dropped nothing from them); else it is read.
// Raises BoardError "File not found", "File access denied" or "Disk read error".
std::string FileSha256(const std::string& path, const FileBytes* kept);

}  // namespace zelmora
