/*
 * Answers searches and listings for one side of a board by scanning the runs of pins, parts and
 * nails that other SideVersion methods hand out. Filtered or converted items are batched by
 * Gathered, and GatherRuns sees that the last, partly filled batch is delivered too. A callback
 * that returns false stops the scan beneath it, through nested layers as well.
 */
#include "board/boardsource.h"

#include <array>
#include <deque>

#include "board/compare.h"
#include "board/decimal.h"

namespace zelmora {

namespace {

// Items gathered into runs for `run`, which stops the gathering by returning false.
template <typename T>
class Gathered {
 public:
  explicit Gathered(RunOf<T> run) : run_(run) {}
  // False once the run stopped.
  bool Add(const T& item) {
    // The slot at n_ is always free, because the item that fills the array flushes it at once.
    // Callers must stop at the first false: items added after it are dropped, though Add returns
    // true again until the array is full.
    items_[n_++] = item;
    return n_ < kRun || Flush();
  }
  bool Flush() {
    // An empty batch is not handed on, so a list without items never calls the run. The span
    // points into items_, which later items overwrite, so the run must copy what it keeps.
    if (n_ > 0 && going_) going_ = run_(std::span<const T>(items_.data(), n_));
    n_ = 0;
    return going_;
  }

 private:
  static constexpr std::size_t kRun = 512;
  RunOf<T> run_;
  std::array<T, kRun> items_{};
  std::size_t n_ = 0;
  bool going_ = true;
};

// Hands on what `read` adds through the gathering, the items before an error first.
template <typename T, typename Read>
void GatherRuns(RunOf<T> run, Read&& read) {
  Gathered<T> gathered(run);
  try {
    read(gathered);
  } catch (const BoardError&) {
    // If reading fails after 700 items, the run has had 512 and gets the other 188 here before the
    // error goes on. A run that has stopped never asked for the item that failed, so the error is
    // dropped.
    if (gathered.Flush()) throw;
    return;
  }
  gathered.Flush();
}

}  // namespace

void SideVersion::ForEachPartBoxRun(RunOf<BoardBox> run) const {
  GatherRuns<BoardBox>(run, [&](Gathered<BoardBox>& boxes) {
    ForEachPartRun([&](std::span<const PartRecord> parts) {
      for (const PartRecord& p : parts)
        if (!boxes.Add(p.box)) return false;
      return true;
    });
  });
}

void SideVersion::MarkNailsHolding(std::span<const std::uint64_t> places, std::uint64_t,
                                   std::string_view needle, std::vector<bool>& match,
                                   std::size_t first) const {
  // The nail at places[k] answers for match[first + k], which must exist already. Entries are only
  // ever set, so the caller clears them beforehand.
  for (std::size_t k = 0; k < places.size(); ++k) {
    const NailRecord n = NailAt(places[k]);
    for (const std::string_view cell : {n.nail, n.x, n.y, n.net, n.label}) {
      if (!HoldsFolded(cell, needle)) continue;
      match[first + k] = true;
      break;
    }
  }
}

void SideVersion::ForEachPinOnNet(std::string_view net, RunOf<PinRecord> run) const {
  GatherRuns<PinRecord>(run, [&](Gathered<PinRecord>& on) {
    ForEachPinRun([&](std::span<const PinRecord> pins) {
      for (const PinRecord& p : pins)
        if (EqualsNoCase(p.net, net) && !on.Add(p)) return false;
      return true;
    });
  });
}

void SideVersion::ForEachPinOnNetJoined(std::string_view net, FunctionRef<void(std::string_view)>,
                                        RunOf<PinPoint> run) const {
  GatherRuns<PinPoint>(run, [&](Gathered<PinPoint>& points) {
    // Both layers flush on an error, so points found before it still arrive first.
    ForEachPinOnNet(net, [&](std::span<const PinRecord> pins) {
      for (const PinRecord& p : pins)
        if (!points.Add({p.name, p.x, p.y})) return false;
      return true;
    });
  });
}

PinGroups SideVersion::PinNets() const {
  // The nets are views of the version's texts where they stay, else of copies.
  std::vector<std::string_view> nets;
  // A deque leaves its strings in place as it grows; a vector would move them and leave the views
  // in nets dangling.
  std::deque<std::string> copies;
  const bool stay = TextsStay();
  PinGroups groups;
  try {
    ForEachPinRun([&](std::span<const PinRecord> pins) {
      for (const PinRecord& p : pins) nets.push_back(stay ? p.net : copies.emplace_back(p.net));
      return true;
    });
  } catch (const BoardError& e) {
    // The error is returned with the groups, and the pins read before it are still indexed.
    groups.error = e;
  }
  groups.pins = nets.size();
  groups.index =
      std::make_shared<const NetIndex>(nets.size(), [&nets](std::size_t i) { return nets[i]; });
  return groups;
}

void SideVersion::ForEachPinAndFourthRun(PinsAndFourths run) const {
  std::vector<std::string_view> none;
  ForEachPinRun([&](std::span<const PinRecord> pins) {
    // One empty view for each pin keeps the two lists the same length.
    none.resize(pins.size());
    return run(pins, none);
  });
}

FoundPin SideVersion::FindPin(std::string_view typed) const {
  FoundPin pin;
  // Pin names are matched with a leading space, so typing 12 finds the pin named " 12". The first
  // match wins.
  const std::string key = " " + std::string(typed);
  ForEachPinRun([&](std::span<const PinRecord> pins) {
    for (const PinRecord& p : pins) {
      if (!EqualsNoCase(p.name, key)) continue;
      pin = {true, std::string(p.name), p.x, p.y, std::string(p.net), {}};
      return false;
    }
    return true;
  });
  return pin;
}

void SideVersion::ForEachPartNamed(
    std::string_view name, FunctionRef<bool(std::string_view, const BoardBox&)> found) const {
  ForEachPartRun([&](std::span<const PartRecord> parts) {
    for (const PartRecord& p : parts)
      if (EqualsNoCase(p.name, name) && !found(p.name, p.box)) return false;
    return true;
  });
}

void SideVersion::FindNails(std::span<const std::string> numbers, std::span<FoundNail> found,
                            std::size_t labelChars) const {
  std::size_t left = 0;
  // Counts the numbers still sought, so the scan can end early. For "7", "" and "7" it starts at
  // 2, and the first nail 7 fills both entries and ends the scan.
  for (const std::string& number : numbers) left += !number.empty();
  if (left == 0) return;
  ForEachNailRun([&](std::span<const PlacedNail> nails) {
    for (const PlacedNail& n : nails) {
      for (std::size_t k = 0; k < numbers.size(); ++k) {
        if (numbers[k].empty() || found[k].found || n.record.nail != numbers[k]) continue;
        FoundNail& f = found[k];
        f.found = true;
        // A bad coordinate marks only this entry; its net and label are still filled in, and the
        // search goes on.
        if (!ParseDecimal(n.record.x, f.x) || !ParseDecimal(n.record.y, f.y))
          f.error = BoardError(errors::kInvalidNumber);
        f.net.assign(n.record.net);
        f.label.assign(Head(n.record.label, labelChars));
        if (--left == 0) return false;
      }
    }
    return true;
  });
}

std::string OpenedBoard::SideFile(SideKind side) const {
  const std::vector<std::string> files = Files();
  if (files.empty()) return {};
  // With a single file, both sides get that one.
  return side == SideKind::Top ? files.front() : files.back();
}

bool SideVersion::ForNetEntry(std::string_view, FunctionRef<void(std::string_view)>,
                              FunctionRef<void(std::string_view)>) const {
  // Neither callback is called here.
  return false;
}

}  // namespace zelmora
