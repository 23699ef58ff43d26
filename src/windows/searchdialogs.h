#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <optional>
#include <string>

#include "windows/formwindow.h"

namespace zelmora {

// A search dialog, all the main window knows of one. The viewer holds the texts of its boxes:
// before every handler the dialog hands them over, after it shows them again. Opening the
// dialog starts it from empty boxes unless it keeps its texts between openings; OK runs the
// search and hides the dialog once the search ran to its end.
class SearchDialog : public FormWindow {
  Q_OBJECT
 public:
  void okClick();

  virtual void ReadTexts(SearchTexts& texts) const = 0;
  virtual void ShowTexts(const SearchTexts& texts) = 0;
  // The viewer's texts of this dialog as opening it leaves them.
  virtual void OpeningTexts(SearchTexts& texts) const = 0;

 protected:
  SearchDialog(WindowHost& host, QWidget* parent, const char* name, const QString& caption,
               QSize size, Placement placement, void (*search)(Viewer&));

 private:
  void (*search_)(Viewer&);
};

// The nail and part dialogs: a panel of three captioned boxes over OK and Cancel. They differ
// only in the values of Layout.
class ThreeBoxSearchDialog : public SearchDialog {
  Q_OBJECT
 public:
  void Edit1KeyPress(char key);
  void Edit2KeyPress(char key);
  void Edit3KeyPress(char key);

  void ReadTexts(SearchTexts& texts) const override;
  void ShowTexts(const SearchTexts& texts) override;
  void OpeningTexts(SearchTexts& texts) const override;
  // Empties the boxes themselves.
  void Clear();

  TPanel* Panel1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QPushButton* ok;

 protected:
  struct Layout {
    const char* name;
    QString caption;
    QString panelCaption;
    QString slotWord;  // the labels read "<slotWord>(1)".."<slotWord>(3)"
    int labelWidth;
    // Each dialog names and places its Cancel button differently; it connects the button itself.
    const char* cancelName;
    int cancelX;
    void (*search)(Viewer&);
    std::array<std::string, 3> SearchTexts::*texts;
  };

  ThreeBoxSearchDialog(WindowHost& host, QWidget* parent, const Layout& layout);

  QPushButton* Cancel() const { return cancel_; }

 private:
  QPushButton* cancel_;
  std::array<std::string, 3> SearchTexts::*texts_;
};

// The component pin and net dialogs: one captioned box in a panel over OK and Cancel.
class OneBoxSearchDialog : public SearchDialog {
  Q_OBJECT
 public:
  // The desktop net dialog binds nothing to its Cancel; here it hides that dialog too, as Cancel
  // does in the other search dialogs.
  void Button2Click();
  void Edit1KeyPress(char key);

  void ReadTexts(SearchTexts& texts) const override;
  void ShowTexts(const SearchTexts& texts) override;
  void OpeningTexts(SearchTexts& texts) const override;
  // Empties the boxes themselves.
  void Clear();

  TPanel* Panel1;
  QLabel* Label2;
  QLineEdit* Edit1;
  QPushButton* ok;
  QPushButton* Button2;

 protected:
  struct Layout {
    const char* name;
    QString caption;
    QSize size;
    std::optional<QPoint> fixedAt;  // else centred on the desktop at each showing
    QRect panel;
    QString label;
    int labelX;
    int editX;
    // Only the net dialog's handler swallows the Enter it acts on; the others leave it to the
    // box after clicking OK.
    bool consumesEnter;
    // Only the net dialog shows the text it held when it is opened again.
    bool keepsText;
    void (*search)(Viewer&);
    std::string SearchTexts::*text;
  };

  OneBoxSearchDialog(WindowHost& host, QWidget* parent, const Layout& layout);

 private:
  std::string SearchTexts::*text_;
  bool keepsText_;
};

}  // namespace zelmora
