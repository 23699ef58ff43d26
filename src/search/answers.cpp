#include "search/answers.h"

#include <array>
#include <string_view>

#include "board/scans.h"
#include "search/nailsearch.h"
#include "search/partsearch.h"
#include "search/pinsearch.h"

namespace zelmora {

namespace {

// "top", "bottom", "top and bottom", or empty where neither side has it.
std::string Sides(bool top, bool bottom) {
  if (top && bottom) return "top and bottom";
  if (top) return "top";
  if (bottom) return "bottom";
  return {};
}

void Join(std::string& answer, const std::string& one) {
  if (!answer.empty()) answer += "; ";
  answer += one;
}

bool HasNail(Viewer& v, SideKind kind, const std::string& text) {
  const Side side = v.SideOf(kind);
  BoardReader r = side.Open();
  return FindNail(r, side, text);
}

}  // namespace

std::string NailAnswer(Viewer& v) {
  std::string answer;
  for (const std::string& text : v.texts.nail) {
    if (text.empty()) continue;
    const std::string sides =
        Sides(HasNail(v, SideKind::Top, text), HasNail(v, SideKind::Bottom, text));
    Join(answer, "Nail " + text + ": " + (sides.empty() ? "not on either side" : sides));
  }
  return answer;
}

std::string PinAnswer(Viewer& v) {
  const std::string& text = v.texts.pin;
  if (text.empty()) return {};
  const std::string sides =
      Sides(FindPin(v, SideKind::Top).found, FindPin(v, SideKind::Bottom).found);
  if (sides.empty()) return text + ": no such pin";
  // The net as the search read it, from the last side that has the pin.
  return text + ": " + sides + ", net " + v.pin.PinNetName;
}

std::string PartAnswer(Viewer& v) {
  std::string answer;
  for (const std::string& text : v.texts.parts) {
    if (text.empty()) continue;
    const std::string sides =
        Sides(FindPart(v.TopSide(), text).found, FindPart(v.BottomSide(), text).found);
    Join(answer, sides.empty() ? text + ": no such part" : "Part " + text + ": " + sides);
  }
  return answer;
}

std::string NetAnswer(Viewer& v) {
  const std::string& text = v.texts.net;
  if (text.empty()) return {};
  // Counted on both sides, named as the files spell it.
  std::size_t pins = 0;
  std::string name;
  for (SideKind kind : {SideKind::Top, SideKind::Bottom}) {
    BoardReader r = v.SideOf(kind).Open();
    ForEachPinOnNet(r, text, [&](const PinRecord& p) {
      ++pins;
      name.assign(p.net);
      return true;
    });
  }
  if (pins == 0) return "no such net";
  return "Net " + name + ": " + std::to_string(pins) + (pins == 1 ? " pin" : " pins");
}

}  // namespace zelmora
