/*
 * Bundles a side's source, its own picture, the shared Image3 and the view's mapping and mark
 * sizes into a Side, counting the request first.
 */
#include "search/viewer.h"

namespace zelmora {

Side Viewer::TopSide() {
  ++sidesAsked;
  return {SideKind::Top,   &board->Source(SideKind::Top),
          pictures.Image1, pictures.Image3,
          TopMapping(vs),  vs.BoxMargin,
          vs.DotRadius};
}

Side Viewer::BottomSide() {
  ++sidesAsked;
  return {SideKind::Bottom,  &board->Source(SideKind::Bottom),
          pictures.Image2,   pictures.Image3,
          BottomMapping(vs), vs.BoxMargin,
          vs.DotRadius};
}

}  // namespace zelmora
