// zelmora [FILE]           the viewer; FILE opened as if chosen with "Open"
// zelmora --script FILE [--screen WxH] [--show]
//                          a scripted session; FILE "-" is standard input
// zelmora --help | --version

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTimer>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/scriptparser.h"
#include "app/scriptrunner.h"
#include "app/tfrm_main.h"

namespace {

constexpr int kUsage = 2;
// Larger screens would make the window's bitmaps cost gigabytes for nothing.
constexpr int kMaxScreenSide = 16384;

constexpr const char* kHelp =
    "Usage: zelmora [FILE]\n"
    "       zelmora --script SCRIPT [--screen WxH] [--show]\n"
    "\n"
    "Views a bed-of-nails test-fixture board: FILE is a .brd board file, opened as with\n"
    "File > Open; its bottom side \"jet.CON\" is read from the same folder.\n"
    "\n"
    "Options:\n"
    "  --script SCRIPT  run a scripted session of user actions (SCRIPT \"-\" reads standard\n"
    "                   input) on the offscreen platform and exit; see docs/scripting.md\n"
    "  --screen WxH     the screen size a script's main window is fitted to (default 800x600;\n"
    "                   W and H from 1 to 16384)\n"
    "  --show           show a script's windows on the display\n"
    "  -h, --help       print this help and exit\n"
    "  --version        print the version and exit\n";

struct Options {
  std::optional<std::string> script;
  std::optional<std::string> board;
  std::optional<QSize> screen;
  bool show = false;
};

// Command-line words travel through Qt's parser as Latin-1, one character per byte, so a
// file name comes back out as the very bytes the file system gave.
QString Word(const char* bytes) {
  return QString::fromLatin1(bytes);
}
std::string Bytes(const QString& word) {
  return word.toLatin1().toStdString();
}

std::optional<QSize> ParseSize(std::string_view s) {
  const std::size_t x = s.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  int w = 0, h = 0;
  const auto whole = [](std::string_view part, int& v) {
    const auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    return ec == std::errc() && p == part.data() + part.size() && v >= 1 && v <= kMaxScreenSide;
  };
  if (!whole(s.substr(0, x), w) || !whole(s.substr(x + 1), h)) return std::nullopt;
  return QSize(w, h);
}

int Refuse(std::string why) {
  if (!why.empty() && why.back() == '.') why.pop_back();
  if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z') why[0] = char(why[0] - 'A' + 'a');
  std::fprintf(stderr, "zelmora: %s; see zelmora --help\n", why.c_str());
  return kUsage;
}

// The options, or the exit status when the command line is done with (help, version, refusal).
std::variant<Options, int> ParseArguments(int argc, char** argv) {
  QStringList words;
  for (int i = 0; i < argc; ++i) words << Word(argv[i]);
  QCommandLineParser p;
  p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption script(QStringLiteral("script"), QString(), QStringLiteral("SCRIPT"));
  const QCommandLineOption screen(QStringLiteral("screen"), QString(), QStringLiteral("WxH"));
  const QCommandLineOption show(QStringLiteral("show"));
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption version(QStringLiteral("version"));
  p.addOptions({script, screen, show, help, version});
  p.addPositionalArgument(QStringLiteral("FILE"), QString());
  if (!p.parse(words)) return Refuse(Bytes(p.errorText()));
  if (p.isSet(help)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (p.isSet(version)) {
    std::printf("zelmora %s\n", ZELMORA_VERSION);
    return 0;
  }
  for (const QCommandLineOption* once : {&script, &screen}) {
    if (p.values(*once).size() > 1)
      return Refuse("--" + Bytes(once->names().front()) + " given more than once");
  }
  Options o;
  const QStringList files = p.positionalArguments();
  if (files.size() > 1) return Refuse("one FILE at most, not " + std::to_string(files.size()));
  if (!files.isEmpty()) o.board = Bytes(files.front());
  if (p.isSet(script)) o.script = Bytes(p.value(script));
  if (p.isSet(screen)) {
    const std::string size = Bytes(p.value(screen));
    o.screen = ParseSize(size);
    if (!o.screen)
      return Refuse("--screen wants WxH with W and H from 1 to " + std::to_string(kMaxScreenSide) +
                    ", not '" + size + "'");
  }
  o.show = p.isSet(show);
  // The session options belong to a script, and a script opens its own boards.
  if (o.script && o.board) return Refuse("a FILE and --script do not go together");
  if (!o.script && o.screen) return Refuse("--screen is for --script sessions");
  if (!o.script && o.show) return Refuse("--show is for --script sessions");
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

// Qt sees the program's name only: the arguments are ours, already understood.
int qtArgc = 1;

int RunScript(const Options& o, char** argv) {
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
  QApplication app(qtArgc, argv);
  zelmora::TFrm_Main main(o.screen.value_or(QSize(800, 600)));
  main.show();
  QCoreApplication::processEvents();
  zelmora::ScriptRunner runner(main, PrintLine);
  const int status = runner.Run(*script);
  if (status != 0) std::fprintf(stderr, "zelmora: %s\n", runner.problem().c_str());
  return status;
}

int RunViewer(const Options& o, char** argv) {
  QApplication app(qtArgc, argv);
  zelmora::TFrm_Main main(QGuiApplication::primaryScreen()->size());
  main.show();
  // Once the window is up, so that an error box has it to stand over.
  if (o.board) QTimer::singleShot(0, &main, [&main, board = *o.board] { main.OpenChosen(board); });
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  const std::variant<Options, int> parsed = ParseArguments(argc, argv);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const Options& o = std::get<Options>(parsed);
  return o.script ? RunScript(o, argv) : RunViewer(o, argv);
}
