#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "board/boardreader.h"
#include "board/compare.h"
#include "board/parsedboard.h"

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
  while (!r.AtEnd()) {
    const std::string_view line = r.ReadLine();
    if (matches(line)) return true;
    if (!end.empty() && line == end) return false;
  }
  return false;
}

// A pin record as the record-by-record readers see it. The texts are valid until the visit
// returns.
struct PinRecord {
  std::string_view name;  // with its leading blank
  double x = 0, y = 0;
  std::string_view net;
};

// Record by record through the pin section: skip to its start marker, then four lines a
// record until a first line equals the end marker or the file ends. `visit` returns false to
// stop early. From a fresh reader the records come from the file version's parsed form, with
// the same visits, the same error and the reader left where reading would leave it.
template <typename Visit>
void ForEachPinRecord(BoardReader& r, Visit&& visit) {
  if (const ParsedBoard* parsed = r.parsed(); parsed && r.offset() == 0 && parsed->Pins().kept) {
    const ParsedPins& pins = parsed->Pins();
    for (std::size_t k = 0; k < pins.records.blocks(); ++k) {
      const std::span<const ParsedPin> block = pins.records.block(k);
      for (std::size_t j = 0; j < block.size(); ++j) {
        const ParsedPin& q = block[j];
        const PinRecord p{parsed->Text(q.name, q.nameLength), q.x, q.y,
                          parsed->Text(q.net, q.netLength)};
        if (!visit(p)) return r.SeekTo(pins.After(k * pins.records.kBlock + j));
      }
    }
    if (pins.failure.failed) r.FailNumberAt(pins.failure.offset);
    return r.SeekTo(pins.end);
  }
  r.SkipToMarker(markers::kPadsEnd);
  while (!r.AtEnd()) {
    PinRecord p;
    p.name = r.ReadLine();
    if (p.name == markers::kPinsEnd) return;
    p.x = r.ReadNumber();
    p.y = r.ReadNumber();
    r.SkipRestOfLine();
    p.net = r.ReadLine();
    r.ReadLine();
    if (!visit(p)) return;
  }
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
      for (const std::uint32_t i : index->Records(g)) {
        const ParsedPin& q = pins.records[i];
        const PinRecord p{parsed->Text(q.name, q.nameLength), q.x, q.y,
                          parsed->Text(q.net, q.netLength)};
        if (!visit(p)) return r.SeekTo(pins.After(i));
      }
    }
    if (pins.failure.failed) r.FailNumberAt(pins.failure.offset);
    return r.SeekTo(pins.end);
  }
  ForEachPinRecord(r, [&](const PinRecord& p) { return !EqualsNoCase(p.net, net) || visit(p); });
}

}  // namespace zelmora
