#include "windows/tfrm_comp.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "search/pinsearch.h"
#include "windows/tpanel.h"

namespace zelmora {

TFrm_Comp::TFrm_Comp(WindowHost& host, QWidget* parent)
    : FormWindow(host, parent, "Frm_Comp", QStringLiteral("Component Pin"), {281, 257},
                 Placement::DesktopCentre) {
  setFont(FormFont(faces::kSansSerif, 11));
  SetBackground(this, ToColour(colors::kBlack));

  Panel1 = MakePanel(this, "Panel1", {16, 24, 241, 121}, ToColour(colors::kBlack));
  Label2 = MakeLabel(Panel1, "Label2", QStringLiteral("Pin:"), {40, 48, 36, 16},
                     ToColour(colors::kRed), FormFont(faces::kSongTi, 16, kBold | kItalic));
  Edit1 = MakeEdit(Panel1, "Edit1", {88, 48, 121, 21});

  const QFont button = FormFont(faces::kLiShu, 14, kBold | kItalic);
  ok = MakeButton(this, "ok", QStringLiteral("OK"), {32, 176, 75, 25}, button);
  Button2 = MakeButton(this, "Button2", QStringLiteral("Cancel"), {168, 176, 75, 25}, button);

  setTabOrder(Edit1, ok);
  setTabOrder(ok, Button2);
  Edit1->setFocus();

  connect(ok, &QPushButton::clicked, this, &TFrm_Comp::okClick);
  connect(Button2, &QPushButton::clicked, this, &TFrm_Comp::Button2Click);
  // The desktop handler leaves Enter to the box after clicking OK.
  RouteKeys(Edit1, [this](char key) {
    Edit1KeyPress(key);
    return false;
  });
}

void TFrm_Comp::okClick() {
  if (host_.Guarded([&] { PinSearch(host_.viewer()); })) hide();
}

void TFrm_Comp::Button2Click() {
  hide();
}

void TFrm_Comp::Edit1KeyPress(char key) {
  if (key == 13) ok->click();
}

void TFrm_Comp::ReadTexts(SearchTexts& texts) const {
  texts.pin = EditBytes(Edit1);
}

void TFrm_Comp::ShowTexts(const SearchTexts& texts) {
  ShowEditBytes(Edit1, texts.pin);
}

void TFrm_Comp::Clear() {
  Edit1->clear();
}

}  // namespace zelmora
