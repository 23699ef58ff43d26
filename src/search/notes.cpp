/*
 * Keeps one-line notes on the items a search can find and turns them to and from CSV. A kind and
 * name have at most one note, which Of and Set look for by the same comparison. FromCsv takes the
 * records it understands as notes and keeps the raw text of the others, which Csv writes back
 * after the notes, so that saving does not lose them.
 */
#include "search/notes.h"

#include <algorithm>
#include <array>

#include "board/compare.h"
#include "search/tabletext.h"

namespace zelmora {

namespace {

// Nails whose names differ only in case are different items; for the other kinds they are the
// same.
bool SameItem(FindKind what, std::string_view a, std::string_view b) {
  return what == FindKind::Nail ? EqualsExact(a, b) : EqualsNoCase(a, b);
}

// A record of the file: its text as it stands, and its fields as single bytes where each is
// one line of characters up to U+00FF.
struct Record {
  std::string_view raw;
  std::vector<std::string> fields;
  bool readable = true;
};

// The next record from `at`: quoted fields may hold commas, quotes doubled and line breaks.
Record NextRecord(std::string_view text, std::size_t& at) {
  Record r;
  const std::size_t start = at;
  std::string field;
  bool quoted = false, wasQuoted = false;
  const auto endField = [&] {
    // A leading apostrophe guards a text a spreadsheet would take for a formula.
    if (!field.empty() && field[0] == '\'') field.erase(0, 1);
    r.fields.push_back(std::move(field));
    // A string moved from may hold anything, so it is emptied for the next field.
    field.clear();
    wasQuoted = false;
  };
  while (at < text.size()) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (quoted) {
      if (c == '"') {
        if (at + 1 < text.size() && text[at + 1] == '"') {
          field.push_back('"');
          at += 2;
          continue;
        }
        quoted = false;
        ++at;
        continue;
      }
      if (c == '\n' || c == '\r') r.readable = false;  // a note is one line
    } else {
      if (c == '"' && field.empty() && !wasQuoted) {
        quoted = wasQuoted = true;
        ++at;
        continue;
      }
      if (c == ',') {
        endField();
        ++at;
        continue;
      }
      // A carriage return without a line feed does not end the record; it falls through as a
      // character of the field.
      if (c == '\n' || (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) {
        r.raw = text.substr(start, at - start);
        at += c == '\r' ? 2 : 1;
        endField();
        return r;
      }
    }
    // One character, as the byte of its code where that is one.
    if (c < 0x80) {
      field.push_back(static_cast<char>(c));
      ++at;
    } else if ((c == 0xc2 || c == 0xc3) && at + 1 < text.size() &&
               (static_cast<unsigned char>(text[at + 1]) & 0xc0) == 0x80) {
      // The bytes c3 a9 give (3 << 6) | 0x29 = 0xe9, the code of é.
      field.push_back(
          static_cast<char>(((c & 0x1f) << 6) | (static_cast<unsigned char>(text[at + 1]) & 0x3f)));
      at += 2;
    } else {
      r.readable = false;
      ++at;
    }
  }
  r.raw = text.substr(start, at - start);
  endField();
  return r;
}

}  // namespace

std::string NoteCsvField(std::string_view bytes) {
  // The apostrophe is listed too, because reading takes one off the front: a text that begins with
  // its own would otherwise come back without it.
  constexpr std::string_view kGuarded = "=+-@\t\r'";
  const bool guard = !bytes.empty() && kGuarded.find(bytes[0]) != std::string_view::npos;
  std::string out;
  AppendCsvField(out, bytes, guard);
  return out;
}

// The pointer goes into notes_ and holds only until the notes next change.
const Note* Notes::Of(FindKind what, std::string_view name) const {
  for (const Note& n : notes_)
    if (n.what == what && SameItem(what, n.name, name)) return &n;
  return nullptr;
}

// Tells whether anything changed. An empty text removes the note, and the same text and side again
// leave its old time in place.
bool Notes::Set(FindKind what, std::string_view name, std::string_view side, std::string_view text,
                std::string_view when) {
  const auto it = std::find_if(notes_.begin(), notes_.end(), [&](const Note& n) {
    return n.what == what && SameItem(what, n.name, name);
  });
  if (text.empty()) {
    if (it == notes_.end()) return false;
    notes_.erase(it);
    return true;
  }
  if (it != notes_.end()) {
    if (it->text == text && it->side == side) return false;
    it->text.assign(text);
    it->side.assign(side);
    it->when.assign(when);
    return true;
  }
  notes_.push_back(
      {what, std::string(name), std::string(side), std::string(text), std::string(when)});
  return true;
}

void Notes::Clear() {
  notes_.clear();
  kept_.clear();
}

std::string Notes::Csv() const {
  std::string out(kHeader);
  out.push_back('\n');
  for (const Note& n : notes_) {
    out.append(kFindKindNames[static_cast<int>(n.what)]).push_back(',');
    out.append(NoteCsvField(n.name)).push_back(',');
    out.append(NoteCsvField(n.side)).push_back(',');
    out.append(NoteCsvField(n.text)).push_back(',');
    out.append(NoteCsvField(n.when)).push_back('\n');
  }
  for (const std::string& line : kept_) out.append(line).push_back('\n');
  return out;
}

Notes Notes::FromCsv(std::string_view text, std::size_t* kept) {
  Notes notes;
  if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);  // a spreadsheet's mark of UTF-8
  std::size_t at = 0;
  // Each column by its name in the header, in whatever order it stands.
  enum { kWhat, kName, kSide, kNote, kWhen };
  constexpr std::array<std::string_view, 5> kKeys = {"what", "name", "side", "note", "when"};
  std::array<int, 5> column{-1, -1, -1, -1, -1};
  bool header = false;
  while (at < text.size()) {
    const Record r = NextRecord(text, at);
    if (!header) {
      header = true;
      // Where a name stands twice in the header, its first column counts.
      for (std::size_t f = 0; f < r.fields.size(); ++f)
        for (std::size_t k = 0; k < kKeys.size(); ++k)
          if (r.fields[f] == kKeys[k] && column[k] < 0) column[k] = static_cast<int>(f);
      // Not a header of notes: the whole file is kept.
      if (column[kWhat] < 0 || column[kName] < 0 || column[kNote] < 0) {
        notes.kept_.emplace_back(r.raw);
        // Without columns every field below reads as empty, so each later record that is not blank
        // is kept too.
        column = {-1, -1, -1, -1, -1};
      }
      continue;
    }
    const auto field = [&](int k) -> std::string {
      const int c = column[k];
      // A record shorter than the header reads as having its last fields empty.
      return c >= 0 && static_cast<std::size_t>(c) < r.fields.size() ? r.fields[c] : std::string();
    };
    if (r.raw.empty()) continue;
    const std::optional<FindKind> named = FindKindNamed(field(kWhat));
    // The nail only fills the place of an unknown kind: such a record is kept below before its
    // kind is used.
    const FindKind what = named.value_or(FindKind::Nail);
    const std::string name = field(kName), note = field(kNote);
    // Of two records for one item the first becomes the note and the second is kept as text.
    if (!r.readable || !named || name.empty() || note.empty() || notes.Of(what, name)) {
      notes.kept_.emplace_back(r.raw);
      continue;
    }
    notes.notes_.push_back({what, name, field(kSide), note, field(kWhen)});
  }
  // Counts a header that was not understood as well: with two records after it, that makes 3.
  if (kept) *kept = notes.kept_.size();
  return notes;
}

}  // namespace zelmora
