#pragma once

#include <cstddef>
#include <exception>
#include <span>
#include <string_view>

#include "board/boarderror.h"
#include "board/boardreader.h"

namespace zelmora {

// The sections of a board file as the record-by-record readers read them from the bytes: the
// one place where each section's grammar is written. The parsed form of a file version is built
// by these readers (board/parsedboard.h); the passes and searches take the sections through
// board/scans.h, which serves the same values from that form where it can.

struct BoardPoint {
  double x = 0, y = 0;
};

// A box line: the part's left and right x, lower and upper y.
struct ParsedBox {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// A pin record as the record-by-record readers see it. The texts are valid until the visit
// returns.
struct PinRecord {
  std::string_view name;  // with its leading blank
  double x = 0, y = 0;
  std::string_view net;
};

namespace detail {

// Reads items with `read` (false: no more) and hands them to `visit` a run at a time, so that a
// pass maps and draws many at once; `visit` returns false to stop. Where a read raises, the
// items before it are handed on first, as a reader that draws as it reads would have drawn
// them, and the error is raised only if `visit` goes on: reading would have stopped before it.
template <typename T, typename Read, typename Visit>
void ReadRuns(Read&& read, Visit&& visit) {
  constexpr std::size_t kRun = 512;
  T run[kRun];
  for (bool more = true; more;) {
    std::size_t n = 0;
    std::exception_ptr error;
    try {
      while (n < kRun && (more = read(run[n]))) ++n;
    } catch (const BoardError&) {
      error = std::current_exception();
    }
    if (n > 0 && !visit(std::span<const T>(run, n))) return;
    if (error) std::rethrow_exception(error);
  }
}

}  // namespace detail

// The outline: the header line, line 2's point (read even where it is missing, as (0, 0) at the
// end of the file) to `first`, then the points after it up to, not including, (1, 1) or the end
// of the file, in runs to `run`.
template <typename First, typename Run>
void ReadOutlineSection(BoardReader& r, First&& first, Run&& run) {
  r.ReadLine();
  BoardPoint p;
  r.ReadPoint(p.x, p.y);
  first(p);
  detail::ReadRuns<BoardPoint>(
      [&](BoardPoint& q) { return r.ReadPoint(q.x, q.y) && !(q.x == 1 && q.y == 1); }, run);
}

// The part boxes: after "1 1 1 1", two lines a record (a name line, a box line) until a name
// line equals "2 2 2 2" or the file ends.
template <typename Run>
void ReadPartSection(BoardReader& r, Run&& run) {
  r.SkipToMarker(markers::kOutlineEnd);
  detail::ReadRuns<ParsedBox>(
      [&](ParsedBox& b) {
        if (r.AtEnd() || r.ReadLine() == markers::kPartsEnd) return false;
        r.ReadBox(b.x1, b.x2, b.y1, b.y2);
        return true;
      },
      run);
}

// The pads: after "2 2 2 2", one point a line up to, not including, (3, 3) or the end of the
// file.
template <typename Run>
void ReadPadSection(BoardReader& r, Run&& run) {
  r.SkipToMarker(markers::kPartsEnd);
  detail::ReadRuns<BoardPoint>(
      [&](BoardPoint& p) { return r.ReadPoint(p.x, p.y) && !(p.x == 3 && p.y == 3); }, run);
}

// The pins: after "3 3 3 3", four lines a record until a first line equals "4 4 4 4" or the
// file ends. `visit` returns false to stop.
template <typename Visit>
void ReadPinSection(BoardReader& r, Visit&& visit) {
  r.SkipToMarker(markers::kPadsEnd);
  while (!r.AtEnd()) {
    PinRecord p;
    p.name = r.ReadLine();
    if (p.name == markers::kPinsEnd) return;
    r.ReadPoint(p.x, p.y);
    p.net = r.ReadLine();
    r.ReadLine();
    if (!visit(p)) return;
  }
}

}  // namespace zelmora
