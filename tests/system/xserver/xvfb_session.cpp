// The viewer on a real X server: Xvfb on a display of its own choosing, the viewer on the xcb
// platform with a board from the command line, driven by real X events through xdotool. After
// each step the window is captured (xwd) and its picture area and status lines must equal,
// pixel for pixel, those of a scripted session on the offscreen platform that took the same
// steps, and once more maximised by a window manager (openbox); at the desk under the window
// manager the help window, opened over the viewer's, shows on the screen as a scripted session
// draws it. Exits 77 (skipped) only where Xvfb, installed, cannot start. xdotool has no way to
// make an XDND drop, so drops are tested with Qt's drag and drop events instead (desktop_test).
//
//   xvfb_session ZELMORA BOARD WORKDIR

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

namespace {

constexpr int kSkipped = 77;
// Where the controls sit in the client area of the 800 x 600 window (nothing is scaled).
const QRect kPicture(5, 0, 784, 490);
const QRect kStatus(5, 495, 784, 50);
const QRgb kTeal = qRgb(0, 128, 128);
// How long a step may take to show on the X server's screen.
constexpr int kRepaintMs = 8000;

struct Step {
  const char* name;
  QStringList xdotool;  // the user's action as X events; %W is the window
  QString script;       // the same action in a scripted session
};

// Pixels of the picture on the bottom side at the home view of the example board: the pin
// TP3.1 and, for the double click, J1.1.
const std::vector<Step> kSteps = {
    {"start", {}, {}},
    {"key +", {"key", "--clearmodifiers", "plus"}, "key +"},
    {"key 0", {"key", "--clearmodifiers", "0"}, "key 0"},
    {"key /", {"key", "--clearmodifiers", "slash"}, "key /"},
    {"left click on a pin",
     {"mousemove", "--window", "%W", "%X164", "%Y221", "click", "1"},
     "press left 164 221"},
    {"double click",
     {"mousemove", "--window", "%W", "%X98", "%Y324", "click", "--repeat", "2", "--delay", "80",
      "1"},
     "dblclick 98 324"},
    // One notch forward at the picture's corner zooms about the corner.
    {"wheel notch at a corner",
     {"mousemove", "--window", "%W", "%X0", "%Y0", "click", "4"},
     "wheel 0 0 1"},
    // A left drag past the drag distance pans with the pointer, whatever moves make it up.
    {"left drag",
     {"mousemove", "--window",  "%W",       "%X300", "%Y200",   "mousedown",
      "1",         "mousemove", "--window", "%W",    "%X306",   "%Y205",
      "mousemove", "--window",  "%W",       "%X330", "%Y230",   "mousemove",
      "--window",  "%W",        "%X360",    "%Y260", "mouseup", "1"},
     "drag 300 200 360 260"},
};

// Thrown, so that the X server and the viewer are stopped on the way out.
struct Failure {
  QString why;
};
[[noreturn]] void Fail(const QString& why) {
  throw Failure{why};
}

struct Run {
  int status = -1;
  QByteArray out, err;
};

Run Execute(const QString& program, const QStringList& args, const QProcessEnvironment& env,
            const QString& dir = {}, int timeoutMs = 30000) {
  QProcess p;
  p.setProcessEnvironment(env);
  if (!dir.isEmpty()) p.setWorkingDirectory(dir);
  p.start(program, args);
  if (!p.waitForStarted(5000)) Fail(program + " does not start");
  p.closeWriteChannel();
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
    Fail(program + " " + args.join(' ') + " did not finish");
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          p.readAllStandardError()};
}

// An X window dump (xwd's format: a big-endian header, the colour map, then the pixels).
std::optional<QImage> FromXwd(const QByteArray& d) {
  const auto card = [&](int i) -> quint32 {
    const auto* p = reinterpret_cast<const uchar*>(d.constData()) + 4 * i;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
  };
  if (d.size() < 100) return std::nullopt;
  const quint32 headerSize = card(0), format = card(2), width = card(4), height = card(5),
                byteOrder = card(7), bpp = card(11), bpl = card(12), red = card(14),
                green = card(15), blue = card(16), colours = card(19);
  if (format != 2 || bpp != 32 || width > 16384 || height > 16384) return std::nullopt;
  const qint64 pixels = qint64(headerSize) + qint64(colours) * 12;
  if (d.size() < pixels + qint64(bpl) * height) return std::nullopt;
  const auto channel = [](quint32 v, quint32 mask) {
    if (!mask) return 0;
    while (!(mask & 1)) {
      mask >>= 1;
      v >>= 1;
    }
    return int(v & mask);
  };
  QImage image(int(width), int(height), QImage::Format_RGB32);
  for (quint32 y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uchar*>(d.constData()) + pixels + qint64(bpl) * y;
    for (quint32 x = 0; x < width; ++x) {
      const uchar* p = row + 4 * x;
      const quint32 v =
          byteOrder == 0
              ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24
              : quint32(p[3]) | quint32(p[2]) << 8 | quint32(p[1]) << 16 | quint32(p[0]) << 24;
      image.setPixel(int(x), int(y), qRgb(channel(v, red), channel(v, green), channel(v, blue)));
    }
  }
  return image;
}

// The top of the client area: the first teal row at the window's left edge, below the menu bar.
int ClientTop(const QImage& window) {
  for (int y = 0; y < window.height(); ++y)
    if (window.pixel(2, y) == kTeal) return y;
  return -1;
}

// The client area's rectangle `r`, or a null image where the client area is not found.
QImage ClientPart(const QImage& window, const QRect& r) {
  const int top = ClientTop(window);
  if (top < 0) return {};
  return window.copy(r.translated(0, top)).convertToFormat(QImage::Format_RGB32);
}

long long Differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  long long n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

QImage LoadPng(const QString& path) {
  QImage image(path);
  if (image.isNull()) Fail("cannot read " + path);
  return image.convertToFormat(QImage::Format_RGB32);
}

struct Xvfb {
  QProcess server;
  QString display;
  ~Xvfb() {
    server.terminate();
    if (!server.waitForFinished(3000)) server.kill();
    server.waitForFinished();
  }
};

// Starts Xvfb on a display number it finds free itself, or says why not. Given a folder, the
// server keeps its screen there as the file Xvfb_screen0, in xwd's format.
std::optional<QString> StartXvfb(Xvfb& x, QSize screen = {800, 600}, const QString& fbdir = {}) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString size = QString("%1x%2x24").arg(screen.width()).arg(screen.height());
  QStringList args{"-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp", "-noreset"};
  if (!fbdir.isEmpty()) args << "-fbdir" << fbdir;
  x.server.start(xvfb, args);
  if (!x.server.waitForStarted(5000)) return "Xvfb does not start";
  QByteArray number;
  QElapsedTimer t;
  t.start();
  while (!number.contains('\n') && t.elapsed() < 10000) {
    if (x.server.state() == QProcess::NotRunning)
      return "Xvfb ended: " + QString::fromLocal8Bit(x.server.readAllStandardError()).trimmed();
    x.server.waitForReadyRead(200);
    number += x.server.readAllStandardOutput();
  }
  if (!number.contains('\n')) return "Xvfb named no display within 10 s";
  x.display = ":" + QString::fromLatin1(number.trimmed());
  return std::nullopt;
}

// The controls' rectangle `r` of the design laid out for a window of w x h: scaled by
// min(w / 800, h / 600), each value rounded to the nearest.
QRect Fitted(const QRect& r, int w, int h) {
  const bool byWidth = qint64(w) * 600 <= qint64(h) * 800;
  const qint64 m = byWidth ? w : h, d = byWidth ? 800 : 600;
  const auto s = [&](int v) { return int((v * m + d / 2) / d); };
  return QRect(s(r.x()), s(r.y()), s(r.width()), s(r.height()));
}

// A window manager takes the window over and maximises it: on the 800 x 600 screen, less its
// frame, the window gets smaller than designed, and its layout must follow, the pictures and
// status lines whole within it and as a scripted session resized to the same size shows them.
void Maximise(const QString& zelmora, const QString& script, const QByteArray& window,
              const QProcessEnvironment& env, const QProcessEnvironment& base,
              const QString& work) {
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  if (openbox.isEmpty()) Fail("openbox is not installed (scripts/setup.sh installs it)");
  QProcess wm;
  wm.setProcessEnvironment(env);
  wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  wm.start(openbox, {"--sm-disable"});
  if (!wm.waitForStarted(5000)) Fail("openbox does not start");
  struct Stop {
    QProcess& p;
    ~Stop() {
      p.terminate();
      if (!p.waitForFinished(3000)) p.kill();
      p.waitForFinished();
    }
  } stop{wm};
  const QString id = QString::fromLatin1(window);
  const auto size = [&] {
    const Run g = Execute("xdotool", {"getwindowgeometry", id}, env);
    const int at = g.out.indexOf("Geometry: ");
    if (at < 0) return QSize();
    const QList<QByteArray> wh = g.out.mid(at + 10).split('\n').front().trimmed().split('x');
    return wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
  };
  // Once the window manager has taken the window (it lists it), it is asked to maximise it.
  QElapsedTimer t;
  t.start();
  while (!Execute("wmctrl", {"-l"}, env).out.contains("Zelmora")) {
    if (t.elapsed() > 10000) Fail("openbox did not take the window over within 10 s");
    QThread::msleep(100);
  }
  const Run max =
      Execute("wmctrl", {"-i", "-r", id, "-b", "add,maximized_vert,maximized_horz"}, env);
  if (max.status != 0) Fail("wmctrl cannot maximise the window: " + max.err);
  QSize maximised;
  for (t.restart(); t.elapsed() < 10000; QThread::msleep(200)) {
    const QSize now = size();
    if (now.isValid() && now.height() < 600 && now == maximised) break;
    maximised = now;
  }
  if (!maximised.isValid() || maximised.height() >= 600)
    Fail(QString("the maximised window is %1 x %2").arg(maximised.width()).arg(maximised.height()));

  // The reference: the same steps, then the same size.
  const QString shot = work + "/maximised-Frm_Main.png";
  QFile file(work + "/maximised.script");
  const QString resized = script + QString("resize %1 %2\nshot Frm_Main %3\n")
                                       .arg(maximised.width())
                                       .arg(maximised.height())
                                       .arg(shot);
  if (!file.open(QIODevice::WriteOnly) || file.write(resized.toUtf8()) < 0)
    Fail("cannot write the script");
  file.close();
  const Run reference = Execute(zelmora, {"--script", file.fileName()}, base);
  if (reference.status != 0) Fail("the resized scripted session failed: " + reference.err);
  const QImage expected = LoadPng(shot);

  const QRect picture = Fitted(kPicture, maximised.width(), maximised.height());
  const QRect status = Fitted(kStatus, maximised.width(), maximised.height());
  long long pictureDiff = -1, statusDiff = -1;
  QImage shown;
  for (t.restart(); t.elapsed() < kRepaintMs; QThread::msleep(50)) {
    const std::optional<QImage> captured = FromXwd(Execute("xwd", {"-silent", "-id", id}, env).out);
    if (!captured) Fail("xwd gave no picture of the maximised window");
    shown = *captured;
    const int top = ClientTop(shown);
    // Whole within the window, laid out for its size: the status strip ends above the window's
    // bottom edge, where the fitted layout ends it, and the background shows below it.
    if (top < 0 || top + status.bottom() + 1 >= shown.height()) continue;
    if (shown.pixel(status.left(), top + status.bottom()) != qRgb(0, 0, 0) ||
        shown.pixel(status.left(), top + status.bottom() + 1) != kTeal)
      continue;
    pictureDiff = Differing(ClientPart(shown, picture), ClientPart(expected, picture));
    statusDiff = Differing(ClientPart(shown, status), ClientPart(expected, status));
    if (pictureDiff == 0 && statusDiff == 0) break;
  }
  if (pictureDiff != 0 || statusDiff != 0) {
    shown.save(work + "/maximised-xvfb.png");
    Fail(QString("maximised to %1 x %2: %3 pixels of the picture and %4 of the status lines differ "
                 "from the scripted session resized to that size, or they do not lie within the "
                 "window (captured in %5/maximised-xvfb.png)")
             .arg(maximised.width())
             .arg(maximised.height())
             .arg(pictureDiff)
             .arg(statusDiff)
             .arg(work));
  }
  std::printf("%-20s %d x %d, the same as the scripted session resized to it\n", "maximised",
              maximised.width(), maximised.height());
}

struct Stopped {
  QProcess& p;
  ~Stopped() {
    p.terminate();
    if (!p.waitForFinished(3000)) p.kill();
    p.waitForFinished();
  }
};

// A window's client area on the screen, as xwininfo tells it, and its frame's extents.
struct Placed {
  QRect client;
  QMargins frame;
};
std::optional<Placed> PlacedWindow(const QString& id, const QProcessEnvironment& env) {
  const Run info = Execute("xwininfo", {"-id", id}, env);
  const auto number = [&](const char* label) {
    const int at = info.out.indexOf(label);
    return at < 0 ? -1
                  : info.out.mid(at + int(strlen(label))).split('\n').front().trimmed().toInt();
  };
  const int x = number("Absolute upper-left X:"), y = number("Absolute upper-left Y:");
  const int w = number("Width:"), h = number("Height:");
  const Run extents = Execute("xprop", {"-id", id, "_NET_FRAME_EXTENTS"}, env);
  const int eq = extents.out.indexOf('=');
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || eq < 0) return std::nullopt;
  const QList<QByteArray> e = extents.out.mid(eq + 1).split(',');
  if (e.size() != 4) return std::nullopt;
  return Placed{QRect(x, y, w, h), QMargins(e[0].trimmed().toInt(), e[2].trimmed().toInt(),
                                            e[1].trimmed().toInt(), e[3].trimmed().toInt())};
}

// F1 opens the help window over the viewer's, and the screen shows it there as a scripted
// session draws it. The screen is read from the server's own copy, not with `xwd -root`: where
// windows take colormaps other than the root's, as Qt's do, xwd builds its picture a colormap at
// a time, each read from the lowest window of that colormap, and a window lying over another of
// its colormap comes out black.
void Help(const QProcessEnvironment& env, const QString& work, const QString& tag, QSize screen,
          const QString& screenFile, const QImage& expected) {
  // The server draws the pointer into its screen: it waits in the corner, on the frame.
  Execute("xdotool",
          {"mousemove", QString::number(screen.width() - 1), QString::number(screen.height() - 1)},
          env);
  const Run key = Execute("xdotool", {"key", "--clearmodifiers", "F1"}, env);
  if (key.status != 0) Fail("xdotool key F1: " + key.err);
  const Run found = Execute("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Content$"},
                            env, {}, 15000);
  const QString id = QString::fromLatin1(found.out.split('\n').front().trimmed());
  if (found.status != 0 || id.isEmpty()) Fail(tag + ": F1 shows no help window");
  long long diff = -1;
  QRect area;
  QImage shown;
  QElapsedTimer t;
  for (t.start(); t.elapsed() < kRepaintMs; QThread::msleep(50)) {
    const std::optional<Placed> placed = PlacedWindow(id, env);
    QFile file(screenFile);
    if (!placed || !file.open(QIODevice::ReadOnly)) continue;
    const std::optional<QImage> screen = FromXwd(file.readAll());
    if (!screen) Fail(tag + ": the server's screen is no picture");
    area = placed->client;
    shown = screen->copy(area);
    diff = Differing(shown, expected);
    if (diff == 0) break;
  }
  if (diff != 0) {
    shown.save(QString("%1/desk-%2-help-xvfb.png").arg(work, tag));
    Fail(QString("%1, F1: %2 pixels of the help window's area %3,%4 %5x%6 on the screen differ "
                 "from the scripted session's window (captured in %7/desk-%1-help-xvfb.png)")
             .arg(tag)
             .arg(diff)
             .arg(area.x())
             .arg(area.y())
             .arg(area.width())
             .arg(area.height())
             .arg(work));
  }
  std::printf("%-20s %s: the help window on the screen as the scripted session draws it\n", "F1",
              qPrintable(tag));
}

// One step at the desk: keys as X events, and the same step of a scripted session.
struct DeskStep {
  const char* name;
  const char* keys;  // xdotool key names
  const char* script;
};
const DeskStep kDeskSteps[] = {
    {"Ctrl+L", "ctrl+l", "menu fixture1"}, {"key +", "plus", "key +"},
    {"Home", "Home", "menu whole1"},       {"key + again", "plus", "key +"},
    {"Ctrl+0", "ctrl+0", "menu whole1"},   {"key 0", "0", "key 0"},
};

// A screen with a window manager on it, as at a technician's desk: the viewer starts within
// the screen's area, frame and all; Ctrl+L docks the Fixture window in the band beside the
// pictures; the keys and shortcuts then act on the view, each step as a scripted session of the
// same size shows it, the Fixture window docked there too.
void Desk(const QString& zelmora, const QString& board, const QString& work, QSize screen,
          const QProcessEnvironment& base) {
  const QString tag = QString("%1x%2").arg(screen.width()).arg(screen.height());
  Xvfb x;
  const QString fbdir = work + "/screen-" + tag;
  QDir().mkpath(fbdir);
  if (const std::optional<QString> why = StartXvfb(x, screen, fbdir)) Fail(tag + ": " + *why);
  QProcessEnvironment env = base;
  env.insert("DISPLAY", x.display);
  env.insert("QT_QPA_PLATFORM", "xcb");
  // No test keeps the user's settings: the viewer's recent boards go to the scratch folder.
  env.insert("XDG_CONFIG_HOME", work + "/config-" + tag);
  for (const char* scaling : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                              "QT_ENABLE_HIGHDPI_SCALING", "QT_AUTO_SCREEN_SCALE_FACTOR"})
    env.remove(scaling);
  QProcess wm;
  wm.setProcessEnvironment(env);
  wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  wm.start(QStandardPaths::findExecutable(QStringLiteral("openbox")), {"--sm-disable"});
  if (!wm.waitForStarted(5000)) Fail("openbox does not start");
  Stopped stopWm{wm};
  QElapsedTimer t;
  for (t.start(); Execute("wmctrl", {"-m"}, env).status != 0; QThread::msleep(100))
    if (t.elapsed() > 10000) Fail(tag + ": openbox did not start managing within 10 s");

  QProcess viewer;
  viewer.setProcessEnvironment(env);
  viewer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  viewer.start(zelmora, {board});
  if (!viewer.waitForStarted(5000)) Fail("the viewer does not start");
  Stopped stopViewer{viewer};
  const Run found =
      Execute("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Zelmora - demo\\.brd"},
              env, {}, 15000);
  const QString id = QString::fromLatin1(found.out.split('\n').front().trimmed());
  if (found.status != 0 || id.isEmpty()) Fail(tag + ": no window of the board");

  // Framed and fitted: the frame takes the whole screen (openbox keeps no panel), nothing of it
  // beyond the screen's edges.
  std::optional<Placed> placed;
  for (t.restart(); t.elapsed() < 10000; QThread::msleep(100)) {
    placed = PlacedWindow(id, env);
    if (placed && placed->client.marginsAdded(placed->frame) == QRect(QPoint(), screen)) break;
  }
  if (!placed || placed->client.marginsAdded(placed->frame) != QRect(QPoint(), screen))
    Fail(QString("%1: the window's frame is not the screen's area: client %2,%3 %4x%5")
             .arg(tag)
             .arg(placed ? placed->client.x() : -1)
             .arg(placed ? placed->client.y() : -1)
             .arg(placed ? placed->client.width() : -1)
             .arg(placed ? placed->client.height() : -1));
  const QSize client = placed->client.size();
  std::printf("%-20s %s: the window %d x %d and its frame fill the screen\n", "start-up",
              qPrintable(tag), client.width(), client.height());

  // The reference: a scripted session of the window's size, step by step.
  QString script = "open " + board + "\n";
  for (std::size_t i = 0; i < std::size(kDeskSteps); ++i)
    script += QString("%1\nshot Frm_Main %2/desk-%3-%4.png\nstate\n")
                  .arg(kDeskSteps[i].script, work, tag)
                  .arg(i);
  const QString helpShot = QString("%1/desk-%2-help.png").arg(work, tag);
  script += "menu Content1\nshot frm_content " + helpShot + "\n";
  QFile file(work + "/desk-" + tag + ".script");
  if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0)
    Fail("cannot write the script");
  file.close();
  const Run reference = Execute(zelmora,
                                {"--script", file.fileName(), "--screen",
                                 QString("%1x%2").arg(client.width()).arg(client.height())},
                                base);
  if (reference.status != 0) Fail(tag + ": the scripted session failed: " + reference.err);
  std::vector<QJsonObject> states;
  for (const QByteArray& line : reference.out.split('\n'))
    if (line.startsWith("state ")) states.push_back(QJsonDocument::fromJson(line.mid(6)).object());
  if (states.size() != std::size(kDeskSteps))
    Fail(tag + ": the scripted session printed " + reference.out);
  const QJsonObject dock = states[0]["windows"].toObject()["Frm_Fixture"].toObject();
  if (!dock["docked"].toBool())
    Fail(tag + ": the scripted session did not dock the Fixture window");

  Execute("xdotool", {"windowfocus", "--sync", id}, env);
  const QRect picture = Fitted(kPicture, client.width(), client.height());
  // The band's size as the scripted session docked the window.
  const QSize band(dock["width"].toInt(), dock["height"].toInt());
  for (std::size_t i = 0; i < std::size(kDeskSteps); ++i) {
    const Run key = Execute("xdotool", {"key", "--clearmodifiers", kDeskSteps[i].keys}, env);
    if (key.status != 0) Fail(QString("xdotool key %1: %2").arg(kDeskSteps[i].keys, key.err));
    const QImage expected = LoadPng(QString("%1/desk-%2-%3.png").arg(work, tag).arg(i));
    long long pictureDiff = -1, bandDiff = -1;
    QImage shown;
    for (t.restart(); t.elapsed() < kRepaintMs; QThread::msleep(50)) {
      const std::optional<QImage> captured =
          FromXwd(Execute("xwd", {"-silent", "-id", id}, env).out);
      if (!captured) Fail("xwd gave no picture of the window");
      shown = captured->convertToFormat(QImage::Format_RGB32);
      const int top = ClientTop(shown), want = ClientTop(expected);
      if (top < 0 || want < 0) continue;
      pictureDiff = Differing(shown.copy(picture.translated(0, top)),
                              expected.copy(picture.translated(0, want)));
      // Docked: the band at the window's right edge is the Fixture window's, not the teal
      // client area.
      const QImage b =
          shown.copy(QRect(client.width() - band.width(), top, band.width(), band.height() / 2));
      bandDiff = 0;
      for (int yy = 0; yy < b.height(); yy += 7)
        for (int xx = 0; xx < b.width(); xx += 7) bandDiff += b.pixel(xx, yy) == kTeal;
      if (pictureDiff == 0 && bandDiff == 0) break;
    }
    if (pictureDiff != 0 || bandDiff != 0) {
      shown.save(QString("%1/desk-%2-%3-xvfb.png").arg(work, tag).arg(i));
      Fail(QString("%1, %2: %3 pixels of the picture differ from the scripted session and %4 "
                   "samples of the band beside it are the bare client area (captured in "
                   "%5/desk-%1-%6-xvfb.png)")
               .arg(tag, kDeskSteps[i].name)
               .arg(pictureDiff)
               .arg(bandDiff)
               .arg(work)
               .arg(i));
    }
    std::printf("%-20s %s: the same as the scripted session, the Fixture window docked\n",
                kDeskSteps[i].name, qPrintable(tag));
    QThread::msleep(200);
  }
  Help(env, work, tag, screen, fbdir + "/Xvfb_screen0", LoadPng(helpShot));
}

}  // namespace

int Session(int argc, char** argv) {
  if (argc != 4) Fail("usage: xvfb_session ZELMORA BOARD WORKDIR");
  const QString zelmora = QString::fromLocal8Bit(argv[1]);
  const QString board = QString::fromLocal8Bit(argv[2]);
  const QString work = QString::fromLocal8Bit(argv[3]);
  QDir(work).removeRecursively();
  QDir().mkpath(work);
  const QProcessEnvironment base = QProcessEnvironment::systemEnvironment();

  // The reference: the same steps in a scripted session on the offscreen platform.
  QString script = "open " + board + "\n";
  for (std::size_t i = 0; i < kSteps.size(); ++i) {
    if (!kSteps[i].script.isEmpty()) script += kSteps[i].script + "\n";
    for (const char* target : {"Image1", "Image2", "Frm_Main"})
      script += QString("shot %1 %2/%3-%1.png\n").arg(target, work).arg(i);
    script += "state\n";
  }
  QFile scriptFile(work + "/steps.script");
  if (!scriptFile.open(QIODevice::WriteOnly) || scriptFile.write(script.toUtf8()) < 0)
    Fail("cannot write the script");
  scriptFile.close();
  const Run reference = Execute(zelmora, {"--script", scriptFile.fileName()}, base);
  if (reference.status != 0) Fail("the scripted session failed: " + reference.err);
  std::vector<QJsonObject> states;
  for (const QByteArray& line : reference.out.split('\n'))
    if (line.startsWith("state ")) states.push_back(QJsonDocument::fromJson(line.mid(6)).object());
  if (states.size() != kSteps.size()) Fail("the scripted session printed " + reference.out);
  // The click must hit a pin, or the status lines would show nothing worth comparing.
  if (states[4]["DisplayMode"].toInt() != 7 || states[4]["Label1"].toString().isEmpty())
    Fail("the click of the scripted session hit no pin");
  // The wheel and the drag must move the view, or a viewer that ignored them would pass.
  if (states[6]["Scale"] == states[5]["Scale"] ||
      states[6]["BottomOffsetX"] == states[5]["BottomOffsetX"])
    Fail("the wheel of the scripted session did not zoom");
  if (states[7]["BottomOffsetX"].toInt() != states[6]["BottomOffsetX"].toInt() + 60 ||
      states[7]["BottomOffsetY"].toInt() != states[6]["BottomOffsetY"].toInt() + 60)
    Fail("the drag of the scripted session did not pan by its way");

  // A tool that is not there fails the test: only a server that cannot start skips it.
  for (const char* tool : {"Xvfb", "xdotool", "xwd", "xwininfo", "xprop", "wmctrl"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      Fail(QString("%1 is not installed (scripts/setup.sh installs it)").arg(tool));
  }
  Xvfb x;
  if (const std::optional<QString> why = StartXvfb(x)) {
    std::printf("SKIP: no X server for the test: %s\n", qPrintable(*why));
    return kSkipped;
  }
  QProcessEnvironment env = base;
  env.insert("DISPLAY", x.display);
  env.insert("QT_QPA_PLATFORM", "xcb");
  for (const char* scaling : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                              "QT_ENABLE_HIGHDPI_SCALING", "QT_AUTO_SCREEN_SCALE_FACTOR"})
    env.remove(scaling);

  QProcess viewer;
  viewer.setProcessEnvironment(env);
  viewer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  viewer.start(zelmora, {board});
  if (!viewer.waitForStarted(5000)) Fail("the viewer does not start");
  struct Stop {
    QProcess& p;
    ~Stop() {
      p.kill();
      p.waitForFinished();
    }
  } stop{viewer};

  // The title names the board once it is drawn.
  const Run found =
      Execute("xdotool",
              {"search", "--sync", "--onlyvisible", "--name", "^Zelmora - demo\\.brd \\(top\\)$"},
              env, {}, 15000);
  const QByteArray window = found.out.split('\n').front().trimmed();
  if (found.status != 0 || window.isEmpty()) Fail("no window titled \"Zelmora - demo.brd (top)\"");
  Execute("xdotool", {"windowfocus", "--sync", QString::fromLatin1(window)}, env);

  int clientTop = -1;
  for (std::size_t i = 0; i < kSteps.size(); ++i) {
    const Step& step = kSteps[i];
    if (!step.xdotool.isEmpty()) {
      QStringList args;
      for (QString a : step.xdotool) {
        if (a == "%W") a = QString::fromLatin1(window);
        if (a.startsWith("%X")) a = QString::number(kPicture.x() + a.mid(2).toInt());
        if (a.startsWith("%Y")) a = QString::number(clientTop + kPicture.y() + a.mid(2).toInt());
        args << a;
      }
      const Run r = Execute("xdotool", args, env);
      if (r.status != 0) Fail(QString("xdotool %1: %2").arg(args.join(' '), r.err));
    }
    const bool top = states[i]["Image1Visible"].toBool();
    const QImage picture =
        LoadPng(QString("%1/%2-%3.png").arg(work).arg(i).arg(top ? "Image1" : "Image2"));
    const QImage status =
        ClientPart(LoadPng(QString("%1/%2-Frm_Main.png").arg(work).arg(i)), kStatus);
    if (status.isNull()) Fail("no client area in the scripted session's window");
    // The X server shows the step once the viewer has repainted.
    QElapsedTimer t;
    t.start();
    long long pictureDiff = -1, statusDiff = -1;
    QImage shown;
    do {
      const Run dump = Execute("xwd", {"-silent", "-id", QString::fromLatin1(window)}, env);
      const std::optional<QImage> captured = FromXwd(dump.out);
      if (!captured) Fail("xwd gave no picture: " + dump.err);
      shown = *captured;
      clientTop = ClientTop(shown);
      pictureDiff = Differing(ClientPart(shown, kPicture), picture);
      statusDiff = Differing(ClientPart(shown, kStatus), status);
      if (pictureDiff == 0 && statusDiff == 0) break;
      QThread::msleep(50);
    } while (t.elapsed() < kRepaintMs);
    if (pictureDiff != 0 || statusDiff != 0) {
      shown.save(QString("%1/%2-xvfb.png").arg(work).arg(i));
      Fail(QString("%1: %2 pixels of the picture and %3 of the status lines differ from the "
                   "scripted session (captured in %4/%5-xvfb.png)")
               .arg(step.name)
               .arg(pictureDiff)
               .arg(statusDiff)
               .arg(work)
               .arg(i));
    }
    std::printf("%-20s the same as the scripted session (%s side)\n", step.name,
                top ? "top" : "bottom");
    // Far enough apart that no two clicks make a double click.
    QThread::msleep(500);
  }
  const Run title = Execute("xdotool", {"getwindowname", QString::fromLatin1(window)}, env);
  if (title.out.trimmed() != "Zelmora - demo.brd (bottom)") Fail("the title became " + title.out);
  std::printf("status line 1: %s\n", qPrintable(states.back()["Label1"].toString()));
  Maximise(zelmora, script, window, env, base, work);
  for (const QSize screen : {QSize(1920, 1080), QSize(2560, 1080), QSize(3840, 2160)})
    Desk(zelmora, board, work, screen, base);
  return 0;
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // the steps in order with a failure
  try {
    return Session(argc, argv);
  } catch (const Failure& f) {
    std::fprintf(stderr, "FAIL: %s\n", qPrintable(f.why));
    return 1;
  }
}
