#include "windows/namecompleter.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringListModel>
#include <algorithm>

#include "windows/formwindow.h"

namespace zelmora {

NameCompleter::NameCompleter(QLineEdit* edit, Match match)
    : QObject(edit), edit_(edit), match_(std::move(match)) {
  model_ = new QStringListModel(this);
  completer_ = new QCompleter(model_, this);
  // The names are chosen here, by the board's rules; the completer only shows them.
  completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  completer_->setMaxVisibleItems(10);
  completer_->popup()->setTextElideMode(Qt::ElideNone);
  completer_->setWidget(edit);
  connect(completer_, qOverload<const QString&>(&QCompleter::activated), edit,
          [edit](const QString& name) { edit->setText(name); });
  connect(edit, &QLineEdit::textEdited, this, [this] { Offer(); });
  // Installed after the completer's own filter, so this one sees the list's keys first.
  completer_->popup()->installEventFilter(this);
  // A dialog that hides takes its list with it.
  edit->window()->installEventFilter(this);
}

void NameCompleter::Offer() {
  const std::string typed = EditBytes(edit_);
  QStringList names;
  if (!typed.empty())
    for (const std::string& n : match_(typed))
      names << QString::fromLatin1(n.data(), qsizetype(n.size()));
  model_->setStringList(names);
  if (names.isEmpty()) {
    completer_->popup()->hide();
    return;
  }
  // As wide as the longest name, so that each shows whole, and never narrower than the box.
  QAbstractItemView* list = completer_->popup();
  int widest = 0;
  for (const QString& n : names)
    widest = std::max(widest, list->fontMetrics().horizontalAdvance(n));
  const int width = widest + 2 * list->frameWidth() +
                    list->verticalScrollBar()->sizeHint().width() +
                    list->fontMetrics().averageCharWidth() * 2;
  completer_->complete(QRect(0, 0, std::max(width, edit_->width()), edit_->height()));
}

bool NameCompleter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_->window()) {
    if (event->type() == QEvent::Hide) completer_->popup()->hide();
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  QAbstractItemView* list = completer_->popup();
  // Only a name the user went to in the list is taken.
  const QModelIndexList chosen = list->selectionModel()->selectedIndexes();
  if (!chosen.isEmpty()) edit_->setText(chosen.front().data().toString());
  list->hide();
  // The box's handlers see the Enter as if the list had not been open.
  QKeyEvent again(key->type(), key->key(), key->modifiers(), key->text());
  QCoreApplication::sendEvent(edit_, &again);
  return true;
}

}  // namespace zelmora
