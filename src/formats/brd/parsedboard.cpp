#include "formats/brd/parsedboard.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "board/boarderror.h"
#include "board/linefeeds.h"
#include "board/progress.h"
#include "formats/brd/boardreader.h"

namespace zelmora {

namespace {

// Runs `read` over the bytes as a pass would, noting where it raised "Invalid numeric input".
template <typename Read>
SectionFailure ReadSection(std::string_view bytes, const std::string& name, Read&& read) {
  BoardReader r = BoardReader::OverNormalised(bytes, name);
  try {
    read(r);
  } catch (const BoardError&) {
    return {true, r.offset()};
  }
  return {};
}

// Lets a list that did not fit go, with its room.
template <typename T>
void LetGo(FormRoom& room, std::vector<T>& list) {
  room.GiveBack(list.capacity() * sizeof(T));
  list = {};
}

// Keeps the items of a list while they fit in the room, and stops the reading as soon as they do
// not. A list takes the room it would take grown step by step: doubling, and past a million
// entries by a quarter, so that the room stays near the size; while it moved to a larger
// buffer, both buffers. Its buffer is made at once for the items the section's lines can hold
// in the usual case (memory from the system is used only where written), and grows beyond that
// only in an unusual file.
template <typename T>
class Keeper {
 public:
  Keeper(FormRoom& room, RecordList<T>& out, bool& kept, std::size_t expected)
      : room_(room), out_(out), kept_(kept) {
    // Never more than the room holds: a list that grows past it is let go anyway.
    out_.reserve(std::min(expected, room_.left() / sizeof(T) + 1));
  }
  bool operator()(const T& item) {
    if (out_.size() == counted_ && !Grow()) return kept_ = false;
    out_.push_back(item);
    return true;
  }
  // Lets a list that did not fit go, with its room.
  void LetGoUnkept() {
    if (kept_) return;
    room_.GiveBack(counted_ * sizeof(T));
    out_ = {};
  }

 private:
  bool Grow() {
    const std::size_t c = counted_;
    const std::size_t grown = c < 256 ? 256 : c < (std::size_t{1} << 20) ? 2 * c : c + c / 4;
    if (!room_.Take(grown * sizeof(T))) return false;
    room_.GiveBack(c * sizeof(T));
    counted_ = grown;
    return true;
  }
  FormRoom& room_;
  RecordList<T>& out_;
  bool& kept_;
  std::size_t counted_ = 0;  // the capacity the room counts
};

}  // namespace

std::size_t BoardForm::KeptBytes() const {
  return parsed ? parsed->KeptBytes() : 0;
}

FileReading BoardFileReading() {
  FileReading reading;
  reading.endByte = kBoardFileEnd;
  reading.dropCRs = [](char* bytes, std::size_t size) {
    bool loneCR = false;
    return NormaliseCRs(bytes, size, loneCR);
  };
  reading.prepare = [](FileBytes& bytes, const std::string& path) {
    auto form = std::make_shared<BoardForm>();
    // What dropping the CRs leaves of them lies inside lines.
    form->loneCR = bytes.hasCR && std::memchr(bytes.buffer.get(), '\r', bytes.size) != nullptr;
    if (!form->loneCR && bytes.size <= ParsedBoard::kMaxBytes)
      form->parsed = std::make_shared<const ParsedBoard>(bytes.view(), path);
    bytes.form = std::move(form);
  };
  return reading;
}

std::size_t ParsedBoard::MarkerEnd(int k) const {
  std::optional<std::size_t>& after = markerEnds_[std::size_t(k)];
  if (after) return *after;
  const std::string_view marker = markers::kAll[k];
  // Where the first line from `from` (a line's start) up to `to` that equals the marker ends.
  const auto search = [&](std::size_t from, std::size_t to) {
    BoardReader r = BoardReader::OverNormalised(bytes_.substr(0, to), name_);
    r.SeekTo(from);
    return r.SkipToMarker(marker) ? r.offset() : kNoMarker;
  };
  if (marker == markers::kPinsEnd && pins_ && pinsFrom_ != kNoMarker) {
    // The pins' parse compared each line it read: what lies before and after it is searched.
    // The pins' section starts after a line "3 3 3 3": no line before it ends past it.
    after = search(0, pinsFrom_);
    if (*after == kNoMarker) after = pinsMarker_;
    if (*after == kNoMarker) after = search(pinsChecked_, bytes_.size());
  } else {
    after = search(0, bytes_.size());
  }
  return *after;
}

std::size_t ParsedBoard::LinesBetweenMarkers(int from, int to) const {
  const std::size_t start = MarkerEnd(from), stop = MarkerEnd(to);
  if (start == kNoMarker) return 0;
  const std::size_t end = stop == kNoMarker || stop < start ? bytes_.size() : stop;
  return CountLineFeeds(bytes_.data() + start, end - start) + 1;
}

const ParsedOutline& ParsedBoard::Outline() const {
  if (outline_) return *outline_;
  ParsedOutline o;
  Keeper<BoardPoint> keep(room_, o.rest, o.kept, 0);
  o.failure = ReadSection(bytes_, name_, [&](BoardReader& r) {
    ReadOutlineSection(
        r,
        [&](const BoardPoint& p) {
          o.first = p;
          o.hasFirst = true;
        },
        [&](const BoardPoint& p) { return keep(p); });
  });
  // A list not kept is read from the bytes by each pass: its points are let go.
  keep.LetGoUnkept();
  return outline_.emplace(std::move(o));
}

const BoardBoxes& ParsedBoard::PartBoxes() const {
  return *PartBoxesHeld();
}

const ParsedPads& ParsedBoard::Pads() const {
  return *PadsHeld();
}

std::shared_ptr<const BoardBoxes> ParsedBoard::PartBoxesHeld() const {
  if (boxes_) return boxes_;
  auto held = std::make_shared<BoardBoxes>();
  BoardBoxes& b = *held;
  // Two lines a part.
  Keeper<BoardBox> keep(room_, b.boxes, b.kept, LinesBetweenMarkers(0, 1) / 2);
  b.failure = ReadSection(bytes_, name_, [&](BoardReader& r) {
    r.UseMarkersOf(*this);
    ReadPartSection(r, [&](std::string_view, const BoardBox& box) { return keep(box); });
  });
  keep.LetGoUnkept();
  return boxes_ = std::move(held);
}

std::shared_ptr<const ParsedPads> ParsedBoard::PadsHeld() const {
  if (pads_) return pads_;
  auto held = std::make_shared<ParsedPads>();
  ParsedPads& p = *held;
  Keeper<BoardPoint> keep(room_, p.centres, p.kept, LinesBetweenMarkers(1, 2));
  p.failure = ReadSection(bytes_, name_, [&](BoardReader& r) {
    r.UseMarkersOf(*this);
    ReadPadSection(r, [&](const BoardPoint& pad) { return keep(pad); });
  });
  keep.LetGoUnkept();
  return pads_ = std::move(held);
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
  constexpr std::size_t kBlock = BlockList<ParsedPin>::kBlock;
  // The index by net is made in the same sweep, each net while it is near. Its room (what it
  // takes a record while it is made, and what grows with the nets) is counted apart while the
  // pins take theirs, and taken once they are read: the pins and the index are kept where they
  // would be were the index made after them.
  const auto making = [&](std::size_t records) { return records * 8 + 1024; };
  std::size_t growth = 0;
  const std::function<bool(std::size_t)> take = [&](std::size_t bytes) {
    if (making(p.records.size()) + growth + bytes > room_.left()) return false;
    growth += bytes;
    return true;
  };
  NetIndex::Making index(take, 0);
  bool indexing = true;
  // Each line read is compared with "4 4 4 4" up to the first equal one, so that the nails'
  // section is found without a search through the pins (MarkerEnd).
  const std::string_view marker = markers::kPinsEnd;
  const auto isMarker = [&](std::size_t from, std::size_t to) {
    return to - from == marker.size() && bytes_.substr(from, marker.size()) == marker;
  };
  const auto compare = [&](const PinRecord& record, const PinRecordLines& lines, std::size_t next) {
    const std::size_t start = pinsChecked_;
    pinsChecked_ = next;
    if (!lines.usual) {
      // Its lines were read one by one, the point's perhaps over several: all of them searched.
      BoardReader r = BoardReader::OverNormalised(bytes_.substr(0, next), name_);
      r.SeekTo(start);
      if (r.SkipToMarker(marker)) pinsMarker_ = r.offset();
      return;
    }
    // The name (not the marker, or the section would have ended), the point, the net and the
    // fourth line, each ended by an LF.
    const std::size_t point = start + record.name.size() + 1, net = at(record.net);
    const std::size_t fourth = at(lines.fourth);
    if (isMarker(point, net - 1))
      pinsMarker_ = net;
    else if (isMarker(net, net + record.net.size()))
      pinsMarker_ = fourth;
    else if (isMarker(fourth, next - 1))
      pinsMarker_ = next;
  };
  pinsFrom_ = pinsChecked_ = MarkerEnd(2);
  p.failure = ReadSection(bytes_, name_, [&](BoardReader& r) {
    r.UseMarkersOf(*this);
    ReadPinSection(r, [&](const PinRecord& record, const PinRecordLines& lines) {
      if (pinsMarker_ == kNoMarker) compare(record, lines, r.offset());
      if (p.records.size() % kBlock == 0) {
        if (!room_.Take(kBlock * sizeof(ParsedPin))) {
          p.kept = false;
          return false;
        }
        ReportProgress(name_, r.offset(), bytes_.size());
      }
      p.records.push_back({at(record.name), length(record.name), at(record.net), length(record.net),
                           record.x, record.y});
      p.afterLast = r.offset();
      indexing =
          indexing && index.Add(record.net) && making(p.records.size()) + growth <= room_.left();
      return true;
    });
    p.end = r.offset();
  });
  if (!p.kept) {
    room_.GiveBack(p.records.blocks() * kBlock * sizeof(ParsedPin));
    p.records.clear();
  } else if (indexing) {
    NetIndex built = index.Finish();
    const std::size_t total = making(p.records.size()) + growth;
    if (built.built() && room_.Take(total)) {
      pinNets_.emplace(std::move(built));
      room_.GiveBack(total - std::min(total, pinNets_->MemoryBytes()));
    }
  }
  return pins_.emplace(std::move(p));
}

const NetIndex* ParsedBoard::PinNets() const {
  Pins();
  return pinNets_ ? &*pinNets_ : nullptr;
}

const ParsedBoard::JoinedNames* ParsedBoard::NamesOnNet(std::uint32_t group) const {
  const NetIndex* index = PinNets();
  if (!index || group >= index->groups()) return nullptr;
  const auto kept = std::find_if(joinedNames_.begin(), joinedNames_.end(),
                                 [group](const auto& j) { return j->group == group; });
  if (kept != joinedNames_.end()) {
    // The latest asked for goes last, so that the ones in use stay.
    std::rotate(kept, kept + 1, joinedNames_.end());
    return joinedNames_.back().get();
  }
  const ParsedPins& pins = Pins();
  const std::span<const std::uint32_t> records = index->Records(group);
  // The records lie far apart, their names further: both are asked for ahead.
  constexpr std::size_t kAhead = 16;
  std::size_t chars = 0;
  for (std::size_t j = 0; j < records.size(); ++j) {
    if (j + kAhead < records.size()) __builtin_prefetch(&pins.records[records[j + kAhead]]);
    chars += pins.records[records[j]].nameLength + 1;
  }
  if (chars > 0xffffffffu) return nullptr;
  const std::size_t bytes =
      chars + (records.size() + 1) * sizeof(std::uint32_t) + records.size() * sizeof(BoardPoint);
  // Room is made by letting the oldest go.
  const auto letGoOldest = [this] {
    room_.GiveBack(joinedNames_.front()->roomBytes);
    joinedNames_.erase(joinedNames_.begin());
  };
  if (joinedNames_.size() == kKeptJoinedNames) letGoOldest();
  while (!room_.Take(bytes)) {
    if (joinedNames_.empty()) return nullptr;
    letGoOldest();
  }
  auto names = std::make_unique<JoinedNames>();
  names->group = group;
  names->roomBytes = bytes;
  names->text.reserve(chars);
  names->starts.reserve(records.size() + 1);
  names->points.reserve(records.size());
  for (std::size_t j = 0; j < records.size(); ++j) {
    if (j + kAhead < records.size()) {
      const ParsedPin& ahead = pins.records[records[j + kAhead]];
      __builtin_prefetch(bytes_.data() + ahead.name);
    }
    const ParsedPin& p = pins.records[records[j]];
    if (!names->starts.empty()) names->text += ' ';
    names->starts.push_back(static_cast<std::uint32_t>(names->text.size()));
    names->text.append(Text(p.name, p.nameLength));
    names->points.push_back({p.x, p.y});
  }
  names->starts.push_back(static_cast<std::uint32_t>(chars));
  joinedNames_.push_back(std::move(names));
  return joinedNames_.back().get();
}

const std::vector<std::uint32_t>* ParsedBoard::LineStarts(std::size_t from) const {
  if (lineStarts_ && lineStartsFrom_ <= from) return &*lineStarts_;
  if (lineStartsTooBig_) return nullptr;
  if (lineStarts_) LetGo(room_, *lineStarts_);
  lineStarts_.reset();
  std::vector<std::uint32_t> starts;
  const char* const base = bytes_.data();
  const std::size_t n = bytes_.size();
  lineStartsFrom_ = from;
  // Counted first, so that an index too big is never made, and one that fits is made at its size.
  std::size_t lineFeeds = 0, i = from;
  if (kWordsOfLineFeeds)
    for (; i + 8 <= n; i += 8) lineFeeds += CountOf(LineFeeds(base + i));
  for (; i < n; ++i) lineFeeds += base[i] == '\n';
  // The line after each LF starts after it. A word's first two LFs are written whether it has them
  // or not, and the count moves on by those it has: no branch a line, and the slots written past
  // the count are written over or dropped (their room is taken with the index's, as it is let go
  // by its capacity).
  constexpr std::size_t kSlack = 8;
  const std::size_t lines = from < n ? lineFeeds + 1 : 0;
  if (!room_.Take((lines + kSlack) * sizeof(std::uint32_t))) {
    lineStartsTooBig_ = true;
    return nullptr;
  }
  starts.resize(lines + kSlack);
  std::uint32_t* const out = starts.data();
  std::size_t k = 0;
  if (from < n) out[k++] = static_cast<std::uint32_t>(from);
  i = from;
  if (kWordsOfLineFeeds) {
    constexpr std::uint64_t kLast = std::uint64_t{1} << 63;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t m = LineFeeds(base + i);
      const auto next = static_cast<std::uint32_t>(i + 1);
      const std::size_t c = CountOf(m);
      out[k] = next + static_cast<std::uint32_t>(FirstOf(m | kLast));
      m &= m - 1;
      out[k + 1] = next + static_cast<std::uint32_t>(FirstOf(m | kLast));
      m &= m - 1;
      for (std::size_t j = 2; j < c; ++j, m &= m - 1)
        out[k + j] = next + static_cast<std::uint32_t>(FirstOf(m));
      if (((k + c) ^ k) > kLinesAReport) ReportProgress(name_, i, n);
      k += c;
    }
  }
  for (; i < n; ++i)
    if (base[i] == '\n') out[k++] = static_cast<std::uint32_t>(i + 1);
  // An LF that ends the bytes starts no line.
  lastLineEnd_ = n;
  if (k > 0 && out[k - 1] == n) {
    --k;
    lastLineEnd_ = n - 1;
  }
  starts.resize(k);
  return &lineStarts_.emplace(std::move(starts));
}

}  // namespace zelmora
