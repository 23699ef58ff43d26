#include "windows/timage.h"

#include <QCoreApplication>
#include <QTest>
#include <vector>

#include "support/progressreports.h"

using namespace zelmora;

class TImageTest : public QObject {
  Q_OBJECT

 private slots:
  void repaintsOnlyAfterDrawing();
  void drawsAgainAtEachScale();
  void drawsKeptShapesWhileDrawing();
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

QTEST_MAIN(TImageTest)
#include "timage_test.moc"
