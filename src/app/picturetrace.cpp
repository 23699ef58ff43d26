#include "app/picturetrace.h"

namespace zelmora {

PictureTrace::PictureTrace(Pictures& pictures, const Pictures& painted, RecordingCanvas::Sink sink)
    : pictures_(pictures), painted_(painted), sink_(std::move(sink)) {}

PictureTrace::~PictureTrace() {
  Off();
}

void PictureTrace::On() {
  if (on()) return;
  const struct {
    Canvas** slot;
    Canvas* painter;
    const char* name;
  } pictures[] = {
      {&pictures_.Image1, painted_.Image1, "Image1"},
      {&pictures_.Image2, painted_.Image2, "Image2"},
      {&pictures_.Image3, painted_.Image3, "Image3"},
      {&pictures_.Form8Image1, painted_.Form8Image1, "Form8.Image1"},
      {&pictures_.Form8Image2, painted_.Form8Image2, "Form8.Image2"},
  };
  for (const auto& p : pictures) {
    Tap tap{p.slot, p.painter, nullptr, nullptr};
    tap.recorder =
        std::make_unique<RecordingCanvas>(p.name, p.painter->Width(), p.painter->Height(), sink_);
    tap.tee = std::make_unique<TeeCanvas>(*p.painter, *tap.recorder);
    *p.slot = tap.tee.get();
    taps_.push_back(std::move(tap));
  }
}

void PictureTrace::Off() {
  for (Tap& tap : taps_) {
    // A pen, brush or font set after the last operation lives only in the tee so far.
    CopyCanvasState(*tap.tee, *tap.painter);
    *tap.slot = tap.painter;
  }
  taps_.clear();
}

}  // namespace zelmora
