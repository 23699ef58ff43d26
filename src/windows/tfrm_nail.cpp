/*
 * Sets up the shared three-box dialog for nails: OK runs NailSearch on the texts kept in
 * SearchTexts::nail, and Button1 hides the dialog without searching.
 */
#include "windows/tfrm_nail.h"

#include <QPushButton>

#include "search/nailsearch.h"

namespace zelmora {

TFrm_Nail::TFrm_Nail(WindowHost& host, QWidget* parent)
    : ThreeBoxSearchDialog(host, parent,
                           {.name = "Frm_Nail",
                            .caption = QStringLiteral("Nail"),
                            .panelCaption = QStringLiteral("Panel1"),
                            .slotWord = QStringLiteral("Pin"),
                            .labelWidth = 54,
                            .cancelName = "Button1",
                            .cancelX = 160,
                            .search = &NailSearch,
                            .texts = &SearchTexts::nail}) {
  // Button1 is already set: its initialiser in the class calls Cancel() after the base constructor
  // has made the button.
  connect(Button1, &QPushButton::clicked, this, &TFrm_Nail::Button1Click);
  // Neither of its buttons is the cancel button: Escape does nothing here.
  KeepOpenOnEscape();
}

void TFrm_Nail::Button1Click() {
  hide();
}

}  // namespace zelmora
