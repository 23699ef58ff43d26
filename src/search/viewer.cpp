#include "search/viewer.h"

#include "board/basepasses.h"
#include "board/boarderror.h"
#include "search/nailsearch.h"
#include "search/netsearch.h"
#include "search/partsearch.h"
#include "search/pinsearch.h"
#include "search/pointquery.h"

namespace zelmora {

void RequireBoard(const Viewer& v) {
  if (v.DisplayMode == 0) throw BoardError(errors::kNoBoard);
}

std::string Viewer::BottomFile() const {
  return ResolveBottomFile(BoardFile, BottomFileName);
}

Side Viewer::TopSide() {
  return {SideKind::Top,   &store,         BoardFile,    pictures.Image1,
          pictures.Image3, TopMapping(vs), vs.BoxMargin, vs.DotRadius};
}

Side Viewer::BottomSide() {
  return {SideKind::Bottom,  &store,       BottomFile(), pictures.Image2, pictures.Image3,
          BottomMapping(vs), vs.BoxMargin, vs.DotRadius};
}

void DrawOutlineTop(Viewer& v) {
  DrawOutline(v.TopSide());
}
void DrawPartBoxesTop(Viewer& v) {
  DrawPartBoxes(v.TopSide());
}
void DrawPadsTop(Viewer& v) {
  DrawPads(v.TopSide());
}
void DrawOutlineBottom(Viewer& v) {
  DrawOutline(v.BottomSide());
}
void DrawPartBoxesBottom(Viewer& v) {
  DrawPartBoxes(v.BottomSide());
}
void DrawPadsBottom(Viewer& v) {
  DrawPads(v.BottomSide());
}

void DrawBothSides(Viewer& v) {
  DrawOutlineTop(v);
  DrawOutlineBottom(v);
  DrawPartBoxesTop(v);
  DrawPartBoxesBottom(v);
  DrawPadsTop(v);
  DrawPadsBottom(v);
}

void FitAndDraw(Viewer& v) {
  // Only this board's files stay kept: the last board's bytes go before the new ones are read,
  // and a board that fails to load leaves nothing behind.
  v.store.KeepOnly(v.BoardFile, v.BottomFile());
  try {
    OutlineBox box;
    {
      BoardReader r = v.store.Open(v.BoardFile);
      box = ReadOutlineBox(r);
    }
    ViewState fitted = v.vs;
    FitBox(fitted, box.minX, box.maxX, box.minY, box.maxY);
    v.vs = fitted;
    DrawBothSides(v);
  } catch (const BoardError&) {
    v.store.Clear();
    throw;
  }
  v.DisplayMode = 1;
}

void RedrawView(Viewer& v) {
  switch (v.DisplayMode) {
    case 1:
      DrawBase(v.TopSide());
      DrawBase(v.BottomSide());
      break;
    case 2:
      DrawBase(v.TopSide());
      DrawBase(v.BottomSide());
      ReplayNailOverlay(v);
      break;
    case 3:
      DrawBase(v.TopSide());
      DrawBase(v.BottomSide());
      ReplayPinOverlay(v);
      break;
    case 5:
      ReplayPartOverlay(v);
      break;
    case 6:
      ReplayNetOverlay(v);
      break;
    case 7:
      ReplayPointQuery(v);
      break;
    default:
      break;  // no board shown, or no overlay of that number
  }
}

void ResetToPlainBoard(Viewer& v) {
  v.vs.ZoomLevel = 0;
  RestoreHome(v.vs);
  if (v.DisplayMode == 0) {
    // Nothing is open to draw: only the view goes home and the status lines empty.
    v.ClearStatus();
    return;
  }
  v.DisplayMode = 1;
  DrawBase(v.TopSide());
  DrawBase(v.BottomSide());
  v.ClearStatus();
}

}  // namespace zelmora
