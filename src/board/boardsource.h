#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/boarderror.h"
#include "board/functionref.h"
#include "board/netindex.h"
#include "board/textlist.h"
#include "board/viewstate.h"

namespace zelmora {

// The door between a board's files and the passes and searches: what they ask of one side of a
// board, whatever format its files are in. A format answers each question from the side as its
// file holds it now, with the values, the errors (at the same records, naming the same file and
// line) and the bounds of memory its reading gives; the passes never see the file itself.

struct BoardPoint {
  double x = 0, y = 0;
};

// A part's box: its left and right x, lower and upper y.
struct BoardBox {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

struct PartRecord {
  std::string_view name;
  BoardBox box;
};

// A pin record. Its name is the file's own line: a blank, then the pin name (" U1.5").
struct PinRecord {
  std::string_view name;
  double x = 0, y = 0;
  std::string_view net;
};

// A pin's name and point, where a search needs no more of it.
struct PinPoint {
  std::string_view name;
  double x = 0, y = 0;
};

// A nail record: its number, the position's two numbers as written, its net and its label.
struct NailRecord {
  std::string_view nail, x, y, net, label;
};

// A nail record and the place the lists find it again by (SideVersion::NailAt).
struct PlacedNail {
  std::uint64_t place = 0;
  NailRecord record;
};

// Records kept apart from the version that handed them: valid as long as `keep` lives, whatever
// becomes of the version. Empty (no `keep`) where the version does not hand them so.
template <typename T>
struct KeptRecords {
  std::shared_ptr<const void> keep;
  std::span<const T> records;
};

// Records are handed on a run at a time, so that a pass maps and draws many at once; a run
// returns false to stop the reading. Runs are never empty. Where the reading raises, the
// records before it are handed on first, and the error is raised only if the run went on.
template <typename T>
using RunOf = FunctionRef<bool(std::span<const T>)>;

// What the component pin search finds: the pin's name line as the file spells it, its point,
// its net and its fourth line.
struct FoundPin {
  bool found = false;
  std::string nameLine;
  double x = 0, y = 0;
  std::string net, fourth;
};

// What the nail search finds for one number: the nail's point, net and label (its head). `error`
// is what
// reading the point raised; the search raises it when it comes to that nail, after the nails
// before it are marked.
struct FoundNail {
  bool found = false;
  double x = 0, y = 0;
  std::string net, label;
  std::optional<BoardError> error;
};

// The pin records grouped by their nets (each group's count at least): the lists' counts of
// pins a net. `error` is where the reading of the pins stopped; the groups hold the records
// before it.
struct PinGroups {
  std::shared_ptr<const NetIndex> index;
  std::size_t pins = 0;
  std::optional<BoardError> error;
};

// One side of a board as its file held it at one moment. Its texts stay valid as long as it
// lives where TextsStay(), else until the call that handed them returns. Every question reads
// it anew from its start, as a pass of its own.
class SideVersion {
 public:
  virtual ~SideVersion() = default;

  // Where the texts it hands out lie, for lists that keep them as places there.
  virtual TextHome Home() const = 0;
  // Whether `other` is the same version of the same side: what was read of one holds for the
  // other.
  virtual bool SameAs(const SideVersion& other) const = 0;

  // The outline: its first point, then the points after it up to the outline's end.
  virtual void ForEachOutlineRun(FunctionRef<void(const BoardPoint&)> first,
                                 RunOf<BoardPoint> run) const = 0;
  virtual void ForEachPartRun(RunOf<PartRecord> run) const = 0;
  virtual void ForEachPartBoxRun(RunOf<BoardBox> run) const;
  // The pads' centres.
  virtual void ForEachPadRun(RunOf<BoardPoint> run) const = 0;
  // The part boxes and the pads' centres as ForEachPartBoxRun and ForEachPadRun hand them, where
  // the version holds them parsed and their reading raises no error: what a picture keeps to draw
  // them later, whatever becomes of the file's version (a few bytes a record, not the file's).
  // Empty where the passes must read them.
  virtual KeptRecords<BoardBox> PartBoxesKept() const { return {}; }
  virtual KeptRecords<BoardPoint> PadsKept() const { return {}; }
  // The pin records in the file's order.
  virtual void ForEachPinRun(RunOf<PinRecord> run) const = 0;
  // The nail records in the file's order, each with its place.
  virtual void ForEachNailRun(RunOf<PlacedNail> run) const = 0;
  // Whether the texts it hands out stay valid as long as it lives, and the places of its nails
  // find their records again; where not, a list copies what it keeps.
  virtual bool TextsStay() const { return true; }
  // The nail record at a place ForEachNailRun gave, and where that record ends.
  virtual NailRecord NailAt(std::uint64_t place) const = 0;
  virtual std::uint64_t NailEnd(std::uint64_t place) const = 0;
  // Sets match[first + k] for each nail at places[k] with a text holding `needle` (ASCII letters
  // in lower case, no line feed) without regard to ASCII case; `end` is where the last one ends.
  virtual void MarkNailsHolding(std::span<const std::uint64_t> places, std::uint64_t end,
                                std::string_view needle, std::vector<bool>& match,
                                std::size_t first) const;

  // The pin records whose net equals `net` without regard to ASCII case, as ForEachPinRun would
  // hand them with the others passed over.
  virtual void ForEachPinOnNet(std::string_view net, RunOf<PinRecord> run) const;
  // The same as names and points. Where the version keeps the net's names joined by single
  // blanks, `joined(text)` is called first with them, and each name is a view of that text;
  // otherwise `joined` is not called.
  virtual void ForEachPinOnNetJoined(std::string_view net,
                                     FunctionRef<void(std::string_view)> joined,
                                     RunOf<PinPoint> run) const;
  virtual PinGroups PinNets() const;
  // The pin records whose pad the solder mask leaves open on this side, grouped as PinNets
  // groups them; no index where the side says nothing of a mask: every pin is open.
  virtual PinGroups OpenPinNets() const { return {}; }
  // The pin records as ForEachPinRun hands them, each run with the records' fourth lines as a
  // board pair written from this side says them (empty where the format has none).
  using PinsAndFourths =
      FunctionRef<bool(std::span<const PinRecord>, std::span<const std::string_view>)>;
  virtual void ForEachPinAndFourthRun(PinsAndFourths run) const;

  // The pin the component pin search names by `typed` (part, point, pin number): the first
  // whose name, without regard to ASCII case, is a blank and `typed`.
  virtual FoundPin FindPin(std::string_view typed) const;
  // The parts named `name` without regard to ASCII case, in order, each to `found(name line,
  // box)` until it returns false.
  virtual void ForEachPartNamed(std::string_view name,
                                FunctionRef<bool(std::string_view, const BoardBox&)> found) const;
  // The nails numbered exactly as `numbers` (empty ones are not looked for), into `found`, of
  // each label its first `labelChars` characters (the rest is passed over).
  virtual void FindNails(std::span<const std::string> numbers, std::span<FoundNail> found,
                         std::size_t labelChars) const;
  // The net-info entry whose key equals `key` exactly: its head line to `head`, then each line
  // of its list to `line`; false where there is none.
  virtual bool ForNetEntry(std::string_view key, FunctionRef<void(std::string_view)> head,
                           FunctionRef<void(std::string_view)> line) const;
};

// One side of an opened board: its versions, one after the other, as its file changes.
class BoardSource {
 public:
  virtual ~BoardSource() = default;
  // The side as its file holds it now: the same version (SameAs) while the file stays as it was,
  // a new one once it changed. Raises the error of a file that cannot be read.
  virtual std::shared_ptr<const SideVersion> Now() = 0;
};

class BoardFormat;

// The unit a board's numbers are in, where its files state one.
struct BoardUnit {
  std::string name;  // as the status bar and the info panel name it: "in", "mm"
  double millimetres = 0;
};

// A board as it was opened: the sources of both sides. Two can be open at once.
class OpenedBoard {
 public:
  virtual ~OpenedBoard() = default;
  // None where the files state no unit (a board pair).
  virtual std::optional<BoardUnit> Unit() const { return std::nullopt; }
  virtual const BoardFormat& format() const = 0;
  // The file chosen.
  virtual const std::string& file() const = 0;
  virtual BoardSource& Source(SideKind side) = 0;
  // The files it is read from now, as the program must never write them.
  virtual std::vector<std::string> Files() const = 0;
  // The file a side is read from now: the first of Files() for the top, the last for the bottom.
  virtual std::string SideFile(SideKind side) const;
  // Lets go of every version kept: nothing of a board that failed to load stays.
  virtual void Forget() = 0;
  // The files whose bytes it keeps now.
  virtual std::size_t KeptFiles() const = 0;
};

}  // namespace zelmora
