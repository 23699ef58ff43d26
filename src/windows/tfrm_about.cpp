/*
 * Builds a static window: a white panel of four text lines, with one OK button below it that hides
 * the window. Hiding keeps the object and its widgets, so the same instance can be shown again.
 * The maker and version texts come from static functions, which need no window to exist.
 */
#include "windows/tfrm_about.h"

#include <QLabel>
#include <QPushButton>

#include "windows/tpanel.h"

namespace zelmora {

QString TFrm_About::MakerLine() {
  return QStringLiteral("The Zelmora project");
}

QString TFrm_About::VersionLine() {
  // ZELMORA_VERSION must be a string literal macro, as it is joined to its neighbour at compile
  // time: "1.2" would give "Version 1.2".
  return QStringLiteral("Version " ZELMORA_VERSION);
}

TFrm_About::TFrm_About(WindowHost& host, QWidget* parent)
    : FormWindow(host, parent, "Frm_About", QStringLiteral("About"), {501, 404},
                 Placement::DesktopCentre) {
  SetFormFont(this, {faces::kSansSerif, 11});
  SetBackground(this, palette().color(QPalette::Button));

  Panel1 = MakePanel(this, "Panel1", {8, 8, 473, 297}, ToColour(colours::kWhite));
  Label1 = MakeLabel(Panel1, "Label1", QStringLiteral("ZELMORA"), {88, 120, 294, 58},
                     ToColour(colours::kGreen), {faces::kCenturyGothic, 48, kBold | kItalic});
  // The other lines span the panel and are centred on it, as the title is.
  Label2 = MakeLabel(Panel1, "Label2", MakerLine(), {8, 48, 457, 24}, ToColour(colours::kMaroon),
                     {faces::kSansSerif, 20, kBold});
  Label3 = MakeLabel(Panel1, "Label3",
                     QStringLiteral("Zelmora \u2014 open viewer for bed-of-nails fixture boards"),
                     {8, 196, 457, 18}, ToColour(colours::kBlack), {faces::kSansSerif, 13, kBold});
  Label4 = MakeLabel(Panel1, "Label4", VersionLine(), {8, 232, 457, 18}, ToColour(colours::kBlack),
                     {faces::kSansSerif, 13, kBold});
  // These boxes run from 8 to 465, centred at 236.5 in the 473-wide panel.
  for (QLabel* label : {Label2, Label3, Label4}) label->setAlignment(Qt::AlignCenter);

  Button1 = MakeButton(this, "Button1", QStringLiteral("OK"), {200, 328, 75, 25},
                       {faces::kLiShu, 16, kBold | kItalic});
  connect(Button1, &QPushButton::clicked, this, &TFrm_About::Button1Click);
}

void TFrm_About::Button1Click() {
  hide();
}

}  // namespace zelmora
