/*
 * Lets the user type names into a dialog and runs a search on them. Enter in a box clicks OK,
 * whose handler runs the dialog's search function under the host's guard. That function is given
 * only the Viewer, so the boxes' texts must be in its SearchTexts before it starts: ReadTexts
 * copies them there and ShowTexts brings them back. A pointer to member picks the field a dialog
 * uses, so one class can serve different searches.
 */
#include "windows/searchdialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "windows/tpanel.h"

namespace zelmora {

SearchDialog::SearchDialog(WindowHost& host, QWidget* parent, const char* name,
                           const QString& caption, QSize size, Placement placement,
                           void (*search)(Viewer&))
    : FormWindow(host, parent, name, caption, size, placement), search_(search) {}

// A search that raises an error leaves the dialog open, so the texts can be changed and OK pressed
// again.
void SearchDialog::okClick() {
  if (host_.Guarded([&] { search_(host_.viewer()); })) hide();
}

ThreeBoxSearchDialog::ThreeBoxSearchDialog(WindowHost& host, QWidget* parent, const Layout& layout)
    : SearchDialog(host, parent, layout.name, layout.caption, {281, 257}, Placement::DesktopCentre,
                   layout.search),
      texts_(layout.texts) {
  SetFormFont(this, {faces::kSansSerif, 11});
  SetBackground(this, ToColour(colours::kBlack));

  Panel1 =
      MakePanel(this, "Panel1", {16, 14, 241, 150}, ToColour(colours::kBlack), layout.panelCaption);
  const ControlFont caption{faces::kSongTi, 16, kBold | kItalic};
  // Slots count from 1 in the captions but from 0 in the texts: slot 2 shows the layout's word and
  // "(2)", and Edit2 fills element 1.
  const auto label = [&](const char* name, int slot, int y, Rgb colour) {
    return MakeLabel(Panel1, name, QStringLiteral("%1(%2)").arg(layout.slotWord).arg(slot),
                     {24, y, layout.labelWidth, 16}, ToColour(colour), caption);
  };
  Label1 = label("Label1", 1, 24, colours::kWhite);
  Label2 = label("Label2", 2, 64, colours::kRed);
  Label3 = label("Label3", 3, 104, colours::kAqua);
  Edit1 = MakeEdit(Panel1, "Edit1", {96, 24, 121, 21});
  Edit2 = MakeEdit(Panel1, "Edit2", {96, 64, 121, 21});
  Edit3 = MakeEdit(Panel1, "Edit3", {96, 104, 121, 21});

  const ControlFont button{faces::kLiShu, 14, kBold | kItalic};
  ok = MakeButton(this, "ok", QStringLiteral("OK"), {32, 184, 75, 25}, button);
  cancel_ = MakeButton(this, layout.cancelName, QStringLiteral("Cancel"),
                       {layout.cancelX, 184, 75, 25}, button);

  // Each call continues the chain from the one before, so the pairs have to stay in this order.
  setTabOrder(Edit1, Edit2);
  setTabOrder(Edit2, Edit3);
  setTabOrder(Edit3, ok);
  setTabOrder(ok, cancel_);
  Edit1->setFocus();

  connect(ok, &QPushButton::clicked, this, &ThreeBoxSearchDialog::okClick);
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

// The click runs okClick before it returns, so the search is over by the time the box itself gets
// the key.
void ThreeBoxSearchDialog::Edit1KeyPress(char key) {
  if (key == 13) ok->click();
}
void ThreeBoxSearchDialog::Edit2KeyPress(char key) {
  if (key == 13) ok->click();
}
void ThreeBoxSearchDialog::Edit3KeyPress(char key) {
  if (key == 13) ok->click();
}

void ThreeBoxSearchDialog::ReadTexts(SearchTexts& texts) const {
  texts.*texts_ = {EditBytes(Edit1), EditBytes(Edit2), EditBytes(Edit3)};
}

void ThreeBoxSearchDialog::ShowTexts(const SearchTexts& texts) {
  ShowEditBytes(Edit1, (texts.*texts_)[0]);
  ShowEditBytes(Edit2, (texts.*texts_)[1]);
  ShowEditBytes(Edit3, (texts.*texts_)[2]);
}

// Empties the stored texts, not the boxes: those follow when ShowTexts runs, and a ReadTexts
// before that would put the old texts back.
void ThreeBoxSearchDialog::OpeningTexts(SearchTexts& texts) const {
  texts.*texts_ = {};
}

void ThreeBoxSearchDialog::Clear() {
  Edit1->clear();
  Edit2->clear();
  Edit3->clear();
}

OneBoxSearchDialog::OneBoxSearchDialog(WindowHost& host, QWidget* parent, const Layout& layout)
    : SearchDialog(host, parent, layout.name, layout.caption, layout.size,
                   layout.fixedAt ? Placement::Fixed : Placement::DesktopCentre, layout.search),
      text_(layout.text),
      keepsText_(layout.keepsText) {
  // FormWindow moves only centred windows as they are shown, so a fixed position is set once,
  // here.
  if (layout.fixedAt) move(*layout.fixedAt);
  SetFormFont(this, {faces::kSansSerif, 11});
  SetBackground(this, ToColour(colours::kBlack));

  Panel1 = MakePanel(this, "Panel1", layout.panel, ToColour(colours::kBlack));
  Label2 = MakeLabel(Panel1, "Label2", layout.label, {layout.labelX, 48, 36, 16},
                     ToColour(colours::kRed), {faces::kSongTi, 16, kBold | kItalic});
  Edit1 = MakeEdit(Panel1, "Edit1", {layout.editX, 48, 121, 21});

  const ControlFont button{faces::kLiShu, 14, kBold | kItalic};
  ok = MakeButton(this, "ok", QStringLiteral("OK"), {32, 176, 75, 25}, button);
  Button2 = MakeButton(this, "Button2", QStringLiteral("Cancel"), {168, 176, 75, 25}, button);

  setTabOrder(Edit1, ok);
  setTabOrder(ok, Button2);
  Edit1->setFocus();

  connect(ok, &QPushButton::clicked, this, &OneBoxSearchDialog::okClick);
  connect(Button2, &QPushButton::clicked, this, &OneBoxSearchDialog::Button2Click);
  // The flag is copied because the handler outlives the constructor's layout reference. With it
  // set, Enter (13) stops here after clicking OK, while a typed "A" (65) returns false and reaches
  // the box.
  RouteKeys(Edit1, [this, consumesEnter = layout.consumesEnter](char key) {
    Edit1KeyPress(key);
    return consumesEnter && key == 13;
  });
}

void OneBoxSearchDialog::Button2Click() {
  hide();
}

void OneBoxSearchDialog::Edit1KeyPress(char key) {
  if (key == 13) ok->click();
}

void OneBoxSearchDialog::ReadTexts(SearchTexts& texts) const {
  texts.*text_ = EditBytes(Edit1);
}

void OneBoxSearchDialog::ShowTexts(const SearchTexts& texts) {
  ShowEditBytes(Edit1, texts.*text_);
}

// With keepsText_ set, the text of the last search stays in place for the next opening.
void OneBoxSearchDialog::OpeningTexts(SearchTexts& texts) const {
  if (!keepsText_) (texts.*text_).clear();
}

void OneBoxSearchDialog::Clear() {
  Edit1->clear();
}

}  // namespace zelmora
