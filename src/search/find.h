#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/boardsource.h"
#include "board/side.h"

namespace zelmora {

struct FixtureLists;

// What one box finds: the nails, component pins, parts and nets of both sides, by name.
enum class FindKind : std::uint8_t { Nail, Pin, Part, Net };
inline constexpr const char* kFindKindNames[] = {"nail", "pin", "part", "net"};
// The kind a word names: "nail", "pin", "part" or "net".
constexpr std::optional<FindKind> FindKindNamed(std::string_view word) {
  for (int k = 0; k < 4; ++k)
    if (word == kFindKindNames[k]) return static_cast<FindKind>(k);
  return std::nullopt;
}
enum class FindMode : std::uint8_t { Substring, Prefix, Whole };
inline constexpr const char* kFindModeNames[] = {"substring", "prefix", "whole"};

// Where an item is: a nail, a pin or a part on one side, a net where its pins are.
enum class FindSides : std::uint8_t { Top = 1, Bottom = 2, Both = 3 };
inline bool OnSide(FindSides sides, SideKind side) {
  return static_cast<unsigned>(sides) & (side == SideKind::Top ? 1u : 2u);
}

struct FoundItem {
  FindKind kind = FindKind::Nail;
  FindSides sides = FindSides::Top;
  std::uint32_t entry = 0;  // its place in its kind's list
  std::string name;         // as the board spells it; a pin as the pin search takes it
  // "pin top U1.5", "net both GND".
  std::string Line() const;
};

// The marks of what was found on one side, in board units: nails and pins (a net's pins each
// one), and part boxes.
struct FindMarks {
  std::vector<BoardPoint> points;
  std::vector<BoardBox> boxes;
  // More was found on the side than is marked.
  bool capped = false;
  std::size_t size() const { return points.size() + boxes.size(); }
};

// Edit distance of two texts with ASCII case ignored, where it is at most `most`; most + 1
// where it is more.
std::size_t BoundedDistance(std::string_view a, std::string_view b, std::size_t most);

// The names of the Fixture lists and of the pins, kept together, a kind at a time, so that a key
// typed into Find is one pass over them: the items whose names hold the text (or begin with it,
// or are it), whole names first, then those that begin with it, then the rest, each in the order
// nails, pins, parts, nets and in the lists' order (top side first). Where none is found, the
// names nearest to the text.
class Finder {
 public:
  static constexpr std::size_t kMostListed = 500;
  static constexpr std::size_t kMostMarks = 10000;
  static constexpr std::size_t kMostSuggestions = 5;
  static constexpr std::size_t kMostDistance = 2;

  // Takes the names again where the lists were read again since they were taken (or never):
  // true when it did. The finds are made again with them.
  bool Follow(const FixtureLists& lists);
  void Clear();

  // Finds `text` in `mode`; an empty text finds nothing and suggests nothing.
  void Find(std::string_view text, FindMode mode);
  const std::string& text() const { return text_; }
  FindMode mode() const { return mode_; }
  // The items found on both sides.
  std::size_t count() const { return count_; }
  const std::vector<FoundItem>& listed() const { return listed_; }
  const std::vector<FoundItem>& suggestions() const { return suggestions_; }
  // "3 found", "1,234 found, 500 listed", with ", only 10,000 marked" where the marks of the side
  // shown (`marks`) are fewer than what was found there; "No match"; empty for no text.
  std::string CountLine(const FindMarks* marks) const;

  // What was found on `side`, in the order of the list, a net's pins each a mark, at most
  // kMostMarks; the lists are those followed last. Records whose reading fails are not marked.
  FindMarks Marks(const FixtureLists& lists, SideKind side) const;

  std::size_t MemoryBytes() const;

  // A found item's hit, kept while the finds are made.
  struct Hit {
    std::uint32_t entry;
    std::uint8_t kind;
    std::size_t at, length;  // of its name in its kind's names
  };

 private:
  // One kind's names, each followed by a line feed (no board text holds one), those of the top
  // side first.
  struct Names {
    std::string bytes;
    std::size_t entries = 0, topEntries = 0;
    std::vector<FindSides> sides;  // nets only: where each net's pins are
    FindSides SidesOf(std::size_t entry) const {
      if (!sides.empty()) return sides[entry];
      return entry < topEntries ? FindSides::Top : FindSides::Bottom;
    }
  };
  void Take(const FixtureLists& lists);
  void Suggest();
  FoundItem Item(const Hit& hit) const;

  std::array<Names, 4> names_;
  std::array<std::shared_ptr<const SideVersion>, 2> versions_;
  bool taken_ = false;

  std::string text_;
  FindMode mode_ = FindMode::Substring;
  std::size_t count_ = 0;
  std::array<std::size_t, 2> sideCount_{};  // items found on each side
  std::vector<FoundItem> listed_, suggestions_;
  // What is marked on each side, in the list's order: whole names, then beginnings, then the rest.
  std::array<std::array<std::vector<Hit>, 3>, 2> marked_;
};

// The live marks of Find on one side's picture, over everything else: aqua dots on nails and
// pins, aqua frames round parts.
void DrawFindMarks(const Side& side, const FindMarks& marks);

}  // namespace zelmora
