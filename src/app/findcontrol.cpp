/*
 * Ties the find box, its list and the View menu commands to one finder, and draws the results over
 * the board pictures. Typing, a mode change or Escape makes a new find and raises a counter; the
 * marks for a side are worked out when they are to be drawn, and kept until that counter or the
 * side changes. Decorate has to run after a picture was drawn; it compares the picture's change
 * count with the one it stored, so that nothing is drawn over twice.
 */
#include "app/findcontrol.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

#include "app/tfrm_main.h"
#include "board/boarderror.h"
#include "search/zoomfound.h"
#include "windows/findbox.h"
#include "windows/formwindow.h"
#include "windows/tfrm_fixture.h"
#include "windows/timage.h"

namespace zelmora {

namespace {

QString Latin1(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// Indexed by the 0, 1 or 2 that ShowList derives from an item's sides; anything but top or bottom
// falls to "both".
constexpr const char* kSideWords[] = {"top", "bottom", "both"};

}  // namespace

FindControl::FindControl(TFrm_Main& main) : QObject(&main), main_(main) {
  QMenuBar* bar = main.MainMenu1;
  // Within the menu bar's own height: the window's layout stays as it was.
  const int barHeight = bar->sizeHint().height();
  box = new FindBox(bar, &main);
  box->FitHeight(barHeight);
  bar->setCornerWidget(box, Qt::TopRightCorner);

  const auto command = [&](const char* caption, const char* name) {
    QAction* a = main.View1->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  find1 = command("Find", "find1");
  find1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  zoomfound1 = command("Zoom to found", "zoomfound1");
  netlines1 = command("Net lines", "netlines1");
  netlines1->setCheckable(true);

  connect(find1, &QAction::triggered, this, [this] {
    box->TakeKeys();
    if (!finder_.text().empty()) ShowList(true);
  });
  connect(zoomfound1, &QAction::triggered, this,
          [this] { main_.Guarded([&] { ZoomToFound(main_.viewer()); }); });
  connect(netlines1, &QAction::toggled, this,
          [this] { main_.Guarded([&] { main_.RedrawView(); }); });
  box->onChanged = [this] { Changed(); };
  box->onPick = [this](int row) { Run(row); };
  box->onEscape = [this] { Escape(); };
}

bool FindControl::FollowLists() {
  // The count goes up only when the finder took up new lists, which makes MarksOn drop the marks
  // it kept from the former ones.
  if (!finder_.Follow(main_.Frm_Fixture->Current())) return false;
  ++finds_;
  return true;
}

void FindControl::Changed() {
  // Read before Find replaces the result: a search that goes from a count of 3 to 0 must still
  // redraw, or the old marks stay on the picture.
  const bool marked = finder_.count() > 0;
  main_.Guarded([&] {
    FollowLists();
    finder_.Find(EditBytes(box->Box), static_cast<FindMode>(box->Mode->currentIndex()));
    ++finds_;
    // The marks drawn anew, over the view drawn without the last ones.
    if (marked || finder_.count() > 0) main_.RedrawView();
  });
  ShowList(true);
}

void FindControl::Type(const std::string& text) {
  box->Box->setText(Latin1(text));
  Changed();
}

void FindControl::SetMode(FindMode mode) {
  box->Mode->setCurrentIndex(static_cast<int>(mode));
  Changed();
}

void FindControl::Escape() {
  // The box empty, the list closed, the view drawn again without the marks, the keys the view's.
  const bool marked = finder_.count() > 0;
  box->Box->clear();
  finder_.Find({}, finder_.mode());
  ++finds_;
  ShowList(false);
  box->Box->clearFocus();
  if (marked) main_.Guarded([&] { main_.RedrawView(); });
}

// Unlike Escape, this neither redraws the view nor takes the focus from the box; marks already
// drawn stay on the picture until something else draws it anew.
void FindControl::Clear() {
  box->Box->clear();
  finder_.Clear();
  ++finds_;
  ShowList(false);
}

void FindControl::CloseList() {
  open_ = false;
  box->HideList();
}

void FindControl::Pick(int n) {
  const std::vector<FoundItem>& items =
      finder_.listed().empty() ? finder_.suggestions() : finder_.listed();
  if (n < 0 || static_cast<std::size_t>(n) >= items.size()) return;
  Run(n);
}

void FindControl::Run(int row) {
  const std::vector<FoundItem>& items =
      finder_.listed().empty() ? finder_.suggestions() : finder_.listed();
  // Enter on no row gone to takes the first found, never a suggestion.
  if (row < 0) {
    if (finder_.listed().empty()) return;
    row = 0;
  }
  if (static_cast<std::size_t>(row) >= items.size()) return;
  // A copy, not a reference: Escape makes an empty find, which may change the very list `items`
  // refers to.
  const FoundItem item = items[static_cast<std::size_t>(row)];
  // The box empties first, so that the search's marks and lines are its dialog's.
  Escape();
  main_.RunSearch(item.kind, item.name);
}

std::uint64_t FindControl::Changes(int picture) const {
  return (picture == 0 ? main_.Image1 : main_.Image2)->painter().changes();
}

const FindMarks& FindControl::MarksOn(SideKind side) {
  const int s = side == SideKind::Top ? 0 : 1;
  // The kept marks hold for one side and one find. With marks made at find 4 for the top, find 5
  // or the bottom works them out again. The starting values match no side and no find.
  if (marksSide_ != s || marksOf_ != finds_) {
    marks_ = finder_.text().empty() ? FindMarks{} : finder_.Marks(main_.Frm_Fixture->lists(), side);
    marksSide_ = s;
    marksOf_ = finds_;
  }
  return marks_;
}

std::string FindControl::CountLine() const {
  const Viewer& v = main_.viewer();
  const int s = v.Image1Visible ? 0 : 1;
  // The marks' count is known once they were worked out for the side on screen.
  const bool known = marksSide_ == s && marksOf_ == finds_;
  return finder_.CountLine(known ? &marks_ : nullptr);
}

void FindControl::ShowList(bool open) {
  open_ = open;
  const bool found = !finder_.listed().empty();
  const std::vector<FoundItem>& items = found ? finder_.listed() : finder_.suggestions();
  std::vector<std::array<QString, 3>> rows;
  rows.reserve(items.size());
  for (const FoundItem& i : items) {
    const int side = i.sides == FindSides::Top ? 0 : i.sides == FindSides::Bottom ? 1 : 2;
    rows.push_back({Latin1(i.name), QString::fromLatin1(kFindKindNames[static_cast<int>(i.kind)]),
                    QString::fromLatin1(kSideWords[side])});
  }
  box->ShowList(Latin1(CountLine()), rows, open);
  // Suggestions stand apart from what was found.
  QFont font = box->Rows->font();
  font.setItalic(!found);
  box->Rows->setFont(font);
}

void FindControl::Decorate() {
  Viewer& v = main_.viewer();
  if (v.DisplayMode == DisplayMode::NoBoard || !v.board) return;
  const int i = v.Image1Visible ? 0 : 1;
  // If the count stood at 40 when the last decoration ended and still does, the picture is
  // unchanged and is left alone; a handler that drew on it has moved the count.
  if (Changes(i) == decorated_[i]) return;
  const SideKind side = i == 0 ? SideKind::Top : SideKind::Bottom;
  try {
    if (netlines1->isChecked()) netLines_.Draw(v, side);
  } catch (const BoardError&) {
  }
  if (!finder_.text().empty()) {
    try {
      FollowLists();
      DrawFindMarks(v.SideOf(side), MarksOn(side));
    } catch (const BoardError&) {
    }
    // The count says whether every mark of this side is drawn.
    if (box->ListShown()) box->Count->setText(Latin1(CountLine()));
  }
  // Taken after the drawing, which counts as a change itself; stored also when a read failed, so
  // the attempt is repeated only once the picture changes.
  decorated_[i] = Changes(i);
}

std::array<bool, 2> FindControl::Decorated() const {
  return {Changes(0) == decorated_[0], Changes(1) == decorated_[1]};
}

// Drawing at a new scale moves the change counts though the decorations came along. Taking over
// the new counts keeps Decorate from drawing a second time; `wereDecorated` must therefore be
// asked of Decorated before the rescaling.
void FindControl::Rescaled(const std::array<bool, 2>& wereDecorated) {
  for (int i = 0; i < 2; ++i)
    if (wereDecorated[i]) decorated_[i] = Changes(i);
}

}  // namespace zelmora
