// The Fixture window in the whole program: picks run the searches as typed, the filter, tabs and
// counts, exports through the save dialog, copying, and the lists following the board's files.

#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "app/opendialog.h"
#include "app/replacefile.h"
#include "app/scriptrunner.h"
#include "app/tfrm_main.h"
#include "support/scriptsession.h"
#include "windows/tfrm_comp.h"
#include "windows/tfrm_fixture.h"
#include "windows/tfrm_nail.h"
#include "windows/tfrm_net.h"
#include "windows/tfrm_parts.h"

using namespace zelmora;

namespace {

const std::string kBoard = std::string(ZELMORA_TEST_DATA) + "/search_fixture/board.brd";

using Session = test::ScriptSession;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

QString Text(const QLabel* l) {
  return l->text();
}

// A copy of the search fixture's pair in `dir`: the board file's path.
QString CopyOfBoard(const QTemporaryDir& dir) {
  const QString board = dir.filePath("board.brd");
  if (!QFile::copy(Q(kBoard), board) ||
      !QFile::copy(Q(std::string(ZELMORA_TEST_DATA) + "/search_fixture/jet.CON"),
                   dir.filePath("jet.CON")))
    qFatal("cannot copy the search fixture");
  return board;
}

// `board` as board.brd in `dir` beside a bottom file without records: the board file's path.
std::string WriteWithEmptyBottom(const QTemporaryDir& dir, const std::string& board) {
  QFile top(dir.filePath("board.brd")), bottom(dir.filePath("jet.CON"));
  const QByteArray empty = "B\n0 0\n10 0\n10 8\n0 0\n1 1 1 1\n2 2 2 2\n3 3 3 3\n4 4 4 4\n5 5 5 5\n";
  if (!top.open(QIODevice::WriteOnly) || !bottom.open(QIODevice::WriteOnly) ||
      top.write(board.data(), qint64(board.size())) != qint64(board.size()) ||
      bottom.write(empty) != empty.size())
    qFatal("cannot write the board");
  return top.fileName().toStdString();
}

std::string ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "(missing)";
  return f.readAll().toStdString();
}

}  // namespace

class FixtureWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void pickGivesTheStateOfTheTypedSearch_data();
  void pickGivesTheStateOfTheTypedSearch();
  void threeSelectedNailsFillTheSlotsInOrder();
  void filterTabsAndCounts();
  void exportWritesOnlyWhereTheDialogSays();
  void exportWantsABoard();
  void exportNeverWritesTheBoard_data();
  void exportNeverWritesTheBoard();
  void saveDialogRefusesTheBoard();
  void copyPutsTheSelectedRowsOnTheClipboard();
  void listsFollowTheFilesAndTheBoardOnScreen();
  void listsFollowEveryReadOfTheFiles_data();
  void listsFollowEveryReadOfTheFiles();
  void aPickOnAVanishedBoardIsOneError();
  void aNameLongerThanASearchBoxIsNotSearched();
  void searchBoxesOfferTheBoardsNames();
  void offeredNamesAreSortedAndWhole();
  void enterThroughTheListRunsTheSearch();
  void atMostFiftyNamesAreOffered();
  void theFirstNamesOfALargeBoardShowThatTheyAreBusy();
};

void FixtureWindowTest::pickGivesTheStateOfTheTypedSearch_data() {
  QTest::addColumn<QString>("picked");
  QTest::addColumn<QString>("typed");
  QTest::newRow("nail") << "tab Frm_Fixture nails\npick 1\n"
                        << "menu Nail\nedit Frm_Nail.Edit1 12\nclick Frm_Nail.ok\n";
  QTest::newRow("bottom nail past the marker")
      << "tab Frm_Fixture nails\npick 4\n"
      << "menu Nail\nedit Frm_Nail.Edit1 14\nclick Frm_Nail.ok\n";
  QTest::newRow("net") << "tab Frm_Fixture nets\npick 2\n"
                       << "menu Nets\nedit frm_Net.Edit1 VCC\nclick frm_Net.ok\n";
  QTest::newRow("net without a nail") << "tab Frm_Fixture uncovered\npick 1\n"
                                      << "menu Nets\nedit frm_Net.Edit1 GND\\s\nclick frm_Net.ok\n";
  QTest::newRow("part") << "tab Frm_Fixture parts\npick 2\n"
                        << "menu parts\nedit Frm_Parts.Edit1 R7\nclick Frm_Parts.ok\n";
  QTest::newRow("filtered and sorted")
      << "tab Frm_Fixture parts\nedit Frm_Fixture.Filter c\npick 1\n"
      << "menu parts\nedit Frm_Parts.Edit1 C3\nclick Frm_Parts.ok\n";
}

// The same search, picked in the window or typed by hand in a session of its own: the same
// state but for the tab and filter the window shows, and the Fixture window stays open.
void FixtureWindowTest::pickGivesTheStateOfTheTypedSearch() {
  QFETCH(QString, picked);
  QFETCH(QString, typed);
  const std::string open = "open " + kBoard + "\nmenu fixture1\n";
  Session a, b;
  QCOMPARE(a.Run(open + picked.toStdString() + "state\n"), 0);
  QCOMPARE(b.Run(open + typed.toStdString() + "state\n"), 0);
  QCOMPARE(a.Lines("error"), std::vector<std::string>());
  QCOMPARE(a.Lines("state").size(), std::size_t(1));
  const auto search = [](const std::string& line) {
    QJsonObject state = QJsonDocument::fromJson(QByteArray::fromStdString(line.substr(6))).object();
    state.remove("fixture");
    return state;
  };
  QCOMPARE(search(a.Lines("state")[0]), search(b.Lines("state")[0]));
  QVERIFY(a.w.Frm_Fixture->isVisible());
}

void FixtureWindowTest::threeSelectedNailsFillTheSlotsInOrder() {
  Session s;
  QCOMPARE(s.Run("open " + kBoard + "\nmenu fixture1\n"), 0);
  QTableView* nails = s.w.Frm_Fixture->Tables[0];
  nails->setFocus();
  // Rows 4, 1, 3 and 2 selected: the first three shown fill the slots.
  for (int row : {3, 0, 2, 1})
    nails->selectionModel()->select(nails->model()->index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QTest::keyClick(nails, Qt::Key_Return);
  QCOMPARE(s.w.Frm_Nail->Edit1->text(), QString("12"));
  QCOMPARE(s.w.Frm_Nail->Edit2->text(), QString("13"));
  QCOMPARE(s.w.Frm_Nail->Edit3->text(), QString("12"));
  QCOMPARE(Q(s.w.viewer().status[1]).left(3), QString("$13"));
}

void FixtureWindowTest::filterTabsAndCounts() {
  Session s;
  QCOMPARE(s.Run("open " + kBoard + "\nmenu fixture1\n"), 0);
  TFrm_Fixture* f = s.w.Frm_Fixture;
  QCOMPARE(Text(f->Count), QString("4 of 4 nails"));
  QVERIFY(!f->Coverage->isVisible());
  QCOMPARE(s.Run("edit Frm_Fixture.Filter bottom\n"), 0);
  QCOMPARE(Text(f->Count), QString("2 of 4 nails"));
  QCOMPARE(f->Tables[0]->model()->rowCount(), 2);
  // The filter follows the tab shown.
  QCOMPARE(s.Run("tab Frm_Fixture uncovered\n"), 0);
  QCOMPARE(Text(f->Count), QString("0 of 1 nets"));
  QVERIFY(f->Coverage->isVisible());
  QCOMPARE(Text(f->Coverage), QString("2 of 3 nets have a nail (66.6 %)"));
  QCOMPARE(s.Run("edit Frm_Fixture.Filter\ntab Frm_Fixture nets\n"), 0);
  QCOMPARE(Text(f->Count), QString("3 of 3 nets"));
  const QAbstractItemModel* nets = f->Tables[2]->model();
  QCOMPARE(nets->data(nets->index(1, 0)).toString(), QString("VCC"));
  // A header click sorts; rows beyond the shown ones pick nothing.
  f->Tables[2]->sortByColumn(1, Qt::DescendingOrder);
  QCOMPARE(nets->data(nets->index(0, 0)).toString(), QString("GND"));
  QCOMPARE(nets->data(nets->index(0, 1)).toString(), QString("2"));
  QCOMPARE(s.Run("pick 9\nstate\n"), 0);
  QVERIFY(Q(s.Lines("state")[0]).contains("\"DisplayMode\": 1"));
}

void FixtureWindowTest::exportWritesOnlyWhereTheDialogSays() {
  QTemporaryDir dir;
  const std::string nails = dir.filePath("nails.csv").toStdString();
  const std::string uncovered = dir.filePath("uncovered.csv").toStdString();
  const std::string folder = dir.path().toStdString();
  Session s;
  QCOMPARE(s.Run("open " + kBoard + "\nedit Frm_Fixture.Filter 1\nexport nails " + nails +
                 "\nexport uncovered " + uncovered + "\nexport nails " + folder + "\necho on\n"),
           0);
  // The window need not be shown; the filter applies as on the tab.
  QCOMPARE(ReadAll(Q(nails)),
           std::string("nail,side,x,y,net,label,net_pins\n12,top,6,4,GND,J5,3\n"
                       "13,top,8,8,VCC,A LABEL LONGER THAN TWENTY CHARS,1\n"
                       "12,bottom,15,3,GND,J5 BOTTOM,3\n14,bottom,15,3,GND,BOTTOM ONLY,3\n"));
  QCOMPARE(ReadAll(Q(uncovered)), std::string("net,top_pins,bottom_pins\nGND ,1,0\n"));
  // A file that cannot be written: said on standard error with its name, and the session goes
  // on; nothing is left behind.
  QCOMPARE(s.complaints.size(), std::size_t(1));
  QVERIFY(Q(s.complaints[0]).startsWith(Q("line 5: cannot write " + folder + ": ")));
  QCOMPARE(s.output.back(), std::string("on"));
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
  // The status bar tells of the last export written, by the file's name.
  QCOMPARE(s.w.StatusAnswer->text(), QString("Exported 1 net without a nail to uncovered.csv"));
  // A cancelled dialog writes nothing.
  s.w.ExportNails->trigger();
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
  QCOMPARE(s.Run("export nails " + dir.filePath("nägel.csv").toStdString() + "\n"), 0);
  QCOMPARE(s.w.StatusAnswer->text(), QString("Exported 4 nails to nägel.csv"));
}

// Before a board is shown and after it is closed, the exports are disabled as the searches are,
// and a script's export is told so as a search's OK is: no file is written.
void FixtureWindowTest::exportWantsABoard() {
  QTemporaryDir dir;
  const std::string nails = dir.filePath("nails.csv").toStdString();
  const std::string uncovered = dir.filePath("uncovered.csv").toStdString();
  Session s;
  const auto refused = [&](const std::string& before) {
    s.output.clear();
    QCOMPARE(s.Run(before + "export nails " + nails + "\nexport uncovered " + uncovered +
                   "\nclick Frm_Nail.ok\n"),
             0);
    QCOMPARE(s.output, std::vector<std::string>(3, "error No board is open"));
    for (QAction* command : {s.w.ExportNails, s.w.ExportUncovered}) QVERIFY(!command->isEnabled());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
  };
  refused("");
  QCOMPARE(s.Run("open " + kBoard + "\n"), 0);
  QVERIFY(s.w.ExportNails->isEnabled() && s.w.ExportUncovered->isEnabled());
  refused("menu close1\n");
  QCOMPARE(s.complaints, std::vector<std::string>());
}

void FixtureWindowTest::exportNeverWritesTheBoard_data() {
  QTest::addColumn<QString>("target");  // in the folder of a copy of the board
  QTest::newRow("the board file") << "board.brd";
  QTest::newRow("its bottom file") << "jet.CON";
  QTest::newRow("a link to the board") << "link.csv";
  QTest::newRow("a link to the bottom") << "bottom-link.csv";
  QTest::newRow("through a folder and ..") << "sub/../board.brd";
  QTest::newRow("a hard link to the board") << "hard.csv";
}

// The one file the program writes is never a file of the board on screen, whatever name leads
// to it: refused as a file that cannot be written, both files left as they were, and the board
// still drawn from them.
void FixtureWindowTest::exportNeverWritesTheBoard() {
  QFETCH(QString, target);
  QTemporaryDir dir;
  const QString board = CopyOfBoard(dir), bottom = dir.filePath("jet.CON");
  QVERIFY(QDir(dir.path()).mkdir("sub"));
  QVERIFY(QFile::link(board, dir.filePath("link.csv")));
  QVERIFY(QFile::link(bottom, dir.filePath("bottom-link.csv")));
  QVERIFY(::link(board.toLocal8Bit().constData(), dir.filePath("hard.csv").toLocal8Bit()) == 0);
  const std::string top = ReadAll(board), under = ReadAll(bottom);
  const std::string path = dir.filePath(target).toStdString();
  Session s;
  QCOMPARE(s.Run("open " + board.toStdString() + "\nexport nails " + path + "\nexport uncovered " +
                 path + "\npdf " + path + "\nkey +\nstate\n"),
           0);
  QCOMPARE(s.complaints,
           (std::vector<std::string>{"line 2: cannot write " + path + ": " + kBoardOnScreen,
                                     "line 3: cannot write " + path + ": " + kBoardOnScreen,
                                     "line 4: cannot write " + path + ": " + kBoardOnScreen}));
  QVERIFY(ReadAll(board) == top);
  QVERIFY(ReadAll(bottom) == under);
  QCOMPARE(s.Lines("error"), std::vector<std::string>());
  QVERIFY(Q(s.Lines("state").at(0)).contains("\"DisplayMode\": 1"));
  // Nothing was left beside them either.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 5);
}

// The desktop's save dialog asks again when the file chosen is one of the board's, saying why.
void FixtureWindowTest::saveDialogRefusesTheBoard() {
  QTemporaryDir dir;
  const QString board = CopyOfBoard(dir);
  const std::string top = ReadAll(board);
  TFrm_Main w({800, 600});
  w.show();
  FileSaveDialog dialog(
      &w, [&] { return board.toStdString(); },
      [&] { return std::vector<std::string>{board.toStdString()}; });
  // The dialog is answered with the board, the refusal read and closed, then the dialog, shown
  // again, is cancelled.
  QStringList seen;
  QPointer<QWidget> answered;
  QTimer answer;
  connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // Each window that comes up is answered once.
    if (!modal || modal == answered) return;
    answered = modal;
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
      if (seen.isEmpty()) {
        // As typed into its name box: the file list fills in later.
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(board);
        QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
      } else {
        QMetaObject::invokeMethod(files, "reject");
      }
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      // The dialog's own question, whether to replace the file, is answered yes.
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
        QMetaObject::invokeMethod(yes, "click", Qt::QueuedConnection);
        return;
      }
      seen << box->text();
      QMetaObject::invokeMethod(box, "accept", Qt::QueuedConnection);
    }
  });
  answer.start(20);
  const std::optional<std::string> chosen = dialog.Execute("nails.csv");
  answer.stop();
  QCOMPARE(chosen, std::optional<std::string>());
  QCOMPARE(seen.size(), 1);
  QVERIFY2(seen[0].contains(kBoardOnScreen), qPrintable(seen[0]));
  QVERIFY(ReadAll(board) == top);
}

void FixtureWindowTest::copyPutsTheSelectedRowsOnTheClipboard() {
  Session s;
  QCOMPARE(s.Run("open " + kBoard + "\nmenu fixture1\ntab Frm_Fixture parts\n"), 0);
  QTableView* parts = s.w.Frm_Fixture->Tables[3];
  parts->selectAll();
  s.w.Frm_Fixture->Copy->click();
  QCOMPARE(QApplication::clipboard()->text(), QString("U1\ttop\t2\nR7\ttop\t2\nC3\tbottom\t1\n"));
}

void FixtureWindowTest::listsFollowTheFilesAndTheBoardOnScreen() {
  QTemporaryDir dir;
  const QString board = CopyOfBoard(dir);
  Session s;
  TFrm_Fixture* f = s.w.Frm_Fixture;
  QCOMPARE(s.Run("open " + board.toStdString() + "\nmenu fixture1\n"), 0);
  QCOMPARE(Text(f->Count), QString("4 of 4 nails"));
  // A bad number in the bottom's nails: the rows before it, and the error.
  {
    QFile bottom(dir.filePath("jet.CON"));
    QVERIFY(bottom.open(QIODevice::Append));
    bottom.write("15\nx 3\nGND\nBAD\n");
  }
  QCOMPARE(s.Run("key 4\n"), 0);
  QCOMPARE(Text(f->Count), QString("4 of 4 nails"));
  QCOMPARE(s.Lines("error").size(), std::size_t(1));
  QVERIFY(Q(s.Lines("error")[0]).contains("Invalid numeric input"));
  // Unchanged files are not read again: no second error.
  QCOMPARE(s.Run("key 6\n"), 0);
  QCOMPARE(s.Lines("error").size(), std::size_t(1));
  // Closing the board empties the window; opening it again fills it.
  QCOMPARE(s.Run("menu close1\n"), 0);
  QCOMPARE(Text(f->Count), QString("0 of 0 nails"));
  QCOMPARE(s.Run("open " + kBoard + "\n"), 0);
  QCOMPARE(Text(f->Count), QString("4 of 4 nails"));
}

void FixtureWindowTest::listsFollowEveryReadOfTheFiles_data() {
  QTest::addColumn<QString>("action");
  QTest::newRow("nail search") << "menu Nail\nedit Frm_Nail.Edit1 12\nclick Frm_Nail.ok\n";
  QTest::newRow("pin search") << "menu Comp\nedit Frm_Comp.Edit1 U1.1\nclick Frm_Comp.ok\n";
  QTest::newRow("part search") << "menu parts\nedit Frm_Parts.Edit1 R7\nclick Frm_Parts.ok\n";
  QTest::newRow("net search") << "menu Nets\nedit frm_Net.Edit1 VCC\nclick frm_Net.ok\n";
  QTest::newRow("pan") << "key 4\n";
  QTest::newRow("reset") << "key /\n";
  QTest::newRow("left click") << "press left 100 100\n";
  QTest::newRow("resize") << "resize 900 700\n";
  QTest::newRow("tab switch") << "tab Frm_Fixture parts\ntab Frm_Fixture nails\n";
  QTest::newRow("filter edit") << "edit Frm_Fixture.Filter 1\nedit Frm_Fixture.Filter\n";
}

// The board file rewritten on disk with one nail less: whatever reads the files next brings the
// lists to the new file, and a pick runs a row of it.
void FixtureWindowTest::listsFollowEveryReadOfTheFiles() {
  QFETCH(QString, action);
  QTemporaryDir dir;
  const QString board = CopyOfBoard(dir);
  Session s;
  QCOMPARE(s.Run("open " + board.toStdString() + "\nmenu fixture1\n"), 0);
  QCOMPARE(Text(s.w.Frm_Fixture->Count), QString("4 of 4 nails"));
  {
    std::string top = ReadAll(board);
    const std::string nail13 = "13\n8 8\nVCC\nA LABEL LONGER THAN TWENTY CHARS\n";
    const std::size_t at = top.find(nail13);
    QVERIFY(at != std::string::npos);
    top.erase(at, nail13.size());
    QFile f(board);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(top.data(), qint64(top.size())), qint64(top.size()));
  }
  QCOMPARE(s.Run(action.toStdString()), 0);
  QCOMPARE(Text(s.w.Frm_Fixture->Count), QString("3 of 3 nails"));
  QCOMPARE(s.Run("pick 2\n"), 0);
  QCOMPARE(s.w.Frm_Nail->Edit1->text(), QString("12"));
  QCOMPARE(Q(s.w.viewer().status[0]).left(4), QString("$12 "));
  QCOMPARE(s.Lines("error"), std::vector<std::string>());
}

// The search a pick runs finds the board gone: one error box for the pick.
void FixtureWindowTest::aPickOnAVanishedBoardIsOneError() {
  QTemporaryDir dir;
  const QString board = CopyOfBoard(dir);
  Session s;
  QCOMPARE(s.Run("open " + board.toStdString() + "\nmenu fixture1\n"), 0);
  QVERIFY(QFile::remove(board));
  QCOMPARE(s.Run("pick 1\n"), 0);
  QCOMPARE(s.Lines("error"), std::vector<std::string>{"error File not found"});
}

// A name longer than a search box holds would be searched by its start, another name: the pick
// says that it cannot be searched and leaves the view as it was.
void FixtureWindowTest::aNameLongerThanASearchBoxIsNotSearched() {
  QTemporaryDir dir;
  const std::string start(kMaxEditLength, 'N'), longer = start + std::string(7233, 'L');
  const std::string board = "B\n0 0\n10 0\n10 8\n0 0\n1 1 1 1\n" + longer + "\n1 2 1 2\n" + start +
                            "\n3 4 3 4\n2 2 2 2\n3 3 3 3\n U1.1\n1 1\n" + start +
                            "\nX\n U1.2\n2 2\n" + longer + "\nX\n4 4 4 4\n" + longer + "\n5 5\n" +
                            longer + "\nL\n5 5 5 5\n";
  const std::string top = WriteWithEmptyBottom(dir, board);
  const QString error =
      "error This %1 cannot be searched: its 40,000 characters are more than a search box holds "
      "(32,767)";
  // Each tab sorted by its names, the longest first.
  for (const auto& [tab, what] : {std::pair{"nets", "net"}, {"parts", "part"}, {"nails", "nail"}}) {
    Session s;
    QCOMPARE(s.Run("open " + top + "\nmenu fixture1\ntab Frm_Fixture " + tab + "\nsort " + what +
                   " desc\n"),
             0);
    s.output.clear();
    QCOMPARE(s.Run("pick 1\n"), 0);
    QCOMPARE(s.output, std::vector<std::string>{error.arg(what).toStdString()});
    QCOMPARE(s.w.viewer().DisplayMode, DisplayMode::PlainBoard);
  }
}

namespace {

QCompleter* CompleterOf(QLineEdit* edit) {
  return edit->findChild<QCompleter*>();
}

QStringList Offered(QLineEdit* edit) {
  QStringList names;
  const QAbstractItemModel* m = CompleterOf(edit)->model();
  for (int r = 0; r < m->rowCount(); ++r) names << m->data(m->index(r, 0)).toString();
  return names;
}

}  // namespace

// Contains, ASCII case ignored, each name once; pins as the pin search takes them.
void FixtureWindowTest::searchBoxesOfferTheBoardsNames() {
  Session s;
  QCOMPARE(s.Run("open " + kBoard + "\nmenu Nail\ntype Frm_Nail.Edit1 1\n"), 0);
  QCOMPARE(Offered(s.w.Frm_Nail->Edit1), QStringList({"12", "13", "14"}));
  QVERIFY(CompleterOf(s.w.Frm_Nail->Edit1)->popup()->isVisible());
  QCOMPARE(s.Run("type Frm_Nail.Edit1 3\n"), 0);
  QCOMPARE(Offered(s.w.Frm_Nail->Edit1), QStringList({"13"}));
  QCOMPARE(s.Run("menu Comp\ntype Frm_Comp.Edit1 U1\n"), 0);
  QCOMPARE(Offered(s.w.Frm_Comp->Edit1), QStringList({"U1.1", "U1.2"}));
  QCOMPARE(s.Run("menu Nets\ntype frm_Net.Edit1 nd\n"), 0);
  QCOMPARE(Offered(s.w.frm_Net->Edit1), QStringList({"GND", "GND "}));
  // A text set, not typed, offers nothing new; a name chosen is put in the box.
  QCOMPARE(s.Run("edit frm_Net.Edit1 vc\n"), 0);
  QCOMPARE(Offered(s.w.frm_Net->Edit1), QStringList({"GND", "GND "}));
  emit CompleterOf(s.w.frm_Net->Edit1)->activated(QStringLiteral("GND "));
  QCOMPARE(s.w.frm_Net->Edit1->text(), QString("GND "));
}

// Enter in the open list: the search runs as the Enter in the box runs it, with the name
// chosen in the list taken first; the dialog and its list go.
// Names that begin with the text first, then those that hold it, each in natural order; a long
// name shows whole in a list wider than its box.
void FixtureWindowTest::offeredNamesAreSortedAndWhole() {
  QTemporaryDir dir;
  const std::string longName = "XU_CONNECTOR_FOR_THE_SECOND_FIXTURE_PLATE";
  std::string parts;
  for (const std::string& p : {std::string("U10"), std::string("xu3"), std::string("U2"), longName,
                               std::string("u1"), std::string("R1")})
    parts += p + "\n1 2 1 2\n";
  const std::string board =
      "B\n0 0\n10 0\n10 8\n0 0\n1 1 1 1\n" + parts + "2 2 2 2\n3 3 3 3\n4 4 4 4\n5 5 5 5\n";
  QFile top(dir.filePath("board.brd")), bottom(dir.filePath("jet.CON"));
  QVERIFY(top.open(QIODevice::WriteOnly) && top.write(board.c_str()) > 0);
  QVERIFY(bottom.open(QIODevice::WriteOnly) && bottom.write(board.c_str()) > 0);
  top.close(), bottom.close();
  Session s;
  QCOMPARE(s.Run("open " + top.fileName().toStdString() + "\nmenu parts\ntype Frm_Parts.Edit1 u\n"),
           0);
  QCOMPARE(Offered(s.w.Frm_Parts->Edit1),
           QStringList({"u1", "U2", "U10", "xu3", longName.c_str()}));
  QAbstractItemView* list = CompleterOf(s.w.Frm_Parts->Edit1)->popup();
  QVERIFY(list->isVisible());
  QVERIFY(list->width() > s.w.Frm_Parts->Edit1->width());
  QVERIFY(list->viewport()->width() >= list->fontMetrics().horizontalAdvance(longName.c_str()));
}

void FixtureWindowTest::enterThroughTheListRunsTheSearch() {
  for (const bool choose : {false, true}) {
    Session s;
    QCOMPARE(s.Run("open " + kBoard + "\nmenu Nail\ntype Frm_Nail.Edit1 1\n"), 0);
    QAbstractItemView* list = CompleterOf(s.w.Frm_Nail->Edit1)->popup();
    QVERIFY(list->isVisible());
    if (choose)
      list->selectionModel()->setCurrentIndex(list->model()->index(1, 0),
                                              QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(s.w.Frm_Nail->Edit1->text(), QString(choose ? "13" : "1"));
    QVERIFY(!list->isVisible());
    QVERIFY(!s.w.Frm_Nail->isVisible());
    QCOMPARE(static_cast<int>(s.w.viewer().DisplayMode), 2);
    QCOMPARE(Q(s.w.viewer().status[0]).left(3), QString(choose ? "$13" : "$1 "));
  }
}

void FixtureWindowTest::atMostFiftyNamesAreOffered() {
  QTemporaryDir dir;
  QByteArray top = "B\n0 0\n10 0\n10 8\n0 0\n1 1 1 1\n2 2 2 2\n3 3 3 3\n4 4 4 4\n";
  for (int i = 0; i < 60; ++i) top += "N" + QByteArray::number(i) + "\n1 1\nX\nL\n";
  top += "5 5 5 5\n";
  QFile f(dir.filePath("b.brd")), g(dir.filePath("jet.CON"));
  QVERIFY(f.open(QIODevice::WriteOnly) && g.open(QIODevice::WriteOnly));
  f.write(top);
  g.write("B\n0 0\n10 0\n10 8\n0 0\n1 1 1 1\n2 2 2 2\n3 3 3 3\n4 4 4 4\n5 5 5 5\n");
  f.close(), g.close();
  Session s;
  QCOMPARE(
      s.Run("open " + dir.filePath("b.brd").toStdString() + "\nmenu Nail\ntype Frm_Nail.Edit1 n\n"),
      0);
  const QStringList names = Offered(s.w.Frm_Nail->Edit1);
  QCOMPARE(s.output, std::vector<std::string>());
  QCOMPARE(names.size(), 50);
  QCOMPARE(names.front(), QString("N0"));
  QCOMPARE(names.back(), QString("N49"));
}

// The first key in a search box reads the board's lists, which for a large board takes a while:
// a busy cursor and the reading's progress show, as for a handler's long work, and go again.
void FixtureWindowTest::theFirstNamesOfALargeBoardShowThatTheyAreBusy() {
  QTemporaryDir dir;
  std::string board = "B\n0 0\n10 0\n10 8\n0 0\n1 1 1 1\nU1\n1 2 1 2\n2 2 2 2\n3 3 3 3\n";
  for (int i = 0; i < 100000; ++i)
    board += " U1." + std::to_string(i) + "\n1 1\nNET" + std::to_string(i) + "\nX\n";
  board += "4 4 4 4\n5 5 5 5\n";
  const std::string top = WriteWithEmptyBottom(dir, board);
  Session s;
  QCOMPARE(s.Run("open " + top + "\nmenu Nets\n"), 0);
  QCOMPARE(s.w.LastBusyProgress(), QString());
  s.w.SetBusyDelay(0);
  QCOMPARE(s.Run("type frm_Net.Edit1 NET99999\n"), 0);
  QCOMPARE(Offered(s.w.frm_Net->Edit1), QStringList({"NET99999"}));
  QVERIFY2(s.w.LastBusyProgress().startsWith("Reading board.brd: "),
           qPrintable(s.w.LastBusyProgress()));
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(FixtureWindowTest)
#include "fixturewindow_test.moc"
