#pragma once

#include <memory>
#include <string>

#include "board/boardsource.h"
#include "board/filestore.h"
#include "formats/ipc356/ipcfile.h"

namespace zelmora::ipc356 {

// One side of an IPC-D-356 board as one version of its file holds it: every question answered
// from the file read once (IpcFile), which both sides share. It has no nails and no net-info
// entries.
class IpcSideVersion final : public SideVersion {
 public:
  // `bytes` hold an IpcFile without an error as their form.
  IpcSideVersion(std::shared_ptr<const FileBytes> bytes, SideKind side);

  TextHome Home() const override;
  bool SameAs(const SideVersion& other) const override;
  void ForEachOutlineRun(FunctionRef<void(const BoardPoint&)> first,
                         RunOf<BoardPoint> run) const override;
  void ForEachPartRun(RunOf<PartRecord> run) const override;
  void ForEachPadRun(RunOf<BoardPoint> run) const override;
  void ForEachPinRun(RunOf<PinRecord> run) const override;
  void ForEachNailRun(RunOf<PlacedNail>) const override {}
  NailRecord NailAt(std::uint64_t) const override { return {}; }
  std::uint64_t NailEnd(std::uint64_t) const override { return 0; }
  PinGroups OpenPinNets() const override;
  void ForEachPinAndFourthRun(PinsAndFourths run) const override;
  FoundPin FindPin(std::string_view typed) const override;

 private:
  // Each pin of the side with the feature it is, in file order, a run at a time.
  template <typename Visit>
  void ForEachPin(Visit&& visit) const;

  std::shared_ptr<const FileBytes> bytes_;
  const IpcFile& file_;
  SideKind side_;
};

// How IPC-D-356 files are read into a file store: bytes as they are, each version read into an
// IpcFile (or its error) once it is in.
FileReading IpcFileReading();

}  // namespace zelmora::ipc356
