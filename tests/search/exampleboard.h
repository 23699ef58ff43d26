#pragma once

#include <string>

#include "board/recordingcanvas.h"
#include "formats/formats.h"
#include "search/fixturelists.h"
#include "search/redraw.h"

namespace zelmora::test {

inline std::string ExampleBoard() {
  return std::string(ZELMORA_SOURCE_DIR) + "/examples/fixture-demo/demo.brd";
}

// A board opened and drawn on recording pictures, the top side on screen, its lists read.
struct OpenedLists {
  explicit OpenedLists(const std::string& path) {
    v.board = OpenBoard(path);
    v.pictures = {&image1, &image2, &image3, &m1, &m2};
    v.Image1Visible = true;
    FitAndDraw(v);
    lists.Follow(v);
  }
  Viewer v;
  RecordingCanvas image1{"Image1", view::kWidth, view::kHeight},
      image2{"Image2", view::kWidth, view::kHeight},
      image3{"Image3", view::kWidth, view::kStripHeight}, m1{"Form8.Image1", 287, 215},
      m2{"Form8.Image2", 287, 215};
  FixtureLists lists;
};

}  // namespace zelmora::test
