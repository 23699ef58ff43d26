#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "board/boardsource.h"
#include "search/viewer.h"

namespace zelmora {

// A line of a spanning tree: the places of its two points.
using TreeEdge = std::pair<std::uint32_t, std::uint32_t>;

// A minimum spanning tree of the points by their distances: n - 1 lines for n points. Lines of
// equal length are taken in the order of their points' places, so the tree is always the same.
std::vector<TreeEdge> SpanningTree(std::span<const BoardPoint> points);

// The nets whose pins the display mode marks: those of the nails searched, the net searched, or
// that of the pin a click named; none in the other modes. Each once.
std::vector<std::string> MarkedNets(const Viewer& v);

// "Net lines": thin yellow lines joining the marked pins of each marked net on one side, over
// the marks. The trees of the last nets drawn are kept for the file versions they were made
// from.
class NetLines {
 public:
  void Draw(Viewer& v, SideKind side);

 private:
  struct Tree {
    std::shared_ptr<const SideVersion> version;
    std::string net;  // ASCII case folded
    std::vector<BoardPoint> points;
    std::vector<TreeEdge> edges;
  };
  const Tree& TreeOf(const std::shared_ptr<const SideVersion>& version, const std::string& net);
  static constexpr std::size_t kKeptTrees = 8;  // three nails' nets a side, with room to spare
  std::vector<Tree> trees_;
};

}  // namespace zelmora
