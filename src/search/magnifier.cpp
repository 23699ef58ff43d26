#include "search/magnifier.h"

#include "board/basepasses.h"
#include "board/compare.h"
#include "board/scans.h"

namespace zelmora {

namespace {
constexpr double kCentreX = 143, kCentreY = 107;
}

Side MagnifierSide(Viewer& v, SideKind kind) {
  Side side = v.SideOf(kind);
  side.canvas = kind == SideKind::Top ? v.pictures.Form8Image1 : v.pictures.Form8Image2;
  side.strip = nullptr;
  side.map = {SatAdd(v.vs.Scale, 100), v.vs.MagnifierOffsetX, v.vs.MagnifierOffsetY, kind};
  side.boxMargin = SatAdd(v.vs.BoxMargin, 4);
  side.dotRadius = SatAdd(v.vs.DotRadius, 2);
  return side;
}

void DrawMagnifierBoard(Viewer& v, SideKind kind) { DrawBase(MagnifierSide(v, kind)); }

void ShowPartMagnifier(Viewer& v, SideKind kind) {
  const std::string& name = v.texts.parts[0];
  if (name.empty()) return;
  v.magnifier.x = 514;
  v.magnifier.y = 386;
  v.magnifier.picture = kind == SideKind::Top ? MagnifierPicture::Top : MagnifierPicture::Bottom;

  BoardReader r = v.SideOf(kind).Open();
  r.SkipToMarker(markers::kOutlineEnd);
  bool matched = false;
  std::string nameLine;
  const auto matches = [&](std::string_view line) {
    if (!EqualsNoCase(line, name)) return false;
    nameLine.assign(line);
    return true;
  };
  // Every match draws the picture anew, so the last matching record is what stays.
  while (ScanLines(r, markers::kPartsEnd, matches)) {
    double x1, x2, y1, y2;
    r.ReadBox(x1, x2, y1, y2);
    matched = true;

    const double z = SatAdd(v.vs.Scale, 100);
    const double a = z * x1, b = z * x2;
    const double c = kind == SideKind::Top ? -z * y1 : z * y1;
    const double d = kind == SideKind::Top ? -z * y2 : z * y2;
    v.vs.MagnifierOffsetX = Round(kCentreX - a - (b - a) / 2);
    v.vs.MagnifierOffsetY =
        kind == SideKind::Top ? Round(kCentreY - d - (c - d) / 2) : Round(kCentreY - c - (d - c) / 2);

    const Side side = MagnifierSide(v, kind);
    DrawBase(side);
    Canvas& canvas = *side.canvas;
    DrawFrame(canvas, MapBox(side.map, x1, x2, y1, y2, side.boxMargin));
    const std::int32_t x2px = side.map.X(x2);
    const std::int32_t upper = side.map.Y(kind == SideKind::Top ? y2 : y1);
    const std::int32_t bm = v.vs.BoxMargin, dr = v.vs.DotRadius;
    canvas.SetFont(kMarkFace, Px(bm, 8), colors::kRed);
    canvas.TextOut(Px(x2px, bm, -std::int64_t{dr}, 6), Px(upper, -bm, -dr, 3),
                   nameLine);
    if (nameLine == markers::kPartsEnd) break;
  }
  if (matched) v.magnifier.visible = true;
}

}  // namespace zelmora
