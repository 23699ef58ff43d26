/*
 * Words the outcome of a search from what the viewer keeps, without searching again. Each answer
 * pairs the texts or names kept there with the finds of the passes, so it must be asked for after
 * the passes have run and before either changes. Where sides are named, an empty side text stands
 * for not found, and each caller words that case itself.
 */
#include "search/answers.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zelmora {

namespace {

// "top", "bottom", "top and bottom", or empty where neither side has it.
std::string Sides(const std::array<bool, 2>& found) {
  // Index 0 is the top and 1 the bottom, so {false, true} gives "bottom".
  if (found[0] && found[1]) return "top and bottom";
  if (found[0]) return "top";
  if (found[1]) return "bottom";
  return {};
}

// The separator goes in only before a later answer, so skipped boxes leave no stray one: boxes 1
// and 3 in use give two answers and one "; ".
void Join(std::string& answer, const std::string& one) {
  if (!answer.empty()) answer += "; ";
  answer += one;
}

}  // namespace

std::string NailAnswer(const Viewer& v) {
  std::string answer;
  // A board without nails gets one answer for all three boxes, and none if they are all empty.
  if (v.finds.noNails) {
    const bool asked = std::any_of(v.texts.nail.begin(), v.texts.nail.end(),
                                   [](const std::string& text) { return !text.empty(); });
    return asked ? "The board has no nails" : "";
  }
  for (int k = 0; k < 3; ++k) {
    const std::string& text = v.texts.nail[k];
    if (text.empty()) continue;
    const std::string sides = Sides(v.finds.nail[k]);
    Join(answer, "Nail " + text + ": " + (sides.empty() ? "not on either side" : sides));
  }
  return answer;
}

std::string PinAnswer(const Viewer& v) {
  const std::string& text = v.texts.pin;
  if (text.empty()) return {};
  const std::string sides = Sides(v.finds.pin);
  // Returns before the net is used, which means something only for a pin that was found.
  if (sides.empty()) return text + ": no such pin";
  // The net as the search read it, from the last side that has the pin.
  return text + ": " + sides + ", net " + v.finds.pinNet;
}

std::string PartAnswer(const Viewer& v) {
  std::string answer;
  for (int k = 0; k < 3; ++k) {
    const std::string& text = v.texts.parts[k];
    if (text.empty()) continue;
    const std::string sides = Sides(v.finds.parts[k]);
    Join(answer, sides.empty() ? text + ": no such part" : "Part " + text + ": " + sides);
  }
  return answer;
}

std::string NetAnswer(const Viewer& v) {
  if (v.texts.net.empty()) return {};
  // Counted on both sides.
  const std::size_t pins = v.finds.netPins[0] + v.finds.netPins[1];
  if (pins == 0) return "no such net";
  return "Net " + v.net.NetName + ": " + std::to_string(pins) + (pins == 1 ? " pin" : " pins");
}

std::string QueryAnswer(const Viewer& v, SideKind side) {
  // The pin-name line without the blank it starts with.
  std::string_view name = v.query.QueryPinName;
  // The empty check comes first, as front() may not be called on an empty view.
  if (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  return std::string(name) + (side == SideKind::Top ? ": top" : ": bottom") + ", net " +
         v.query.QueryNetName;
}

}  // namespace zelmora
