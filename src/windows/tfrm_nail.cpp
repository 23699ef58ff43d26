#include "windows/tfrm_nail.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "search/nailsearch.h"
#include "windows/tpanel.h"

namespace zelmora {

TFrm_Nail::TFrm_Nail(WindowHost& host, QWidget* parent)
    : FormWindow(host, parent, "Frm_Nail", QStringLiteral("Nail"), {281, 257},
                 Placement::DesktopCentre) {
  setFont(FormFont(faces::kSansSerif, 11));
  SetBackground(this, ToColour(colors::kBlack));

  Panel1 = MakePanel(this, "Panel1", {16, 14, 241, 150}, ToColour(colors::kBlack),
                     QStringLiteral("Panel1"));
  const QFont caption = FormFont(faces::kSongTi, 16, kBold | kItalic);
  Label1 = MakeLabel(Panel1, "Label1", QStringLiteral("Pin(1)"), {24, 24, 54, 16},
                     ToColour(colors::kWhite), caption);
  Label2 = MakeLabel(Panel1, "Label2", QStringLiteral("Pin(2)"), {24, 64, 54, 16},
                     ToColour(colors::kRed), caption);
  Label3 = MakeLabel(Panel1, "Label3", QStringLiteral("Pin(3)"), {24, 104, 54, 16},
                     ToColour(colors::kAqua), caption);
  Edit1 = MakeEdit(Panel1, "Edit1", {96, 24, 121, 21});
  Edit2 = MakeEdit(Panel1, "Edit2", {96, 64, 121, 21});
  Edit3 = MakeEdit(Panel1, "Edit3", {96, 104, 121, 21});

  const QFont button = FormFont(faces::kLiShu, 14, kBold | kItalic);
  ok = MakeButton(this, "ok", QStringLiteral("OK"), {32, 184, 75, 25}, button);
  Button1 = MakeButton(this, "Button1", QStringLiteral("Cancel"), {160, 184, 75, 25}, button);

  setTabOrder(Edit1, Edit2);
  setTabOrder(Edit2, Edit3);
  setTabOrder(Edit3, ok);
  setTabOrder(ok, Button1);
  Edit1->setFocus();

  connect(ok, &QPushButton::clicked, this, &TFrm_Nail::okClick);
  connect(Button1, &QPushButton::clicked, this, &TFrm_Nail::Button1Click);
  // The desktop handlers leave Enter to the box after clicking OK.
  RouteKeys(Edit1, [this](char key) {
    Edit1KeyPress(key);
    return false;
  });
  RouteKeys(Edit2, [this](char key) {
    Edit2KeyPress(key);
    return false;
  });
  RouteKeys(Edit3, [this](char key) {
    Edit3KeyPress(key);
    return false;
  });
}

void TFrm_Nail::okClick() {
  if (host_.Guarded([&] { NailSearch(host_.viewer()); })) hide();
}

void TFrm_Nail::Button1Click() {
  hide();
}

void TFrm_Nail::Edit1KeyPress(char key) {
  if (key == 13) ok->click();
}
void TFrm_Nail::Edit2KeyPress(char key) {
  if (key == 13) ok->click();
}
void TFrm_Nail::Edit3KeyPress(char key) {
  if (key == 13) ok->click();
}

void TFrm_Nail::ReadTexts(SearchTexts& texts) const {
  texts.nail = {EditBytes(Edit1), EditBytes(Edit2), EditBytes(Edit3)};
}

void TFrm_Nail::ShowTexts(const SearchTexts& texts) {
  ShowEditBytes(Edit1, texts.nail[0]);
  ShowEditBytes(Edit2, texts.nail[1]);
  ShowEditBytes(Edit3, texts.nail[2]);
}

void TFrm_Nail::Clear() {
  Edit1->clear();
  Edit2->clear();
  Edit3->clear();
}

}  // namespace zelmora
