#pragma once

#include <QDialog>
#include <QWidget>

#include "print/boardpages.h"

class QRadioButton;

namespace zelmora {

// What the pages of the board show: the side on screen or both sides, at true scale or fitted
// to the page. A tab of the print dialog, and the whole of the dialog "Export PDF..." asks.
class PageOptions : public QWidget {
  Q_OBJECT
 public:
  explicit PageOptions(QWidget* parent = nullptr);
  PageRequest Request() const;

  QRadioButton* onScreen;
  QRadioButton* bothSides;
  QRadioButton* trueScale;
  QRadioButton* fitted;
};

class PageOptionsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit PageOptionsDialog(QWidget* parent = nullptr);
  PageOptions* options;
};

}  // namespace zelmora
