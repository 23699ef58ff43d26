#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/blocklist.h"
#include "board/boarderror.h"
#include "board/boardsource.h"
#include "board/filestore.h"

namespace zelmora::ipc356 {

// An IPC-D-356(A) netlist as the board's two sides take it, read once from a version of its
// file. Lines end at LF (a CR before it dropped) and are read by columns, a short line as if
// padded with blanks; coordinates become inches.

// One feature record (317, 327, 307 or 367) with what its continuations add. No initialisers:
// a million of them are written as they are read.
struct Feature {
  double x, y;                   // inches
  std::uint32_t line;            // where its record's line begins in the bytes
  std::uint32_t net, netLength;  // its net's text in the bytes; length 0 for no net
  std::uint32_t name;            // its pin name line in IpcFile::names
  std::uint16_t size;            // its largest size, else its hole, in the file's counts
  std::uint8_t nameLength, refLength;
  std::uint8_t flags;
  std::uint8_t mask;    // kTopCovered, kBottomCovered
  std::uint8_t access;  // its highest access number
  std::uint8_t code;    // its operation code less 300: 17, 27, 7 or 67
};

// Feature::flags.
inline constexpr std::uint8_t kAccess00 = 1, kAccess01 = 2,
                              kPin = 4,  // not a tooling hole: a pin record of its sides
    kNamed = 8,                          // its pin columns name a pin: REF.PIN
    kMm = 16;                            // its counts are 0.001 mm, else 0.0001 in
inline constexpr std::uint8_t kTopCovered = 1, kBottomCovered = 2;

// A part of one side: the reference designator of named pins there, its box grown about them.
struct IpcPart {
  std::uint32_t name;  // in IpcFile::names
  std::uint8_t nameLength;
  BoardBox box;
};

// What the sides of one version of the file are read from, kept with its bytes.
struct IpcFile final : FileForm {
  // The first malformed record, which every question of either side raises.
  std::optional<BoardError> error;
  // In file order; those on neither side have no side flag.
  BlockList<Feature> features;
  // Each feature's pin name line, " REF.PIN" or " REF", one after the other.
  std::string names;
  // The board edge, or the rectangle about the features: at least one point.
  std::vector<BoardPoint> outline;
  std::array<std::vector<IpcPart>, 2> parts;
  std::array<BlockList<BoardPoint>, 2> pads;
  std::array<std::size_t, 2> pins{};
  // The highest access number above 01 the file uses, 0 where none: the bottom layer.
  std::uint8_t bottomLayer = 0;

  // Whether a feature is on the top (access 00 or 01) or the bottom (00 or the bottom layer).
  bool OnSide(const Feature& f, SideKind side) const {
    if (side == SideKind::Top) return f.flags & (kAccess00 | kAccess01);
    return (f.flags & kAccess00) || (bottomLayer != 0 && f.access == bottomLayer);
  }

  std::size_t KeptBytes() const override;
  std::string_view NameOf(const Feature& f) const { return {names.data() + f.name, f.nameLength}; }
  std::string_view PartName(const IpcPart& p) const {
    return {names.data() + p.name, p.nameLength};
  }
};

// Reads `bytes` (the file `path` names in errors); a malformed record is kept as the error.
std::shared_ptr<IpcFile> ReadIpcFile(std::string_view bytes, const std::string& path);

// A feature's own fields as the fourth line of its pin record: its operation code, its hole
// ("D", the diameter in inches, "P" or "U" as the file has it), its access numbers, the
// record's first, and its solder mask ("S" and the digit), blank-separated: "317 D0.008P A00 S3",
// "327 A01 S1", "317 D0.008P A01 A10 S3" where a continuation adds A10. Into `out`.
void FourthLine(std::string_view bytes, const Feature& f, std::string& out);

// Whether the first line that is not blank begins as a line of such a file does: "P  ", "C  "
// or one of the operation codes read.
bool LooksLikeIpc(std::string_view head);

}  // namespace zelmora::ipc356
