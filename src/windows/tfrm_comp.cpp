/*
 * Sets up the shared one-box dialog for pins: OK runs PinSearch, and the box's text lives in
 * SearchTexts::pin.
 */
#include "windows/tfrm_comp.h"

#include "search/pinsearch.h"

namespace zelmora {

// Designated initialisers must keep the order in which Layout declares its fields, so a new field
// goes in at its declared place.
TFrm_Comp::TFrm_Comp(WindowHost& host, QWidget* parent)
    : OneBoxSearchDialog(host, parent,
                         {.name = "Frm_Comp",
                          .caption = QStringLiteral("Component Pin"),
                          .size = {281, 257},
                          .fixedAt = std::nullopt,
                          .panel = {16, 24, 241, 121},
                          .label = QStringLiteral("Pin:"),
                          .labelX = 40,
                          .editX = 88,
                          .consumesEnter = false,
                          .keepsText = false,
                          .search = &PinSearch,
                          .text = &SearchTexts::pin}) {}

}  // namespace zelmora
