/*
 * Builds the help window from constant tables and, on request, a legend of the compare's marks
 * below them. The constructor turns each table row into a label, the command table on a panel and
 * the further commands on the window itself. The legend is made when first switched on, then only
 * shown or hidden, and the window's height follows it. Positions are fixed numbers, so moving one
 * part means checking its neighbours.
 */
#include "windows/tfrm_content.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "windows/tpanel.h"

namespace zelmora {

namespace {

enum class Ink { WindowText, Olive, Red, Green };

// One text of the help panel, placed relative to the panel and sized to its text.
struct HelpText {
  const char* name;
  // Counted from the label's parent: Panel1 for kHelpTexts, the window for kMoreTexts. The panel
  // ends at 8 + 385 = 393, so the rows at 400 stand below it.
  int x, y;
  const char* caption;
  Ink ink;
  int height;
  unsigned style;
};

// Headings first, then the rows of the table: action, key, mouse button. A right click returns
// home rather than zooming out, so "Single-Right" stands in the row of "Reset", and zooming out by
// mouse is the wheel. Each row also names the other inputs that do the same (space, the arrow
// keys, the wheel, a left drag, the View menu).
constexpr HelpText kHelpTexts[] = {
    {"Label1", 32, 16, "ACTION", Ink::Olive, 16, kBold | kUnderline},
    {"Label2", 208, 16, "KEYBOARD", Ink::Olive, 16, kBold | kUnderline},
    {"Label3", 384, 16, "MOUSE", Ink::Olive, 16, kBold | kUnderline},
    {"Label4", 32, 56, "Zoom In", Ink::WindowText, 13, kBold},
    {"Label11", 240, 56, "+", Ink::Red, 13, kBold},
    {"Label26", 384, 56, "Double-Left", Ink::Green, 13, kBold},
    {"Label28", 384, 72, "Wheel-Forward", Ink::Green, 13, kBold},
    {"Label5", 32, 94, "Zoom Out", Ink::WindowText, 13, kBold},
    {"Label12", 240, 90, "-", Ink::Red, 13, kBold},
    {"Label27", 384, 88, "Wheel-Back", Ink::Green, 13, kBold},
    {"Label6", 32, 132, "Change Side", Ink::WindowText, 13, kBold},
    {"Label13", 240, 133, "0", Ink::Red, 13, kBold},
    {"Label29", 262, 133, "Space", Ink::Red, 13, kBold},
    {"Label30", 384, 132, "View menu", Ink::Green, 13, kBold},
    {"Label7", 32, 170, "Ask Point", Ink::WindowText, 13, kBold},
    {"Label14", 384, 168, "Single-Left", Ink::Green, 13, kBold},
    {"Label10", 32, 208, "Reset", Ink::WindowText, 13, kBold},
    {"Label17", 240, 208, "/", Ink::Red, 13, kBold},
    {"Label31", 384, 208, "Single-Right", Ink::Green, 13, kBold},
    {"Label18", 32, 246, "Up", Ink::WindowText, 13, kBold},
    {"Label22", 240, 248, "8", Ink::Red, 13, kBold},
    {"Label32", 262, 248, "Up-Arrow", Ink::Red, 13, kBold},
    {"Label33", 384, 246, "Left-Drag", Ink::Green, 13, kBold},
    {"Label19", 32, 284, "Down", Ink::WindowText, 13, kBold},
    {"Label23", 240, 280, "2", Ink::Red, 13, kBold},
    {"Label34", 262, 280, "Down-Arrow", Ink::Red, 13, kBold},
    {"Label35", 384, 284, "Left-Drag", Ink::Green, 13, kBold},
    {"Label20", 32, 322, "Left", Ink::WindowText, 13, kBold},
    {"Label24", 240, 320, "4", Ink::Red, 13, kBold},
    {"Label36", 262, 320, "Left-Arrow", Ink::Red, 13, kBold},
    {"Label37", 384, 322, "Left-Drag", Ink::Green, 13, kBold},
    {"Label21", 32, 360, "Right", Ink::WindowText, 13, kBold},
    {"Label25", 240, 360, "6", Ink::Red, 13, kBold},
    {"Label38", 262, 360, "Right-Arrow", Ink::Red, 13, kBold},
    {"Label39", 384, 360, "Left-Drag", Ink::Green, 13, kBold},
};

// The commands the table has no room for, beside OK below the panel: each action, then its keys.
constexpr HelpText kMoreTexts[] = {
    {"Label40", 16, 400, "Whole Board", Ink::WindowText, 11, kBold},
    {"Label41", 112, 400, "Home  Ctrl+0", Ink::Red, 11, kBold},
    {"Label42", 16, 418, "Searches", Ink::WindowText, 11, kBold},
    {"Label43", 112, 418, "n  c  p", Ink::Red, 11, kBold},
    {"Label44", 16, 436, "Magnifier", Ink::WindowText, 11, kBold},
    {"Label45", 112, 436, "v", Ink::Red, 11, kBold},
    {"Label46", 16, 454, "Close window", Ink::WindowText, 11, kBold},
    {"Label47", 112, 454, "Esc", Ink::Red, 11, kBold},
    {"Label48", 312, 400, "Open", Ink::WindowText, 11, kBold},
    {"Label49", 424, 400, "Ctrl+O", Ink::Red, 11, kBold},
    {"Label50", 312, 418, "Close", Ink::WindowText, 11, kBold},
    {"Label51", 424, 418, "Ctrl+W", Ink::Red, 11, kBold},
    {"Label52", 312, 436, "Exit", Ink::WindowText, 11, kBold},
    {"Label53", 424, 436, "Ctrl+Q", Ink::Red, 11, kBold},
    {"Label54", 312, 454, "Help, Fixture", Ink::WindowText, 11, kBold},
    {"Label55", 424, 454, "F1  Ctrl+L", Ink::Red, 11, kBold},
};

// The compare's marks as DrawChangeMarks draws them, each with what it stands for.
enum class Mark { Ring, Cross, Line };
struct LegendEntry {
  const char* name;
  Mark mark;
  Rgb colour;
  const char* caption;
};
constexpr LegendEntry kLegend[] = {
    {"LegendAdded", Mark::Ring, 0x00c000, "Added"},
    {"LegendRemoved", Mark::Cross, 0xff0000, "Removed (where it was)"},
    {"LegendMoved", Mark::Line, 0xff8000, "Moved (from where it was)"},
    {"LegendNet", Mark::Ring, 0xff00ff, "Net changed"},
};
// What the legend adds to the window's height: 70 for its panel and 8 left free under it. A third
// line of entries would start at 24 + 2 * 22 = 68 and need more.
constexpr int kLegendHeight = 78;
// The window without the legend. The constructor gives FormWindow the same 549 by 473 as literals,
// so the two must change together.
constexpr QSize kContentSize{549, 473};

// Draws a mark in a space of 30 by 18 units whatever the ratio: at ratio 2 the pixmap holds 60 by
// 36 pixels and each unit covers two of them, so the mark is sharper but no larger.
QPixmap MarkPicture(const LegendEntry& e, qreal ratio) {
  constexpr int kW = 30, kH = 18;
  QPixmap pixmap(QSize(kW, kH) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::black);  // the pictures' own background
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(ToColour(e.colour), 2));
  // The mark's centre, (21, 9): a ring of radius 6 with a pen of 2 reaches x 14 to 28 and y 2 to
  // 16, inside the picture. The room on the left is for the line of a move.
  const QPointF at(kW - 9, kH / 2.0);
  switch (e.mark) {
    case Mark::Ring:
      p.drawEllipse(at, 6, 6);
      break;
    case Mark::Cross:
      p.drawLine(at + QPointF(-4, -4), at + QPointF(4, 4));
      p.drawLine(at + QPointF(-4, 4), at + QPointF(4, -4));
      break;
    case Mark::Line:
      p.drawLine(QPointF(2, kH - 3), at);
      p.drawEllipse(at, 6, 6);
      break;
  }
  return pixmap;
}

// The tables are constexpr and can only name an ink. WindowText alone leaves the switch and
// follows the palette given; the others are fixed colours.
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
  // The label is made without a rectangle, as its size depends on its font: adjustSize fits it to
  // the caption, then move puts its top left corner at the row's place.
  const auto place = [this](QWidget* on, const HelpText& t) {
    QLabel* label = MakeLabel(on, t.name, QString::fromLatin1(t.caption), {},
                              InkColour(t.ink, palette()), {faces::kSansSerif, t.height, t.style});
    label->adjustSize();
    label->move(t.x, t.y);
  };
  for (const HelpText& t : kHelpTexts) place(Panel1, t);
  for (const HelpText& t : kMoreTexts) place(this, t);

  Button1 = MakeButton(this, "Button1", QStringLiteral("OK"), {224, 408, 75, 25},
                       {faces::kLiShu, 16, kBold | kItalic});
  connect(Button1, &QPushButton::clicked, this, &Tfrm_content::Button1Click);
}

// Hides the window without destroying it, so a legend once built is still there at the next
// showing.
void Tfrm_content::Button1Click() {
  hide();
}

// Calling it again with the same value builds nothing new and leaves a window of the right size
// alone. Switched off before it was ever on, it finds Legend null and skips it.
void Tfrm_content::ShowCompareLegend(bool on) {
  if (on && !Legend) {
    Legend = MakePanel(this, "Legend", {8, kContentSize.height(), 521, kLegendHeight - 8},
                       palette().color(QPalette::Button));
    QLabel* title = MakeLabel(Legend, "LegendTitle", QStringLiteral("COMPARE"), {},
                              InkColour(Ink::Olive, palette()), {faces::kSansSerif, 13, kBold});
    title->adjustSize();
    title->move(24, 4);
    int x = 24;
    for (const LegendEntry& e : kLegend) {
      auto* entry = new QWidget(Legend);
      entry->setObjectName(QString::fromLatin1(e.name));
      auto* row = new QHBoxLayout(entry);
      row->setContentsMargins(0, 0, 0, 0);
      auto* mark = new QLabel(entry);
      mark->setPixmap(MarkPicture(e, devicePixelRatioF()));
      row->addWidget(mark);
      QLabel* text = MakeLabel(entry, "", QString::fromLatin1(e.caption), {},
                               InkColour(Ink::WindowText, palette()), {faces::kSansSerif, 11});
      row->addWidget(text);
      // The legend has no layout to size its entries, so each takes the size its own row asks for.
      entry->adjustSize();
      // Two entries a line.
      const int index = int(&e - kLegend);
      // x stays 24 throughout, so entries 0 to 3 land at (24, 24), (272, 24), (24, 46) and (272,
      // 46).
      entry->move(index % 2 ? 272 : x, 24 + (index / 2) * 22);
    }
  }
  // Needed after building too: a child added to a window already on screen stays hidden until it
  // is shown.
  if (Legend) Legend->setVisible(on);
  const QSize size = on ? kContentSize + QSize(0, kLegendHeight) : kContentSize;
  if (this->size() != size) resize(size);
}

}  // namespace zelmora
