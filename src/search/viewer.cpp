/*
 * Builds each side from the view's current state on every call; both share the store and Image3,
 * and differ in file, picture and mapping.
 */
#include "search/viewer.h"

namespace zelmora {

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

}  // namespace zelmora
