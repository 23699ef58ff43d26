/*
 * Runs a find box that does no searching itself: typing, mode changes, picks and Escape go out
 * through callbacks, and ShowList takes the results to display. The list belongs to another widget
 * than the box, so PlaceList maps the position across and runs again when that widget resizes. One
 * event filter serves both, watching the box for keys and focus and the list's parent for resizes.
 * The keyboard stays in the box while the rows are stepped through.
 */
#include "windows/findbox.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "windows/formwindow.h"

namespace zelmora {

namespace {
constexpr int kShownRows = 12;  // the list scrolls beyond
constexpr int kLeastListWidth = 320;
}  // namespace

// The box and mode are children of this widget, the list of `listParent`, so each is deleted with
// its own parent. The callbacks start empty and are tested before each call.
FindBox::FindBox(QWidget* parent, QWidget* listParent) : QWidget(parent), listParent_(listParent) {
  setObjectName(QStringLiteral("FindPanel"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 4, 0);
  row->setSpacing(2);
  Box = new QLineEdit(this);
  Box->setObjectName(QStringLiteral("FindText"));
  Box->setPlaceholderText(QStringLiteral("Find (Ctrl+F)"));
  Box->setClearButtonEnabled(true);
  Box->setMaxLength(kMaxEditLength);
  // Never given the keyboard by the window's focus chain: typed keys stay the view's.
  Box->setFocusPolicy(Qt::ClickFocus);
  row->addWidget(Box);
  Mode = new QComboBox(this);
  Mode->setObjectName(QStringLiteral("FindMode"));
  Mode->addItems(
      {QStringLiteral("Substring"), QStringLiteral("Prefix"), QStringLiteral("Whole name")});
  Mode->setFocusPolicy(Qt::NoFocus);
  row->addWidget(Mode);

  List = new QFrame(listParent);
  List->setObjectName(QStringLiteral("FindList"));
  List->setFrameShape(QFrame::Box);
  List->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(List);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(2);
  Count = new QLabel(List);
  Count->setObjectName(QStringLiteral("FindCount"));
  column->addWidget(Count);
  Rows = new QTreeWidget(List);
  Rows->setObjectName(QStringLiteral("FindRows"));
  Rows->setColumnCount(3);
  Rows->setHeaderHidden(true);
  Rows->setRootIsDecorated(false);
  Rows->setUniformRowHeights(true);
  // Clicking a row leaves the keyboard in the box, whose filter moves the current row.
  Rows->setFocusPolicy(Qt::NoFocus);
  Rows->setTextElideMode(Qt::ElideNone);
  column->addWidget(Rows);
  // Without this the list would appear together with its parent when that is first shown.
  List->hide();

  // textEdited is not sent for setText, so filling the box from code starts no search.
  connect(Box, &QLineEdit::textEdited, this, [this] {
    if (onChanged) onChanged();
  });
  // activated reports only the user's choice, not an index set from code.
  connect(Mode, qOverload<int>(&QComboBox::activated), this, [this] {
    if (onChanged) onChanged();
  });
  connect(Rows, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    if (onPick) onPick(Rows->indexOfTopLevelItem(item));
  });
  Box->installEventFilter(this);
  listParent_->installEventFilter(this);
}

// Refills the list even when it is to stay hidden. An empty box hides it whatever `open` says.
void FindBox::ShowList(const QString& count, const std::vector<std::array<QString, 3>>& rows,
                       bool open) {
  Count->setText(count);
  // Painting is held off until the rows and widths are complete.
  Rows->setUpdatesEnabled(false);
  // This deletes the old items and with them the current row, so Enter passes -1 until a row is
  // gone to again.
  Rows->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  for (const std::array<QString, 3>& r : rows)
    items.append(new QTreeWidgetItem(QStringList{r[0], r[1], r[2]}));
  Rows->addTopLevelItems(items);
  // Each column as wide as its texts, with room between them.
  for (int c = 0; c < 3; ++c) {
    Rows->resizeColumnToContents(c);
    Rows->setColumnWidth(c, Rows->columnWidth(c) + 2 * Rows->fontMetrics().averageCharWidth());
  }
  Rows->setUpdatesEnabled(true);
  Rows->setVisible(!rows.empty());
  if (!open || Box->text().isEmpty()) {
    List->hide();
    return;
  }
  // Placed before it is shown, since the width and height depend on the new rows, then raised over
  // its sibling widgets.
  PlaceList();
  List->show();
  List->raise();
}

void FindBox::HideList() {
  List->hide();
}

bool FindBox::ListShown() const {
  return List->isVisible();
}

// Taking the focus also runs the filter's FocusIn case, so a hidden list comes back through
// onChanged if the box holds text.
void FindBox::TakeKeys() {
  Box->setFocus(Qt::ShortcutFocusReason);
  Box->selectAll();
}

// Measured from the size hint and not the present height, so the controls can grow back: with a
// hint of 24, a height of 20 gives 20 and a later 30 gives 24.
void FindBox::FitHeight(int height) {
  for (QWidget* w : {static_cast<QWidget*>(Box), static_cast<QWidget*>(Mode)})
    w->setFixedHeight(std::min(w->sizeHint().height(), height));
}

void FindBox::PlaceList() {
  // Under the box, its right edge with the mode's, as wide as the rows ask.
  int width = 0;
  for (int c = 0; c < 3; ++c) width += Rows->columnWidth(c);
  // The 8 is the layout's left and right margins of 4. Room for the scroll bar is kept whether or
  // not it shows.
  width += 2 * Rows->frameWidth() + 2 * List->frameWidth() + 8 +
           Rows->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  width = std::max({width, kLeastListWidth, this->width()});
  const int rowHeight = Rows->topLevelItemCount() > 0 ? Rows->sizeHintForRow(0) : 0;
  // With 30 rows found 12 are shown, with 5 all 5; with none the height is that of the count line
  // and its surroundings.
  const int shown = std::min(Rows->topLevelItemCount(), kShownRows);
  const int height = Count->sizeHint().height() +
                     (shown ? shown * rowHeight + 2 * Rows->frameWidth() + 2 : 0) +
                     2 * List->frameWidth() + 10;
  const QPoint below = mapTo(listParent_, QPoint(this->width(), this->height()));
  // The parent's width is applied last, so it wins over the least width.
  width = std::min(width, listParent_->width());
  // If the box ends at x 200 and the list is 320 wide, the left edge stops at 0 and the list
  // reaches past the box's right edge.
  List->setGeometry(std::max(0, below.x() - width), below.y(), width, height);
}

// Returning true keeps an event from the watched widget. The parent's events all pass on; below
// that test the watched object is the box.
bool FindBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == listParent_) {
    if (event->type() == QEvent::Resize && List->isVisible()) PlaceList();
    return false;
  }
  switch (event->type()) {
    case QEvent::ShortcutOverride: {
      // The box's own editing keys before the window's commands (Home is "Whole board").
      auto* key = static_cast<QKeyEvent*>(event);
      // Accepting the override makes Qt deliver the key to the box as a key press instead of
      // firing a shortcut. Shift, Ctrl and the keypad are allowed; Alt+Home stays with the window.
      if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) &&
          !(key->modifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier))) {
        event->accept();
        return true;
      }
      return false;
    }
    case QEvent::FocusIn:
      // Coming back to a box with text asks for the results again if the list was hidden
      // meanwhile.
      if (!Box->text().isEmpty() && onChanged && !List->isVisible()) onChanged();
      return false;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      const int rows = Rows->topLevelItemCount();
      // No current row counts as -1, so Down goes to row 0, and so does Up, held at 0. At the last
      // row Down stays put.
      const int current = Rows->currentItem() ? Rows->indexOfTopLevelItem(Rows->currentItem()) : -1;
      switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
          if (rows == 0) return true;
          Rows->setCurrentItem(Rows->topLevelItem(key->key() == Qt::Key_Down
                                                      ? std::min(current + 1, rows - 1)
                                                      : std::max(current - 1, 0)));
          return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
          // The row is passed on as it is, so `onPick` must accept -1.
          if (onPick) onPick(current);
          return true;
        case Qt::Key_Escape:
          if (onEscape) onEscape();
          return true;
        default:
          return false;
      }
    }
    default:
      return false;
  }
}

}  // namespace zelmora
