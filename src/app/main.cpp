// zelmora [FILE]           the viewer; FILE opened as if chosen with "Open"
// zelmora --script FILE [--screen WxH] [--show]
//                          a scripted session; FILE "-" is standard input
// zelmora --help | --version

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/commandline.h"
#include "app/recentfiles.h"
#include "app/scriptparser.h"
#include "app/scriptrunner.h"
#include "app/tfrm_main.h"
#include "paint/fontfamily.h"

namespace {

using zelmora::CommandLine;

// The script's file, open for reading; -1 where it cannot be read (a folder cannot, nor a closed
// standard input: its descriptor would be the next file opened, one of Qt's own).
int OpenScript(const std::string& name) {
  const int fd = name == "-" ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    if (fd != STDIN_FILENO) ::close(fd);
    return -1;
  }
  return fd;
}

// Some of the script's bytes, as soon as there are any; 0 at its end, and where it cannot be read
// on (`failed` then says so). While none come, the windows are served, so that a live session
// (`tail -f commands | zelmora --script -`) stays drawn between its commands.
std::size_t ReadSome(int fd, char* to, std::size_t size, bool& failed) {
  for (;;) {
    pollfd waiting{fd, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, 50);
    if (ready == 0 || (ready < 0 && errno == EINTR)) {
      QCoreApplication::processEvents();
      continue;
    }
    const ssize_t n = ::read(fd, to, size);
    if (n >= 0) return std::size_t(n);
    if (errno == EINTR || errno == EAGAIN) continue;
    failed = true;
    return 0;
  }
}

// Each line the session prints reaches the reader at once, whatever comes after it.
void PrintLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Qt sees the program's name only: the arguments are ours, already understood.
int qtArgc = 1;

QtMessageHandler qtHandler = nullptr;

void ToQt(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (qtHandler) qtHandler(type, context, message);
}

// Qt's messages that say nothing about a scripted session: the offscreen platform has no window
// manager to raise a window or take its size hints, nor a keyboard for a list of names to grab
// while it is open, and where XDG_RUNTIME_DIR is not set Qt makes
// a private runtime folder of its own (mode 0700, checked), which the session does not use.
constexpr std::string_view kPlatformNoise[] = {
    "This plugin does not support propagateSizeHints()",
    "This plugin does not support raise()",
    "This plugin does not support grabbing the keyboard",
    "QStandardPaths: XDG_RUNTIME_DIR not set",
};

void QuietPlatform(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    const QByteArray text = message.toUtf8();
    for (std::string_view noise : kPlatformNoise)
      if (std::string_view(text.constData(), std::size_t(text.size())).starts_with(noise)) return;
  }
  ToQt(type, context, message);
}

std::string Variable(const char* name) {
  const QByteArray value = qgetenv(name);
  return value.isEmpty() ? std::string(name) + " not set" : name + ("=" + value.toStdString());
}

// Without a display to connect to, Qt's platform layer warns and then aborts, telling the user
// to reinstall. While the application starts, its messages are held: an abort for want of a
// display becomes one line of ours and exit status 1; anything else goes on to Qt as it was.
struct HeldMessage {
  QtMsgType type;
  QString message;
  QByteArray category;
};
std::vector<HeldMessage> held;

void HoldForStart(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    held.push_back({type, message, context.category});
    return;
  }
  bool noServer =
      qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  for (const HeldMessage& m : held)
    noServer = noServer || m.message.contains(QLatin1String("could not connect to display")) ||
               m.message.contains(QLatin1String("wl_display"));
  if (noServer) {
    std::fprintf(stderr,
                 "zelmora: the viewer needs a display and none answers (%s, %s); "
                 "zelmora --script SCRIPT renders boards without one\n",
                 Variable("DISPLAY").c_str(), Variable("WAYLAND_DISPLAY").c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  for (const HeldMessage& m : held)
    ToQt(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category.constData()), m.message);
  ToQt(type, context, message);
}

// The application, started with the messages held, then handed on to `handler`.
std::unique_ptr<QApplication> StartApplication(char** argv, QtMessageHandler handler) {
  qtHandler = qInstallMessageHandler(HoldForStart);
  auto app = std::make_unique<QApplication>(qtArgc, argv);
  // The controls that take the application's font (the menus, the tables) are drawn by its face
  // or one of its kind too: Qt's default family is fontconfig's first choice, installed or not.
  zelmora::FontFamily(QApplication::font().family().toStdString());
  qInstallMessageHandler(handler);
  for (const HeldMessage& m : held)
    handler(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category.constData()), m.message);
  held.clear();
  return app;
}

int RunScript(const CommandLine& o, char** argv) {
  const auto unreadable = [&o] {
    std::fprintf(stderr, "zelmora: cannot read the script %s\n", o.script->c_str());
    return zelmora::kUsageStatus;
  };
  const int fd = OpenScript(*o.script);
  if (fd < 0) return unreadable();
  // No window system is needed unless the windows are to be seen.
  if (!o.show) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::unique_ptr<QApplication> app = StartApplication(argv, QuietPlatform);
  zelmora::TFrm_Main main(o.screen.value_or(QSize(800, 600)));
  main.show();
  QCoreApplication::processEvents();
  zelmora::ScriptRunner runner(main, PrintLine);
  bool failed = false;
  zelmora::ScriptReader script(
      [fd, &failed](char* to, std::size_t size) { return ReadSome(fd, to, size, failed); });
  const int status = runner.Run(script);
  if (fd != STDIN_FILENO) ::close(fd);
  if (failed) return unreadable();
  if (status != 0) std::fprintf(stderr, "zelmora: %s\n", runner.problem().c_str());
  return status;
}

int RunViewer(const CommandLine& o, char** argv) {
  const std::unique_ptr<QApplication> app = StartApplication(argv, ToQt);
  // So that the desktop matches the window to its installed entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.zelmora.Zelmora"));
  // The desk: the screen less the desktop's panels, which the window takes whole.
  zelmora::TFrm_Main main(QGuiApplication::primaryScreen()->availableGeometry());
  main.KeepFrameOnDesk();
  // Only the viewer keeps the boards opened last: scripted sessions repeat exactly.
  main.SetRecentStore(zelmora::UserSettingsStore());
  main.show();
  // Once the window is up, so that an error box has it to stand over.
  if (o.board) QTimer::singleShot(0, &main, [&main, board = *o.board] { main.OpenAtStart(board); });
  return app->exec();
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = zelmora::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto* done = std::get_if<zelmora::CommandLineExit>(&parsed)) {
    std::fputs(done->out.c_str(), stdout);
    std::fputs(done->err.c_str(), stderr);
    return done->status;
  }
  const CommandLine& o = std::get<CommandLine>(parsed);
  return o.script ? RunScript(o, argv) : RunViewer(o, argv);
}
