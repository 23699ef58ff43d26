#include "board/parsedboard.h"

#include <cstring>

#include "board/boarderror.h"
#include "board/boardreader.h"
#include "board/scans.h"

namespace zelmora {

namespace {

// Runs `read` over the bytes as a pass would, noting where it raised "Invalid numeric input".
template <typename Read>
SectionFailure ReadSection(std::string_view bytes, Read&& read) {
  BoardReader r = BoardReader::OverNormalised(bytes);
  try {
    read(r);
  } catch (const BoardError&) {
    return {true, r.offset()};
  }
  return {};
}

// Whether `points` parsed from `text` bytes may be kept (see kAlwaysKeptPointBytes).
bool WorthKeeping(std::size_t points, std::size_t text) {
  const std::size_t bytes = points * sizeof(BoardPoint);
  return bytes <= kAlwaysKeptPointBytes || bytes <= text;
}

// Points up to, not including, (stop, stop), their text counted from `start`; false as soon as
// they are not worth keeping.
bool ReadPointList(BoardReader& r, double stop, std::size_t start, std::vector<BoardPoint>& out) {
  double x, y;
  while (r.ReadPoint(x, y)) {
    if (x == stop && y == stop) break;
    out.push_back({x, y});
    if (!WorthKeeping(out.size(), r.offset() - start)) return false;
  }
  return true;
}

}  // namespace

const ParsedOutline& ParsedBoard::Outline() const {
  if (outline_) return *outline_;
  ParsedOutline o;
  o.failure = ReadSection(bytes_, [&](BoardReader& r) {
    r.ReadLine();
    const std::size_t start = r.offset();
    r.ReadPoint(o.first.x, o.first.y);
    o.hasFirst = true;
    o.kept = ReadPointList(r, 1, start, o.rest);
  });
  // A list not kept is read from the bytes by each pass: its points are let go.
  if (!o.kept) o.rest = {};
  return outline_.emplace(std::move(o));
}

const ParsedBoxes& ParsedBoard::PartBoxes() const {
  if (boxes_) return *boxes_;
  ParsedBoxes b;
  b.failure = ReadSection(bytes_, [&](BoardReader& r) {
    r.SkipToMarker(markers::kOutlineEnd);
    while (!r.AtEnd()) {
      if (r.ReadLine() == markers::kPartsEnd) break;
      ParsedBox box;
      r.ReadBox(box.x1, box.x2, box.y1, box.y2);
      b.boxes.push_back(box);
    }
  });
  return boxes_.emplace(std::move(b));
}

const ParsedPads& ParsedBoard::Pads() const {
  if (pads_) return *pads_;
  ParsedPads p;
  p.failure = ReadSection(bytes_, [&](BoardReader& r) {
    r.SkipToMarker(markers::kPartsEnd);
    p.kept = ReadPointList(r, 3, r.offset(), p.centres);
  });
  if (!p.kept) p.centres = {};
  return pads_.emplace(std::move(p));
}

const ParsedPins& ParsedBoard::Pins() const {
  if (pins_) return *pins_;
  ParsedPins p;
  const char* base = bytes_.data();
  const auto at = [&](std::string_view s) {
    // A line read at the end of the bytes has no place in them: it stands at their end.
    return static_cast<std::uint32_t>(s.data() ? s.data() - base : bytes_.size());
  };
  const auto length = [](std::string_view s) { return static_cast<std::uint32_t>(s.size()); };
  // The records as the passes read them from the bytes (this reader has no parsed form).
  p.failure = ReadSection(bytes_, [&](BoardReader& r) {
    ForEachPinRecord(r, [&](const PinRecord& record) {
      ParsedPin pin;
      pin.x = record.x;
      pin.y = record.y;
      pin.name = at(record.name), pin.nameLength = length(record.name);
      pin.net = at(record.net), pin.netLength = length(record.net);
      p.records.push_back(pin);
      p.afterLast = r.offset();
      return true;
    });
    p.end = r.offset();
  });
  return pins_.emplace(std::move(p));
}

const NetIndex& ParsedBoard::PinNets() const {
  if (pinNets_) return *pinNets_;
  const ParsedPins& pins = Pins();
  return pinNets_.emplace(pins.records.size(), [this, &pins](std::size_t i) {
    const ParsedPin& p = pins.records[i];
    return Text(p.net, p.netLength);
  });
}

const std::vector<std::uint32_t>& ParsedBoard::LineStarts(std::size_t from) const {
  if (lineStarts_ && lineStartsFrom_ <= from) return *lineStarts_;
  lineStarts_.reset();
  std::vector<std::uint32_t> starts;
  const char* const base = bytes_.data();
  const std::size_t n = bytes_.size();
  lineStartsFrom_ = from;
  for (std::size_t at = from; at < n;) {
    starts.push_back(static_cast<std::uint32_t>(at));
    const void* lf = std::memchr(base + at, '\n', n - at);
    if (!lf) {
      lastLineEnd_ = n;
      break;
    }
    at = static_cast<std::size_t>(static_cast<const char*>(lf) - base);
    lastLineEnd_ = at;
    ++at;
  }
  return lineStarts_.emplace(std::move(starts));
}

}  // namespace zelmora
