// The generated boards as IPC-D-356A netlists.
#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>

#include "tools/boardgen_lib.h"

namespace zelmora::boardgen {

namespace {

// The widest count a coordinate's six digits hold.
constexpr Coord kMaxCount = 999999;
// Field widths in a record: the net in columns 4 to 17, the part from 21 to 26, a dash at 27 and
// the pin from 28 to 31.
constexpr std::size_t kNetColumns = 14, kRefColumns = 6, kPinColumns = 4;

// `text` into the line at its 1-based column.
void Put(std::string& line, std::size_t column, std::string_view text) {
  // Overwrites as many characters as it inserts, so later columns stay put as long as the text
  // ends inside the line.
  line.replace(column - 1, text.size(), text);
}

// Gives exactly eight characters: Signed('X', -20190) is X-020190. A seventh digit would push into
// the next field, hence the limit.
std::string Signed(char axis, Coord v) {
  if (v > kMaxCount || v < -kMaxCount)
    throw std::invalid_argument("a coordinate beyond 99.9999 in does not fit IPC-D-356's columns");
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%c%06lld", axis, v < 0 ? '-' : '+',
                static_cast<long long>(v < 0 ? -v : v));
  return buf;
}

bool NpHole(const Pad& pad) {
  return std::string_view(pad.kind).starts_with("np_thru_hole");
}

}  // namespace

// Renames either no part or all of them, so old and new names never mix. Each prefix counts from 1
// in base 36: the 10th R becomes RA and the 37th R11. Net names built from an old designator stay
// as they are.
void FitRefsToIpc356(Board& board) {
  if (std::all_of(board.parts.begin(), board.parts.end(),
                  [](const Part& p) { return p.ref.size() <= kRefColumns; }))
    return;
  std::map<std::string, std::uint64_t> counts;
  for (Part& p : board.parts) {
    const std::size_t letters = p.ref.find_first_of("0123456789");
    const std::string prefix = p.ref.substr(0, std::min(letters, p.ref.size()));
    std::uint64_t n = ++counts[prefix];
    std::string digits;
    for (; n > 0; n /= 36)
      digits.insert(digits.begin(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 36]);
    p.ref = prefix + digits;
    if (p.ref.size() > kRefColumns)
      throw std::invalid_argument("too many parts " + prefix + " for six columns");
  }
}

// Each net first gets the text for its column, in field; then each pad becomes one record and 999
// closes the text. What does not fit its columns throws instead of being cut. Net names must not
// be empty, as front() and back() are read.
std::string RenderIpc356(const Board& board) {
  // Long nets get keys that no net is named.
  std::unordered_set<std::string> names(board.nets.begin(), board.nets.end());
  std::vector<std::string> field(board.nets.size());
  std::string header = "C  IPC-D-356A netlist of " + board.name + " (zelmora boardgen)\n" +
                       "P  JOB   " + board.name + "\nP  UNITS CUST 0\nP  VER   IPC-D-356A\n";
  std::size_t keys = 0;
  for (std::size_t n = 0; n < board.nets.size(); ++n) {
    const std::string& net = board.nets[n];
    // Blanks at either end would be lost in the padded column, and N/C means no connection in this
    // format.
    if (net.front() == ' ' || net.back() == ' ' || net == "N/C")
      throw std::invalid_argument("net \"" + net + "\" does not read back from IPC-D-356");
    // A short name that starts with NNAME would look like a key, so it gets one as well.
    if (net.size() <= kNetColumns && !net.starts_with("NNAME")) {
      field[n] = net;
      continue;
    }
    std::string key;
    // The counter never goes back, so each long net gets a new key, n1, n2 and so on, passing over
    // names that real nets use.
    do key = "n" + std::to_string(++keys);
    while (names.count(key) || names.count("NNAME" + key));
    header += "P  NNAME" + key + " " + net + "\n";
    field[n] = "NNAME" + key;
    if (field[n].size() > kNetColumns) throw std::invalid_argument("too many long nets");
  }
  std::string out = header;
  out.reserve(header.size() + 81 * 1024);
  for (const Part& part : board.parts) {
    if (part.ref.size() > kRefColumns)
      throw std::invalid_argument("part " + part.ref + " is longer than six columns");
    for (const Pad& pad : part.pads) {
      if (pad.number.size() > kPinColumns)
        throw std::invalid_argument("pin " + part.ref + "." + pad.number + " is too long");
      std::string line(80, ' ');
      const bool hole = NpHole(pad);
      Put(line, 1, hole ? "367" : part.throughHole ? "317" : "327");
      if (pad.net >= 0) Put(line, 4, field[static_cast<std::size_t>(pad.net)]);
      if (!hole) {
        Put(line, 21, part.ref);
        if (!pad.number.empty()) Put(line, 27, "-" + pad.number);
      }
      if (hole) {
        Put(line, 33, "D1250U");
      } else if (part.throughHole) {
        Put(line, 33, "D0400P");
      }
      // Access side: A00 for both, A01 top, A02 bottom.
      Put(line, 39, part.throughHole ? "A00" : part.side == Layer::Top ? "A01" : "A02");
      Put(line, 42, Signed('X', pad.at.x));
      Put(line, 50, Signed('Y', pad.at.y));
      Put(line, 58, hole ? "X1250" : part.throughHole ? "X0600" : "X0200Y0300");
      // Surface pads covered on their side but for test points; holes open.
      const char* mask = part.throughHole || part.testPoint ? "S0"
                         : part.side == Layer::Top          ? "S1"
                                                            : "S2";
      Put(line, 73, mask);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line;
      out += '\n';
    }
  }
  out += "999\n";
  return out;
}

}  // namespace zelmora::boardgen
