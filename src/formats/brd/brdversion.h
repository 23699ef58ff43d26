#pragma once

#include <memory>
#include <string>

#include "board/boardsource.h"
#include "board/filestore.h"
#include "formats/brd/boardreader.h"

namespace zelmora {

// One side of a board pair as one version of its file holds it: every question answered by the
// board file's readers over the version's bytes, or from its parsed form where that serves the
// same values. The top and the bottom file read alike but for the nails, which in the bottom file
// run on to its end.
class BrdSideVersion final : public SideVersion {
 public:
  // `path` names the file in errors; `useParsed` off, every answer is read from the bytes.
  BrdSideVersion(std::shared_ptr<const FileBytes> bytes, std::string path, SideKind side,
                 bool useParsed);

  const std::shared_ptr<const FileBytes>& bytes() const { return bytes_; }

  TextHome Home() const override;
  bool SameAs(const SideVersion& other) const override;
  void ForEachOutlineRun(FunctionRef<void(const BoardPoint&)> first,
                         RunOf<BoardPoint> run) const override;
  void ForEachPartRun(RunOf<PartRecord> run) const override;
  void ForEachPartBoxRun(RunOf<BoardBox> run) const override;
  void ForEachPadRun(RunOf<BoardPoint> run) const override;
  KeptRecords<BoardBox> PartBoxesKept() const override;
  KeptRecords<BoardPoint> PadsKept() const override;
  void ForEachPinRun(RunOf<PinRecord> run) const override;
  void ForEachNailRun(RunOf<PlacedNail> run) const override;
  NailRecord NailAt(std::uint64_t place) const override;
  std::uint64_t NailEnd(std::uint64_t place) const override;
  void MarkNailsHolding(std::span<const std::uint64_t> places, std::uint64_t end,
                        std::string_view needle, std::vector<bool>& match,
                        std::size_t first) const override;
  void ForEachPinOnNet(std::string_view net, RunOf<PinRecord> run) const override;
  void ForEachPinOnNetJoined(std::string_view net, FunctionRef<void(std::string_view)> joined,
                             RunOf<PinPoint> run) const override;
  PinGroups PinNets() const override;
  FoundPin FindPin(std::string_view typed) const override;
  void ForEachPartNamed(std::string_view name,
                        FunctionRef<bool(std::string_view, const BoardBox&)> found) const override;
  void FindNails(std::span<const std::string> numbers, std::span<FoundNail> found,
                 std::size_t labelChars) const override;
  bool ForNetEntry(std::string_view key, FunctionRef<void(std::string_view)> head,
                   FunctionRef<void(std::string_view)> line) const override;
  // Not where a CR inside a line makes each reading copy that line.
  bool TextsStay() const override;

 private:
  BoardReader Reader() const { return BoardReader(bytes_, path_, useParsed_); }
  bool top() const { return side_ == SideKind::Top; }

  std::shared_ptr<const FileBytes> bytes_;
  std::string path_;
  SideKind side_;
  bool useParsed_;
};

// A version of board file bytes held in memory, read as the store reads a file's (Ctrl-Z ends
// them, CRs before line ends dropped); `name` names them in errors.
std::shared_ptr<const SideVersion> BoardVersionOf(std::string_view bytes, SideKind side,
                                                  std::string name = {});

}  // namespace zelmora
