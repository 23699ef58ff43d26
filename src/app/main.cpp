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
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/commandline.h"
#include "app/scriptparser.h"
#include "app/scriptrunner.h"
#include "app/tfrm_main.h"

namespace {

using zelmora::CommandLine;

// The script's file, open for reading; -1 where it cannot be read (a folder cannot).
int OpenScript(const std::string& name) {
  const int fd = name == "-" ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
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

int RunScript(const CommandLine& o, char** argv) {
  const auto unreadable = [&o] {
    std::fprintf(stderr, "zelmora: cannot read the script %s\n", o.script->c_str());
    return zelmora::kUsageStatus;
  };
  const int fd = OpenScript(*o.script);
  if (fd < 0) return unreadable();
  // No window system is needed unless the windows are to be seen.
  if (!o.show) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(qtArgc, argv);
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
  QApplication app(qtArgc, argv);
  // So that the desktop matches the window to its installed entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.zelmora.Zelmora"));
  zelmora::TFrm_Main main(QGuiApplication::primaryScreen()->size());
  main.show();
  // Once the window is up, so that an error box has it to stand over.
  if (o.board) QTimer::singleShot(0, &main, [&main, board = *o.board] { main.OpenAtStart(board); });
  return app.exec();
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
