// Find in the whole program: a pick runs the item's own search exactly as its dialog typed by
// hand, the box's keys, its live marks on the side shown, Zoom to found and Net lines from the
// menu, and the box leaving the window's layout and the view's keys as they were.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "app/findcontrol.h"
#include "app/tfrm_main.h"
#include "support/scriptsession.h"
#include "windows/findbox.h"
#include "windows/tform8.h"
#include "windows/timage.h"

using namespace zelmora;

namespace {

const std::string kExample = std::string(ZELMORA_EXAMPLES) + "/fixture-demo/demo.brd";

using Session = test::ScriptSession;

QJsonObject StateOf(Session& s) {
  s.output.clear();
  if (s.Run("state\n") != 0 || s.output.size() != 1) return {};
  return QJsonDocument::fromJson(QByteArray::fromStdString(s.output[0].substr(6))).object();
}

// The pictures as the windows show them.
std::vector<QImage> Shown(TFrm_Main& w) {
  return {w.Image1->bitmap(), w.Image2->bitmap(), w.Image3->bitmap(), w.Form8->Image1->bitmap(),
          w.Form8->Image2->bitmap()};
}

QStringList Listed(const QJsonObject& state) {
  QStringList out;
  for (const auto& v : state["find"].toObject()["listed"].toArray()) out << v.toString();
  return out;
}

}  // namespace

class FindTest : public QObject {
  Q_OBJECT
 private slots:
  void pickRunsTheItemsSearchAsItsDialog_data();
  void pickRunsTheItemsSearchAsItsDialog();
  void theBoxsKeys();
  void liveMarksOnTheSideShown();
  void zoomToFoundAndNetLinesFromTheMenu();
  void theMenuBarKeepsItsHeight();
  void aNewBoardFindsNothingOfTheLast();
};

void FindTest::pickRunsTheItemsSearchAsItsDialog_data() {
  QTest::addColumn<QString>("find");    // what is typed into the box
  QTest::addColumn<int>("pick");        // the item picked, from 1
  QTest::addColumn<QString>("item");    // as the list names it
  QTest::addColumn<QString>("dialog");  // the same search typed into its dialog by hand
  QTest::newRow("nail") << "12" << 1 << "nail top 12"
                        << "key n\ntype Frm_Nail.Edit1 12\\r\n";
  QTest::newRow("pin") << "u1.5" << 1 << "pin top U1.5"
                       << "key c\ntype Frm_Comp.Edit1 U1.5\\r\n";
  QTest::newRow("part") << "U1" << 1 << "part top U1"
                        << "key p\ntype Frm_Parts.Edit1 U1\\r\n";
  QTest::newRow("net") << "gnd" << 1 << "net both GND"
                       << "menu Nets\ntype frm_Net.Edit1 GND\\r\n";
  QTest::newRow("an item not listed first") << "C1" << 3 << "pin top C1.2"
                                            << "key c\ntype Frm_Comp.Edit1 C1.2\\r\n";
  QTest::newRow("a pin of both sides") << "J2.1" << 2 << "pin bottom J2.1"
                                       << "key c\ntype Frm_Comp.Edit1 J2.1\\r\n";
  QTest::newRow("a suggestion") << "U1.99" << 1 << "pin top U1.9"
                                << "key c\ntype Frm_Comp.Edit1 U1.9\\r\n";
}

// The state, the status lines, the pictures and the magnifier come out alike.
void FindTest::pickRunsTheItemsSearchAsItsDialog() {
  QFETCH(QString, find);
  QFETCH(int, pick);
  QFETCH(QString, item);
  QFETCH(QString, dialog);
  // Zoomed in first: the searches that keep the view keep it alike.
  const std::string open = "open " + kExample + "\nkey +\n";
  Session picked;
  QCOMPARE(picked.Run(open + "find " + find.toStdString() + "\n"), 0);
  const QJsonObject found = StateOf(picked);
  QStringList items = Listed(found);
  if (items.isEmpty())
    for (const auto& v : found["find"].toObject()["suggestions"].toArray()) items << v.toString();
  QVERIFY(pick <= items.size());
  QCOMPARE(items[pick - 1], item);
  QCOMPARE(picked.Run("pick find " + std::to_string(pick) + "\n"), 0);

  Session typed;
  QCOMPARE(typed.Run(open + dialog.toStdString()), 0);
  // The box of the pick is empty again, as it never was in the other.
  QCOMPARE(StateOf(picked), StateOf(typed));
  QVERIFY(StateOf(picked)["DisplayMode"].toInt() != 1);
  QVERIFY(Shown(picked.w) == Shown(typed.w));
  QCOMPARE(picked.complaints, typed.complaints);
}

// Ctrl+F gives the box the keyboard; typed text finds live; Down and Enter run the item gone to;
// Escape empties the box; and the keys typed on the window afterwards are the view's again.
void FindTest::theBoxsKeys() {
  Session s;
  QCOMPARE(s.Run("open " + kExample + "\n"), 0);
  s.w.activateWindow();
  FindBox& box = *s.w.find().box;
  QLineEdit& edit = *box.Box;
  // Shown and active, the window gives its keys to the view, not to the box.
  QVERIFY(!edit.hasFocus());
  QTest::keyClick(&s.w, Qt::Key_F, Qt::ControlModifier);
  QVERIFY(edit.hasFocus());
  QTest::keyClicks(&edit, "J1.1");
  QVERIFY(box.ListShown());
  QCOMPARE(box.Count->text(), QString("4 found"));
  QCOMPARE(box.Rows->topLevelItemCount(), 4);
  QCOMPARE(box.Rows->topLevelItem(1)->text(0) + " " + box.Rows->topLevelItem(1)->text(2),
           QString("J1.1 bottom"));
  // Home stays in the box, where "Whole board" would take it.
  const int scale = s.w.viewer().vs.Scale;
  QTest::keyClick(&edit, Qt::Key_Home);
  QCOMPARE(edit.cursorPosition(), 0);
  QTest::keyClick(&edit, Qt::Key_End);
  QCOMPARE(s.w.viewer().vs.Scale, scale);
  // The second item: the pin on the bottom side, its search runs and the box empties.
  QTest::keyClick(&edit, Qt::Key_Down);
  QTest::keyClick(&edit, Qt::Key_Down);
  QTest::keyClick(&edit, Qt::Key_Return);
  QCOMPARE(s.w.viewer().texts.pin, std::string("J1.1"));
  QCOMPARE(s.w.viewer().DisplayMode, DisplayMode::PinOverlay);
  QVERIFY(!s.w.viewer().Image1Visible);  // the pin is on the bottom too: that side is shown
  QVERIFY(edit.text().isEmpty());
  QVERIFY(!box.ListShown());
  QVERIFY(!edit.hasFocus());
  // Enter with no item gone to takes the first; Escape empties the box and nothing is run.
  QTest::keyClick(&s.w, Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(&edit, "tp2");
  QTest::keyClick(&edit, Qt::Key_Return);
  QCOMPARE(s.w.viewer().texts.parts[0], std::string("TP2"));
  QTest::keyClick(&s.w, Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(&edit, "U4");
  QTest::keyClick(&edit, Qt::Key_Escape);
  QVERIFY(edit.text().isEmpty());
  QCOMPARE(s.w.viewer().texts.parts[0], std::string("TP2"));
  // The view's keys: a zoom step.
  QTest::keyClick(&s.w, Qt::Key_Plus);
  QCOMPARE(s.w.viewer().vs.Scale, scale + 40);
  // Nothing found: the nearest names; Enter runs none of them, a click on one does.
  QTest::keyClick(&s.w, Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(&edit, "TP22");
  QCOMPARE(box.Count->text(), QString("No match"));
  // One edit away, then two, kinds in order: the part TP2, the nail 22, the pin TP2.1, ...
  QCOMPARE(box.Rows->topLevelItem(0)->text(0), QString("TP2"));
  QCOMPARE(box.Rows->topLevelItem(1)->text(0), QString("22"));
  QCOMPARE(box.Rows->topLevelItem(2)->text(0), QString("TP2.1"));
  QTest::keyClick(&edit, Qt::Key_Return);
  QCOMPARE(s.w.viewer().texts.parts[0], std::string("TP2"));
  QCOMPARE(edit.text(), QString("TP22"));
  const QRect row = box.Rows->visualItemRect(box.Rows->topLevelItem(2));
  QTest::mouseClick(box.Rows->viewport(), Qt::LeftButton, {}, row.center());
  QVERIFY(edit.text().isEmpty());
  QCOMPARE(s.w.viewer().texts.pin, std::string("TP2.1"));
}

// The marks of what the box finds, in aqua on the side shown, drawn over everything after each
// redraw; gone with the text.
void FindTest::liveMarksOnTheSideShown() {
  Session s;
  QCOMPARE(s.Run("open " + kExample + "\ntrace on\nfind TP\n"), 0);
  const auto aqua = [&](const char* picture) {
    int n = 0;
    for (const std::string& l : s.output)
      if (l.rfind(std::string(picture) + " ellipse", 0) == 0 &&
          l.find("#00ffff 1 #00ffff") != std::string::npos)
        ++n;
    return n;
  };
  // TP1, TP2 (parts, framed) and their pins on the top side: 2 dots.
  QCOMPARE(aqua("Image1"), 2);
  QCOMPARE(aqua("Image2"), 0);
  QCOMPARE(StateOf(s)["find"].toObject()["count"].toString(), QString("16 found"));
  // Drawn again over each redraw, after the marks of the search on view.
  s.output.clear();
  QCOMPARE(s.Run("key +\n"), 0);
  QCOMPARE(aqua("Image1"), 2);
  QVERIFY(s.output.back().find("#00ffff") != std::string::npos);
  // The bottom side shows its own: TP3 to TP8.
  s.output.clear();
  QCOMPARE(s.Run("key 0\n"), 0);
  QCOMPARE(aqua("Image2"), 6);
  // A redraw that does not change the picture on view draws nothing over it.
  s.output.clear();
  QCOMPARE(s.Run("move 10 10\n"), 0);
  QVERIFY(s.output.empty());
  s.output.clear();
  QCOMPARE(s.Run("find\nkey 0\n"), 0);
  QCOMPARE(aqua("Image1") + aqua("Image2"), 0);
  // Escape in the box: the view drawn again without them.
  QCOMPARE(s.Run("find TP\n"), 0);
  s.output.clear();
  QTest::keyClick(s.w.find().box->Box, Qt::Key_Escape);
  QVERIFY(!s.output.empty());
  QCOMPARE(aqua("Image1"), 0);
}

void FindTest::zoomToFoundAndNetLinesFromTheMenu() {
  Session s;
  s.w.show();
  QCOMPARE(s.Run("open " + kExample + "\nedit frm_Net.Edit1 /MCU/OSC_IN\nclick frm_Net.ok\n"), 0);
  QCOMPARE(s.Run("menu zoomfound1\n"), 0);
  // U1.5, Y1.1 and C5.1 span 1.2189 board units in height: 470 pixels of it.
  QCOMPARE(s.w.viewer().vs.Scale, 385);
  s.output.clear();
  QCOMPARE(s.Run("trace on\n"), 0);
  QAction* lines = s.w.find().netlines1;
  QVERIFY(lines->isCheckable());
  QVERIFY(!lines->isChecked());  // off at start
  lines->trigger();
  int yellow = 0;
  for (const std::string& l : s.output)
    if (l.rfind("Image1 lineto", 0) == 0 && l.find(" #ffff00 1") != std::string::npos) ++yellow;
  QCOMPARE(yellow, 2);  // three pins, two lines
  s.output.clear();
  lines->trigger();
  for (const std::string& l : s.output)
    QVERIFY2(l.find("lineto") == std::string::npos || l.find("#ffff00") == std::string::npos,
             l.c_str());
}

// The box and its mode stand in the menu bar's corner within the bar's own height.
void FindTest::theMenuBarKeepsItsHeight() {
  Session s;
  QMenuBar plain;
  for (QAction* a : s.w.MainMenu1->actions()) plain.addAction(a->text());
  QCOMPARE(s.w.MainMenu1->sizeHint().height(), plain.sizeHint().height());
  QCOMPARE(s.w.MainMenu1->cornerWidget(Qt::TopRightCorner), s.w.find().box);
  // Listed in the View menu with their keys.
  QCOMPARE(s.w.find().find1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
  QCOMPARE(s.w.find().find1->parent(), s.w.View1);
  QCOMPARE(s.w.find().zoomfound1->text(), QString("Zoom to found"));
  QCOMPARE(s.w.find().netlines1->text(), QString("Net lines"));
}

void FindTest::aNewBoardFindsNothingOfTheLast() {
  Session s;
  QCOMPARE(s.Run("open " + kExample + "\nfind GND\n"), 0);
  QCOMPARE(Listed(StateOf(s)), QStringList{"net both GND"});
  QCOMPARE(s.Run("open " + kExample + "\n"), 0);
  QCOMPARE(StateOf(s)["find"].toObject()["text"].toString(), QString());
  QCOMPARE(s.Run("find GND\nmenu close1\n"), 0);
  QCOMPARE(StateOf(s)["find"].toObject()["count"].toString(), QString());
  // With no board shown there is nothing to find.
  QCOMPARE(s.Run("find GND\n"), 0);
  QCOMPARE(StateOf(s)["find"].toObject()["count"].toString(), QString("No match"));
}

QTEST_MAIN(FindTest)
#include "find_test.moc"
