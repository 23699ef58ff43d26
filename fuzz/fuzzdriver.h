#pragma once

#include <cstddef>
#include <cstdint>

namespace zelmora {

// The application the bitmaps' texts need for their fonts: made once, on the offscreen platform
// unless another is asked for, and kept for the life of the process.
void StartPictureFonts();

// Everything that reads a board file, run over arbitrary bytes: the bytes up to the first NUL
// are the board file, up to the second its "jet.CON" (the same bytes when there is no NUL), and
// after the second the moves of the view (a fixed tour of the view's extremes when there is none
// and no moves after an empty one). Every pass is drawn on recordings and on bitmaps, each bitmap
// three times: with the fast paths, with them always front to back, and shape by shape; pictures
// that differ abort. Errors of the program's own are expected; anything else is a finding.
void DriveBoardBytes(const std::uint8_t* data, std::size_t size);

// Arbitrary bytes read as a script: refused with "line N: reason" or understood as commands, in
// memory linear in the script. Anything else aborts.
void DriveScriptBytes(const std::uint8_t* data, std::size_t size);

}  // namespace zelmora
