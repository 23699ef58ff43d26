#include "fuzz/fuzzdriver.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "board/basepasses.h"
#include "board/boarderror.h"
#include "board/recordingcanvas.h"
#include "search/magnifier.h"
#include "search/nailsearch.h"
#include "search/netsearch.h"
#include "search/partsearch.h"
#include "search/pinsearch.h"
#include "search/pointquery.h"
#include "search/redraw.h"
#include "search/viewer.h"

namespace zelmora {

namespace {

const std::string& WorkDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/zelmora-fuzz-XXXXXX";
    const char* d = ::mkdtemp(tmpl);
    if (!d) std::abort();
    return std::string(d);
  }();
  return dir;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

template <typename F>
void Try(F&& f) {
  try {
    f();
  } catch (const BoardError&) {
  }
}

// Texts that hit the odd corners: markers, blanks, long texts, numbers and names of the
// fixtures the corpus grew from.
const char* const kTexts[] = {"1",       "12",      "GND",     "U1",      "U1.1",    "u1.1",
                              "1 1 1 1", "2 2 2 2", "3 3 3 3", "4 4 4 4", "5 5 5 5", " ",
                              "   ",     "0 0",     "R7",      "J1.2",    "VCC",     ""};

}  // namespace

void DriveBoardBytes(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = all.find('\0');
  const std::string_view top = nul == std::string_view::npos ? all : all.substr(0, nul);
  const std::string_view bottom = nul == std::string_view::npos ? all : all.substr(nul + 1);
  const std::string boardPath = WorkDir() + "/board.brd";
  WriteFile(boardPath, top);
  WriteFile(WorkDir() + "/jet.CON", bottom);

  const RecordingCanvas::Sink discard = [](const std::string&) {};
  RecordingCanvas i1("Image1", 784, 490, discard), i2("Image2", 784, 490, discard),
      i3("Image3", 784, 50, discard), m1("Form8.Image1", 287, 215, discard),
      m2("Form8.Image2", 287, 215, discard);
  Viewer v;  // a store of its own: files rewritten within one clock tick are still read anew
  v.BoardFile = boardPath;
  v.pictures = {&i1, &i2, &i3, &m1, &m2};
  v.Image1Visible = true;

  Try([&] { FitAndDraw(v); });
  v.DisplayMode = DisplayMode::PlainBoard;
  Try([&] { DrawBothSides(v); });

  const std::string longText(200, 'A');
  std::size_t t = size;  // vary the texts with the input
  const auto pick = [&]() -> std::string {
    t = t * 31 + 7;
    if (t % 19 == 18) return longText;
    return kTexts[t % (sizeof kTexts / sizeof *kTexts)];
  };
  for (int round = 0; round < 2; ++round) {
    v.texts.nail = {pick(), pick(), pick()};
    v.texts.pin = pick();
    v.texts.parts = {pick(), pick(), pick()};
    v.texts.net = pick();
    Try([&] { NailSearch(v); });
    Try([&] { PinSearch(v); });
    Try([&] { PartSearch(v); });
    Try([&] { NetSearch(v); });
    for (DisplayMode mode :
         {DisplayMode::PlainBoard, DisplayMode::NailOverlay, DisplayMode::PinOverlay,
          DisplayMode::PartOverlay, DisplayMode::NetOverlay, DisplayMode::PointQuery}) {
      v.DisplayMode = mode;
      Try([&] { RedrawView(v); });
      v.Image1Visible = !v.Image1Visible;
    }
    v.DisplayMode = DisplayMode::PlainBoard;
    for (const auto& p : {std::pair{392, 245}, {0, 0}, {783, 489}, {-5, 1000}}) {
      Try([&] { QueryPoint(v, SideKind::Top, p.first, p.second); });
      Try([&] { QueryPoint(v, SideKind::Bottom, p.first, p.second); });
    }
    Try([&] { RedrawView(v); });
    Try([&] { ZoomIn(v.vs) && (RedrawView(v), true); });
    Try([&] { DoubleClickZoom(v.vs, SideKind::Top) && (RedrawView(v), true); });
    Try([&] { ResetToPlainBoard(v); });
  }
}

}  // namespace zelmora
