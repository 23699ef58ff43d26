#include "search/magnifier.h"

#include <exception>

#include "board/basepasses.h"
#include "board/boarderror.h"
#include "board/compare.h"
#include "search/marks.h"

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

void DrawMagnifierBoard(Viewer& v, SideKind kind) {
  DrawBase(MagnifierSide(v, kind));
}

namespace {

// The picture of one part record: centred on its box, framed and named.
void DrawMagnifiedPart(Viewer& v, SideKind kind, const std::string& nameLine, double x1, double x2,
                       double y1, double y2) {
  const double z = SatAdd(v.vs.Scale, 100);
  const double a = z * x1, b = z * x2;
  const double c = kind == SideKind::Top ? -z * y1 : z * y1;
  const double d = kind == SideKind::Top ? -z * y2 : z * y2;
  v.vs.MagnifierOffsetX = Round(kCentreX - a - (b - a) / 2);
  v.vs.MagnifierOffsetY =
      kind == SideKind::Top ? Round(kCentreY - d - (c - d) / 2) : Round(kCentreY - c - (d - c) / 2);

  DrawMagnifierBoard(v, kind);
  const Side side = MagnifierSide(v, kind);
  Canvas& canvas = *side.canvas;
  DrawFrame(canvas, MapBox(side.map, x1, x2, y1, y2, side.boxMargin));
  const std::int32_t right = side.map.RoundedX(x2);
  const std::int32_t upper = side.map.RoundedY(kind == SideKind::Top ? y2 : y1);
  const std::int32_t bm = v.vs.BoxMargin, dr = v.vs.DotRadius;
  canvas.SetFont(kMarkFace, SaturatingSum(bm, 8), colours::kRed);
  canvas.TextOut(SaturatingSum(right, bm, -std::int64_t{dr}, 6),
                 SaturatingSum(upper, -bm, -std::int64_t{dr}, 3), nameLine);
}

}  // namespace

void ShowPartMagnifier(Viewer& v, SideKind kind) {
  const std::string& name = v.texts.parts[0];
  if (name.empty()) return;
  v.magnifier.x = 514;
  v.magnifier.y = 386;
  v.magnifier.picture = kind == SideKind::Top ? MagnifierPicture::Top : MagnifierPicture::Bottom;

  // Every matching record draws the picture anew, so what stays is the last one's drawing.
  // Drawing only that one keeps the work linear in the file; a box line that fails to convert
  // still ends the scan with its error after the match before it was drawn.
  const std::shared_ptr<const SideVersion> version = v.SideOf(kind).Now();
  std::string last;
  BoardBox box;
  bool matched = false;
  std::exception_ptr error;
  try {
    version->ForEachPartNamed(name, [&](std::string_view line, const BoardBox& b) {
      last.assign(line);
      box = b;
      matched = true;
      return true;
    });
  } catch (const BoardError&) {
    error = std::current_exception();
  }
  if (matched) DrawMagnifiedPart(v, kind, last, box.x1, box.x2, box.y1, box.y2);
  if (error) std::rethrow_exception(error);
  if (matched) v.magnifier.Show();
}

}  // namespace zelmora
