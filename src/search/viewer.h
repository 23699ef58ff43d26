#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "board/boardsource.h"
#include "board/canvas.h"
#include "board/side.h"
#include "board/textlist.h"
#include "board/viewstate.h"
#include "search/changes.h"

namespace zelmora {

// The pictures the program draws on: the two views, the status strip and the magnifier's two.
struct Pictures {
  Canvas* Image1 = nullptr;
  Canvas* Image2 = nullptr;
  Canvas* Image3 = nullptr;
  Canvas* Form8Image1 = nullptr;
  Canvas* Form8Image2 = nullptr;
};

// The texts of the search dialogs' edit boxes, as the user left them.
struct SearchTexts {
  std::array<std::string, 3> nail;   // Frm_Nail.Edit1..3
  std::string pin;                   // Frm_Comp.Edit1
  std::array<std::string, 3> parts;  // Frm_Parts.Edit1..3
  std::string net;                   // frm_Net.Edit1
};

// What the nail search keeps between events, one entry per slot. Each slot lists its own net's
// pins: the list is emptied when the slot's top pin pass begins and both pin passes append
// (only the status lines read it: the bottom pass lets it go once its line is made).
struct NailState {
  std::array<std::string, 3> NailNet;
  std::array<std::string, 3> NailLabel;
  std::array<TextList, 3> NailPinList;
};

struct PinState {
  std::string PinNetName;
  std::string PinLine4;
};

// What the net search's two passes share: the top pass starts them empty, the bottom pass goes
// on with them, so that status line 1 lists the net on both sides (the bottom pass lets the list
// go once its line is made).
struct NetState {
  std::string NetName;  // as the file spells it, from the last match on either side
  TextList NetPinList;
};

struct QueryState {
  std::string QueryPinName;
  std::string QueryNetName;
};

// A compare of the board on screen, the new revision, with another one, the old: what was found
// between which versions of their files.
struct RevisionCompare {
  // The old revision; none while no compare is on.
  std::shared_ptr<OpenedBoard> other;
  double tolerance = kChangeTolerance;
  // The versions and the tolerance the changes were found for; none where they are still to be
  // found (or reading a revision failed).
  RevisionSides now{}, before{};
  double comparedTolerance = 0;
  RevisionChanges changes;
  // Counts the changes found, so that the lists that show them know when to read them again.
  std::uint64_t generation = 0;
  bool on() const { return other != nullptr; }
};

enum class MagnifierPicture { None, Top, Bottom };

// The magnifier window as the searches and its keys leave it.
struct MagnifierWindow {
  bool visible = false;
  std::int32_t x = 400, y = 331;
  MagnifierPicture picture = MagnifierPicture::None;
  // Counts the requests to show the window: each one also brings a shown window forward.
  std::uint32_t shows = 0;
  void Show() {
    visible = true;
    ++shows;
  }
  // Hidden, with neither picture on view: shown again, the window is empty, as before any part
  // search. It stays where it stands.
  void Forget() {
    visible = false;
    picture = MagnifierPicture::None;
  }
};

// Where the passes last found each search's texts, top side first, for the status bar's answer.
struct SearchFinds {
  std::array<std::array<bool, 2>, 3> nail{};  // per slot
  std::array<bool, 2> pin{};
  std::array<std::array<bool, 2>, 3> parts{};  // per slot
  std::array<std::size_t, 2> netPins{};
  std::string pinNet;    // the found pin's net whole, from the last side that has the pin
  bool noNails = false;  // the last nail search found no nail at all on either side
};
inline int SideIndex(SideKind kind) {
  return kind == SideKind::Top ? 0 : 1;
}

// Which overlay is on view, and so what a redraw draws; the numbers are the ones `state` prints.
enum class DisplayMode : std::int32_t {
  NoBoard = 0,
  PlainBoard = 1,
  NailOverlay = 2,
  PinOverlay = 3,
  // The pin's marks without centring on it: "Whole board" in the pin overlay frees the view.
  PinMarks = 4,
  PartOverlay = 5,
  NetOverlay = 6,
  PointQuery = 7,
};

// Everything the handlers share: the view, the open board, the status lines, the dialogs'
// texts and what each search keeps. The windows only show it.
struct Viewer {
  ViewState vs;
  zelmora::DisplayMode DisplayMode = zelmora::DisplayMode::NoBoard;
  // The board chosen last in the open dialog, shown or not (a board that failed to load stays
  // chosen: the next redraw reads it again); none before the first.
  std::shared_ptr<OpenedBoard> board;
  bool Image1Visible = false;
  std::array<std::string, 3> status;  // Label1, Label2, Label4
  std::string answer;  // what the last search found, in a line for the desktop status bar
  SearchFinds finds;
  SearchTexts texts;
  NailState nail;
  PinState pin;
  NetState net;
  QueryState query;
  MagnifierWindow magnifier;
  RevisionCompare compare;
  Pictures pictures;

  // How many times a side was asked for: a handler that asked read the board's files.
  std::uint64_t sidesAsked = 0;
  // The sides of the board chosen; there must be one.
  Side TopSide();
  Side BottomSide();
  Side SideOf(SideKind kind) { return kind == SideKind::Top ? TopSide() : BottomSide(); }
  void ClearStatus() { status = {}; }
};

}  // namespace zelmora
