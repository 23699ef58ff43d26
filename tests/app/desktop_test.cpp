// The viewer on the desktop: the command line, file names as the file system's bytes, shots
// that cannot be written, dropped files, the wheel, the menu shortcuts and the window title.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/commandline.h"
#include "app/filenames.h"
#include "app/scriptrunner.h"
#include "app/tfrm_main.h"
#include "windows/timage.h"

using namespace zelmora;

namespace {

const std::string kFitFolder = std::string(ZELMORA_TEST_DATA) + "/fit_10x8";
const std::string kFit = kFitFolder + "/board.brd";
// A folder name that is not UTF-8, as older systems and other locales leave them.
const std::string kNotUtf8 = "bad\xff\xfename";

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A scratch folder holding the fit board in a folder whose name is not UTF-8.
struct Scratch {
  Scratch() {
    root = (std::filesystem::temp_directory_path() /
            ("zelmora-desktop-" + std::to_string(QCoreApplication::applicationPid())))
               .string();
    std::filesystem::remove_all(root);
    folder = root + "/" + kNotUtf8;
    std::filesystem::create_directories(folder);
    for (const char* f : {"board.brd", "jet.CON"})
      WriteBytes(folder + "/" + f, ReadBytes(kFitFolder + "/" + f));
  }
  ~Scratch() { std::filesystem::remove_all(root); }
  std::string root, folder;
};

// The whole program as a session starts it, with what goes to standard output and to standard
// error collected.
struct Session {
  Session() : w(QSize(800, 600)) {
    w.show();
    QCoreApplication::processEvents();
    runner = std::make_unique<ScriptRunner>(
        w, [this](std::string_view line) { out.emplace_back(line); },
        [this](std::string_view line) { err.emplace_back(line); });
  }
  int Run(const std::string& script) { return runner->Run(script); }
  TFrm_Main w;
  std::vector<std::string> out, err;
  std::unique_ptr<ScriptRunner> runner;
};

QMimeData* UriList(const QByteArray& uris) {
  auto* data = new QMimeData;
  data->setData(QStringLiteral("text/uri-list"), uris);
  return data;
}

QByteArray FileUri(const std::string& path) {
  return "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n";
}

// Whether the window takes the drag; a drop that follows a taken drag.
bool Drag(TFrm_Main& w, const QMimeData& data) {
  const QPoint at(200, 200);
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &enter);
  return enter.isAccepted();
}

void Drop(TFrm_Main& w, const QMimeData& data) {
  QDropEvent drop(QPointF(200, 200), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                  Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &drop);
  QVERIFY(drop.isAccepted());
  QCOMPARE(drop.dropAction(), Qt::CopyAction);
  QCoreApplication::processEvents();  // the open runs once the drop is over
}

void Wheel(QWidget* on, int angleDelta) {
  const QPointF at(100, 100);
  QWheelEvent e(at, on->mapToGlobal(at), QPoint(), QPoint(0, angleDelta), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(on, &e);
}

std::vector<std::string> Args(const QStringList& words) {
  std::vector<std::string> args;
  for (const QString& w : words) args.push_back(w.toStdString());
  return args;
}

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void commandLine_data();
  void commandLine();
  void refusedCommandLines_data();
  void refusedCommandLines();
  void commandLineFileAsBytes();
  void programStreams_data();
  void liveSession();
  void programStreams();
  void closedStandardInput();
  void shotFailures_data();
  void shotFailures();
  void exportIntoAPipe();
  void exportToAFullDisk();
  void shotsReplaceWholly();
  void namesThatAreNotUtf8();
  void dialogNameBackToBytes();
  void dropsRefused_data();
  void dropsRefused();
  void dropsOpened_data();
  void dropsOpened();
  void boardAtStart_data();
  void boardAtStart();
  void wheel_data();
  void wheel();
  void wheelWithBoardGone();
  void dragCoalescesMoves();
  void dragAtTheLimits_data();
  void dragAtTheLimits();
  void shortcuts_data();
  void shortcuts();
  void title();
};

void DesktopTest::commandLine_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("script");
  QTest::addColumn<QString>("board");
  QTest::addColumn<QSize>("screen");  // invalid where none is given
  QTest::addColumn<bool>("show");
  QTest::newRow("nothing") << QStringList{} << ""
                           << "" << QSize() << false;
  QTest::newRow("board") << QStringList{"a.brd"} << ""
                         << "a.brd" << QSize() << false;
  QTest::newRow("script") << QStringList{"--script", "s"} << "s"
                          << "" << QSize() << false;
  QTest::newRow("script=") << QStringList{"--script=s"} << "s"
                           << "" << QSize() << false;
  QTest::newRow("stdin") << QStringList{"--script", "-"} << "-"
                         << "" << QSize() << false;
  QTest::newRow("smallest") << QStringList{"--script", "s", "--screen", "1x1"} << "s"
                            << "" << QSize(1, 1) << false;
  QTest::newRow("largest") << QStringList{"--screen", "16384x16384", "--script", "s", "--show"}
                           << "s"
                           << "" << QSize(16384, 16384) << true;
}

void DesktopTest::commandLine() {
  QFETCH(QStringList, args);
  QFETCH(QString, script);
  QFETCH(QString, board);
  QFETCH(QSize, screen);
  QFETCH(bool, show);
  const auto parsed = ParseCommandLine(Args(args));
  QVERIFY(std::holds_alternative<CommandLine>(parsed));
  const CommandLine& c = std::get<CommandLine>(parsed);
  QCOMPARE(QString::fromStdString(c.script.value_or("")), script);
  QCOMPARE(QString::fromStdString(c.board.value_or("")), board);
  QCOMPARE(c.screen.value_or(QSize()), screen);
  QCOMPARE(c.show, show);
}

void DesktopTest::refusedCommandLines_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("message");  // the one line on standard error
  const auto size = [](const char* s) {
    return QString(
               "zelmora: --screen wants WxH with W and H from 1 to 16384, not '%1'; see "
               "zelmora --help\n")
        .arg(s);
  };
  QTest::newRow("unknown") << QStringList{"--bogus"}
                           << "zelmora: unknown option 'bogus'; see zelmora --help\n";
  QTest::newRow("short") << QStringList{"-x", "a.brd"}
                         << "zelmora: unknown option 'x'; see zelmora --help\n";
  QTest::newRow("no script") << QStringList{"--script"}
                             << "zelmora: missing value after '--script'; see zelmora --help\n";
  QTest::newRow("no size") << QStringList{"--script", "s", "--screen"}
                           << "zelmora: missing value after '--screen'; see zelmora --help\n";
  for (const char* s : {"0x600", "800x0", "16385x600", "800x16385", "2684355x600", "100000x100000",
                        "-800x600", "800x", "x600", "800*600", "800x600x1"})
    QTest::newRow(s) << QStringList{"--script", "s", "--screen", s} << size(s);
  QTest::newRow("two files") << QStringList{"a.brd", "b.brd"}
                             << "zelmora: one FILE at most, not 2; see zelmora --help\n";
  QTest::newRow("file and script")
      << QStringList{"--script", "s", "a.brd"}
      << "zelmora: a FILE and --script do not go together; see zelmora --help\n";
  QTest::newRow("two scripts") << QStringList{"--script", "s", "--script", "t"}
                               << "zelmora: --script given more than once; see zelmora --help\n";
  QTest::newRow("screen alone") << QStringList{"--screen", "800x600"}
                                << "zelmora: --screen is for --script sessions; see zelmora "
                                   "--help\n";
  QTest::newRow("show alone") << QStringList{"--show", "a.brd"}
                              << "zelmora: --show is for --script sessions; see zelmora --help\n";
}

void DesktopTest::refusedCommandLines() {
  QFETCH(QStringList, args);
  QFETCH(QString, message);
  const auto parsed = ParseCommandLine(Args(args));
  QVERIFY(std::holds_alternative<CommandLineExit>(parsed));
  const CommandLineExit& e = std::get<CommandLineExit>(parsed);
  QCOMPARE(e.status, 2);
  QCOMPARE(QString::fromStdString(e.err), message);
  QVERIFY(e.out.empty());
}

void DesktopTest::commandLineFileAsBytes() {
  const std::string name = "/tmp/" + kNotUtf8 + "/\xe9t\xe9.brd";
  const auto parsed = ParseCommandLine({name});
  QVERIFY(std::holds_alternative<CommandLine>(parsed));
  QCOMPARE(std::get<CommandLine>(parsed).board.value_or(""), name);
}

// The program itself: which stream each answer goes to, and its exit status.
void DesktopTest::programStreams_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("out");  // the start of standard output
  QTest::addColumn<QString>("err");  // the start of standard error
  QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: zelmora [FILE]\n"
                        << "";
  QTest::newRow("-h") << QStringList{"-h"} << 0 << "Usage: zelmora [FILE]\n"
                      << "";
  QTest::newRow("version") << QStringList{"--version"} << 0 << "zelmora " ZELMORA_VERSION "\n"
                           << "";
  QTest::newRow("unknown") << QStringList{"--bogus"} << 2 << ""
                           << "zelmora: unknown option 'bogus'";
  QTest::newRow("huge screen") << QStringList{"--script", "-", "--screen", "100000x100000"} << 2
                               << ""
                               << "zelmora: --screen wants WxH";
  QTest::newRow("no script") << QStringList{"--script", "/nonexistent-zelmora.script"} << 2 << ""
                             << "zelmora: cannot read the script /nonexistent-zelmora.script\n";
  QTest::newRow("a folder for a script") << QStringList{"--script", "/tmp"} << 2 << ""
                                         << "zelmora: cannot read the script /tmp\n";
}

void DesktopTest::programStreams() {
  QFETCH(QStringList, args);
  QFETCH(int, status);
  QFETCH(QString, out);
  QFETCH(QString, err);
  QProcess p;
  p.start(QStringLiteral(ZELMORA_BINARY), args);
  p.closeWriteChannel();
  QVERIFY(p.waitForFinished(30000));
  QCOMPARE(p.exitStatus(), QProcess::NormalExit);
  QCOMPARE(p.exitCode(), status);
  const QString stdOut = QString::fromUtf8(p.readAllStandardOutput());
  const QString stdErr = QString::fromUtf8(p.readAllStandardError());
  const auto starts = [](const QString& all, const QString& start) {
    return start.isEmpty() ? all.isEmpty() : all.startsWith(start);
  };
  QVERIFY2(starts(stdOut, out), qPrintable(stdOut));
  QVERIFY2(starts(stdErr, err), qPrintable(stdErr));
  // A refusal is one line.
  if (!err.isEmpty()) QCOMPARE(stdErr.count('\n'), 1);
}

// A script read from a standard input that is closed: descriptor 0 would be the next file the
// program opens, one of Qt's own, read for ever.
void DesktopTest::closedStandardInput() {
  QProcess p;
  p.start(QStringLiteral("/bin/sh"),
          {"-c", "exec \"$0\" --script - <&-", QStringLiteral(ZELMORA_BINARY)});
  const bool finished = p.waitForFinished(30000);
  if (!finished) p.kill();
  QVERIFY(finished);
  QCOMPARE(p.exitCode(), 2);
  QCOMPARE(p.readAllStandardOutput(), QByteArray());
  QCOMPARE(p.readAllStandardError(), QByteArray("zelmora: cannot read the script -\n"));
}

// Commands run as their lines come through a pipe that stays open, and a bad line is refused
// when it comes; an endless script is refused at a line's bound.
void DesktopTest::liveSession() {
  QProcess p;
  p.start(QStringLiteral(ZELMORA_BINARY), {"--script", "-"});
  QVERIFY(p.waitForStarted(30000));
  const auto answer = [&p](const QByteArray& line) {
    p.write(line);
    QByteArray out;
    while (!out.endsWith('\n') && p.waitForReadyRead(30000)) out += p.readAllStandardOutput();
    return out;
  };
  QCOMPARE(answer("echo first\n"), QByteArray("first\n"));
  QCOMPARE(answer("menu Nail\nstate\n").left(7), QByteArray("state {"));
  QCOMPARE(answer("bogus\necho never\n"), QByteArray("line 4: unknown command \"bogus\"\n"));
  QVERIFY(p.waitForFinished(30000));
  QCOMPARE(p.exitCode(), 2);

  // A line without end is refused at the bound, not read until memory runs out.
  QProcess zeros;
  zeros.start(QStringLiteral(ZELMORA_BINARY), {"--script", "/dev/zero"});
  QVERIFY(zeros.waitForFinished(30000));
  QCOMPARE(zeros.exitStatus(), QProcess::NormalExit);
  QCOMPARE(zeros.exitCode(), 2);
  QCOMPARE(zeros.readAllStandardOutput(), QByteArray("line 1: too long\n"));
  QVERIFY(zeros.readAllStandardError().endsWith("zelmora: line 1: too long\n"));
}

void DesktopTest::shotFailures_data() {
  QTest::addColumn<QString>("target");
  QTest::addColumn<QString>("file");  // %1: a scratch folder
  QTest::addColumn<QString>("reason");
  // The device takes the open and refuses the bytes.
  QTest::newRow("full picture") << "Image1"
                                << "/dev/full"
                                << "No space left on device";
  QTest::newRow("full window") << "Frm_Main"
                               << "/dev/full"
                               << "No space left on device";
  QTest::newRow("no folder") << "Image3"
                             << "/nonexistent-zelmora/x.png"
                             << "No such file or directory";
  QTest::newRow("a folder") << "Image2"
                            << "/tmp"
                            << "Is a directory";
  // Not the file named by the bytes before the NUL.
  QTest::newRow("a NUL in the name")
      << "Image1" << QString::fromLatin1("/tmp/zelmora-nul\0.png", 21) << "Invalid filename";
  // A link that leads nowhere is not replaced by a file.
  QTest::newRow("a link loop") << "Image1"
                               << "%1/loop"
                               << "Too many levels of symbolic links";
  // Waited on, a pipe without a reader would hold the program for ever.
  QTest::newRow("a pipe no one reads") << "Image1"
                                       << "%1/fifo"
                                       << "no program reads from it";
  // Neither written over in place nor replaced from its folder (also for the superuser).
  QTest::newRow("no access") << "Image1"
                             << "/sys/kernel/notes"
                             << "Permission denied";
}

// A file that cannot be written, by a shot, an export or a PDF alike: said on standard error with
// its name and the system's reason, nothing else changed, and the session goes on.
void DesktopTest::shotFailures() {
  QFETCH(QString, target);
  QFETCH(QString, file);
  QFETCH(QString, reason);
  Scratch scratch;
  std::filesystem::create_symlink(scratch.root + "/loop", scratch.root + "/loop");
  QVERIFY(::mkfifo((scratch.root + "/fifo").c_str(), 0600) == 0);
  if (file.contains("%1")) file = file.arg(QString::fromStdString(scratch.root));
  for (const std::string& write :
       {"shot " + target.toStdString(), std::string("export nails"), std::string("pdf")}) {
    Session s;
    QCOMPARE(s.Run("open " + kFit + "\n" + write + " " + file.toStdString() + "\necho after\n"), 0);
    QCOMPARE(s.err.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(s.err.front()),
             QString("line 2: cannot write %1: %2").arg(file, reason));
    // Reported, not raised: the session goes on.
    QCOMPARE(s.out, std::vector<std::string>{"after"});
    QVERIFY(!QFile::exists("/tmp/zelmora-nul"));
    QVERIFY(std::filesystem::is_symlink(scratch.root + "/loop"));
    QVERIFY(std::filesystem::is_fifo(scratch.root + "/fifo"));
  }
}

// An export goes into what is not a regular file as it stands: a pipe's reader gets the rows,
// and the pipe stays a pipe.
void DesktopTest::exportIntoAPipe() {
  Scratch scratch;
  const std::string fifo = scratch.root + "/fifo";
  const std::string kept = scratch.root + "/fifo-kept";
  QVERIFY(::mkfifo(fifo.c_str(), 0600) == 0);
  QVERIFY(::link(fifo.c_str(), kept.c_str()) == 0);
  std::string read;
  std::thread reader([&] { read = ReadBytes(fifo); });
  // Until the reader has the pipe open, the export is refused as one no program reads from.
  Session s;
  QCOMPARE(s.Run("open " + kFit + "\n"), 0);
  for (int i = 0; i < 1000; ++i) {
    s.err.clear();
    QCOMPARE(s.Run("export nails " + fifo + "\n"), 0);
    if (s.err.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A writer's open and close of the pipe by a second name: a reader still waiting (the pipe
  // was replaced under its name) sees the end instead of waiting for ever.
  if (const int fd = ::open(kept.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
  reader.join();
  QCOMPARE(s.err, std::vector<std::string>());
  QCOMPARE(read, std::string("nail,side,x,y,net,label,net_pins\n12,top,6,4,GND,GROUND PROBE,2\n"));
  QVERIFY(std::filesystem::is_fifo(fifo));
}

// A full disk where the file did not exist: the reason said, and no file left behind, empty or
// not (a small file system of its own; only the superuser can make one).
void DesktopTest::exportToAFullDisk() {
  if (::geteuid() != 0) QSKIP("mounting a small tmpfs needs the superuser");
  Scratch scratch;
  const std::string disk = scratch.root + "/disk";
  std::filesystem::create_directories(disk);
  if (::mount("zelmora-test", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    QSKIP("no tmpfs can be mounted here");
  {
    std::ofstream fill(disk + "/fill", std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 64 && fill; ++i) fill << block;
  }
  Session s;
  QCOMPARE(
      s.Run("open " + kFit + "\nexport nails " + disk + "/nails.csv\npdf " + disk + "/board.pdf\n"),
      0);
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(disk))
    entries.push_back(e.path().filename().string());
  ::umount(disk.c_str());
  QCOMPARE(s.err, (std::vector<std::string>{
                      "line 2: cannot write " + disk + "/nails.csv: No space left on device",
                      "line 3: cannot write " + disk + "/board.pdf: No space left on device"}));
  QCOMPARE(entries, std::vector<std::string>{"fill"});
}

// A shot takes the place of the old file only once it is wholly written: a failed one (here the
// file size limit, as a full disk would) leaves the old picture whole. The file keeps its mode,
// a link to it stays a link, and nothing is left beside it.
void DesktopTest::shotsReplaceWholly() {
  Scratch scratch;
  Session s;
  const std::string shot = scratch.root + "/shot.png", link = scratch.root + "/link.png";
  QCOMPARE(s.Run("open " + kFit + "\nshot Image1 " + shot + "\n"), 0);
  const std::string old = ReadBytes(shot);
  QVERIFY(old.size() > 1000);
  QVERIFY(::chmod(shot.c_str(), 0640) == 0);
  std::filesystem::create_symlink(shot, link);

  struct rlimit was {};
  QVERIFY(::getrlimit(RLIMIT_FSIZE, &was) == 0);
  struct rlimit small = was;
  small.rlim_cur = 512;
  const auto signal = std::signal(SIGXFSZ, SIG_IGN);
  QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
  const int status = s.Run("shot Image1 " + shot + "\nshot Frm_Main " + link + "\n");
  ::setrlimit(RLIMIT_FSIZE, &was);
  std::signal(SIGXFSZ, signal);
  QCOMPARE(status, 0);
  QCOMPARE(s.err, (std::vector<std::string>{"line 1: cannot write " + shot + ": File too large",
                                            "line 2: cannot write " + link + ": File too large"}));
  QVERIFY(ReadBytes(shot) == old);

  QCOMPARE(s.Run("shot Frm_Main " + link + "\n"), 0);
  QCOMPARE(s.err.size(), std::size_t(2));
  QVERIFY(std::filesystem::is_symlink(link));
  QImage written;
  QVERIFY(written.loadFromData(QByteArray::fromStdString(ReadBytes(shot)), "PNG"));
  QCOMPARE(written.size(), s.w.size());
  struct stat st {};
  QVERIFY(::stat(shot.c_str(), &st) == 0);
  QCOMPARE(st.st_mode & 07777, mode_t(0640));
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(scratch.root))
    entries.push_back(e.path().filename().string());
  std::sort(entries.begin(), entries.end());
  QCOMPARE(entries, (std::vector<std::string>{kNotUtf8, "link.png", "shot.png"}));
}

void DesktopTest::namesThatAreNotUtf8() {
  Scratch scratch;
  Session s;
  const std::string shot = scratch.folder + "/top \xe9.png";
  QCOMPARE(s.Run("open " + scratch.folder + "/board.brd\nshot Image1 " + shot + "\n"), 0);
  QVERIFY(s.out.empty());
  QVERIFY(s.err.empty());
  QCOMPARE(s.w.viewer().DisplayMode, DisplayMode::PlainBoard);
  QImage written;
  QVERIFY(written.loadFromData(QByteArray::fromStdString(ReadBytes(shot)), "PNG"));
  QCOMPARE(written.convertToFormat(QImage::Format_RGB32),
           s.w.Image1->bitmap().convertToFormat(QImage::Format_RGB32));
}

// The open dialog hands back a QString; it stands for the entry it was made from.
void DesktopTest::dialogNameBackToBytes() {
  Scratch scratch;
  const std::string board = scratch.folder + "/board.brd";
  QCOMPARE(NativeName(QFile::decodeName(QByteArray::fromStdString(board))), board);
  QCOMPARE(NativeName(QString::fromUtf8(kFit.c_str())), kFit);
  // Missing whichever way it is read: the name as given, for the open to report.
  QCOMPARE(NativeName(QStringLiteral("/nonexistent-zelmora/\u00e9.brd")),
           std::string("/nonexistent-zelmora/\xc3\xa9.brd"));
}

void DesktopTest::dropsRefused_data() {
  QTest::addColumn<QByteArray>("uris");
  const QByteArray board = FileUri(kFit);
  QTest::newRow("two boards") << board + board;
  QTest::newRow("a folder") << FileUri(kFitFolder);
  QTest::newRow("another extension") << FileUri(kFitFolder + "/jet.CON");
  QTest::newRow("remote") << QByteArray("https://example.org/board.brd\r\n");
  QTest::newRow("other host") << QByteArray("file://elsewhere") + board.mid(7);
  QTest::newRow("nothing") << QByteArray();
}

void DesktopTest::dropsRefused() {
  QFETCH(QByteArray, uris);
  Session s;
  std::unique_ptr<QMimeData> data(UriList(uris));
  QVERIFY(!Drag(s.w, *data));
  // A drop that comes all the same changes nothing.
  QDropEvent drop(QPointF(200, 200), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&s.w, &drop);
  QCoreApplication::processEvents();
  QVERIFY(!drop.isAccepted());
  QCOMPARE(s.w.viewer().DisplayMode, DisplayMode::NoBoard);
  QVERIFY(s.w.Image1->isHidden());
  QVERIFY(s.out.empty());
}

void DesktopTest::dropsOpened_data() {
  QTest::addColumn<QString>("board");  // "!" stands for the folder that is not UTF-8
  QTest::addColumn<QString>("error");  // the error box's text, empty when the board opens
  QTest::addColumn<QString>("title");
  QTest::newRow("board") << QString::fromStdString(kFit) << ""
                         << "Zelmora - board.brd (top)";
  QTest::newRow("not UTF-8") << "!"
                             << ""
                             << "Zelmora - board.brd (top)";
  QTest::newRow("missing") << QString::fromStdString(kFitFolder + "/gone.BRD") << "File not found"
                           << "Zelmora";
}

void DesktopTest::dropsOpened() {
  QFETCH(QString, board);
  QFETCH(QString, error);
  QFETCH(QString, title);
  Scratch scratch;
  const std::string path = board == "!" ? scratch.folder + "/board.brd" : board.toStdString();
  Session s;
  std::unique_ptr<QMimeData> data(UriList(FileUri(path)));
  QVERIFY(Drag(s.w, *data));
  Drop(s.w, *data);
  QCOMPARE(s.w.ChosenFile(), path);
  // As "Open" does: the board layout first, then the board or the error.
  QVERIFY(s.w.Image1->isVisible());
  QCOMPARE(s.w.viewer().DisplayMode,
           error.isEmpty() ? DisplayMode::PlainBoard : DisplayMode::NoBoard);
  QCOMPARE(s.out, error.isEmpty() ? std::vector<std::string>{}
                                  : std::vector<std::string>{"error " + error.toStdString()});
  QCOMPARE(s.w.windowTitle(), title);
}

void DesktopTest::boardAtStart_data() {
  QTest::addColumn<QString>("board");  // "!" for a good board in a scratch folder
  QTest::addColumn<QString>("error");
  QTest::newRow("good") << "!"
                        << "";
  QTest::newRow("missing") << "/nonexistent/x.brd"
                           << "File not found";
  QTest::newRow("folder") << "/tmp"
                          << "File access denied";
}

// The command line's board: the same error box as "Open", then the start layout again.
void DesktopTest::boardAtStart() {
  QFETCH(QString, board);
  QFETCH(QString, error);
  Scratch scratch;
  const std::string path = board == "!" ? scratch.folder + "/board.brd" : board.toStdString();
  Session s;
  s.w.OpenAtStart(path);
  QCOMPARE(s.out, error.isEmpty() ? std::vector<std::string>{}
                                  : std::vector<std::string>{"error " + error.toStdString()});
  QCOMPARE(s.w.Image1->isVisible(), error.isEmpty());
  QCOMPARE(s.w.Label3->isVisible(), !error.isEmpty());
  QCOMPARE(s.w.viewer().DisplayMode,
           error.isEmpty() ? DisplayMode::PlainBoard : DisplayMode::NoBoard);
  QCOMPARE(s.w.windowTitle(),
           error.isEmpty() ? QString("Zelmora - board.brd (top)") : QString("Zelmora"));
}

void DesktopTest::wheel_data() {
  QTest::addColumn<QList<int>>("deltas");
  QTest::addColumn<int>("notches");  // whole notches they add up to, negative towards the user
  QTest::newRow("forward") << QList<int>{120} << 1;
  QTest::newRow("two at once") << QList<int>{240} << 2;
  QTest::newRow("forward and back") << QList<int>{120, -120} << 0;
  QTest::newRow("back at the fit") << QList<int>{-120} << -1;
  QTest::newRow("short of a notch") << QList<int>{30, 30, 30} << 0;
  QTest::newRow("small steps") << QList<int>{30, 30, 30, 30} << 1;
  QTest::newRow("to and fro") << QList<int>{60, -60, 60, 60} << 1;
  QTest::newRow("huge") << QList<int>{120 * 1000000} << 64;
}

// Each whole notch zooms about the pointer, (100, 100) here; the pictures are those of one
// redraw at the view the notches reach.
void DesktopTest::wheel() {
  QFETCH(QList<int>, deltas);
  QFETCH(int, notches);
  Session wheeled, drawn;
  for (Session* s : {&wheeled, &drawn}) QCOMPARE(s->Run("open " + kFit + "\n"), 0);
  ViewState expected = drawn.w.viewer().vs;
  expected.MouseX = expected.MouseY = 100;
  for (int i = 0; i < std::abs(notches); ++i) WheelZoom(expected, notches > 0, 100, 100);
  for (int d : deltas) Wheel(wheeled.w.Image1, d);
  const ViewState& a = wheeled.w.viewer().vs;
  QCOMPARE(a.Scale, expected.Scale);
  QCOMPARE(a.ZoomLevel, expected.ZoomLevel);
  QCOMPARE(a.DotRadius, expected.DotRadius);
  QCOMPARE(a.TopOffsetX, expected.TopOffsetX);
  QCOMPARE(a.TopOffsetY, expected.TopOffsetY);
  QCOMPARE(a.BottomOffsetY, expected.BottomOffsetY);
  QCOMPARE(a.MouseX, 100);
  drawn.w.viewer().vs = expected;
  QVERIFY(drawn.w.Guarded([&] { drawn.w.RedrawView(); }));
  QCOMPARE(wheeled.w.Image1->bitmap(), drawn.w.Image1->bitmap());
  QCOMPARE(wheeled.w.Image2->bitmap(), drawn.w.Image2->bitmap());
}

// A turn of three notches with the bottom file gone reads it once: one error box.
void DesktopTest::wheelWithBoardGone() {
  Scratch scratch;
  Session s;
  QCOMPARE(s.Run("open " + scratch.folder + "/board.brd\n"), 0);
  QVERIFY(std::filesystem::remove(scratch.folder + "/jet.CON"));
  Wheel(s.w.Image1, 3 * 120);
  QCOMPARE(s.out, std::vector<std::string>{"error File not found"});
  QCOMPARE(s.w.viewer().vs.ZoomLevel, 3);
}

// Moves that come faster than the redraws add up: the offsets follow every move, one redraw
// draws where they ended, and the cursor is a closed hand only while the drag pans.
void DesktopTest::dragCoalescesMoves() {
  Session s;
  QCOMPARE(s.Run("open " + kFit + "\ntrace on\n"), 0);
  TImage* image = s.w.Image1;
  const auto send = [image](QEvent::Type type, QPoint px, Qt::MouseButtons held) {
    const QPointF at = image->ToWidget(px);
    QMouseEvent e(type, at, image->mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(image, &e);
  };
  const ViewState home = s.w.viewer().vs;
  s.out.clear();
  send(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);  // no pin there: nothing drawn
  send(QEvent::MouseMove, {103, 103}, Qt::LeftButton);         // 6 pixels: not yet a drag
  QCOMPARE(s.w.viewer().vs.TopOffsetX, home.TopOffsetX);
  QVERIFY(!image->testAttribute(Qt::WA_SetCursor));
  send(QEvent::MouseMove, {110, 104}, Qt::LeftButton);  // 14: the whole way from the press
  QCOMPARE(s.w.viewer().vs.TopOffsetX, home.TopOffsetX + 10);
  QCOMPARE(image->cursor().shape(), Qt::ClosedHandCursor);
  send(QEvent::MouseMove, {130, 120}, Qt::LeftButton);
  send(QEvent::MouseMove, {90, 150}, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {90, 150}, Qt::NoButton);
  QVERIFY(!image->testAttribute(Qt::WA_SetCursor));
  QCoreApplication::processEvents();
  const ViewState& vs = s.w.viewer().vs;
  QCOMPARE(vs.TopOffsetX, home.TopOffsetX - 10);
  QCOMPARE(vs.BottomOffsetX, home.BottomOffsetX - 10);
  QCOMPARE(vs.TopOffsetY, home.TopOffsetY + 50);
  QCOMPARE(vs.BottomOffsetY, home.BottomOffsetY + 50);
  const auto clears =
      std::count(s.out.begin(), s.out.end(), std::string("Image1 fill 0 0 784 490 #000000"));
  QCOMPARE(clears, 1);
  // A move without the button after the release pans no more.
  send(QEvent::MouseMove, {300, 300}, Qt::NoButton);
  QCoreApplication::processEvents();
  QCOMPARE(s.w.viewer().vs.TopOffsetX, home.TopOffsetX - 10);
}

void DesktopTest::dragAtTheLimits_data() {
  QTest::addColumn<QPoint>("from");
  QTest::addColumn<QPoint>("to");
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  QTest::newRow("dx -2^31") << QPoint(0, 0) << QPoint(kMin, 0);
  QTest::newRow("dy -2^31") << QPoint(0, 0) << QPoint(0, kMin);
  QTest::newRow("2^31 long") << QPoint(0, 0) << QPoint(kMax, 1);
  QTest::newRow("corner to corner") << QPoint(kMin, kMin) << QPoint(kMax, kMax);
  QTest::newRow("back") << QPoint(kMax, kMax) << QPoint(kMin, kMin);
}

// A drag of any length pans by the whole way, as far as the offsets go.
void DesktopTest::dragAtTheLimits() {
  QFETCH(QPoint, from);
  QFETCH(QPoint, to);
  Session s;
  QCOMPARE(s.Run("open " + kFit + "\n"), 0);
  const ViewState home = s.w.viewer().vs;
  QCOMPARE(s.Run("drag " + std::to_string(from.x()) + " " + std::to_string(from.y()) + " " +
                 std::to_string(to.x()) + " " + std::to_string(to.y()) + "\n"),
           0);
  const auto panned = [](std::int32_t offset, int a, int b) {
    return SatAdd(offset, std::int64_t{b} - a);
  };
  const ViewState& vs = s.w.viewer().vs;
  QCOMPARE(vs.TopOffsetX, panned(home.TopOffsetX, from.x(), to.x()));
  QCOMPARE(vs.TopOffsetY, panned(home.TopOffsetY, from.y(), to.y()));
  QCOMPARE(vs.BottomOffsetX, panned(home.BottomOffsetX, from.x(), to.x()));
  QCOMPARE(vs.BottomOffsetY, panned(home.BottomOffsetY, from.y(), to.y()));
}

void DesktopTest::shortcuts_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QKeySequence>("keys");
  QTest::newRow("open1") << "open1" << QKeySequence(Qt::CTRL | Qt::Key_O);
  QTest::newRow("close1") << "close1" << QKeySequence(Qt::CTRL | Qt::Key_W);
  QTest::newRow("exit1") << "exit1" << QKeySequence(Qt::CTRL | Qt::Key_Q);
  QTest::newRow("Content1") << "Content1" << QKeySequence(Qt::Key_F1);
  QTest::newRow("whole1 Home") << "whole1" << QKeySequence(Qt::Key_Home);
  QTest::newRow("whole1 Ctrl+0") << "whole1" << QKeySequence(Qt::CTRL | Qt::Key_0);
}

void DesktopTest::shortcuts() {
  QFETCH(QString, command);
  QFETCH(QKeySequence, keys);
  Session s;
  auto* action = s.w.findChild<QAction*>(command);
  QVERIFY(action);
  QVERIFY(action->shortcuts().contains(keys));
  s.w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&s.w));
  QSignalSpy triggered(action, &QAction::triggered);
  QTest::keySequence(&s.w, keys);
  QCOMPARE(triggered.count(), 1);
}

void DesktopTest::title() {
  Session s;
  QCOMPARE(s.w.windowTitle(), QString("Zelmora"));
  QCOMPARE(s.Run("open " + kFit + "\n"), 0);
  QCOMPARE(s.w.windowTitle(), QString("Zelmora - board.brd (top)"));
  // The title follows the side on screen, whatever switched it.
  QCOMPARE(s.Run("key 0\n"), 0);
  QCOMPARE(s.w.windowTitle(), QString("Zelmora - board.brd (bottom)"));
  QCOMPARE(s.Run("menu side1\n"), 0);
  QCOMPARE(s.w.windowTitle(), QString("Zelmora - board.brd (top)"));
  QCOMPARE(s.Run("edit Frm_Parts.Edit1 C1\nclick Frm_Parts.ok\n"), 0);
  QCOMPARE(s.w.windowTitle(), QString("Zelmora - board.brd (bottom)"));
  QCOMPARE(s.Run("menu close1\n"), 0);
  QCOMPARE(s.w.windowTitle(), QString("Zelmora"));
  // A board that fails to load is not named.
  QCOMPARE(s.Run("open " + kFit + "\nopen " + std::string(ZELMORA_TEST_DATA) +
                 "/no_bottom_file/board.brd\n"),
           0);
  QCOMPARE(s.w.windowTitle(), QString("Zelmora"));

  // A title is one line, whatever the name holds.
  Scratch scratch;
  const std::string odd = scratch.folder + "/two\nlines\t\x7f.brd";
  std::filesystem::copy_file(scratch.folder + "/board.brd", odd);
  s.w.OpenAtStart(odd);
  QCOMPARE(s.w.viewer().DisplayMode, DisplayMode::PlainBoard);
  QCOMPARE(s.w.windowTitle(), QString::fromUtf8("Zelmora - two\uFFFDlines\uFFFD\uFFFD.brd (top)"));
}

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
