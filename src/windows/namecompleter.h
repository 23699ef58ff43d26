#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QCompleter;
class QLineEdit;
class QStringListModel;

namespace zelmora {

// Offers the board's names under an edit box as the user types (the names come from `match`,
// already chosen and bounded); choosing one puts it in the box. Enter reaches the box's own key
// handler whether or not the list is open, so that it runs the search exactly as without the
// list, with a name chosen in the list taken first.
class NameCompleter : public QObject {
  Q_OBJECT
 public:
  using Match = std::function<std::vector<std::string>(std::string_view typed)>;
  NameCompleter(QLineEdit* edit, Match match);
  QCompleter* completer() const { return completer_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Offer();
  QLineEdit* edit_;
  Match match_;
  QStringListModel* model_;
  QCompleter* completer_;
};

}  // namespace zelmora
