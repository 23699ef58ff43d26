#include "windows/timage.h"

#include <QCoreApplication>
#include <QTest>

using namespace zelmora;

class TImageTest : public QObject {
  Q_OBJECT

 private slots:
  void repaintsOnlyAfterDrawing();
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

QTEST_MAIN(TImageTest)
#include "timage_test.moc"
