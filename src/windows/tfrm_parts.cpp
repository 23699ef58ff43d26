#include "windows/tfrm_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "search/partsearch.h"
#include "windows/tpanel.h"

namespace zelmora {

TFrm_Parts::TFrm_Parts(WindowHost& host, QWidget* parent)
    : FormWindow(host, parent, "Frm_Parts", QStringLiteral("Search Parts"), {281, 257},
                 Placement::DesktopCentre) {
  setFont(FormFont(faces::kSansSerif, 11));
  SetBackground(this, ToColour(colors::kBlack));

  Panel1 = MakePanel(this, "Panel1", {16, 14, 241, 150}, ToColour(colors::kBlack));
  const QFont caption = FormFont(faces::kSongTi, 16, kBold | kItalic);
  Label1 = MakeLabel(Panel1, "Label1", QStringLiteral("Part(1)"), {24, 24, 63, 16},
                     ToColour(colors::kWhite), caption);
  Label2 = MakeLabel(Panel1, "Label2", QStringLiteral("Part(2)"), {24, 64, 63, 16},
                     ToColour(colors::kRed), caption);
  Label3 = MakeLabel(Panel1, "Label3", QStringLiteral("Part(3)"), {24, 104, 63, 16},
                     ToColour(colors::kAqua), caption);
  Edit1 = MakeEdit(Panel1, "Edit1", {96, 24, 121, 21});
  Edit2 = MakeEdit(Panel1, "Edit2", {96, 64, 121, 21});
  Edit3 = MakeEdit(Panel1, "Edit3", {96, 104, 121, 21});

  const QFont button = FormFont(faces::kLiShu, 14, kBold | kItalic);
  ok = MakeButton(this, "ok", QStringLiteral("OK"), {32, 184, 75, 25}, button);
  Button2 = MakeButton(this, "Button2", QStringLiteral("Cancel"), {168, 184, 75, 25}, button);

  setTabOrder(Edit1, Edit2);
  setTabOrder(Edit2, Edit3);
  setTabOrder(Edit3, ok);
  setTabOrder(ok, Button2);
  Edit1->setFocus();

  connect(ok, &QPushButton::clicked, this, &TFrm_Parts::okClick);
  connect(Button2, &QPushButton::clicked, this, &TFrm_Parts::Button2Click);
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

void TFrm_Parts::okClick() {
  if (host_.Guarded([&] { PartSearch(host_.viewer()); })) hide();
}

void TFrm_Parts::Button2Click() {
  hide();
}

void TFrm_Parts::Edit1KeyPress(char key) {
  if (key == 13) ok->click();
}
void TFrm_Parts::Edit2KeyPress(char key) {
  if (key == 13) ok->click();
}
void TFrm_Parts::Edit3KeyPress(char key) {
  if (key == 13) ok->click();
}

void TFrm_Parts::ReadTexts(SearchTexts& texts) const {
  texts.parts = {EditBytes(Edit1), EditBytes(Edit2), EditBytes(Edit3)};
}

void TFrm_Parts::ShowTexts(const SearchTexts& texts) {
  ShowEditBytes(Edit1, texts.parts[0]);
  ShowEditBytes(Edit2, texts.parts[1]);
  ShowEditBytes(Edit3, texts.parts[2]);
}

void TFrm_Parts::Clear() {
  Edit1->clear();
  Edit2->clear();
  Edit3->clear();
}

}  // namespace zelmora
