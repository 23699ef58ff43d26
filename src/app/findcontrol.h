#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <string>

#include "search/find.h"
#include "search/netlines.h"

class QAction;

namespace zelmora {

class FindBox;
class TFrm_Main;

// Find in the main window: the box in the menu bar's corner and its list, "View" -> "Find"
// (Ctrl+F), "Zoom to found" and "Net lines", and what they draw over the side on screen after
// each handler that drew it anew: the net lines over the marks, the live marks over all.
class FindControl : public QObject {
  Q_OBJECT
 public:
  // Adds its commands to the View menu and its box to the menu bar.
  explicit FindControl(TFrm_Main& main);

  FindBox* box;
  QAction* find1;
  QAction* zoomfound1;
  QAction* netlines1;

  // `find TEXT`: the box's text replaced as if typed; `find mode`; `pick find N` (from 0) of the
  // items listed, or of the suggestions where none is.
  void Type(const std::string& text);
  void SetMode(FindMode mode);
  void Pick(int n);
  const Finder& finder() const { return finder_; }
  // The count line as the list shows it.
  std::string CountLine() const;
  // Nothing of the last board is found on the next: the box empties, its marks go.
  void Clear();
  // Where a press on a picture gives the keys back to the view: the list closes, its marks stay.
  void CloseList();

  // After a handler: the side on screen, where it was drawn anew since, gets the net lines and
  // the live marks. Raises nothing: what cannot be read is not drawn.
  void Decorate();
  // The pictures were drawn again at another scale from what they kept, decorations included.
  void Rescaled(const std::array<bool, 2>& wereDecorated);
  // Whether each picture shows what the last decoration drew over it.
  std::array<bool, 2> Decorated() const;

 private:
  void Changed();
  void Escape();
  void Run(int row);
  // The finds made again where the lists were read again; true when they were.
  bool FollowLists();
  void ShowList(bool open);
  const FindMarks& MarksOn(SideKind side);
  std::uint64_t Changes(int picture) const;

  TFrm_Main& main_;
  Finder finder_;
  FindMarks marks_;
  int marksSide_ = -1;
  std::uint64_t finds_ = 1, marksOf_ = 0;  // each find made anew counts
  NetLines netLines_;
  std::array<std::uint64_t, 2> decorated_{};
  bool open_ = false;
};

}  // namespace zelmora
