// Net lines: the spanning tree against Prim's n² tree of every pair, and the lines a marked net
// draws on the example board.
#include "search/netlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

#include "search/exampleboard.h"
#include "search/nailsearch.h"
#include "search/netsearch.h"
#include "search/pointquery.h"
#include "support/testboard.h"

namespace zelmora {
namespace {

double Length(const BoardPoint& a, const BoardPoint& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// The length of a minimum spanning tree by Prim's algorithm over every pair.
double PrimLength(const std::vector<BoardPoint>& p) {
  if (p.size() < 2) return 0;
  std::vector<double> best(p.size(), INFINITY);
  std::vector<bool> in(p.size(), false);
  best[0] = 0;
  double total = 0;
  for (std::size_t round = 0; round < p.size(); ++round) {
    std::size_t next = p.size();
    for (std::size_t i = 0; i < p.size(); ++i)
      if (!in[i] && (next == p.size() || best[i] < best[next])) next = i;
    in[next] = true;
    total += best[next];
    for (std::size_t i = 0; i < p.size(); ++i)
      if (!in[i]) best[i] = std::min(best[i], Length(p[next], p[i]));
  }
  return total;
}

// Whether the lines join every point into one tree.
bool Spans(const std::vector<TreeEdge>& edges, std::size_t n) {
  std::vector<std::size_t> root(n);
  std::iota(root.begin(), root.end(), 0);
  const auto find = [&](std::size_t i) {
    while (root[i] != i) i = root[i];
    return i;
  };
  for (const auto& [a, b] : edges) {
    if (a >= n || b >= n || find(a) == find(b)) return false;  // a cycle or a stray point
    root[find(a)] = find(b);
  }
  return edges.size() + 1 == n || n == 0;
}

TEST(SpanningTree, IsAMinimumTreeOfEveryKindOfSet) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-5, 5);
  const auto scattered = [&](std::size_t n) {
    std::vector<BoardPoint> p(n);
    for (BoardPoint& q : p) q = {coordinate(random), coordinate(random)};
    return p;
  };
  // Pins on a grid: many lines of equal length.
  std::vector<BoardPoint> grid;
  for (int i = 0; i < 23; ++i)
    for (int j = 0; j < 17; ++j) grid.push_back({i * 0.1, j * 0.1});
  // A row of pins, some twice in one place.
  std::vector<BoardPoint> row;
  for (int i = 0; i < 40; ++i) row.push_back({i % 13 * 0.05, 1.0});
  // Clusters far apart.
  std::vector<BoardPoint> clusters = scattered(300);
  for (std::size_t i = 0; i < clusters.size(); ++i) clusters[i].x += i % 3 * 100.0;
  const std::vector<std::vector<BoardPoint>> sets = {
      {},   {{1, 1}}, {{0, 0}, {3, 4}}, {{0, 0}, {0, 0}, {0, 0}}, scattered(9), scattered(1000),
      grid, row,      clusters};
  for (const std::vector<BoardPoint>& p : sets) {
    SCOPED_TRACE(std::to_string(p.size()) + " points");
    const std::vector<TreeEdge> edges = SpanningTree(p);
    EXPECT_EQ(edges.size(), p.empty() ? 0 : p.size() - 1);
    EXPECT_TRUE(Spans(edges, p.size()));
    double total = 0;
    for (const auto& [a, b] : edges) total += Length(p[a], p[b]);
    EXPECT_NEAR(total, PrimLength(p), 1e-9 * (1 + total));
  }
}

// The example board's /MCU/OSC_IN: U1.5, Y1.1 and C5.1 on the top side, none on the bottom.
TEST(NetLines, AMarkedNetOfThreePinsDrawsTwoLinesOnTheSideShown) {
  test::OpenedLists b(test::ExampleBoard());
  NetLines lines;
  const auto drawn = [&](SideKind side) {
    b.image1.Clear();
    b.image2.Clear();
    lines.Draw(b.v, side);
    return test::TestViewer::Ops(side == SideKind::Top ? b.image1 : b.image2, "lineto");
  };
  // Nothing marks a net on the plain board.
  EXPECT_TRUE(drawn(SideKind::Top).empty());

  b.v.texts.net = "/mcu/osc_in";
  NetSearch(b.v);
  std::vector<std::string> top = drawn(SideKind::Top);
  ASSERT_EQ(top.size(), 2u);
  for (const std::string& l : top) EXPECT_NE(l.find(" #ffff00 1"), std::string::npos) << l;
  EXPECT_TRUE(drawn(SideKind::Bottom).empty());

  // The nail on it marks the same net; so does a click on one of its pins.
  b.v.texts.nail = {"5", "", ""};
  NailSearch(b.v);
  EXPECT_EQ(drawn(SideKind::Top).size(), 2u);
  const Mapping m = TopMapping(b.v.vs);
  ASSERT_TRUE(QueryPoint(b.v, SideKind::Top, m.RoundedX(3.01), m.RoundedY(-4.45)));
  EXPECT_EQ(b.v.query.QueryNetName, "/MCU/OSC_IN");
  EXPECT_EQ(drawn(SideKind::Top).size(), 2u);
}

// GND lies on both sides: each side joins its own pins.
TEST(NetLines, EachSideJoinsItsOwnPins) {
  test::OpenedLists b(test::ExampleBoard());
  b.v.texts.net = "GND";
  NetSearch(b.v);
  NetLines lines;
  for (SideKind side : {SideKind::Top, SideKind::Bottom}) {
    std::size_t pins = 0;
    b.v.SideOf(side).Now()->ForEachPinOnNet("GND", [&](std::span<const PinRecord> run) {
      pins += run.size();
      return true;
    });
    RecordingCanvas& picture = side == SideKind::Top ? b.image1 : b.image2;
    picture.Clear();
    lines.Draw(b.v, side);
    EXPECT_EQ(test::TestViewer::Ops(picture, "lineto").size(), pins - 1);
    EXPECT_EQ(test::TestViewer::Ops(picture, "moveto").size(), pins - 1);
  }
}

}  // namespace
}  // namespace zelmora
