#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

// A board input cut as DriveBoardBytes cuts it; `hasMoves` is false where there is no second NUL.
struct BoardInput {
  std::string_view board, bottom, moves;
  bool hasMoves = false;
};
inline BoardInput SplitBoardInput(std::string_view all) {
  BoardInput in;
  const std::size_t nul = all.find('\0');
  in.board = nul == std::string_view::npos ? all : all.substr(0, nul);
  in.bottom = nul == std::string_view::npos ? all : all.substr(nul + 1);
  if (const std::size_t second = in.bottom.find('\0'); second != std::string_view::npos) {
    in.moves = in.bottom.substr(second + 1);
    in.bottom = in.bottom.substr(0, second);
    in.hasMoves = true;
  }
  return in;
}

// Arbitrary bytes read as a script: refused with "line N: reason" or understood as commands, in
// memory linear in the script. Anything else aborts.
void DriveScriptBytes(const std::uint8_t* data, std::size_t size);

}  // namespace zelmora
