/*
 * Gives the shared one-box search dialog what makes it the net search: its texts, layout,
 * behaviour switches and the search to run, all passed to the base constructor, with no code of
 * its own.
 */
#include "windows/tfrm_net.h"

#include "search/netsearch.h"

namespace zelmora {

// The named fields must stay in the order their struct declares them, since C++ rejects designated
// initializers out of order; a field left out takes its default.
Tfrm_Net::Tfrm_Net(WindowHost& host, QWidget* parent)
    : OneBoxSearchDialog(host, parent,
                         {.name = "frm_Net",
                          .caption = QStringLiteral("Search Net"),
                          .size = {273, 251},
                          .fixedAt = QPoint(406, 246),
                          .panel = {24, 32, 225, 121},
                          .label = QStringLiteral("Net:"),
                          .labelX = 32,
                          .editX = 80,
                          .consumesEnter = true,
                          .keepsText = true,
                          .search = &NetSearch,
                          .text = &SearchTexts::net}) {}

}  // namespace zelmora
