/*
 * Joins the marked pins of each marked net by the lines of a minimum spanning tree. Draw takes the
 * nets from MarkedNets and the tree of each from TreeOf, which makes one through SpanningTree
 * unless it still keeps it. Trees hold board coordinates and are mapped to pixels only when drawn,
 * so a kept tree serves any view of the same file version.
 */
#include "search/netlines.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <tuple>

#include "board/boarderror.h"
#include "board/compare.h"
#include "board/side.h"

namespace zelmora {

namespace {

// The mark of a box with points of several components. Components are named by the place of one of
// their points, so no real one has this value while there are fewer points than that.
constexpr std::uint32_t kMixed = 0xffffffffu;

// Each component's lightest line to another, found for every point through a tree of boxes over
// the points that passes over the boxes whose points are all of the point's own component
// (Boruvka's rounds): about log n rounds of n searches, where a tree of every pair would take n²
// lines.
class Boruvka {
 public:
  explicit Boruvka(std::span<const BoardPoint> points)
      : p_(points), order_(points.size()), parent_(points.size()), comp_(points.size()) {
    // Build only permutes order_, so that each box is a run of it; points keep their own places
    // everywhere else. Each point starts as a component of its own.
    std::iota(order_.begin(), order_.end(), 0u);
    std::iota(parent_.begin(), parent_.end(), 0u);
    std::iota(comp_.begin(), comp_.end(), 0u);
    nodes_.reserve(2 * points.size() / kLeaf + 2);
    Build(0, static_cast<std::uint32_t>(points.size()));
  }

  // Each round joins every component to another, so their number at least halves. For points at 0,
  // 1, 3 and 7 on a line, the first round picks (0,1) twice, then (1,2) and (2,3): the repeat is
  // dropped and the three lines are the tree. Needs at least one point, as n - 1 would wrap round
  // for none.
  std::vector<TreeEdge> Tree() {
    const std::size_t n = p_.size();
    std::vector<TreeEdge> edges;
    edges.reserve(n - 1);
    std::vector<Best> best(n);
    while (edges.size() + 1 < n) {
      Label();
      std::fill(best.begin(), best.end(), Best{});
      // All points of a component share one best line, so what one point finds narrows the search
      // of the next.
      for (std::uint32_t i = 0; i < n; ++i) Nearest(i, best[comp_[i]]);
      for (std::uint32_t c = 0; c < n; ++c) {
        const Best& b = best[c];
        // Places that name no component in this round were never searched for and stay at kFar.
        if (b.d2 == kFar) continue;
        // The roots are asked for afresh, since the lines taken earlier in this loop have already
        // merged components that comp_ still tells apart.
        const std::uint32_t ra = Root(b.a), rb = Root(b.b);
        if (ra == rb) continue;  // the same line, chosen from both of its ends
        parent_[ra] = rb;
        edges.emplace_back(b.a, b.b);
      }
      // Renewed only after the whole round: the searches and the box labels rely on components
      // that stand still.
      for (std::uint32_t i = 0; i < n; ++i) comp_[i] = Root(i);
    }
    return edges;
  }

 private:
  static constexpr std::uint32_t kLeaf = 8;
  static constexpr double kFar = std::numeric_limits<double>::infinity();
  struct Node {
    double x0, y0, x1, y1;
    std::uint32_t begin, end;
    std::uint32_t left = 0, right = 0;  // 0: a leaf (the root is never a child)
    std::uint32_t comp = kMixed;
  };
  // A line's order: its length, then its points' places.
  struct Best {
    double d2 = kFar;
    std::uint32_t a = 0, b = 0;
    bool Beats(double d, std::uint32_t i, std::uint32_t j) const {
      const std::uint32_t lo = std::min(i, j), hi = std::max(i, j);
      return std::tie(d, lo, hi) < std::tie(d2, a, b);
    }
  };

  // Makes the box of order_[begin, end) and, above kLeaf points, splits it at the median of its
  // longer side: 9 points give leaves of 4 and 5. Halving by count ends even where all the points
  // coincide. The node is stored before its children, which Label relies on.
  std::uint32_t Build(std::uint32_t begin, std::uint32_t end) {
    const auto at = static_cast<std::uint32_t>(nodes_.size());
    Node node{};
    node.begin = begin, node.end = end;
    node.x0 = node.y0 = kFar;
    node.x1 = node.y1 = -kFar;
    for (std::uint32_t k = begin; k < end; ++k) {
      const BoardPoint& q = p_[order_[k]];
      node.x0 = std::min(node.x0, q.x), node.x1 = std::max(node.x1, q.x);
      node.y0 = std::min(node.y0, q.y), node.y1 = std::max(node.y1, q.y);
    }
    nodes_.push_back(node);
    if (end - begin > kLeaf) {
      const bool byX = node.x1 - node.x0 >= node.y1 - node.y0;
      const std::uint32_t mid = begin + (end - begin) / 2;
      std::nth_element(order_.begin() + begin, order_.begin() + mid, order_.begin() + end,
                       [&](std::uint32_t a, std::uint32_t b) {
                         return byX ? p_[a].x < p_[b].x : p_[a].y < p_[b].y;
                       });
      const std::uint32_t left = Build(begin, mid);
      const std::uint32_t right = Build(mid, end);
      // Reached by its place again, because the calls above may have grown nodes_ and moved it.
      nodes_[at].left = left, nodes_[at].right = right;
    }
    return at;
  }

  // Which boxes hold one component only; children come after their parent.
  void Label() {
    for (std::size_t k = nodes_.size(); k-- > 0;) {
      Node& node = nodes_[k];
      if (node.left) {
        const std::uint32_t l = nodes_[node.left].comp, r = nodes_[node.right].comp;
        // Two mixed children are equal as well and pass kMixed on.
        node.comp = l == r ? l : kMixed;
        continue;
      }
      node.comp = comp_[order_[node.begin]];
      for (std::uint32_t j = node.begin + 1; j < node.end && node.comp != kMixed; ++j)
        if (comp_[order_[j]] != node.comp) node.comp = kMixed;
    }
  }

  // The squared distance from q to the box, zero inside it. No point of the box is nearer, which
  // is what lets Nearest skip it. For a box of x 2 to 5 and y 0 to 1, the point (0, 3) gives 4 + 4
  // = 8.
  double BoxDistance2(const Node& n, const BoardPoint& q) const {
    const double dx = q.x < n.x0 ? n.x0 - q.x : q.x > n.x1 ? q.x - n.x1 : 0;
    const double dy = q.y < n.y0 ? n.y0 - q.y : q.y > n.y1 ? q.y - n.y1 : 0;
    return dx * dx + dy * dy;
  }

  // The lightest line from point i out of its component, if it beats `best`.
  void Nearest(std::uint32_t i, Best& best) {
    const BoardPoint& q = p_[i];
    const std::uint32_t c = comp_[i];
    stack_.clear();
    stack_.push_back(0);
    while (!stack_.empty()) {
      const Node& node = nodes_[stack_.back()];
      stack_.pop_back();
      // A box exactly as far as the best line is still opened: it may hold a line of equal length
      // whose points come earlier, and that one must win for the tree to be the same each time.
      if (node.comp == c || BoxDistance2(node, q) > best.d2) continue;
      if (!node.left) {
        for (std::uint32_t k = node.begin; k < node.end; ++k) {
          const std::uint32_t j = order_[k];
          if (comp_[j] == c) continue;
          const double dx = p_[j].x - q.x, dy = p_[j].y - q.y, d2 = dx * dx + dy * dy;
          if (best.Beats(d2, i, j)) best = {d2, std::min(i, j), std::max(i, j)};
        }
        continue;
      }
      // The nearer child last, so that it is searched first.
      const double dl = BoxDistance2(nodes_[node.left], q),
                   dr = BoxDistance2(nodes_[node.right], q);
      const std::uint32_t left = node.left, right = node.right;
      if (dl < dr) {
        stack_.push_back(right);
        stack_.push_back(left);
      } else {
        stack_.push_back(left);
        stack_.push_back(right);
      }
    }
  }

  // Follows the parents to the component's root, pointing each place passed at its grandparent,
  // which shortens later walks.
  std::uint32_t Root(std::uint32_t i) {
    while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
    return i;
  }

  std::span<const BoardPoint> p_;
  std::vector<std::uint32_t> order_, parent_, comp_;
  std::vector<Node> nodes_;
  std::vector<std::uint32_t> stack_;
};

std::string Folded(std::string_view text) {
  std::string f(text);
  // The cast to unsigned keeps bytes above 0x7f from becoming negative indexes.
  for (char& c : f) c = static_cast<char>(kFold[static_cast<unsigned char>(c)]);
  return f;
}

}  // namespace

std::vector<TreeEdge> SpanningTree(std::span<const BoardPoint> points) {
  if (points.size() < 2) return {};
  return Boruvka(points).Tree();
}

std::vector<std::string> MarkedNets(const Viewer& v) {
  std::vector<std::string> nets;
  // Names differing only in case are one net, so its lines are not drawn twice. The first spelling
  // stays.
  const auto add = [&](const std::string& net) {
    if (std::none_of(nets.begin(), nets.end(),
                     [&](const std::string& n) { return EqualsNoCase(n, net); }))
      nets.push_back(net);
  };
  switch (v.DisplayMode) {
    case DisplayMode::NailOverlay:
      // Each slot in use marks the pins of the net it holds, found or not.
      for (int k = 0; k < 3; ++k)
        if (!v.texts.nail[k].empty()) add(v.nail.NailNet[k]);
      break;
    case DisplayMode::NetOverlay:
      if (!v.texts.net.empty()) add(v.texts.net);
      break;
    case DisplayMode::PointQuery:
      add(v.query.QueryNetName);
      break;
    default:
      break;
  }
  return nets;
}

// Finds the tree by version and folded name, or makes it. Keeping the version's pointer in the
// tree keeps the version alive, so no later one can have its address and match by mistake. The
// reference holds only until the next call, which may erase or move trees.
const NetLines::Tree& NetLines::TreeOf(const std::shared_ptr<const SideVersion>& version,
                                       const std::string& net) {
  const std::string folded = Folded(net);
  for (const Tree& t : trees_)
    if (t.version == version && t.net == folded) return t;
  Tree tree{version, folded, {}, {}};
  version->ForEachPinOnNet(net, [&](std::span<const PinRecord> run) {
    for (const PinRecord& p : run) tree.points.push_back({p.x, p.y});
    return true;
  });
  tree.edges = SpanningTree(tree.points);
  // The tree made longest ago goes, however lately it was drawn.
  if (trees_.size() == kKeptTrees) trees_.erase(trees_.begin());
  trees_.push_back(std::move(tree));
  return trees_.back();
}

void NetLines::Draw(Viewer& v, SideKind kind) {
  const std::vector<std::string> nets = MarkedNets(v);
  if (nets.empty()) return;
  const Side side = v.SideOf(kind);
  const std::shared_ptr<const SideVersion> version = side.Now();
  Canvas& c = *side.canvas;
  // The canvas's pen is put back after the lines, so drawing them does not change what is drawn
  // next.
  const Pen pen = c.pen();
  c.SetPen(colours::kYellow, 1);
  for (const std::string& net : nets) {
    const Tree& tree = TreeOf(version, net);
    for (const auto& [a, b] : tree.edges) {
      c.MoveTo(side.map.RoundedX(tree.points[a].x), side.map.RoundedY(tree.points[a].y));
      c.LineTo(side.map.RoundedX(tree.points[b].x), side.map.RoundedY(tree.points[b].y));
    }
  }
  c.SetPen(pen.colour, pen.width);
}

}  // namespace zelmora
