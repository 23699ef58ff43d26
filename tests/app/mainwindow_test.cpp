// The main window and the scripted sessions: menu, layouts, the fit to the screen, keys and
// mouse through real events, the guard's error box, traces and the script reader.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "app/opendialog.h"
#include "app/scriptparser.h"
#include "app/scriptrunner.h"
#include "app/tfrm_main.h"
#include "board/recordingcanvas.h"
#include "board/viewstate.h"
#include "support/formfont.h"
#include "windows/tform8.h"
#include "windows/tfrm_about.h"
#include "windows/tfrm_comp.h"
#include "windows/tfrm_content.h"
#include "windows/tfrm_nail.h"
#include "windows/tfrm_net.h"
#include "windows/tfrm_parts.h"
#include "windows/timage.h"

using namespace zelmora;

namespace {

std::string Fixture(const char* name) {
  return std::string(ZELMORA_TEST_DATA) + "/" + name + "/board.brd";
}

// The 10 x 8 board of the fit's worked example, and where its pin U1.1 (2.5, 3.5) is drawn on
// the top side at the home view.
const std::string kFit = Fixture("fit_10x8");
constexpr QPoint kPinU11{237, 311};

// The whole program as a session starts it: all eight windows, the main one on screen, what
// would go to the error box and the script's output collected.
struct Session {
  explicit Session(QSize screen = {800, 600}) : w(screen) {
    w.show();
    QCoreApplication::processEvents();
    runner = std::make_unique<ScriptRunner>(
        w, [this](std::string_view line) { output.emplace_back(line); });
  }
  // Runs script lines; the session's exit status.
  int Run(const std::string& script) { return runner->Run(script); }
  void Open(const std::string& path) { QCOMPARE(Run("open " + path + "\n"), 0); }

  TFrm_Main w;
  std::vector<std::string> output;
  std::unique_ptr<ScriptRunner> runner;
};

// A key as the keyboard delivers it; whether the window consumed it.
bool Type(QWidget* to, int key, const QString& text) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(to, &e);
  return e.isAccepted();
}

void Mouse(QWidget* to, QEvent::Type type, QPoint pixel, Qt::MouseButton button) {
  const QPointF at = static_cast<TImage*>(to)->ToWidget(pixel);
  const Qt::MouseButtons held =
      type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
  QMouseEvent e(type, at, to->mapToGlobal(at), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(to, &e);
}

struct View {
  int TopOffsetX, TopOffsetY, BottomOffsetX, BottomOffsetY, Scale, ZoomLevel;
  bool operator==(const View&) const = default;
};
View ViewOf(const ViewState& s) {
  return {s.TopOffsetX, s.TopOffsetY, s.BottomOffsetX, s.BottomOffsetY, s.Scale, s.ZoomLevel};
}
constexpr View kHome{82, 528, 82, 32, 62, 0};
char* toString(const View& v) {
  return QTest::toString(QString("offsets %1 %2 %3 %4, Scale %5, ZoomLevel %6")
                             .arg(v.TopOffsetX)
                             .arg(v.TopOffsetY)
                             .arg(v.BottomOffsetX)
                             .arg(v.BottomOffsetY)
                             .arg(v.Scale)
                             .arg(v.ZoomLevel));
}

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

Q_DECLARE_METATYPE(View)

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void menuCommands_data();
  void menuCommands();
  void menusShowTheirKeys_data();
  void menusShowTheirKeys();
  void viewMenuKeys();
  void layouts_data();
  void layouts();
  void formCreate_data();
  void formCreate();
  void statusLinesShowWhole_data();
  void statusLinesShowWhole();
  void resizeLaysOutFromTheDesign();
  void textsFitTheirControls_data();
  void textsFitTheirControls();
  void statusBarAnswers_data();
  void statusBarAnswers();
  void statusBarView();
  void statusLinesCopyable();
  void navigationKeys_data();
  void navigationKeys();
  void keysWithoutBoard();
  void sideSwitch_data();
  void sideSwitch();
  void dialogCommands_data();
  void dialogCommands();
  void toolWindows_data();
  void toolWindows();
  void nonLeftPress_data();
  void nonLeftPress();
  void doubleClickOrder_data();
  void doubleClickOrder();
  void errorBox_data();
  void errorBox();
  void errorPlace_data();
  void errorPlace();
  void exitEndsSession();
  void traceOnOff();
  void stateMembers();
  void badScriptLines_data();
  void badScriptLines();
  void editBoxesHoldAtMost32767();
  void scriptTexts_data();
  void scriptTexts();
  void jsonNumbers_data();
  void jsonNumbers();
};

void MainWindowTest::menuCommands_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("container");  // where the command sits
  QTest::addColumn<bool>("dropDown");
  QTest::addColumn<bool>("enabledAtStart");
  QTest::newRow("File1") << " File"
                         << "MainMenu1" << true << true;
  QTest::newRow("open1") << "Open"
                         << "File1" << false << true;
  QTest::newRow("close1") << "Close"
                          << "File1" << false << true;
  QTest::newRow("exit1") << "Exit"
                         << "File1" << false << true;
  QTest::newRow("Nail") << " Nail"
                        << "MainMenu1" << false << false;
  QTest::newRow("Comp") << "Comp"
                        << "MainMenu1" << false << false;
  QTest::newRow("parts") << " Parts"
                         << "MainMenu1" << false << false;
  QTest::newRow("Nets") << "Nets"
                        << "MainMenu1" << false << false;
  QTest::newRow("View1") << "View"
                         << "MainMenu1" << true << true;
  QTest::newRow("whole1") << "Whole board"
                          << "View1" << false << true;
  QTest::newRow("side1") << "Other side"
                         << "View1" << false << true;
  QTest::newRow("magnifier1") << "Magnifier"
                              << "View1" << false << true;
  QTest::newRow("fixture1") << "Fixture"
                            << "View1" << false << true;
  QTest::newRow("Help1") << "Help"
                         << "MainMenu1" << true << true;
  QTest::newRow("Content1") << "Content"
                            << "Help1" << false << true;
  QTest::newRow("About1") << "About"
                          << "Help1" << false << true;
}

void MainWindowTest::menuCommands() {
  QFETCH(QString, caption);
  QFETCH(QString, container);
  QFETCH(bool, dropDown);
  QFETCH(bool, enabledAtStart);
  Session s;
  QAction* a = s.w.findChild<QAction*>(QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY(a);
  QCOMPARE(a->text(), caption);
  QCOMPARE(a->menu() != nullptr, dropDown);
  QWidget* holder = container == "MainMenu1" ? static_cast<QWidget*>(s.w.MainMenu1)
                    : container == "File1"   ? static_cast<QWidget*>(s.w.File1)
                    : container == "View1"   ? static_cast<QWidget*>(s.w.View1)
                                             : static_cast<QWidget*>(s.w.Help1);
  QVERIFY(holder->actions().contains(a));

  QCOMPARE(a->isEnabled(), enabledAtStart);
  s.Open(kFit);
  QVERIFY(a->isEnabled());
  QCOMPARE(s.Run("menu close1\n"), 0);
  QCOMPARE(a->isEnabled(), enabledAtStart);
}

void MainWindowTest::menusShowTheirKeys_data() {
  QTest::addColumn<QString>("shown");
  QTest::newRow("open1") << "Ctrl+O";
  QTest::newRow("close1") << "Ctrl+W";
  QTest::newRow("exit1") << "Ctrl+Q";
  QTest::newRow("whole1") << "Home";
  QTest::newRow("side1") << "0";
  QTest::newRow("magnifier1") << "V";
  QTest::newRow("fixture1") << "Ctrl+L";
  QTest::newRow("Content1") << "F1";
}

// Each drop-down command shows its key beside it, as the menu draws it; the commands of the
// menu bar itself name theirs in their tips.
void MainWindowTest::menusShowTheirKeys() {
  QFETCH(QString, shown);
  Session s;
  QAction* a = s.w.findChild<QAction*>(QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY(a);
  QCOMPARE(a->shortcut().toString(QKeySequence::PortableText), shown);
  QCOMPARE(s.w.Nail->toolTip(), QString("Nail (key N)"));
  QCOMPARE(s.w.Comp->toolTip(), QString("Comp (key C)"));
  QCOMPARE(s.w.parts->toolTip(), QString("Parts (key P)"));
}

// The keys a menu shows for the view's keys act there too, and "Magnifier" shows the window as
// "v" does; typed on the window they reach its key handler as before.
void MainWindowTest::viewMenuKeys() {
  Session s;
  s.Open(kFit);
  QCOMPARE(s.Run("menu side1\n"), 0);
  QVERIFY(s.w.Image1->isHidden());
  s.w.magnifier1->trigger();
  QVERIFY(s.w.Form8->isVisible());
  QCOMPARE(s.Run("formkey Form8 v\nkey 0\n"), 0);
  QVERIFY(!s.w.Image1->isHidden());
  QVERIFY(!s.w.Form8->isVisible());
  QCOMPARE(s.w.side1->shortcutContext(), Qt::WidgetShortcut);
}

void MainWindowTest::layouts_data() {
  QTest::addColumn<QString>("script");  // %1 is the board of the worked example
  QTest::addColumn<bool>("board");      // the board layout, else the start layout
  QTest::addColumn<bool>("image1");
  QTest::addColumn<int>("displayMode");
  QTest::addColumn<int>("keptFiles");  // only the board on screen keeps its files
  QTest::newRow("start") << "" << false << false << 0 << 0;
  QTest::newRow("cancelled open") << "open\n" << false << false << 0 << 0;
  QTest::newRow("open") << "open %1\n" << true << true << 1 << 2;
  QTest::newRow("open, side switch") << "open %1\nkey 0\n" << true << false << 1 << 2;
  QTest::newRow("open, close") << "open %1\nmenu close1\n" << false << false << 0 << 0;
  QTest::newRow("open, close, cancelled open") << "open %1\nmenu close1\nopen\n"
                                               << false << false << 0 << 0;
  // The layout switches before the file is read.
  QTest::newRow("failed open") << "open " + Q(Fixture("flat_outline")) + "\n"
                               << true << true << 0 << 0;
  QTest::newRow("open, failed open")
      << QString("open %1\nopen %2\n").arg(Q(kFit), Q(Fixture("flat_outline"))) << true << true << 1
      << 0;
}

void MainWindowTest::layouts() {
  QFETCH(QString, script);
  QFETCH(bool, board);
  QFETCH(bool, image1);
  QFETCH(int, displayMode);
  QFETCH(int, keptFiles);
  Session s;
  QCOMPARE(s.Run(script.replace("%1", Q(kFit)).toStdString()), 0);
  TFrm_Main& w = s.w;
  QCOMPARE(int(w.viewer().board ? w.viewer().board->KeptFiles() : 0), keptFiles);
  QCOMPARE(w.Image1->isVisible(), image1);
  for (QWidget* shown :
       std::initializer_list<QWidget*>{w.Image2, w.Image3, w.Label1, w.Label2, w.Label4})
    QVERIFY2(shown->isVisible() == board, qPrintable(shown->objectName()));
  for (QWidget* splash : {w.Label3, w.Label6})
    QVERIFY2(splash->isVisible() == !board, qPrintable(splash->objectName()));
  for (QAction* a : {w.Nail, w.Comp, w.parts, w.Nets}) QCOMPARE(a->isEnabled(), board);
  QCOMPARE(static_cast<int>(w.viewer().DisplayMode), displayMode);
  QCOMPARE(w.pos(), QPoint(0, 0));
}

void MainWindowTest::formCreate_data() {
  QTest::addColumn<QSize>("screen");
  QTest::addColumn<QSize>("window");
  QTest::addColumn<QRect>("image1");
  QTest::addColumn<QRect>("image3");
  QTest::addColumn<QRect>("label2");
  QTest::addColumn<QRect>("label3");
  QTest::addColumn<int>("label3Font");
  QTest::addColumn<int>("label1Height");
  QTest::newRow("800x600") << QSize(800, 600) << QSize(800, 600) << QRect(5, 0, 784, 490)
                           << QRect(5, 495, 784, 50) << QRect(5, 509, 784, 16)
                           << QRect(288, 208, 249, 41) << 35 << 16;
  // Only the width decides whether to scale.
  QTest::newRow("800x480") << QSize(800, 480) << QSize(800, 600) << QRect(5, 0, 784, 490)
                           << QRect(5, 495, 784, 50) << QRect(5, 509, 784, 16)
                           << QRect(288, 208, 249, 41) << 35 << 16;
  QTest::newRow("1024x768") << QSize(1024, 768) << QSize(1024, 768) << QRect(6, 0, 1004, 627)
                            << QRect(6, 634, 1004, 64) << QRect(6, 652, 1004, 20)
                            << QRect(369, 266, 319, 52) << 45 << 20;
  QTest::newRow("640x480") << QSize(640, 480) << QSize(640, 480) << QRect(4, 0, 627, 392)
                           << QRect(4, 396, 627, 40) << QRect(4, 407, 627, 13)
                           << QRect(230, 166, 199, 33) << 28 << 13;
}

void MainWindowTest::formCreate() {
  QFETCH(QSize, screen);
  QFETCH(QSize, window);
  QFETCH(QRect, image1);
  QFETCH(QRect, image3);
  QFETCH(QRect, label2);
  QFETCH(QRect, label3);
  QFETCH(int, label3Font);
  QFETCH(int, label1Height);
  Session s(screen);
  TFrm_Main& w = s.w;
  QCOMPARE(w.size(), window);
  QCOMPARE(w.pos(), QPoint(0, 0));
  QCOMPARE(w.ScreenSize(), screen);
  QCOMPARE(w.Image1->geometry(), image1);
  QCOMPARE(w.Image2->geometry(), image1);
  QCOMPARE(w.Image3->geometry(), image3);
  QCOMPARE(w.Label2->geometry(), label2);
  QCOMPARE(w.Label3->geometry(), label3);
  const QString height = test::CheckFontHeight(w.Label3->font(), label3Font);
  QVERIFY2(height.isEmpty(), qPrintable(height));
  QCOMPARE(w.Label1->height(), label1Height);
  // The pictures are drawn for the pixels they take, and drawn on in logical pixels: the far
  // corner is still (783, 489).
  QCOMPARE(w.Image1->bitmap().size(), image1.size());
  QCOMPARE(w.Image1->canvas().Width(), view::kWidth);
  QCOMPARE(w.Image1->ToBitmap(QPointF(image1.width() - 0.5, image1.height() - 0.5)),
           QPoint(view::kWidth - 1, view::kHeight - 1));
}

// Every text row of the status lines shows, descenders too, and the pictures lie inside the
// window, at design size, fitted to screens of every shape and after the window is resized: the
// ink within what each line shows of itself is all the ink of its text drawn alone.
void MainWindowTest::statusLinesShowWhole_data() {
  QTest::addColumn<QSize>("screen");
  QTest::addColumn<QSize>("resizedTo");  // invalid: as fitted at start
  const QSize screens[] = {{800, 600},   {1024, 768},  {1280, 1024}, {1366, 768}, {1920, 1080},
                           {1920, 1200}, {2560, 1080}, {3840, 2160}, {640, 480},  {1600, 1200}};
  for (const QSize screen : screens)
    QTest::addRow("%dx%d", screen.width(), screen.height()) << screen << QSize();
  for (const QSize window : {QSize(1000, 700), QSize(1600, 1000), QSize(640, 480), QSize(400, 300)})
    for (const QSize screen : {QSize(800, 600), QSize(1920, 1080)})
      QTest::addRow("%dx%d resized to %dx%d", screen.width(), screen.height(), window.width(),
                    window.height())
          << screen << window;
}

void MainWindowTest::statusLinesShowWhole() {
  QFETCH(QSize, screen);
  QFETCH(QSize, resizedTo);
  // Pixels that are not black: the ink of the red texts on their black ground.
  const auto ink = [](const QImage& image, QRect r) {
    std::vector<int> rows;  // ink per row of r
    for (int y = r.top(); y <= r.bottom(); ++y) {
      int n = 0;
      for (int x = r.left(); x <= r.right(); ++x) n += (image.pixel(x, y) & 0xffffff) != 0;
      rows.push_back(n);
    }
    return rows;
  };
  const auto total = [](const std::vector<int>& rows) {
    return std::accumulate(rows.begin(), rows.end(), 0);
  };
  Session s(screen);
  s.Open(kFit);
  if (resizedTo.isValid()) {
    QCOMPARE(
        s.Run(
            QString("resize %1 %2\n").arg(resizedTo.width()).arg(resizedTo.height()).toStdString()),
        0);
    QCOMPARE(s.w.size(), resizedTo);
  }
  const std::string text = "_gJy J1.10 /USB/USB1_P";
  s.w.viewer().status = {text, text, text};
  QVERIFY(s.w.Guarded([] {}));
  const QImage shot = s.w.grab().toImage();
  // What the window shows of its client area: below the menu bar, within the window.
  const QRect client(s.w.centralWidget()->mapTo(&s.w, QPoint(0, 0)), s.w.centralWidget()->size());
  QVERIFY(s.w.rect().contains(client));
  // The desktop status bar takes the spare band below the status lines, where there is one.
  QCOMPARE(s.w.statusBar()->isVisible(), resizedTo != QSize(400, 300));
  for (const TImage* picture : {s.w.Image1, s.w.Image2, s.w.Image3})
    QVERIFY2(client.contains(picture->geometry().translated(client.topLeft())),
             qPrintable(picture->objectName()));
  // In the order they are stacked: each may cover the bottom of the one before.
  const QLabel* lines[] = {s.w.Label1, s.w.Label2, s.w.Label4};
  for (int i = 0; i < 3; ++i) {
    const QLabel* line = lines[i];
    QRect shown = line->geometry();
    for (int j = i + 1; j < 3; ++j)
      if (lines[j]->geometry().intersects(shown)) shown.setBottom(lines[j]->y() - 1);
    shown.translate(client.topLeft());
    QVERIFY2(client.contains(shown), qPrintable(line->objectName()));

    // The same text drawn alone as a label draws it, with a line's height of room above it and
    // two below.
    const int h = line->height();
    QImage whole(line->width(), 4 * h, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::black);
    {
      QPainter p(&whole);
      p.setFont(line->font());
      p.setPen(line->palette().color(QPalette::WindowText));
      p.drawText(QRect(0, h, line->width(), 3 * h), int(line->alignment()), line->text());
    }
    const std::vector<int> all = ink(whole, whole.rect());
    // The text has ink below its baseline, and all of it shows within the line.
    const int baseline = h + QFontMetrics(line->font()).ascent();
    QVERIFY(std::accumulate(all.begin() + baseline + 1, all.end(), 0) > 0);
    QCOMPARE(total(ink(shot, shown)), total(all));
  }
}

// However many sizes the window went through, an 800 x 600 window has the design's layout, and
// the view and its pictures' drawing are the window's size's business no more than before.
void MainWindowTest::resizeLaysOutFromTheDesign() {
  Session design;
  design.Open(kFit);
  QCOMPARE(design.Run("key +4\n"), 0);
  Session s({1920, 1080});
  s.Open(kFit);
  QCOMPARE(s.Run("key +4\nstate\nresize 1000 700\nresize 641 479\nresize 1600 1000\n"
                 "resize 800 600\nstate\n"),
           0);
  QCOMPARE(s.output.size(), std::size_t(2));
  // All but where the Fixture window would open, which goes with the window's size.
  const auto view = [](const std::string& line) {
    QJsonObject state = QJsonDocument::fromJson(QByteArray::fromStdString(line.substr(6))).object();
    QJsonObject windows = state["windows"].toObject();
    windows.remove("Frm_Fixture");
    state["windows"] = windows;
    return state;
  };
  QCOMPARE(view(s.output[1]), view(s.output[0]));
  const auto layout = [](TFrm_Main& w) {
    QStringList out;
    for (const QWidget* c : w.centralWidget()->findChildren<QWidget*>())
      out << QString("%1 %2,%3 %4x%5 font %6")
                 .arg(c->objectName())
                 .arg(c->x())
                 .arg(c->y())
                 .arg(c->width())
                 .arg(c->height())
                 .arg(c->font().pixelSize());
    for (const QWidget* c : w.Form8->findChildren<QWidget*>())
      out << QString("Form8.%1 %2,%3 %4x%5")
                 .arg(c->objectName())
                 .arg(c->x())
                 .arg(c->y())
                 .arg(c->width())
                 .arg(c->height());
    out << QString("Form8 %1x%2").arg(w.Form8->width()).arg(w.Form8->height());
    return out;
  };
  QCOMPARE(layout(s.w), layout(design.w));
  // And the pictures are drawn for it again, as the design's.
  for (const char* name : {"Image1", "Image2", "Image3"}) {
    const auto* shown = s.w.findChild<TImage*>(name);
    const auto* designed = design.w.findChild<TImage*>(name);
    QVERIFY2(shown->bitmap() == designed->bitmap(), name);
  }
}

// A font height gives a cell no higher, for every text of every window: each label and button
// holds a whole line of its text, at design size and after the start-up fit.
void MainWindowTest::textsFitTheirControls_data() {
  QTest::addColumn<QSize>("screen");
  for (const QSize screen : {QSize(800, 600), QSize(1024, 768), QSize(640, 480), QSize(1280, 1024),
                             QSize(1600, 1200), QSize(1366, 768), QSize(2560, 1080)})
    QTest::addRow("%dx%d", screen.width(), screen.height()) << screen;
}

void MainWindowTest::textsFitTheirControls() {
  QFETCH(QSize, screen);
  Session s(screen);
  int checked = 0;
  for (QWidget* c : s.w.findChildren<QWidget*>()) {
    if (!qobject_cast<QLabel*>(c) && !qobject_cast<QPushButton*>(c)) continue;
    const QString name = c->window()->objectName() + "." + c->objectName();
    QVERIFY2(test::CellHeight(c->font()) <= c->height(), qPrintable(name));
    ++checked;
  }
  QVERIFY(checked > 40);
}

// After each search the status bar says in one line what was found and on which side.
void MainWindowTest::statusBarAnswers_data() {
  QTest::addColumn<QString>("board");
  QTest::addColumn<QString>("script");
  QTest::addColumn<QString>("answer");
  const QString fit = "fit_10x8", both = "search_fixture";
  const auto nails = [](const char* a, const char* b = "", const char* c = "") {
    return QString(
               "edit Frm_Nail.Edit1 %1\nedit Frm_Nail.Edit2 %2\nedit Frm_Nail.Edit3 %3\n"
               "click Frm_Nail.ok\n")
        .arg(a, b, c);
  };
  const auto parts = [](const char* a, const char* b = "") {
    return QString("edit Frm_Parts.Edit1 %1\nedit Frm_Parts.Edit2 %2\nclick Frm_Parts.ok\n")
        .arg(a, b);
  };
  const auto pin = [](const char* t) {
    return QString("edit Frm_Comp.Edit1 %1\nclick Frm_Comp.ok\n").arg(t);
  };
  const auto net = [](const char* t) {
    return QString("edit frm_Net.Edit1 %1\nclick frm_Net.ok\n").arg(t);
  };
  QTest::newRow("nail found") << fit << nails("12") << "Nail 12: top";
  QTest::newRow("nail missing") << fit << nails("9999") << "Nail 9999: not on either side";
  QTest::newRow("nail on both sides") << both << nails("12") << "Nail 12: top and bottom";
  QTest::newRow("three nails") << both << nails("13", "14", "9999")
                               << "Nail 13: top; Nail 14: bottom; Nail 9999: not on either side";
  QTest::newRow("nail boxes empty") << fit << nails("") << "";
  QTest::newRow("pin found") << fit << pin("U1.1") << "U1.1: top, net GND";
  QTest::newRow("pin on the bottom") << fit << pin("C1.1") << "C1.1: bottom, net GND";
  QTest::newRow("pin missing") << fit << pin("U37.99") << "U37.99: no such pin";
  // A net name is whole, however long (status line 1 shows its first 20 characters).
  QTest::newRow("pin on a long net")
      << "long_net" << pin("u2.1") << "u2.1: top, net VCC_3V3_AUX_SEQUENCED_RAIL";
  QTest::newRow("click on a long net") << "long_net"
                                       << "press left 237 311\n"
                                       << "U2.1: top, net VCC_3V3_AUX_SEQUENCED_RAIL";
  QTest::newRow("part found") << fit << parts("U1") << "Part U1: top";
  QTest::newRow("part missing") << fit << parts("J_SOM") << "J_SOM: no such part";
  QTest::newRow("two parts") << both << parts("C3", "U1") << "Part C3: bottom; Part U1: top";
  // The net as the files spell it, its pins counted on both sides (R7.2's "GND " is another net).
  QTest::newRow("net found") << both << net("gnd") << "Net GND: 3 pins";
  QTest::newRow("a fourth line is no net") << fit << net("X") << "no such net";
  QTest::newRow("net missing") << fit << net("NOPE") << "no such net";
  // A click that names a pin answers as the pin search does; a click beside every pin leaves
  // the marks and says so.
  QTest::newRow("click on a pin") << fit << "press left 237 311\n"
                                  << "U1.1: top, net GND";
  QTest::newRow("click beside") << fit << pin("C1.1") + "press left 5 5\n"
                                << "No pin here";
  // The answer goes with the marks: opening a board, the reset and closing forget it.
  QTest::newRow("open forgets") << fit << nails("12") + "open " + Q(kFit) + "\n"
                                << "";
  QTest::newRow("reset forgets") << fit << nails("12") + "key /\n"
                                 << "";
  QTest::newRow("close forgets") << fit << pin("U1.1") + "menu close1\n"
                                 << "";
}

void MainWindowTest::statusBarAnswers() {
  QFETCH(QString, board);
  QFETCH(QString, script);
  QFETCH(QString, answer);
  Session s;
  s.Open(Fixture(board.toLatin1().constData()));
  QCOMPARE(s.Run(script.toStdString()), 0);
  QCOMPARE(s.output, std::vector<std::string>{});
  QCOMPARE(s.w.StatusAnswer->text(), answer);
  QVERIFY(s.w.StatusAnswer->isVisible());
}

// The side on screen, the board point under the pointer in board units and the Scale.
void MainWindowTest::statusBarView() {
  Session s;
  const auto fields = [&s] {
    return QStringList{s.w.StatusSide->text(), s.w.StatusPoint->text(), s.w.StatusScale->text()};
  };
  QCOMPARE(fields(), (QStringList{"", "", ""}));
  s.Open(kFit);
  // U1.1 at (2.5, 3.5) is drawn at (237, 311) on the top side.
  QCOMPARE(s.Run("move 237 311\n"), 0);
  QCOMPARE(fields(), (QStringList{"Top", "2.50, 3.50", "Scale 62"}));
  // The bottom shows the same place turned over about the view's middle line (y = 245): under
  // (237, 311) lies what the top showed under (237, 179).
  QCOMPARE(s.Run("key 0\n"), 0);
  QCOMPARE(fields(), (QStringList{"Bottom", "2.50, 5.63", "Scale 62"}));
  QCOMPARE(s.Run("wheel 237 311 1\n"), 0);
  QCOMPARE(fields(), (QStringList{"Bottom", "2.50, 5.63", "Scale 102"}));
  QCOMPARE(s.Run("menu close1\n"), 0);
  QCOMPARE(fields(), (QStringList{"", "", ""}));
}

// A status line can be selected with the mouse and copied with Ctrl+C, and the keys typed
// afterwards still reach the view.
void MainWindowTest::statusLinesCopyable() {
  Session s;
  s.Open(kFit);
  s.w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&s.w));
  s.w.viewer().status = {"first line", " U1.1  GND  ", "third"};
  s.w.viewer().answer = "Nail 12: top";
  QVERIFY(s.w.Guarded([] {}));
  const auto select = [](QLabel* l) {
    const int y = l->height() / 2;
    QTest::mousePress(l, Qt::LeftButton, {}, QPoint(0, y));
    QTest::mouseMove(l, QPoint(l->width() - 1, y));
    QTest::mouseRelease(l, Qt::LeftButton, {}, QPoint(l->width() - 1, y));
  };
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  select(s.w.Label2);
  QCOMPARE(s.w.Label2->selectedText(), QString(" U1.1  GND  "));
  QTest::keySequence(&s.w, QKeySequence::Copy);
  QCOMPARE(clipboard->text(), QString(" U1.1  GND  "));
  // Selecting another text drops the first selection: Ctrl+C copies the last one.
  select(s.w.StatusAnswer);
  QVERIFY(!s.w.Label2->hasSelectedText());
  QTest::keySequence(&s.w, QKeySequence::Copy);
  QCOMPARE(clipboard->text(), QString("Nail 12: top"));
  // No text took the keyboard: a typed 4 pans as before.
  for (QLabel* l : {s.w.Label1, s.w.Label2, s.w.Label4, s.w.StatusAnswer})
    QVERIFY(QApplication::focusWidget() != l);
  QWidget* typedOn = QApplication::focusWidget() ? QApplication::focusWidget() : &s.w;
  QTest::keyClick(typedOn, Qt::Key_4, Qt::NoModifier);
  QCOMPARE(s.w.viewer().vs.TopOffsetX, kHome.TopOffsetX + 80);
}

void MainWindowTest::navigationKeys_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("consumed");
  QTest::addColumn<bool>("redraws");
  QTest::addColumn<View>("after");
  const View right{162, 528, 162, 32, 62, 0}, left{2, 528, 2, 32, 62, 0};
  const View down{82, 608, 82, 112, 62, 0}, up{82, 448, 82, -48, 62, 0};
  QTest::newRow("4") << int(Qt::Key_4) << "4" << true << true << right;
  QTest::newRow("%") << int(Qt::Key_Percent) << "%" << true << true << right;
  QTest::newRow("6") << int(Qt::Key_6) << "6" << true << true << left;
  QTest::newRow("'") << int(Qt::Key_Apostrophe) << "'" << true << true << left;
  QTest::newRow("8") << int(Qt::Key_8) << "8" << true << true << down;
  QTest::newRow("&") << int(Qt::Key_Ampersand) << "&" << true << true << down;
  QTest::newRow("2") << int(Qt::Key_2) << "2" << true << true << up;
  QTest::newRow("(") << int(Qt::Key_ParenLeft) << "(" << true << true << up;
  // Centred on 245 at the new scale.
  QTest::newRow("+") << int(Qt::Key_Plus) << "+" << true << true
                     << View{-118, 653, -118, -163, 102, 1};
  // Refused at a Scale of 62 (not above 80): nothing changes and nothing is drawn.
  QTest::newRow("-") << int(Qt::Key_Minus) << "-" << true << false << kHome;
  QTest::newRow("/") << int(Qt::Key_Slash) << "/" << true << true << kHome;
  QTest::newRow("x") << int(Qt::Key_X) << "x" << false << false << kHome;
  // The arrow keys type nothing and pan as the digits do.
  QTest::newRow("left arrow") << int(Qt::Key_Left) << "" << true << true << right;
  QTest::newRow("up arrow") << int(Qt::Key_Up) << "" << true << true << down;
  QTest::newRow("right arrow") << int(Qt::Key_Right) << "" << true << true << left;
  QTest::newRow("down arrow") << int(Qt::Key_Down) << "" << true << true << up;
  // Home types nothing: it is the shortcut of "Whole board".
  QTest::newRow("home") << int(Qt::Key_Home) << "" << true << true
                        << View{102, 477, 102, 13, 58, 0};
  QTest::newRow("n") << int(Qt::Key_N) << "n" << false << false << kHome;
  QTest::newRow("C") << int(Qt::Key_C) << "C" << false << false << kHome;
  QTest::newRow("p") << int(Qt::Key_P) << "p" << false << false << kHome;
  QTest::newRow("V") << int(Qt::Key_V) << "V" << false << false << kHome;
}

void MainWindowTest::navigationKeys() {
  QFETCH(int, key);
  QFETCH(QString, text);
  QFETCH(bool, consumed);
  QFETCH(bool, redraws);
  QFETCH(View, after);
  Session s;
  s.Open(kFit);
  QCOMPARE(ViewOf(s.w.viewer().vs), kHome);
  RecordingCanvas top("Image1", view::kWidth, view::kHeight);
  s.w.viewer().pictures.Image1 = &top;

  QCOMPARE(Type(&s.w, key, text), consumed);
  QCOMPARE(ViewOf(s.w.viewer().vs), after);
  QCOMPARE(!top.lines().empty(), redraws);
  s.w.viewer().pictures = s.w.PaintedPictures();
}

void MainWindowTest::keysWithoutBoard() {
  Session s;
  Viewer& v = s.w.viewer();
  RecordingCanvas top("Image1", view::kWidth, view::kHeight);
  v.pictures.Image1 = &top;
  // The keys do not ask whether a board is open: the view moves, nothing is drawn.
  QVERIFY(Type(&s.w, Qt::Key_4, "4"));
  QVERIFY(Type(&s.w, Qt::Key_Plus, "+"));
  QCOMPARE(ViewOf(v.vs), (View{392, 245, 392, 245, 40, 1}));
  // No side to switch to.
  QVERIFY(Type(&s.w, Qt::Key_0, "0"));
  QVERIFY(!v.Image1Visible);
  QVERIFY(s.w.Image1->isHidden());
  // "/" only brings the view home and empties the status lines.
  v.status = {"a", "b", "c"};
  QVERIFY(Type(&s.w, Qt::Key_Slash, "/"));
  QCOMPARE(ViewOf(v.vs), (View{0, 0, 0, 0, 0, 0}));
  QCOMPARE(v.DisplayMode, DisplayMode::NoBoard);
  for (QLabel* l : {s.w.Label1, s.w.Label2, s.w.Label4}) QCOMPARE(l->text(), QString());
  QVERIFY(top.lines().empty());
  v.pictures = s.w.PaintedPictures();
}

void MainWindowTest::sideSwitch_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("query");  // a left press on a pin first: display mode 7
  QTest::addColumn<QStringList>("status");
  const QStringList empty{"", "", ""};
  const QStringList kept{" U1.1  GND  ", "b", "c"};
  QTest::newRow("0") << "0" << false << empty;
  QTest::newRow("space") << " " << false << empty;
  QTest::newRow("0 after a query") << "0" << true << kept;
  QTest::newRow("space after a query") << " " << true << kept;
}

void MainWindowTest::sideSwitch() {
  QFETCH(QString, text);
  QFETCH(bool, query);
  QFETCH(QStringList, status);
  Session s;
  s.Open(kFit);
  Viewer& v = s.w.viewer();
  s.w.Guarded([&] { v.status = {"a", "b", "c"}; });
  if (query) Mouse(s.w.Image1, QEvent::MouseButtonPress, kPinU11, Qt::LeftButton);
  QCOMPARE(v.DisplayMode, query ? DisplayMode::PointQuery : DisplayMode::PlainBoard);

  QVERIFY(Type(&s.w, text == " " ? Qt::Key_Space : Qt::Key_0, text));
  QVERIFY(s.w.Image1->isHidden());
  QVERIFY(s.w.Image2->isVisible());
  QCOMPARE((QStringList{s.w.Label1->text(), s.w.Label2->text(), s.w.Label4->text()}), status);
  QVERIFY(Type(&s.w, text == " " ? Qt::Key_Space : Qt::Key_0, text));
  QVERIFY(s.w.Image1->isVisible());
}

void MainWindowTest::dialogCommands_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<bool>("withBoard");
  QTest::addColumn<QString>("window");
  QTest::addColumn<QStringList>("emptied");  // the other boxes keep their texts
  const QStringList nail{"Frm_Nail.Edit1", "Frm_Nail.Edit2", "Frm_Nail.Edit3"};
  const QStringList comp{"Frm_Comp.Edit1"};
  const QStringList parts{"Frm_Parts.Edit1", "Frm_Parts.Edit2", "Frm_Parts.Edit3"};
  // The dialog keys work while the menu commands are greyed out.
  QTest::newRow("key n") << "key n" << false << "Frm_Nail" << nail;
  QTest::newRow("key N") << "key N" << false << "Frm_Nail" << nail;
  QTest::newRow("key c") << "key c" << false << "Frm_Comp" << comp;
  QTest::newRow("key C") << "key C" << false << "Frm_Comp" << comp;
  QTest::newRow("key p") << "key p" << false << "Frm_Parts" << parts;
  QTest::newRow("key P") << "key P" << false << "Frm_Parts" << parts;
  QTest::newRow("key v") << "key v" << false << "Form8" << QStringList();
  QTest::newRow("menu Nail") << "menu Nail" << true << "Frm_Nail" << nail;
  QTest::newRow("menu Comp") << "menu Comp" << true << "Frm_Comp" << comp;
  QTest::newRow("menu parts") << "menu parts" << true << "Frm_Parts" << parts;
  QTest::newRow("menu Nets") << "menu Nets" << true << "frm_Net" << QStringList();
  QTest::newRow("menu Content1") << "menu Content1" << false << "frm_content" << QStringList();
  QTest::newRow("menu About1") << "menu About1" << false << "Frm_About" << QStringList();
  // Shown already: brought forward, and the boxes are emptied all the same.
  QTest::newRow("key n twice") << "key n\nedit Frm_Nail.Edit1 7\nkey n" << false << "Frm_Nail"
                               << nail;
}

void MainWindowTest::dialogCommands() {
  QFETCH(QString, command);
  QFETCH(bool, withBoard);
  QFETCH(QString, window);
  QFETCH(QStringList, emptied);
  Session s;
  if (withBoard) s.Open(kFit);
  QLineEdit* edits[] = {s.w.Frm_Nail->Edit1,  s.w.Frm_Nail->Edit2,  s.w.Frm_Nail->Edit3,
                        s.w.Frm_Comp->Edit1,  s.w.Frm_Parts->Edit1, s.w.Frm_Parts->Edit2,
                        s.w.Frm_Parts->Edit3, s.w.frm_Net->Edit1};
  for (QLineEdit* e : edits) e->setText("x");
  QCOMPARE(s.Run(command.toStdString() + "\n"), 0);

  const QWidget* windows[] = {s.w.Frm_Nail,  s.w.Frm_Comp, s.w.Frm_Parts, s.w.frm_content,
                              s.w.Frm_About, s.w.frm_Net,  s.w.Form8};
  for (const QWidget* other : windows)
    QVERIFY2(other->isVisible() == (other->objectName() == window),
             qPrintable(other->objectName()));
  for (QLineEdit* e : edits) {
    const QString name = e->window()->objectName() + "." + e->objectName();
    QCOMPARE(e->text(), emptied.contains(name) ? QString() : QString("x"));
  }
}

// The other windows belong to the main one: kept above it, transient for it, no task-bar
// entries of their own; shown by their command, each takes the keyboard as before.
void MainWindowTest::toolWindows_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<bool>("frameless");
  QTest::newRow("Frm_Nail") << "key n" << false;
  QTest::newRow("Frm_Comp") << "key c" << false;
  QTest::newRow("Frm_Parts") << "key p" << false;
  QTest::newRow("frm_content") << "menu Content1" << false;
  QTest::newRow("Frm_About") << "menu About1" << false;
  QTest::newRow("frm_Net") << "menu Nets" << false;
  QTest::newRow("Form8") << "key v" << true;
}

void MainWindowTest::toolWindows() {
  QFETCH(QString, command);
  QFETCH(bool, frameless);
  Session s;
  s.Open(kFit);
  const QWidget* windows[] = {s.w.Frm_Nail,  s.w.Frm_Comp, s.w.Frm_Parts, s.w.frm_content,
                              s.w.Frm_About, s.w.frm_Net,  s.w.Form8};
  const auto named = std::find_if(std::begin(windows), std::end(windows), [](const QWidget* w) {
    return w->objectName() == QLatin1String(QTest::currentDataTag());
  });
  QVERIFY(named != std::end(windows));
  QWidget* w = const_cast<QWidget*>(*named);
  QCOMPARE(w->parentWidget(), &s.w);
  QVERIFY(w->isWindow());
  QCOMPARE(w->windowType(), Qt::Tool);
  QCOMPARE(bool(w->windowFlags() & Qt::FramelessWindowHint), frameless);
  QCOMPARE(bool(w->windowFlags() & Qt::WindowStaysOnTopHint), false);
  QCOMPARE(w->windowModality(), Qt::NonModal);

  QCOMPARE(s.Run(command.toStdString() + "\n"), 0);
  QVERIFY(w->isVisible());
  QVERIFY(w->windowHandle());
  QCOMPARE(w->windowHandle()->transientParent(), s.w.windowHandle());
  QVERIFY(QTest::qWaitForWindowActive(w));
  // The main window takes the keyboard back with a click; the window stays on screen.
  s.w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&s.w));
  QVERIFY(w->isVisible());
}

void MainWindowTest::nonLeftPress_data() {
  QTest::addColumn<int>("button");
  QTest::addColumn<bool>("query");
  QTest::newRow("right") << int(Qt::RightButton) << false;
  QTest::newRow("middle") << int(Qt::MiddleButton) << false;
  QTest::newRow("right after a query") << int(Qt::RightButton) << true;
}

void MainWindowTest::nonLeftPress() {
  QFETCH(int, button);
  QFETCH(bool, query);
  Session s;
  s.Open(kFit);
  Viewer& v = s.w.viewer();
  if (query) Mouse(s.w.Image1, QEvent::MouseButtonPress, kPinU11, Qt::LeftButton);
  const DisplayMode mode = v.DisplayMode;
  const QString label1 = s.w.Label1->text();
  QCOMPARE(s.Run("key +4\n"), 0);
  QVERIFY(ViewOf(v.vs) != kHome);

  RecordingCanvas top("Image1", view::kWidth, view::kHeight);
  v.pictures.Image1 = &top;
  Mouse(s.w.Image1, QEvent::MouseButtonPress, {5, 5}, Qt::MouseButton(button));
  QCOMPARE(ViewOf(v.vs), kHome);
  QCOMPARE(v.DisplayMode, mode);
  QCOMPARE(s.w.Label1->text(), label1);
  QVERIFY(!top.lines().empty());
  v.pictures = s.w.PaintedPictures();
}

void MainWindowTest::doubleClickOrder_data() {
  QTest::addColumn<QPoint>("at");
  QTest::addColumn<int>("displayMode");
  QTest::addColumn<QString>("label1");
  // The first press queries the unzoomed picture, where the pin lies under the pointer.
  QTest::newRow("pin under the first press") << kPinU11 << 7 << " U1.1  GND  ";
  // The zoom brings the pin under the pointer, where the second press finds it.
  QTest::newRow("pin under the second press") << QPoint(283, 300) << 7 << " U1.1  GND  ";
  QTest::newRow("no pin") << QPoint(600, 100) << 1 << "";
}

void MainWindowTest::doubleClickOrder() {
  QFETCH(QPoint, at);
  QFETCH(int, displayMode);
  QFETCH(QString, label1);
  Session s;
  s.Open(kFit);
  // The events of a double click, as the platform delivers them.
  for (QEvent::Type t : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                         QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
    Mouse(s.w.Image1, t, at, Qt::LeftButton);
  const ViewState& vs = s.w.viewer().vs;
  QCOMPARE(vs.Scale, 102);
  QCOMPARE(vs.ZoomLevel, 1);
  QCOMPARE((QPoint(vs.MouseX, vs.MouseY)), at);
  QCOMPARE(static_cast<int>(s.w.viewer().DisplayMode), displayMode);
  QCOMPARE(s.w.Label1->text(), label1);
}

// Outside a script the error is shown in the box, over whatever the handler had drawn, with
// the file and the line where the reader stood under the text.
void MainWindowTest::errorBox_data() {
  QTest::addColumn<QByteArray>("board");  // the chosen file's bytes; null: no such file
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("place");  // after the file's path
  QTest::newRow("missing file") << QByteArray() << "File not found"
                                << "";
  // The outline's 1,235th line holds a decimal comma.
  QByteArray outline = "BAD NUMBER\r\n";
  for (int i = 2; i < 1235; ++i) outline += "0 " + QByteArray::number(i % 7) + "\r\n";
  QTest::newRow("bad number") << outline + "4 2,5\r\n1 1 1 1\r\n"
                              << "Invalid numeric input"
                              << ", line 1,235";
}

void MainWindowTest::errorBox() {
  QFETCH(QByteArray, board);
  QFETCH(QString, text);
  QFETCH(QString, place);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const std::string path = board.isNull()
                               ? std::string(ZELMORA_TEST_DATA) + "/no_such_folder/board.brd"
                               : folder.filePath("board.brd").toStdString();
  if (!board.isNull()) {
    QFile f(Q(path));
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(board) == board.size());
  }
  TFrm_Main w(QSize(800, 600));
  w.show();
  auto answer = std::make_unique<AnsweringOpenDialog>();
  answer->Answer(path);
  w.SetOpenDialog(std::move(answer));
  QString title, shownText, detail, details;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool imageShown = false;
  // The box runs its own event loop; this looks for it from there.
  QTimer closer;
  closer.setInterval(10);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    closer.stop();
    title = box->windowTitle();
    shownText = box->text();
    detail = box->informativeText();
    details = box->detailedText();
    icon = box->icon();
    imageShown = w.Image1->isVisible();
    box->accept();
  });
  closer.start();
  w.open1->trigger();
  closer.stop();
  QCOMPARE(title, QString("Zelmora"));
  QCOMPARE(shownText, text);
  QCOMPARE(detail, Q(path) + place);
  QCOMPARE(details, QString());
  QCOMPARE(icon, QMessageBox::Critical);
  QVERIFY(imageShown);
  QCOMPARE(w.viewer().DisplayMode, DisplayMode::NoBoard);
}

void MainWindowTest::errorPlace_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<qulonglong>("line");
  QTest::addColumn<QString>("place");
  QTest::newRow("no file") << QByteArray() << 0ull << "";
  QTest::newRow("line not known") << QByteArray("jet.CON") << 0ull << "jet.CON";
  QTest::newRow("line 1") << QByteArray("board.brd") << 1ull << "board.brd, line 1";
  QTest::newRow("999") << QByteArray("board.brd") << 999ull << "board.brd, line 999";
  QTest::newRow("1,000") << QByteArray("board.brd") << 1000ull << "board.brd, line 1,000";
  QTest::newRow("12,345") << QByteArray("/b/board.brd") << 12345ull << "/b/board.brd, line 12,345";
  QTest::newRow("123,456") << QByteArray("board.brd") << 123456ull << "board.brd, line 123,456";
  QTest::newRow("4,294,967,296") << QByteArray("board.brd") << 4294967296ull
                                 << "board.brd, line 4,294,967,296";
  // A name in the file system's bytes, UTF-8 here.
  QTest::newRow("utf-8 name") << QByteArray("pl\xc3\xa4tte.brd") << 7ull
                              << QString::fromUtf8("pl\u00e4tte.brd, line 7");
}

void MainWindowTest::errorPlace() {
  QFETCH(QByteArray, file);
  QFETCH(qulonglong, line);
  QFETCH(QString, place);
  QCOMPARE(ErrorBox::Place(file.toStdString(), line), place);
}

void MainWindowTest::exitEndsSession() {
  Session s;
  QCOMPARE(s.Run("menu exit1\necho after\n"), 0);
  QVERIFY(s.w.closed());
  QVERIFY(!s.w.isVisible());
  QVERIFY(s.output.empty());
}

void MainWindowTest::traceOnOff() {
  Session s;
  QCOMPARE(s.Run("trace on\nopen " + kFit + "\necho on\ntrace off\n"), 0);
  // While traced the bitmap was painted as well: the outline's top edge.
  QCOMPARE(s.w.Image1->bitmap().pixel(400, 32), qRgb(255, 0, 0));
  QCOMPARE(s.Run("key 4\necho off\n"), 0);
  const auto on = std::find(s.output.begin(), s.output.end(), "on");
  QVERIFY(on != s.output.end());
  QVERIFY(on != s.output.begin());
  for (auto it = s.output.begin(); it != on; ++it)
    QVERIFY2(it->rfind("Image1 ", 0) == 0 || it->rfind("Image2 ", 0) == 0 ||
                 it->rfind("Image3 ", 0) == 0,
             it->c_str());
  // Nothing is printed once off, and the pictures are drawn straight into their bitmaps.
  QCOMPARE(std::next(on, 1)->c_str(), "off");
  const Pictures& p = s.w.viewer().pictures;
  const Pictures painted = s.w.PaintedPictures();
  QCOMPARE(p.Image1, painted.Image1);
  QCOMPARE(p.Form8Image2, painted.Form8Image2);
}

void MainWindowTest::stateMembers() {
  Session s;
  s.Open(kFit);
  QCOMPARE(s.Run("state\n"), 0);
  QCOMPARE(s.output.size(), std::size_t(1));
  QVERIFY(s.output[0].rfind("state ", 0) == 0);
  QJsonParseError error;
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray::fromStdString(s.output[0].substr(6)), &error);
  QVERIFY2(doc.isObject(), qPrintable(error.errorString()));
  const QJsonObject o = doc.object();
  QStringList expected{"Scale",
                       "TopOffsetX",
                       "TopOffsetY",
                       "BottomOffsetX",
                       "BottomOffsetY",
                       "BoxMargin",
                       "DotRadius",
                       "ZoomLevel",
                       "HomeScale",
                       "HomeTopOffsetX",
                       "HomeTopOffsetY",
                       "HomeBottomOffsetX",
                       "HomeBottomOffsetY",
                       "HomeBoxMargin",
                       "HomeDotRadius",
                       "BoardMinX",
                       "BoardMaxX",
                       "BoardMinY",
                       "BoardMaxY",
                       "MouseX",
                       "MouseY",
                       "MagnifierOffsetX",
                       "MagnifierOffsetY",
                       "DisplayMode",
                       "Label1",
                       "Label2",
                       "Label4",
                       "Image1Visible",
                       "Image2Visible",
                       "Image3Visible",
                       "Label1Visible",
                       "Label3Visible",
                       "menu",
                       "windows",
                       "edits",
                       "fixture",
                       "find"};
  expected.sort();
  QCOMPARE(o.keys(), expected);
  QCOMPARE(o["menu"].toObject().keys(), (QStringList{"Comp", "Nail", "Nets", "parts"}));
  QStringList windows{"Frm_Nail",  "Frm_Comp", "Frm_Parts", "frm_content",
                      "Frm_About", "frm_Net",  "Form8",     "Frm_Fixture"};
  windows.sort();
  QCOMPARE(o["windows"].toObject().keys(), windows);
  QCOMPARE(o["windows"]["Frm_Fixture"].toObject().keys(),
           (QStringList{"docked", "height", "visible", "width", "x", "y"}));
  QCOMPARE(o["fixture"].toObject().keys(), (QStringList{"count", "filter", "tab"}));
  QCOMPARE(o["find"].toObject().keys(),
           (QStringList{"count", "listed", "mode", "suggestions", "text"}));
  QCOMPARE(o["windows"]["Form8"].toObject().keys(), (QStringList{"picture", "visible", "x", "y"}));
  QCOMPARE(o["windows"]["Frm_Nail"].toObject().keys(), (QStringList{"visible", "x", "y"}));
  QCOMPARE(o["edits"].toObject().size(), 8);
  QCOMPARE(o["BoardMaxX"].toDouble(), 10.0);
  QCOMPARE(o["Scale"].toInt(), 62);
}

void MainWindowTest::badScriptLines_data() {
  QTest::addColumn<QString>("script");
  QTest::addColumn<int>("line");
  QTest::addColumn<int>("printedBefore");  // lines printed by the commands before it
  QTest::newRow("unknown command, nothing after it runs") << "echo before\nfrobnicate\necho after\n"
                                                          << 2 << 1;
  QTest::newRow("counts blank and comment lines") << "echo before\n\n# note\nzoom 2\n" << 4 << 1;
  QTest::newRow("command word with a blank before it") << " state\n" << 1 << 0;
  QTest::newRow("open1 is not a menu item of scripts") << "menu open1\n" << 1 << 0;
  QTest::newRow("menu item misspelt") << "menu nail\n" << 1 << 0;
  QTest::newRow("press without Y") << "press left 1\n" << 1 << 0;
  QTest::newRow("press with an unknown button") << "press up 1 2\n" << 1 << 0;
  QTest::newRow("move with a real") << "move 1.5 2\n" << 1 << 0;
  QTest::newRow("dblclick with three numbers") << "dblclick 1 2 3\n" << 1 << 0;
  QTest::newRow("edit of no edit box") << "edit Frm_Nail.Edit4 x\n" << 1 << 0;
  QTest::newRow("type without a control") << "type\n" << 1 << 0;
  QTest::newRow("click of an edit box") << "click Frm_Nail.Edit1\n" << 1 << 0;
  QTest::newRow("formkey on a dialog") << "formkey Frm_Nail 4\n" << 1 << 0;
  QTest::newRow("state with an argument") << "state now\n" << 1 << 0;
  QTest::newRow("shot of no picture") << "shot Image4 x.png\n" << 1 << 0;
  QTest::newRow("shot without a file") << "shot Image1\n" << 1 << 0;
  QTest::newRow("trace neither on nor off") << "trace maybe\n" << 1 << 0;
  QTest::newRow("unknown escape") << "echo \\q\n" << 1 << 0;
  QTest::newRow("short \\x") << "key \\x4\n" << 1 << 0;
  QTest::newRow("backslash at the end") << "echo a\\\n" << 1 << 0;
  QTest::newRow("last line without line end") << "state\necho ok\nstate 1" << 3 << 2;
  QTest::newRow("line too long") << "echo before\necho " + QString(int(kMaxScriptLine), 'a') +
                                        "\necho after\n"
                                 << 2 << 1;
}

// A line that cannot be understood stops the session where it comes, once the commands before
// it have run.
void MainWindowTest::badScriptLines() {
  QFETCH(QString, script);
  QFETCH(int, line);
  QFETCH(int, printedBefore);
  Session s;
  QCOMPARE(s.Run(script.toStdString()), ScriptRunner::kBadLine);
  QCOMPARE(s.output.size(), std::size_t(printedBefore + 1));
  QCOMPARE(Q(s.output.back()).section(':', 0, 0), QString("line %1").arg(line));
  QCOMPARE(Q(s.runner->problem()), Q(s.output.back()));
}

// However a text comes into an edit box (set, typed or pasted), the box keeps 32,767 characters
// of it; a key past them still reaches the box's handler.
void MainWindowTest::editBoxesHoldAtMost32767() {
  Session s;
  const std::string many(40000, '7');
  QCOMPARE(s.Run("edit Frm_Nail.Edit1 " + many + "\ntype Frm_Nail.Edit2 " + many + "\n"), 0);
  QCOMPARE(s.w.Frm_Nail->Edit1->text(), QString(32767, '7'));
  QCOMPARE(s.w.Frm_Nail->Edit2->text(), QString(32767, '7'));
  QCOMPARE(s.w.Frm_Nail->Edit2->displayText(), s.w.Frm_Nail->Edit2->text());

  QGuiApplication::clipboard()->setText(QString(40000, '8'));
  s.w.Frm_Nail->Edit3->paste();
  QCOMPARE(s.w.Frm_Nail->Edit3->text(), QString(32767, '8'));

  s.output.clear();
  QCOMPARE(s.Run("type Frm_Nail.Edit3 9\\r\n"), 0);
  QCOMPARE(s.w.Frm_Nail->Edit3->text(), QString(32767, '8'));
  QCOMPARE(s.output, std::vector<std::string>{"error No board is open"});
}

void MainWindowTest::scriptTexts_data() {
  QTest::addColumn<QByteArray>("line");
  QTest::addColumn<QByteArray>("printed");
  QTest::newRow("escapes") << QByteArray("echo a\\sb\\tc\\\\d\\x41\\xfF")
                           << QByteArray("a b\tc\\dA\xff");
  QTest::newRow("raw after the single blank")
      << QByteArray("echo  two  blanks ") << QByteArray(" two  blanks ");
  QTest::newRow("empty") << QByteArray("echo") << QByteArray("");
  QTest::newRow("CR LF line end") << QByteArray("echo x\r") << QByteArray("x");
  QTest::newRow("\\r is Enter") << QByteArray("echo \\r") << QByteArray("\r");
}

void MainWindowTest::scriptTexts() {
  QFETCH(QByteArray, line);
  QFETCH(QByteArray, printed);
  Session s;
  QCOMPARE(s.Run(line.toStdString() + "\n"), 0);
  QCOMPARE(s.output.size(), std::size_t(1));
  QCOMPARE(QByteArray::fromStdString(s.output[0]), printed);
}

void MainWindowTest::jsonNumbers_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("json");
  QTest::newRow("whole") << 10.0 << "10";
  QTest::newRow("negative whole") << -3.0 << "-3";
  QTest::newRow("half") << 2.5 << "2.5";
  QTest::newRow("not exact in binary") << 0.1 << "0.10000000000000001";
  QTest::newRow("large whole") << 1e20 << "1e+20";
  QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "null";
  QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "null";
}

void MainWindowTest::jsonNumbers() {
  QFETCH(double, value);
  QFETCH(QString, json);
  QCOMPARE(Q(JsonNumber(value)), json);
}

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
