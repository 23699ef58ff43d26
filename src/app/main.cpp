// zelmora [FILE]           the viewer; FILE opened as if chosen with "Open"
// zelmora --script FILE [--screen WxH] [--show]
//                          a scripted session; FILE "-" is standard input
// zelmora --help | --version

#include <QApplication>
#include <QScreen>
#include <QTimer>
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

std::optional<std::string> ReadAll(const std::string& name) {
  std::FILE* f = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string bytes;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  const bool failed = std::ferror(f);
  if (f != stdin) std::fclose(f);
  if (failed) return std::nullopt;
  return bytes;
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
  const std::optional<std::string> script = ReadAll(*o.script);
  if (!script) {
    std::fprintf(stderr, "zelmora: cannot read the script %s\n", o.script->c_str());
    return zelmora::kUsageStatus;
  }
  // A script that cannot be understood is refused before any window comes up.
  if (const zelmora::ParsedScript parsed = zelmora::ParseScript(*script); parsed.problem) {
    PrintLine(parsed.problem->message);
    std::fprintf(stderr, "zelmora: %s\n", parsed.problem->message.c_str());
    return zelmora::ScriptRunner::kBadLine;
  }
  // No window system is needed unless the windows are to be seen.
  if (!o.show) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(qtArgc, argv);
  zelmora::TFrm_Main main(o.screen.value_or(QSize(800, 600)));
  main.show();
  QCoreApplication::processEvents();
  zelmora::ScriptRunner runner(main, PrintLine);
  const int status = runner.Run(*script);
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
