// The pictures drawn for the size they are shown at: on a screen of twice the design's size,
// each picture of the example board, in every display mode, is the operations of that mode
// drawn at scale 2, and each shape of them covers at scale 2 what it covers at scale 1, doubled.

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/scriptrunner.h"
#include "app/tfrm_main.h"
#include "board/keptdrawing.h"
#include "paint/paintercanvas.h"
#include "windows/tform8.h"
#include "windows/timage.h"

using namespace zelmora;

namespace {

constexpr Rgb kBackground = 0xff00ff;  // a colour no picture draws with

// The pixels of `image` within `area` that are not the background: their bounding box, and
// the colours they have.
struct Painted {
  QRect box;
  std::vector<QRgb> colours;
};
Painted PaintedIn(const QImage& image, QRect area) {
  Painted p;
  area &= image.rect();
  int left = area.right() + 1, top = area.bottom() + 1, right = area.left() - 1, bottom = -1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb c = row[x] & 0xffffff;
      if (c == kBackground) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      if (std::find(p.colours.begin(), p.colours.end(), c) == p.colours.end())
        p.colours.push_back(c);
    }
  }
  if (right >= left) p.box = QRect(QPoint(left, top), QPoint(right, bottom));
  std::sort(p.colours.begin(), p.colours.end());
  return p;
}

QRect Doubled(QRect r) {
  return QRect(2 * r.x(), 2 * r.y(), 2 * r.width(), 2 * r.height());
}

// Draws each shape it is given alone, on a picture at scale 1 and on one at scale 2, and holds
// what the second shows against what the first does: the same colours, and the doubled box of
// the pixels, exactly for boxes and ellipses, within a pixel for slanted lines (which round
// their steps afresh) and, for texts, from the same corner at about twice the size.
class ShapeCheck : public Canvas {
 public:
  static constexpr int kText = -1, kWithin = -2;
  ShapeCheck(int w, int h) : one_(w, h), two_(w, h) { two_.SetScale(2); }
  int Width() const override { return one_.Width(); }
  int Height() const override { return one_.Height(); }
  int shapes = 0;
  QStringList failures;

  void FillRect(int x1, int y1, int x2, int y2) override {
    Check("fill", {QPoint(x1, y1), QPoint(x2, y2)}, 0,
          [&](Canvas& c) { c.FillRect(x1, y1, x2, y2); });
  }
  void MoveTo(int x, int y) override {
    one_.MoveTo(x, y);
    two_.MoveTo(x, y);
    penX_ = x;
    penY_ = y;
  }
  void LineTo(int x, int y) override {
    const QPoint from(penX_, penY_), to(x, y);
    const QRect picture(0, 0, Width(), Height());
    // A slanted line that leaves the picture across its rows (or columns) ends there at each
    // scale in its own place; within the picture its doubled box is a pixel away at most.
    const int slack = from.x() == x || from.y() == y                   ? 0
                      : picture.contains(from) && picture.contains(to) ? 1
                                                                       : kWithin;
    Check("line", {from, to}, slack, [&](Canvas& c) { c.LineTo(x, y); });
    MoveTo(x, y);  // also where the line was not drawn, wholly outside
  }
  void Rectangle(int x1, int y1, int x2, int y2) override {
    Check("rect", {QPoint(x1, y1), QPoint(x2, y2)}, 0,
          [&](Canvas& c) { c.Rectangle(x1, y1, x2, y2); });
  }
  void Ellipse(int x1, int y1, int x2, int y2) override {
    Check("ellipse", {QPoint(x1, y1), QPoint(x2, y2)}, 0,
          [&](Canvas& c) { c.Ellipse(x1, y1, x2, y2); });
  }
  void TextOut(int x, int y, std::string_view text) override {
    const int reach = font_.size * 2 * int(text.size() + 2);
    Check("text", {QPoint(x, y), QPoint(x + reach, y + font_.size * 3)}, kText,
          [&](Canvas& c) { c.TextOut(x, y, text); });
  }

 private:
  template <typename Draw>
  void Check(const char* kind, std::vector<QPoint> corners, int slack, Draw draw) {
    // The area the shape may paint, with room around it, cleared on both pictures.
    QRect area = QRect(corners[0], corners[1]).normalized().adjusted(-4, -4, 4, 4);
    area &= QRect(0, 0, one_.Width(), one_.Height());
    if (area.isEmpty()) return;
    for (PainterCanvas* c : {&one_, &two_}) {
      c->SetBrush(kBackground);
      c->FillRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
      CopyCanvasState(*this, *c);
      draw(*c);
    }
    const Painted a = PaintedIn(one_.image(), area), b = PaintedIn(two_.image(), Doubled(area));
    ++shapes;
    const auto fail = [&](const QString& why) {
      failures << QString("%1 from %2,%3 to %4,%5: %6")
                      .arg(kind)
                      .arg(corners[0].x())
                      .arg(corners[0].y())
                      .arg(corners[1].x())
                      .arg(corners[1].y())
                      .arg(why);
    };
    if (a.colours != b.colours) fail("other colours");
    if (a.box.isEmpty() != b.box.isEmpty()) fail("painted at one scale only");
    if (a.box.isEmpty() || b.box.isEmpty()) return;
    const QRect d = Doubled(a.box);
    if (slack == kWithin) {
      const QRect line = Doubled(QRect(corners[0], corners[1]).normalized()).adjusted(-2, -2, 2, 2);
      if (!line.contains(b.box))
        fail(QString("box %1 beyond %2").arg(toString(b.box), toString(line)));
      return;
    }
    if (slack == kText) {
      if (b.box.topLeft() != d.topLeft() || b.box.width() < d.width() * 3 / 4 ||
          b.box.width() > d.width() * 5 / 4 || b.box.height() < d.height() * 3 / 4 ||
          b.box.height() > d.height() * 5 / 4)
        fail(QString("box %1 for the doubled %2").arg(toString(b.box), toString(d)));
      return;
    }
    if (std::abs(b.box.left() - d.left()) > slack || std::abs(b.box.top() - d.top()) > slack ||
        std::abs(b.box.right() - d.right()) > slack ||
        std::abs(b.box.bottom() - d.bottom()) > slack)
      fail(QString("box %1 for the doubled %2").arg(toString(b.box), toString(d)));
  }
  static QString toString(QRect r) {
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  }

  PainterCanvas one_, two_;
  int penX_ = 0, penY_ = 0;
};

}  // namespace

class ScaledPicturesTest : public QObject {
  Q_OBJECT
 private slots:
  void everyModeIsItsShapesDrawnLarger_data();
  void everyModeIsItsShapesDrawnLarger();
};

void ScaledPicturesTest::everyModeIsItsShapesDrawnLarger_data() {
  QTest::addColumn<QString>("script");
  QTest::addColumn<int>("displayMode");
  QTest::newRow("plain board") << "" << 1;
  QTest::newRow("nail") << "key n\ntype Frm_Nail.Edit1 2\\r\n" << 2;
  QTest::newRow("component pin") << "key c\ntype Frm_Comp.Edit1 u1.1\\r\n" << 3;
  QTest::newRow("parts") << "key p\nedit Frm_Parts.Edit1 U1\nclick Frm_Parts.ok\n" << 5;
  QTest::newRow("net") << "menu Nets\nedit frm_Net.Edit1 +3V3\nclick frm_Net.ok\n" << 6;
  // TP3.1 on the bottom side at the home view.
  QTest::newRow("point query") << "key 0\nkey /\npress left 164 221\n" << 7;
}

void ScaledPicturesTest::everyModeIsItsShapesDrawnLarger() {
  QFETCH(QString, script);
  QFETCH(int, displayMode);
  TFrm_Main w(QSize(1600, 1200));
  w.show();
  QCoreApplication::processEvents();
  std::vector<std::string> output;
  ScriptRunner runner(w, [&](std::string_view line) { output.emplace_back(line); });
  const std::string open =
      std::string("open ") + ZELMORA_EXAMPLES + "/fixture-demo/demo.brd\n" + script.toStdString();
  QCOMPARE(runner.Run(open), 0);
  QVERIFY2(output.empty(), output.empty() ? "" : output.front().c_str());
  QCOMPARE(static_cast<int>(w.viewer().DisplayMode), displayMode);

  std::vector<TImage*> pictures{w.Image1, w.Image2};
  if (displayMode == 5)
    pictures.push_back(w.Form8->isVisible() && !w.Form8->Image1->isHidden() ? w.Form8->Image1
                                                                            : w.Form8->Image2);
  for (TImage* picture : pictures) {
    const QString name = picture->window()->objectName() + "." + picture->objectName();
    auto& kept = dynamic_cast<KeptDrawing&>(picture->canvas());
    QVERIFY2(kept.complete(), qPrintable(name));
    const int lw = kept.Width(), lh = kept.Height();
    const QImage& shown = picture->bitmap();
    QCOMPARE(shown.size(), QSize(2 * lw, 2 * lh));

    // On screen: the mode's operations drawn at scale 2, and not their picture at scale 1
    // enlarged.
    PainterCanvas one(lw, lh), two(lw, lh);
    two.SetScale(2);
    kept.Replay(one);
    kept.Replay(two);
    QVERIFY2(two.image() == shown, qPrintable(name));
    QVERIFY2(one.image().scaled(2 * lw, 2 * lh) != shown, qPrintable(name));

    ShapeCheck check(lw, lh);
    kept.Replay(check);
    QVERIFY2(check.shapes > 20, qPrintable(name));
    QVERIFY2(check.failures.isEmpty(),
             qPrintable(name + ": " + check.failures.mid(0, 5).join("; ")));
  }
}

QTEST_MAIN(ScaledPicturesTest)
#include "scaledpictures_test.moc"
