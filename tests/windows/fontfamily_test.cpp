// The faces the controls and the marks name, as they are drawn: each by an installed face of its
// kind (a sans-serif face for "MS Sans Serif", a serif one for "Times New Roman"), never a
// monospace one. Run on the machine's fonts and again with fontconfig given the Liberation faces
// alone, where its own first answer for a sans-serif name is Liberation Mono.

#include "paint/fontfamily.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

#include "search/marks.h"
#include "windows/formwindow.h"

using namespace zelmora;

class FontFamilyTest : public QObject {
  Q_OBJECT

 private slots:
  void facesOfTheirKind_data();
  void facesOfTheirKind();
};

void FontFamilyTest::facesOfTheirKind_data() {
  QTest::addColumn<QString>("face");
  QTest::addColumn<QString>("kind");
  for (const char* face :
       {faces::kSansSerif, faces::kSongTi, faces::kLiShu, faces::kCenturyGothic, kMarkFace}) {
    // The Chinese faces have no Latin class of their own: they take the default, sans-serif.
    const char* kind = face == kMarkFace ? "serif" : "sans-serif";
    QTest::newRow(face) << QString::fromUtf8(face) << kind;
  }
  // The menus' and the tables' face, as the program starts.
  QTest::newRow("the application's") << QApplication::font().family() << "sans-serif";
}

void FontFamilyTest::facesOfTheirKind() {
  QFETCH(QString, face);
  QFETCH(QString, kind);
  const std::string name = face.toStdString();
  const QString family = FontFamily(name);
  QFont font = FaceFont(name);
  font.setPixelSize(14);
  const QFontInfo drawn(font);
  qInfo("%s -> %s (%s)%s", qPrintable(face), qPrintable(drawn.family()),
        qPrintable(GenericFamily(drawn.family().toStdString())),
        drawn.fixedPitch() ? ", monospace" : "");
  QCOMPARE(font.family(), face);
  QCOMPARE(drawn.family(), family);
  QVERIFY2(!drawn.fixedPitch(), qPrintable(face + " is drawn with a monospace face, " + family));
  QCOMPARE(GenericFamily(family.toStdString()), kind);
}

QTEST_MAIN(FontFamilyTest)
#include "fontfamily_test.moc"
