// "Open Recent": the last ten boards opened, kept in the user's settings by the viewer alone;
// scripted sessions and tests keep none.

#include "app/recentfiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/scriptrunner.h"
#include "app/tfrm_main.h"

using namespace zelmora;

namespace {

// Drives the list of recently opened boards through three doors: a main window with an in-memory
// store, the store of user settings by itself, and the program run as a separate process. In the
// window tests the boards are opened by script lines or a menu entry, and the checks read back the
// window's list, its menu and what reached the store. The settings folder is redirected before the
// first test, and the tests that follow rely on that.
const std::string kData = ZELMORA_TEST_DATA;

// A store in memory, so that no test reads or writes the user's settings.
class MemoryStore final : public RecentStore {
 public:
  // `saved` is not owned and must outlive the window that takes the store, so the tests declare it
  // before the window.
  explicit MemoryStore(std::vector<std::string> files, std::vector<std::string>* saved)
      : files_(std::move(files)), saved_(saved) {}
  // Gives back the starting list, even after a Save; saved lists are seen only through `saved`.
  std::vector<std::string> Load() override { return files_; }
  void Save(const std::vector<std::string>& files) override { *saved_ = files; }

 private:
  std::vector<std::string> files_;
  std::vector<std::string>* saved_;
};

QStringList Shown(QMenu* menu) {
  // Sent by hand, so the menu gets ready as for a user without popping up on screen.
  emit menu->aboutToShow();
  QStringList out;
  for (const QAction* a : menu->actions()) out << (a->isEnabled() ? "" : "(greyed) ") + a->text();
  return out;
}

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

class RecentFilesTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void listsTheLastBoardsOpened();
  void aBoardThatFailsIsNotListed();
  void aListedBoardOpens();
  void theSettingsKeepTheNamesAsBytes();
  void aScriptedSessionNeitherReadsNorWritesThem();

 private:
  // Removed with its contents when the test object goes, so it lasts through all the tests.
  QTemporaryDir config_;
};

// Qt Test runs this before the first test function, so the variable is set before a test touches
// the settings.
void RecentFilesTest::initTestCase() {
  // The settings of this process are a scratch folder's, never the user's.
  qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
}

void RecentFilesTest::listsTheLastBoardsOpened() {
  const std::string missing = config_.filePath("gone/old.brd").toStdString();
  std::vector<std::string> saved;
  TFrm_Main w({800, 600});
  QVERIFY(!w.OpenRecent1->isEnabled());
  w.SetRecentStore(std::make_unique<MemoryStore>(std::vector<std::string>{missing}, &saved));
  QCOMPARE(Shown(w.OpenRecent1), QStringList{"(greyed) " + Q(missing)});
  ScriptRunner runner(w, [](std::string_view) {});
  const std::string fit = kData + "/fit_10x8/board.brd",
                    search = kData + "/search_fixture/board.brd";
  QCOMPARE(runner.Run("open " + fit + "\nopen " + search + "\nopen " + fit + "\n"), 0);
  // The last first, each once; what the menu lists is what is kept.
  const std::vector<std::string> expected{fit, search, missing};
  QCOMPARE(w.RecentFiles(), expected);
  QCOMPARE(saved, expected);
  QCOMPARE(Shown(w.OpenRecent1), (QStringList{Q(fit), Q(search), "(greyed) " + Q(missing)}));
  // Ten at most: the oldest go.
  std::string script;
  // Six different boards, three of them opened twice, and the missing one make 7 names; the five
  // copies below bring that to 12, so two must drop out.
  for (const char* board : {"empty_board", "fitted_as_dot", "tall_narrow", "long_net", "fit_10x8",
                            "search_fixture", "empty_board", "tall_narrow", "long_net"})
    script += "open " + kData + "/" + board + "/board.brd\n";
  QCOMPARE(runner.Run(script), 0);
  for (int i = 0; i < 5; ++i) {
    // A new folder each round gives the same board a new path, and so an entry of its own.
    QTemporaryDir dir;
    QVERIFY(QFile::copy(Q(fit), dir.filePath("board.brd")));
    QVERIFY(QFile::copy(Q(kData + "/fit_10x8/jet.CON"), dir.filePath("jet.CON")));
    QCOMPARE(runner.Run("open " + dir.filePath("board.brd").toStdString() + "\n"), 0);
  }
  QCOMPARE(w.RecentFiles().size(), kMostRecent);
  // The menu had three entries when last shown and is not shown again here, so the opens
  // themselves must have refilled it.
  QCOMPARE(w.OpenRecent1->actions().size(), int(kMostRecent));
  // A name relative to the current folder is kept whole: another folder later does not change
  // what it names.
  QVERIFY(QDir::setCurrent(Q(kData)));
  QCOMPARE(runner.Run("open fit_10x8/board.brd\n"), 0);
  QCOMPARE(w.RecentFiles().front(), fit);
}

void RecentFilesTest::aBoardThatFailsIsNotListed() {
  TFrm_Main w({800, 600});
  ScriptRunner runner(w, [](std::string_view) {});
  // Run returns 0 even though neither board opens, so the list is what tells.
  QCOMPARE(runner.Run("open " + kData + "/flat_outline/board.brd\nopen " + kData +
                      "/nowhere/board.brd\n"),
           0);
  QCOMPARE(w.RecentFiles(), std::vector<std::string>());
}

void RecentFilesTest::aListedBoardOpens() {
  const std::string fit = kData + "/fit_10x8/board.brd";
  std::vector<std::string> saved;
  TFrm_Main w({800, 600});
  w.SetRecentStore(std::make_unique<MemoryStore>(std::vector<std::string>{fit}, &saved));
  emit w.OpenRecent1->aboutToShow();
  w.OpenRecent1->actions().front()->trigger();
  QCOMPARE(w.windowTitle(), QString("Zelmora - board.brd (top)"));
  // `saved` started empty, so this also proves that opening from the menu saves the list, with the
  // board still in it once.
  QCOMPARE(saved, std::vector<std::string>{fit});
}

void RecentFilesTest::theSettingsKeepTheNamesAsBytes() {
  // A lone 0xE9 byte is not valid UTF-8; a store that passed names through UTF-8 text would give
  // back another name.
  const std::vector<std::string> files{"/boards/\xe9t\xe9.brd", "/boards/kria.brd"};
  UserSettingsStore()->Save(files);
  QCOMPARE(UserSettingsStore()->Load(), files);
  QVERIFY(QFile::exists(config_.filePath("Zelmora/Zelmora.conf")));
}

// Runs stay reproducible: the program's scripted session leaves the settings as they were and
// makes none.
void RecentFilesTest::aScriptedSessionNeitherReadsNorWritesThem() {
  QTemporaryDir home;
  QVERIFY(QDir(home.path()).mkpath("Zelmora"));
  QFile conf(home.filePath("Zelmora/Zelmora.conf"));
  const QByteArray before = "[General]\nrecentFiles=@Invalid()\n";
  QVERIFY(conf.open(QIODevice::WriteOnly) && conf.write(before) == before.size());
  // Closing flushes the bytes to disk before the program starts.
  conf.close();
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", home.path());
  env.insert("HOME", home.path());
  p.setProcessEnvironment(env);
  p.start(ZELMORA_BINARY, {"--script", "-"});
  QVERIFY(p.waitForStarted());
  p.write(QByteArray::fromStdString("open " + kData + "/fit_10x8/board.brd\necho done\n"));
  // Ends the script's input, so a program reading it to the end does not wait for more.
  p.closeWriteChannel();
  QVERIFY(p.waitForFinished(30000));
  QCOMPARE(p.readAllStandardOutput(), QByteArray("done\n"));
  QVERIFY(conf.open(QIODevice::ReadOnly));
  QCOMPARE(conf.readAll(), before);
  // Hidden entries are listed too, so a stray lock or temporary file would show.
  QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
           QStringList{"Zelmora"});
  QCOMPARE(QDir(home.filePath("Zelmora")).entryList(QDir::Files | QDir::Hidden),
           QStringList{"Zelmora.conf"});
}

QTEST_MAIN(RecentFilesTest)
#include "recentfiles_test.moc"
