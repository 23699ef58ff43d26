// zelmora                  the viewer, nothing open
// zelmora FILE             the viewer, FILE opened as if chosen with "Open"
// zelmora --script FILE [--screen WxH] [--show]
//                          a scripted session; FILE "-" is standard input

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "app/opendialog.h"
#include "app/scriptparser.h"
#include "app/scriptrunner.h"
#include "app/tfrm_main.h"

namespace {

constexpr int kUsage = 2;

struct Options {
  std::optional<std::string> script;
  std::optional<std::string> board;
  std::optional<QSize> screen;
  bool show = false;
};

std::optional<QSize> ParseSize(std::string_view s) {
  const std::size_t x = s.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  int w = 0, h = 0;
  const auto whole = [](std::string_view part, int& v) {
    const auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    return ec == std::errc() && p == part.data() + part.size() && v > 0;
  };
  if (!whole(s.substr(0, x), w) || !whole(s.substr(x + 1), h)) return std::nullopt;
  return QSize(w, h);
}

// Reads the arguments as the bytes they are, before Qt sees them: a board's name stays the
// file system's name.
std::optional<Options> ParseArguments(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--script" && i + 1 < argc && !o.script) {
      o.script = argv[++i];
    } else if (a == "--screen" && i + 1 < argc && !o.screen) {
      o.screen = ParseSize(argv[++i]);
      if (!o.screen) return std::nullopt;
    } else if (a == "--show") {
      o.show = true;
    } else if (!a.empty() && a[0] != '-' && !o.board) {
      o.board.emplace(a);
    } else {
      return std::nullopt;
    }
  }
  // The session options belong to a script, and a script opens its own boards.
  if (o.script ? bool(o.board) : (o.screen || o.show)) return std::nullopt;
  return o;
}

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

int RunScript(const Options& o, int argc, char** argv) {
  const std::optional<std::string> script = ReadAll(*o.script);
  if (!script) {
    std::fprintf(stderr, "zelmora: cannot read the script %s\n", o.script->c_str());
    return kUsage;
  }
  // A script that cannot be understood is refused before any window comes up.
  if (const zelmora::ParsedScript parsed = zelmora::ParseScript(*script); parsed.problem) {
    PrintLine(parsed.problem->message);
    std::fprintf(stderr, "zelmora: %s\n", parsed.problem->message.c_str());
    return zelmora::ScriptRunner::kBadLine;
  }
  // No window system is needed unless the windows are to be seen.
  if (!o.show) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  zelmora::TFrm_Main main(o.screen.value_or(QSize(800, 600)));
  main.show();
  QCoreApplication::processEvents();
  zelmora::ScriptRunner runner(main, PrintLine);
  const int status = runner.Run(*script);
  if (status != 0) std::fprintf(stderr, "zelmora: %s\n", runner.problem().c_str());
  return status;
}

int RunViewer(const Options& o, int argc, char** argv) {
  QApplication app(argc, argv);
  zelmora::TFrm_Main main(QGuiApplication::primaryScreen()->size());
  main.show();
  if (o.board) {
    // Once the window is up, so that an error box has it to stand over.
    QTimer::singleShot(0, &main, [&main, board = *o.board] {
      auto once = std::make_unique<zelmora::AnsweringOpenDialog>();
      once->Answer(board);
      auto interactive = main.SetOpenDialog(std::move(once));
      main.open1->trigger();
      main.SetOpenDialog(std::move(interactive));
    });
  }
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> o = ParseArguments(argc, argv);
  if (!o) {
    std::fprintf(stderr,
                 "usage: zelmora [FILE]\n"
                 "       zelmora --script FILE [--screen WxH] [--show]\n");
    return kUsage;
  }
  return o->script ? RunScript(*o, argc, argv) : RunViewer(*o, argc, argv);
}
