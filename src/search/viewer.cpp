#include "search/viewer.h"

#include "board/basepasses.h"
#include "board/boarderror.h"

namespace zelmora {

void RequireBoard(const Viewer& v) {
  if (v.DisplayMode == DisplayMode::NoBoard) throw BoardError(errors::kNoBoard);
}

void CirclePinAndName(const Side& side, Rgb pen, std::int32_t x, std::int32_t y, Rgb ink,
                      std::string_view name, std::int32_t nameX, std::int32_t nameY) {
  Canvas& c = *side.canvas;
  const std::int32_t rad = side.dotRadius, m = side.boxMargin;
  c.SetPenColour(pen);
  DrawDot(c, x, y, rad);
  c.SetFont(kMarkFace, SaturatingSum(m, 4), ink);
  c.TextOut(SaturatingSum(nameX, -rad, m, 3), SaturatingSum(nameY, -rad, -m), name);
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

}  // namespace zelmora
