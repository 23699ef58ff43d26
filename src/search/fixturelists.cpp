#include "search/fixturelists.h"

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <unordered_map>

#include "board/boarderror.h"
#include "board/compare.h"
#include "board/netindex.h"
#include "board/progress.h"
#include "search/netlist.h"

namespace zelmora {

namespace {

constexpr std::string_view kSides[] = {"top", "bottom"};

// The nails of both sides as rows that find their records again by their places in the sides'
// versions, and its net's pin count as a text shared by the rows with that count. The rows hold
// the versions, so they never outlive what they view; a changed file is a new version and new
// rows.
class NailRows final : public FixtureTable::Rows {
 public:
  struct Side {
    std::shared_ptr<const SideVersion> version;
    std::uint64_t end = 0;  // where its last record ends
  };

  NailRows(std::array<Side, 2> sides, std::size_t topRows, std::size_t rows)
      : sides_(std::move(sides)), topRows_(topRows) {
    places_.reserve(rows);
    countAt_.reserve(rows);
  }
  void Add(std::uint64_t place, std::size_t netPins) {
    places_.push_back(place);
    const auto at = static_cast<std::uint32_t>(counts_.size());
    std::uint32_t* known;
    if (netPins < kSmall) {
      if (smallTexts_.empty()) smallTexts_.assign(kSmall, kNone);
      known = &smallTexts_[netPins];
    } else {
      known = &countTexts_.try_emplace(netPins, kNone).first->second;
    }
    if (*known == kNone) {
      *known = at;
      counts_.append(std::to_string(netPins));
      counts_.push_back('\n');
    }
    countAt_.push_back(*known);
  }
  void Done() {
    std::vector<std::uint32_t>().swap(smallTexts_);
    std::unordered_map<std::size_t, std::uint32_t>().swap(countTexts_);
  }
  void SetEnd(int side, std::uint64_t end) { sides_[side].end = end; }

  std::size_t size() const override { return places_.size(); }

  std::string_view Cell(std::size_t row, std::size_t column) const override {
    switch (column) {
      case 1:
        return kSides[row < topRows_ ? 0 : 1];
      case 6: {
        const std::string_view rest = std::string_view(counts_).substr(countAt_[row]);
        return rest.substr(0, rest.find('\n'));
      }
      default:
        break;
    }
    const NailRecord n = sides_[row < topRows_ ? 0 : 1].version->NailAt(places_[row]);
    switch (column) {
      case 0:
        return n.nail;
      case 2:
        return n.x;
      case 3:
        return n.y;
      case 4:
        return n.net;
      default:
        return n.label;
    }
  }

  void Mark(std::string_view needle, std::vector<bool>& match) const override {
    for (int s = 0; s < 2; ++s) {
      const std::size_t first = s == 0 ? 0 : topRows_, last = s == 0 ? topRows_ : places_.size();
      if (first < last)
        sides_[s].version->MarkNailsHolding(
            std::span<const std::uint64_t>(places_.data() + first, last - first), sides_[s].end,
            needle, match, first);
    }
    const bool sides[2] = {HoldsFolded(kSides[0], needle), HoldsFolded(kSides[1], needle)};
    const bool digits = needle.find_first_not_of("0123456789") == std::string_view::npos;
    for (std::size_t row = 0; row < places_.size(); ++row)
      if (!match[row] &&
          (sides[row < topRows_ ? 0 : 1] || (digits && HoldsFolded(Cell(row, 6), needle))))
        match[row] = true;
  }

 private:
  std::array<Side, 2> sides_;
  std::size_t topRows_;
  std::vector<std::uint64_t> places_;
  std::vector<std::uint32_t> countAt_;
  std::string counts_;  // each count's text once, a line feed after it
  // Where each count's text is, while rows are added: most counts are small.
  static constexpr std::size_t kSmall = 4096;
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  std::vector<std::uint32_t> smallTexts_;
  std::unordered_map<std::size_t, std::uint32_t> countTexts_;
};

}  // namespace

std::vector<std::string> FixtureLists::Matching(Names names, std::string_view typed,
                                                std::size_t most) const {
  std::string folded(typed);
  for (char& c : folded) c = static_cast<char>(kFold[static_cast<unsigned char>(c)]);
  // The best `most` so far, in order: every name is seen, but only these are kept.
  struct Offered {
    bool inside;  // holds the text but does not begin with it
    std::string name;
  };
  const auto before = [](bool inside, std::string_view name, const Offered& b) {
    if (inside != b.inside) return b.inside;
    return NaturalLess(name, b.name) || (!NaturalLess(b.name, name) && name < b.name);
  };
  std::vector<Offered> best;
  const auto offer = [&](std::string_view name) {
    if (most == 0 || !HoldsFolded(name, folded)) return;
    const bool inside = !HoldsFolded(name.substr(0, folded.size()), folded);
    if (best.size() == most && !before(inside, name, best.back())) return;
    const auto at = std::partition_point(
        best.begin(), best.end(), [&](const Offered& o) { return !before(inside, name, o); });
    if (at != best.begin() && std::prev(at)->name == name) return;  // each name once
    best.insert(at, Offered{inside, std::string(name)});
    if (best.size() > most) best.pop_back();
  };
  const auto column = [&](const FixtureTable& t) {
    for (std::size_t row = 0; row < t.rows(); ++row) {
      offer(t.Cell(row, 0));
      if ((row & kLinesAReport) == kLinesAReport) ReportBusy();
    }
  };
  switch (names) {
    case Names::Nails:
      column(nails);
      break;
    case Names::Parts:
      column(parts);
      break;
    case Names::Nets:
      column(nets);
      break;
    case Names::Pins:
      // Read again rather than kept: views of every name would outgrow a file of short lines. Up
      // to where the lists' reading stopped, as it read them.
      for (int s = 0; s < 2; ++s) {
        if (!pinsRead_[s] || !versions_[s]) continue;
        try {
          versions_[s]->ForEachPinRun([&](std::span<const PinRecord> run) {
            for (const PinRecord& p : run) offer(p.name.substr(p.name.starts_with(' ') ? 1 : 0));
            return true;
          });
        } catch (const BoardError&) {
        }
      }
      break;
  }
  std::vector<std::string> out;
  out.reserve(best.size());
  for (Offered& o : best) out.push_back(std::move(o.name));
  return out;
}

FixtureTable& FixtureLists::Table(FixtureTab tab) {
  switch (tab) {
    case FixtureTab::Nails:
      return nails;
    case FixtureTab::Uncovered:
      return uncovered;
    case FixtureTab::Nets:
      return nets;
    case FixtureTab::Parts:
      return parts;
    case FixtureTab::Notes:
      return notes;
    case FixtureTab::Changes:
      break;
  }
  return changes;
}

std::string FixtureLists::CountLine(FixtureTab tab) const {
  static constexpr const char* kNouns[] = {"nails", "nets", "nets", "parts", "notes", "changes"};
  const FixtureTable& t = Table(tab);
  if (tab == FixtureTab::Nails && read_ && t.rows() == 0) return "The board has no nails";
  return GroupedNumber(t.shown().size()) + " of " + GroupedNumber(t.rows()) + " " +
         kNouns[static_cast<int>(tab)];
}

std::string FixtureLists::CoverageLine() const {
  const std::size_t all = nets.rows();
  // Tenths of a percent, rounded down: 100.0 % only when every net has a nail.
  const std::uint64_t tenths = all ? static_cast<std::uint64_t>(coveredNets) * 1000 / all : 0;
  return std::string(read_ && nails.rows() == 0 ? "The board has no nails: " : "") +
         GroupedNumber(coveredNets) + " of " + GroupedNumber(all) + " nets have a nail (" +
         std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " %)";
}

void FixtureLists::ShowNotes(const Notes& n) {
  notes.Clear();
  for (const Note& note : n.all())
    notes.AddRow(
        {kFindKindNames[static_cast<int>(note.what)], note.name, note.side, note.text, note.when});
  notes.SortBy(notes.sortColumn(), notes.descending());
}

void FixtureLists::Clear() {
  ClearBoard();
  changes.Clear();
  changesSummary.clear();
  changesListed_.reset();
}

void FixtureLists::ClearBoard() {
  for (FixtureTab tab :
       {FixtureTab::Nails, FixtureTab::Uncovered, FixtureTab::Nets, FixtureTab::Parts})
    Table(tab).Clear();
  coveredNets = 0;
  versions_ = {};
  pinsRead_ = {};
  read_ = false;
}

bool FixtureLists::Follow(Viewer& v) {
  if (v.DisplayMode == DisplayMode::NoBoard) {
    const bool had = read_;
    Clear();
    return had;
  }
  if (read_) {
    // Unchanged sides are the same versions: no reading at all.
    const std::shared_ptr<const SideVersion> top = v.board->Source(SideKind::Top).Now();
    const std::shared_ptr<const SideVersion> bottom = v.board->Source(SideKind::Bottom).Now();
    if (versions_[0] && top->SameAs(*versions_[0]) && versions_[1] && bottom->SameAs(*versions_[1]))
      return FollowChanges(v.compare);
  }
  // The changes first: they are listed whether or not the board's files can be read.
  FollowChanges(v.compare);
  Read(v);
  return true;
}

bool FixtureLists::FollowChanges(const RevisionCompare& compare) {
  if (!compare.on()) {
    if (!changesListed_) return false;
    changes.Clear();
    changesSummary.clear();
    changesListed_.reset();
    return true;
  }
  if (changesListed_ == compare.generation) return false;
  ListChanges(changes, compare.changes);
  changes.SortBy(changes.sortColumn(), changes.descending());
  // Changes still to be found (a revision that could not be read) have no summary.
  changesSummary = compare.now[0] ? compare.changes.Summary() : std::string();
  changesListed_ = compare.generation;
  return true;
}

void ListChanges(FixtureTable& table, const RevisionChanges& changes) {
  table.Clear();
  std::size_t bytes = 0;
  for (const Change& c : changes.changes)
    bytes += c.name.size() + c.oldX.size() + c.oldY.size() + c.newX.size() + c.newY.size() +
             c.oldNet.size() + c.newNet.size() + 32;
  table.Reserve(changes.changes.size(), bytes);
  for (const Change& c : changes.changes)
    table.AddRow({kChangeKindNames[static_cast<int>(c.kind)],
                  kChangeWhatNames[static_cast<int>(c.what)], c.name,
                  c.sided ? kSides[c.side == SideKind::Top ? 0 : 1] : std::string_view(), c.oldX,
                  c.oldY, c.newX, c.newY, c.oldNet, c.newNet});
}

namespace {

// The part a pin name line names: after its leading blank, up to the first ".".
std::string_view PartOfPin(std::string_view name) {
  if (name.empty() || name[0] != ' ') return {};
  name.remove_prefix(1);
  const std::size_t dot = name.find('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(0, dot);
}

// What the lists read of one side, in its file's order.
struct SideRead {
  std::shared_ptr<const SideVersion> version;
  // Copies of the texts kept, where the version's own go with each reading of it.
  bool textsStay = true;
  std::deque<std::string> copies;
  std::string_view Keep(std::string_view text) {
    return textsStay ? text : copies.emplace_back(text);
  }
  std::vector<std::string_view> partNames;
  PinGroups pins;
  PinGroups openPins;  // no index: every pin is open
  bool pinsRead = false;
  // The nails are counted here and listed once both sides' nets are known, read again rather
  // than held: their texts would cost more than the rows made of them.
  std::size_t nails = 0;
};

// One side's parts, pins and nails, the nails' nets after those of the sides before it (in
// `nailNets`, with the bytes of their texts in `nailBytes`). A read error is raised once what
// was read before it is in.
void ReadSide(SideRead& side, std::vector<std::string_view>& nailNets, std::size_t& nailBytes) {
  const SideVersion& version = *side.version;
  side.textsStay = version.TextsStay();
  version.ForEachPartRun([&](std::span<const PartRecord> run) {
    for (const PartRecord& p : run) side.partNames.push_back(side.Keep(p.name));
    return true;
  });
  side.pinsRead = true;
  side.pins = version.PinNets();
  if (side.pins.error) throw *side.pins.error;
  side.openPins = version.OpenPinNets();
  version.ForEachNailRun([&](std::span<const PlacedNail> run) {
    for (const PlacedNail& placed : run) {
      const NailRecord& n = placed.record;
      ++side.nails;
      nailNets.push_back(side.Keep(n.net));
      nailBytes += n.nail.size() + n.x.size() + n.y.size() + n.net.size() + n.label.size();
    }
    return true;
  });
}

// Each row's texts, at most ten digits a number, a line feed after each text, and its side.
constexpr std::size_t kNumber = 10, kSide = 6;

// The nails of both sides, each counting towards its net's row; rows that find their records
// again where both sides can, else rows of their own texts.
void ListNails(FixtureTable& nails, std::array<SideRead, 2>& sides, const NetList& nets,
               const std::vector<std::uint32_t>& nailRow, std::size_t nailBytes) {
  const std::size_t count = sides[0].nails + sides[1].nails;
  const bool byPlace = std::all_of(sides.begin(), sides.end(), [](const SideRead& s) {
    return s.version && s.version->TextsStay();
  });
  std::unique_ptr<NailRows> placed;
  if (byPlace) {
    placed =
        std::make_unique<NailRows>(std::array<NailRows::Side, 2>{NailRows::Side{sides[0].version},
                                                                 NailRows::Side{sides[1].version}},
                                   sides[0].nails, count);
  } else {
    nails.Reserve(count, nailBytes + count * (kSide + kNumber + 7));
  }
  std::size_t nail = 0;
  for (int s = 0; s < 2; ++s) {
    if (sides[s].nails == 0) continue;
    std::size_t listed = 0;
    std::uint64_t last = 0;
    sides[s].version->ForEachNailRun([&](std::span<const PlacedNail> run) {
      for (const PlacedNail& p : run) {
        const NailRecord& n = p.record;
        const std::uint32_t row = nailRow[nail++];
        const std::size_t netPins =
            row == NetIndex::kNone ? 0 : nets.TopPins(row) + nets.BottomPins(row);
        if (placed) {
          placed->Add(p.place, netPins);
        } else {
          nails.AddRow({n.nail, kSides[s], n.x, n.y, n.net, n.label, std::to_string(netPins)});
        }
        last = p.place;
        if (++listed == sides[s].nails) return false;
      }
      return true;
    });
    if (placed) placed->SetEnd(s, sides[s].version->NailEnd(last));
  }
  if (placed) {
    placed->Done();
    nails.SetRows(std::move(placed));
  }
}

// How many of a side's pins name each of its parts: by the part before the pin name's ".", each
// part's count shared by the parts of that name. The pins are read again, up to where their
// reading stopped.
std::vector<std::size_t> PinsOfParts(const SideRead& side) {
  const std::vector<std::string_view>& names = side.partNames;
  const NetIndex byName(names.size(), [&names](std::size_t i) { return names[i]; });
  std::vector<std::size_t> counts(byName.groups());
  if (side.pinsRead) {
    // A part's pins mostly follow each other.
    std::string_view last;
    std::uint32_t lastGroup = NetIndex::kNone;
    try {
      side.version->ForEachPinRun([&](std::span<const PinRecord> run) {
        constexpr std::size_t kAhead = 16;
        for (std::size_t i = 0; i < run.size(); ++i) {
          if (i + kAhead < run.size()) byName.Prefetch(PartOfPin(run[i + kAhead].name));
          const std::string_view part = PartOfPin(run[i].name);
          if (part.empty()) continue;
          if (lastGroup == NetIndex::kNone || !EqualsNoCase(part, last)) {
            last = part;
            lastGroup = byName.Find(part);
          }
          if (lastGroup != NetIndex::kNone) ++counts[lastGroup];
        }
        return true;
      });
    } catch (const BoardError&) {
    }
  }
  // Each name's count through its group, not looked up again name by name.
  std::vector<std::size_t> pinsOf(names.size());
  for (std::uint32_t g = 0; g < byName.groups(); ++g)
    for (const std::uint32_t i : byName.Records(g)) pinsOf[i] = counts[g];
  return pinsOf;
}

// The parts of both sides, each with the pins of its side that name it.
void ListParts(FixtureTable& parts, std::array<SideRead, 2>& sides) {
  std::size_t partBytes = 0, count = 0;
  for (const SideRead& side : sides) {
    count += side.partNames.size();
    for (const std::string_view name : side.partNames) partBytes += name.size();
  }
  parts.Reserve(count, partBytes + count * (kSide + kNumber + 3));
  for (int s = 0; s < 2; ++s) {
    std::vector<std::string_view>& names = sides[s].partNames;
    const std::vector<std::size_t> pinsOf = PinsOfParts(sides[s]);
    for (std::size_t i = 0; i < names.size(); ++i)
      parts.AddRow({names[i], kSides[s], std::to_string(pinsOf[i])});
    std::vector<std::string_view>().swap(names);
  }
}

}  // namespace

void FixtureLists::Read(Viewer& v) {
  ClearBoard();
  read_ = true;
  // Not asked as the passes ask: the lists follow what the passes read.
  versions_ = {v.board->Source(SideKind::Top).Now(), v.board->Source(SideKind::Bottom).Now()};

  // Each side's sections in file order; the first error ends the reading, and what was read
  // before it is listed.
  std::array<SideRead, 2> sides;
  std::vector<std::string_view> nailNets;  // both sides', to find them all at once
  std::size_t nailBytes = 0;
  std::optional<BoardError> error;
  for (int s = 0; s < 2 && !error; ++s) {
    sides[s].version = versions_[s];
    try {
      ReadSide(sides[s], nailNets, nailBytes);
    } catch (const BoardError& e) {
      error = e;
    }
    pinsRead_[s] = sides[s].pinsRead;
  }
  // A side whose pins were not reached has no groups.
  for (SideRead& side : sides)
    if (!side.pins.index)
      side.pins.index = std::make_shared<const NetIndex>(
          0, [](std::size_t) { return std::string_view(); }, std::function<bool(std::size_t)>(),
          false);

  // The nets and those without a nail, each nail counting towards its net's row.
  auto netList = std::make_shared<NetList>(sides[0].pins.index, sides[1].pins.index);
  std::vector<std::uint32_t> nailRow = netList->RowsOf(nailNets);
  std::vector<std::string_view>().swap(nailNets);
  ListNails(nails, sides, *netList, nailRow, nailBytes);
  netList->CountNails(nailRow);
  std::vector<std::uint32_t>().swap(nailRow);
  coveredNets = netList->Covered();
  netList->SetOpenPins(sides[0].openPins.index, sides[1].openPins.index);
  nets.SetRows(NetRows(netList));
  uncovered.SetRows(UncoveredNetRows(std::move(netList)));
  ListParts(parts, sides);

  for (FixtureTab tab :
       {FixtureTab::Nails, FixtureTab::Uncovered, FixtureTab::Nets, FixtureTab::Parts}) {
    FixtureTable& t = Table(tab);
    t.SortBy(t.sortColumn(), t.descending());
  }
  if (error) throw *error;
}

}  // namespace zelmora
