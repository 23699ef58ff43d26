#include "board/parsedboard.h"

#include <cstring>
#include <span>

#include "board/boarderror.h"
#include "board/boardreader.h"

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

// Keeps the runs of a point list in `out` while they are worth keeping (see
// kAlwaysKeptPointBytes), and stops the reading as soon as they are not. The text is counted
// from the end of the first run, where the reader is first seen; that run is always small.
class PointKeeper {
 public:
  PointKeeper(const BoardReader& r, std::vector<BoardPoint>& out, bool& kept)
      : r_(r), out_(out), kept_(kept) {}
  bool operator()(std::span<const BoardPoint> run) {
    out_.insert(out_.end(), run.begin(), run.end());
    if (firstRun_ == 0) {
      firstRun_ = out_.size();
      from_ = r_.offset();
    }
    const std::size_t bytes = out_.size() * sizeof(BoardPoint);
    kept_ = bytes <= kAlwaysKeptPointBytes ||
            (out_.size() - firstRun_) * sizeof(BoardPoint) <= r_.offset() - from_;
    return kept_;
  }

 private:
  const BoardReader& r_;
  std::vector<BoardPoint>& out_;
  bool& kept_;
  std::size_t firstRun_ = 0, from_ = 0;
};

}  // namespace

const ParsedOutline& ParsedBoard::Outline() const {
  if (outline_) return *outline_;
  ParsedOutline o;
  o.failure = ReadSection(bytes_, [&](BoardReader& r) {
    const auto first = [&](const BoardPoint& p) {
      o.first = p;
      o.hasFirst = true;
    };
    InRuns<BoardPoint>([&](auto&& add) { ReadOutlineSection(r, first, add); },
                       PointKeeper(r, o.rest, o.kept));
  });
  // A list not kept is read from the bytes by each pass: its points are let go.
  if (!o.kept) o.rest = {};
  return outline_.emplace(std::move(o));
}

const ParsedBoxes& ParsedBoard::PartBoxes() const {
  if (boxes_) return *boxes_;
  ParsedBoxes b;
  b.failure = ReadSection(bytes_, [&](BoardReader& r) {
    ReadPartSection(r, [&](std::string_view, const ParsedBox& box) {
      b.boxes.push_back(box);
      return true;
    });
  });
  return boxes_.emplace(std::move(b));
}

const ParsedPads& ParsedBoard::Pads() const {
  if (pads_) return *pads_;
  ParsedPads p;
  p.failure = ReadSection(bytes_, [&](BoardReader& r) {
    InRuns<BoardPoint>([&](auto&& add) { ReadPadSection(r, add); },
                       PointKeeper(r, p.centres, p.kept));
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
  p.failure = ReadSection(bytes_, [&](BoardReader& r) {
    ReadPinSection(r, [&](const PinRecord& record) {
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
