#pragma once

#include <QGuiApplication>

namespace zelmora::test {

// The application the bitmaps' fonts need, on the offscreen platform unless another is asked
// for. Left alive for the whole run: later tests and Qt's own globals rely on it.
inline void StartGuiApplication() {
  if (QGuiApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "paint_tests";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
}

}  // namespace zelmora::test
