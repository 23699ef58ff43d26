#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

#include "board/boarderror.h"
#include "board/boardsource.h"
#include "board/progress.h"
#include "formats/brd/boardreader.h"

namespace zelmora {

// The sections of a board file as the record-by-record readers read them from the bytes: the
// one place where each section's grammar is written. The parsed form of a file version is built
// by these readers (parsedboard.h); the board's sources take the sections through scans.h,
// which serves the same values from that form where it can. Texts are valid until the visit
// returns.

// Record by record, one visit a record; a visit returns false to stop.

// The outline: the header line, line 2's point to `first` (read even where it is missing, as
// (0, 0) at the end of the file), then to `visit` the points after it up to, not including,
// (1, 1) or the end of the file.
template <typename First, typename Visit>
void ReadOutlineSection(BoardReader& r, First&& first, Visit&& visit) {
  r.ReadLine();
  BoardPoint p;
  r.ReadPoint(p.x, p.y);
  first(p);
  ReadReports report(r);
  while (r.ReadPoint(p.x, p.y) && !(p.x == 1 && p.y == 1)) {
    if (!visit(p)) return;
    report(r);
  }
}

// The parts: after "1 1 1 1", two lines a record, a name line and a box line, until a name line
// equals "2 2 2 2" or the file ends; `visit(name, box)`.
template <typename Visit>
void ReadPartSection(BoardReader& r, Visit&& visit) {
  r.SkipToMarker(markers::kOutlineEnd);
  ReadReports report(r);
  while (!r.AtEnd()) {
    const std::string_view name = r.ReadLine();
    if (name == markers::kPartsEnd) return;
    BoardBox b;
    r.ReadBox(b.x1, b.x2, b.y1, b.y2);
    if (!visit(name, b)) return;
    report(r);
  }
}

// The pads: after "2 2 2 2", one point a line up to, not including, (3, 3) or the end of the
// file.
template <typename Visit>
void ReadPadSection(BoardReader& r, Visit&& visit) {
  r.SkipToMarker(markers::kPartsEnd);
  ReadReports report(r);
  BoardPoint p;
  while (r.ReadPoint(p.x, p.y) && !(p.x == 3 && p.y == 3)) {
    if (!visit(p)) return;
    report(r);
  }
}

// Lines 2 to 4 of a pin record, after its name line: the point and the net into `p`; the fourth
// line, which only the component pin search shows, is returned.
inline std::string_view ReadPinRest(BoardReader& r, PinRecord& p) {
  r.ReadPoint(p.x, p.y);
  p.net = r.ReadLine();
  return r.ReadLine();
}

// How a pin record lay in the bytes: `usual` where it was four lines of the usual shape, its
// name, point, net and fourth line one after the other; the fourth line.
struct PinRecordLines {
  bool usual = false;
  std::string_view fourth;
};

// The pin record at `r` into `p`; false, with its line read, where the first line is the
// section's end "4 4 4 4".
inline bool ReadPinRecord(BoardReader& r, PinRecord& p, PinRecordLines& lines) {
  lines.usual = r.ReadUsualPointRecord(markers::kPinsEnd, p.name, p.x, p.y, p.net, lines.fourth);
  if (lines.usual) return true;
  p.name = r.ReadLine();
  if (p.name == markers::kPinsEnd) return false;
  lines.fourth = ReadPinRest(r, p);
  return true;
}
inline bool ReadPinRecord(BoardReader& r, PinRecord& p) {
  PinRecordLines lines;
  return ReadPinRecord(r, p, lines);
}

// The pins: after "3 3 3 3", four lines a record until a first line equals "4 4 4 4" or the
// file ends. A visit may take the record's PinRecordLines too.
template <typename Visit>
void ReadPinSection(BoardReader& r, Visit&& visit) {
  r.SkipToMarker(markers::kPadsEnd);
  ReadReports report(r);
  while (!r.AtEnd()) {
    PinRecord p;
    PinRecordLines lines;
    if (!ReadPinRecord(r, p, lines)) return;
    if constexpr (std::is_invocable_v<Visit&, const PinRecord&, const PinRecordLines&>) {
      if (!visit(p, lines)) return;
    } else {
      if (!visit(p)) return;
    }
    report(r);
  }
}

// A nail record after its first line: the point line (its two number tokens as written), the net
// and the label.
inline void ReadNailRecordRest(BoardReader& r, NailRecord& n) {
  n.x = r.ReadNumberToken();
  n.y = r.ReadNumberToken();
  r.SkipRestOfLine();
  n.net = r.ReadLine();
  n.label = r.ReadLine();
}

// The nails record by record: after "4 4 4 4", four lines a record until a first line equals
// "5 5 5 5" or the file ends. With `toEnd` (the bottom file, whose section runs on to its end)
// a first line "5 5 5 5" is passed over, as the nail search passes over it, and the records
// after it are read too. `visit` returns false to stop.
template <typename Visit>
void ReadNailSection(BoardReader& r, bool toEnd, Visit&& visit) {
  r.SkipToMarker(markers::kPinsEnd);
  ReadReports report(r);
  while (!r.AtEnd()) {
    report(r);
    NailRecord n;
    n.nail = r.ReadLine();
    if (n.nail == markers::kNailsEnd) {
      if (toEnd) continue;
      return;
    }
    ReadNailRecordRest(r, n);
    if (!visit(n)) return;
  }
}

namespace detail {

// What `read` hands to the `add` it is given, to `visit` a run at a time, so that a pass maps
// and draws many at once; either returns false to stop. Where reading raises, the items before
// it are handed on first, as a reader that draws as it reads would have drawn them, and the
// error is raised only if `visit` goes on: reading would have stopped before it.
template <typename T, typename Read, typename Visit>
void InRuns(Read&& read, Visit&& visit) {
  // About 16 KB a run, at most 512 items: the run stays in the nearest cache while it is filled
  // and handed on.
  constexpr std::size_t kRun = std::clamp<std::size_t>(16384 / sizeof(T), 64, 512);
  T run[kRun];
  std::size_t n = 0;
  bool going = true;
  const auto flush = [&] {
    if (n > 0) going = visit(std::span<const T>(run, n));
    n = 0;
    return going;
  };
  try {
    read([&](const T& item) {
      run[n++] = item;
      return n < kRun || flush();
    });
  } catch (const BoardError&) {
    if (flush()) throw;
    return;
  }
  flush();
}

}  // namespace detail

}  // namespace zelmora
