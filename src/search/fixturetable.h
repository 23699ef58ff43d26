#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelmora {

// One list of the Fixture window: rows of texts, shown filtered and sorted. The texts of a row
// lie one after the other in one buffer, so that a million rows cost their bytes and one offset
// each, and a filter is one pass over that buffer.
class FixtureTable {
 public:
  // Rows kept elsewhere (texts read again from the file bytes where shown, not copied): what a
  // table of its own texts does, through these.
  class Rows {
   public:
    virtual ~Rows() = default;
    virtual std::size_t size() const = 0;
    virtual std::string_view Cell(std::size_t row, std::size_t column) const = 0;
    // Sets `match[row]` for the rows with a cell holding `needle` (ASCII letters in lower case,
    // no line feed).
    virtual void Mark(std::string_view needle, std::vector<bool>& match) const = 0;
  };

  // How a column sorts: texts with ASCII case ignored, as the filter compares; numbers by value;
  // names by their digit runs' values and the rest as texts (1, 2, 10; U2 before U10).
  enum class Order { Text, Number, Natural };
  struct Column {
    const char* title;
    const char* key;  // its name in an export's header and in scripts
    Order order;
    bool numeric() const { return order == Order::Number; }
  };
  explicit FixtureTable(std::vector<Column> columns) : columns_(std::move(columns)) {}
  template <std::size_t N>
  explicit FixtureTable(const Column (&columns)[N]) : columns_(columns, columns + N) {}

  void AddRow(std::initializer_list<std::string_view> cells);
  // Takes its rows from `rows` from now on, in place of any added.
  void SetRows(std::unique_ptr<const Rows> rows);
  // Room for `rows` more rows of `bytes` more text in all, made once: a buffer grown by doubling
  // would hold the old and the new copy at once, three times the text.
  void Reserve(std::size_t rows, std::size_t bytes);
  void Clear();

  std::size_t rows() const { return source_ ? source_->size() : starts_.size(); }
  const std::vector<Column>& columns() const { return columns_; }
  // The text of a cell, as the board file has it (numbers of our own in decimal).
  std::string_view Cell(std::size_t row, std::size_t column) const;

  // Rows whose texts, one of them, contain `filter` with ASCII case ignored; all for an empty
  // one. The sort order is kept.
  void SetFilter(std::string_view filter);
  const std::string& filter() const { return filter_; }
  // Stable: rows that compare equal stay in file order. A column of -1 is file order.
  void SortBy(int column, bool descending);
  // The column of that key; -1 for none.
  int ColumnOf(std::string_view key) const;
  // The keys of the columns, comma-separated, for an export's header.
  std::string Header() const;
  int sortColumn() const { return sortColumn_; }
  bool descending() const { return descending_; }

  // The rows on view, in order: all of them, in the sort's order, where no filter is set, which
  // costs nothing a row; else those the filter picked.
  class Shown {
   public:
    class iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = std::uint32_t;
      using difference_type = std::ptrdiff_t;
      using pointer = const std::uint32_t*;
      using reference = std::uint32_t;
      iterator() = default;
      iterator(const Shown* shown, std::size_t i) : shown_(shown), i_(i) {}
      std::uint32_t operator*() const { return (*shown_)[i_]; }
      iterator& operator++() {
        ++i_;
        return *this;
      }
      iterator operator++(int) { return {shown_, i_++}; }
      bool operator==(const iterator& other) const { return i_ == other.i_; }

     private:
      const Shown* shown_ = nullptr;
      std::size_t i_ = 0;
    };
    // The first `all` rows in file order, or those listed.
    explicit Shown(std::size_t all) : all_(all) {}
    explicit Shown(const std::vector<std::uint32_t>& rows) : rows_(&rows) {}
    std::size_t size() const { return rows_ ? rows_->size() : all_; }
    bool empty() const { return size() == 0; }
    std::uint32_t operator[](std::size_t i) const {
      return rows_ ? (*rows_)[i] : static_cast<std::uint32_t>(i);
    }
    std::uint32_t front() const { return (*this)[0]; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

   private:
    const std::vector<std::uint32_t>* rows_ = nullptr;
    std::size_t all_ = 0;
  };
  Shown shown() const;

 private:
  void Show();
  std::vector<Column> columns_;
  std::unique_ptr<const Rows> source_;
  std::string cells_;                  // each cell followed by a line feed, no board text has one
  std::vector<std::uint64_t> starts_;  // where each row's first cell begins: texts may pass 4 GB
  std::vector<std::uint32_t> order_;   // the rows sorted; empty for file order
  std::vector<std::uint32_t> shown_;   // those the filter picked
  bool filtered_ = false;
  std::size_t all_ = 0;  // the rows when last shown
  std::string filter_;
  int sortColumn_ = -1;
  bool descending_ = false;
};

// Natural order, ASCII case ignored: runs of digits compare by value (U2 before U10).
bool NaturalLess(std::string_view a, std::string_view b);

// Whole numbers with a comma between each group of three digits: 4,146.
std::string GroupedNumber(std::uint64_t n);

}  // namespace zelmora
