#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "board/compare.h"
#include "board/progress.h"
#include "formats/brd/boardreader.h"
#include "formats/brd/parsedboard.h"
#include "formats/brd/sections.h"

namespace zelmora {

// The two ways the passes find records.

// Line by line from the reader's position: every line is compared, whatever its place in a
// record; a line that `matches` is taken for a record's first line (true, the reader after it).
// Otherwise the scan ends without a find at a line equal to `end` (when `end` is not empty) or
// at the end of the file.
template <typename Match>
bool ScanLines(BoardReader& r, std::string_view end, Match&& matches) {
  const ParsedBoard* parsed = r.parsed();
  if (const std::vector<std::uint32_t>* index =
          parsed && !r.AtEnd() ? parsed->LineStarts(r.offset()) : nullptr) {
    // From the file version's index of line starts: the same lines, without finding their ends.
    const std::vector<std::uint32_t>& starts = *index;
    auto at = std::lower_bound(starts.begin(), starts.end(), r.offset());
    if (at != starts.end() && *at == r.offset()) {
      for (std::size_t i = static_cast<std::size_t>(at - starts.begin()); i < starts.size(); ++i) {
        if ((i & kLinesAReport) == 0) ReportProgress(parsed->name(), starts[i], parsed->size());
        const std::string_view line = parsed->Line(starts, i);
        const bool match = matches(line);
        if (match || (!end.empty() && line == end)) {
          r.SeekTo(i + 1 < starts.size() ? starts[i + 1] : std::size_t(-1));
          return match;
        }
      }
      r.SeekTo(std::size_t(-1));
      return false;
    }
  }
  ReadReports report(r);
  while (!r.AtEnd()) {
    const std::string_view line = r.ReadLine();
    if (matches(line)) return true;
    if (!end.empty() && line == end) return false;
    report(r);
  }
  return false;
}

// Line by line through the part section (see ScanLines): each line that `matches` is taken for
// a part's name line and the box line after it is read; `found(nameLine, box)` returns false to
// stop. A name line equal to "2 2 2 2" ends the section after its box.
template <typename Match, typename Found>
void ForEachPartNamed(BoardReader& r, Match&& matches, Found&& found) {
  r.SkipToMarker(markers::kOutlineEnd);
  std::string_view name;
  const auto match = [&](std::string_view line) {
    if (!matches(line)) return false;
    name = line;
    return true;
  };
  while (ScanLines(r, markers::kPartsEnd, match)) {
    BoardBox box;
    r.ReadBox(box.x1, box.x2, box.y1, box.y2);
    if (!found(name, box) || name == markers::kPartsEnd) return;
  }
}

// Record by record: each section as the passes and searches take it. From a fresh reader with
// the file version's parsed form the values come from that form, with the same error at the
// same place; otherwise they are read from the bytes by the section's reader
// (sections.h). A visit returns false to stop early; what reading would have raised after
// that is not raised. Runs are never empty.

namespace detail {

inline PinRecord RecordOf(const ParsedBoard& board, const ParsedPin& q) {
  return {board.Text(q.name, q.nameLength), q.x, q.y, board.Text(q.net, q.netLength)};
}

// After the last parsed pin record visited: the error the reading raised, and the reader where
// the section ends.
inline void EndPins(BoardReader& r, const ParsedPins& pins) {
  if (pins.failure.failed) r.FailNumberAt(pins.failure.offset);
  r.SeekTo(pins.end);
}

// A net's records lie far apart among the others: each is asked for some visits before it is
// read, as the hardware does not foresee such steps.
inline void PrefetchAhead(const ParsedPins& pins, std::span<const std::uint32_t> records,
                          std::size_t j) {
  constexpr std::size_t kAhead = 16;
  if (j + kAhead < records.size()) __builtin_prefetch(&pins.records[records[j + kAhead]]);
}

// A kept run served whole, then the error its reading raised.
template <typename T, typename Run>
void ServeRun(BoardReader& r, std::span<const T> items, const SectionFailure& failure, Run&& run) {
  if (!items.empty() && !run(items)) return;
  if (failure.failed) r.FailNumberAt(failure.offset);
}

}  // namespace detail

// The outline: line 2's point to `first`, then the points after it up to (1, 1) in runs.
template <typename First, typename Run>
void ForEachOutlineRun(BoardReader& r, First&& first, Run&& run) {
  if (const ParsedBoard* parsed = r.parsed(); parsed && r.offset() == 0 && parsed->Outline().kept) {
    const ParsedOutline& o = parsed->Outline();
    if (!o.hasFirst) r.FailNumberAt(o.failure.offset);
    first(o.first);
    return detail::ServeRun(r, std::span<const BoardPoint>(o.rest), o.failure, run);
  }
  detail::InRuns<BoardPoint>([&](auto&& add) { ReadOutlineSection(r, first, add); }, run);
}

// The part boxes, in runs.
template <typename Run>
void ForEachPartBoxRun(BoardReader& r, Run&& run) {
  if (const ParsedBoard* parsed = r.parsed();
      parsed && r.offset() == 0 && parsed->PartBoxes().kept) {
    const BoardBoxes& parts = parsed->PartBoxes();
    return detail::ServeRun(r, std::span<const BoardBox>(parts.boxes), parts.failure, run);
  }
  detail::InRuns<BoardBox>(
      [&](auto&& add) {
        ReadPartSection(r, [&](std::string_view, const BoardBox& b) { return add(b); });
      },
      run);
}

// The pads' centres, in runs.
template <typename Run>
void ForEachPadRun(BoardReader& r, Run&& run) {
  if (const ParsedBoard* parsed = r.parsed(); parsed && r.offset() == 0 && parsed->Pads().kept) {
    const ParsedPads& pads = parsed->Pads();
    return detail::ServeRun(r, std::span<const BoardPoint>(pads.centres), pads.failure, run);
  }
  detail::InRuns<BoardPoint>([&](auto&& add) { ReadPadSection(r, add); }, run);
}

// The pin records, one a visit, the reader left where reading would leave it.
template <typename Visit>
void ForEachPinRecord(BoardReader& r, Visit&& visit) {
  if (const ParsedBoard* parsed = r.parsed(); parsed && r.offset() == 0 && parsed->Pins().kept) {
    const ParsedPins& pins = parsed->Pins();
    for (std::size_t k = 0; k < pins.records.blocks(); ++k) {
      const std::span<const ParsedPin> block = pins.records.block(k);
      if (k > 0) ReportProgress(parsed->name(), block[0].name, parsed->size());
      for (std::size_t j = 0; j < block.size(); ++j) {
        if (!visit(detail::RecordOf(*parsed, block[j])))
          return r.SeekTo(pins.After(k * pins.records.kBlock + j));
      }
    }
    return detail::EndPins(r, pins);
  }
  ReadPinSection(r, visit);
}

// The pin records in runs, as ForEachPinRecord visits them: from the parsed form a block's records
// are made a run at a time, with no visit a record.
template <typename Run>
void ForEachPinRun(BoardReader& r, Run&& run) {
  if (const ParsedBoard* parsed = r.parsed(); parsed && r.offset() == 0 && parsed->Pins().kept) {
    const ParsedPins& pins = parsed->Pins();
    constexpr std::size_t kRun = 256;
    PinRecord records[kRun];
    for (std::size_t k = 0; k < pins.records.blocks(); ++k) {
      const std::span<const ParsedPin> block = pins.records.block(k);
      if (k > 0) ReportProgress(parsed->name(), block[0].name, parsed->size());
      for (std::size_t j = 0; j < block.size(); j += kRun) {
        const std::size_t n = std::min(kRun, block.size() - j);
        for (std::size_t i = 0; i < n; ++i) records[i] = detail::RecordOf(*parsed, block[j + i]);
        if (!run(std::span<const PinRecord>(records, n)))
          return r.SeekTo(pins.After(k * pins.records.kBlock + j + n - 1));
      }
    }
    return detail::EndPins(r, pins);
  }
  detail::InRuns<PinRecord>([&](auto&& add) { ReadPinSection(r, add); }, run);
}

// The pin records whose net line equals `net` without regard to ASCII case, visited as
// ForEachPinRecord would visit them with the others passed over: the same order, error and
// reader position. From a fresh reader they come from the file version's index by net.
template <typename Visit>
void ForEachPinOnNet(BoardReader& r, std::string_view net, Visit&& visit) {
  const ParsedBoard* parsed = r.parsed();
  if (const NetIndex* index = parsed && r.offset() == 0 ? parsed->PinNets() : nullptr) {
    const ParsedPins& pins = parsed->Pins();
    if (const std::uint32_t g = index->Find(net); g != NetIndex::kNone) {
      const std::span<const std::uint32_t> records = index->Records(g);
      for (std::size_t j = 0; j < records.size(); ++j) {
        detail::PrefetchAhead(pins, records, j);
        const std::uint32_t i = records[j];
        if (!visit(detail::RecordOf(*parsed, pins.records[i]))) return r.SeekTo(pins.After(i));
      }
    }
    return detail::EndPins(r, pins);
  }
  ForEachPinRecord(r, [&](const PinRecord& p) { return !EqualsNoCase(p.net, net) || visit(p); });
}

// The pin records whose net line equals `net` without regard to ASCII case, as ForEachPinOnNet
// visits them, each as `visit(name, x, y)`: from the file version's joined names of the net
// where it keeps them (ParsedBoard::NamesOnNet), and then `joined(text)` is called once, before
// the visits, with every name of the net joined by single blanks, and each visit's name is a
// view of that text. Otherwise `joined` is not called and the names are views of the bytes.
template <typename Joined, typename Visit>
void ForEachPinOnNetJoined(BoardReader& r, std::string_view net, Joined&& joined, Visit&& visit) {
  const ParsedBoard* parsed = r.parsed();
  if (const NetIndex* index = parsed && r.offset() == 0 ? parsed->PinNets() : nullptr) {
    const std::uint32_t g = index->Find(net);
    if (const ParsedBoard::JoinedNames* names =
            g != NetIndex::kNone ? parsed->NamesOnNet(g) : nullptr) {
      const ParsedPins& pins = parsed->Pins();
      joined(std::string_view(names->text));
      for (std::size_t j = 0; j < names->points.size(); ++j) {
        const BoardPoint& p = names->points[j];
        if (!visit(names->Name(j), p.x, p.y)) return r.SeekTo(pins.After(index->Records(g)[j]));
      }
      return detail::EndPins(r, pins);
    }
  }
  ForEachPinOnNet(r, net, [&](const PinRecord& p) { return visit(p.name, p.x, p.y); });
}

}  // namespace zelmora
