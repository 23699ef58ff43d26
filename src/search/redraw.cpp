#include "search/redraw.h"

#include "board/basepasses.h"
#include "search/nailsearch.h"
#include "search/netsearch.h"
#include "search/partsearch.h"
#include "search/pinsearch.h"
#include "search/pointquery.h"

namespace zelmora {

void FitAndDraw(Viewer& v) {
  OutlineBox box;
  {
    BoardReader r = v.store.Open(v.BoardFile);
    box = ReadOutlineBox(r);
  }
  ViewState fitted = v.vs;
  FitBox(fitted, box.minX, box.maxX, box.minY, box.maxY);
  v.vs = fitted;
  DrawBothSides(v);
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
