// The item under a pixel of the example board, and its tool tip's lines.
#include "search/iteminfo.h"

#include <gtest/gtest.h>

#include "search/exampleboard.h"

namespace zelmora {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(ItemAt, PinsNailsAndPartsOfTheExampleBoard) {
  test::OpenedLists b(test::ExampleBoard());
  Notes notes;
  notes.Set(FindKind::Pin, "u1.5", "top", "lifted", "t");
  notes.Set(FindKind::Net, "/MCU/OSC_IN", "top", "crystal", "t");
  const Mapping top = TopMapping(b.v.vs);
  const struct {
    SideKind side;
    double x, y;  // board units
    int dx;       // pixels beside it
    const char* tip;
  } cases[] = {
      // A pin: its net, the nails on that net, its note and its net's.
      {SideKind::Top, 3.3253, -3.4023, 0, "Pin U1.1 (top)\nNet +3V3\nNails 2\n"},
      {SideKind::Top, 3.3253, -3.4023, -1, "Pin U1.1 (top)\nNet +3V3\nNails 2\n"},
      // Nail 5 stands on U1.5: the nail first, then the pin.
      {SideKind::Top, 3.3253, -3.4811, 0,
       "Nail 5 (top)\nNet /MCU/OSC_IN\nLabel P5 U1.5 /MCU/OSC_IN\nNet note: crystal\n\n"
       "Pin U1.5 (top)\nNet /MCU/OSC_IN\nNails 5\nNote: lifted\nNet note: crystal\n"},
      // Inside U1's box, away from its pins: the part and the pins that name it.
      {SideKind::Top, 3.55, -3.55, 0, "Part U1 (top)\n41 pins\n"},
      // Beside the board: nothing.
      {SideKind::Top, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tip);
    EXPECT_EQ(
        Joined(TipLines(ItemsAt(b.v, c.side, top.RoundedX(c.x) + c.dx, top.RoundedY(c.y)), notes)),
        c.tip);
  }
}

TEST(ItemAt, ANailAndThePinItStandsOnAndThePinsOfANetOnBothSides) {
  test::OpenedLists b(test::ExampleBoard());
  const Mapping m = BottomMapping(b.v.vs);
  // Nail 1 stands on TP3.1 (2.95, -4.1) of the bottom side: both are named, the nail first.
  EXPECT_EQ(
      Joined(TipLines(ItemsAt(b.v, SideKind::Bottom, m.RoundedX(2.95), m.RoundedY(-4.1)), Notes())),
      "Nail 1 (bottom)\nNet GND\nLabel P1 TP3.1 GND\n\nPin TP3.1 (bottom)\nNet GND\nNails 1\n");
  // J1.1 is on +3V3, whose nail 2 is of the top side: named with its side.
  std::vector<PictureItem> pin;
  b.v.BottomSide().Now()->ForEachPinRun([&](std::span<const PinRecord> run) {
    for (const PinRecord& p : run)
      if (p.name == " J1.1") pin = ItemsAt(b.v, SideKind::Bottom, m.RoundedX(p.x), m.RoundedY(p.y));
    return true;
  });
  EXPECT_EQ(Joined(TipLines(pin, Notes())), "Pin J1.1 (bottom)\nNet +3V3\nNails 2 (top)\n");
}

TEST(SidesOfItem, WhereTheBoardHasIt) {
  test::OpenedLists b(test::ExampleBoard());
  const struct {
    FindKind kind;
    const char* name;
    const char* sides;
  } cases[] = {
      {FindKind::Nail, "12", "top"},     {FindKind::Nail, "1", "bottom"},
      {FindKind::Nail, "012", ""},       {FindKind::Pin, "j1.1", "both"},
      {FindKind::Pin, "U5.1", "bottom"}, {FindKind::Part, "u1", "top"},
      {FindKind::Net, "gnd", "both"},    {FindKind::Net, "/MCU/PWM", "both"},
      {FindKind::Net, "x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SidesOfItem(b.lists, c.kind, c.name), c.sides) << c.name;
}

}  // namespace
}  // namespace zelmora
