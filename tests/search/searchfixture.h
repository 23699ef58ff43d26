#pragma once

#include "support/testboard.h"

namespace zelmora::test {

// tests/data/search_fixture: a 20 x 10 board (Scale 50, DotRadius 1, BoxMargin 2; top offsets -108,
// 530; bottom offsets -108, 30) with two parts, four pins on GND-like nets, two nails and net-info
// entries; its bottom side holds one part, one pin on GND and a nail found only past "5 5 5 5".
inline std::string SearchTop() {
  return TestData("search_fixture/board.brd");
}
inline std::string SearchBottom() {
  return TestData("search_fixture/jet.CON");
}

// A viewer with the fixture open.
class SearchViewer : public TestViewer {
 public:
  SearchViewer() : TestViewer(SearchTop(), SearchBottom()) {
    Open();
    ClearTraces();
  }
};

}  // namespace zelmora::test
