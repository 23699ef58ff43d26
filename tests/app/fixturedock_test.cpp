// The Fixture window at the desk: docked in the band beside the pictures where the window has
// one, else a tool window beside the main window, never over the pictures; docked and undocked
// by the user; its lists' columns, sorting by script, the keys it keeps and the state it reports.

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/scriptrunner.h"
#include "app/tfrm_main.h"
#include "windows/tform8.h"
#include "windows/tfrm_fixture.h"
#include "windows/timage.h"

using namespace zelmora;

namespace {

const std::string kBoard = std::string(ZELMORA_TEST_DATA) + "/search_fixture/board.brd";
const std::string kExample = std::string(ZELMORA_EXAMPLES) + "/fixture-demo/demo.brd";

struct Session {
  explicit Session(QSize screen) : w(screen) {
    w.show();
    QCoreApplication::processEvents();
    runner = std::make_unique<ScriptRunner>(
        w, [this](std::string_view line) { output.emplace_back(line); },
        [this](std::string_view line) { complaints.emplace_back(line); });
  }
  int Run(const std::string& script) {
    const int status = runner->Run(script);
    QCoreApplication::processEvents();
    return status;
  }
  QJsonObject State() {
    output.clear();
    Run("state\n");
    return QJsonDocument::fromJson(QByteArray::fromStdString(output.back().substr(6))).object();
  }
  // The pictures' rectangle on the screen.
  QRect Pictures() const { return QRect(w.Image2->mapToGlobal(QPoint()), w.Image2->size()); }

  TFrm_Main w;
  std::vector<std::string> output, complaints;
  std::unique_ptr<ScriptRunner> runner;
};

QRect Place(const QJsonObject& state) {
  const QJsonObject f = state["windows"].toObject()["Frm_Fixture"].toObject();
  return QRect(f["x"].toInt(), f["y"].toInt(), f["width"].toInt(), f["height"].toInt());
}

bool Docked(const QJsonObject& state) {
  return state["windows"].toObject()["Frm_Fixture"].toObject()["docked"].toBool();
}

QStringList Column(QTableView* view, int column) {
  QStringList out;
  for (int r = 0; r < view->model()->rowCount(); ++r)
    out << view->model()->index(r, column).data().toString();
  return out;
}

}  // namespace

class FixtureDockTest : public QObject {
  Q_OBJECT
 private slots:
  void opensBesideThePictures_data();
  void opensBesideThePictures();
  void theUserDocksAndUndocks();
  void aNarrowedWindowFloatsIt();
  void namesTakeTheSpareWidthAndShowWhole();
  void columnsFitTheirRowsWhenShown();
  void theTabBarStaysOnEveryTab();
  void sortAsAHeaderClick_data();
  void sortAsAHeaderClick();
  void keysStayInTheLists_data();
  void keysStayInTheLists();
  void escapeClosesIt();
};

void FixtureDockTest::opensBesideThePictures_data() {
  QTest::addColumn<QSize>("screen");
  QTest::addColumn<bool>("docked");
  QTest::newRow("1920x1080") << QSize(1920, 1080) << true;
  QTest::newRow("2560x1080") << QSize(2560, 1080) << true;
  QTest::newRow("1366x768") << QSize(1366, 768) << true;
  QTest::newRow("3840x2160") << QSize(3840, 2160) << true;
  QTest::newRow("1280x1024") << QSize(1280, 1024) << false;
  QTest::newRow("800x600") << QSize(800, 600) << false;
}

// Docked in the band, filling its height, where the band is 320 pixels or more; else floating.
// Either way the state says where, before it is shown as after, and never over the pictures
// where the screen has room beside them.
void FixtureDockTest::opensBesideThePictures() {
  QFETCH(QSize, screen);
  QFETCH(bool, docked);
  Session s(screen);
  QCOMPARE(s.Run("open " + kExample + "\n"), 0);
  const QRect before = Place(s.State());
  QCOMPARE(s.Run("menu fixture1\n"), 0);
  const QJsonObject state = s.State();
  QCOMPARE(Docked(state), docked);
  QVERIFY(state["windows"].toObject()["Frm_Fixture"].toObject()["visible"].toBool());
  const QRect place = Place(state);
  QCOMPARE(place, before);
  QCOMPARE(place, s.w.FixtureGeometry());
  QCOMPARE(state["fixture"].toObject()["count"].toString(), QString("47 of 47 nails"));
  if (docked) {
    QVERIFY(s.w.FixtureDock->parentWidget() == &s.w && !s.w.FixtureDock->isWindow());
    QVERIFY(!place.intersects(s.Pictures()));
    QVERIFY(place.width() >= TFrm_Main::kFixtureBand - 10);
    // The band's right edge is the window's; its height is the client area's.
    QCOMPARE(place.right(), s.w.mapToGlobal(QPoint(s.w.width() - 1, 0)).x());
    QCOMPARE(place.height(), s.w.centralWidget()->height());
    // The pictures stand where they stood: the client area still holds them whole.
    QVERIFY(s.w.centralWidget()->rect().contains(s.w.Image2->geometry()));
  } else {
    QVERIFY(s.w.FixtureDock->isWindow());
    QCOMPARE(s.w.FixtureDock->windowType(), Qt::Tool);
    // No room beside the main window that fills the screen: at the screen's right edge.
    QCOMPARE(place.right(), screen.width() - 1);
  }
}

// The float button and docking it again; each place is kept while the program runs.
void FixtureDockTest::theUserDocksAndUndocks() {
  Session s(QSize(1920, 1080));
  QCOMPARE(s.Run("open " + kBoard + "\nmenu fixture1\n"), 0);
  QVERIFY(s.w.FixtureDocked());
  s.w.FixtureDock->setFloating(true);  // as its float button does
  QCoreApplication::processEvents();
  s.w.FixtureDock->move(200, 150);
  s.w.FixtureDock->resize(500, 400);
  QCoreApplication::processEvents();
  QVERIFY(!Docked(s.State()));
  // Closed and opened again, and after a resize of the main window: where the user left it.
  QCOMPARE(s.Run("key \\x1b\n"), 0);
  s.w.FixtureDock->close();
  QCOMPARE(s.Run("resize 1900 1000\nmenu fixture1\n"), 0);
  QCOMPARE(Place(s.State()), QRect(200, 150, 500, 400));
  QVERIFY(!Docked(s.State()));
  // Docked again by the user: docked from then on.
  s.w.FixtureDock->setFloating(false);
  QCoreApplication::processEvents();
  QVERIFY(Docked(s.State()));
  s.w.FixtureDock->close();
  QCOMPARE(s.Run("menu fixture1\n"), 0);
  QVERIFY(Docked(s.State()));
  QVERIFY(!Place(s.State()).intersects(s.Pictures()));
}

// A window made too narrow for the band floats the docked window beside it, off the pictures;
// wide again, it docks again.
void FixtureDockTest::aNarrowedWindowFloatsIt() {
  Session s(QSize(1920, 1080));
  QCOMPARE(s.Run("open " + kBoard + "\nmenu fixture1\nresize 1000 750\n"), 0);
  QJsonObject state = s.State();
  QVERIFY(!Docked(state));
  const QRect main = s.w.frameGeometry();
  QCOMPARE(Place(state).left(), main.right() + 1);
  QVERIFY(!Place(state).intersects(main));
  QCOMPARE(s.Run("resize 1920 1080\n"), 0);
  state = s.State();
  QVERIFY(Docked(state));
  QVERIFY(!Place(state).intersects(s.Pictures()));
}

// The nets and labels take the width the other columns leave, and show whole as tool tips.
void FixtureDockTest::namesTakeTheSpareWidthAndShowWhole() {
  Session s(QSize(1920, 1080));
  QCOMPARE(s.Run("open " + kBoard + "\nmenu fixture1\n"), 0);
  QTableView* nails = s.w.Frm_Fixture->Tables[0];
  QHeaderView* header = nails->horizontalHeader();
  int others = 0;
  for (const int c : {0, 1, 2, 3, 6}) others = std::max(others, header->sectionSize(c));
  QVERIFY(header->sectionSize(4) > others);
  QVERIFY(header->sectionSize(5) > others);
  QCOMPARE(header->sectionResizeMode(4), QHeaderView::Stretch);
  QCOMPARE(header->sectionResizeMode(5), QHeaderView::Stretch);
  // Row 2 is nail 13, labelled "A LABEL LONGER THAN TWENTY CHARS".
  QCOMPARE(nails->model()->index(1, 5).data(Qt::ToolTipRole).toString(),
           QString("A LABEL LONGER THAN TWENTY CHARS"));
  QCOMPARE(nails->model()->index(1, 4).data(Qt::ToolTipRole).toString(), QString("VCC"));
  QVERIFY(!nails->model()->index(1, 2).data(Qt::ToolTipRole).isValid());
  // Every column lies within the view.
  QVERIFY(header->length() <= nails->viewport()->width());
}

// The other columns are as wide as their texts on view, also where the lists were read before
// the window was first shown (for the names a search box offers).
void FixtureDockTest::columnsFitTheirRowsWhenShown() {
  QTemporaryDir dir;
  const QByteArray board =
      "B\n0 0\n10 0\n10 8\n0 0\n1 1 1 1\n2 2 2 2\n3 3 3 3\n U1.1\n1 1\nGND\nX\n4 4 4 4\n"
      "1234567890123\n-1234.56789 -8765.4321\nGND\nL\n5 5 5 5\n";
  for (const char* name : {"board.brd", "jet.CON"}) {
    QFile f(dir.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(board) == board.size());
  }
  for (const bool named : {false, true}) {
    Session s(QSize(1920, 1080));
    const std::string open = "open " + dir.filePath("board.brd").toStdString() + "\n";
    QCOMPARE(s.Run(open + (named ? "menu Nail\ntype Frm_Nail.Edit1 1\n" : "") + "menu fixture1\n"),
             0);
    QTableView* nails = s.w.Frm_Fixture->Tables[0];
    QCOMPARE(nails->model()->rowCount(), 2);
    for (const auto& [column, text] :
         {std::pair{0, "1234567890123"}, {2, "-1234.56789"}, {3, "-8765.4321"}})
      QVERIFY2(nails->horizontalHeader()->sectionSize(column) >
                   nails->fontMetrics().horizontalAdvance(QString(text)),
               qPrintable(QString("%1, the lists read %2").arg(text, named ? "before" : "then")));
  }
}

void FixtureDockTest::theTabBarStaysOnEveryTab() {
  Session s(QSize(1920, 1080));
  QCOMPARE(s.Run("open " + kBoard + "\nmenu fixture1\n"), 0);
  TFrm_Fixture* f = s.w.Frm_Fixture;
  QTabBar* bar = f->Tabs->tabBar();
  const QPoint at = bar->mapTo(f, QPoint());
  for (const char* tab : {"uncovered", "nets", "parts", "nails", "uncovered"}) {
    QCOMPARE(s.Run(std::string("tab Frm_Fixture ") + tab + "\n"), 0);
    QCOMPARE(bar->mapTo(f, QPoint()), at);
    QCOMPARE(f->Coverage->isVisible(), std::string(tab) == "uncovered");
  }
  // The coverage line lies below the tab bar.
  QVERIFY(f->Coverage->mapTo(f, QPoint()).y() >= at.y() + bar->height());
}

void FixtureDockTest::sortAsAHeaderClick_data() {
  QTest::addColumn<QString>("script");
  QTest::addColumn<int>("column");
  QTest::addColumn<QStringList>("shown");
  QTest::addColumn<int>("indicator");
  QTest::newRow("nail") << "sort nail" << 0 << QStringList{"12", "12", "13", "14"} << 0;
  QTest::newRow("nail desc") << "sort nail desc" << 0 << QStringList{"14", "13", "12", "12"} << 0;
  QTest::newRow("label, case ignored")
      << "sort label" << 5
      << QStringList{"A LABEL LONGER THAN TWENTY CHARS", "BOTTOM ONLY", "J5", "J5 BOTTOM"} << 5;
  QTest::newRow("net pins desc") << "sort net_pins desc" << 6 << QStringList{"3", "3", "3", "1"}
                                 << 6;
  QTest::newRow("parts by side") << "tab Frm_Fixture parts\nsort side desc" << 1
                                 << QStringList{"top", "top", "bottom"} << 1;
}

// `sort` sorts the tab on view as clicks on the header do, its indicator with it.
void FixtureDockTest::sortAsAHeaderClick() {
  QFETCH(QString, script);
  QFETCH(int, column);
  QFETCH(QStringList, shown);
  QFETCH(int, indicator);
  Session s(QSize(800, 600));
  QCOMPARE(s.Run("open " + kBoard + "\nmenu fixture1\n" + script.toStdString() + "\n"), 0);
  TFrm_Fixture* f = s.w.Frm_Fixture;
  QTableView* view = f->Tables[static_cast<std::size_t>(f->TabOnView())];
  QCOMPARE(Column(view, column), shown);
  QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), indicator);
  QCOMPARE(view->horizontalHeader()->sortIndicatorOrder(),
           script.endsWith("desc") ? Qt::DescendingOrder : Qt::AscendingOrder);
  QCOMPARE(s.complaints, std::vector<std::string>());
  // A column the tab on view lacks: said, and nothing changes.
  QCOMPARE(s.Run("sort bottom_pins\n"), 0);
  QCOMPARE(s.complaints,
           std::vector<std::string>{"line 1: the tab on view has no column bottom_pins"});
  QCOMPARE(Column(view, column), shown);
}

void FixtureDockTest::keysStayInTheLists_data() {
  QTest::addColumn<QSize>("screen");
  QTest::addColumn<bool>("docked");
  QTest::newRow("docked") << QSize(1920, 1080) << true;
  QTest::newRow("floating") << QSize(800, 600) << false;
}

// Docked in the main window or floating beside it, the lists keep the keys typed in them: Home
// goes to the row's first cell rather than to the whole board, the digits search the list rather
// than pan, Ctrl+C copies the rows, and no shortcut of the main window answers them too. A press
// on a picture gives the keys back to the view.
void FixtureDockTest::keysStayInTheLists() {
  QFETCH(QSize, screen);
  QFETCH(bool, docked);
  QTest::failOnWarning(QRegularExpression("Ambiguous shortcut"));
  Session s(screen);
  QCOMPARE(s.Run("open " + kBoard + "\nmenu fixture1\nkey +\n"), 0);
  QCOMPARE(s.w.FixtureDocked(), docked);
  QTableView* nails = s.w.Frm_Fixture->Tables[0];
  QWidget* window = nails->window();
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window));
  nails->setFocus();
  nails->setCurrentIndex(nails->model()->index(2, 3));
  const QJsonObject before = s.State();
  QTest::keyClick(nails, Qt::Key_Home);
  QCOMPARE(nails->currentIndex(), nails->model()->index(2, 0));
  QTest::keyClick(nails, Qt::Key_4);
  QTest::keyClick(nails, Qt::Key_Plus);
  // Nor do keys that a control of the window leaves unused pass on to the view.
  QTabBar* tabs = s.w.Frm_Fixture->Tabs->tabBar();
  tabs->setFocus();
  QTest::keyClick(tabs, Qt::Key_4);
  QTest::keyClick(s.w.Frm_Fixture->Copy, Qt::Key_Plus);
  const QJsonObject after = s.State();
  for (const char* value : {"Scale", "TopOffsetX", "ZoomLevel"})
    QCOMPARE(after[value], before[value]);
  nails->selectRow(1);
  QApplication::clipboard()->clear();
  QTest::keyClick(nails, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(),
           QString("13\ttop\t8\t8\tVCC\tA LABEL LONGER THAN TWENTY CHARS\t1\n"));
  // The view's keys shown in the menus are the box's letters in the filter.
  QTest::keyClicks(s.w.Frm_Fixture->Filter, "v0 ");
  QCOMPARE(s.w.Frm_Fixture->Filter->text(), QString("v0 "));
  QVERIFY(!s.w.Form8->isVisible());
  QVERIFY(!s.w.Image1->isHidden());
  s.w.Frm_Fixture->Filter->clear();
  // A click on the picture, then the keys reach the view.
  QTest::mouseClick(s.w.Image1, Qt::RightButton, {}, QPoint(5, 5));
  QTest::keyClick(&s.w, Qt::Key_4);
  QCOMPARE(s.State()["TopOffsetX"].toInt(), before["HomeTopOffsetX"].toInt() + 80);
  QTest::keyClick(&s.w, Qt::Key_Home);
  QCOMPARE(s.State()["ZoomLevel"].toInt(), 0);
}

void FixtureDockTest::escapeClosesIt() {
  for (const QSize screen : {QSize(1920, 1080), QSize(800, 600)}) {
    Session s(screen);
    QCOMPARE(s.Run("open " + kBoard + "\nmenu fixture1\n"), 0);
    QTableView* nails = s.w.Frm_Fixture->Tables[0];
    nails->setFocus();
    QTest::keyClick(nails, Qt::Key_Escape);
    QVERIFY(!s.w.FixtureDock->isVisible());
    QVERIFY(!s.State()["windows"].toObject()["Frm_Fixture"].toObject()["visible"].toBool());
    QCOMPARE(s.Run("menu fixture1\n"), 0);
    QVERIFY(s.w.Frm_Fixture->isVisible());
  }
}

QTEST_MAIN(FixtureDockTest)
#include "fixturedock_test.moc"
