#include "search/fixturelists.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <unordered_map>

#include "board/boarderror.h"
#include "board/compare.h"
#include "board/netindex.h"
#include "board/parsedboard.h"
#include "board/scans.h"
#include "board/sections.h"

namespace zelmora {

// ---- the table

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

constexpr std::array<unsigned char, 256> kFold = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
  return t;
}();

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

void FixtureTable::Show() {
  shown_.clear();
  const std::size_t n = rows();
  std::vector<bool> match;
  const bool all = filter_.empty();
  if (!all) {
    match.assign(n, false);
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
  }
  shown_.reserve(all ? n : 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t row = order_.empty() ? static_cast<std::uint32_t>(i) : order_[i];
    if (all || match[row]) shown_.push_back(row);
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
        key[i] = ParseBoardNumber(Cell(i, c), v) ? v : -HUGE_VAL;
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

// ---- texts

std::string GroupedNumber(std::uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

namespace {

void AppendUtf8(std::string& out, unsigned char b) {
  if (b < 0x80) {
    out.push_back(static_cast<char>(b));
  } else {
    out.push_back(static_cast<char>(0xc0 | (b >> 6)));
    out.push_back(static_cast<char>(0x80 | (b & 0x3f)));
  }
}

void AppendCsvField(std::string& out, std::string_view field) {
  const bool quote = field.find_first_of(",\"\r\n") != std::string_view::npos;
  if (quote) out.push_back('"');
  for (const char c : field) {
    if (c == '"') out.push_back('"');
    AppendUtf8(out, static_cast<unsigned char>(c));
  }
  if (quote) out.push_back('"');
}

}  // namespace

void WriteTableCsv(const FixtureTable& table, std::string_view header,
                   std::initializer_list<std::size_t> columns,
                   const std::function<void(std::string_view)>& put) {
  constexpr std::size_t kPiece = std::size_t(1) << 16;
  std::string out(header);
  out.push_back('\n');
  for (const std::uint32_t row : table.shown()) {
    bool first = true;
    for (const std::size_t c : columns) {
      if (!first) out.push_back(',');
      first = false;
      AppendCsvField(out, table.Cell(row, c));
    }
    out.push_back('\n');
    if (out.size() >= kPiece) {
      put(out);
      out.clear();
    }
  }
  if (!out.empty()) put(out);
}

std::string TableCsv(const FixtureTable& table, std::string_view header,
                     std::initializer_list<std::size_t> columns) {
  std::string out;
  WriteTableCsv(table, header, columns, [&out](std::string_view piece) { out.append(piece); });
  return out;
}

std::string TableText(const FixtureTable& table, const std::vector<std::uint32_t>& rows) {
  std::string out;
  for (const std::uint32_t row : rows) {
    for (std::size_t c = 0; c < table.columns().size(); ++c) {
      if (c) out.push_back('\t');
      out.append(table.Cell(row, c));
    }
    out.push_back('\n');
  }
  return out;
}

// ---- the lists

namespace {

// Whether `text` holds `folded` (ASCII letters in lower case) without regard to ASCII case.
bool HoldsFolded(std::string_view text, std::string_view folded) {
  if (folded.size() > text.size()) return false;
  for (std::size_t i = 0; i + folded.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < folded.size() &&
           kFold[static_cast<unsigned char>(text[i + k])] == static_cast<unsigned char>(folded[k]))
      ++k;
    if (k == folded.size()) return true;
  }
  return false;
}

constexpr std::string_view kSides[] = {"top", "bottom"};

// The nails of both files as rows that point into the kept bytes: a record's start, and its
// net's pin count as a text shared by the rows with that count. The rows hold the bytes' versions,
// so they never outlive what they view; a changed file is a new version and new rows.
class NailRows final : public FixtureTable::Rows {
 public:
  struct Side {
    std::shared_ptr<const FileBytes> bytes;
    std::size_t end = 0;  // where its last record ends
  };

  NailRows(std::array<Side, 2> sides, std::size_t topRows, std::size_t rows)
      : sides_(std::move(sides)), topRows_(topRows) {
    starts_.reserve(rows);
    countAt_.reserve(rows);
  }
  // `start` is where the record's first line begins in its side's bytes.
  void Add(std::size_t start, std::size_t netPins) {
    starts_.push_back(start);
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
  void SetEnds(const std::array<std::size_t, 2>& ends) {
    sides_[0].end = ends[0];
    sides_[1].end = ends[1];
  }

  std::size_t size() const override { return starts_.size(); }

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
    const NailRecord n = Record(row);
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
      const std::size_t first = s == 0 ? 0 : topRows_, last = s == 0 ? topRows_ : starts_.size();
      if (first < last) MarkSide(s, first, last, needle, match);
    }
    const bool sides[2] = {HoldsFolded(kSides[0], needle), HoldsFolded(kSides[1], needle)};
    const bool digits = needle.find_first_not_of("0123456789") == std::string_view::npos;
    for (std::size_t row = 0; row < starts_.size(); ++row)
      if (!match[row] &&
          (sides[row < topRows_ ? 0 : 1] || (digits && HoldsFolded(Cell(row, 6), needle))))
        match[row] = true;
  }

 private:
  // The record read again as the nail section reads it: the same bytes read alike.
  NailRecord Record(std::size_t row) const {
    BoardReader r = BoardReader::OverNormalised(sides_[row < topRows_ ? 0 : 1].bytes->view());
    r.SeekTo(starts_[row]);
    NailRecord n;
    n.nail = r.ReadLine();
    ReadNailRecordRest(r, n);
    return n;
  }

  // One pass over the side's records, as over a table's own texts: a hit on a record's first
  // line is its nail; elsewhere the record's cells decide, since its bytes hold more than them.
  void MarkSide(int s, std::size_t first, std::size_t last, std::string_view needle,
                std::vector<bool>& match) const {
    const std::string_view bytes = sides_[s].bytes->view();
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* n = reinterpret_cast<const unsigned char*>(needle.data());
    const std::size_t len = needle.size(), end = sides_[s].end;
    const unsigned char lead = n[0];
    std::size_t row = first;
    for (std::size_t i = starts_[first]; i + len <= end; ++i) {
      if (kFold[h[i]] != lead) continue;
      std::size_t k = 1;
      while (k < len && kFold[h[i + k]] == n[k]) ++k;
      if (k < len) continue;
      while (row + 1 < last && starts_[row + 1] <= i) ++row;
      const void* lineEnd = std::memchr(h + starts_[row], '\n', i - starts_[row]);
      if (lineEnd != nullptr) {
        const NailRecord r = Record(row);
        if (!HoldsFolded(r.nail, needle) && !HoldsFolded(r.x, needle) &&
            !HoldsFolded(r.y, needle) && !HoldsFolded(r.net, needle) &&
            !HoldsFolded(r.label, needle))
          continue;
      }
      match[row] = true;
      // On to the next row: one hit is enough.
      if (row + 1 >= last) break;
      i = starts_[row + 1] - 1;
    }
  }

  std::array<Side, 2> sides_;
  std::size_t topRows_;
  std::vector<std::uint64_t> starts_;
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
    if (most == 0 || !HoldsFolded(name, folded)) return true;
    const bool inside = !HoldsFolded(name.substr(0, folded.size()), folded);
    if (best.size() == most && !before(inside, name, best.back())) return true;
    const auto at = std::partition_point(
        best.begin(), best.end(), [&](const Offered& o) { return !before(inside, name, o); });
    if (at != best.begin() && std::prev(at)->name == name) return true;  // each name once
    best.insert(at, Offered{inside, std::string(name)});
    if (best.size() > most) best.pop_back();
    return true;
  };
  const auto column = [&](const FixtureTable& t) {
    for (std::size_t row = 0; row < t.rows(); ++row) offer(t.Cell(row, 0));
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
      for (int s = 0; s < 2; ++s) {
        const auto bare = [](std::string_view n) { return n.substr(n.starts_with(' ') ? 1 : 0); };
        if (const ParsedBoard* b = parsedPins_[s]) {
          const ParsedPins& pins = b->Pins();
          for (std::size_t i = 0; i < pins.records.size(); ++i) {
            const ParsedPin& p = pins.records[i];
            offer(bare(b->Text(p.name, p.nameLength)));
          }
        } else {
          // Read again rather than kept: views of every name would outgrow a file of short
          // lines. Up to where the lists' reading stopped, as it read them.
          const std::shared_ptr<const FileBytes>& version = s == 0 ? topVersion_ : bottomVersion_;
          if (!pinsRead_[s] || !version) continue;
          BoardReader r(version, {});
          try {
            ForEachPinRecord(r, [&](const PinRecord& p) { return offer(bare(p.name)); });
          } catch (const BoardError&) {
          }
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
      break;
  }
  return parts;
}

std::string FixtureLists::CountLine(FixtureTab tab) const {
  static constexpr const char* kNouns[] = {"nails", "nets", "nets", "parts"};
  const FixtureTable& t = Table(tab);
  return GroupedNumber(t.shown().size()) + " of " + GroupedNumber(t.rows()) + " " +
         kNouns[static_cast<int>(tab)];
}

std::string FixtureLists::CoverageLine() const {
  const std::size_t all = nets.rows();
  // Tenths of a percent, rounded down: 100.0 % only when every net has a nail.
  const std::uint64_t tenths = all ? static_cast<std::uint64_t>(coveredNets) * 1000 / all : 0;
  return GroupedNumber(coveredNets) + " of " + GroupedNumber(all) + " nets have a nail (" +
         std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " %)";
}

void FixtureLists::Clear() {
  for (FixtureTab tab :
       {FixtureTab::Nails, FixtureTab::Uncovered, FixtureTab::Nets, FixtureTab::Parts})
    Table(tab).Clear();
  coveredNets = 0;
  top_.reset();
  bottom_.reset();
  parsedPins_ = {};
  pinsRead_ = {};
  topVersion_.reset();
  bottomVersion_.reset();
  read_ = false;
}

bool FixtureLists::Follow(Viewer& v) {
  if (v.DisplayMode == DisplayMode::NoBoard) {
    const bool had = read_;
    Clear();
    return had;
  }
  if (read_) {
    // Unchanged files are the same kept bytes: no reading at all.
    BoardReader t = v.TopSide().Open();
    BoardReader b = v.BottomSide().Open();
    if (t.kept() && t.kept() == topVersion_ && b.kept() && b.kept() == bottomVersion_) return false;
  }
  Read(v);
  return true;
}

namespace {

// Calls `visit(k, key)` for each k below n in order, `key` the hash of net(k), made once and
// asked for in each of `indexes` some look-ups before: their tables are far larger than the
// caches.
template <typename Net, typename Visit>
void LookUpAhead(std::size_t n, Net&& net, std::initializer_list<const NetIndex*> indexes,
                 Visit&& visit) {
  constexpr std::size_t kAhead = 16;
  std::array<NetIndex::Key, kAhead> keys;
  const auto ask = [&](std::size_t k) {
    keys[k % kAhead] = NetIndex::KeyOf(net(k));
    for (const NetIndex* index : indexes) index->Prefetch(keys[k % kAhead]);
  };
  for (std::size_t k = 0; k < std::min(kAhead, n); ++k) ask(k);
  for (std::size_t k = 0; k < n; ++k) {
    const NetIndex::Key key = keys[k % kAhead];
    if (k + kAhead < n) ask(k + kAhead);
    visit(k, key);
  }
}

// The pin records of one side, as the passes read them, grouped by net.
struct SidePins {
  const ParsedPins* parsed = nullptr;
  const ParsedBoard* board = nullptr;
  // Where there is no parsed form: the records read, and an index of their nets that keeps
  // nothing a record, so that the lists of such a file cost no memory a record.
  std::size_t read = 0;
  std::optional<NetIndex> own;
  const NetIndex* index = nullptr;

  std::size_t PinsOn(std::string_view net) const {
    const std::uint32_t g = index->Find(net);
    return g == NetIndex::kNone ? 0 : index->Count(g);
  }
  // Visits each record's name in order, `visit(name, ahead)`, from the parsed form with the name
  // some records on (to be asked for ahead; empty at the end), or read again from `r`'s bytes
  // (nothing ahead).
  template <typename Visit>
  void ForEachName(const BoardReader& r, Visit&& visit) const {
    if (parsed) {
      constexpr std::size_t kAhead = 16;
      const auto name = [this](std::size_t i) {
        const ParsedPin& p = parsed->records[i];
        return board->Text(p.name, p.nameLength);
      };
      const std::size_t n = parsed->records.size();
      for (std::size_t i = 0; i < n; ++i)
        visit(name(i), i + kAhead < n ? name(i + kAhead) : std::string_view());
      return;
    }
    BoardReader again = Again(r);
    for (std::size_t i = 0; i < read; ++i) visit(Next(again).name, std::string_view());
  }
  // A reader of the same bytes at the first pin record.
  static BoardReader Again(const BoardReader& r) {
    BoardReader again(r.kept(), r.path(), false);
    again.SkipToMarker(markers::kPadsEnd);
    return again;
  }
  // The record at `r`, which stands at one that was read before (its reading raises nothing).
  static PinRecord Next(BoardReader& r) {
    PinRecord p;
    ReadPinRecord(r, p);
    return p;
  }
};

// Reads the pin section into `pins`; a read error is raised once the records before it are in.
void ReadPins(BoardReader& r, SidePins& pins) {
  std::optional<BoardError> error;
  const ParsedBoard* board = r.parsed();
  if (const NetIndex* index = board ? board->PinNets() : nullptr) {
    pins.board = board;
    pins.parsed = &board->Pins();
    pins.index = index;
  } else {
    try {
      ForEachPinRecord(r, [&](const PinRecord&) {
        ++pins.read;
        return true;
      });
    } catch (const BoardError& e) {
      error = e;
    }
    // The records read once more, each net as the index asks for it: the records before an
    // error read alike.
    BoardReader again = SidePins::Again(r);
    pins.own.emplace(
        pins.read, [&again](std::size_t) { return SidePins::Next(again).net; },
        std::function<bool(std::size_t)>(), false);
    pins.index = &*pins.own;
  }
  if (error) throw *error;
  if (pins.parsed && pins.parsed->failure.failed) r.FailNumberAt(pins.parsed->failure.offset);
}

// The part a pin name line names: after its leading blank, up to the first ".".
std::string_view PartOfPin(std::string_view name) {
  if (name.empty() || name[0] != ' ') return {};
  name.remove_prefix(1);
  const std::size_t dot = name.find('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(0, dot);
}

}  // namespace

void FixtureLists::Read(Viewer& v) {
  Clear();
  read_ = true;
  top_.emplace(v.TopSide().Open());
  bottom_.emplace(v.BottomSide().Open());
  topVersion_ = top_->kept();
  bottomVersion_ = bottom_->kept();
  BoardReader* readers[2] = {&*top_, &*bottom_};

  // Each side's sections in file order; the first error ends the reading, and what was read
  // before it is listed.
  SidePins pins[2];
  std::vector<std::string_view> partNames[2];
  // The nails are counted here and listed once both sides' nets are known, read again rather
  // than held: their texts would cost more than the rows made of them.
  std::size_t nailCount[2] = {0, 0};
  std::size_t nailBytes = 0;
  // Their nets, both sides', to find them all at once, some ahead.
  std::vector<std::string_view> nailNets;
  std::optional<BoardError> error;
  for (int s = 0; s < 2 && !error; ++s) {
    BoardReader& r = *readers[s];
    try {
      ReadPartSection(r, [&](std::string_view name, const ParsedBox&) {
        partNames[s].push_back(name);
        return true;
      });
      r.SeekTo(0);
      pinsRead_[s] = true;
      ReadPins(r, pins[s]);
      r.SeekTo(0);
      // The bottom's nails run on to the end of its file.
      ReadNailSection(r, s == 1, [&](const NailRecord& n) {
        ++nailCount[s];
        nailNets.push_back(n.net);
        nailBytes += n.nail.size() + n.x.size() + n.y.size() + n.net.size() + n.label.size();
        return true;
      });
    } catch (const BoardError& e) {
      error = e;
    }
  }
  for (SidePins& p : pins)
    if (!p.index) {
      p.own.emplace(
          0, [](std::size_t) { return std::string_view(); }, std::function<bool(std::size_t)>(),
          false);
      p.index = &*p.own;
    }

  // Nets: the top's in order, then the bottom's that the top has not.
  const NetIndex& topNets = *pins[0].index;
  const NetIndex& bottomNets = *pins[1].index;
  // Row r below the top's groups is the top's group r; the rows after it name a group of the
  // bottom's: its net is taken from the index, not held a row.
  struct NetRow {
    std::uint32_t group = 0, top = 0, bottom = 0, nails = 0;
  };
  std::vector<NetRow> netRows;
  netRows.reserve(topNets.groups() + bottomNets.groups());
  for (std::uint32_t g = 0; g < topNets.groups(); ++g)
    netRows.push_back({g, static_cast<std::uint32_t>(topNets.Count(g)), 0, 0});
  const auto netOf = [&](std::size_t row) {
    return row < topNets.groups() ? topNets.Net(static_cast<std::uint32_t>(row))
                                  : bottomNets.Net(netRows[row].group);
  };
  std::vector<std::uint32_t> bottomRow(bottomNets.groups());
  LookUpAhead(
      bottomNets.groups(),
      [&](std::size_t g) { return bottomNets.Net(static_cast<std::uint32_t>(g)); }, {&topNets},
      [&](std::size_t g, const NetIndex::Key& key) {
        const std::uint32_t t = topNets.Find(key);
        if (t != NetIndex::kNone) {
          bottomRow[g] = t;
        } else {
          bottomRow[g] = static_cast<std::uint32_t>(netRows.size());
          netRows.push_back({static_cast<std::uint32_t>(g), 0, 0, 0});
        }
        netRows[bottomRow[g]].bottom =
            static_cast<std::uint32_t>(bottomNets.Count(static_cast<std::uint32_t>(g)));
      });

  // Each nail's net row, kNone for a net without pins.
  std::vector<std::uint32_t> nailRow(nailNets.size());
  LookUpAhead(
      nailNets.size(), [&](std::size_t k) { return nailNets[k]; }, {&topNets, &bottomNets},
      [&](std::size_t k, const NetIndex::Key& key) {
        std::uint32_t row = topNets.Find(key);
        if (row == NetIndex::kNone) {
          const std::uint32_t b = bottomNets.Find(key);
          if (b != NetIndex::kNone) row = bottomRow[b];
        }
        nailRow[k] = row;
      });
  std::vector<std::string_view>().swap(nailNets);

  // Each row's texts, at most ten digits a number, a line feed after each text, and its side.
  constexpr std::size_t kNumber = 10, kSide = 6;
  // Rows that point into the kept bytes where every line reads as its bytes stand; else copies.
  const bool inPlace = std::all_of(std::begin(readers), std::end(readers),
                                   [](BoardReader* r) { return r->kept() && !r->kept()->loneCR; });
  std::unique_ptr<NailRows> inBytes;
  if (inPlace) {
    inBytes =
        std::make_unique<NailRows>(std::array<NailRows::Side, 2>{NailRows::Side{top_->kept()},
                                                                 NailRows::Side{bottom_->kept()}},
                                   nailCount[0], nailCount[0] + nailCount[1]);
  } else {
    nails.Reserve(nailCount[0] + nailCount[1],
                  nailBytes + (nailCount[0] + nailCount[1]) * (kSide + kNumber + 7));
  }
  std::size_t nail = 0;
  std::array<std::size_t, 2> ends{};
  for (int s = 0; s < 2; ++s) {
    if (nailCount[s] == 0) continue;
    BoardReader& r = *readers[s];
    r.SeekTo(0);
    std::size_t listed = 0;
    const char* const base = inPlace ? r.kept()->buffer.get() : nullptr;
    ReadNailSection(r, s == 1, [&](const NailRecord& n) {
      const std::uint32_t row = nailRow[nail++];
      std::size_t netPins = 0;
      if (row != NetIndex::kNone) {
        ++netRows[row].nails;
        netPins = netRows[row].top + netRows[row].bottom;
      }
      if (inBytes) {
        inBytes->Add(static_cast<std::size_t>(n.nail.data() - base), netPins);
      } else {
        nails.AddRow({n.nail, kSides[s], n.x, n.y, n.net, n.label, std::to_string(netPins)});
      }
      return ++listed < nailCount[s];
    });
    ends[s] = r.offset();
  }
  if (inBytes) {
    inBytes->Done();
    inBytes->SetEnds(ends);
    nails.SetRows(std::move(inBytes));
  }
  std::size_t netBytes = 0, uncoveredRows = 0, uncoveredBytes = 0;
  for (std::size_t row = 0; row < netRows.size(); ++row) {
    const std::size_t bytes = netOf(row).size();
    netBytes += bytes;
    if (!netRows[row].nails) ++uncoveredRows, uncoveredBytes += bytes;
  }
  nets.Reserve(netRows.size(), netBytes + netRows.size() * (3 * kNumber + 4));
  uncovered.Reserve(uncoveredRows, uncoveredBytes + uncoveredRows * (2 * kNumber + 3));
  for (std::size_t row = 0; row < netRows.size(); ++row) {
    const NetRow& n = netRows[row];
    const std::string top = std::to_string(n.top), bottom = std::to_string(n.bottom);
    nets.AddRow({netOf(row), top, bottom, std::to_string(n.nails)});
    if (n.nails) {
      ++coveredNets;
    } else {
      uncovered.AddRow({netOf(row), top, bottom});
    }
  }
  // Gone before the parts are counted, so that their room is not needed at once.
  std::vector<NetRow>().swap(netRows);
  std::vector<std::uint32_t>().swap(bottomRow);

  // Parts, each with the pins of its side that name it.
  std::size_t partBytes = 0;
  for (const auto& names : partNames)
    for (const std::string_view name : names) partBytes += name.size();
  parts.Reserve(partNames[0].size() + partNames[1].size(),
                partBytes + (partNames[0].size() + partNames[1].size()) * (kSide + kNumber + 3));
  for (int s = 0; s < 2; ++s) {
    const std::vector<std::string_view>& names = partNames[s];
    const NetIndex byName(names.size(), [&names](std::size_t i) { return names[i]; });
    std::vector<std::size_t> counts(byName.groups());
    // A part's pins mostly follow each other.
    std::string_view last;
    std::uint32_t lastGroup = NetIndex::kNone;
    pins[s].ForEachName(*readers[s], [&](std::string_view name, std::string_view ahead) {
      if (!ahead.empty()) byName.Prefetch(PartOfPin(ahead));
      const std::string_view part = PartOfPin(name);
      if (part.empty()) return;
      if (lastGroup == NetIndex::kNone || !EqualsNoCase(part, last)) {
        last = part;
        lastGroup = byName.Find(part);
      }
      if (lastGroup != NetIndex::kNone) ++counts[lastGroup];
    });
    // Each name's count through its group, not looked up again name by name.
    std::vector<std::size_t> pinsOf(names.size());
    for (std::uint32_t g = 0; g < byName.groups(); ++g)
      for (const std::uint32_t i : byName.Records(g)) pinsOf[i] = counts[g];
    for (std::size_t i = 0; i < names.size(); ++i)
      parts.AddRow({names[i], kSides[s], std::to_string(pinsOf[i])});
    std::vector<std::string_view>().swap(partNames[s]);
  }

  for (int s = 0; s < 2; ++s) parsedPins_[s] = pins[s].board;
  for (FixtureTab tab :
       {FixtureTab::Nails, FixtureTab::Uncovered, FixtureTab::Nets, FixtureTab::Parts}) {
    FixtureTable& t = Table(tab);
    t.SortBy(t.sortColumn(), t.descending());
  }
  if (error) throw *error;
}

}  // namespace zelmora
