#pragma once

#include <QSize>
#include <functional>

#include "search/viewer.h"

namespace zelmora {

// What the windows ask of the main window: the shared state, and the one guard every handler
// runs under.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual Viewer& viewer() = 0;
  // Hands the edit boxes' texts to the viewer, runs `handler`, turns a raised error into the
  // application's error box, then shows the viewer's state in the windows. False when the
  // handler raised an error.
  virtual bool Guarded(const std::function<void()>& handler) = 0;
  // The desktop the dialogs centre themselves on: the --screen size in scripts, else the real
  // screen's.
  virtual QSize ScreenSize() const = 0;
};

}  // namespace zelmora
