#include "search/fixturetable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "board/compare.h"
#include "board/decimal.h"

namespace zelmora {

void FixtureTable::AddRow(std::initializer_list<std::string_view> cells) {
  starts_.push_back(cells_.size());
  for (const std::string_view cell : cells) {
    cells_.append(cell);
    cells_.push_back('\n');
  }
}

void FixtureTable::Reserve(std::size_t rows, std::size_t bytes) {
  starts_.reserve(starts_.size() + rows);
  cells_.reserve(cells_.size() + bytes);
}

void FixtureTable::SetRows(std::unique_ptr<const Rows> rows) {
  Clear();
  source_ = std::move(rows);
}

void FixtureTable::Clear() {
  source_.reset();
  std::string().swap(cells_);
  std::vector<std::uint64_t>().swap(starts_);
  std::vector<std::uint32_t>().swap(order_);
  std::vector<std::uint32_t>().swap(shown_);
  filtered_ = false;
  all_ = 0;
}

std::string_view FixtureTable::Cell(std::size_t row, std::size_t column) const {
  if (source_) return source_->Cell(row, column);
  const char* const stop = cells_.data() + cells_.size();
  const char* p = cells_.data() + starts_[row];
  for (std::size_t c = 0; c < column; ++c)
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(stop - p))) + 1;
  const char* end =
      static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(stop - p)));
  return {p, static_cast<std::size_t>(end - p)};
}

namespace {

// Marks the rows of `cells` that hold `needle` (folded, no line feed) inside one cell.
void MarkMatches(const std::string& cells, const std::vector<std::uint64_t>& starts,
                 const std::string& needle, std::vector<bool>& match) {
  const auto* h = reinterpret_cast<const unsigned char*>(cells.data());
  const auto* n = reinterpret_cast<const unsigned char*>(needle.data());
  const std::size_t size = cells.size(), len = needle.size();
  if (len > size) return;
  const unsigned char first = n[0];
  std::size_t row = 0;
  for (std::size_t i = 0; i + len <= size; ++i) {
    if (kFold[h[i]] != first) continue;
    std::size_t k = 1;
    while (k < len && kFold[h[i + k]] == n[k]) ++k;
    if (k < len) continue;
    while (row + 1 < starts.size() && starts[row + 1] <= i) ++row;
    match[row] = true;
    // On to the next row: one hit is enough.
    if (row + 1 >= starts.size()) break;
    i = starts[row + 1] - 1;
  }
}

}  // namespace

void FixtureTable::SetFilter(std::string_view filter) {
  filter_.assign(filter);
  Show();
}

FixtureTable::Shown FixtureTable::shown() const {
  if (filtered_) return Shown(shown_);
  return order_.empty() ? Shown(all_) : Shown(order_);
}

void FixtureTable::Show() {
  std::vector<std::uint32_t>().swap(shown_);
  const std::size_t n = rows();
  all_ = n;
  filtered_ = !filter_.empty();
  if (!filtered_) return;
  std::vector<bool> match(n, false);
  std::string needle(filter_);
  for (char& c : needle) c = static_cast<char>(kFold[static_cast<unsigned char>(c)]);
  // No cell holds a line feed.
  if (needle.find('\n') == std::string::npos) {
    if (source_) {
      source_->Mark(needle, match);
    } else {
      MarkMatches(cells_, starts_, needle, match);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t row = order_.empty() ? static_cast<std::uint32_t>(i) : order_[i];
    if (match[row]) shown_.push_back(row);
  }
}

namespace {

// A text's first eight bytes, ASCII letters in lower case, as a number, the first byte highest
// and missing bytes 0: a smaller number is a text that sorts first, and only texts with equal
// numbers need to be compared whole.
std::uint64_t Head8(std::string_view text) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i)
    head = head << 8 | (i < text.size() ? kFold[static_cast<unsigned char>(text[i])] : 0u);
  return head;
}

bool FoldedLess(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = kFold[static_cast<unsigned char>(a[i])];
    const unsigned char y = kFold[static_cast<unsigned char>(b[i])];
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A text of at most 18 digits as its value.
std::optional<std::uint64_t> WholeNumber(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      // Leading zeros aside, the longer run is the larger number, else the first digit that
      // differs tells.
      while (i < a.size() && a[i] == '0') ++i;
      while (j < b.size() && b[j] == '0') ++j;
      std::size_t ei = i, ej = j;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      if (ei - i != ej - j) return ei - i < ej - j;
      for (; i < ei; ++i, ++j)
        if (a[i] != b[j]) return a[i] < b[j];
      continue;
    }
    const unsigned char x = kFold[static_cast<unsigned char>(a[i])];
    const unsigned char y = kFold[static_cast<unsigned char>(b[j])];
    if (x != y) return x < y;
    ++i, ++j;
  }
  return a.size() - i < b.size() - j;
}

int FixtureTable::ColumnOf(std::string_view key) const {
  for (std::size_t c = 0; c < columns_.size(); ++c)
    if (key == columns_[c].key) return static_cast<int>(c);
  return -1;
}

std::string FixtureTable::Header() const {
  std::string header;
  for (const Column& c : columns_) header.append(header.empty() ? "" : ",").append(c.key);
  return header;
}

void FixtureTable::SortBy(int column, bool descending) {
  sortColumn_ = column;
  descending_ = descending;
  std::vector<std::uint32_t>().swap(order_);
  if (column >= 0 && static_cast<std::size_t>(column) < columns_.size()) {
    const std::size_t c = static_cast<std::size_t>(column);
    order_.resize(rows());
    for (std::uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    const auto sortByKey = [&](const auto& key) {
      std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return descending ? key[b] < key[a] : key[a] < key[b];
      });
    };
    // Names that are all whole numbers, as nails are, sort by their values at once.
    std::vector<std::uint64_t> wholes;
    if (columns_[c].order == Order::Natural) {
      wholes.reserve(rows());
      for (std::size_t i = 0; i < rows(); ++i) {
        const std::optional<std::uint64_t> v = WholeNumber(Cell(i, c));
        if (!v) break;
        wholes.push_back(*v);
      }
    }
    if (columns_[c].order == Order::Number) {
      // Texts that are no number (an empty token at the end of a file) go first.
      std::vector<double> key(rows());
      for (std::size_t i = 0; i < rows(); ++i) {
        double v = 0;
        key[i] = ParseDecimal(Cell(i, c), v) ? v : -HUGE_VAL;
      }
      sortByKey(key);
    } else if (wholes.size() == rows() && !wholes.empty()) {
      sortByKey(wholes);
    } else if (columns_[c].order == Order::Natural) {
      std::vector<std::string_view> text(rows());
      for (std::size_t i = 0; i < rows(); ++i) text[i] = Cell(i, c);
      std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return descending ? NaturalLess(text[b], text[a]) : NaturalLess(text[a], text[b]);
      });
    } else {
      // Sorted as pairs of each text's first sixteen bytes (as numbers that order as they do)
      // and its row, moved together: most comparisons then read no text, which for the nails
      // lies far apart in the files. Equal heads compare whole.
      struct Keyed {
        std::uint64_t head, next;
        std::uint32_t row;
      };
      std::vector<std::string_view> text(rows());
      std::vector<Keyed> keyed(rows());
      for (std::size_t i = 0; i < rows(); ++i) {
        text[i] = Cell(i, c);
        keyed[i] = {Head8(text[i]), Head8(text[i].substr(std::min<std::size_t>(8, text[i].size()))),
                    static_cast<std::uint32_t>(i)};
      }
      const auto less = [&](const Keyed& a, const Keyed& b) {
        if (a.head != b.head) return a.head < b.head;
        return a.next != b.next ? a.next < b.next : FoldedLess(text[a.row], text[b.row]);
      };
      std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        return descending ? less(b, a) : less(a, b);
      });
      for (std::size_t i = 0; i < keyed.size(); ++i) order_[i] = keyed[i].row;
    }
  }
  Show();
}

std::string GroupedNumber(std::uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

}  // namespace zelmora
