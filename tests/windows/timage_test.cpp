#include "windows/timage.h"

#include <QCoreApplication>
#include <QTest>
#include <memory>
#include <vector>

#include "support/progressreports.h"

using namespace zelmora;

class TImageTest : public QObject {
  Q_OBJECT

 private slots:
  void repaintsOnlyAfterDrawing();
  void drawsAgainAtEachScale();
  void drawsKeptShapesWhileDrawing();
  void showsWhatItsBitmapHolds();
};

// The guard shows the pictures after every handler, mouse moves included: a picture that was
// not drawn on must not be repainted, and one that was must be.
void TImageTest::repaintsOnlyAfterDrawing() {
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  TImage image(64, 32);
  image.installEventFilter(&counter);
  image.show();
  QVERIFY(QTest::qWaitForWindowExposed(&image));
  QCoreApplication::processEvents();
  const int before = counter.paints;
  image.ShowChanges();
  QCoreApplication::processEvents();
  QCOMPARE(counter.paints, before);
  image.canvas().SetBrush(colours::kRed);
  image.canvas().FillRect(0, 0, 8, 8);
  image.ShowChanges();
  QTRY_COMPARE(counter.paints, before + 1);
  image.ShowChanges();
  QCoreApplication::processEvents();
  QCOMPARE(counter.paints, before + 1);
}

// A picture drawn for another size keeps its drawing, at that size, and is drawn on and pointed
// at in logical pixels; a drawing too large to keep is shown stretched until the next one.
void TImageTest::drawsAgainAtEachScale() {
  TImage image(40, 20);
  Canvas& c = image.canvas();
  c.SetBrush(colours::kBlack);
  c.FillRect(0, 0, 40, 20);
  c.SetPen(colours::kRed);
  c.SetBrush(colours::kYellow);
  c.Rectangle(10, 5, 20, 15);
  const QImage atOne = image.bitmap();
  image.SetDrawScale(2.5);
  QCOMPARE(image.bitmap().size(), QSize(100, 50));
  // The box from (25, 13) to (50, 38), its rim 2 pixels wide (2.5 rounded to even).
  QCOMPARE(QColor(image.bitmap().pixel(25, 13)), QColor(Qt::red));
  QCOMPARE(QColor(image.bitmap().pixel(26, 14)), QColor(Qt::red));
  QCOMPARE(QColor(image.bitmap().pixel(27, 15)), QColor(Qt::yellow));
  QCOMPARE(QColor(image.bitmap().pixel(24, 13)), QColor(Qt::black));
  QCOMPARE(QColor(image.bitmap().pixel(49, 37)), QColor(Qt::red));
  QCOMPARE(QColor(image.bitmap().pixel(50, 38)), QColor(Qt::black));
  image.SetDrawScale(1);
  QCOMPARE(image.bitmap(), atOne);
  image.SetDrawScale(100);  // capped
  QCOMPARE(image.bitmap().size(), QSize(320, 160));

  image.resize(80, 40);
  QCOMPARE(image.ToBitmap(QPointF(79.5, 39.5)), QPoint(39, 19));
  QCOMPARE(image.ToBitmap(QPointF(21, 11)), QPoint(10, 5));
}

// The shapes a picture keeps until its pixels are needed are drawn by the repaint, after the
// handler that drew them: inside `whileDrawing`, where long drawing can say it is busy.
void TImageTest::drawsKeptShapesWhileDrawing() {
  TImage image(784, 490);
  Canvas& c = image.canvas();
  c.SetBrush(colours::kBlack);
  c.FillRect(0, 0, 784, 490);
  c.SetPen(colours::kRed);
  std::vector<PixelPoint> dots;
  for (int i = 0; i < 300000; ++i) dots.push_back({i % 784, (i / 784) % 490});
  c.Dots(dots, 2);
  int drawings = 0;
  std::size_t reportsWhileDrawing = 0;
  image.whileDrawing = [&](const std::function<void()>& draw) {
    ++drawings;
    zelmora::test::ProgressReports reports;
    draw();
    reportsWhileDrawing += reports.reports.size();
  };
  image.show();
  QVERIFY(QTest::qWaitForWindowExposed(&image));
  image.ShowChanges();
  QTRY_VERIFY(drawings > 0);
  QVERIFY(reportsWhileDrawing > 0);
}

namespace {
// A drawing handed over, as the passes hand over a side's pads.
class DotsLater final : public LaterDrawing {
 public:
  void Draw(Canvas& c) const override {
    std::vector<PixelPoint> dots;
    for (int i = 0; i < 400; ++i) dots.push_back({(i * 37) % 90 - 5, (i * 13) % 50 - 4});
    c.Dots(dots, 3);
  }
};
}  // namespace

// A repaint shows the bitmap's pixels whether the picture was drawn anew (then straight onto the
// window's buffer, its own bitmap drawn when read) or drawn over, scaled or not, on buffers of
// either format; its bitmap is the one the same calls draw on a picture never shown.
void TImageTest::showsWhatItsBitmapHolds() {
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    for (const double scale : {1.0, 2.4}) {
      QWidget window;
      window.resize(300, 200);
      TImage image(80, 40, &window);
      image.move(7, 5);
      image.SetDrawScale(scale);
      image.resize(image.painter().BitmapSize());
      PainterCanvas alone(80, 40);
      alone.SetScale(scale);
      for (const bool anew : {true, false}) {
        for (Canvas* c : {&image.canvas(), static_cast<Canvas*>(&alone)}) {
          if (anew) {
            c->SetBrush(colours::kBlack);
            c->FillRect(0, 0, 80, 40);
          }
          c->SetPen(anew ? colours::kOlive : colours::kRed, 1);
          c->SetBrush(colours::kMoneyGreen);
          c->Rectangle(anew ? 3 : 30, 4, 60, anew ? 30 : 38);
          c->DrawLater(std::make_shared<DotsLater>());
        }
        QImage shown(320, 220, format);
        shown.fill(Qt::blue);
        window.render(&shown, QPoint(10, 10));
        const QString what = QStringLiteral("format %1 at %2, %3")
                                 .arg(int(format))
                                 .arg(scale)
                                 .arg(anew ? "drawn anew" : "drawn over");
        // Drawn anew, the repaint drew where it is shown and kept the shapes for the bitmap.
        QVERIFY2(image.painter().DrawsAnew() == anew, qPrintable(what));
        const QImage want = alone.image().convertToFormat(format);
        QVERIFY2(image.bitmap() == alone.image(), qPrintable(what));
        QVERIFY2(shown.copy(QRect(QPoint(17, 15), want.size())) == want, qPrintable(what));
      }
    }
  }
}

QTEST_MAIN(TImageTest)
#include "timage_test.moc"
