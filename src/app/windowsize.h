#pragma once

namespace zelmora {

// The largest side of a screen (--screen) or a window (a script's resize): larger ones would make
// the window's pictures cost gigabytes for nothing.
inline constexpr int kMaxScreenSide = 16384;

}  // namespace zelmora
