// The magnifier window: its keys, its position and the picture on view, with the state flowing
// through the main window's guard and back.

#include "windows/tform8.h"

#include <QApplication>
#include <QTest>
#include <memory>

#include "windows/timage.h"
#include "windows/windowsfixture.h"

using namespace zelmora;

// The picture table stores its enum values through Qt's meta-type system, so this has to stand at
// global scope and before addColumn and QFETCH use the type.
Q_DECLARE_METATYPE(zelmora::MagnifierPicture)

class Tform8Test : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs init before every data row too, so each row gets new windows with the magnifier
  // at its starting place, (400, 331), whatever the row before did.
  void init() { w_ = std::make_unique<test::Windows>(); }
  void cleanup() { w_.reset(); }

  void magnifierKeys_data();
  void magnifierKeys();
  void magnifierMovesOffScreen();
  void hiddenMagnifierIgnoresKeys();
  void magnifierPicture_data();
  void magnifierPicture();
  void magnifierTakesFocus();

 private:
  std::unique_ptr<test::Windows> w_;
};

// One step is 20 pixels: from (400, 331), 4 gives x 380 and 8 gives y 311. Hiding, and keys
// without a meaning, leave the position as it was.
void Tform8Test::magnifierKeys_data() {
  QTest::addColumn<char>("key");
  QTest::addColumn<QPoint>("pos");
  QTest::addColumn<bool>("visible");
  QTest::newRow("4 left") << '4' << QPoint(380, 331) << true;
  QTest::newRow("6 right") << '6' << QPoint(420, 331) << true;
  QTest::newRow("8 up") << '8' << QPoint(400, 311) << true;
  QTest::newRow("2 down") << '2' << QPoint(400, 351) << true;
  QTest::newRow("v hides") << 'v' << QPoint(400, 331) << false;
  QTest::newRow("V hides") << 'V' << QPoint(400, 331) << false;
  QTest::newRow("5 nothing") << '5' << QPoint(400, 331) << true;
  QTest::newRow("+ nothing") << '+' << QPoint(400, 331) << true;
  QTest::newRow("n nothing") << 'n' << QPoint(400, 331) << true;
  QTest::newRow("blank nothing") << ' ' << QPoint(400, 331) << true;
}

// Real key presses on the window, with the state flowing through the host and back.
void Tform8Test::magnifierKeys() {
  QFETCH(char, key);
  QFETCH(QPoint, pos);
  QFETCH(bool, visible);
  // A reference into the host's own state, so after the key press it holds what the handler wrote
  // and can be compared with where the window really is.
  MagnifierWindow& m = w_->host.viewer().magnifier;
  m.visible = true;
  m.picture = MagnifierPicture::Top;
  w_->form8.ShowState(m);
  QCOMPARE(w_->form8.pos(), QPoint(400, 331));
  QTest::keyClick(&w_->form8, key);
  QCOMPARE(w_->form8.pos(), pos);
  QCOMPARE(QPoint(m.x, m.y), pos);
  QCOMPARE(w_->form8.isVisible(), visible);
  QCOMPARE(m.visible, visible);
  // A move leaves the content alone.
  QCOMPARE(m.picture, MagnifierPicture::Top);
  QVERIFY(w_->form8.Image1->isVisibleTo(&w_->form8));
}

// Nothing holds the window within the screen: 4, 4, 8 from (10, 5) give 10 - 40 = -30 and 5 - 20 =
// -15, and 6, 2 from (790, 590) give (810, 610).
void Tform8Test::magnifierMovesOffScreen() {
  MagnifierWindow& m = w_->host.viewer().magnifier;
  m.visible = true;
  m.x = 10;
  m.y = 5;
  w_->form8.ShowState(m);
  QTest::keyClicks(&w_->form8, "448");
  QCOMPARE(w_->form8.pos(), QPoint(-30, -15));
  m.x = 790;
  m.y = 590;
  w_->form8.ShowState(m);
  QTest::keyClicks(&w_->form8, "62");
  QCOMPARE(w_->form8.pos(), QPoint(810, 610));
}

void Tform8Test::hiddenMagnifierIgnoresKeys() {
  w_->form8.ShowState(w_->host.viewer().magnifier);
  QVERIFY(!w_->form8.isVisible());
  // The handler is called directly, past the delivery of key events, so the form itself has to
  // drop the keys before they reach the host.
  for (char key : {'4', '6', '8', '2', 'v'}) w_->form8.FormKeyPress(key);
  QCOMPARE(w_->form8.pos(), QPoint(400, 331));
  QCOMPARE(w_->host.handlersRun, 0);
  QVERIFY(!w_->form8.isVisible());
}

void Tform8Test::magnifierPicture_data() {
  QTest::addColumn<MagnifierPicture>("picture");
  QTest::addColumn<bool>("image1");
  QTest::addColumn<bool>("image2");
  QTest::newRow("none") << MagnifierPicture::None << false << false;
  QTest::newRow("top") << MagnifierPicture::Top << true << false;
  QTest::newRow("bottom") << MagnifierPicture::Bottom << false << true;
}

void Tform8Test::magnifierPicture() {
  QFETCH(MagnifierPicture, picture);
  QFETCH(bool, image1);
  QFETCH(bool, image2);
  TForm8& f = w_->form8;
  QCOMPARE(f.Image1->bitmap().size(), QSize(287, 215));
  QCOMPARE(f.Image2->bitmap().size(), QSize(287, 215));
  for (bool visible : {false, true}) {
    MagnifierWindow m;
    m.visible = visible;
    m.x = 514;
    m.y = 386;
    m.picture = picture;
    f.ShowState(m);
    QCOMPARE(f.isVisible(), visible);
    QCOMPARE(f.pos(), QPoint(514, 386));
    // isVisibleTo asks whether the picture would show if the form did, so the choice of picture
    // can be checked while the form is hidden too.
    QCOMPARE(f.Image1->isVisibleTo(&f), image1);
    QCOMPARE(f.Image2->isVisibleTo(&f), image2);
  }
}

void Tform8Test::magnifierTakesFocus() {
  QVERIFY(w_->form8.focusPolicy() & Qt::StrongFocus);
  MagnifierWindow& m = w_->host.viewer().magnifier;
  m.visible = true;
  w_->form8.ShowState(m);
  // The window system activates a window some time after it is shown, and the application has no
  // focus widget to compare before that.
  QVERIFY(QTest::qWaitForWindowActive(&w_->form8));
  QCOMPARE(QApplication::focusWidget(), &w_->form8);
}

QTEST_MAIN(Tform8Test)
#include "tform8_test.moc"
