// Leaks one allocation from a handler that Qt's event loop calls, so that Qt is on the stack of
// the leak: the sanitizer run must report it, whatever it suppresses of Qt's own.
#include <QCoreApplication>
#include <QTimer>

namespace {

int* volatile kept = nullptr;

[[gnu::noinline]] void LeakFromAHandler() {
  kept = new int[4]{1, 2, 3, 4};
  kept = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTimer::singleShot(0, &app, [&app] {
    LeakFromAHandler();
    app.quit();
  });
  return app.exec();
}
