#pragma once

#include <array>
#include <string>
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

// A window other than the main one, with the edit boxes and buttons a session reaches in it by
// their form names (unused places are null).
struct Window {
  const char* name;
  std::array<const char*, 3> edits{};
  std::array<const char*, 2> buttons{};
};
// In the order they are made.
inline constexpr Window kWindows[] = {
    {"Frm_Nail", {"Edit1", "Edit2", "Edit3"}, {"ok", "Button1"}},
    {"Frm_Comp", {"Edit1"}, {"ok", "Button2"}},
    {"Frm_Parts", {"Edit1", "Edit2", "Edit3"}, {"ok", "Button2"}},
    {"frm_content", {}, {"Button1"}},
    {"Frm_About", {}, {"Button1"}},
    {"frm_Net", {"Edit1"}, {"ok", "Button2"}},
    {kMagnifierWindow},
};
// Made after them, held by a dock of the main window; `state` prints its place apart from theirs.
inline constexpr const char* kFixtureWindow = "Frm_Fixture";
inline constexpr const char* kFixtureFilter = "Frm_Fixture.Filter";
// The Changes tab's tolerance, used once Enter is typed into it.
inline constexpr const char* kFixtureTolerance = "Frm_Fixture.Tolerance";

struct MenuItem {
  const char* name;
  bool search;  // a search command: enabled only while a board is shown, and in `state`
};
inline constexpr MenuItem kMenuItems[] = {
    {"close1", false},      {"exit1", false},      {"Nail", true},      {"Comp", true},
    {"parts", true},        {"Nets", true},        {"Content1", false}, {"About1", false},
    {"whole1", false},      {"side1", false},      {"fixture1", false}, {"zoomfound1", false},
    {"endcompare1", false}, {"closenails1", false}};

struct Picture {
  const char* name;
  Canvas* Pictures::*canvas;  // where the program draws it
};
inline constexpr Picture kPictures[] = {{"Image1", &Pictures::Image1},
                                        {"Image2", &Pictures::Image2},
                                        {"Image3", &Pictures::Image3},
                                        {"Form8.Image1", &Pictures::Form8Image1},
                                        {"Form8.Image2", &Pictures::Form8Image2}};

constexpr const Window* FindWindow(std::string_view name) {
  for (const Window& w : kWindows)
    if (name == w.name) return &w;
  return nullptr;
}
// FORM.CONTROL, where CONTROL is among `list` of the window FORM.
template <typename List>
constexpr bool IsControl(std::string_view name, List list) {
  const std::size_t dot = name.find('.');
  const Window* w = dot == std::string_view::npos ? nullptr : FindWindow(name.substr(0, dot));
  if (!w) return false;
  for (const char* control : list(*w))
    if (control && name.substr(dot + 1) == control) return true;
  return false;
}
inline constexpr auto kEdits = [](const Window& w) { return w.edits; };
inline constexpr auto kButtons = [](const Window& w) { return w.buttons; };

constexpr bool IsWindow(std::string_view name) {
  return name == kMainWindow || name == kFixtureWindow || FindWindow(name);
}
constexpr bool IsMenuItem(std::string_view name) {
  for (const MenuItem& m : kMenuItems)
    if (name == m.name) return true;
  return false;
}
constexpr bool IsEdit(std::string_view name) {
  return name == kFixtureFilter || name == kFixtureTolerance || IsControl(name, kEdits);
}
constexpr bool IsButton(std::string_view name) {
  return IsControl(name, kButtons);
}
constexpr bool IsPicture(std::string_view name) {
  for (const Picture& p : kPictures)
    if (name == p.name) return true;
  return false;
}

// Calls `f` with the FORM.CONTROL of every control among `list`, window by window in the order
// they are made: ForEachControl(kEdits, f) goes through every edit box.
template <typename List, typename F>
void ForEachControl(List list, F f) {
  for (const Window& w : kWindows)
    for (const char* control : list(w))
      if (control) f(std::string(w.name) + "." + control);
}

}  // namespace controls

}  // namespace zelmora
