#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "board/netindex.h"
#include "search/fixturetable.h"

namespace zelmora {

// Whole numbers as texts, each made once and kept while the texts live: the counts of a list's
// rows, which most rows share.
class NumberTexts {
 public:
  std::string_view Text(std::size_t n) const;

 private:
  mutable std::unordered_map<std::size_t, std::string> made_;
};

// The nets of both sides as the Fixture window lists them: the top's in order, then the
// bottom's that the top has not, each with its pins on either side and its nails. A row holds no
// text: its net and counts are read from the sides' indexes by net, which the list keeps, so
// that a board of millions of nets costs the lists a few bytes a net on both sides and none
// where a side has none, and the nets without a nail cost a few bytes a net that has one.
class NetList {
 public:
  NetList(std::shared_ptr<const NetIndex> top, std::shared_ptr<const NetIndex> bottom);

  std::size_t size() const { return top_->groups() + bottomOnly_.size(); }
  // The row of each net, NetIndex::kNone for a net without pins.
  std::vector<std::uint32_t> RowsOf(const std::vector<std::string_view>& nets) const;
  std::string_view Net(std::size_t row) const;
  std::size_t TopPins(std::size_t row) const;
  std::size_t BottomPins(std::size_t row) const;
  std::size_t Nails(std::size_t row) const;
  // The pins of a row's net whose pad the solder mask leaves open on a side: all of the side's
  // where the side's index of open pins is none (it says nothing of a mask).
  std::size_t TopAccess(std::size_t row) const;
  std::size_t BottomAccess(std::size_t row) const;
  void SetOpenPins(std::shared_ptr<const NetIndex> top, std::shared_ptr<const NetIndex> bottom);
  // Counts a nail on the net of each row given (kNone counts none); once, after the rows.
  void CountNails(const std::vector<std::uint32_t>& rows);
  // The nets with a nail, and their rows in order.
  std::size_t Covered() const { return nailed_.size(); }
  std::span<const std::uint32_t> NailedRows() const { return nailed_; }
  // The row of the k-th net without a nail.
  std::size_t UncoveredRow(std::size_t k) const;

  const NumberTexts& numbers() const { return numbers_; }

 private:
  std::shared_ptr<const NetIndex> top_, bottom_;
  std::shared_ptr<const NetIndex> openTop_, openBottom_;
  // Each top group's bottom group, kNone for none; empty where the bottom has no nets.
  std::vector<std::uint32_t> bottomOfTop_;
  // The bottom's groups that the top has not, in order: the rows after the top's.
  std::vector<std::uint32_t> bottomOnly_;
  // The rows with nails, in order, and how many each has.
  std::vector<std::uint32_t> nailed_, nails_;
  NumberTexts numbers_;
};

// The nets list's rows (net, top_pins, bottom_pins, nails, top_access, bottom_access) and those of
// the nets without a nail (net, top_pins, bottom_pins), read from the list.
std::unique_ptr<FixtureTable::Rows> NetRows(std::shared_ptr<const NetList> list);
std::unique_ptr<FixtureTable::Rows> UncoveredNetRows(std::shared_ptr<const NetList> list);

}  // namespace zelmora
