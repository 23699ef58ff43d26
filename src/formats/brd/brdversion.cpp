#include "formats/brd/brdversion.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "board/compare.h"
#include "board/linefeeds.h"
#include "board/progress.h"
#include "formats/brd/parsedboard.h"
#include "formats/brd/scans.h"
#include "formats/brd/sections.h"

namespace zelmora {

BrdSideVersion::BrdSideVersion(std::shared_ptr<const FileBytes> bytes, std::string path,
                               SideKind side, bool useParsed)
    : bytes_(std::move(bytes)), path_(std::move(path)), side_(side), useParsed_(useParsed) {}

TextHome BrdSideVersion::Home() const {
  return {bytes_, bytes_->view()};
}

bool BrdSideVersion::SameAs(const SideVersion& other) const {
  const auto* same = dynamic_cast<const BrdSideVersion*>(&other);
  return same && same->bytes_ == bytes_ && same->side_ == side_ && same->useParsed_ == useParsed_;
}

void BrdSideVersion::ForEachOutlineRun(FunctionRef<void(const BoardPoint&)> first,
                                       RunOf<BoardPoint> run) const {
  BoardReader r = Reader();
  zelmora::ForEachOutlineRun(r, first, run);
}

void BrdSideVersion::ForEachPartRun(RunOf<PartRecord> run) const {
  BoardReader r = Reader();
  detail::InRuns<PartRecord>(
      [&](auto&& add) {
        ReadPartSection(r, [&](std::string_view name, const BoardBox& box) {
          return add(PartRecord{name, box});
        });
      },
      run);
}

void BrdSideVersion::ForEachPartBoxRun(RunOf<BoardBox> run) const {
  BoardReader r = Reader();
  zelmora::ForEachPartBoxRun(r, run);
}

void BrdSideVersion::ForEachPadRun(RunOf<BoardPoint> run) const {
  BoardReader r = Reader();
  zelmora::ForEachPadRun(r, run);
}

namespace {

// A parsed section's records where the passes are served them from the parsed form and their
// reading raised no error.
template <typename T, typename Section>
KeptRecords<T> HeldRecords(std::shared_ptr<const Section> section,
                           const RecordList<T> Section::*records) {
  if (!section->kept || section->failure.failed) return {};
  const std::span<const T> list((*section).*records);
  return {std::move(section), list};
}

}  // namespace

KeptRecords<BoardBox> BrdSideVersion::PartBoxesKept() const {
  const ParsedBoard* parsed = useParsed_ ? FormOf(*bytes_).parsed.get() : nullptr;
  return parsed ? HeldRecords(parsed->PartBoxesHeld(), &BoardBoxes::boxes)
                : KeptRecords<BoardBox>{};
}

KeptRecords<BoardPoint> BrdSideVersion::PadsKept() const {
  const ParsedBoard* parsed = useParsed_ ? FormOf(*bytes_).parsed.get() : nullptr;
  return parsed ? HeldRecords(parsed->PadsHeld(), &ParsedPads::centres) : KeptRecords<BoardPoint>{};
}

void BrdSideVersion::ForEachPinRun(RunOf<PinRecord> run) const {
  BoardReader r = Reader();
  zelmora::ForEachPinRun(r, run);
}

bool BrdSideVersion::TextsStay() const {
  return !FormOf(*bytes_).loneCR;
}

void BrdSideVersion::ForEachNailRun(RunOf<PlacedNail> run) const {
  BoardReader r = Reader();
  const char* const base = bytes_->buffer.get();
  const bool byPlace = TextsStay();
  // The bottom's nails run on to the end of its file.
  detail::InRuns<PlacedNail>(
      [&](auto&& add) {
        ReadNailSection(r, !top(), [&](const NailRecord& n) {
          return add(PlacedNail{byPlace ? static_cast<std::uint64_t>(n.nail.data() - base) : 0, n});
        });
      },
      run);
}

namespace {

// The nail record at `place` read again as the nail section reads it: the same bytes read alike.
NailRecord NailRecordAt(std::string_view bytes, std::uint64_t place, std::size_t* end) {
  BoardReader r = BoardReader::OverNormalised(bytes);
  r.SeekTo(place);
  NailRecord n;
  n.nail = r.ReadLine();
  ReadNailRecordRest(r, n);
  if (end) *end = r.offset();
  return n;
}

}  // namespace

NailRecord BrdSideVersion::NailAt(std::uint64_t place) const {
  return NailRecordAt(bytes_->view(), place, nullptr);
}

std::uint64_t BrdSideVersion::NailEnd(std::uint64_t place) const {
  std::size_t end = 0;
  NailRecordAt(bytes_->view(), place, &end);
  return end;
}

namespace {

// The places from `from` on of a byte that folds to `lead` (an ASCII letter in lower case stands
// for both its cases), found by memchr, which goes many bytes at a time, a case each.
class LeadBytes {
 public:
  LeadBytes(const unsigned char* bytes, std::size_t end, unsigned char lead)
      : bytes_(bytes), end_(end), byte_{lead, lead} {
    if (lead >= 'a' && lead <= 'z') byte_[1] = static_cast<unsigned char>(lead - 'a' + 'A');
  }
  // The first such place at or after `from`; the end where there is none.
  std::size_t From(std::size_t from) {
    for (int c = 0; c < 2; ++c)
      if (next_[c] < from || next_[c] == kUnknown) next_[c] = Find(byte_[c], from);
    return std::min(next_[0], next_[1]);
  }

 private:
  static constexpr std::size_t kUnknown = ~std::size_t{0};
  std::size_t Find(unsigned char b, std::size_t from) const {
    if (from >= end_) return end_;
    const void* at = std::memchr(bytes_ + from, b, end_ - from);
    return at ? static_cast<std::size_t>(static_cast<const unsigned char*>(at) - bytes_) : end_;
  }
  const unsigned char* bytes_;
  std::size_t end_;
  unsigned char byte_[2];
  std::size_t next_[2] = {kUnknown, kUnknown};
};

}  // namespace

// One pass over the records' bytes, as over a table's own texts: a hit on a record's first line
// is its nail; elsewhere the record's texts decide, since its bytes hold more than them (what
// follows the numbers on the point line).
void BrdSideVersion::MarkNailsHolding(std::span<const std::uint64_t> places, std::uint64_t end,
                                      std::string_view needle, std::vector<bool>& match,
                                      std::size_t first) const {
  if (places.empty() || needle.empty() || needle.size() > end) return;
  const std::string_view bytes = bytes_->view();
  const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* n = reinterpret_cast<const unsigned char*>(needle.data());
  const std::size_t len = needle.size(), last = places.size();
  // A hit must start where the needle still fits.
  const std::size_t stop = static_cast<std::size_t>(end) - len + 1;
  LeadBytes leads(h, stop, n[0]);
  std::size_t row = 0;
  for (std::size_t i = leads.From(places[0]); i < stop; i = leads.From(i + 1)) {
    std::size_t k = 1;
    while (k < len && kFold[h[i + k]] == n[k]) ++k;
    if (k < len) continue;
    while (row + 1 < last && places[row + 1] <= i) ++row;
    const void* lineEnd = std::memchr(h + places[row], '\n', i - places[row]);
    if (lineEnd != nullptr) {
      const NailRecord r = NailAt(places[row]);
      if (!HoldsFolded(r.nail, needle) && !HoldsFolded(r.x, needle) && !HoldsFolded(r.y, needle) &&
          !HoldsFolded(r.net, needle) && !HoldsFolded(r.label, needle))
        continue;
    }
    match[first + row] = true;
    // On to the next record: one hit is enough.
    if (row + 1 >= last) break;
    i = places[row + 1] - 1;
  }
}

void BrdSideVersion::ForEachPinOnNet(std::string_view net, RunOf<PinRecord> run) const {
  BoardReader r = Reader();
  detail::InRuns<PinRecord>([&](auto&& add) { zelmora::ForEachPinOnNet(r, net, add); }, run);
}

void BrdSideVersion::ForEachPinOnNetJoined(std::string_view net,
                                           FunctionRef<void(std::string_view)> joined,
                                           RunOf<PinPoint> run) const {
  BoardReader r = Reader();
  detail::InRuns<PinPoint>(
      [&](auto&& add) {
        zelmora::ForEachPinOnNetJoined(r, net, joined,
                                       [&](std::string_view name, double x, double y) {
                                         return add(PinPoint{name, x, y});
                                       });
      },
      run);
}

PinGroups BrdSideVersion::PinNets() const {
  PinGroups groups;
  BoardReader r = Reader();
  const ParsedBoard* board = r.parsed();
  if (const NetIndex* index = board ? board->PinNets() : nullptr) {
    // The parsed form's own index, which lives as long as the bytes.
    groups.index = std::shared_ptr<const NetIndex>(bytes_, index);
    const ParsedPins& pins = board->Pins();
    groups.pins = pins.records.size();
    if (pins.failure.failed) groups.error = r.NumberErrorAt(pins.failure.offset);
    return groups;
  }
  try {
    ForEachPinRecord(r, [&](const PinRecord&) {
      ++groups.pins;
      return true;
    });
  } catch (const BoardError& e) {
    groups.error = e;
  }
  // The records read once more, each net as the index asks for it: the records before an error
  // read alike. The index keeps nothing a record, so that the groups of such a file cost no
  // memory a record.
  BoardReader again(bytes_, path_, false);
  again.SkipToMarker(markers::kPadsEnd);
  groups.index = std::make_shared<const NetIndex>(
      groups.pins,
      [&again](std::size_t) {
        PinRecord p;
        ReadPinRecord(again, p);
        return p.net;
      },
      std::function<bool(std::size_t)>(), false);
  return groups;
}

// Line by line through the pin section: any line may be taken for a pin-name line.
FoundPin BrdSideVersion::FindPin(std::string_view typed) const {
  FoundPin pin;
  BoardReader r = Reader();
  r.SkipToMarker(markers::kPadsEnd);
  const std::string key = " " + std::string(typed);
  pin.found = ScanLines(r, markers::kPinsEnd, [&](std::string_view line) {
    if (!EqualsNoCase(line, key)) return false;
    pin.nameLine.assign(line);
    return true;
  });
  if (pin.found) {
    PinRecord rest;
    pin.fourth.assign(ReadPinRest(r, rest));
    pin.x = rest.x, pin.y = rest.y;
    pin.net.assign(rest.net);
  }
  return pin;
}

// Line by line: a number line equal to the name is taken for a name line too.
void BrdSideVersion::ForEachPartNamed(
    std::string_view name, FunctionRef<bool(std::string_view, const BoardBox&)> found) const {
  BoardReader r = Reader();
  zelmora::ForEachPartNamed(
      r, [&](std::string_view line) { return EqualsNoCase(line, name); }, found);
}

namespace {

// The nail numbered `text` in a side's nail section, every line compared exactly; when found the
// reader stands after the nail's number line. A file version's finds are kept: each redraw in
// nail mode finds the same nails again.
bool FindNail(BoardReader& r, bool top, std::string_view text) {
  const ParsedBoard* parsed = r.offset() == 0 ? r.parsed() : nullptr;
  const int scan = top ? 0 : 1;
  if (const ParsedBoard::LineFind* kept = parsed ? parsed->FoundLine(scan, text) : nullptr) {
    r.SeekTo(kept->after);
    return kept->found;
  }
  r.SkipToMarker(markers::kPinsEnd);
  // In the bottom file the scan runs on to the end: "5 5 5 5" there is a line like any other.
  const std::string_view end = top ? markers::kNailsEnd : std::string_view();
  const bool found =
      ScanLines(r, end, [&](std::string_view line) { return EqualsExact(line, text); });
  if (parsed) parsed->KeepFoundLine({scan, std::string(text), found, r.offset()});
  return found;
}

// The nails of `numbers` that this file version has not found yet, found by one scan of the nail
// section instead of one each, and kept as FindNail keeps a find: each as FindNail's own scan
// would have found it. Where the version is parsed; else FindNail scans.
void FindNailsAtOnce(BoardReader& r, bool top, std::span<const std::string> numbers) {
  const ParsedBoard* parsed = r.parsed();
  if (!parsed) return;
  const int scan = top ? 0 : 1;
  std::array<std::string_view, 3> texts;
  std::size_t count = 0;
  for (const std::string& text : numbers) {
    if (text.empty() || parsed->FoundLine(scan, text) ||
        std::find(texts.begin(), texts.begin() + count, text) != texts.begin() + count)
      continue;
    if (count == texts.size()) break;
    texts[count++] = text;
  }
  if (count == 0) return;
  // The pins are parsed first: a nail's net is looked for among them next, and their parse
  // leaves only the bytes before and after them to search for the nails' section.
  parsed->Pins();
  r.SkipToMarker(markers::kPinsEnd);
  const std::size_t n = parsed->size();
  const std::string_view bytes = parsed->Text(0, static_cast<std::uint32_t>(n));
  const std::string_view end = top ? markers::kNailsEnd : std::string_view();
  std::array<bool, 3> found{};
  std::array<std::size_t, 3> after{n, n, n};
  std::size_t left = count, lines = 0;
  ForEachLineOf(bytes.data(), r.offset(), n, [&](std::size_t from, std::size_t to) {
    if ((++lines & kLinesAReport) == 0) ReportProgress(parsed->name(), from, n);
    const std::string_view line = bytes.substr(from, to - from);
    const std::size_t next = to < n ? to + 1 : n;
    for (std::size_t k = 0; k < count; ++k) {
      if (found[k] || !EqualsExact(line, texts[k])) continue;
      found[k] = true;
      after[k] = next;
      --left;
    }
    if (left == 0) return false;
    if (end.empty() || line != end) return true;
    for (std::size_t k = 0; k < count; ++k)
      if (!found[k]) after[k] = next;
    return false;
  });
  for (std::size_t k = 0; k < count; ++k)
    parsed->KeepFoundLine({scan, std::string(texts[k]), found[k], after[k]});
}

}  // namespace

void BrdSideVersion::FindNails(std::span<const std::string> numbers, std::span<FoundNail> found,
                               std::size_t labelChars) const {
  if (std::all_of(numbers.begin(), numbers.end(),
                  [](const std::string& text) { return text.empty(); }))
    return;
  {
    BoardReader r = Reader();
    FindNailsAtOnce(r, top(), numbers);
  }
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (numbers[k].empty()) continue;
    BoardReader r = Reader();
    FoundNail& f = found[k];
    f.found = FindNail(r, top(), numbers[k]);
    if (!f.found) continue;
    try {
      r.ReadPoint(f.x, f.y);
    } catch (const BoardError& e) {
      f.error = e;
      continue;
    }
    f.net.assign(r.ReadLine());
    f.label.assign(Head(r.ReadLine(), labelChars));
  }
}

bool BrdSideVersion::ForNetEntry(std::string_view key, FunctionRef<void(std::string_view)> head,
                                 FunctionRef<void(std::string_view)> line) const {
  BoardReader r = Reader();
  r.SkipToMarker(markers::kNailsEnd);
  if (!ScanLines(r, {}, [&](std::string_view l) { return EqualsExact(l, key); })) return false;
  head(r.ReadLine());
  // The entry's list, read to its empty line (the end of the file reads as one).
  for (std::string_view l = r.ReadLine(); !l.empty(); l = r.ReadLine()) line(l);
  return true;
}

std::shared_ptr<const SideVersion> BoardVersionOf(std::string_view text, SideKind side,
                                                  std::string name) {
  const FileReading reading = BoardFileReading();
  const std::size_t end = std::min(text.find(char(reading.endByte)), text.size());
  auto bytes = std::make_shared<FileBytes>();
  bytes->buffer = std::make_unique_for_overwrite<char[]>(end == 0 ? 1 : end);
  std::memcpy(bytes->buffer.get(), text.data(), end);
  bytes->size = end;
  bytes->hasCR = std::memchr(text.data(), '\r', end) != nullptr;
  if (bytes->hasCR) bytes->size = reading.dropCRs(bytes->buffer.get(), end);
  reading.prepare(*bytes, name);
  return std::make_shared<const BrdSideVersion>(std::move(bytes), std::move(name), side, true);
}

}  // namespace zelmora
