// A compare in the whole program: "Compare with..." and its Changes tab, the export read back as
// CSV, the marks over the side shown, picks, the tolerance box, the files followed on disk, and
// what ends a compare.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "app/tfrm_main.h"
#include "support/csvreader.h"
#include "support/scriptsession.h"
#include "windows/tfrm_content.h"
#include "windows/tfrm_fixture.h"

using namespace zelmora;

namespace {

const std::string kData = std::string(ZELMORA_TEST_DATA) + "/search_fixture/";

using Session = test::ScriptSession;

std::string ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "(missing)";
  return f.readAll().toStdString();
}

void WriteAll(const QString& path, const std::string& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
    qFatal("cannot write %s", qPrintable(path));
}

std::string Replaced(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  if (at == std::string::npos) qFatal("no %s to replace", from.c_str());
  return s.replace(at, from.size(), to);
}

// The search fixture as the new revision, and in `old/` the revision before it: nail 13 stood at
// (8, 9), a nail 14 (the net NC's only one) was there, U1.2 was on VDD, and the bottom had a
// pin C3.2.
struct Pair {
  Pair() {
    if (!QDir(dir.path()).mkdir("old")) qFatal("cannot make old/");
    const std::string top = ReadAll(QString::fromStdString(kData + "board.brd"));
    const std::string bottom = ReadAll(QString::fromStdString(kData + "jet.CON"));
    WriteAll(newBoard(), top);
    WriteAll(dir.filePath("jet.CON"), bottom);
    std::string old = Replaced(top, "13\n8 8\n", "13\n8 9\n");
    old = Replaced(old, "VCC\nsmd roundrect", "VDD\nsmd roundrect");
    old = Replaced(old, "5 5 5 5\n", "14\n1 1\nNC\nJ9\n5 5 5 5\n");
    WriteAll(oldBoard(), old);
    WriteAll(dir.filePath("old/jet.CON"),
             Replaced(bottom, "4 4 4 4\n", " C3.2\n15.5 3\nGND\ntht\n4 4 4 4\n"));
  }
  QString newBoard() const { return dir.filePath("board.brd"); }
  QString oldBoard() const { return dir.filePath("old/board.brd"); }
  // Opens the new revision and compares it with the old.
  std::string Start() const {
    return "open " + newBoard().toStdString() + "\ncompare " + oldBoard().toStdString() + "\n";
  }
  QTemporaryDir dir;
};

const std::vector<std::vector<std::string>> kRows = {
    {"change", "what", "name", "side", "old_x", "old_y", "new_x", "new_y", "old_net", "new_net"},
    {"moved", "nail", "13", "top", "8", "9", "8", "8", "VCC", "VCC"},
    {"removed", "nail", "14", "top", "1", "1", "", "", "NC", ""},
    {"net", "pin", "U1.2", "top", "3.5", "3.5", "3.5", "3.5", "VDD", "VCC"},
    {"removed", "pin", "C3.2", "bottom", "15.5", "3", "", "", "GND", ""},
    {"uncovered", "net", "NC", "", "", "", "", "", "NC", ""},
};
const QString kSummary =
    "1 nail moved, 1 removed, 1 pin changed net, 1 removed, 1 net lost its nail";

QJsonObject State(const std::string& line) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(line.substr(6))).object();
}

// The trace lines of the marks' colours.
bool IsMark(const std::string& line) {
  for (const char* colour : {"#00c000", "#ff0000 2", "#ff8000", "#ff00ff"})
    if (line.find(colour) != std::string::npos) return true;
  return false;
}

std::vector<std::string> Traced(const Session& s) {
  std::vector<std::string> out;
  for (const std::string& l : s.output)
    if (l.rfind("Image", 0) == 0) out.push_back(l);
  return out;
}

}  // namespace

class CompareTest : public QObject {
  Q_OBJECT
 private slots:
  void changesTabAndItsExport();
  void marksLieOverTheSideShown();
  void picksShowTheItem_data();
  void picksShowTheItem();
  void removedItemIsShownWhereItWas();
  void toleranceBoxComparesAgain();
  void filesOnDiskAreComparedAtTheNextRedraw();
  void whatEndsACompare_data();
  void whatEndsACompare();
  void revisionThatCannotBeRead();
  void exportNeverWritesEitherRevision();
};

void CompareTest::changesTabAndItsExport() {
  Pair pair;
  Session s;
  const QString out = pair.dir.filePath("changes.csv");
  QCOMPARE(s.Run(pair.Start() + "state\nexport changes " + out.toStdString() + "\n"), 0);
  QCOMPARE(s.Lines("error"), std::vector<std::string>());
  TFrm_Fixture* f = s.w.Frm_Fixture;
  QVERIFY(f->isVisible());
  QCOMPARE(f->TabOnView(), FixtureTab::Changes);
  QCOMPARE(f->Count->text(), QString("5 of 5 changes"));
  QCOMPARE(f->Summary->text(), kSummary);
  QCOMPARE(State(s.Lines("state")[0])["fixture"].toObject()["tab"].toString(), QString("changes"));
  QCOMPARE(test::ReadCsv(ReadAll(out)).rows, kRows);
  QCOMPARE(QString::fromStdString(s.w.viewer().answer),
           QString("Exported 5 changes to changes.csv"));

  // Filtered and sorted as the other tabs, and exported so.
  QCOMPARE(s.Run("edit Frm_Fixture.Filter removed\nsort name desc\nexport changes " +
                 out.toStdString() + "\n"),
           0);
  QCOMPARE(f->Count->text(), QString("2 of 5 changes"));
  QCOMPARE(test::ReadCsv(ReadAll(out)).rows,
           (std::vector<std::vector<std::string>>{kRows[0], kRows[4], kRows[2]}));
}

// The marks of the side on screen, drawn last and nowhere else; the Parts' drawing beneath them
// is the drawing of a session without a compare, and ending the compare leaves only that.
void CompareTest::marksLieOverTheSideShown() {
  Pair pair;
  Session plain, compared;
  QCOMPARE(plain.Run("open " + pair.newBoard().toStdString() + "\ntrace on\nkey 4\ntrace off\n"),
           0);
  QCOMPARE(compared.Run(pair.Start() + "trace on\nkey 4\ntrace off\n"), 0);
  const std::vector<std::string> base = Traced(plain), marked = Traced(compared);
  QVERIFY(marked.size() > base.size());
  QCOMPARE(std::vector<std::string>(marked.begin(), marked.begin() + qsizetype(base.size())), base);
  const std::vector<std::string> marks(marked.begin() + qsizetype(base.size()), marked.end());
  for (const std::string& m : marks) QVERIFY2(m.rfind("Image1 ", 0) == 0, m.c_str());
  const auto has = [&](const char* colour) {
    for (const std::string& m : marks)
      if (m.find(colour) != std::string::npos) return true;
    return false;
  };
  // The top's: a nail moved (orange), a nail removed (red), a pin renetted (magenta).
  QVERIFY(has("#ff8000") && has("#ff0000") && has("#ff00ff"));

  // Nothing drawn, nothing marked again: the pointer moved over the picture draws no mark, also
  // with Find's marks drawn over the compare's.
  compared.output.clear();
  QCOMPARE(compared.Run("find U1\ntrace on\nmove 100 100\nmove 300 200\ntrace off\nfind\n"), 0);
  for (const std::string& l : Traced(compared)) QVERIFY2(l.rfind("Image1 ", 0) != 0, l.c_str());

  // The bottom shown: its removed pin's cross, on Image2 alone.
  compared.output.clear();
  QCOMPARE(compared.Run("trace on\nkey 0\ntrace off\n"), 0);
  std::vector<std::string> bottom;
  for (const std::string& l : Traced(compared))
    if (IsMark(l)) bottom.push_back(l);
  QCOMPARE(bottom.size(), std::size_t(2));  // the cross's two strokes
  for (const std::string& m : bottom) QVERIFY2(m.rfind("Image2 ", 0) == 0, m.c_str());

  // Ended: the drawing is the plain one again.
  compared.output.clear();
  plain.output.clear();
  QCOMPARE(compared.Run("key 0\nmenu endcompare1\ntrace on\nkey 4\ntrace off\n"), 0);
  QCOMPARE(plain.Run("key 00\ntrace on\nkey 4\ntrace off\n"), 0);
  QCOMPARE(Traced(compared), Traced(plain));
}

void CompareTest::picksShowTheItem_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("typed");
  QTest::newRow("a nail moved") << 1 << "menu Nail\nedit Frm_Nail.Edit1 13\nclick Frm_Nail.ok\n";
  QTest::newRow("a pin renetted") << 3
                                  << "menu Comp\nedit Frm_Comp.Edit1 U1.2\nclick Frm_Comp.ok\n";
  QTest::newRow("a net uncovered") << 5 << "menu Nets\nedit frm_Net.Edit1 NC\nclick frm_Net.ok\n";
}

// A row picked runs its item's own search, as typed into its dialog.
void CompareTest::picksShowTheItem() {
  QFETCH(int, row);
  QFETCH(QString, typed);
  Pair pair;
  Session a, b;
  QCOMPARE(a.Run(pair.Start() + "pick " + std::to_string(row) + "\nstate\n"), 0);
  QCOMPARE(b.Run(pair.Start() + typed.toStdString() + "state\n"), 0);
  QCOMPARE(a.Lines("error"), std::vector<std::string>());
  QJsonObject picked = State(a.Lines("state")[0]), searched = State(b.Lines("state")[0]);
  QCOMPARE(picked, searched);
}

// Not on the board on screen: the view centres where it was, on its side.
void CompareTest::removedItemIsShownWhereItWas() {
  Pair pair;
  Session s;
  QCOMPARE(s.Run(pair.Start() + "pick 4\nstate\n"), 0);
  const QJsonObject state = State(s.Lines("state")[0]);
  QCOMPARE(state["Image1Visible"].toBool(), false);
  const double scale = state["Scale"].toDouble();
  // (15.5, 3) at the middle of the bottom picture, where a found pin goes.
  QCOMPARE(state["BottomOffsetX"].toInt(), qRound(392 - 15.5 * scale));
  QCOMPARE(state["BottomOffsetY"].toInt(), qRound(252 - 3 * scale));
}

void CompareTest::toleranceBoxComparesAgain() {
  Pair pair;
  Session s;
  QCOMPARE(s.Run(pair.Start() + "edit Frm_Fixture.Tolerance 1\ntype Frm_Fixture.Tolerance \\r\n"),
           0);
  TFrm_Fixture* f = s.w.Frm_Fixture;
  // Nail 13 moved by one unit, within a tolerance of one.
  QCOMPARE(f->Count->text(), QString("4 of 4 changes"));
  QVERIFY(!f->Summary->text().contains("nail moved"));
  // No number, or one below nothing: the one in use stays.
  for (const char* typed : {"abc", "-1", "nan"}) {
    QCOMPARE(s.Run(std::string("edit Frm_Fixture.Tolerance ") + typed +
                   "\ntype Frm_Fixture.Tolerance \\r\n"),
             0);
    QCOMPARE(f->Tolerance->text(), QString("1"));
  }
  QCOMPARE(s.Run("edit Frm_Fixture.Tolerance 0.0005\ntype Frm_Fixture.Tolerance \\r\n"), 0);
  QCOMPARE(f->Count->text(), QString("5 of 5 changes"));
}

// Either revision changed on disk is compared again at the next redraw, not before.
void CompareTest::filesOnDiskAreComparedAtTheNextRedraw() {
  Pair pair;
  Session s;
  QCOMPARE(s.Run(pair.Start()), 0);
  TFrm_Fixture* f = s.w.Frm_Fixture;
  WriteAll(pair.oldBoard(), ReadAll(pair.newBoard()));
  QCOMPARE(f->Count->text(), QString("5 of 5 changes"));
  QCOMPARE(s.Run("key 4\n"), 0);
  // Only the bottom's pin is left.
  QCOMPARE(f->Count->text(), QString("1 of 1 changes"));
  QCOMPARE(f->Summary->text(), QString("1 pin removed"));
  // The board on screen changed too.
  WriteAll(pair.newBoard(), Replaced(ReadAll(pair.newBoard()), "12\n6 4\n", "12\n6 5\n"));
  QCOMPARE(s.Run("key 6\n"), 0);
  QCOMPARE(f->Summary->text(), QString("1 nail moved, 1 pin removed"));
}

void CompareTest::whatEndsACompare_data() {
  QTest::addColumn<QString>("ending");
  QTest::newRow("End compare") << "menu endcompare1\n";
  QTest::newRow("another board opened") << "open " + QString::fromStdString(kData) + "board.brd\n";
  QTest::newRow("the board closed") << "menu close1\n";
}

void CompareTest::whatEndsACompare() {
  QFETCH(QString, ending);
  Pair pair;
  Session s;
  QCOMPARE(s.Run(pair.Start() + "menu Content1\n"), 0);
  QVERIFY(s.w.endcompare1->isEnabled() && s.w.ExportChanges->isEnabled());
  QVERIFY(s.w.frm_content->Legend && s.w.frm_content->Legend->isVisible());
  QCOMPARE(s.w.BoardFiles().size(), std::size_t(4));
  QCOMPARE(s.Run(ending.toStdString() + "tab Frm_Fixture nails\ntab Frm_Fixture changes\n"), 0);
  TFrm_Fixture* f = s.w.Frm_Fixture;
  QVERIFY(!s.w.viewer().compare.on());
  QVERIFY(!s.w.endcompare1->isEnabled() && !s.w.ExportChanges->isEnabled());
  QVERIFY(!f->Tabs->isTabVisible(int(FixtureTab::Changes)));
  QCOMPARE(f->TabOnView(), FixtureTab::Nails);
  QVERIFY(!s.w.frm_content->Legend->isVisible());
  QCOMPARE(s.w.frm_content->size(), QSize(549, 473));
  QVERIFY(s.w.BoardFiles().size() <= 2);
}

// Nothing of a compare that could not begin, and a revision gone while compared is said at the
// next redraw, with no changes left as if they held; back, it is compared again.
void CompareTest::revisionThatCannotBeRead() {
  Pair pair;
  Session s;
  // Nothing to compare with, and nothing compared to export.
  QCOMPARE(
      s.Run("compare " + pair.oldBoard().toStdString() + "\nopen " + pair.newBoard().toStdString() +
            "\nexport changes " + pair.dir.filePath("c.csv").toStdString() + "\n"),
      0);
  QCOMPARE(s.Lines("error"),
           (std::vector<std::string>{"error No board is open", "error No compare is on"}));
  QVERIFY(!QFile::exists(pair.dir.filePath("c.csv")));
  s.output.clear();
  const std::string missing = pair.dir.filePath("none.brd").toStdString();
  QCOMPARE(s.Run("open " + pair.newBoard().toStdString() + "\ncompare " + missing + "\n"), 0);
  QCOMPARE(s.Lines("error").size(), std::size_t(1));
  QVERIFY(!s.w.viewer().compare.on());
  QVERIFY(!s.w.Frm_Fixture->Tabs->isTabVisible(int(FixtureTab::Changes)));

  s.output.clear();
  QCOMPARE(s.Run("compare " + pair.oldBoard().toStdString() + "\n"), 0);
  QCOMPARE(s.Lines("error"), std::vector<std::string>());
  const std::string old = ReadAll(pair.oldBoard());
  QVERIFY(QFile::remove(pair.oldBoard()));
  QCOMPARE(s.Run("key 4\n"), 0);
  QCOMPARE(s.Lines("error").size(), std::size_t(1));
  QVERIFY(s.w.viewer().compare.on());
  QCOMPARE(s.w.Frm_Fixture->Count->text(), QString("0 of 0 changes"));
  QCOMPARE(s.w.Frm_Fixture->Summary->text(), QString());
  WriteAll(pair.oldBoard(), old);
  QCOMPARE(s.Run("key 6\n"), 0);
  QCOMPARE(s.w.Frm_Fixture->Count->text(), QString("5 of 5 changes"));
}

void CompareTest::exportNeverWritesEitherRevision() {
  Pair pair;
  const std::string old = ReadAll(pair.oldBoard()),
                    oldBottom = ReadAll(pair.dir.filePath("old/jet.CON"));
  Session s;
  QCOMPARE(s.Run(pair.Start() + "export changes " + pair.oldBoard().toStdString() +
                 "\nexport nails " + pair.dir.filePath("old/jet.CON").toStdString() + "\n"),
           0);
  QCOMPARE(s.complaints.size(), std::size_t(2));
  for (const std::string& c : s.complaints)
    QVERIFY2(c.find("it is a file of the board on screen") != std::string::npos, c.c_str());
  QCOMPARE(ReadAll(pair.oldBoard()), old);
  QCOMPARE(ReadAll(pair.dir.filePath("old/jet.CON")), oldBottom);
}

QTEST_MAIN(CompareTest)
#include "compare_test.moc"
