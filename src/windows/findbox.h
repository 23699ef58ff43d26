#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace zelmora {

// The Find box in the menu bar's corner, its mode beside it, and the list of what it found,
// which drops down from it over the window (a child of `listParent`, so that it is part of the
// window's pictures and takes no grab of the keyboard). The box takes the keyboard only when
// clicked or called for (Ctrl+F): the view's keys stay the view's.
class FindBox : public QWidget {
  Q_OBJECT
 public:
  FindBox(QWidget* parent, QWidget* listParent);

  QLineEdit* Box;
  QComboBox* Mode;
  QFrame* List;
  QLabel* Count;
  QTreeWidget* Rows;

  // The user changed the text or the mode.
  std::function<void()> onChanged;
  // A row was chosen: clicked, or Enter on the row gone to (the first where none was).
  std::function<void(int row)> onPick;
  std::function<void()> onEscape;

  // The count line and the rows (each its name, kind and side) in the list, shown where `open`.
  void ShowList(const QString& count, const std::vector<std::array<QString, 3>>& rows, bool open);
  void HideList();
  bool ListShown() const;
  // The box with the keyboard, its text selected.
  void TakeKeys();
  // The box and its mode no higher than `height` pixels.
  void FitHeight(int height);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlaceList();
  QWidget* listParent_;
};

}  // namespace zelmora
