/*
 * Answers the questions asked of one board side from an IpcFile, which is built once its bytes are
 * in. Outline, parts and pads come straight from that file; the pin questions share one walk over
 * the pin records, which filters by side and builds records of views. Holding the bytes keeps the
 * file and those views alive.
 */
#include "formats/ipc356/ipcversion.h"

#include <array>

#include "board/compare.h"
#include "board/netindex.h"

namespace zelmora::ipc356 {

FileReading IpcFileReading() {
  FileReading reading;
  reading.prepare = [](FileBytes& bytes, const std::string& path) {
    bytes.form = ReadIpcFile(bytes.view(), path);
  };
  return reading;
}

// file_ is bound through bytes_, which is declared first and so already set; the parameter has
// been moved from by then.
IpcSideVersion::IpcSideVersion(std::shared_ptr<const FileBytes> bytes, SideKind side)
    : bytes_(std::move(bytes)), file_(static_cast<const IpcFile&>(*bytes_->form)), side_(side) {}

TextHome IpcSideVersion::Home() const {
  // The pin names lie in the read file's names; the nets in the bytes.
  return {bytes_, file_.PinRecords().names};
}

bool IpcSideVersion::SameAs(const SideVersion& other) const {
  const auto* same = dynamic_cast<const IpcSideVersion*>(&other);
  // Compares the bytes by pointer, so equal content held in two FileBytes counts as different.
  return same && same->bytes_ == bytes_ && same->side_ == side_;
}

void IpcSideVersion::ForEachOutlineRun(FunctionRef<void(const BoardPoint&)> first,
                                       RunOf<BoardPoint> run) const {
  const std::vector<BoardPoint>& outline = file_.outline;
  // Needs an outline of at least one point; a single point gets no run after it.
  first(outline.front());
  if (outline.size() > 1) run(std::span<const BoardPoint>(outline).subspan(1));
}

void IpcSideVersion::ForEachPartRun(RunOf<PartRecord> run) const {
  constexpr std::size_t kRun = 256;
  std::array<PartRecord, kRun> records;
  const std::vector<IpcPart>& parts = file_.parts[side_ == SideKind::Top ? 0 : 1];
  // 600 parts go out as 256, 256 and 88; the array is refilled each time, so a span holds only
  // during its call.
  for (std::size_t at = 0; at < parts.size(); at += kRun) {
    const std::size_t n = std::min(kRun, parts.size() - at);
    for (std::size_t i = 0; i < n; ++i)
      records[i] = {file_.PartName(parts[at + i]), parts[at + i].box};
    if (!run(std::span<const PartRecord>(records.data(), n))) return;
  }
}

void IpcSideVersion::ForEachPadRun(RunOf<BoardPoint> run) const {
  const BlockList<BoardPoint>& pads = file_.pads[side_ == SideKind::Top ? 0 : 1];
  for (std::size_t k = 0; k < pads.blocks(); ++k)
    if (!run(pads.block(k))) return;
}

// A pin with both side bits set is visited for either side. A false from visit leaves both loops.
template <typename Visit>
void IpcSideVersion::ForEachPin(Visit&& visit) const {
  const Pins& pins = file_.PinRecords();
  const std::string_view bytes = bytes_->view(), names = pins.names;
  const std::uint8_t side = side_ == SideKind::Top ? kOnTop : kOnBottom;
  for (std::size_t k = 0; k < pins.all.blocks(); ++k)
    for (const Pin& p : pins.all.block(k))
      if ((p.sides & side) && !visit(p, PinRecord{names.substr(p.name, p.nameLength), p.x, p.y,
                                                  bytes.substr(p.net, p.netLength)}))
        return;
}

void IpcSideVersion::ForEachPinRun(RunOf<PinRecord> run) const {
  constexpr std::size_t kRun = 256;
  std::array<PinRecord, kRun> records;
  std::size_t n = 0;
  bool going = true;
  ForEachPin([&](const Pin&, const PinRecord& p) {
    records[n++] = p;
    if (n == kRun) {
      going = run(std::span<const PinRecord>(records.data(), n));
      n = 0;
    }
    return going;
  });
  // 300 pins leave 44 for here; 512 leave none, and no empty run is sent.
  if (going && n > 0) run(std::span<const PinRecord>(records.data(), n));
}

void IpcSideVersion::ForEachPinAndFourthRun(PinsAndFourths run) const {
  constexpr std::size_t kRun = 256;
  std::array<PinRecord, kRun> records;
  std::array<std::string, kRun> lines;
  std::array<std::string_view, kRun> fourths;
  std::size_t n = 0;
  const std::string_view bytes = bytes_->view();
  bool going = true;
  const auto flush = [&] {
    going = run(std::span<const PinRecord>(records.data(), n),
                std::span<const std::string_view>(fourths.data(), n));
    n = 0;
  };
  ForEachPin([&](const Pin& f, const PinRecord& p) {
    records[n] = p;
    FourthLine(bytes, f, lines[n]);
    // The view is taken only after the string is filled, since writing may move its storage; the
    // slot is not rewritten before flush.
    fourths[n] = lines[n];
    if (++n == kRun) flush();
    return going;
  });
  if (going && n > 0) flush();
}

PinGroups IpcSideVersion::OpenPinNets() const {
  const std::uint8_t covered = side_ == SideKind::Top ? kTopCovered : kBottomCovered;
  std::vector<std::string_view> nets;
  ForEachPin([&](const Pin& f, const PinRecord& p) {
    // One entry a pin, so three open pins of one net add three to groups.pins. A pin covered only
    // on top is open on the bottom.
    if (!(f.mask & covered)) nets.push_back(p.net);
    return true;
  });
  PinGroups groups;
  groups.pins = nets.size();
  groups.index = std::make_shared<const NetIndex>(
      nets.size(), [&nets](std::size_t i) { return nets[i]; }, std::function<bool(std::size_t)>(),
      false);
  return groups;
}

FoundPin IpcSideVersion::FindPin(std::string_view typed) const {
  FoundPin pin;
  // Name lines begin with a blank, so U1.3 is compared as " U1.3"; the first match in file order
  // wins.
  const std::string key = " " + std::string(typed);
  const std::string_view bytes = bytes_->view();
  ForEachPin([&](const Pin& f, const PinRecord& p) {
    if (!EqualsNoCase(p.name, key)) return true;
    pin.found = true;
    pin.nameLine.assign(p.name);
    pin.x = f.x, pin.y = f.y;
    pin.net.assign(p.net);
    FourthLine(bytes, f, pin.fourth);
    return false;
  });
  return pin;
}

}  // namespace zelmora::ipc356
