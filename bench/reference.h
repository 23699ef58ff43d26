#pragma once

// A reference viewer written the way a straightforward port of the original program would be:
// every pass opens its file with std::ifstream and reads it from the top with std::getline and
// std::strtod, and QPainter draws every shape on a QImage, one QPainter per pass. It follows the
// same reading rules and drawing steps as the viewer (markers, point loops, line-by-line and
// record-by-record scans, status lines), so the benchmarks can set the two side by side and
// check that they agree on what they report.

#include <QImage>
#include <array>
#include <string>

namespace zelmora::bench {

struct RefView {
  int Scale = 0, TopOffsetX = 0, TopOffsetY = 0, BottomOffsetX = 0, BottomOffsetY = 0;
  int BoxMargin = 0, DotRadius = 0;
  int HomeScale = 0, HomeTopOffsetX = 0, HomeTopOffsetY = 0, HomeBottomOffsetX = 0,
      HomeBottomOffsetY = 0, HomeBoxMargin = 0, HomeDotRadius = 0;
  int MagnifierOffsetX = 0, MagnifierOffsetY = 0;
  int ZoomLevel = 0;
  double BoardMinX = 0, BoardMaxX = 0, BoardMinY = 0, BoardMaxY = 0;
};

struct RefViewer {
  RefViewer();

  QImage Image1, Image2, Image3, Form8Image1, Form8Image2;
  RefView vs;
  int DisplayMode = 0;
  bool Image1Visible = true;
  bool MagnifierShown = false;
  std::string BoardFile, BottomFile;
  std::array<std::string, 3> status;

  // The search dialogs' edit boxes.
  std::array<std::string, 3> nailTexts;
  std::string pinText;
  std::array<std::string, 3> partTexts;
  std::string netText;

  // What the searches keep between events; the nail lists are kept per slot, as the viewer does.
  std::array<std::string, 3> NailNet, NailLabel, NailPinList;
  std::string PinNetName, PinLine4;
  std::string NetName, NetPinList;  // the net search's line, begun by the top pass
  std::string QueryPinName, QueryNetName;
};

// Open's steps after the dialog: outline box, fit, the six passes, mode 1.
void RefFitAndDraw(RefViewer& v);
void RefRedrawView(RefViewer& v);
// The zoom-in key's view: false when refused.
bool RefZoomIn(RefViewer& v);
void RefNailSearch(RefViewer& v);
void RefPinSearch(RefViewer& v);
void RefPartSearch(RefViewer& v);
void RefNetSearch(RefViewer& v);
bool RefQueryPoint(RefViewer& v, bool top, int x, int y);

}  // namespace zelmora::bench
