#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/blocklist.h"
#include "board/boarderror.h"
#include "board/boardsource.h"
#include "board/filestore.h"

namespace zelmora::ipc356 {

// An IPC-D-356(A) netlist as the board's two sides take it, read from a version of its file.
// Lines end at LF (a CR before it dropped) and are read by columns, a short line as if padded
// with blanks; coordinates become inches. What the drawing of both sides needs (the pads, the
// parts and the outline) is read at once, the pin records when a question first asks for them:
// the file is read again for them, as it read the first time.

// A pin record: a feature on a side that is not a tooling hole, with what its continuations
// add. No initialisers: a million of them are written as they are read.
struct Pin {
  double x, y;                   // inches
  std::uint32_t line;            // where its record's line begins in the bytes
  std::uint32_t name;            // its name line (" REF.PIN" or " REF") in Pins::names
  std::uint32_t net, netLength;  // its net in the bytes (a long name's key resolved); none: 0
  std::uint8_t nameLength;
  std::uint8_t sides;  // kOnTop, kOnBottom
  std::uint8_t mask;   // kTopCovered, kBottomCovered
  bool mm;             // its counts are 0.001 mm, else 0.0001 in
};
inline constexpr std::uint8_t kOnTop = 1, kOnBottom = 2;
inline constexpr std::uint8_t kTopCovered = 1, kBottomCovered = 2;

struct Pins {
  std::string names;
  BlockList<Pin> all;  // in file order, each with the sides it is on
};

// A part of one side: the reference designator of named pins there, its box grown about them.
struct IpcPart {
  std::uint32_t name;  // in IpcFile::partNames
  std::uint8_t nameLength;
  BoardBox box;
};

// What the sides of one version of the file are read from, kept with its bytes.
struct IpcFile final : FileForm {
  // The first malformed record, which every question of either side raises.
  std::optional<BoardError> error;
  std::string_view bytes;  // the version's, which outlive it
  // The board edge, or the rectangle about the features: at least one point.
  std::vector<BoardPoint> outline;
  std::array<std::vector<IpcPart>, 2> parts;
  std::string partNames;
  std::array<BlockList<BoardPoint>, 2> pads;
  // The highest access number above 01 the file uses, 0 where none: the bottom layer.
  std::uint8_t bottomLayer = 0;

  std::string_view PartName(const IpcPart& p) const {
    return {partNames.data() + p.name, p.nameLength};
  }
  // The pin records, read on first use.
  const Pins& PinRecords() const;
  std::size_t KeptBytes() const override;

 private:
  mutable std::optional<Pins> pins_;
};

// Reads `bytes` (the file `path` names in errors); a malformed record is kept as the error.
std::shared_ptr<IpcFile> ReadIpcFile(std::string_view bytes, const std::string& path);

// A pin's own fields as the fourth line of its pin record: its operation code, its hole ("D",
// the diameter in inches, "P" or "U" as the file has it), its access numbers, the record's first,
// and its solder mask ("S" and the digit), blank-separated: "317 D0.008P A00 S3", "327 A01 S1",
// "317 D0.008P A01 A10 S3" where a continuation adds A10. Into `out`.
void FourthLine(std::string_view bytes, const Pin& p, std::string& out);

// Whether the first line that is not blank begins as a line of such a file does: "P  ", "C  "
// or one of the operation codes read.
bool LooksLikeIpc(std::string_view head);

}  // namespace zelmora::ipc356
