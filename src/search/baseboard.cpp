/*
 * Runs the outline, part box and pad passes through one shared routine each, handed the viewer's
 * top or bottom side to choose where it draws.
 */
#include "search/baseboard.h"

#include "board/basepasses.h"
#include "board/boarderror.h"

namespace zelmora {

void RequireBoard(const Viewer& v) {
  if (v.DisplayMode == DisplayMode::NoBoard) throw BoardError(errors::kNoBoard);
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

// Does not call RequireBoard itself, and an exception from one pass leaves the later ones unrun.
void DrawBothSides(Viewer& v) {
  DrawOutlineTop(v);
  DrawOutlineBottom(v);
  DrawPartBoxesTop(v);
  DrawPartBoxesBottom(v);
  DrawPadsTop(v);
  DrawPadsBottom(v);
}

}  // namespace zelmora
