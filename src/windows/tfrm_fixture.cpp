#include "windows/tfrm_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "board/boarderror.h"
#include "board/decimal.h"
#include "search/boardinfo.h"
#include "search/redraw.h"
#include "search/revisions.h"
#include "search/tabletext.h"

namespace zelmora {

namespace {

// Each byte becomes one character, so no input fails to decode. The length is passed because a
// string_view need not end in a null.
QString Latin1(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

constexpr FixtureTab kTabs[] = {FixtureTab::Nails, FixtureTab::Uncovered, FixtureTab::Nets,
                                FixtureTab::Parts, FixtureTab::Notes,     FixtureTab::Changes};
constexpr int kTabCount = static_cast<int>(std::size(kTabs));
const char* const kTabCaptions[] = {"Nails",  "Nets without a nail", "Nets", "Parts", "Notes",
                                    "Changes"};
constexpr int kChangesTab = static_cast<int>(FixtureTab::Changes);

// The columns of names and labels, whose texts run long: they take the width the others leave.
bool IsNameColumn(const FixtureTable::Column& c) {
  const std::string_view key = c.key;
  return key == "net" || key == "label" || key == "part" || key == "name" || key == "note" ||
         key == "old_net" || key == "new_net";
}

// Whether a column shares the width left: not on the Changes tab, whose ten columns would leave
// each name a few pixels. There every column is as wide as its texts on view, and the list
// scrolls sideways.
bool Stretches(FixtureTab tab, const FixtureTable::Column& c) {
  return tab != FixtureTab::Changes && IsNameColumn(c);
}

}  // namespace

FixtureModel::FixtureModel(FixtureLists& lists, FixtureTab tab, QObject* parent)
    : QAbstractTableModel(parent), lists_(lists), tab_(tab) {}

int FixtureModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !onScreen_ ? 0 : static_cast<int>(table().shown().size());
}

void FixtureModel::SetOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  beginResetModel();
  onScreen_ = onScreen;
  endResetModel();
}

int FixtureModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(table().columns().size());
}

QVariant FixtureModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const FixtureTable& t = table();
  const auto column = static_cast<std::size_t>(index.column());
  // A name or label too long for its column shows whole as the cell's tool tip.
  if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && IsNameColumn(t.columns()[column])))
    return Latin1(t.Cell(t.shown()[static_cast<std::size_t>(index.row())], column));
  if (role == Qt::TextAlignmentRole && t.columns()[column].numeric())
    return int(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant FixtureModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return QString::fromLatin1(table().columns()[static_cast<std::size_t>(section)].title);
}

void FixtureModel::sort(int column, Qt::SortOrder order) {
  beginResetModel();
  table().SortBy(column, order == Qt::DescendingOrder);
  endResetModel();
}

// Call this after the data has changed. The views then drop their selection and ask for the row
// count again.
void FixtureModel::Reset() {
  beginResetModel();
  endResetModel();
}

TFrm_Fixture::TFrm_Fixture(WindowHost& host, QWidget* parent,
                           std::function<void(FixtureTab, const std::vector<std::string>&)> pick)
    : FormWindow(host, parent, "Frm_Fixture", QStringLiteral("Fixture"), {640, 480},
                 Placement::Fixed),
      pick_(std::move(pick)) {
  auto* layout = new QVBoxLayout(this);
  Info = new QLabel(this);
  Info->setObjectName(QStringLiteral("Info"));
  Info->setTextFormat(Qt::RichText);
  Info->setWordWrap(true);
  layout->addWidget(Info);
  Filter = new QLineEdit(this);
  Filter->setObjectName(QStringLiteral("Filter"));
  Filter->setPlaceholderText(QStringLiteral("Filter"));
  layout->addWidget(Filter);
  Tabs = new QTabWidget(this);
  Tabs->setObjectName(QStringLiteral("Tabs"));
  layout->addWidget(Tabs, 1);
  auto* bottom = new QHBoxLayout();
  Count = new QLabel(this);
  Count->setObjectName(QStringLiteral("Count"));
  bottom->addWidget(Count, 1);
  NoteButton = new QPushButton(QStringLiteral("Note..."), this);
  NoteButton->setObjectName(QStringLiteral("NoteButton"));
  bottom->addWidget(NoteButton);
  Copy = new QPushButton(QStringLiteral("Copy"), this);
  Copy->setObjectName(QStringLiteral("Copy"));
  bottom->addWidget(Copy);
  layout->addLayout(bottom);

  for (std::size_t i = 0; i < std::size(kTabs); ++i) {
    // Each tab a page of its own, so that the tab bar stands in one place on every tab; the
    // coverage line heads the page of the nets without a nail.
    auto* page = new QWidget(Tabs);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    if (kTabs[i] == FixtureTab::Uncovered) {
      Coverage = new QLabel(page);
      Coverage->setObjectName(QStringLiteral("Coverage"));
      pageLayout->addWidget(Coverage);
    }
    if (kTabs[i] == FixtureTab::Changes) {
      auto* head = new QHBoxLayout();
      Summary = new QLabel(page);
      Summary->setObjectName(QStringLiteral("Summary"));
      Summary->setWordWrap(true);
      head->addWidget(Summary, 1);
      auto* label = new QLabel(QStringLiteral("Tolerance"), page);
      head->addWidget(label);
      Tolerance = new QLineEdit(page);
      Tolerance->setObjectName(QStringLiteral("Tolerance"));
      Tolerance->setToolTip(
          QStringLiteral("How far apart two points may lie and still be the same place, in the "
                         "board's units"));
      Tolerance->setText(QString::fromStdString(ShortestText(kChangeTolerance)));
      Tolerance->setMaximumWidth(Tolerance->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12);
      label->setBuddy(Tolerance);
      head->addWidget(Tolerance);
      pageLayout->addLayout(head);
      connect(Tolerance, &QLineEdit::editingFinished, this, [this] { ToleranceChosen(); });
    }
    auto* view = new QTableView(page);
    pageLayout->addWidget(view, 1);
    view->setObjectName(QString::fromLatin1(kFixtureTabNames[i]));
    models_[i] = new FixtureModel(lists_, kTabs[i], view);
    view->setModel(models_[i]);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    // Rows of one height: the view never measures a million rows.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->verticalHeader()->hide();
    // The names and labels share the width that the other columns, each as wide as its texts
    // on view, leave.
    QHeaderView* header = view->horizontalHeader();
    header->setStretchLastSection(false);
    const std::vector<FixtureTable::Column>& columns = lists_.Table(kTabs[i]).columns();
    for (std::size_t c = 0; c < columns.size(); ++c)
      header->setSectionResizeMode(static_cast<int>(c), Stretches(kTabs[i], columns[c])
                                                            ? QHeaderView::Stretch
                                                            : QHeaderView::Interactive);
    // File order until a header is clicked.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    view->setSortingEnabled(true);
    view->installEventFilter(this);
    connect(view, &QAbstractItemView::doubleClicked, this, [this] { PickSelected(); });
    Tables[i] = view;
    Tabs->addTab(page, QString::fromLatin1(kTabCaptions[i]));
  }
  Filter->installEventFilter(this);
  connect(Filter, &QLineEdit::textChanged, this, [this] { ViewChanged(); });
  connect(Tabs, &QTabWidget::currentChanged, this, [this] { ViewChanged(); });
  connect(Copy, &QPushButton::clicked, this, [this] { CopySelection(); });
  connect(NoteButton, &QPushButton::clicked, this, [this] { NoteCurrent(); });
  ShowChangesTab(false);
  Shown();
  ShowInfo();
}

// The views go before the lists their models show.
TFrm_Fixture::~TFrm_Fixture() {
  // Left to the QWidget base, the children would be deleted only after the members, lists_ among
  // them, were gone.
  delete Tabs;
}

FixtureTab TFrm_Fixture::TabOnView() const {
  return kTabs[std::clamp(Tabs->currentIndex(), 0, kTabCount - 1)];
}

bool TFrm_Fixture::ShowTab(std::string_view name) {
  for (int i = 0; i < kTabCount; ++i)
    if (name == kFixtureTabNames[i]) {
      if (!Tabs->isTabVisible(i)) return false;
      Tabs->setCurrentIndex(i);
      return true;
    }
  return false;
}

void TFrm_Fixture::ShowChangesTab(bool on) {
  if (Tabs->isTabVisible(kChangesTab) == on) return;
  if (!on && Tabs->currentIndex() == kChangesTab) Tabs->setCurrentIndex(0);
  Tabs->setTabVisible(kChangesTab, on);
}

void TFrm_Fixture::ToleranceChosen() {
  RevisionCompare& compare = host_.viewer().compare;
  double tolerance = 0;
  const std::string typed = EditBytes(Tolerance);
  // A tolerance is a number of units, none below nothing; anything else puts back the one in use.
  if (!ParseDecimal(typed, tolerance) || !(tolerance >= 0) || !std::isfinite(tolerance)) {
    Tolerance->setText(QString::fromStdString(ShortestText(compare.tolerance)));
    return;
  }
  if (tolerance == compare.tolerance) return;
  compare.tolerance = tolerance;
  if (!compare.on()) return;
  host_.Guarded([&] {
    FollowCompare(host_.viewer());
    RedrawView(host_.viewer());
  });
  Follow();
}

// Another tab or filter: the filter applies to the tab on view, another tab takes it up when it
// is shown, and lists on screen follow the files first.
void TFrm_Fixture::ViewChanged() {
  if (isVisible()) Follow();
  Shown();
}

const FixtureTable& TFrm_Fixture::Synced(FixtureTab tab) {
  FixtureTable& t = lists_.Table(tab);
  const std::string filter = EditBytes(Filter);
  // Resetting only on a real change keeps the selection when the same filter is met again. Each
  // table remembers its own filter, so a tab that was hidden during typing is caught here.
  if (t.filter() != filter) {
    t.SetFilter(filter);
    models_[static_cast<std::size_t>(tab)]->Reset();
  }
  return t;
}

void TFrm_Fixture::Shown() {
  Synced(TabOnView());
  // The table measures the rows on view only, however many there are.
  QTableView* view = Tables[static_cast<std::size_t>(TabOnView())];
  const std::vector<FixtureTable::Column>& columns = lists_.Table(TabOnView()).columns();
  for (std::size_t c = 0; c < columns.size(); ++c)
    if (!Stretches(TabOnView(), columns[c])) view->resizeColumnToContents(static_cast<int>(c));
  Count->setText(Latin1(lists_.CountLine(TabOnView())));
  Coverage->setText(Latin1(lists_.CoverageLine()));
  Summary->setText(Latin1(lists_.changesSummary));
}

void TFrm_Fixture::FollowFiles() {
  bool changed = false;
  try {
    changed = lists_.Follow(host_.viewer());
  } catch (...) {
    // The rows read before an error are shown too.
    ShowLists();
    throw;
  }
  if (changed) ShowLists();
}

bool TFrm_Fixture::Follow() {
  return host_.Guarded([&] { FollowFiles(); });
}

void TFrm_Fixture::ShowLists() {
  for (FixtureModel* m : models_) m->Reset();
  Shown();
  ShowInfo();
}

std::vector<std::string> TFrm_Fixture::Matching(FixtureLists::Names names, std::string_view typed) {
  constexpr std::size_t kMostOffered = 50;
  return Current().Matching(names, typed, kMostOffered);
}

const FixtureLists& TFrm_Fixture::Current() {
  try {
    FollowFiles();
  } catch (const BoardError&) {
  }
  return lists_;
}

void TFrm_Fixture::ShowNotes(const Notes& notes) {
  lists_.ShowNotes(notes);
  lists_.notes.SetFilter(EditBytes(Filter));
  models_[static_cast<std::size_t>(FixtureTab::Notes)]->Reset();
  Shown();
}

void TFrm_Fixture::ShowInfo() {
  const std::shared_ptr<OpenedBoard>& board = host_.viewer().board;
  if (!board || !lists_.versions()[0]) {
    Info->setText(QStringLiteral("No board is open"));
    return;
  }
  const BoardInfo info = InfoOf(lists_, *board);
  QString files;
  for (const std::string& f : info.files)
    files += (files.isEmpty() ? QString() : QStringLiteral(", ")) + Latin1(f).toHtmlEscaped();
  QString html = QStringLiteral(
                     "<b>%1</b> (%2)<br>Outline %3<table cellspacing=\"0\">"
                     "<tr><td></td><th align=\"right\">&nbsp;&nbsp;Top</th>"
                     "<th align=\"right\">&nbsp;&nbsp;Bottom</th></tr>")
                     .arg(files, Latin1(info.format).toHtmlEscaped(),
                          Latin1(OutlineSize(info)).toHtmlEscaped());
  const char* const rows[] = {"Parts", "Pins", "Nets", "Nails"};
  for (int r = 0; r < 4; ++r) {
    html += QStringLiteral("<tr><td>%1</td>").arg(QString::fromLatin1(rows[r]));
    for (const BoardInfo::Counts& c : info.sides) {
      const std::size_t n = r == 0 ? c.parts : r == 1 ? c.pins : r == 2 ? c.nets : c.nails;
      html += QStringLiteral("<td align=\"right\">&nbsp;&nbsp;%1</td>")
                  .arg(QString::fromStdString(GroupedNumber(n)));
    }
    html += QStringLiteral("</tr>");
  }
  Info->setText(html + QStringLiteral("</table>"));
}

void TFrm_Fixture::Empty() {
  lists_.Clear();
  ShowLists();
}

bool TFrm_Fixture::SortTabOnView(std::string_view key, bool descending) {
  const FixtureTab tab = TabOnView();
  const int column = lists_.Table(tab).ColumnOf(key);
  if (column < 0) return false;
  // As header clicks do: the view's indicator and the model's order together.
  Tables[static_cast<std::size_t>(tab)]->sortByColumn(
      column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  return true;
}

void TFrm_Fixture::PickRow(int n) {
  const FixtureTab tab = TabOnView();
  if (n < 0 || static_cast<std::size_t>(n) >= lists_.Table(tab).shown().size()) return;
  // Selected as a double click selects it, where the window is on screen.
  QTableView* view = Tables[static_cast<std::size_t>(tab)];
  view->clearSelection();
  if (n < view->model()->rowCount()) view->selectRow(n);
  PickRows(tab, {n});
}

void TFrm_Fixture::PickSelected() {
  const FixtureTab tab = TabOnView();
  QTableView* view = Tables[static_cast<std::size_t>(tab)];
  std::vector<int> rows;
  for (const QModelIndex& i : view->selectionModel()->selectedRows()) rows.push_back(i.row());
  if (rows.empty() && view->currentIndex().isValid()) rows.push_back(view->currentIndex().row());
  PickRows(tab, std::move(rows));
}

void TFrm_Fixture::PickRows(FixtureTab tab, std::vector<int> rows) {
  // In the order shown; the nails fill up to three slots, the other searches take one name.
  std::sort(rows.begin(), rows.end());
  rows.resize(std::min<std::size_t>(rows.size(), tab == FixtureTab::Nails ? 3 : 1));
  if (rows.empty()) return;
  const FixtureTable& t = lists_.Table(tab);
  std::vector<std::string> names;
  if (tab == FixtureTab::Changes) {
    const std::uint32_t row = t.shown()[static_cast<std::size_t>(rows[0])];
    for (std::size_t c = 0; c < t.columns().size(); ++c) names.emplace_back(t.Cell(row, c));
  } else {
    for (int r : rows) names.emplace_back(t.Cell(t.shown()[static_cast<std::size_t>(r)], 0));
  }
  // A note's row names its item's kind and then the item.
  if (tab == FixtureTab::Notes)
    names.emplace_back(t.Cell(t.shown()[static_cast<std::size_t>(rows[0])], 1));
  // The search it runs brings the lists to the files it read.
  pick_(tab, names);
}

void TFrm_Fixture::NoteCurrent() {
  const FixtureTab tab = TabOnView();
  QTableView* view = Tables[static_cast<std::size_t>(tab)];
  int row = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
  if (row < 0 && !view->selectionModel()->selectedRows().isEmpty())
    row = view->selectionModel()->selectedRows().front().row();
  const FixtureTable& t = lists_.Table(tab);
  if (row < 0 || static_cast<std::size_t>(row) >= t.shown().size() || !onNote) return;
  const std::size_t r = t.shown()[static_cast<std::size_t>(row)];
  const std::string first(t.Cell(r, 0));
  switch (tab) {
    case FixtureTab::Nails:
      onNote(FindKind::Nail, first, std::string(t.Cell(r, 1)));
      break;
    case FixtureTab::Parts:
      onNote(FindKind::Part, first, std::string(t.Cell(r, 1)));
      break;
    case FixtureTab::Uncovered:
    case FixtureTab::Nets:
      onNote(FindKind::Net, first, {});
      break;
    case FixtureTab::Notes:
      if (const std::optional<FindKind> what = FindKindNamed(first))
        onNote(*what, std::string(t.Cell(r, 1)), std::string(t.Cell(r, 2)));
      break;
    case FixtureTab::Changes:
      // The item changed; the board's offset is none.
      if (const std::optional<FindKind> what = FindKindNamed(t.Cell(r, 1)))
        onNote(*what, std::string(t.Cell(r, 2)), std::string(t.Cell(r, 3)));
      break;
  }
}

void TFrm_Fixture::CopySelection() {
  QTableView* view = Tables[static_cast<std::size_t>(TabOnView())];
  std::vector<int> rows;
  for (const QModelIndex& i : view->selectionModel()->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  const FixtureTable& t = lists_.Table(TabOnView());
  std::vector<std::uint32_t> picked;
  // TableText takes table rows, so the sorted view rows are mapped through shown(). With nothing
  // selected the clipboard keeps its content; the cursor's row does not stand in here.
  for (int r : rows) picked.push_back(t.shown()[static_cast<std::size_t>(r)]);
  if (picked.empty()) return;
  QApplication::clipboard()->setText(Latin1(TableText(t, picked)));
}

bool TFrm_Fixture::eventFilter(QObject* watched, QEvent* event) {
  const bool table = std::find(Tables.begin(), Tables.end(), watched) != Tables.end();
  // Home and End move in the list and the box, also where the main window's commands would
  // take them (the window docked in it, or floating beside it).
  if (event->type() == QEvent::ShortcutOverride && (table || watched == Filter)) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) &&
        !(key->modifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier))) {
      event->accept();
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress && table) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      PickSelected();
      return true;
    }
  }
  return FormWindow::eventFilter(watched, event);
}

void TFrm_Fixture::showEvent(QShowEvent* e) {
  FormWindow::showEvent(e);
  ShowModels();
}

void TFrm_Fixture::hideEvent(QHideEvent* e) {
  FormWindow::hideEvent(e);
  ShowModels();
}

void TFrm_Fixture::ShowModels() {
  for (FixtureModel* m : models_) m->SetOnScreen(isVisible());
  // The columns as wide as the rows now on view.
  if (isVisible()) Shown();
}

void TFrm_Fixture::keyPressEvent(QKeyEvent* e) {
  // Docked, the window is its dock: Escape closes that.
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    if (auto* dock = qobject_cast<QDockWidget*>(parentWidget())) {
      dock->close();
      return;
    }
  }
  FormWindow::keyPressEvent(e);
  // The keys the window has no use for stay with it: docked, they would reach the main window's
  // view keys from a list the user is typing in.
  e->accept();
}

}  // namespace zelmora
