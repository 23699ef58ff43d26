#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "search/fixturelists.h"
#include "support/testboard.h"

namespace zelmora::test {

// Everything a viewer shows after each step of a session, the pictures' calls first.
class Transcript {
 public:
  explicit Transcript(TestViewer& t) : t_(t) {}
  void Step(const std::string& what, const std::function<void()>& step);
  // The Fixture window's four lists, their counts and the names the search boxes offer for "1";
  // the columns of `leftOut` (by their keys) are left out.
  void Lists(FixtureLists& lists, const std::vector<std::string>& leftOut = {});
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  TestViewer& t_;
  std::vector<std::string> lines_;
};

// What a session searches for: three nails, a pin, three parts, a net, and the board point
// clicked on the top side.
struct SessionTexts {
  std::array<std::string, 3> nails, parts;
  std::string pin, net;
  double clickX = 0, clickY = 0;
};

// Open, redraw, every search and its replay, the other side, a click on a pin and beside every
// pin, the home view and the lists (but the columns of `leftOut`): what each step showed.
std::vector<std::string> Session(TestViewer& t, const SessionTexts& texts,
                                 const std::vector<std::string>& leftOut = {});

}  // namespace zelmora::test
