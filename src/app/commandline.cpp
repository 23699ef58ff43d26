/*
 * Turns the program's arguments into either a CommandLine of choices or a CommandLineExit with a
 * status and text, leaving printing and exiting to the caller. Words pass through Word into Qt's
 * parser and come back through Bytes. Syntax errors are refused first, then help and version are
 * answered, and only then are repeated, malformed or conflicting options checked. The refusals
 * share the wording and status that Refuse gives them.
 */
#include "app/commandline.h"

#include <QCommandLineParser>
#include <charconv>
#include <string>
#include <string_view>

#include "formats/formats.h"

namespace zelmora {

namespace {

// Ends without a line feed because ParseCommandLine appends HelpText() to the same line.
constexpr const char* kUsage =
    "Usage: zelmora [FILE]\n"
    "       zelmora --script SCRIPT [--screen WxH] [--show]\n"
    "\n"
    "Views a bed-of-nails test-fixture board: ";
// The largest side is written out here, while ParseSize tests against kMaxScreenSide, so a change
// to that constant needs one here too.
constexpr const char* kOptions =
    "\n"
    "Options:\n"
    "  --script SCRIPT  run a scripted session of user actions (SCRIPT \"-\" reads standard\n"
    "                   input) on the offscreen platform and exit; its commands are in\n"
    "                   /usr/share/doc/zelmora/scripting.md (docs/ in the sources)\n"
    "  --screen WxH     the screen size a script's main window is fitted to (default 800x600;\n"
    "                   W and H from 1 to 16384)\n"
    "  --show           show a script's windows on the display\n"
    "  -h, --help       print this help and exit\n"
    "  --version        print the version and exit\n"
    "\n"
    "Without a display the viewer cannot start (exit status 1); a scripted session needs none.\n";

// Command-line words travel through Qt's parser as Latin-1, one character per byte, so a
// file name comes back out as the very bytes the file system gave.
QString Word(const std::string& bytes) {
  // A two-byte UTF-8 letter such as C3 A9 becomes two characters here and the same two bytes again
  // in Bytes.
  return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}
// Undoes Word exactly; characters above U+00FF, which Word never makes, would be lost.
std::string Bytes(const QString& word) {
  return word.toLatin1().toStdString();
}

// Splits at the first lower-case x: "800x600" gives 800 and 600, while "800x600x2" leaves "600x2"
// as the height and is refused.
std::optional<QSize> ParseSize(std::string_view s) {
  const std::size_t x = s.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  int w = 0, h = 0;
  const auto whole = [](std::string_view part, int& v) {
    // The number must fill its whole part, so an empty part, a leading space or a plus sign fails.
    // A value too large for an int comes back as an error instead of wrapping.
    const auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    return ec == std::errc() && p == part.data() + part.size() && v >= 1 && v <= kMaxScreenSide;
  };
  if (!whole(s.substr(0, x), w) || !whole(s.substr(x + 1), h)) return std::nullopt;
  return QSize(w, h);
}

// Fits a full sentence from Qt's parser into the one-line message: "Unknown option 'foo'." loses
// its capital and full stop. Texts that start with "--" pass unchanged.
CommandLineExit Refuse(std::string why) {
  if (!why.empty() && why.back() == '.') why.pop_back();
  if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z') why[0] = char(why[0] - 'A' + 'a');
  return {kUsageStatus, {}, "zelmora: " + why + "; see zelmora --help\n"};
}

}  // namespace

std::variant<CommandLine, CommandLineExit> ParseCommandLine(const std::vector<std::string>& args) {
  // Qt's parser skips the first word as the program's name, which `args` does not contain.
  QStringList words{QStringLiteral("zelmora")};
  for (const std::string& a : args) words << Word(a);
  QCommandLineParser p;
  // Lets -show mean --show instead of a run of one-letter options.
  p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  // The value name is what makes an option take a value; `show`, without one, is a plain flag.
  const QCommandLineOption script(QStringLiteral("script"), QString(), QStringLiteral("SCRIPT"));
  const QCommandLineOption screen(QStringLiteral("screen"), QString(), QStringLiteral("WxH"));
  const QCommandLineOption show(QStringLiteral("show"));
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption version(QStringLiteral("version"));
  p.addOptions({script, screen, show, help, version});
  p.addPositionalArgument(QStringLiteral("FILE"), QString());
  if (!p.parse(words)) return Refuse(Bytes(p.errorText()));
  // What the formats say of their files goes between the usage and the options.
  if (p.isSet(help)) return CommandLineExit{0, kUsage + HelpText() + kOptions, {}};
  // Help wins when both are given, and either one is answered even beside two FILEs, since those
  // are counted further down.
  if (p.isSet(version)) return CommandLineExit{0, "zelmora " ZELMORA_VERSION "\n", {}};
  for (const QCommandLineOption* once : {&script, &screen}) {
    // Qt would quietly use the last value of a repeated option. A repeated --show changes nothing,
    // so it is let through.
    if (p.values(*once).size() > 1)
      return Refuse("--" + Bytes(once->names().front()) + " given more than once");
  }
  CommandLine o;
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
  // With no arguments every check passes and the result has nothing set, which is valid.
  return o;
}

}  // namespace zelmora
