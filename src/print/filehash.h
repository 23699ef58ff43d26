#pragma once

#include <string>

namespace zelmora {

// The SHA-256 of a file as it is on disk, in lower-case hex, read as it stands: what sha256sum
// says of it. Raises BoardError "File not found", "File access denied" or "Disk read error".
std::string FileSha256(const std::string& path);

}  // namespace zelmora
