#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/blocklist.h"

namespace zelmora {

// Where a board source's texts lie: `bytes`, kept alive by `keep`. A list holds a text that lies
// there as its place in them.
struct TextHome {
  std::shared_ptr<const void> keep;
  std::string_view bytes;
};

// Texts read from board files, collected to be joined into one line later. A text that lies in
// its source's home is held as its place there (8 bytes; the list keeps the home alive), so that a
// list of a million long names costs no second copy until it is joined, and then one of exactly
// its size.
class TextList {
 public:
  void Clear() {
    runs_.clear();
    pieces_.clear();
    chars_ = 0;
  }
  bool empty() const { return pieces_.empty(); }
  std::size_t size() const { return pieces_.size(); }

  // `text` as a source whose home is `home` handed it; it need only live through the call.
  void Append(const TextHome& home, std::string_view text) {
    // Most often the next place in the home of the last run.
    if (home.keep && !runs_.empty() && runs_.back().keep == home.keep &&
        runs_.back().home.data() == home.bytes.data()) {
      const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(text.data()) -
                                reinterpret_cast<std::uintptr_t>(home.bytes.data());
      const std::size_t size = home.bytes.size();
      if (at <= kMaxPlace && at <= size && text.size() <= size - at) {
        pieces_.push_back(
            {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(text.size())});
        chars_ += text.size();
        return;
      }
    }
    AppendElsewhere(home, text);
  }
  // The length of every text with `before` and `after` about each.
  std::size_t JoinedSize(std::string_view before, std::string_view after) const {
    return chars_ + pieces_.size() * (before.size() + after.size());
  }
  // Appends every text in order to `out`, each between `before` and `after`.
  void AppendJoined(std::string& out, std::string_view before, std::string_view after) const;

 private:
  static constexpr std::size_t kMaxPlace = 0xffffffffu;
  void AppendElsewhere(const TextHome& home, std::string_view text);
  struct Piece {
    std::uint32_t offset = 0, length = 0;
  };
  // Pieces from `first` on, up to the next run's first, are places in `home` (kept alive by
  // `keep`), or in `own` for texts that lie in no home (copied lines, texts of the caller's).
  struct Run {
    std::size_t first = 0;
    std::shared_ptr<const void> keep;
    std::string_view home;
    std::string own;
  };
  std::vector<Run> runs_;
  BlockList<Piece> pieces_;
  std::size_t chars_ = 0;
};

// Empties `line` to be filled again with `length` characters, in its own buffer unless that is
// more than twice as large: a long line's room serves the next one instead of a second copy.
inline void ClearForLength(std::string& line, std::size_t length) {
  if (line.capacity() / 2 > length) std::string().swap(line);
  line.clear();
  line.reserve(length);
}

// `line` set to the pieces of `head` and then `list` joined, sized once for the whole. No piece
// may lie in `line` itself.
inline void SetJoinedLine(std::string& line, std::initializer_list<std::string_view> head,
                          const TextList& list, std::string_view before, std::string_view after) {
  std::size_t length = list.JoinedSize(before, after);
  for (const std::string_view piece : head) length += piece.size();
  ClearForLength(line, length);
  for (const std::string_view piece : head) line.append(piece);
  list.AppendJoined(line, before, after);
}

}  // namespace zelmora
