// The board on paper from the main window: "Print..." and "Export PDF..." in the File menu, the
// scripts' `pdf`, the page options, and the pages written by the rule every file follows.

#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/printdialog.h"
#include "app/replacefile.h"
#include "app/scriptrunner.h"
#include "app/tfrm_main.h"
#include "support/scriptsession.h"
#include "windows/pageoptions.h"

using namespace zelmora;

namespace {

const std::string kExample = std::string(ZELMORA_EXAMPLES) + "/fixture-demo/demo.brd";

using Session = test::ScriptSession;

// The text of a PDF's pages, one string a page, as pdftotext reads it.
std::vector<QString> PagesOf(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
  if (!p.waitForStarted()) {
    qWarning("pdftotext is not installed (scripts/setup.sh installs poppler-utils)");
    return {};
  }
  p.waitForFinished(60000);
  QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
  if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
  return {pages.begin(), pages.end()};
}

// Answers the print dialog as a user who prints into a file would, with a range of pages where
// `from` is not 0.
class PrintIntoAFile : public PrintDialog {
 public:
  PrintIntoAFile(QString path, PageRequest request, int from = 0, int to = 0)
      : path_(std::move(path)), request_(request), from_(from), to_(to) {}
  std::optional<PageRequest> Execute(QPrinter& printer) override {
    offered = printer.pageLayout().orientation();
    printer.setOutputFileName(path_);
    if (from_ != 0) {
      printer.setPrintRange(QPrinter::PageRange);
      printer.setFromTo(from_, to_);
    }
    return request_;
  }
  QPageLayout::Orientation offered = QPageLayout::Portrait;

 private:
  QString path_;
  PageRequest request_;
  int from_, to_;
};

}  // namespace

class PrintingTest : public QObject {
  Q_OBJECT
 private slots:
  void theCommandsAreThereWhileABoardIs();
  void pdfShowsTheSidesAndScaleTheScriptAsks_data();
  void pdfShowsTheSidesAndScaleTheScriptAsks();
  void pdfLeavesTheViewAndTheMarksAsTheyWere();
  void aFailureHalfwayLeavesNoFile();
  void printIntoAFileIsWrittenAsAnyFileIs();
  void thePageOptionsSayWhatIsChosen();
};

void PrintingTest::theCommandsAreThereWhileABoardIs() {
  Session s;
  const QList<QAction*> file = s.w.File1->actions();
  QVERIFY(file.contains(s.w.print1));
  QVERIFY(file.contains(s.w.pdf1));
  QCOMPARE(s.w.print1->objectName(), QStringLiteral("print1"));
  QCOMPARE(s.w.print1->text(), QStringLiteral("Print..."));
  QCOMPARE(s.w.print1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  QCOMPARE(s.w.pdf1->objectName(), QStringLiteral("pdf1"));
  QCOMPARE(s.w.pdf1->text(), QStringLiteral("Export PDF..."));
  // Nothing to put on paper before a board is open: a script's `pdf` does nothing, as the
  // disabled command does on screen.
  QTemporaryDir dir;
  const QString pdf = dir.filePath("early.pdf");
  QVERIFY(!s.w.print1->isEnabled());
  QVERIFY(!s.w.pdf1->isEnabled());
  QCOMPARE(s.Run("pdf " + pdf.toStdString() + "\n"), 0);
  QVERIFY(!QFile::exists(pdf));
  QCOMPARE(s.Run("open " + kExample + "\n"), 0);
  QVERIFY(s.w.print1->isEnabled());
  QVERIFY(s.w.pdf1->isEnabled());
  QCOMPARE(s.Run("menu close1\n"), 0);
  QVERIFY(!s.w.print1->isEnabled());
  QVERIFY(!s.w.pdf1->isEnabled());
}

void PrintingTest::pdfShowsTheSidesAndScaleTheScriptAsks_data() {
  QTest::addColumn<QString>("words");  // after the PATH
  QTest::addColumn<QStringList>("sides");
  QTest::addColumn<bool>("trueScale");
  const QStringList both = {"top side", "bottom side"};
  QTest::newRow("by default both sides at true scale") << "" << both << true;
  QTest::newRow("the top side") << " top" << QStringList{"top side"} << true;
  QTest::newRow("the bottom side fitted") << " bottom fit" << QStringList{"bottom side"} << false;
  QTest::newRow("both sides fitted") << " both fit" << both << false;
  QTest::newRow("the top side at true scale, said")
      << " top true" << QStringList{"top side"} << true;
}

void PrintingTest::pdfShowsTheSidesAndScaleTheScriptAsks() {
  QFETCH(QString, words);
  QFETCH(QStringList, sides);
  QFETCH(bool, trueScale);
  QTemporaryDir dir;
  // A name with blanks: the words are taken from the end of the line.
  const QString pdf = dir.filePath("the board map.pdf");
  Session s;
  QCOMPARE(s.Run("open " + kExample + "\npdf " + pdf.toStdString() + words.toStdString() + "\n"),
           0);
  QCOMPARE(s.complaints, std::vector<std::string>());
  QCOMPARE(s.Lines("error"), std::vector<std::string>());
  const std::vector<QString> pages = PagesOf(pdf);
  QCOMPARE(int(pages.size()), int(sides.size()));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    QVERIFY2(pages[i].contains("demo.brd, " + sides[int(i)]), qPrintable(pages[i]));
    QCOMPARE(pages[i].contains("Scale 1:1"), trueScale);
  }
}

// The pages are drawn from the files with the marks on screen, but what the window shows, the
// view, the status lines and what the searches keep, are as they were.
void PrintingTest::pdfLeavesTheViewAndTheMarksAsTheyWere() {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("nails.pdf");
  Session s;
  QCOMPARE(s.Run("open " + kExample + "\nedit Frm_Nail.Edit1 12\nclick Frm_Nail.ok\nkey +\n" +
                 "state\npdf " + pdf.toStdString() + "\nstate\n"),
           0);
  const std::vector<std::string> states = s.Lines("state");
  QCOMPARE(states.size(), std::size_t(2));
  QCOMPARE(states[1], states[0]);
  const std::vector<QString> pages = PagesOf(pdf);
  QCOMPARE(int(pages.size()), 2);
  // The nail found, its label on the page and named in the legend.
  QVERIFY2(pages[0].contains("P12 R8.2"), qPrintable(pages[0]));
  QVERIFY(pages[0].contains("nail found: 12"));
}

// A board whose bottom file went away after it was drawn: the pages fail as a redraw would, the
// error box says why, and no file is left, neither a new one nor a half-written one.
void PrintingTest::aFailureHalfwayLeavesNoFile() {
  QTemporaryDir dir;
  for (const char* f : {"demo.brd", "jet.CON"})
    QVERIFY(QFile::copy(QFileInfo(QString::fromStdString(kExample)).dir().filePath(f),
                        dir.filePath(f)));
  Session s;
  QCOMPARE(s.Run("open " + dir.filePath("demo.brd").toStdString() + "\n"), 0);
  QVERIFY(QFile::remove(dir.filePath("jet.CON")));
  QCOMPARE(s.Run("pdf " + dir.filePath("out.pdf").toStdString() + "\n"), 0);
  QCOMPARE(s.Lines("error"), std::vector<std::string>{"error File not found"});
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
           QStringList{"demo.brd"});
}

// "Print..." into a file goes through the same rule as every file the program writes: never a
// file of the board on screen. The printer comes turned as the board is best shown, and the
// dialog's range of pages is kept to.
void PrintingTest::printIntoAFileIsWrittenAsAnyFileIs() {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("printed.pdf");
  Session s;
  QCOMPARE(s.Run("open " + kExample + "\nkey 0\n"), 0);
  auto* dialog = new PrintIntoAFile(pdf, {PageSides::OnScreen, false});
  s.w.SetPrintDialog(std::unique_ptr<PrintDialog>(dialog));
  s.w.print1->trigger();
  QCOMPARE(dialog->offered, QPageLayout::Landscape);
  std::vector<QString> pages = PagesOf(pdf);
  QCOMPARE(int(pages.size()), 1);
  QVERIFY(pages[0].contains("demo.brd, bottom side"));
  s.w.SetPrintDialog(
      std::make_unique<PrintIntoAFile>(pdf, PageRequest{PageSides::Both, false}, 2, 2));
  s.w.print1->trigger();
  pages = PagesOf(pdf);
  QCOMPARE(int(pages.size()), 1);
  QVERIFY(pages[0].contains("demo.brd, bottom side"));
  QVERIFY(pages[0].contains("Page 2 of 2"));

  const std::string board = kExample;
  QFile f(QString::fromStdString(board));
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();
  s.w.SetPrintDialog(std::make_unique<PrintIntoAFile>(QString::fromStdString(board),
                                                      PageRequest{PageSides::Both, true}));
  s.w.print1->trigger();
  QCOMPARE(s.complaints.size(), std::size_t(1));
  QVERIFY(QString::fromStdString(s.complaints[0])
              .endsWith(QString::fromStdString(": cannot write " + board + ": " + kBoardOnScreen)));
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), before);
}

void PrintingTest::thePageOptionsSayWhatIsChosen() {
  PageOptionsDialog dialog;
  PageOptions& o = *dialog.options;
  QCOMPARE(int(o.Request().sides), int(PageSides::Both));
  QVERIFY(!o.Request().fit);
  QTest::mouseClick(o.onScreen, Qt::LeftButton);
  QTest::mouseClick(o.fitted, Qt::LeftButton);
  QCOMPARE(int(o.Request().sides), int(PageSides::OnScreen));
  QVERIFY(o.Request().fit);
  QTest::mouseClick(o.bothSides, Qt::LeftButton);
  QCOMPARE(int(o.Request().sides), int(PageSides::Both));
  QVERIFY(o.Request().fit);
}

QTEST_MAIN(PrintingTest)
#include "printing_test.moc"
