// Board files rewritten, truncated or removed under an open viewer: every redraw shows the file
// as it is now or the error it calls for, and the viewer keeps working.
#include <QApplication>
#include <QLineEdit>
#include <QStatusBar>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/busyindicator.h"
#include "app/tfrm_main.h"
#include "search/viewer.h"
#include "windows/tfrm_nail.h"
#include "windows/tfrm_net.h"
#include "windows/timage.h"

namespace zelmora {
namespace {

std::string Board(double width, const std::string& extra = {}) {
  return "H\n0 0\n" + std::to_string(width) + " 0\n" + std::to_string(width) +
         " 8\n0 8\n0 0\n1 1 1 1\nU1\n2 4 3 5\n2 2 2 2\n2.5 3.5\n3 3 3 3\n U1.1\n2.5 3.5\nGND\nX\n" +
         extra + "4 4 4 4\n12\n6 4\nGND\nJ5\n5 5 5 5\n";
}

void Write(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

class FileChangesTest : public QObject {
  Q_OBJECT

 private:
  std::filesystem::path dir_;
  std::unique_ptr<TFrm_Main> main_;
  std::vector<std::string> errors_;
  AnsweringOpenDialog* dialog_ = nullptr;

  void Open(const std::filesystem::path& p) {
    dialog_->Answer(p.string());
    main_->Guarded([&] { main_->open1Click(); });
  }
  // Typed on the main window, as a person would.
  void Key(const char* keys) { QTest::keyClicks(main_.get(), keys); }
  std::string LastError() const { return errors_.empty() ? "" : errors_.back(); }

 private slots:
  void init() {
    dir_ = std::filesystem::temp_directory_path() /
           ("zelmora-changes-" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Write(dir_ / "board.brd", Board(10));
    Write(dir_ / "jet.CON", Board(10));
    main_ = std::make_unique<TFrm_Main>(QSize(800, 600));
    auto dialog = std::make_unique<AnsweringOpenDialog>();
    dialog_ = dialog.get();
    main_->SetOpenDialog(std::move(dialog));
    errors_.clear();
    main_->errorBox().PrintTo([this](std::string_view line) { errors_.emplace_back(line); });
    Open(dir_ / "board.brd");
    QCOMPARE(main_->viewer().DisplayMode, DisplayMode::PlainBoard);
  }
  void cleanup() {
    main_.reset();
    std::filesystem::remove_all(dir_);
  }

  void rewrittenBetweenRedrawsShowsTheNewContent() {
    const QImage before = main_->Image2->bitmap().copy();
    // The part box moves with a rewritten part section.
    std::string moved = Board(10);
    moved.replace(moved.find("2 4 3 5"), 7, "6 8 3 5");
    Write(dir_ / "jet.CON", moved);
    Key("4");
    QVERIFY(errors_.empty());
    QVERIFY(main_->Image2->bitmap() != before);
  }

  void removedWhileASearchDialogIsOpen() {
    Key("n");
    QVERIFY(main_->Frm_Nail->isVisible());
    main_->Frm_Nail->Edit1->setText("12");
    main_->Frm_Nail->okClick();
    QCOMPARE(main_->viewer().DisplayMode, DisplayMode::NailOverlay);
    Key("n");
    main_->Frm_Nail->Edit1->setText("12");
    std::filesystem::remove(dir_ / "jet.CON");
    Key("+");
    QVERIFY(LastError().find("File not found") != std::string::npos);
    main_->Frm_Nail->okClick();
    QVERIFY(LastError().find("File not found") != std::string::npos);
    QVERIFY(main_->Frm_Nail->isVisible());  // the failed search leaves its dialog open
    // Back on disk: the next redraw draws normally again.
    errors_.clear();
    Write(dir_ / "jet.CON", Board(10));
    Key("-");
    QVERIFY(errors_.empty());
    main_->Frm_Nail->okClick();
    QVERIFY(errors_.empty());
    QVERIFY(!main_->Frm_Nail->isVisible());
  }

  void truncatedAndJunkFilesThenAGoodOne() {
    const std::string full = Board(10);
    std::ifstream junk(ZELMORA_TEST_DATA "/junk/control_bytes.brd", std::ios::binary);
    const std::string cuts[] = {full.substr(0, full.size() / 2),
                                full.substr(0, 3),
                                "",
                                {std::istreambuf_iterator<char>(junk), {}}};
    for (const std::string& cut : cuts) {
      errors_.clear();
      Write(dir_ / "board.brd", cut);
      Key("0");
      Key("0");
      Key("/");
      Open(dir_ / "board.brd");
    }
    errors_.clear();
    Write(dir_ / "board.brd", Board(20));
    Open(dir_ / "board.brd");
    QVERIFY(errors_.empty());
    QCOMPARE(main_->viewer().DisplayMode, DisplayMode::PlainBoard);
    QCOMPARE(main_->viewer().vs.Scale, 62);  // 20 x 8: 500 / 8
  }

  // Work past the delay shows a busy cursor and the reading's progress in the status bar, and
  // both go when it ends; quick work shows neither.
  void longWorkSaysSo() {
    QCOMPARE(main_->LastBusyProgress(), QString());
    Write(dir_ / "board.brd", std::string(3u << 20, 'x') + Board(10).substr(1));  // a long header
    main_->SetBusyDelay(0);
    Open(dir_ / "board.brd");
    QVERIFY(errors_.empty());
    QCOMPARE(main_->LastBusyProgress(), QString("Reading board.brd: 100%"));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(main_->statusBar()->currentMessage(), QString());
  }

  // Long work that reads no file, as drawing, shows the cursor alone; a file read after it shows
  // its progress.
  void longWorkWithoutAFileShowsOnlyTheCursor() {
    QStatusBar* bar = main_->statusBar();
    {
      BusyIndicator busy(bar, 0);
      ReportBusy();
      QVERIFY(QGuiApplication::overrideCursor() != nullptr);
      QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
      QCOMPARE(bar->currentMessage(), QString());
      ReportProgress("dir/b.brd", 1, 4);
      QCOMPARE(bar->currentMessage(), QString("Reading b.brd: 25%"));
      ReportBusy();
      QCOMPARE(busy.shown(), QString("Reading b.brd: 25%"));
    }
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(bar->currentMessage(), QString());
  }

  void netDialogSearchesTheFileAsItIsNow() {
    main_->Guarded([&] { main_->NetsClick(); });
    main_->frm_Net->Edit1->setText("gnd");
    main_->frm_Net->okClick();
    QCOMPARE(QString::fromStdString(main_->viewer().status[0]), QString("GND    U1.1  U1.1"));
    Write(dir_ / "jet.CON", Board(10, " U1.9\n5 5\ngnd\nX\n"));
    Key("8");
    QCOMPARE(QString::fromStdString(main_->viewer().status[0]), QString("gnd    U1.1  U1.1  U1.9"));
  }
};

}  // namespace zelmora

QTEST_MAIN(zelmora::FileChangesTest)
#include "filechanges_test.moc"
