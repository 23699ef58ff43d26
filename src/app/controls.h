#pragma once

#include <string_view>

#include "search/viewer.h"

namespace zelmora {

// The controls a scripted session names, each written once: the parser accepts these names,
// the runner drives the widgets behind them, `state` prints them and `trace` tags the pictures'
// lines with them. A control of a window other than the main one is named FORM.CONTROL, after
// the window's instance and the control's form name; a control of the main window by its name.
namespace controls {

inline constexpr const char* kMainWindow = "Frm_Main";
inline constexpr const char* kMagnifierWindow = "Form8";
// The windows other than the main one, in the order they are made.
inline constexpr const char* kWindows[] = {"Frm_Nail",  "Frm_Comp", "Frm_Parts",     "frm_content",
                                           "Frm_About", "frm_Net",  kMagnifierWindow};
// Made after them, and not among the windows `state` prints.
inline constexpr const char* kFixtureWindow = "Frm_Fixture";
inline constexpr const char* kFixtureFilter = "Frm_Fixture.Filter";

struct MenuItem {
  const char* name;
  bool search;  // a search command: enabled only while a board is shown, and in `state`
};
inline constexpr MenuItem kMenuItems[] = {
    {"close1", false}, {"exit1", false}, {"Nail", true},      {"Comp", true},
    {"parts", true},   {"Nets", true},   {"Content1", false}, {"About1", false},
    {"whole1", false}, {"side1", false}, {"fixture1", false}};

inline constexpr const char* kEdits[] = {"Frm_Nail.Edit1",  "Frm_Nail.Edit2",  "Frm_Nail.Edit3",
                                         "Frm_Comp.Edit1",  "Frm_Parts.Edit1", "Frm_Parts.Edit2",
                                         "Frm_Parts.Edit3", "frm_Net.Edit1"};
inline constexpr const char* kButtons[] = {
    "Frm_Nail.ok",         "Frm_Nail.Button1",  "Frm_Comp.ok", "Frm_Comp.Button2",
    "Frm_Parts.ok",        "Frm_Parts.Button2", "frm_Net.ok",  "frm_Net.Button2",
    "frm_content.Button1", "Frm_About.Button1"};

struct Picture {
  const char* name;
  Canvas* Pictures::*canvas;  // where the program draws it
};
inline constexpr Picture kPictures[] = {{"Image1", &Pictures::Image1},
                                        {"Image2", &Pictures::Image2},
                                        {"Image3", &Pictures::Image3},
                                        {"Form8.Image1", &Pictures::Form8Image1},
                                        {"Form8.Image2", &Pictures::Form8Image2}};

template <typename Table, typename Name>
constexpr bool Has(const Table& table, std::string_view name, Name nameOf) {
  for (const auto& entry : table)
    if (name == nameOf(entry)) return true;
  return false;
}
inline constexpr auto kPlain = [](const char* n) { return n; };

constexpr bool IsWindow(std::string_view name) {
  return name == kMainWindow || name == kFixtureWindow || Has(kWindows, name, kPlain);
}
constexpr bool IsMenuItem(std::string_view name) {
  return Has(kMenuItems, name, [](const MenuItem& m) { return m.name; });
}
constexpr bool IsEdit(std::string_view name) {
  return name == kFixtureFilter || Has(kEdits, name, kPlain);
}
constexpr bool IsButton(std::string_view name) {
  return Has(kButtons, name, kPlain);
}
constexpr bool IsPicture(std::string_view name) {
  return Has(kPictures, name, [](const Picture& p) { return p.name; });
}

}  // namespace controls

}  // namespace zelmora
