/*
 * Turns a command line into a board and writes it to disk. RunCli walks the arguments once,
 * collecting options and positional names, then checks them as a whole before a board is built, so
 * a bad command line leaves the disk untouched. The board comes from DemoBoard or GenerateBoard
 * and goes either through FitRefsToIpc356 and RenderIpc356 into one netlist, or through Render and
 * WritePair into two files. Errors travel as exceptions and end as a message and exit status 1.
 */
#include <charconv>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/boardgen_lib.h"

namespace zelmora::boardgen {

namespace {

constexpr const char* kShortUsage =
    "usage: boardgen --pins N [--seed S] [--big-net K] [--net NAME=COUNT]... [--format F]\n"
    "                OUTDIR [NAME]\n"
    "       boardgen --demo [--format F] OUTDIR [NAME]\n";
constexpr const char* kHelp =
    "Writes OUTDIR/NAME.brd (top side, default NAME \"board\", \"demo\" with --demo) and\n"
    "OUTDIR/jet.CON (bottom side), each with about N pin records.\n"
    "  --pins N          pin records in each file\n"
    "  --seed S          the same seed gives the same files (default 1)\n"
    "  --big-net K       a net GND of K pins over both sides\n"
    "  --net NAME=COUNT  a net NAME of COUNT pins over both sides (repeatable)\n"
    "  --demo            the hand-laid sample fixture board instead\n"
    "  --format F        pair (the default), or ipc356: the same board as the IPC-D-356A\n"
    "                    netlist OUTDIR/NAME.ipc, its parts renamed where a name is longer\n"
    "                    than the six columns the format has for one\n";

// The whole text must be one number of type T: "12x", " 5" and "+5" are refused, as are values out
// of range and, for the unsigned seed, "-1". The exception makes RunCli print the usage.
template <typename T>
T ParseNumber(std::string_view text, const char* option) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty())
    throw std::invalid_argument(std::string(option) + " wants a whole number, not \"" +
                                std::string(text) + "\"");
  return value;
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  try {
    Options options;
    bool demo = false, havePins = false;
    std::string format = "pair";
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
      std::string arg = argv[i];
      std::string value;
      bool inlineValue = false;
      // --option=value as well as --option value; a --net value holds a "=" of its own.
      if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
        // Cutting at the first "=" keeps a later one in the value: --net=GND=5 gives the option
        // --net and the value GND=5.
        value = arg.substr(eq + 1);
        arg.resize(eq);
        inlineValue = true;
      }
      // Call it once per option: without an inline value it steps i past the next argument, which
      // the loop then does not see as an option.
      const auto takeValue = [&]() -> std::string {
        if (inlineValue) return value;
        if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
        return argv[++i];
      };
      if (arg == "--help" || arg == "-h") {
        out << kShortUsage << kHelp;
        return 0;
      } else if (arg == "--pins") {
        options.pins = ParseNumber<std::int64_t>(takeValue(), "--pins");
        havePins = true;
      } else if (arg == "--seed") {
        options.seed = ParseNumber<std::uint64_t>(takeValue(), "--seed");
      } else if (arg == "--big-net") {
        options.nets.push_back({"GND", ParseNumber<std::int64_t>(takeValue(), "--big-net")});
      } else if (arg == "--net") {
        const std::string request = takeValue();
        // The last "=" splits name from count, so a net name may hold one itself: A=B=5 asks for
        // net A=B with 5 pins.
        const std::size_t eq = request.rfind('=');
        if (eq == std::string::npos) throw std::invalid_argument("--net wants NAME=COUNT");
        options.nets.push_back(
            {request.substr(0, eq), ParseNumber<std::int64_t>(request.substr(eq + 1), "--net")});
      } else if (arg == "--demo") {
        demo = true;
      } else if (arg == "--format") {
        format = takeValue();
        if (format != "pair" && format != "ipc356")
          throw std::invalid_argument("--format wants pair or ipc356, not \"" + format + "\"");
      } else if (arg.starts_with("-") && arg != "-") {
        throw std::invalid_argument("unknown option " + arg);
      } else {
        positional.push_back(arg);
      }
    }
    if (positional.empty() || positional.size() > 2)
      throw std::invalid_argument("give OUTDIR and optionally NAME");
    // Equal flags mean that both were given or neither.
    if (demo == havePins) throw std::invalid_argument("give either --pins N or --demo");
    if (demo && (!options.nets.empty() || options.seed != 1))
      throw std::invalid_argument("--demo takes no --seed, --big-net or --net");
    const std::string name = positional.size() == 2 ? positional[1] : demo ? "demo" : "board";
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
      throw std::invalid_argument("bad NAME \"" + name + "\"");
    Board board = demo ? DemoBoard() : GenerateBoard(options);
    if (format == "ipc356") {
      FitRefsToIpc356(board);
      WriteFileBytes(positional[0] + "/" + name + ".ipc", RenderIpc356(board));
    } else {
      WritePair(Render(std::move(board)), positional[0], name);
    }
    return 0;
  } catch (const std::invalid_argument& e) {
    // This handler must stand before the one for std::exception, its base class. Limits found
    // later, in GenerateBoard or the renderers, throw the same type and so print the usage too; a
    // failed write shows just its message.
    err << "boardgen: " << e.what() << "\n" << kShortUsage;
  } catch (const std::exception& e) {
    err << "boardgen: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace zelmora::boardgen
