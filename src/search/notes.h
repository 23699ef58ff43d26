#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/find.h"

namespace zelmora {

// A note: one line of text on a nail, a pin, a part or a net, in single bytes as the board's own
// texts are.
struct Note {
  FindKind what = FindKind::Nail;
  std::string name;  // as the lists show it: a pin as the pin search takes it
  std::string side;  // "top", "bottom", "both", or empty: where the board had it when noted
  std::string text;
  std::string when;  // when it was set last, as the caller gave it
};

// The notes kept beside a board, in a file of CSV named after it: the header
// `what,name,side,note,when`, then a line a note. Its text is UTF-8, each byte of a note or a
// name the character of that code (as the exports write them); fields are quoted as RFC 4180
// says, and a field that begins with "=", "+", "-", "@", a tab, a carriage return or an
// apostrophe gets an apostrophe before it, so that a spreadsheet opening the file runs no
// formula; reading takes it off again. Lines that are no note the viewer can read (a character
// beyond U+00FF, a line break in a field, a second note of the same item) are kept as they are
// and written back after the notes.
class Notes {
 public:
  static constexpr std::string_view kHeader = "what,name,side,note,when";

  const std::vector<Note>& all() const { return notes_; }
  bool empty() const { return notes_.empty(); }
  // The note of an item, named as its search compares: a nail's number exactly, the others with
  // ASCII case ignored.
  const Note* Of(FindKind what, std::string_view name) const;
  // Sets the note of an item, or removes it for an empty text; true when that changed anything.
  bool Set(FindKind what, std::string_view name, std::string_view side, std::string_view text,
           std::string_view when);
  void Clear();

  std::string Csv() const;
  // The notes of a file's text; `kept` (where given) counts the lines kept as they are.
  static Notes FromCsv(std::string_view text, std::size_t* kept = nullptr);
  // The lines kept as they are.
  const std::vector<std::string>& kept() const { return kept_; }

 private:
  std::vector<Note> notes_;
  std::vector<std::string> kept_;
};

// A CSV field of single bytes as the notes file writes it (above).
std::string NoteCsvField(std::string_view bytes);

}  // namespace zelmora
