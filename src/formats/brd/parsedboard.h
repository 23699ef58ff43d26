#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/bigmemory.h"
#include "board/blocklist.h"
#include "board/netindex.h"
#include "formats/brd/sections.h"

namespace zelmora {

// What the passes read from one version of a board file, parsed once, section by section on
// first use, by the readers a pass uses on the bytes (sections.h): each section holds
// exactly the values that pass would read, in order, and where its reading would raise "Invalid
// numeric input" (the byte offset the reader stood at), so that a pass served from here draws
// the same shapes and fails at the same record. Only for bytes without a CR inside a line, so
// that every text is a view of the bytes.
//
// All the forms of one version together hold no more than its bytes and kAlwaysKeptBytes, also
// while they are made: a file of millions of short lines ("2 -2", empty lines, minimal records)
// would otherwise cost several times its bytes again. A form that does not fit in the room left
// is let go as soon as it outgrows it, and the passes read that section's bytes, as without a
// parsed form.
inline constexpr std::size_t kAlwaysKeptBytes = std::size_t(32) << 20;

// The room the kept forms of one file version share.
class FormRoom {
 public:
  explicit FormRoom(std::size_t bytes) : limit_(bytes + kAlwaysKeptBytes) {}
  // False, taking nothing, where `n` bytes do not fit.
  bool Take(std::size_t n) {
    if (n > limit_ - used_) return false;
    used_ += n;
    return true;
  }
  void GiveBack(std::size_t n) { used_ -= n; }
  std::size_t used() const { return used_; }
  std::size_t left() const { return limit_ - used_; }

 private:
  std::size_t limit_;
  std::size_t used_ = 0;
};

// Where a section's reading stopped on a number that does not convert.
struct SectionFailure {
  bool failed = false;
  std::size_t offset = 0;
};

// The outline as the fit and the outline pass read it: line 2's point (read unconditionally)
// and the points after it up to, not including, (1, 1).

// The lists of a section's records, in memory from the system once they are large.
template <typename T>
using RecordList = std::vector<T, BigAllocator<T>>;

struct ParsedOutline {
  bool kept = true;       // false: too big to keep; read the bytes
  bool hasFirst = false;  // false: the first point's reading failed
  BoardPoint first;
  RecordList<BoardPoint> rest;
  SectionFailure failure;
};

struct BoardBoxes {
  bool kept = true;  // false: too big to keep; read the bytes
  RecordList<BoardBox> boxes;
  SectionFailure failure;
};

struct ParsedPads {
  bool kept = true;                // false: too big to keep; read the bytes
  RecordList<BoardPoint> centres;  // up to, not including, (3, 3)
  SectionFailure failure;
};

// A pin record with its texts as offsets into the bytes (half the size of two views). No
// initialisers: the lists of a million records are not cleared before they are written.
struct ParsedPin {
  std::uint32_t name, nameLength, net, netLength;
  double x, y;
};
struct ParsedPins {
  bool kept = true;  // false: too big to keep; read the bytes
  BlockList<ParsedPin> records;
  SectionFailure failure;
  // Where the reading stands after the last record, and after the section.
  std::size_t afterLast = 0, end = 0;
  // Where it stands after record i.
  std::size_t After(std::size_t i) const {
    return i + 1 < records.size() ? records[i + 1].name : afterLast;
  }
};

// How board files are read into a file store: Ctrl-Z ends a file, a CR before a line end (or
// only CRs before it) is dropped, and each version gets its BoardForm with its parsed form.
FileReading BoardFileReading();

class ParsedBoard {
 public:
  // `bytes` are normalised and hold no CR; they outlive this.
  // `name` names the file in progress reports.
  explicit ParsedBoard(std::string_view bytes, std::string name = {})
      : bytes_(bytes), name_(std::move(name)) {}
  ParsedBoard(const ParsedBoard&) = delete;
  ParsedBoard& operator=(const ParsedBoard&) = delete;

  const ParsedOutline& Outline() const;
  const BoardBoxes& PartBoxes() const;
  const ParsedPads& Pads() const;
  // The same, held apart from this form: they live on with what holds them.
  std::shared_ptr<const BoardBoxes> PartBoxesHeld() const;
  std::shared_ptr<const ParsedPads> PadsHeld() const;
  const ParsedPins& Pins() const;
  // The pin records by net (ASCII case folded), made with Pins() as they are read; null where
  // the pins or the index are not kept.
  const NetIndex* PinNets() const;

  // The offset of every line's first byte from `from` on (itself the first), in order, for the
  // line-by-line scans. It may begin before `from`: it is kept from the earliest offset asked
  // for, so that scans after a late marker index only the lines they can read. Null where the
  // index is not kept: once one did not fit, none is made again for this version.
  const std::vector<std::uint32_t>* LineStarts(std::size_t from) const;
  // Line i of LineStarts(), without its line end.
  std::string_view Line(const std::vector<std::uint32_t>& starts, std::size_t i) const {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : lastLineEnd_;
    return bytes_.substr(starts[i], end - starts[i]);
  }

  // A line scan's outcome kept for this version, so that a redraw finds again what a search found
  // without scanning: whether a line equal to `line` was found by the scan `scan` names (the
  // caller's own), and where the reader stood after it. The last few kept.
  struct LineFind {
    int scan = 0;
    std::string line;
    bool found = false;
    std::size_t after = 0;
  };
  const LineFind* FoundLine(int scan, std::string_view line) const {
    for (const LineFind& f : lineFinds_)
      if (f.scan == scan && f.line == line) return &f;
    return nullptr;
  }
  void KeepFoundLine(LineFind find) const {
    if (lineFinds_.size() == kKeptLineFinds) lineFinds_.erase(lineFinds_.begin());
    lineFinds_.push_back(std::move(find));
  }

  // The pin names of one group of PinNets(), in order, joined by single blanks, with where each
  // begins, and the records' points: a redraw that marks a net's pins reads them from here in
  // order instead of from far apart among the records and the bytes (a record and a name a page
  // apart on a large net). Kept for the last few groups asked for, in the shared room; null
  // where they do not fit. Valid until the next call.
  struct JoinedNames {
    std::uint32_t group = 0;
    std::string text;
    std::vector<std::uint32_t> starts;  // name j from starts[j]; one more, text.size() + 1
    std::vector<BoardPoint> points;     // record j's
    std::size_t roomBytes = 0;          // what it takes of the shared room
    std::string_view Name(std::size_t j) const {
      return std::string_view(text).substr(starts[j], starts[j + 1] - 1 - starts[j]);
    }
  };
  const JoinedNames* NamesOnNet(std::uint32_t group) const;

  // Where the first line from the top that equals markers::kAll[k] ends ("1 1 1 1" ...
  // "5 5 5 5"), found the first time it is asked for; kNoMarker where there is none. Once the
  // pins are parsed, "4 4 4 4" is searched for only before their section and after their parse.
  static constexpr std::size_t kNoMarker = static_cast<std::size_t>(-1);
  std::size_t MarkerEnd(int k) const;

  std::string_view Text(std::uint32_t offset, std::uint32_t length) const {
    return bytes_.substr(offset, length);
  }
  // A parsed form needs offsets of 32 bits.
  static constexpr std::size_t kMaxBytes = 0xffffffffu;
  const std::string& name() const { return name_; }
  std::size_t size() const { return bytes_.size(); }
  // What the kept forms hold, in bytes.
  std::size_t KeptBytes() const { return room_.used(); }

 private:
  std::string_view bytes_;
  std::string name_;
  // The lines from marker `from`'s end to marker `to`'s (or to the end of the bytes): the most
  // records of a line or more a section can hold in the usual case, for its list to be made
  // that large at once.
  std::size_t LinesBetweenMarkers(int from, int to) const;

  mutable FormRoom room_{bytes_.size()};
  mutable std::array<std::optional<std::size_t>, 5> markerEnds_;
  mutable std::optional<ParsedOutline> outline_;
  mutable std::shared_ptr<const BoardBoxes> boxes_;
  mutable std::shared_ptr<const ParsedPads> pads_;
  mutable std::optional<ParsedPins> pins_;
  mutable std::optional<NetIndex> pinNets_;
  // The lines from pinsFrom_ (the pins' section) to pinsChecked_ were compared with "4 4 4 4"
  // as the pins were parsed: the first equal one ends at pinsMarker_ (kNoMarker for none).
  mutable std::size_t pinsFrom_ = kNoMarker, pinsChecked_ = 0, pinsMarker_ = kNoMarker;
  mutable std::optional<std::vector<std::uint32_t>> lineStarts_;
  mutable std::size_t lineStartsFrom_ = 0;
  mutable bool lineStartsTooBig_ = false;
  mutable std::size_t lastLineEnd_ = 0;
  static constexpr std::size_t kKeptLineFinds = 16;  // three nails a side, with room to spare
  mutable std::vector<LineFind> lineFinds_;
  static constexpr std::size_t kKeptJoinedNames = 8;  // three nails a side, a net, a query
  mutable std::vector<std::unique_ptr<JoinedNames>> joinedNames_;
};

}  // namespace zelmora
