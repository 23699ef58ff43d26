/*
 * Reads a CSV nail list and lays its nails over a board whose other answers stay its own. The
 * bytes are brought to the board's one-byte text form, split into records by CsvReader and checked
 * by Read, which packs the texts of all nails into one string addressed by offsets. The file store
 * runs this through its prepare step and keeps the result, or its error, with the file's bytes.
 * Asking a side for its version takes the board's current version and the current list and joins
 * them in a NailListVersion, which shares ownership of both.
 */
#include "board/naillist.h"

#include <algorithm>
#include <deque>

#include "board/compare.h"
#include "board/decimal.h"

namespace zelmora {

namespace {

// The board files' number tokens are at most this long, and end at the first byte up to a blank.
constexpr std::size_t kMaxNumber = 64;

// The length of the valid UTF-8 sequence at `s[i]`, 0 where there is none.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return 1;
  std::size_t n = 0;
  std::uint32_t cp = 0;
  // 0xc0 and 0xc1 could only begin overlong forms, so two-byte sequences start at 0xc2.
  if (b >= 0xc2 && b <= 0xdf) {
    n = 2, cp = b & 0x1f;
  } else if (b >= 0xe0 && b <= 0xef) {
    n = 3, cp = b & 0x0f;
  } else if (b >= 0xf0 && b <= 0xf4) {
    n = 4, cp = b & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is not valid.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xc0) != 0x80) return 0;
    // Six more bits from each following byte: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    cp = cp << 6 | (c & 0x3f);
  }
  // Overlong forms, surrogates and beyond U+10FFFF are not UTF-8.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff)) ||
      (cp >= 0xd800 && cp <= 0xdfff))
    return 0;
  return n;
}

// The board's bytes of the file's text: UTF-8 decoded where it is UTF-8, else Latin-1 as it is.
std::string BoardBytes(std::string_view file) {
  if (file.starts_with("\xef\xbb\xbf")) file.remove_prefix(3);
  // The whole text is checked before anything is converted: a single bad sequence makes all of it
  // Latin-1, not just the place where it stands.
  for (std::size_t i = 0; i < file.size();) {
    const std::size_t n = Utf8Length(file, i);
    if (n == 0) return std::string(file);
    i += n;
  }
  std::string out;
  out.reserve(file.size());
  for (std::size_t i = 0; i < file.size();) {
    const std::size_t n = Utf8Length(file, i);
    const auto b = static_cast<unsigned char>(file[i]);
    // The leads C2 and C3 cover U+0080 to U+00FF, which become one byte: C3 A9 turns into E9. C4
    // 80, U+0100, is kept as its two bytes.
    if (n == 2 && b <= 0xc3) {
      out.push_back(static_cast<char>((b & 0x1f) << 6 | (file[i + 1] & 0x3f)));
    } else {
      out.append(file.substr(i, n));
    }
    i += n;
  }
  return out;
}

// Records of RFC 4180 fields, each with the line it begins on.
class CsvReader {
 public:
  // Both the text and the path are referred to, not copied, and must outlive the reader.
  CsvReader(std::string_view text, const std::string& path) : text_(text), path_(path) {}
  bool AtEnd() const { return at_ >= text_.size(); }
  std::uint64_t line() const { return line_; }

  // The next record's fields into `fields` (views of `text` or of `quoted`); `first` is its line.
  void Next(std::vector<std::string_view>& fields, std::uint64_t& first) {
    fields.clear();
    // The last record's quoted fields end here, so its views must not be used after the next call.
    quoted_.clear();
    // Taken before the fields are read, since line feeds inside quotes move `line_` on.
    first = line_;
    for (;;) {
      // A quote opens a quoted field only as the field's first byte; further in, it is ordinary
      // text.
      if (at_ < text_.size() && text_[at_] == '"') {
        Quoted(fields);
      } else {
        std::size_t end = at_;
        while (end < text_.size() && text_[end] != ',' && text_[end] != '\n') ++end;
        std::string_view field = text_.substr(at_, end - at_);
        // A CR belongs to the line end only right before an LF; at the end of the text it stays in
        // the field.
        if (end < text_.size() && text_[end] == '\n' && field.ends_with('\r'))
          field.remove_suffix(1);
        fields.push_back(field);
        at_ = end;
      }
      // The last record needs no LF. After a closing comma the loop runs once more, so "a," gives
      // two fields, the second empty.
      if (at_ >= text_.size()) return;
      if (text_[at_++] == '\n') {
        ++line_;
        return;
      }
    }
  }

 private:
  // A field in quotes: its text, the quotes undone, kept in `quoted_`, which never moves what it
  // holds (a deque of strings).
  void Quoted(std::vector<std::string_view>& fields) {
    // A vector would move short strings as it grew, and with them the bytes that earlier fields of
    // the record view.
    std::string& field = quoted_.emplace_back();
    const std::uint64_t begins = line_;
    ++at_;
    for (;;) {
      if (at_ >= text_.size())
        throw BoardError("A quoted field of the nail list does not end", path_, begins);
      const char c = text_[at_++];
      // A doubled quote stands for one and a single quote ends the field: "a""b" in quotes reads
      // as a"b.
      if (c == '"') {
        if (at_ < text_.size() && text_[at_] == '"') {
          field.push_back('"');
          ++at_;
          continue;
        }
        break;
      }
      if (c == '\n') ++line_;
      field.push_back(c);
    }
    // The CR of a CR LF is stepped over here, so that Next finds the LF as the separator.
    if (at_ < text_.size() && text_[at_] == '\r' && at_ + 1 < text_.size() &&
        text_[at_ + 1] == '\n')
      ++at_;
    if (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\n')
      throw BoardError("A quoted field of the nail list has text after its closing quote", path_,
                       line_);
    // The view is taken once the text is complete, as push_back may move the string's bytes.
    fields.push_back(field);
  }

  std::string_view text_;
  const std::string& path_;
  std::size_t at_ = 0;
  std::uint64_t line_ = 1;
  std::deque<std::string> quoted_;
};

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A number as the board files write one, on its own.
bool IsNumber(std::string_view s) {
  // The value is dropped: the conversion serves as a check, and the list keeps the number's text
  // as written.
  double v = 0;
  return !s.empty() && s.size() <= kMaxNumber && std::none_of(s.begin(), s.end(), [](char c) {
    return static_cast<unsigned char>(c) <= 32;
  }) && ParseDecimal(s, v);
}

// The order is relied on: it matches kColumnNames and the `starts` of Read, and the columns before
// kLabel are the required ones.
enum Column { kNail, kSide, kX, kY, kNet, kLabel, kColumns };
constexpr const char* kColumnNames[] = {"nail", "side", "x", "y", "net", "label"};
constexpr std::size_t kNone = ~std::size_t{0};

void Read(std::string_view bytes, const std::string& path, NailList& list) {
  const std::string text = BoardBytes(bytes);
  // The records' texts are placed by 32-bit offsets.
  if (text.size() >= 0xffffffffu) throw BoardError(errors::kTooLarge, path);
  CsvReader csv(text, path);
  std::vector<std::string_view> fields;
  std::uint64_t line = 0;
  std::array<std::size_t, kColumns> at;
  at.fill(kNone);
  if (!csv.AtEnd()) csv.Next(fields, line);
  // Where a name occurs twice in the header, the first column counts. An empty file leaves no
  // fields here and so fails below for want of "nail".
  for (std::size_t i = 0; i < fields.size(); ++i)
    for (int c = 0; c < kColumns; ++c)
      if (at[c] == kNone && EqualsNoCase(TrimBlanks(fields[i]), kColumnNames[c])) at[c] = i;
  for (int c = 0; c < kLabel; ++c)
    if (at[c] == kNone)
      throw BoardError(
          std::string("The nail list's header has no column \"") + kColumnNames[c] + "\"", path, 1);
  // Enough for all that follows: the columns are different fields of a record, so their texts
  // together are no longer than the file's. This also keeps the offsets within 32 bits.
  list.texts.reserve(text.size());
  while (!csv.AtEnd()) {
    csv.Next(fields, line);
    if (fields.size() == 1 && fields[0].empty()) continue;
    std::array<std::string_view, kColumns> cell;
    for (int c = 0; c < kColumns; ++c) {
      if (at[c] == kNone) continue;
      // With the header nail,side,x,y,net the record A1,top,10 has three fields, so "y" at index 3
      // is reported. Fields beyond the header's are passed over.
      if (at[c] >= fields.size())
        throw BoardError(std::string("A nail without its \"") + kColumnNames[c] + "\" column", path,
                         line);
      cell[c] = fields[at[c]];
    }
    const std::string_view side = TrimBlanks(cell[kSide]);
    const bool top = EqualsNoCase(side, "top");
    if (!top && !EqualsNoCase(side, "bottom"))
      throw BoardError("A nail on the side \"" + std::string(side) + "\": top or bottom", path,
                       line);
    cell[kX] = TrimBlanks(cell[kX]);
    cell[kY] = TrimBlanks(cell[kY]);
    if (!IsNumber(cell[kX]) || !IsNumber(cell[kY]))
      throw BoardError(errors::kInvalidNumber, path, line);
    NailList::Nail n;
    // The side has no text to store: it picks the vector below. The others are appended in the
    // order of Nail's offsets, as Record ends each text where the next begins. From an empty
    // `texts`, N1, 10, 25 and GND without a label give 0, 2, 4, 6, 9 and the end 9, so the label
    // reads as empty.
    std::uint32_t* const starts[] = {&n.nail, nullptr, &n.x, &n.y, &n.net, &n.label};
    for (int c = 0; c < kColumns; ++c) {
      if (!starts[c]) continue;
      *starts[c] = static_cast<std::uint32_t>(list.texts.size());
      list.texts.append(cell[c]);
    }
    n.end = static_cast<std::uint32_t>(list.texts.size());
    list.nails[top ? 0 : 1].push_back(n);
  }
}

// A side of the board with the list's nails.
class NailListVersion final : public SideVersion {
 public:
  // The list and its nails are references into `bytes_`, which keeps them alive; the members must
  // stay declared in this order. The form must come from NailListReading, or the cast is wrong.
  NailListVersion(std::shared_ptr<const SideVersion> board, std::shared_ptr<const FileBytes> list,
                  SideKind side)
      : board_(std::move(board)),
        bytes_(std::move(list)),
        list_(static_cast<const NailList&>(*bytes_->form)),
        nails_(list_.nails[side == SideKind::Top ? 0 : 1]) {}

  TextHome Home() const override { return board_->Home(); }
  bool SameAs(const SideVersion& other) const override {
    // The list is compared by identity, not by content. The address of the nails tells the two
    // sides of one list apart.
    const auto* same = dynamic_cast<const NailListVersion*>(&other);
    return same && same->bytes_ == bytes_ && &same->nails_ == &nails_ &&
           board_->SameAs(*same->board_);
  }
  void ForEachOutlineRun(FunctionRef<void(const BoardPoint&)> first,
                         RunOf<BoardPoint> run) const override {
    board_->ForEachOutlineRun(first, run);
  }
  void ForEachPartRun(RunOf<PartRecord> run) const override { board_->ForEachPartRun(run); }
  void ForEachPartBoxRun(RunOf<BoardBox> run) const override { board_->ForEachPartBoxRun(run); }
  void ForEachPadRun(RunOf<BoardPoint> run) const override { board_->ForEachPadRun(run); }
  void ForEachPinRun(RunOf<PinRecord> run) const override { board_->ForEachPinRun(run); }
  bool TextsStay() const override { return board_->TextsStay(); }
  void ForEachPinOnNet(std::string_view net, RunOf<PinRecord> run) const override {
    board_->ForEachPinOnNet(net, run);
  }
  void ForEachPinOnNetJoined(std::string_view net, FunctionRef<void(std::string_view)> joined,
                             RunOf<PinPoint> run) const override {
    board_->ForEachPinOnNetJoined(net, joined, run);
  }
  PinGroups PinNets() const override { return board_->PinNets(); }
  PinGroups OpenPinNets() const override { return board_->OpenPinNets(); }
  void ForEachPinAndFourthRun(PinsAndFourths run) const override {
    board_->ForEachPinAndFourthRun(run);
  }
  FoundPin FindPin(std::string_view typed) const override { return board_->FindPin(typed); }
  void ForEachPartNamed(std::string_view name,
                        FunctionRef<bool(std::string_view, const BoardBox&)> found) const override {
    board_->ForEachPartNamed(name, found);
  }
  bool ForNetEntry(std::string_view key, FunctionRef<void(std::string_view)> head,
                   FunctionRef<void(std::string_view)> line) const override {
    return board_->ForNetEntry(key, head, line);
  }

  void ForEachNailRun(RunOf<PlacedNail> run) const override {
    constexpr std::size_t kRun = 256;
    std::array<PlacedNail, kRun> placed;
    // A nail's place is its index on its side. 600 nails come as runs of 256, 256 and 88; a side
    // without nails makes no call. The array is filled again for the next run, so a span holds
    // only during its call.
    for (std::size_t at = 0; at < nails_.size(); at += kRun) {
      const std::size_t n = std::min(kRun, nails_.size() - at);
      for (std::size_t i = 0; i < n; ++i) placed[i] = {at + i, list_.Record(nails_[at + i])};
      if (!run(std::span<const PlacedNail>(placed.data(), n))) return;
    }
  }
  NailRecord NailAt(std::uint64_t place) const override {
    // The place is not checked: it must be one that ForEachNailRun gave.
    return list_.Record(nails_[static_cast<std::size_t>(place)]);
  }
  std::uint64_t NailEnd(std::uint64_t place) const override { return place + 1; }

 private:
  std::shared_ptr<const SideVersion> board_;
  std::shared_ptr<const FileBytes> bytes_;
  const NailList& list_;
  const std::vector<NailList::Nail>& nails_;
};

FileReading NailListReading() {
  FileReading reading;
  reading.prepare = [](FileBytes& bytes, const std::string& path) {
    // A bad list gets a form too, one that carries the error, so the form can be read without a
    // null test.
    bytes.form = ReadNailList(bytes.view(), path);
  };
  return reading;
}

}  // namespace

std::shared_ptr<NailList> ReadNailList(std::string_view bytes, const std::string& path) {
  auto list = std::make_shared<NailList>();
  try {
    Read(bytes, path, *list);
  } catch (const BoardError& e) {
    // A fresh list, so that nails read before the bad record are not kept. Exceptions other than
    // BoardError pass through.
    list = std::make_shared<NailList>();
    list->error = e;
  }
  return list;
}

NailListBoard::NailListBoard(std::shared_ptr<OpenedBoard> board, std::string list)
    : board_(std::move(board)), list_(std::move(list)), store_(NailListReading()) {
  // Throws out of the constructor when the list is bad, so no object with an unusable list comes
  // to be.
  ListNow();
}

std::vector<std::string> NailListBoard::Files() const {
  std::vector<std::string> files = board_->Files();
  files.push_back(list_);
  return files;
}

void NailListBoard::Forget() {
  board_->Forget();
  store_.Clear();
}

std::shared_ptr<const FileBytes> NailListBoard::ListNow() {
  std::shared_ptr<const FileBytes> bytes = store_.Open(list_);
  const auto& list = static_cast<const NailList&>(*bytes->form);
  // The error is stored with the file's bytes, so it is raised again at each call that gets the
  // same bytes.
  if (list.error) throw *list.error;
  return bytes;
}

std::shared_ptr<const SideVersion> NailListBoard::ListSource::Now() {
  // Asked anew at each call, so a change to the board or to the list shows in the next version,
  // while versions already handed out keep the bytes they were made with.
  std::shared_ptr<const SideVersion> board = board_.board_->Source(side_).Now();
  return std::make_shared<const NailListVersion>(std::move(board), board_.ListNow(), side_);
}

}  // namespace zelmora
