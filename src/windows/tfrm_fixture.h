#pragma once

#include <QAbstractTableModel>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "search/fixturelists.h"
#include "windows/formwindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace zelmora {

// One list of the Fixture window as a table model: only the rows on view are asked for, so a
// list of a million rows costs the view nothing until it is scrolled to.
class FixtureModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  FixtureModel(FixtureLists& lists, FixtureTab tab, QObject* parent);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;
  // The table's rows or filter changed.
  void Reset();
  FixtureTable& table() const { return lists_.Table(tab_); }
  // Off screen the view is given no rows: a view keeps some bytes for each row it is given,
  // which for a list of millions would outweigh the list.
  void SetOnScreen(bool onScreen);

 private:
  FixtureLists& lists_;
  FixtureTab tab_;
  bool onScreen_ = false;
};

// The Fixture window: the board's nails, nets without a nail, nets and parts, and while a
// compare is on what changed, each a table to filter, sort, pick (double-click or Enter) and
// copy.
class TFrm_Fixture : public FormWindow {
  Q_OBJECT
 public:
  // `pick` runs the search of the tab for the texts picked (up to three nails, else one; of a
  // change, the cells of its row).
  TFrm_Fixture(WindowHost& host, QWidget* parent,
               std::function<void(FixtureTab, const std::vector<std::string>&)> pick);
  ~TFrm_Fixture() override;

  FixtureLists& lists() { return lists_; }
  // Reads the lists again where the board's files changed, and raises the error of a file that
  // cannot be read, the rows before it listed.
  void FollowFiles();
  // The same under the host's guard; false when that raised an error.
  bool Follow();
  // A tab's table with the filter applied, as it shows when on view.
  const FixtureTable& Synced(FixtureTab tab);
  void Empty();
  // The names the search boxes offer for `typed`, at most 50, from the lists of the files as
  // they are now; where they cannot be read, those read before the error (no error box while
  // typing).
  std::vector<std::string> Matching(FixtureLists::Names names, std::string_view typed);
  // The lists of the files as they are now, as Matching reads them.
  const FixtureLists& Current();
  // The Notes tab shows these.
  void ShowNotes(const Notes& notes);
  // Shows the tab of that name (kFixtureTabNames); false for none, and for the Changes tab while
  // no compare is on.
  bool ShowTab(std::string_view name);
  FixtureTab TabOnView() const;
  // Sorts the tab on view by the column of that key (an export header's name) as header clicks
  // do; false where the tab has no such column.
  bool SortTabOnView(std::string_view key, bool descending);
  // Picks the n-th row on view (from 0), as a double-click does; nothing beyond the rows.
  void PickRow(int n);
  void CopySelection();
  // "Note...": the item of the row on view that is current (or selected first), to note.
  std::function<void(FindKind what, const std::string& name, const std::string& side)> onNote;
  // The Changes tab is there while a compare is on; gone, the Nails tab takes its place on view.
  void ShowChangesTab(bool on);

  QLabel* Info;  // what the board holds, above the lists
  QLineEdit* Filter;
  QTabWidget* Tabs;
  QLabel* Coverage = nullptr;  // heads the page of the nets without a nail
  QLabel* Summary = nullptr;   // heads the page of the changes, with the tolerance
  QLineEdit* Tolerance = nullptr;
  QLabel* Count;
  QPushButton* Copy;
  QPushButton* NoteButton;
  std::array<QTableView*, 6> Tables{};

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void ViewChanged();
  void Shown();
  // The lists' rows changed.
  void ShowLists();
  void PickSelected();
  void NoteCurrent();
  void ShowInfo();
  // Runs the search of the tab for the rows shown at these places (from 0).
  void PickRows(FixtureTab tab, std::vector<int> rows);
  void ShowModels();
  // The tolerance typed, where it is one: the changes are found again for it.
  void ToleranceChosen();
  FixtureLists lists_;
  std::array<FixtureModel*, 6> models_{};
  std::function<void(FixtureTab, const std::vector<std::string>&)> pick_;
};

}  // namespace zelmora
