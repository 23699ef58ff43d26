#include "windows/tfrm_content.h"

#include <QLabel>
#include <QPushButton>

#include "windows/tpanel.h"

namespace zelmora {

namespace {

enum class Ink { WindowText, Olive, Red, Green };

// One text of the help panel, placed relative to the panel and sized to its text.
struct HelpText {
  const char* name;
  int x, y;
  const char* caption;
  Ink ink;
  int height;
  unsigned style;
};

// Headings first, then the rows of the table: action, key, mouse button.
constexpr HelpText kHelpTexts[] = {
    {"Label1", 32, 16, "ACTION", Ink::Olive, 16, kBold | kUnderline},
    {"Label2", 208, 16, "KEYBOARD", Ink::Olive, 16, kBold | kUnderline},
    {"Label3", 384, 16, "MOUSE", Ink::Olive, 16, kBold | kUnderline},
    {"Label4", 32, 56, "Zoom In", Ink::WindowText, 13, kBold},
    {"Label11", 240, 56, "+", Ink::Red, 13, kBold},
    {"Label26", 384, 56, "Double-Left", Ink::Green, 13, kBold},
    {"Label5", 32, 94, "Zoom Out", Ink::WindowText, 13, kBold},
    {"Label12", 240, 90, "-", Ink::Red, 13, kBold},
    {"Label27", 384, 88, "Single-Right", Ink::Green, 13, kBold},
    {"Label6", 32, 132, "Change Side", Ink::WindowText, 13, kBold},
    {"Label13", 240, 133, "0", Ink::Red, 13, kBold},
    {"Label7", 32, 170, "Ask Point", Ink::WindowText, 13, kBold},
    {"Label14", 384, 168, "Single-Left", Ink::Green, 13, kBold},
    {"Label10", 32, 208, "Reset", Ink::WindowText, 13, kBold},
    {"Label17", 240, 208, "/", Ink::Red, 13, kBold},
    {"Label18", 32, 246, "Up", Ink::WindowText, 13, kBold},
    {"Label22", 240, 248, "8", Ink::Red, 13, kBold},
    {"Label19", 32, 284, "Down", Ink::WindowText, 13, kBold},
    {"Label23", 240, 280, "2", Ink::Red, 13, kBold},
    {"Label20", 32, 322, "Left", Ink::WindowText, 13, kBold},
    {"Label24", 240, 320, "4", Ink::Red, 13, kBold},
    {"Label21", 32, 360, "Right", Ink::WindowText, 13, kBold},
    {"Label25", 240, 360, "6", Ink::Red, 13, kBold},
};

QColor InkColour(Ink ink, const QPalette& palette) {
  switch (ink) {
    case Ink::Olive:
      return ToColour(colours::kOlive);
    case Ink::Red:
      return ToColour(colours::kRed);
    case Ink::Green:
      return ToColour(colours::kGreen);
    case Ink::WindowText:
      break;
  }
  return palette.color(QPalette::WindowText);
}

}  // namespace

Tfrm_content::Tfrm_content(WindowHost& host, QWidget* parent)
    : FormWindow(host, parent, "frm_content", QStringLiteral("Content"), {549, 473},
                 Placement::DesktopCentre) {
  SetFormFont(this, {faces::kSansSerif, 11});
  SetBackground(this, palette().color(QPalette::Button));

  Panel1 = MakePanel(this, "Panel1", {8, 8, 521, 385}, palette().color(QPalette::Button));
  for (const HelpText& t : kHelpTexts) {
    QLabel* label = MakeLabel(Panel1, t.name, QString::fromLatin1(t.caption), {},
                              InkColour(t.ink, palette()), {faces::kSansSerif, t.height, t.style});
    label->adjustSize();
    label->move(t.x, t.y);
  }

  Button1 = MakeButton(this, "Button1", QStringLiteral("OK"), {224, 408, 75, 25},
                       {faces::kLiShu, 16, kBold | kItalic});
  connect(Button1, &QPushButton::clicked, this, &Tfrm_content::Button1Click);
}

void Tfrm_content::Button1Click() {
  hide();
}

}  // namespace zelmora
