#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/recordingcanvas.h"
#include "search/viewer.h"

namespace zelmora {

// `trace on` / `trace off` of the scripted sessions: while on, each picture's drawing goes both
// to its bitmap and to a recorder that prints one line per operation.
class PictureTrace {
 public:
  // `pictures` is what the program draws through; `painted` holds the bitmaps behind it.
  PictureTrace(Pictures& pictures, const Pictures& painted, RecordingCanvas::Sink sink);
  ~PictureTrace();

  void On();
  void Off();
  bool on() const { return !taps_.empty(); }

 private:
  struct Tap {
    Canvas** slot;
    Canvas* painter;
    std::unique_ptr<RecordingCanvas> recorder;
    std::unique_ptr<TeeCanvas> tee;
  };
  Pictures& pictures_;
  Pictures painted_;
  RecordingCanvas::Sink sink_;
  std::vector<Tap> taps_;
};

}  // namespace zelmora
