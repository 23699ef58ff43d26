#include "windows/tfrm_net.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "search/netsearch.h"
#include "windows/tpanel.h"

namespace zelmora {

Tfrm_Net::Tfrm_Net(WindowHost& host, QWidget* parent)
    : FormWindow(host, parent, "frm_Net", QStringLiteral("frm_Net"), {273, 251}, Placement::Fixed) {
  move(406, 246);
  setFont(FormFont(faces::kSansSerif, 11));
  SetBackground(this, ToColour(colors::kBlack));

  Panel1 = MakePanel(this, "Panel1", {24, 32, 225, 121}, ToColour(colors::kBlack));
  Label2 = MakeLabel(Panel1, "Label2", QStringLiteral("Net:"), {32, 48, 36, 16},
                     ToColour(colors::kRed), FormFont(faces::kSongTi, 16, kBold | kItalic));
  Edit1 = MakeEdit(Panel1, "Edit1", {80, 48, 121, 21});

  const QFont button = FormFont(faces::kLiShu, 14, kBold | kItalic);
  ok = MakeButton(this, "ok", QStringLiteral("OK"), {32, 176, 75, 25}, button);
  Button2 = MakeButton(this, "Button2", QStringLiteral("Cancel"), {168, 176, 75, 25}, button);

  setTabOrder(Edit1, ok);
  setTabOrder(ok, Button2);
  Edit1->setFocus();

  connect(ok, &QPushButton::clicked, this, &Tfrm_Net::okClick);
  connect(Button2, &QPushButton::clicked, this, &Tfrm_Net::Button2Click);
  // Unlike the other dialogs, this handler swallows the Enter it acts on.
  RouteKeys(Edit1, [this](char key) {
    Edit1KeyPress(key);
    return key == 13;
  });
}

void Tfrm_Net::okClick() {
  if (host_.Guarded([&] { NetSearch(host_.viewer()); })) hide();
}

void Tfrm_Net::Button2Click() {
  hide();
}

void Tfrm_Net::Edit1KeyPress(char key) {
  if (key == 13) ok->click();
}

void Tfrm_Net::ReadTexts(SearchTexts& texts) const {
  texts.net = EditBytes(Edit1);
}

void Tfrm_Net::ShowTexts(const SearchTexts& texts) {
  ShowEditBytes(Edit1, texts.net);
}

void Tfrm_Net::Clear() {
  Edit1->clear();
}

}  // namespace zelmora
