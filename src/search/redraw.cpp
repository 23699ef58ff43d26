#include "search/redraw.h"

#include "board/basepasses.h"
#include "board/boarderror.h"
#include "search/baseboard.h"
#include "search/nailsearch.h"
#include "search/netsearch.h"
#include "search/partsearch.h"
#include "search/pinsearch.h"
#include "search/pointquery.h"

namespace zelmora {

void FitAndDraw(Viewer& v) {
  // Nothing found on the previous board is shown with the next one.
  v.ClearStatus();
  v.answer.clear();
  v.magnifier.Forget();
  // Nor do the nail lists a failed search left hold the last board's bytes (no line reads
  // them before a top pin pass empties them).
  for (TextList& list : v.nail.NailPinList) list.Clear();
  v.net.NetPinList.Clear();
  try {
    const OutlineBox box = ReadOutlineBox(*v.board->Source(SideKind::Top).Now());
    ViewState fitted = v.vs;
    FitBox(fitted, box.minX, box.maxX, box.minY, box.maxY);
    v.vs = fitted;
    DrawBothSides(v);
  } catch (const BoardError&) {
    // A board that fails to load keeps nothing.
    v.board->Forget();
    throw;
  }
  v.DisplayMode = DisplayMode::PlainBoard;
}

void RedrawView(Viewer& v) {
  switch (v.DisplayMode) {
    case DisplayMode::PlainBoard:
      DrawBase(v.TopSide());
      DrawBase(v.BottomSide());
      break;
    case DisplayMode::NailOverlay:
      DrawBase(v.TopSide());
      DrawBase(v.BottomSide());
      ReplayNailOverlay(v);
      break;
    case DisplayMode::PinOverlay:
      DrawBase(v.TopSide());
      DrawBase(v.BottomSide());
      ReplayPinOverlay(v);
      break;
    case DisplayMode::PinMarks:
      DrawBase(v.TopSide());
      DrawBase(v.BottomSide());
      ReplayPinMarks(v);
      break;
    case DisplayMode::PartOverlay:
      ReplayPartOverlay(v);
      break;
    case DisplayMode::NetOverlay:
      ReplayNetOverlay(v);
      break;
    case DisplayMode::PointQuery:
      ReplayPointQuery(v);
      break;
    default:
      break;  // no board shown, or no overlay of that number
  }
}

void SwitchSides(Viewer& v) {
  if (v.DisplayMode == DisplayMode::NoBoard) return;
  KeepCentreForSide(v.vs, v.Image1Visible ? SideKind::Bottom : SideKind::Top);
  v.Image1Visible = !v.Image1Visible;
  if (v.DisplayMode != DisplayMode::PointQuery) v.ClearStatus();
  RedrawView(v);
}

void ShowWholeBoard(Viewer& v) {
  if (v.DisplayMode == DisplayMode::NoBoard) return;
  if (v.DisplayMode == DisplayMode::PinOverlay) v.DisplayMode = DisplayMode::PinMarks;
  if (WholeBoard(v.vs)) RedrawView(v);
}

void ResetToPlainBoard(Viewer& v) {
  GoHome(v.vs);
  // The answer goes with the marks it told of.
  v.answer.clear();
  if (v.DisplayMode == DisplayMode::NoBoard) {
    // Nothing is open to draw: only the view goes home and the status lines empty.
    v.ClearStatus();
    return;
  }
  v.DisplayMode = DisplayMode::PlainBoard;
  DrawBase(v.TopSide());
  DrawBase(v.BottomSide());
  v.ClearStatus();
}

}  // namespace zelmora
