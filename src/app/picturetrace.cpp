#include "app/picturetrace.h"

#include "app/controls.h"

namespace zelmora {

PictureTrace::PictureTrace(Pictures& pictures, const Pictures& painted, RecordingCanvas::Sink sink)
    : pictures_(pictures), painted_(painted), sink_(std::move(sink)) {}

PictureTrace::~PictureTrace() {
  Off();
}

void PictureTrace::On() {
  if (on()) return;
  for (const controls::Picture& p : controls::kPictures) {
    Canvas* const painter = painted_.*p.canvas;
    Tap tap{&(pictures_.*p.canvas), painter, nullptr, nullptr};
    tap.recorder =
        std::make_unique<RecordingCanvas>(p.name, painter->Width(), painter->Height(), sink_);
    tap.tee = std::make_unique<TeeCanvas>(*painter, *tap.recorder);
    *tap.slot = tap.tee.get();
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
