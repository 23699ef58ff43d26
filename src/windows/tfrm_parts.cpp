/*
 * Sets up a three-box search dialog with the captions, sizes and search function for parts, and
 * hides it on cancel.
 */
#include "windows/tfrm_parts.h"

#include <QPushButton>

#include "search/partsearch.h"

namespace zelmora {

TFrm_Parts::TFrm_Parts(WindowHost& host, QWidget* parent)
    : ThreeBoxSearchDialog(host, parent,
                           {.name = "Frm_Parts",
                            .caption = QStringLiteral("Search Parts"),
                            .panelCaption = {},
                            .slotWord = QStringLiteral("Part"),
                            .labelWidth = 63,
                            .cancelName = "Button2",
                            .cancelX = 168,
                            .search = &PartSearch,
                            .texts = &SearchTexts::parts}) {
  // Button2 is already set here: its initializer in the class runs after the base constructor and
  // before this body.
  connect(Button2, &QPushButton::clicked, this, &TFrm_Parts::Button2Click);
}

void TFrm_Parts::Button2Click() {
  hide();
}

}  // namespace zelmora
