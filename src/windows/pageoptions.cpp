/*
 * Builds the widget that asks which sides of the board the pages show and at what scale, and a
 * dialog that puts it over OK and Cancel. Each question is a box of two radio buttons whose
 * pointers land in public members, and the answer is read from those buttons when asked for. The
 * dialog only ends accepted or rejected; the answer itself is read through its options.
 */
#include "windows/pageoptions.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zelmora {

namespace {

// A box of two choices, the first one taken.
QGroupBox* Choice(QWidget* parent, const QString& title, QRadioButton*& first,
                  const char* firstName, const QString& firstText, QRadioButton*& second,
                  const char* secondName, const QString& secondText) {
  // Both buttons get this box as their parent, and Qt keeps radio buttons under one parent
  // exclusive, so the sides and the scale are chosen independently.
  auto* box = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(box);
  first = new QRadioButton(firstText, box);
  first->setObjectName(QString::fromLatin1(firstName));
  second = new QRadioButton(secondText, box);
  second->setObjectName(QString::fromLatin1(secondName));
  layout->addWidget(first);
  layout->addWidget(second);
  first->setChecked(true);
  return box;
}

}  // namespace

PageOptions::PageOptions(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PageOptions"));
  setWindowTitle(QStringLiteral("Board"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Choice(this, QStringLiteral("Sides"), bothSides, "bothSides",
                           QStringLiteral("Both sides, one after the other"), onScreen, "onScreen",
                           QStringLiteral("The side on screen")));
  layout->addWidget(Choice(this, QStringLiteral("Scale"), trueScale, "trueScale",
                           QStringLiteral("True scale (1:1), on as many pages as it takes"), fitted,
                           "fitted", QStringLiteral("Fitted to the page")));
  layout->addStretch();
}

// A page left untouched gives {PageSides::Both, false}, since Choice checks bothSides and
// trueScale.
PageRequest PageOptions::Request() const {
  return {onScreen->isChecked() ? PageSides::OnScreen : PageSides::Both, fitted->isChecked()};
}

PageOptionsDialog::PageOptionsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PageOptionsDialog"));
  setWindowTitle(QStringLiteral("Export PDF"));
  auto* layout = new QVBoxLayout(this);
  options = new PageOptions(this);
  layout->addWidget(options);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

}  // namespace zelmora
