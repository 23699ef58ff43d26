// A board's other files in the whole program: an IPC-D-356 netlist opened and saved as a board
// pair that shows the same pictures and state, nail lists given and closed, the Nets and Parts
// exports, the status bar's point in the netlist's inches, and a netlist dropped on the window.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "app/filenames.h"
#include "app/tfrm_main.h"
#include "support/scriptsession.h"

using namespace zelmora;

namespace {

namespace fs = std::filesystem;

using Session = test::ScriptSession;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

const std::string kShared = ZELMORA_SHARED "/ipc356";
const std::string kMinnow = kShared + "/minnowboard-max-a1/MinnowMax_RevA1_IPC356A.ipc";
const std::string kPair = std::string(ZELMORA_TEST_DATA) + "/search_fixture/board.brd";

std::string ReadAll(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return "(missing)";
  return f.readAll().toStdString();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  QFile f(QString::fromStdString(path));
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes.data(), qint64(bytes.size()));
}

std::vector<std::string> RealNetlists() {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& e : fs::recursive_directory_iterator(kShared, error))
    if (e.path().extension() == ".ipc") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Steps at the desk with the state and the pictures after each, shots into `shots` named by
// their step.
std::string Steps(const std::string& shots) {
  const std::vector<std::string> steps = {
      "",
      "key +\nkey 8",
      "key 0",
      "menu Comp\nedit Frm_Comp.Edit1 U1.1\nclick Frm_Comp.ok",
      "menu whole1",
      "menu parts\nedit Frm_Parts.Edit1 U1\nedit Frm_Parts.Edit2 J1\nclick Frm_Parts.ok",
      "menu Nets\nedit frm_Net.Edit1 GND\nclick frm_Net.ok",
      "press left 392 245\ndblclick 300 200",
      "menu Nail\nedit Frm_Nail.Edit1 1\nclick Frm_Nail.ok",
      "key /",
  };
  std::string script;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::string at = shots + "/" + std::to_string(i);
    script += steps[i] + "\nstate\nshot Image1 " + at + "-1.png\nshot Image2 " + at +
              "-2.png\nshot Image3 " + at + "-3.png\nshot Form8.Image1 " + at + "-m.png\n";
  }
  return script;
}

}  // namespace

class BoardFilesTest : public QObject {
  Q_OBJECT
 private slots:
  void thePairShowsWhatTheNetlistShows();
  void saveAsWritesOnlyWhereItMay();
  void aNailListGivesTheBoardItsNails();
  void aBadNailListChangesNothing();
  void netsAndPartsExported();
  void statusBarPointInTheBoardsUnit();
  void aDroppedNetlistOpens();
};

// Each real netlist, and the pair saved from it, through the same steps: the same state and the
// same pictures, byte for byte.
void BoardFilesTest::thePairShowsWhatTheNetlistShows() {
  const std::vector<std::string> files = RealNetlists();
  if (files.empty()) QSKIP(("no real netlists: " + kShared + " is absent").c_str());
  for (const std::string& file : files) {
    QTemporaryDir dir;
    const std::string pair = dir.filePath("pair").toStdString(),
                      fromNetlist = dir.filePath("netlist").toStdString(),
                      fromPair = dir.filePath("frompair").toStdString();
    for (const std::string& d : {pair, fromNetlist, fromPair}) QVERIFY(QDir().mkpath(Q(d)));
    Session a, b;
    QCOMPARE(a.Run("open " + file + "\n" + Steps(fromNetlist) + "saveas " + pair + "\n"), 0);
    const std::string name = fs::path(file).stem().string() + ".brd";
    QCOMPARE(b.Run("open " + pair + "/" + name + "\n" + Steps(fromPair)), 0);
    QCOMPARE(a.complaints, std::vector<std::string>{});
    QCOMPARE(b.complaints, std::vector<std::string>{});
    QCOMPARE(a.Lines("error"), std::vector<std::string>{});
    QCOMPARE(b.Lines("state"), a.Lines("state"));
    QVERIFY(a.Lines("state").size() == 10);
    for (const QString& shot : QDir(Q(fromNetlist)).entryList(QDir::Files))
      QVERIFY2(ReadAll(fromNetlist + "/" + shot.toStdString()) ==
                   ReadAll(fromPair + "/" + shot.toStdString()),
               (file + ": " + shot.toStdString()).c_str());
    QCOMPARE(QDir(Q(fromNetlist)).entryList(QDir::Files).size(), 40);
    QCOMPARE(a.w.StatusAnswer->text(),
             "Saved as the board pair " + Q(name) + QStringLiteral(" and jet.CON"));
  }
}

// A folder that is not there, or where a file of the pair is a file of the board on screen
// (here a hard link to the netlist): said as for a shot, and nothing is written. A board pair
// on screen is not saved as one.
void BoardFilesTest::saveAsWritesOnlyWhereItMay() {
  QTemporaryDir dir;
  const std::string netlist = dir.filePath("board.ipc").toStdString();
  WriteAll(netlist, "327GND              U1    -1          A01X+010000Y+010000X0100Y0100R000 S0\n");
  const std::string linked = dir.filePath("linked").toStdString();
  QVERIFY(QDir().mkpath(Q(linked)));
  fs::create_hard_link(netlist, linked + "/board.brd");
  Session s;
  QCOMPARE(s.Run("open " + netlist + "\nsaveas " + dir.filePath("none").toStdString() +
                 "\nsaveas " + linked + "\n"),
           0);
  QCOMPARE(s.complaints.size(), std::size_t(2));
  QVERIFY(Q(s.complaints[0])
              .startsWith(
                  Q("line 2: cannot write " + dir.filePath("none").toStdString() + "/jet.CON: ")));
  QCOMPARE(s.complaints[1],
           "line 3: cannot write " + linked + "/board.brd: it is a file of the board on screen");
  QCOMPARE(QDir(Q(linked)).entryList(QDir::Files), QStringList{"board.brd"});
  QVERIFY(s.w.saveas1->isEnabled());
  QCOMPARE(s.Run("open " + kPair + "\nsaveas " + linked + "\n"), 0);
  QVERIFY(!s.w.saveas1->isEnabled());
  QCOMPARE(QDir(Q(linked)).entryList(QDir::Files), QStringList{"board.brd"});
}

// The list's nails in place of the files' own: searched, marked, listed, exported as they were
// read and saved with a pair; closed, or with another board opened, the files' own again.
void BoardFilesTest::aNailListGivesTheBoardItsNails() {
  QTemporaryDir dir;
  const std::string netlist = dir.filePath("board.ipc").toStdString();
  WriteAll(netlist,
           "327GND              U1    -1          A01X+010000Y+010000X0100Y0100R000 S0\n"
           "317VCC              J1    -1    D0400PA00X+020000Y+010000X0600Y0600R000 S0\n");
  const std::string list = dir.filePath("nails.csv").toStdString();
  const std::string nails =
      "nail,side,x,y,net,label,net_pins\n1,top,1,1,GND,\"P1, U1.1\",1\n2,bottom,2,1,VCC,J1.1,2\n";
  WriteAll(list, nails);
  const std::string exported = dir.filePath("exported.csv").toStdString();
  const std::string pair = dir.filePath("pair").toStdString();
  QVERIFY(QDir().mkpath(Q(pair)));
  Session s;
  QCOMPARE(s.Run("open " + netlist + "\nmenu fixture1\nstate\nnails " + list +
                 "\nstate\nmenu Nail\nedit Frm_Nail.Edit1 2\nclick Frm_Nail.ok\n"),
           0);
  // The redraw flavour's line of the bottom's nail 2, on the net VCC of J1.1.
  QCOMPARE(Q(s.w.viewer().status[0]), QStringLiteral("$2 J1.1   VCC    J1.1"));
  QCOMPARE(s.Run("export nails " + exported + "\nsaveas " + pair + "\nmenu closenails1\nstate\n"),
           0);
  QCOMPARE(s.Lines("error"), std::vector<std::string>{});
  const std::vector<std::string> states = s.Lines("state");
  QVERIFY(Q(states[0]).contains("\"count\": \"The board has no nails\""));
  QVERIFY(Q(states[1]).contains("\"count\": \"2 of 2 nails\""));
  QVERIFY(Q(states[2]).contains("\"count\": \"The board has no nails\""));
  QCOMPARE(ReadAll(exported), nails);
  // The pair holds the list's nails, the bottom's running on to the end of its file.
  QVERIFY(ReadAll(pair + "/board.brd").ends_with("4 4 4 4\n1\n1 1\nGND\nP1, U1.1\n5 5 5 5\n"));
  QVERIFY(ReadAll(pair + "/jet.CON").ends_with("4 4 4 4\n2\n2 1\nVCC\nJ1.1\n"));
  QVERIFY(!s.w.closenails1->isEnabled());
  // Another board opened lets the list go.
  QCOMPARE(s.Run("nails " + list + "\nopen " + kPair + "\nstate\n"), 0);
  QVERIFY(Q(s.Lines("state").back()).contains("\"count\": \"4 of 4 nails\""));
  QVERIFY(!s.w.closenails1->isEnabled());
  // The list is a file of the board on screen: nothing is written over it.
  QCOMPARE(s.Run("nails " + list + "\nexport nails " + list + "\n"), 0);
  QCOMPARE(s.complaints.back(),
           "line 2: cannot write " + list + ": it is a file of the board on screen");
  QCOMPARE(ReadAll(list), nails);
}

void BoardFilesTest::aBadNailListChangesNothing() {
  QTemporaryDir dir;
  const std::string list = dir.filePath("bad.csv").toStdString();
  WriteAll(list, "nail,side,x,y,net\n1,top,0,0,GND\n2,left,0,0,GND\n");
  Session s;
  QCOMPARE(s.Run("open " + kPair + "\nmenu fixture1\nnails " + list + "\nstate\n"), 0);
  QCOMPARE(s.Lines("error"),
           std::vector<std::string>{"error A nail on the side \"left\": top or bottom"});
  QVERIFY(Q(s.Lines("state")[0]).contains("\"count\": \"4 of 4 nails\""));
  QVERIFY(!s.w.closenails1->isEnabled());
}

// As the tabs show them, with the status bar's answer naming the file.
void BoardFilesTest::netsAndPartsExported() {
  QTemporaryDir dir;
  const std::string nets = dir.filePath("nets.csv").toStdString(),
                    parts = dir.filePath("parts.csv").toStdString();
  Session s;
  QCOMPARE(s.Run("open " + kPair + "\nexport nets " + nets + "\nexport parts " + parts + "\n"), 0);
  QCOMPARE(ReadAll(nets), std::string("net,top_pins,bottom_pins,nails,top_access,bottom_access\n"
                                      "GND,2,1,3,2,1\nVCC,1,0,1,1,0\nGND ,1,0,0,1,0\n"));
  QCOMPARE(ReadAll(parts), std::string("part,side,pins\nU1,top,2\nR7,top,2\nC3,bottom,1\n"));
  QCOMPARE(s.w.StatusAnswer->text(), QStringLiteral("Exported 3 parts to parts.csv"));
}

// The point under the pointer with the netlist's unit, inches and millimetres; a pair's files
// state none.
void BoardFilesTest::statusBarPointInTheBoardsUnit() {
  QTemporaryDir dir;
  const std::string netlist = dir.filePath("board").toStdString();
  WriteAll(netlist,
           "327GND              U1    -1          A01X+010000Y+010000X0100Y0100R000 S0\n"
           "327GND              U1    -2          A01X+030000Y+020000X0100Y0100R000 S0\n");
  Session s;
  QCOMPARE(s.Run("open " + netlist + "\nstate\n"), 0);
  // U1.1 at (1, 1) in is drawn at TopOffsetX + Scale, TopOffsetY - Scale.
  const std::string state = s.Lines("state")[0];
  const auto number = [&](const std::string& key) {
    const std::size_t at = state.find("\"" + key + "\": ") + key.size() + 4;
    return std::stoi(state.substr(at));
  };
  const int scale = number("Scale");
  QCOMPARE(s.Run("move " + std::to_string(number("TopOffsetX") + scale) + " " +
                 std::to_string(number("TopOffsetY") - scale) + "\n"),
           0);
  QCOMPARE(s.w.StatusPoint->text(), QStringLiteral("1.000, 1.000 in  25.40, 25.40 mm"));
  QCOMPARE(s.Run("open " + kPair + "\nmove 237 311\n"), 0);
  QVERIFY(!s.w.StatusPoint->text().contains(QStringLiteral("in")));
}

// A netlist is known by its first line, whatever its name; other text is refused at the drag.
void BoardFilesTest::aDroppedNetlistOpens() {
  QTemporaryDir dir;
  const std::string netlist = dir.filePath("netlist").toStdString(),
                    text = dir.filePath("notes").toStdString();
  WriteAll(netlist, "C  a netlist\n327GND              U1    -1          A01X+010000Y+010000\n");
  WriteAll(text, "not a board\n");
  const auto dropped = [](const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Q(path))});
    return DroppedBoard(data);
  };
  QCOMPARE(dropped(netlist).value_or(""), netlist);
  QVERIFY(!dropped(text));
  Session s;
  s.w.OpenChosen(netlist);
  QCOMPARE(s.w.windowTitle(), QStringLiteral("Zelmora - netlist (top)"));
}

QTEST_MAIN(BoardFilesTest)
#include "boardfiles_test.moc"
