// Notes in the whole program: kept beside the board in NAME.notes.csv, read when it opens and
// written by the rule of every file the program writes; the Notes tab, its export, the Note...
// command of the Fixture window and of the item under the pointer, the pictures' tool tips and
// the board's info panel.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/notekeeper.h"
#include "app/tfrm_main.h"
#include "support/scriptsession.h"
#include "windows/tfrm_fixture.h"
#include "windows/timage.h"

using namespace zelmora;

namespace {

const std::string kExample = std::string(ZELMORA_EXAMPLES) + "/fixture-demo";
constexpr const char* kWhen = "2025-01-03T12:00:00+01:00";

using Session = test::ScriptSession;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "(missing)";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The example pair copied into `dir`: the board file's path.
std::string CopyOfExample(const std::string& dir) {
  for (const char* f : {"demo.brd", "jet.CON"})
    std::filesystem::copy_file(kExample + "/" + f, dir + "/" + f);
  return dir + "/demo.brd";
}

// A session whose notes tell a fixed time.
struct NoteSession : Session {
  NoteSession() {
    w.notes().SetClock([] { return std::string(kWhen); });
  }
};

// Answers the note dialog with a given text, and remembers what it was asked.
struct Answering : NoteAsker {
  std::optional<std::string> answer;
  QString asked;
  std::string current;
  std::optional<std::string> Ask(const QString& what, const std::string& now) override {
    asked = what;
    current = now;
    return answer;
  }
};

QString TipAt(TImage* image, QPoint pixel) {
  // A tip hides a moment after it is told to.
  QToolTip::hideText();
  if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return "(still shown)";
  QHelpEvent e(QEvent::ToolTip, image->ToWidget(pixel).toPoint(),
               image->mapToGlobal(image->ToWidget(pixel).toPoint()));
  QApplication::sendEvent(image, &e);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

}  // namespace

class NotesTest : public QObject {
  Q_OBJECT
 private slots:
  void aRoundTripThroughTheFile();
  void aFolderThatCannotBeWrittenIsSaid();
  void neverOverTheBoard();
  void aNotesFileThatCannotBeReadIsSaid();
  void noteFromTheFixtureWindowAndUnderThePointer();
  void toolTipsOverThePictures();
  void theInfoPanel();
};

// Set by the script's command, written at once, read again when the board opens next.
void NotesTest::aRoundTripThroughTheFile() {
  QTemporaryDir dir;
  const std::string board = CopyOfExample(dir.path().toStdString());
  const std::string file = dir.path().toStdString() + "/demo.notes.csv";
  const std::string before = ReadAll(board);
  {
    NoteSession s;
    QCOMPARE(s.Run("open " + board + "\n"), 0);
    QVERIFY(!std::filesystem::exists(file));  // nothing written before a change
    QCOMPARE(s.Run("note pin u1.5 lead lifted, resoldered\nnote net GND =check\nnote nail 1 "
                   "bent\nnote part H1 caf\\xe9\nnote nail 1\ntab Frm_Fixture notes\n"),
             0);
    QCOMPARE(s.complaints, std::vector<std::string>());
    // The item as named, where the board has it; a formula guarded.
    QCOMPARE(ReadAll(file), std::string("what,name,side,note,when\n"
                                        "pin,u1.5,top,\"lead lifted, resoldered\",") +
                                kWhen +
                                "\n"
                                "net,GND,both,\"'=check\"," +
                                kWhen + "\npart,H1,top,caf\xc3\xa9," + kWhen + "\n");
    QCOMPARE(s.w.Frm_Fixture->Count->text(), QString("3 of 3 notes"));
    // The tab's export: the rows as shown.
    QCOMPARE(s.Run("edit Frm_Fixture.Filter caf\nexport notes " + dir.path().toStdString() +
                   "/out.csv\n"),
             0);
    QCOMPARE(ReadAll(dir.path().toStdString() + "/out.csv"),
             std::string("what,name,side,note,when\npart,H1,top,caf\xc3\xa9,") + kWhen + "\n");
  }
  QCOMPARE(ReadAll(board), before);
  NoteSession again;
  QCOMPARE(again.Run("open " + board + "\ntab Frm_Fixture notes\n"), 0);
  QCOMPARE(again.w.Frm_Fixture->Count->text(), QString("3 of 3 notes"));
  QCOMPARE(again.w.notes().notes().Of(FindKind::Pin, "U1.5")->text,
           std::string("lead lifted, resoldered"));
  QCOMPARE(again.w.notes().notes().Of(FindKind::Part, "h1")->text, std::string("caf\xe9"));
  // A pick of a note's row runs the search of its item.
  QCOMPARE(again.Run("sort what asc\npick 3\n"), 0);
  QCOMPARE(again.w.viewer().texts.pin, std::string("u1.5"));
}

// A folder the program cannot write into: said as for any file, and the notes stay as they were.
void NotesTest::aFolderThatCannotBeWrittenIsSaid() {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString() + "/board";
  std::filesystem::create_directory(folder);
  std::string reason = "Permission denied";
  bool mounted = false;
  if (::geteuid() == 0) {
    // The superuser writes anywhere but on a file system mounted read-only.
    if (::mount("zelmora-test", folder.c_str(), "tmpfs", 0, "size=1m") != 0)
      QSKIP("no tmpfs can be mounted here");
    mounted = true;
    CopyOfExample(folder);
    QVERIFY(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
    reason = "Read-only file system";
  } else {
    CopyOfExample(folder);
    QVERIFY(::chmod(folder.c_str(), 0555) == 0);
  }
  NoteSession s;
  QCOMPARE(s.Run("open " + folder + "/demo.brd\nnote pin U1.5 lifted\ntab Frm_Fixture notes\n"), 0);
  const bool written = std::filesystem::exists(folder + "/demo.notes.csv");
  if (mounted) ::umount(folder.c_str());
  ::chmod(folder.c_str(), 0755);
  QCOMPARE(s.complaints, std::vector<std::string>{"line 2: cannot write " + folder +
                                                  "/demo.notes.csv: " + reason});
  QVERIFY(!written);
  QVERIFY(s.w.notes().notes().empty());
  QCOMPARE(s.w.Frm_Fixture->Count->text(), QString("0 of 0 notes"));
}

// NAME.notes.csv leading to the board's own file, by a link or a hard link: refused as every
// file the program writes refuses it, the board as it was.
void NotesTest::neverOverTheBoard() {
  for (const bool hard : {false, true}) {
    QTemporaryDir dir;
    const std::string board = CopyOfExample(dir.path().toStdString());
    const std::string file = dir.path().toStdString() + "/demo.notes.csv";
    const std::string bottom = dir.path().toStdString() + "/jet.CON";
    if (hard)
      std::filesystem::create_hard_link(bottom, file);
    else
      std::filesystem::create_symlink(board, file);
    const std::string before = ReadAll(board), beforeBottom = ReadAll(bottom);
    NoteSession s;
    QCOMPARE(s.Run("open " + board + "\nnote nail 12 probe\n"), 0);
    QCOMPARE(ReadAll(board), before);
    QCOMPARE(ReadAll(bottom), beforeBottom);
    QCOMPARE(s.complaints.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(s.complaints[0]),
             QString::fromStdString("line 2: cannot write " + file +
                                    ": it is a file of the board on screen"));
  }
}

// What cannot be read is said, and the board opens all the same.
void NotesTest::aNotesFileThatCannotBeReadIsSaid() {
  QTemporaryDir dir;
  const std::string board = CopyOfExample(dir.path().toStdString());
  const std::string file = dir.path().toStdString() + "/demo.notes.csv";
  QVERIFY(::mkfifo(file.c_str(), 0600) == 0);
  {
    NoteSession s;
    QCOMPARE(s.Run("open " + board + "\n"), 0);
    QCOMPARE(s.output,
             std::vector<std::string>{"error Cannot read " + file + ": not a regular file"});
    QCOMPARE(s.w.viewer().DisplayMode, DisplayMode::PlainBoard);
  }
  std::filesystem::remove(file);
  std::ofstream(file) << "what,name,side,note,when\npin,U1.1,top,fine,t\nboard,X,,odd,t\n";
  NoteSession s;
  QCOMPARE(s.Run("open " + board + "\nnote nail 2 new\n"), 0);
  QCOMPARE(s.output,
           std::vector<std::string>{"error " + file +
                                    ": 1 line is no note the viewer can read; kept as it stands"});
  // Written back with the new note, the line it could not read kept.
  QCOMPARE(ReadAll(file),
           std::string("what,name,side,note,when\npin,U1.1,top,fine,t\nnail,2,top,new,") + kWhen +
               "\nboard,X,,odd,t\n");
}

// The Fixture window's Note... asks for the note of the row's item; "View" -> "Note..." that of
// the item under the pointer.
void NotesTest::noteFromTheFixtureWindowAndUnderThePointer() {
  QTemporaryDir dir;
  const std::string board = CopyOfExample(dir.path().toStdString());
  NoteSession s;
  auto asker = std::make_unique<Answering>();
  Answering& answering = *asker;
  s.w.notes().SetAsker(std::move(asker));
  QCOMPARE(s.Run("open " + board + "\nmenu fixture1\ntab Frm_Fixture parts\nnote part U2 old\n"),
           0);
  QTableView* parts = s.w.Frm_Fixture->Tables[static_cast<std::size_t>(FixtureTab::Parts)];
  parts->setCurrentIndex(parts->model()->index(1, 0));  // U2
  answering.answer = "new";
  s.w.Frm_Fixture->NoteButton->click();
  QCOMPARE(answering.asked, QString("part U2"));
  QCOMPARE(answering.current, std::string("old"));
  QCOMPARE(s.w.notes().notes().Of(FindKind::Part, "U2")->text, std::string("new"));
  // Cancelled: nothing changes.
  answering.answer.reset();
  s.w.Frm_Fixture->NoteButton->click();
  QCOMPARE(s.w.notes().notes().Of(FindKind::Part, "U2")->text, std::string("new"));
  // Under the pointer: U1.1 at the fit of an 800 x 600 window.
  const Mapping m = TopMapping(s.w.viewer().vs);
  QCOMPARE(s.Run("move " + std::to_string(m.RoundedX(3.3253)) + " " +
                 std::to_string(m.RoundedY(-3.4023)) + "\n"),
           0);
  answering.answer = "pin one";
  s.w.notes().note1->trigger();
  QCOMPARE(answering.asked, QString("pin U1.1"));
  QCOMPARE(s.w.notes().notes().Of(FindKind::Pin, "U1.1")->text, std::string("pin one"));
  // Beside every item: said, nothing asked.
  answering.asked.clear();
  QCOMPARE(s.Run("move 2 2\n"), 0);
  s.w.notes().note1->trigger();
  QVERIFY(answering.asked.isEmpty());
  QCOMPARE(s.w.viewer().answer, std::string("No pin, nail or part here"));
}

// The item under the pointer after the platform's delay; none in a scripted session.
void NotesTest::toolTipsOverThePictures() {
  QTemporaryDir dir;
  const std::string board = CopyOfExample(dir.path().toStdString());
  std::ofstream(dir.path().toStdString() + "/demo.notes.csv")
      << "what,name,side,note,when\npin,U1.1,top,pin one,t\nnet,+3V3,both,supply,t\n";
  TFrm_Main w(QSize(800, 600));
  w.show();
  w.OpenChosen(board);
  const Mapping m = TopMapping(w.viewer().vs);
  QCOMPARE(TipAt(w.Image1, {m.RoundedX(3.3253), m.RoundedY(-3.4023)}),
           QString("Pin U1.1 (top)\nNet +3V3\nNails 2\nNote: pin one\nNet note: supply"));
  QCOMPARE(TipAt(w.Image1, {2, 2}), QString());
  {
    // A session's pictures show no tips.
    Session s;
    QCOMPARE(s.Run("open " + board + "\n"), 0);
    QCOMPARE(TipAt(s.w.Image1, {m.RoundedX(3.3253), m.RoundedY(-3.4023)}), QString());
  }
}

// The board's files, format, counts of each side and its outline, above the lists.
void NotesTest::theInfoPanel() {
  Session s;
  QCOMPARE(s.Run("menu fixture1\n"), 0);
  QCOMPARE(s.w.Frm_Fixture->Info->text(), QString("No board is open"));
  QCOMPARE(s.Run("open " + kExample + "/demo.brd\n"), 0);
  QTextDocument doc;
  doc.setHtml(s.w.Frm_Fixture->Info->text());
  const QString text = doc.toPlainText().simplified();
  // Counted from the files: 34 and 14 parts, 154 and 72 pins, 46 and 27 nets, 24 and 23 nails.
  QCOMPARE(text, QString("demo.brd, jet.CON (ZELMORA) Outline 5 x 3.4 board units Top Bottom "
                         "Parts 34 14 Pins 154 72 Nets 46 27 Nails 24 23"));
}

QTEST_MAIN(NotesTest)
#include "notes_test.moc"
