#pragma once

#include <cstddef>
#include <cstdint>

namespace zelmora {

// Everything that reads a board file, run over arbitrary bytes: the bytes up to the first NUL
// are the board file, the rest its "jet.CON" (the same bytes when there is no NUL). Errors of
// the program's own are expected; anything else is a finding.
void DriveBoardBytes(const std::uint8_t* data, std::size_t size);

}  // namespace zelmora
