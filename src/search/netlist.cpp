#include "search/netlist.h"

#include <algorithm>
#include <bit>
#include <initializer_list>

#include "board/compare.h"
#include "board/progress.h"

namespace zelmora {

namespace {

// Calls `visit(k, key)` for each k below n in order, `key` the hash of net(k), made once and
// asked for in each of `indexes` some look-ups before: their tables are far larger than the
// caches.
template <typename Net, typename Visit>
void LookUpAhead(std::size_t n, Net&& net, std::initializer_list<const NetIndex*> indexes,
                 Visit&& visit) {
  constexpr std::size_t kAhead = 16;
  NetIndex::Key keys[kAhead];
  const auto ask = [&](std::size_t k) {
    keys[k % kAhead] = NetIndex::KeyOf(net(k));
    for (const NetIndex* index : indexes) index->Prefetch(keys[k % kAhead]);
  };
  for (std::size_t k = 0; k < std::min(kAhead, n); ++k) ask(k);
  for (std::size_t k = 0; k < n; ++k) {
    const NetIndex::Key key = keys[k % kAhead];
    if (k + kAhead < n) ask(k + kAhead);
    visit(k, key);
    if ((k & kLinesAReport) == kLinesAReport) ReportBusy();
  }
}

}  // namespace

std::string_view NumberTexts::Text(std::size_t n) const {
  const auto [at, made] = made_.try_emplace(n);
  if (made) at->second = std::to_string(n);
  return at->second;
}

NetList::NetList(std::shared_ptr<const NetIndex> top, std::shared_ptr<const NetIndex> bottom)
    : top_(std::move(top)), bottom_(std::move(bottom)) {
  const std::size_t groups = bottom_->groups();
  if (groups) bottomOfTop_.assign(top_->groups(), NetIndex::kNone);
  LookUpAhead(
      groups, [&](std::size_t g) { return bottom_->Net(static_cast<std::uint32_t>(g)); },
      {top_.get()},
      [&](std::size_t g, const NetIndex::Key& key) {
        const std::uint32_t t = top_->Find(key);
        if (t != NetIndex::kNone)
          bottomOfTop_[t] = static_cast<std::uint32_t>(g);
        else
          bottomOnly_.push_back(static_cast<std::uint32_t>(g));
      });
  bottomOnly_.shrink_to_fit();
}

std::vector<std::uint32_t> NetList::RowsOf(const std::vector<std::string_view>& nets) const {
  std::vector<std::uint32_t> rows(nets.size());
  LookUpAhead(
      nets.size(), [&](std::size_t k) { return nets[k]; }, {top_.get(), bottom_.get()},
      [&](std::size_t k, const NetIndex::Key& key) {
        std::uint32_t row = top_->Find(key);
        if (row == NetIndex::kNone) {
          // Not on the top: a net of the bottom's own, whose rows follow the top's in order.
          const std::uint32_t g = bottom_->Find(key);
          if (g != NetIndex::kNone)
            row = static_cast<std::uint32_t>(
                top_->groups() + (std::lower_bound(bottomOnly_.begin(), bottomOnly_.end(), g) -
                                  bottomOnly_.begin()));
        }
        rows[k] = row;
      });
  return rows;
}

std::string_view NetList::Net(std::size_t row) const {
  const std::size_t topRows = top_->groups();
  return row < topRows ? top_->Net(static_cast<std::uint32_t>(row))
                       : bottom_->Net(bottomOnly_[row - topRows]);
}

std::size_t NetList::TopPins(std::size_t row) const {
  return row < top_->groups() ? top_->Count(static_cast<std::uint32_t>(row)) : 0;
}

std::size_t NetList::BottomPins(std::size_t row) const {
  const std::size_t topRows = top_->groups();
  if (row >= topRows) return bottom_->Count(bottomOnly_[row - topRows]);
  const std::uint32_t g = bottomOfTop_.empty() ? NetIndex::kNone : bottomOfTop_[row];
  return g == NetIndex::kNone ? 0 : bottom_->Count(g);
}

std::size_t NetList::Nails(std::size_t row) const {
  const auto at = std::lower_bound(nailed_.begin(), nailed_.end(), row);
  return at != nailed_.end() && *at == row ? nails_[static_cast<std::size_t>(at - nailed_.begin())]
                                           : 0;
}

void NetList::CountNails(const std::vector<std::uint32_t>& rows) {
  // The rows with nails marked a bit each, then each nail counted at its row's place among
  // them: the bits set in the words before and in its own word below it. No sort, and a bit
  // and a few a row more only while it is counted.
  std::vector<std::uint64_t> marked((size() + 63) / 64);
  for (const std::uint32_t row : rows)
    if (row != NetIndex::kNone) marked[row / 64] |= std::uint64_t{1} << (row % 64);
  std::vector<std::uint32_t> before(marked.size());
  std::uint32_t count = 0;
  for (std::size_t w = 0; w < marked.size(); ++w) {
    before[w] = count;
    count += static_cast<std::uint32_t>(std::popcount(marked[w]));
  }
  nailed_.reserve(count);
  for (std::size_t w = 0; w < marked.size(); ++w)
    for (std::uint64_t bits = marked[w]; bits; bits &= bits - 1)
      nailed_.push_back(static_cast<std::uint32_t>(w * 64 + std::countr_zero(bits)));
  nails_.assign(count, 0);
  for (const std::uint32_t row : rows)
    if (row != NetIndex::kNone) {
      const std::uint64_t below = marked[row / 64] & ((std::uint64_t{1} << (row % 64)) - 1);
      ++nails_[before[row / 64] + static_cast<std::uint32_t>(std::popcount(below))];
    }
}

void NetList::SetOpenPins(std::shared_ptr<const NetIndex> top,
                          std::shared_ptr<const NetIndex> bottom) {
  openTop_ = std::move(top);
  openBottom_ = std::move(bottom);
}

std::size_t NetList::TopAccess(std::size_t row) const {
  if (!openTop_) return TopPins(row);
  const std::uint32_t g = openTop_->Find(Net(row));
  return g == NetIndex::kNone ? 0 : openTop_->Count(g);
}

std::size_t NetList::BottomAccess(std::size_t row) const {
  if (!openBottom_) return BottomPins(row);
  const std::uint32_t g = openBottom_->Find(Net(row));
  return g == NetIndex::kNone ? 0 : openBottom_->Count(g);
}

std::size_t NetList::UncoveredRow(std::size_t k) const {
  // nailed_[i] - i never falls: the nailed rows before the k-th without are those where it is at
  // most k.
  std::size_t before = 0, after = nailed_.size();
  while (before < after) {
    const std::size_t mid = before + (after - before) / 2;
    if (nailed_[mid] - mid <= k)
      before = mid + 1;
    else
      after = mid;
  }
  return k + before;
}

namespace {

// A row's cells as the nets list has them: net, top_pins, bottom_pins, nails, top_access,
// bottom_access.
std::string_view NetCell(const NetList& list, std::size_t row, std::size_t column) {
  switch (column) {
    case 0:
      return list.Net(row);
    case 1:
      return list.numbers().Text(list.TopPins(row));
    case 2:
      return list.numbers().Text(list.BottomPins(row));
    case 3:
      return list.numbers().Text(list.Nails(row));
    case 4:
      return list.numbers().Text(list.TopAccess(row));
    default:
      return list.numbers().Text(list.BottomAccess(row));
  }
}

// Whether a row's first `columns` cells hold the needle: the counts only where it is all digits.
bool NetRowHolds(const NetList& list, std::size_t row, std::size_t columns, std::string_view needle,
                 bool digits) {
  if (HoldsFolded(list.Net(row), needle)) return true;
  if (!digits) return false;
  for (std::size_t c = 1; c < columns; ++c)
    if (HoldsFolded(NetCell(list, row, c), needle)) return true;
  return false;
}

bool AllDigits(std::string_view needle) {
  return needle.find_first_not_of("0123456789") == std::string_view::npos;
}

class NetListRows final : public FixtureTable::Rows {
 public:
  explicit NetListRows(std::shared_ptr<const NetList> list) : list_(std::move(list)) {}
  std::size_t size() const override { return list_->size(); }
  std::string_view Cell(std::size_t row, std::size_t column) const override {
    return NetCell(*list_, row, column);
  }
  void Mark(std::string_view needle, std::vector<bool>& match) const override {
    const bool digits = AllDigits(needle);
    for (std::size_t row = 0; row < size(); ++row) {
      if (NetRowHolds(*list_, row, 6, needle, digits)) match[row] = true;
      if ((row & kLinesAReport) == kLinesAReport) ReportBusy();
    }
  }

 private:
  std::shared_ptr<const NetList> list_;
};

class UncoveredRows final : public FixtureTable::Rows {
 public:
  explicit UncoveredRows(std::shared_ptr<const NetList> list) : list_(std::move(list)) {}
  std::size_t size() const override { return list_->size() - list_->Covered(); }
  std::string_view Cell(std::size_t row, std::size_t column) const override {
    return NetCell(*list_, list_->UncoveredRow(row), column);
  }
  void Mark(std::string_view needle, std::vector<bool>& match) const override {
    const bool digits = AllDigits(needle);
    // The nets list's rows in order, those with a nail passed over.
    const std::span<const std::uint32_t> nailed = list_->NailedRows();
    std::size_t k = 0, next = 0;
    for (std::size_t row = 0; row < list_->size(); ++row) {
      if (next < nailed.size() && nailed[next] == row) {
        ++next;
        continue;
      }
      if (NetRowHolds(*list_, row, 3, needle, digits)) match[k] = true;
      if ((k & kLinesAReport) == kLinesAReport) ReportBusy();
      ++k;
    }
  }

 private:
  std::shared_ptr<const NetList> list_;
};

}  // namespace

std::unique_ptr<FixtureTable::Rows> NetRows(std::shared_ptr<const NetList> list) {
  return std::make_unique<NetListRows>(std::move(list));
}

std::unique_ptr<FixtureTable::Rows> UncoveredNetRows(std::shared_ptr<const NetList> list) {
  return std::make_unique<UncoveredRows>(std::move(list));
}

}  // namespace zelmora
