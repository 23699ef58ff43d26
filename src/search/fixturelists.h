#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/boardsource.h"
#include "search/fixturetable.h"
#include "search/notes.h"
#include "search/viewer.h"

namespace zelmora {

// The Changes tab is there while a compare is on.
enum class FixtureTab { Nails, Uncovered, Nets, Parts, Notes, Changes };
inline constexpr const char* kFixtureTabNames[] = {"nails", "uncovered", "nets",
                                                   "parts", "notes",     "changes"};

namespace fixturecolumns {
using Order = FixtureTable::Order;
inline constexpr FixtureTable::Column kNails[] = {{"Nail", "nail", Order::Natural},
                                                  {"Side", "side", Order::Text},
                                                  {"X", "x", Order::Number},
                                                  {"Y", "y", Order::Number},
                                                  {"Net", "net", Order::Text},
                                                  {"Label", "label", Order::Text},
                                                  {"Net pins", "net_pins", Order::Number}};
inline constexpr FixtureTable::Column kUncovered[] = {
    {"Net", "net", Order::Text},
    {"Top pins", "top_pins", Order::Number},
    {"Bottom pins", "bottom_pins", Order::Number}};
// The access columns: the pins of the net on that side whose pad the solder mask leaves open.
// The counts are titled on two lines, so that the net keeps room beside six columns.
inline constexpr FixtureTable::Column kNets[] = {
    {"Net", "net", Order::Text},
    {"Top\npins", "top_pins", Order::Number},
    {"Bottom\npins", "bottom_pins", Order::Number},
    {"Nails", "nails", Order::Number},
    {"Top\naccess", "top_access", Order::Number},
    {"Bottom\naccess", "bottom_access", Order::Number}};
inline constexpr FixtureTable::Column kParts[] = {
    {"Part", "part", Order::Text}, {"Side", "side", Order::Text}, {"Pins", "pins", Order::Number}};
inline constexpr FixtureTable::Column kNotes[] = {{"What", "what", Order::Text},
                                                  {"Name", "name", Order::Natural},
                                                  {"Side", "side", Order::Text},
                                                  {"Note", "note", Order::Text},
                                                  {"When", "when", Order::Text}};
inline constexpr FixtureTable::Column kChanges[] = {
    {"Change", "change", Order::Text},   {"What", "what", Order::Text},
    {"Name", "name", Order::Natural},    {"Side", "side", Order::Text},
    {"Old X", "old_x", Order::Number},   {"Old Y", "old_y", Order::Number},
    {"New X", "new_x", Order::Number},   {"New Y", "new_y", Order::Number},
    {"Old net", "old_net", Order::Text}, {"New net", "new_net", Order::Text}};
}  // namespace fixturecolumns

// Whether some tab has a column of that key.
constexpr bool IsFixtureColumn(std::string_view key) {
  using namespace fixturecolumns;
  const auto in = [key](const auto& columns) {
    for (const FixtureTable::Column& c : columns)
      if (key == c.key) return true;
    return false;
  };
  return in(kNails) || in(kUncovered) || in(kNets) || in(kParts) || in(kNotes) || in(kChanges);
}

// The four lists of the board on screen, from the file versions read last.
struct FixtureLists {
  FixtureTable nails{fixturecolumns::kNails};
  FixtureTable uncovered{fixturecolumns::kUncovered};
  FixtureTable nets{fixturecolumns::kNets};
  FixtureTable parts{fixturecolumns::kParts};
  // The board's notes: not read from its files, so kept while they are read again.
  FixtureTable notes{fixturecolumns::kNotes};
  // What a compare found, a row a change, and its summary line; empty while none is on.
  FixtureTable changes{fixturecolumns::kChanges};
  std::string changesSummary;
  std::size_t coveredNets = 0;  // nets with a nail on either side

  FixtureTable& Table(FixtureTab tab);
  const FixtureTable& Table(FixtureTab tab) const {
    return const_cast<FixtureLists*>(this)->Table(tab);
  }
  // "412 of 4,146 nails" (or nets, parts, changes), and "N of M nets have a nail (P %)"; once a
  // board without a nail was read, "The board has no nails" and the same after it.
  std::string CountLine(FixtureTab tab) const;
  std::string CoverageLine() const;

  // Reads the lists again when a side of the board on screen changed since they were read (or
  // was never read), and the changes where the compare found them anew; empties them while no
  // board is shown. A read error leaves the rows read before it and is raised again. True when
  // the lists changed.
  bool Follow(Viewer& v);
  void Clear();
  // The notes tab's rows, in the notes' order, sorted as before.
  void ShowNotes(const Notes& notes);

  // What the search dialogs offer as the user types: up to `most` names that contain `typed`
  // with ASCII case ignored, each once: those that begin with it first, then the others, each in
  // natural order. Pins are named as typed for the pin search, without their leading blank.
  enum class Names { Nails, Pins, Parts, Nets };
  std::vector<std::string> Matching(Names names, std::string_view typed, std::size_t most) const;

  // The versions the lists were read from (none while they are empty), and whether the reading
  // reached each side's pins.
  const std::array<std::shared_ptr<const SideVersion>, 2>& versions() const { return versions_; }
  bool PinsRead(int side) const { return pinsRead_[side]; }

 private:
  void Read(Viewer& v);
  void ClearBoard();
  bool FollowChanges(const RevisionCompare& compare);
  // The versions of both sides read: they stay alive with the lists, whose rows point into them.
  std::array<std::shared_ptr<const SideVersion>, 2> versions_;
  // Whether each side's pins were read, whose names are read again where asked for.
  std::array<bool, 2> pinsRead_{};
  bool read_ = false;
  // The compare's generation the changes were listed from; none while none are.
  std::optional<std::uint64_t> changesListed_;
};

// The Changes tab's rows: numbers as the files wrote them (a pin's as its value's shortest text).
void ListChanges(FixtureTable& table, const RevisionChanges& changes);

}  // namespace zelmora
