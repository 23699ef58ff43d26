#include "app/tfrm_main.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/busyindicator.h"
#include "app/filenames.h"
#include "app/findcontrol.h"
#include "app/foldersavedialog.h"
#include "app/notekeeper.h"
#include "app/replacefile.h"
#include "board/boarderror.h"
#include "board/decimal.h"
#include "formats/formats.h"
#include "print/boardpages.h"
#include "search/baseboard.h"
#include "search/pointquery.h"
#include "search/redraw.h"
#include "search/revisions.h"
#include "search/tabletext.h"
#include "windows/findbox.h"
#include "windows/formwindow.h"
#include "windows/namecompleter.h"
#include "windows/tform8.h"
#include "windows/tfrm_about.h"
#include "windows/tfrm_comp.h"
#include "windows/tfrm_content.h"
#include "windows/tfrm_fixture.h"
#include "windows/tfrm_nail.h"
#include "windows/tfrm_net.h"
#include "windows/tfrm_parts.h"
#include "windows/timage.h"

namespace zelmora {

namespace {

constexpr int kDesignWidth = 800, kDesignHeight = 600;
constexpr int kWheelNotch = 120;  // angleDelta of one notch
// Past this many notches in one turn the zoom has long reached its limit.
constexpr int kMaxNotchesAtOnce = 64;
// The Manhattan length a left drag goes before it pans: Qt's default start drag distance, fixed
// so that a scripted drag pans on every platform alike.
constexpr int kDragDistance = 10;

QString Latin1(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

QLabel* MakeStatusLine(QWidget* parent, const char* name, QRect geometry) {
  QLabel* label = MakeLabel(parent, name, QString(), geometry, ToColour(colours::kRed),
                            {faces::kSansSerif, 13});
  SetBackground(label, ToColour(colours::kBlack));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// Label1 sizes itself to its text; its height stays as placed.
void FitWidthToText(QLabel* label) {
  label->resize(label->sizeHint().width(), label->height());
}

}  // namespace

TFrm_Main::TFrm_Main(QSize screen, QWidget* parent) : TFrm_Main(QRect(QPoint(), screen), parent) {}

TFrm_Main::TFrm_Main(QRect desk, QWidget* parent)
    : QMainWindow(parent),
      screen_(desk.size()),
      desk_(desk),
      errorBox_(this),
      OpenDialog1(std::make_unique<FileOpenDialog>(this, [this] { return ChosenFile(); })),
      CompareDialog1(std::make_unique<FileOpenDialog>(
          this, [this] { return ChosenFile(); }, QStringLiteral("Compare with"))),
      SaveDialog1(std::make_unique<FileSaveDialog>(
          this, [this] { return ChosenFile(); }, [this] { return BoardFiles(); })),
      PageDialog1(std::make_unique<PageOptionsAsker>(this)),
      PrintDialog1(std::make_unique<PlatformPrintDialog>(this)),
      NailsDialog1(std::make_unique<FileOpenDialog>(
          this, [this] { return ChosenFile(); }, QStringLiteral("Open nail list"),
          "Nail list (*.csv);;All files (*)")),
      FolderDialog1(std::make_unique<FolderSaveDialog>(
          this, [this] { return ChosenFile(); }, [this] { return BoardFiles(); })) {
  setObjectName(QStringLiteral("Frm_Main"));
  setWindowTitle(QStringLiteral("Zelmora"));
  setAcceptDrops(true);
  resize(kDesignWidth, kDesignHeight);
  MakeMenu();
  MakeControls();
  MakeStatusBar();
  MakeTextsCopyable();
  FormCreate();
  MakeOtherWindows();
  MakeFixtureDock();
  ConnectHandlers();
  find_ = new FindControl(*this);
  notes_ = new NoteKeeper(*this);
  ShowCompareCommands();
}

// The other windows go first: they hold on to this one as their host.
TFrm_Main::~TFrm_Main() {
  otherWindows_.clear();
}

void TFrm_Main::MakeMenu() {
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  // In the window, as designed, and not in a desktop-wide menu bar elsewhere.
  MainMenu1->setNativeMenuBar(false);
  setMenuBar(MainMenu1);

  // Each command and drop-down carries its control name, which the scripted sessions use.
  const auto command = [](auto* owner, const char* caption, const char* name) {
    QAction* a = owner->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  const auto dropDown = [this](const char* caption, const char* name) {
    QMenu* m = MainMenu1->addMenu(QString::fromUtf8(caption));
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
  };
  File1 = dropDown(" File", "File1");
  open1 = command(File1, "Open", "open1");
  OpenRecent1 = File1->addMenu(QStringLiteral("Open Recent"));
  OpenRecent1->setObjectName(QStringLiteral("OpenRecent1"));
  OpenRecent1->menuAction()->setObjectName(QStringLiteral("OpenRecent1"));
  connect(OpenRecent1, &QMenu::aboutToShow, this, [this] { ShowRecentFiles(); });
  close1 = command(File1, "Close", "close1");
  compare1 = command(File1, "Compare with...", "compare1");
  endcompare1 = command(File1, "End compare", "endcompare1");
  print1 = command(File1, "Print...", "print1");
  pdf1 = command(File1, "Export PDF...", "pdf1");
  ExportNails = command(File1, "Export nails...", "ExportNails");
  ExportUncovered = command(File1, "Export nets without a nail...", "ExportUncovered");
  ExportNotes = command(File1, "Export notes...", "ExportNotes");
  ExportChanges = command(File1, "Export changes...", "ExportChanges");
  exit1 = command(File1, "Exit", "exit1");
  MakeBoardFileCommands();
  // The search commands follow with their dialogs (AddSearch), before the View menu.
  MakeViewMenu();
  Help1 = dropDown("Help", "Help1");
  Content1 = command(Help1, "Content", "Content1");
  About1 = command(Help1, "About", "About1");
  open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  close1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  print1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  Content1->setShortcut(QKeySequence(Qt::Key_F1));
  ShowRecentFiles();
}

void TFrm_Main::SetRecentStore(std::unique_ptr<RecentStore> store) {
  recentStore_ = std::move(store);
  recent_ = recentStore_ ? recentStore_->Load() : std::vector<std::string>();
  ShowRecentFiles();
}

void TFrm_Main::ShowRecentFiles() {
  OpenRecent1->clear();
  for (const std::string& file : recent_) {
    QAction* a = OpenRecent1->addAction(OnOneLine(DisplayName(file)));
    std::error_code error;
    a->setEnabled(std::filesystem::is_regular_file(file, error));
    connect(a, &QAction::triggered, this, [this, file] { OpenChosen(file); });
  }
  OpenRecent1->setEnabled(!recent_.empty());
}

void TFrm_Main::MakeViewMenu() {
  View1 = MainMenu1->addMenu(QStringLiteral("View"));
  View1->setObjectName(QStringLiteral("View1"));
  View1->menuAction()->setObjectName(QStringLiteral("View1"));
  whole1 = View1->addAction(QStringLiteral("Whole board"));
  whole1->setObjectName(QStringLiteral("whole1"));
  whole1->setShortcuts({QKeySequence(Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_0)});
  side1 = View1->addAction(QStringLiteral("Other side"));
  side1->setObjectName(QStringLiteral("side1"));
  magnifier1 = View1->addAction(QStringLiteral("Magnifier"));
  magnifier1->setObjectName(QStringLiteral("magnifier1"));
  fixture1 = View1->addAction(QStringLiteral("Fixture"));
  fixture1->setObjectName(QStringLiteral("fixture1"));
  fixture1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  // The keys typed on the window show beside their commands; they stay the window's own (a
  // digit or a letter typed in a box is the box's), so they act as shortcuts only while the
  // menu itself has the keyboard.
  const auto typedKeys = [](QAction* a, QList<QKeySequence> keys) {
    a->setShortcuts(keys);
    a->setShortcutContext(Qt::WidgetShortcut);
  };
  typedKeys(side1, {QKeySequence(Qt::Key_0), QKeySequence(Qt::Key_Space)});
  typedKeys(magnifier1, {QKeySequence(Qt::Key_V)});
}

void TFrm_Main::MakeStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  const auto field = [bar](const char* name, const QString& widest) {
    auto* label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    // Wide enough for its longest usual text, so that the fields do not jump as the pointer moves.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 8);
    return label;
  };
  StatusAnswer = field("StatusAnswer", QString());
  StatusSide = field("StatusSide", QStringLiteral("Bottom"));
  StatusPoint = field("StatusPoint", QStringLiteral("-9999.99, -9999.99"));
  StatusScale = field("StatusScale", QStringLiteral("Scale 9999"));
  // The answer gives way to passing messages; the view's fields stay.
  bar->addWidget(StatusAnswer, 1);
  for (QLabel* l : {StatusSide, StatusPoint, StatusScale}) bar->addPermanentWidget(l);
}

namespace {
// A press in one of the copyable texts drops the selection of the others, so that Ctrl+C copies
// what was selected last.
class OneSelection : public QObject {
 public:
  OneSelection(QObject* parent, std::vector<QLabel*> labels)
      : QObject(parent), labels_(std::move(labels)) {
    for (QLabel* l : labels_) l->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress)
      for (QLabel* l : labels_)
        if (l != watched && l->hasSelectedText()) l->setSelection(0, 0);
    return false;
  }

 private:
  std::vector<QLabel*> labels_;
};
}  // namespace

void TFrm_Main::MakeTextsCopyable() {
  const std::vector<QLabel*> texts{Label1, Label2, Label4, StatusAnswer};
  // By mouse only: a label that took the keyboard focus would keep the typed keys from the view.
  for (QLabel* l : texts) {
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setFocusPolicy(Qt::NoFocus);
  }
  new OneSelection(this, texts);
  copy1 = new QAction(this);
  copy1->setObjectName(QStringLiteral("copy1"));
  copy1->setShortcut(QKeySequence::Copy);
  addAction(copy1);
  connect(copy1, &QAction::triggered, this, &TFrm_Main::CopySelectedText);
}

void TFrm_Main::CopySelectedText() {
  // One Ctrl+C for the whole window: in the Fixture window it copies the rows selected there.
  const QWidget* focus = QApplication::focusWidget();
  if (focus && Frm_Fixture->isAncestorOf(focus)) {
    Frm_Fixture->CopySelection();
    return;
  }
  for (QLabel* l : {Label1, Label2, Label4, StatusAnswer}) {
    if (!l->hasSelectedText()) continue;
    QGuiApplication::clipboard()->setText(l->selectedText());
    return;
  }
}

void TFrm_Main::FitStatusBar() {
  int lowest = 0;
  for (const Designed& c : designed_) lowest = std::max(lowest, c.control->geometry().bottom() + 1);
  const int room = height() - MainMenu1->sizeHint().height() - statusBar()->sizeHint().height();
  statusBar()->setVisible(room >= lowest);
}

void TFrm_Main::MakeControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  SetFormFont(client, {faces::kSansSerif, 11});
  SetBackground(client, ToColour(colours::kTeal));
  setCentralWidget(client);

  // Made in the designed stacking order, bottom first: a later sibling paints over an earlier.
  const auto picture = [client](const char* name, int w, int h, QPoint at) {
    auto* image = new TImage(w, h, client);
    image->setObjectName(QString::fromLatin1(name));
    image->move(at);
    return image;
  };
  Image2 = picture("Image2", view::kWidth, view::kHeight, {5, 0});
  Image1 = picture("Image1", view::kWidth, view::kHeight, {5, 0});
  Image3 = picture("Image3", view::kWidth, view::kStripHeight, {5, 495});
  Label1 = MakeStatusLine(client, "Label1", {5, 495, 0, 16});
  Label3 = MakeLabel(client, "Label3", QStringLiteral("ZELMORA"), {288, 208, 249, 41},
                     ToColour(colours::kMaroon), {"Comic Sans MS", 35, kBold});
  Label6 = MakeLabel(client, "Label6", TFrm_About::MakerLine(), {152, 128, 515, 29},
                     ToColour(colours::kMaroon), {faces::kSansSerif, 24, kBold});
  Label2 = MakeStatusLine(client, "Label2", {5, 509, view::kWidth, 16});
  Label4 = MakeStatusLine(client, "Label4", {5, 523, view::kWidth, 13});
  for (QLabel* l : {Label3, Label6}) l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FitWidthToText(Label1);
  designedFontHeight_ = FormFontHeight(client);
  for (QWidget* w : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    designed_.push_back({w, w->geometry(), FormFontHeight(w)});
}

void TFrm_Main::FormCreate() {
  const int sw = screen_.width(), sh = screen_.height();
  // In 64 bits: the products overflow an int long before any screen is that large.
  if (sw != kDesignWidth)
    resize(static_cast<int>(std::int64_t{sw} * kDesignWidth / 800),
           static_cast<int>(std::int64_t{sh} * kDesignHeight / 600));
  // The window now has the screen's size where it was fitted, so the layout for the window is
  // the layout for the screen.
  FitControls(size());
  FitStatusBar();
  move(desk_.topLeft());
  StartLayout();
  viewer_.DisplayMode = DisplayMode::NoBoard;
}

void TFrm_Main::FitControls(QSize window) {
  // The controls stand as designed until a first fit.
  if (const LayoutRatio scaled = LayoutRatio::Fitting(window); scaled != ratio_) {
    ratio_ = scaled;
    // The font heights scale, and each gives its font by the same rule as at design size.
    const auto font = [&](QWidget* c, int height) {
      if (height && FormFontHeight(c) != scaled(height)) SetFormFontHeight(c, scaled(height));
    };
    font(centralWidget(), designedFontHeight_);
    for (const Designed& c : designed_) {
      c.control->setGeometry(scaled(c.geometry));
      font(c.control, c.fontHeight);
    }
    FitWidthToText(Label1);
  }
  // Drawn for the pixels they take on the screen, with what was drawn over them.
  const std::array<bool, 2> decorated =
      find_ ? find_->Decorated() : std::array<bool, 2>{false, false};
  const std::array<bool, 2> marked = {Drawn(0) == markedAt_[0], Drawn(1) == markedAt_[1]};
  for (TImage* image : {Image1, Image2, Image3})
    image->SetDrawScale(ratio_.Factor() * devicePixelRatioF());
  if (find_) find_->Rescaled(decorated);
  // The marks were drawn again with the rest.
  for (int side = 0; side < 2; ++side)
    if (marked[side]) markedAt_[side] = Drawn(side);
  if (Form8) Form8->FitLayout(ratio_);
}

// Owned by this window, so that they stay above it.
template <typename Window, typename... Args>
Window* TFrm_Main::AddWindow(Args&&... args) {
  auto window = std::make_unique<Window>(*this, this, std::forward<Args>(args)...);
  Window* w = window.get();
  otherWindows_.push_back(std::move(window));
  return w;
}

template <typename Dialog>
Dialog* TFrm_Main::AddSearch(const char* caption, const char* name, char key, QAction** command) {
  Dialog* dialog = AddWindow<Dialog>();
  auto* action = new QAction(QString::fromUtf8(caption), MainMenu1);
  action->setObjectName(QString::fromLatin1(name));
  // A command of the menu bar itself has no room beside it for its key: its tip names it.
  if (key)
    action->setToolTip(QStringLiteral("%1 (key %2)")
                           .arg(QString::fromUtf8(caption).trimmed(), QChar(key).toUpper()));
  action->setEnabled(false);  // until a board is shown
  MainMenu1->insertAction(View1->menuAction(), action);
  connect(action, &QAction::triggered, this,
          [this, dialog] { Guarded([&] { OpenSearch(*dialog); }); });
  searches_.push_back({dialog, action, key});
  if (command) *command = action;
  return dialog;
}

void TFrm_Main::MakeOtherWindows() {
  Frm_Nail = AddSearch<TFrm_Nail>(" Nail", "Nail", 'n', &Nail);
  Frm_Comp = AddSearch<TFrm_Comp>("Comp", "Comp", 'c', &Comp);
  Frm_Parts = AddSearch<TFrm_Parts>(" Parts", "parts", 'p', &parts);
  frm_content = AddWindow<Tfrm_content>();
  Frm_About = AddWindow<TFrm_About>();
  frm_Net = AddSearch<Tfrm_Net>("Nets", "Nets", 0, &Nets);
  Form8 = AddWindow<TForm8>();
  Frm_Fixture = AddWindow<TFrm_Fixture>(
      [this](FixtureTab tab, const std::vector<std::string>& names) { Pick(tab, names); });
  // The search boxes offer the board's names as the user types.
  using Names = FixtureLists::Names;
  const auto complete = [this](QLineEdit* edit, Names names) {
    new NameCompleter(edit, [this, names](std::string_view typed) {
      // The first names read the lists, which on a large board is long work.
      std::vector<std::string> offered;
      Busy([&] { offered = Frm_Fixture->Matching(names, typed); });
      return offered;
    });
  };
  for (QLineEdit* e : {Frm_Nail->Edit1, Frm_Nail->Edit2, Frm_Nail->Edit3})
    complete(e, Names::Nails);
  complete(Frm_Comp->Edit1, Names::Pins);
  for (QLineEdit* e : {Frm_Parts->Edit1, Frm_Parts->Edit2, Frm_Parts->Edit3})
    complete(e, Names::Parts);
  complete(frm_Net->Edit1, Names::Nets);
  Form8->FitLayout(ratio_);
  viewer_.pictures = PaintedPictures();
}

Pictures TFrm_Main::PaintedPictures() const {
  return {&Image1->canvas(), &Image2->canvas(), &Image3->canvas(), &Form8->Image1->canvas(),
          &Form8->Image2->canvas()};
}

std::vector<QWidget*> TFrm_Main::Windows() {
  std::vector<QWidget*> all{this};
  for (const auto& w : otherWindows_) all.push_back(w.get());
  return all;
}

void TFrm_Main::ConnectHandlers() {
  const auto command = [this](QAction* action, void (TFrm_Main::*handler)()) {
    connect(action, &QAction::triggered, this,
            [this, handler] { Guarded([&] { (this->*handler)(); }); });
  };
  command(open1, &TFrm_Main::open1Click);
  command(close1, &TFrm_Main::close1Click);
  command(compare1, &TFrm_Main::compare1Click);
  command(endcompare1, &TFrm_Main::endcompare1Click);
  command(exit1, &TFrm_Main::exit1Click);
  command(Content1, &TFrm_Main::Content1Click);
  command(About1, &TFrm_Main::About1Click);
  command(whole1, &TFrm_Main::whole1Click);
  command(side1, &TFrm_Main::side1Click);
  command(magnifier1, &TFrm_Main::magnifier1Click);
  command(fixture1, &TFrm_Main::fixture1Click);
  command(ExportNails, &TFrm_Main::ExportNailsClick);
  command(ExportUncovered, &TFrm_Main::ExportUncoveredClick);
  command(ExportNotes, &TFrm_Main::ExportNotesClick);
  command(ExportChanges, &TFrm_Main::ExportChangesClick);
  command(ExportNets, &TFrm_Main::ExportNetsClick);
  command(ExportParts, &TFrm_Main::ExportPartsClick);
  command(nails1, &TFrm_Main::nails1Click);
  command(closenails1, &TFrm_Main::closenails1Click);
  command(saveas1, &TFrm_Main::saveas1Click);
  command(print1, &TFrm_Main::print1Click);
  command(pdf1, &TFrm_Main::pdf1Click);

  Image1->onMouseDown = [this](Qt::MouseButton b, int x, int y) {
    KeysToTheView();
    PictureDragStart(b, x, y);
    Guarded([&] { Image1MouseDown(b, x, y); });
  };
  Image2->onMouseDown = [this](Qt::MouseButton b, int x, int y) {
    KeysToTheView();
    PictureDragStart(b, x, y);
    Guarded([&] { Image2MouseDown(b, x, y); });
  };
  Image1->onToolTip = [this](int x, int y) { return notes_->Tip(SideKind::Top, x, y); };
  Image2->onToolTip = [this](int x, int y) { return notes_->Tip(SideKind::Bottom, x, y); };
  Image1->onMouseMove = [this](int x, int y) { Guarded([&] { Image1MouseMove(x, y); }); };
  Image2->onMouseMove = [this](int x, int y) { Guarded([&] { Image2MouseMove(x, y); }); };
  for (TImage* image : {Image1, Image2, Image3})
    image->whileDrawing = [this](const std::function<void()>& draw) {
      BusyIndicator busy(statusBar(), busyDelayMs_);
      draw();
    };
  Image1->onDblClick = [this] { Guarded([&] { Image1DblClick(); }); };
  Image2->onDblClick = [this] { Guarded([&] { Image2DblClick(); }); };
  for (TImage* image : {Image1, Image2}) {
    image->onWheel = [this](int delta, int x, int y) { PictureWheel(delta, x, y); };
    image->onLeftDrag = [this, image](int x, int y) { PictureDragMove(image, x, y); };
    image->onMouseUp = [this, image](Qt::MouseButton b, int, int) {
      if (b == Qt::LeftButton) PictureDragEnd(image);
    };
  }
}

void TFrm_Main::OpenChosen(const std::string& path) {
  auto once = std::make_unique<AnsweringOpenDialog>();
  once->Answer(path);
  std::unique_ptr<OpenDialog> previous = SetOpenDialog(std::move(once));
  open1->trigger();
  SetOpenDialog(std::move(previous));
}

void TFrm_Main::OpenAtStart(const std::string& path) {
  OpenChosen(path);
  if (viewer_.DisplayMode == DisplayMode::NoBoard) close1->trigger();
}

std::unique_ptr<OpenDialog> TFrm_Main::SetOpenDialog(std::unique_ptr<OpenDialog> dialog) {
  return std::exchange(OpenDialog1, std::move(dialog));
}

std::unique_ptr<OpenDialog> TFrm_Main::SetCompareDialog(std::unique_ptr<OpenDialog> dialog) {
  return std::exchange(CompareDialog1, std::move(dialog));
}

// ---- the guard

void TFrm_Main::Busy(const std::function<void()>& work) {
  BusyIndicator busy(statusBar(), busyDelayMs_);
  work();
  if (!busy.shown().isEmpty()) lastBusyProgress_ = busy.shown();
}

bool TFrm_Main::Guarded(const std::function<void()>& handler) {
  ReadDialogTexts();
  bool failed = true;
  std::string text, file;
  std::uint64_t line = 0;
  Busy([&] {
    ++guardDepth_;
    try {
      const std::uint64_t asked = viewer_.sidesAsked;
      handler();
      // Whatever read the board's files, the lists on screen follow what it read.
      if (viewer_.sidesAsked != asked) FollowFixture();
      if (guardDepth_ == 1) ShowChangeMarks();
      failed = false;
    } catch (const BoardError& e) {
      text = e.what();
      file = e.file();
      line = e.line();
    } catch (const std::exception& e) {
      text = e.what();
    }
    --guardDepth_;
    // Over what the outermost handler drew: the net lines and Find's marks, over the compare's.
    if (guardDepth_ == 0 && find_) find_->Decorate();
    if (guardDepth_ == 0) ChangeMarksShown();
  });
  // Whatever the handler reached is shown, also when it ended early.
  ShowViewer();
  if (failed) errorBox_.Show(text, file, line);
  return !failed;
}

void TFrm_Main::ReadDialogTexts() {
  for (const Search& s : searches_) s.dialog->ReadTexts(viewer_.texts);
}

namespace {
// A status line can hold a whole board line of any length; past this the line is off the
// screen anyway, and laying out megabytes of text would stall the window.
constexpr std::size_t kShownStatus = 1024;
QString StatusText(const std::string& s) {
  return Latin1(s.substr(0, kShownStatus));
}
}  // namespace

void TFrm_Main::ShowStatusBar() {
  const bool board = viewer_.DisplayMode != DisplayMode::NoBoard;
  const ViewState& vs = viewer_.vs;
  const bool top = viewer_.Image1Visible;
  StatusSide->setText(!board ? QString() : top ? QStringLiteral("Top") : QStringLiteral("Bottom"));
  QString point;
  if (board && vs.Scale != 0) {
    // The pointer's pixel taken back through the side's mapping.
    const Mapping m = top ? TopMapping(vs) : BottomMapping(vs);
    const double x = (double(vs.MouseX) - m.offsetX) / m.scale;
    const double y = (double(vs.MouseY) - m.offsetY) / m.scale * (top ? -1 : 1);
    point = QString::number(x, 'f', 2) + QStringLiteral(", ") + QString::number(y, 'f', 2);
    // Where the board states its unit: in it, and in millimetres beside it.
    const std::optional<BoardUnit> unit = viewer_.board ? viewer_.board->Unit() : std::nullopt;
    if (unit && unit->millimetres > 0) {
      point = QString::number(x, 'f', 3) + QStringLiteral(", ") + QString::number(y, 'f', 3) +
              QStringLiteral(" ") + QString::fromStdString(unit->name);
      if (unit->millimetres != 1)
        point += QStringLiteral("  ") + QString::number(x * unit->millimetres, 'f', 2) +
                 QStringLiteral(", ") + QString::number(y * unit->millimetres, 'f', 2) +
                 QStringLiteral(" mm");
    }
  }
  StatusPoint->setText(point);
  StatusScale->setText(board ? QStringLiteral("Scale %1").arg(vs.Scale) : QString());
  const bool exported = !viewer_.answer.empty() && viewer_.answer == exportAnswerBytes_;
  StatusAnswer->setText(exported ? exportAnswer_ : StatusText(viewer_.answer));
}

void TFrm_Main::ShowTitle() {
  QString title = QStringLiteral("Zelmora");
  if (!boardName_.isEmpty())
    title += QStringLiteral(" - ") + boardName_ +
             (viewer_.Image1Visible ? QStringLiteral(" (top)") : QStringLiteral(" (bottom)"));
  if (windowTitle() != title) setWindowTitle(title);
}

void TFrm_Main::ShowViewer() {
  Label1->setText(StatusText(viewer_.status[0]));
  FitWidthToText(Label1);
  Label2->setText(StatusText(viewer_.status[1]));
  Label4->setText(StatusText(viewer_.status[2]));
  Image1->setVisible(viewer_.Image1Visible);
  for (TImage* image : {Image1, Image2, Image3}) image->ShowChanges();
  for (const Search& s : searches_) s.dialog->ShowTexts(viewer_.texts);
  Form8->ShowState(viewer_.magnifier);
  ShowStatusBar();
  ShowTitle();
  ShowBoardFileCommands();
}

// ---- layouts

void TFrm_Main::SetSearchCommandsEnabled(bool enabled) {
  for (const Search& s : searches_) s.command->setEnabled(enabled);
  // Nor is there anything to put on paper, to export or to compare before a board is chosen.
  for (QAction* a : {print1, pdf1, ExportNails, ExportUncovered, ExportNotes, compare1})
    a->setEnabled(enabled);
}

void TFrm_Main::StartLayout() {
  for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, Label4, Image1, Image2, Image3})
    w->hide();
  Label3->show();
  Label6->show();
  viewer_.Image1Visible = false;
  SetSearchCommandsEnabled(false);
}

void TFrm_Main::BoardLayout() {
  Label3->hide();
  Label6->hide();
  for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, Label4, Image1, Image2, Image3})
    w->show();
  viewer_.Image1Visible = true;
  SetSearchCommandsEnabled(true);
}

// ---- menu commands

void TFrm_Main::open1Click() {
  const std::optional<std::string> chosen = OpenDialog1->Execute();
  if (!chosen) return;
  // The board compared with goes with the one on screen.
  if (viewer_.compare.on()) EndCompareView();
  // In the last board's place before anything is read: its files go first.
  viewer_.board = OpenBoard(*chosen, viewer_.board.get());
  // Before the file is read: a board that fails to load leaves the board layout on screen.
  BoardLayout();
  // The title names a board only once it is drawn.
  boardName_.clear();
  ShowTitle();
  // The lists of the last board go before the next one is read, and nothing is found on it.
  Frm_Fixture->Empty();
  find_->Clear();
  notes_->Forget();
  FitAndDraw(viewer_);
  notes_->Load();
  boardName_ = OnOneLine(QFileInfo(DisplayName(*chosen)).fileName());
  // A board that opened is one to come back to.
  recent_ = WithOpened(std::move(recent_), *chosen);
  if (recentStore_) recentStore_->Save(recent_);
  ShowRecentFiles();
}

void TFrm_Main::close1Click() {
  if (viewer_.compare.on()) EndCompareView();
  move(desk_.topLeft());
  StartLayout();
  viewer_.magnifier.visible = false;
  // No board is shown, so none of its bytes are kept; it stays chosen.
  if (viewer_.board) viewer_.board->Forget();
  RestoreHome(viewer_.vs);
  viewer_.DisplayMode = DisplayMode::NoBoard;
  viewer_.answer.clear();
  Frm_Fixture->Empty();
  find_->Clear();
  notes_->Forget();
  boardName_.clear();
}

void TFrm_Main::compare1Click() {
  RequireBoard(viewer_);
  const std::optional<std::string> chosen = CompareDialog1->Execute();
  if (!chosen) return;
  // The old revision is read by the door the board on screen was, by its own format.
  BeginCompare(viewer_, OpenBoard(*chosen, nullptr));
  markedAt_ = {~0ull, ~0ull};
  zelmora::RedrawView(viewer_);
  ShowCompareCommands();
  ShowFixture();
  Frm_Fixture->Follow();
  Frm_Fixture->ShowTab("changes");
}

void TFrm_Main::endcompare1Click() {
  if (!viewer_.compare.on()) return;
  EndCompareView();
  if (viewer_.DisplayMode != DisplayMode::NoBoard) zelmora::RedrawView(viewer_);
  FollowFixture();
}

void TFrm_Main::EndCompareView() {
  EndCompare(viewer_);
  ShowCompareCommands();
}

void TFrm_Main::ShowCompareCommands() {
  const bool on = viewer_.compare.on();
  endcompare1->setEnabled(on);
  ExportChanges->setEnabled(on);
  Frm_Fixture->ShowChangesTab(on);
  frm_content->ShowCompareLegend(on);
}

std::uint64_t TFrm_Main::Drawn(int side) const {
  return (side == 0 ? Image1 : Image2)->painter().changes();
}

void TFrm_Main::ShowChangeMarks() {
  marksCurrent_ = false;
  if (!viewer_.compare.on() || viewer_.DisplayMode == DisplayMode::NoBoard) return;
  const int side = viewer_.Image1Visible ? 0 : 1;
  if (Drawn(side) == markedAt_[side]) {
    marksCurrent_ = true;
    return;
  }
  // At the next redraw after a revision changed: drawn again for what is found now.
  bool again = false;
  try {
    again = FollowCompare(viewer_);
  } catch (...) {
    FollowFixture();  // nothing found before stays listed
    throw;
  }
  if (again) {
    zelmora::RedrawView(viewer_);
    FollowFixture();
  }
  DrawChangeMarks(viewer_);
  marksCurrent_ = true;
}

void TFrm_Main::ChangeMarksShown() {
  // What was drawn over the marks since (Find's) leaves them in sight.
  const int side = viewer_.Image1Visible ? 0 : 1;
  if (std::exchange(marksCurrent_, false)) markedAt_[side] = Drawn(side);
}

void TFrm_Main::exit1Click() {
  close();
}

void TFrm_Main::ShowWindow(QWidget* w) {
  w->show();
  w->raise();
  w->activateWindow();
}

// The dialogs show the viewer's texts after the handler, so emptying those empties the boxes.
void TFrm_Main::OpenSearch(SearchDialog& dialog) {
  dialog.OpeningTexts(viewer_.texts);
  ShowWindow(&dialog);
}

void TFrm_Main::NailClick() {
  OpenSearch(*Frm_Nail);
}
void TFrm_Main::CompClick() {
  OpenSearch(*Frm_Comp);
}
void TFrm_Main::partsClick() {
  OpenSearch(*Frm_Parts);
}
void TFrm_Main::NetsClick() {
  OpenSearch(*frm_Net);
}
void TFrm_Main::Content1Click() {
  ShowWindow(frm_content);
}
void TFrm_Main::About1Click() {
  ShowWindow(Frm_About);
}

void TFrm_Main::whole1Click() {
  ShowWholeBoard(viewer_);
}

void TFrm_Main::side1Click() {
  FormKeyPress('0');
}

void TFrm_Main::magnifier1Click() {
  FormKeyPress('v');
}

// ---- keys

bool TFrm_Main::FormKeyPress(char Key) {
  ViewState& vs = viewer_.vs;
  const std::int32_t step = PanStep(vs);
  const std::int32_t back = SatAdd(0, -static_cast<std::int64_t>(step));
  switch (Key) {
    case '4':
    case '%':
      Pan(vs, step, 0);
      RedrawView();
      return true;
    case '6':
    case '\'':
      Pan(vs, back, 0);
      RedrawView();
      return true;
    case '8':
    case '&':
      Pan(vs, 0, step);
      RedrawView();
      return true;
    case '2':
    case '(':
      Pan(vs, 0, back);
      RedrawView();
      return true;
    case '-':
      if (ZoomOut(vs)) RedrawView();
      return true;
    case '+':
      if (ZoomIn(vs)) RedrawView();
      return true;
    case '0':
    case ' ':
      SwitchSides(viewer_);
      return true;
    case '/':
      ResetToPlainBoard(viewer_);
      return true;
    case 'v':
    case 'V':
      viewer_.magnifier.Show();
      return false;
    default:
      break;
  }
  // A search dialog's key opens it, in either case; the key is not consumed.
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
  for (const Search& s : searches_)
    if (s.key && upper(Key) == upper(s.key)) OpenSearch(*s.dialog);
  return false;
}

namespace {
// The arrow keys pan as the digits do (on the original platform they typed "%", "&", "'", "(").
char ArrowKeyChar(const QKeyEvent& e) {
  if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return 0;
  switch (e.key()) {
    case Qt::Key_Left:
      return '4';
    case Qt::Key_Up:
      return '8';
    case Qt::Key_Right:
      return '6';
    case Qt::Key_Down:
      return '2';
    default:
      return 0;
  }
}
}  // namespace

void TFrm_Main::keyPressEvent(QKeyEvent* e) {
  char key = KeyChar(*e);
  if (key == 0) key = ArrowKeyChar(*e);
  if (key == 0) {
    QMainWindow::keyPressEvent(e);
    return;
  }
  bool consumed = false;
  Guarded([&] { consumed = FormKeyPress(key); });
  e->setAccepted(consumed);
}

bool TFrm_Main::event(QEvent* e) {
  const bool handled = QMainWindow::event(e);
  if (e->type() == QEvent::ScreenChangeInternal) FitControls(size());
  // The frame shows as the window manager takes the window, which moves it.
  if (frameOnDesk_ && (e->type() == QEvent::Move || e->type() == QEvent::Resize) &&
      !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
    const QRect frame = frameGeometry(), client = geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    if (!margins.isNull()) {
      frameOnDesk_ = false;
      setGeometry(desk_.marginsRemoved(margins));
    }
  }
  return handled;
}

void TFrm_Main::KeepFrameOnDesk() {
  frameOnDesk_ = true;
  // A window that no manager frames keeps the desk whole; a frame that comes later is the
  // user's doing.
  QTimer::singleShot(5000, this, [this] { frameOnDesk_ = false; });
}

void TFrm_Main::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  FitControls(size());
  FitStatusBar();
  if (FixtureDock && FixtureDock->isVisible()) {
    PlaceFixture();
    // Once the resize is over: an error box would stand in its midst.
    QMetaObject::invokeMethod(
        Frm_Fixture, [this] { Frm_Fixture->Follow(); }, Qt::QueuedConnection);
  }
}

void TFrm_Main::closeEvent(QCloseEvent* e) {
  QMainWindow::closeEvent(e);
  closed_ = true;
  // The program ends with its main window, whatever other windows are still open.
  QCoreApplication::quit();
}

// ---- dropped files

namespace {
// A copy or a link of the dropped file, never a move: the board stays where it is.
Qt::DropAction BoardDropAction(const QDropEvent& e) {
  if (e.possibleActions() & Qt::CopyAction) return Qt::CopyAction;
  if (e.possibleActions() & Qt::LinkAction) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

// Accepts a drag or a drop that brings one board, refuses any other; the board when accepted.
std::optional<std::string> AnswerDrop(QDropEvent& e) {
  std::optional<std::string> board = DroppedBoard(*e.mimeData());
  const Qt::DropAction action = board ? BoardDropAction(e) : Qt::IgnoreAction;
  if (action == Qt::IgnoreAction) {
    e.ignore();
    return std::nullopt;
  }
  e.setDropAction(action);
  e.accept();
  return board;
}
}  // namespace

void TFrm_Main::dragEnterEvent(QDragEnterEvent* e) {
  dragMoveEvent(e);
}

void TFrm_Main::dragMoveEvent(QDragMoveEvent* e) {
  AnswerDrop(*e);
}

void TFrm_Main::dropEvent(QDropEvent* e) {
  std::optional<std::string> board = AnswerDrop(*e);
  if (!board) return;
  // Once the drop is over: its source waits for the answer, and an error box would hold it.
  QTimer::singleShot(0, this, [this, board = std::move(*board)] { OpenChosen(board); });
}

// ---- mouse

void TFrm_Main::PictureWheel(int angleDelta, int x, int y) {
  Guarded([&] {
    Image1MouseMove(x, y);
    wheelRest_ +=
        std::clamp(angleDelta, -kMaxNotchesAtOnce * kWheelNotch, kMaxNotchesAtOnce * kWheelNotch);
    const int notches = wheelRest_ / kWheelNotch;
    wheelRest_ -= notches * kWheelNotch;
    // All the notches of a turn, then one redraw: a slow board, or a missing one, is read once.
    bool zoomed = false;
    for (int i = 0; i < std::abs(notches); ++i) {
      if (!WheelZoom(viewer_.vs, notches > 0, x, y)) break;  // at the limit the rest are refused
      zoomed = true;
    }
    if (zoomed) RedrawView();
  });
}

void TFrm_Main::KeysToTheView() {
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus->window() == this &&
      (Frm_Fixture->isAncestorOf(focus) || find_->box->isAncestorOf(focus)))
    focus->clearFocus();
  find_->CloseList();
}

void TFrm_Main::PictureDragStart(Qt::MouseButton button, int x, int y) {
  if (button != Qt::LeftButton) return;
  drag_ = {true, false, QPoint(x, y), QPoint(x, y)};
}

void TFrm_Main::PictureDragMove(TImage* image, int x, int y) {
  if (!drag_.held) return;
  const QPoint at(x, y);
  // In 64 bits: a step between two pixels may pass an int.
  const auto step = [&at](QPoint from) {
    return std::pair{std::int64_t{at.x()} - from.x(), std::int64_t{at.y()} - from.y()};
  };
  if (!drag_.panning) {
    const auto [dx, dy] = step(drag_.from);
    if (std::abs(dx) + std::abs(dy) < kDragDistance) return;
    drag_.panning = true;
    image->setCursor(Qt::ClosedHandCursor);
  }
  const auto [dx, dy] = step(drag_.last);
  drag_.last = at;
  Pan(viewer_.vs, dx, dy);
  if (panRedrawDue_) return;
  // Once the moves queued meanwhile have been added up: one redraw for all of them.
  panRedrawDue_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        panRedrawDue_ = false;
        Guarded([&] { RedrawView(); });
      },
      Qt::QueuedConnection);
}

void TFrm_Main::PictureDragEnd(TImage* image) {
  if (drag_.panning) image->unsetCursor();
  drag_ = {};
}

void TFrm_Main::Image1DblClick() {
  if (DoubleClickZoom(viewer_.vs, SideKind::Top)) RedrawView();
}
void TFrm_Main::Image2DblClick() {
  if (DoubleClickZoom(viewer_.vs, SideKind::Bottom)) RedrawView();
}

void TFrm_Main::Image1MouseMove(int X, int Y) {
  viewer_.vs.MouseX = X;
  viewer_.vs.MouseY = Y;
}
void TFrm_Main::Image2MouseMove(int X, int Y) {
  Image1MouseMove(X, Y);
}

namespace {
void MouseDown(TFrm_Main& w, SideKind side, Qt::MouseButton button, int x, int y) {
  Viewer& v = w.viewer();
  if (button == Qt::LeftButton) {
    QueryPoint(v, side, x, y);
    return;
  }
  // Any other button: the home view, keeping the overlay.
  GoHome(v.vs);
  w.RedrawView();
}
}  // namespace

void TFrm_Main::Image1MouseDown(Qt::MouseButton Button, int X, int Y) {
  MouseDown(*this, SideKind::Top, Button, X, Y);
}
void TFrm_Main::Image2MouseDown(Qt::MouseButton Button, int X, int Y) {
  MouseDown(*this, SideKind::Bottom, Button, X, Y);
}

void TFrm_Main::RedrawView() {
  zelmora::RedrawView(viewer_);
}

// ---- the Fixture window

void TFrm_Main::FollowFixture() {
  // A hidden window's lists, which the search boxes' names come from, follow when next used.
  if (Frm_Fixture->isVisible()) Frm_Fixture->FollowFiles();
}

void TFrm_Main::fixture1Click() {
  ShowFixture();
  FollowFixture();
}

void TFrm_Main::MakeFixtureDock() {
  FixtureDock = new QDockWidget(Frm_Fixture->windowTitle(), this);
  FixtureDock->setObjectName(QStringLiteral("FixtureDock"));
  FixtureDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                           QDockWidget::DockWidgetFloatable);
  FixtureDock->setAllowedAreas(Qt::RightDockWidgetArea);
  FixtureDock->setWidget(Frm_Fixture);
  addDockWidget(Qt::RightDockWidgetArea, FixtureDock);
  FixtureDock->hide();
  FixtureDock->installEventFilter(this);
  connect(FixtureDock, &QDockWidget::topLevelChanged, this, [this](bool floating) {
    if (placingFixture_) return;
    // The user docked or floated it: so it stays while the program runs.
    fixtureWantsDock_ = !floating;
    PlaceFixture();
  });
}

bool TFrm_Main::FixtureDocked() const {
  return FixtureDock->isVisible() && !FixtureDock->isFloating();
}

QRect TFrm_Main::FixtureGeometry() const {
  if (fixtureShown_)
    return {FixtureDock->isWindow() ? FixtureDock->pos() : FixtureDock->mapToGlobal(QPoint()),
            FixtureDock->size()};
  // Not yet shown: where it will open.
  if (FixtureBand() < kFixtureBand) return FloatingFixturePlace(FloatingFixtureSize());
  const int width = DockedFixtureWidth();
  const QRect client = centralWidget()->geometry();
  return {mapToGlobal(QPoint(this->width() - width, client.top())), QSize(width, client.height())};
}

int TFrm_Main::DockedFixtureWidth() const {
  // The band whole, its separator included, never more: the pictures keep their place.
  return FixtureBand() - style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
}

QSize TFrm_Main::FloatingFixtureSize() const {
  return Frm_Fixture->sizeHint().expandedTo({640, 480});
}

int TFrm_Main::FixtureBand() const {
  constexpr int kDesignMargin = 5;  // left of the pictures
  return width() - (Image2->geometry().right() + 1) - ratio_(kDesignMargin);
}

bool TFrm_Main::eventFilter(QObject* watched, QEvent* e) {
  // Its place and size as the user left them, for the next time it floats.
  if (watched == FixtureDock && FixtureDock->isFloating() && !placingFixture_ &&
      (e->type() == QEvent::Move || e->type() == QEvent::Resize))
    fixtureFloating_ = QRect(FixtureDock->pos(), FixtureDock->size());
  return QMainWindow::eventFilter(watched, e);
}

QRect TFrm_Main::FloatingFixturePlace(QSize size) const {
  const QRect main = frameGeometry();
  const int top = std::clamp(main.top(), desk_.top(),
                             std::max(desk_.top(), desk_.bottom() + 1 - size.height()));
  if (main.right() + 1 + size.width() <= desk_.right() + 1)
    return {QPoint(main.right() + 1, top), size};
  if (main.left() - size.width() >= desk_.left())
    return {QPoint(main.left() - size.width(), top), size};
  return {QPoint(desk_.right() + 1 - size.width(), top), size};
}

void TFrm_Main::ShowFixture() {
  // Escape may have hidden it within its dock.
  Frm_Fixture->show();
  if (!fixtureShown_) {
    fixtureShown_ = true;
    fixtureWantsDock_ = true;
  }
  if (!FixtureDock->isVisible()) {
    PlaceFixture();
    FixtureDock->show();
  }
  FixtureDock->raise();
  if (FixtureDock->isFloating()) FixtureDock->activateWindow();
}

void TFrm_Main::PlaceFixture() {
  const int band = FixtureBand();
  const bool room = band >= kFixtureBand;
  placingFixture_ = true;
  FixtureDock->setAllowedAreas(room ? Qt::RightDockWidgetArea : Qt::NoDockWidgetArea);
  if (fixtureWantsDock_ && room) {
    if (FixtureDock->isFloating()) FixtureDock->setFloating(false);
    FixtureDock->setFixedWidth(DockedFixtureWidth());
  } else {
    FixtureDock->setMinimumWidth(0);
    FixtureDock->setMaximumWidth(QWIDGETSIZE_MAX);
    if (!FixtureDock->isFloating()) {
      FixtureDock->setFloating(true);
      // Placed by its frame, as the user moves it.
      const QRect place = fixtureFloating_.isValid() ? fixtureFloating_
                                                     : FloatingFixturePlace(FloatingFixtureSize());
      FixtureDock->resize(place.size());
      FixtureDock->move(place.topLeft());
    }
  }
  placingFixture_ = false;
}

// As typed into the dialog with OK clicked: the nails into the slots in order, the others empty.
// The dialog is left where it would stand after it was shown for the typing.
void TFrm_Main::Pick(FixtureTab tab, const std::vector<std::string>& names) {
  // Cut to the box, the name would be its start, which is another name.
  for (const std::string& name : names)
    if (name.size() > std::size_t{kMaxEditLength}) {
      static constexpr const char* kWhat[] = {"nail", "net", "net", "part"};
      errorBox_.Show(std::string("This ") + kWhat[static_cast<int>(tab)] +
                         " cannot be searched: its " + GroupedNumber(name.size()) +
                         " characters are more than a search box holds (" +
                         GroupedNumber(kMaxEditLength) + ")",
                     {});
      return;
    }
  const auto put = [&](QLineEdit* edit, std::size_t k) {
    edit->setText(k < names.size() ? Latin1(names[k]) : QString());
  };
  switch (tab) {
    case FixtureTab::Nails:
      Frm_Nail->PlaceAsShown();
      put(Frm_Nail->Edit1, 0), put(Frm_Nail->Edit2, 1), put(Frm_Nail->Edit3, 2);
      Frm_Nail->ok->click();
      break;
    case FixtureTab::Parts:
      Frm_Parts->PlaceAsShown();
      put(Frm_Parts->Edit1, 0), put(Frm_Parts->Edit2, 1), put(Frm_Parts->Edit3, 2);
      Frm_Parts->ok->click();
      break;
    case FixtureTab::Uncovered:
    case FixtureTab::Nets:
      frm_Net->PlaceAsShown();
      put(frm_Net->Edit1, 0);
      frm_Net->ok->click();
      break;
    case FixtureTab::Notes:
      // Its kind, then its name.
      if (const std::optional<FindKind> kind =
              names.empty() ? std::nullopt : FindKindNamed(names[0]);
          kind && names.size() > 1)
        RunSearch(*kind, names[1]);
      break;
    case FixtureTab::Changes:
      PickChange(names);
      break;
  }
}

void TFrm_Main::RunSearch(FindKind kind, const std::string& name) {
  switch (kind) {
    case FindKind::Nail:
      Pick(FixtureTab::Nails, {name});
      break;
    case FindKind::Part:
      Pick(FixtureTab::Parts, {name});
      break;
    case FindKind::Net:
      Pick(FixtureTab::Nets, {name});
      break;
    case FindKind::Pin:
      Frm_Comp->PlaceAsShown();
      Frm_Comp->Edit1->setText(Latin1(name));
      Frm_Comp->ok->click();
      break;
  }
}

void TFrm_Main::PickChange(const std::vector<std::string>& cells) {
  using namespace fixturecolumns;
  const auto cell = [&](std::string_view key) -> const std::string& {
    static const std::string none;
    for (std::size_t c = 0; c < std::size(kChanges) && c < cells.size(); ++c)
      if (key == kChanges[c].key) return cells[c];
    return none;
  };
  if (cell("change") == "removed") {
    // Not on the board on screen: where it was, which its mark shows.
    double x = 0, y = 0;
    if (!ParseDecimal(cell("old_x"), x) || !ParseDecimal(cell("old_y"), y)) return;
    Guarded([&] {
      CentreOnPoint(viewer_, cell("side") == "bottom" ? SideKind::Bottom : SideKind::Top,
                    x + viewer_.compare.changes.dx, y + viewer_.compare.changes.dy);
    });
    return;
  }
  if (const std::optional<FindKind> kind = FindKindNamed(cell("what")))
    RunSearch(*kind, cell("name"));
  else
    Guarded([&] { ShowWholeBoard(viewer_); });  // the board's offset
}

std::unique_ptr<SaveDialog> TFrm_Main::SetSaveDialog(std::unique_ptr<SaveDialog> dialog) {
  return std::exchange(SaveDialog1, std::move(dialog));
}

std::vector<std::string> TFrm_Main::BoardFiles() const {
  if (!viewer_.board) return {};
  std::vector<std::string> files = viewer_.board->Files();
  if (viewer_.compare.on())
    for (std::string& f : viewer_.compare.other->Files()) files.push_back(std::move(f));
  return files;
}

std::string TFrm_Main::ChosenFile() const {
  return viewer_.board ? viewer_.board->file() : std::string();
}

void TFrm_Main::Export(FixtureTab tab) {
  RequireBoard(viewer_);
  const bool changes = tab == FixtureTab::Changes;
  // Nothing was compared to export.
  if (changes && !viewer_.compare.on()) throw std::runtime_error("No compare is on");
  static constexpr const char* kSuggested[] = {
      "nails.csv", "nets-without-a-nail.csv", "nets.csv", "parts.csv", "notes.csv", "changes.csv"};
  const std::optional<std::string> path =
      SaveDialog1->Execute(kSuggested[static_cast<std::size_t>(tab)]);
  if (!path) return;
  // The rows as the tab shows them, the filter applied, of the board's files as they are now.
  if (changes) FollowCompare(viewer_);
  if (!Frm_Fixture->Follow()) return;
  const FixtureTable& t = Frm_Fixture->Synced(tab);
  const auto csv = [&](const Put& put) {
    switch (tab) {
      case FixtureTab::Nails:
        WriteTableCsv(t, t.Header(), {0, 1, 2, 3, 4, 5, 6}, put);
        break;
      case FixtureTab::Nets:
        WriteTableCsv(t, t.Header(), {0, 1, 2, 3, 4, 5}, put);
        break;
      case FixtureTab::Uncovered:
      case FixtureTab::Parts:
        WriteTableCsv(t, t.Header(), {0, 1, 2}, put);
        break;
      case FixtureTab::Notes:
        WriteTableCsv(t, t.Header(), {0, 1, 2, 3, 4}, put);
        break;
      case FixtureTab::Changes:
        WriteTableCsv(t, t.Header(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, put);
        break;
    }
  };
  const std::vector<std::string> board = BoardFiles();
  if (const std::optional<std::string> reason = ReplaceFile(*path, csv, board)) {
    WriteFailed(*path, *reason);
    return;
  }
  const std::size_t rows = t.shown().size();
  static constexpr const char* kNouns[][2] = {
      {"nail", "nails"}, {"net without a nail", "nets without a nail"},
      {"net", "nets"},   {"part", "parts"},
      {"note", "notes"}, {"change", "changes"}};
  const QString what =
      QString::fromLatin1(kNouns[static_cast<std::size_t>(tab)][rows == 1 ? 0 : 1]);
  AnswerWithFile(QStringLiteral("Exported %1 %2 to %3")
                     .arg(QString::fromStdString(GroupedNumber(rows)), what,
                          OnOneLine(QFileInfo(DisplayName(*path)).fileName())));
}

void TFrm_Main::AnswerWithFile(const QString& answer) {
  exportAnswer_ = answer;
  exportAnswerBytes_ = exportAnswer_.toLatin1().toStdString();
  viewer_.answer = exportAnswerBytes_;
}

void TFrm_Main::WriteFailed(const std::string& path, const std::string& reason) {
  if (writeFailed_)
    writeFailed_(path, reason);
  else
    errorBox_.Show("Cannot write " + path + ": " + reason, {}, 0);
}

void TFrm_Main::ExportNailsClick() {
  Export(FixtureTab::Nails);
}
void TFrm_Main::ExportUncoveredClick() {
  Export(FixtureTab::Uncovered);
}
void TFrm_Main::ExportNotesClick() {
  Export(FixtureTab::Notes);
}
void TFrm_Main::ExportChangesClick() {
  Export(FixtureTab::Changes);
}
void TFrm_Main::ExportNetsClick() {
  Export(FixtureTab::Nets);
}
void TFrm_Main::ExportPartsClick() {
  Export(FixtureTab::Parts);
}

}  // namespace zelmora

namespace zelmora {

std::unique_ptr<PageDialog> TFrm_Main::SetPageDialog(std::unique_ptr<PageDialog> dialog) {
  return std::exchange(PageDialog1, std::move(dialog));
}

std::unique_ptr<PrintDialog> TFrm_Main::SetPrintDialog(std::unique_ptr<PrintDialog> dialog) {
  return std::exchange(PrintDialog1, std::move(dialog));
}

void TFrm_Main::WritePdf(const std::string& path, const PageRequest& request,
                         const std::optional<QPageLayout>& paper) {
  const auto pdf = [&](const Put& put) { WriteBoardPdf(viewer_, request, put, paper); };
  const std::vector<std::string> board = BoardFiles();
  if (const std::optional<std::string> reason = ReplaceFile(path, pdf, board))
    WriteFailed(path, *reason);
}

void TFrm_Main::pdf1Click() {
  RequireBoard(viewer_);
  const std::optional<PageRequest> request = PageDialog1->Execute();
  if (!request) return;
  const QString name = QFileInfo(DisplayName(ChosenFile())).completeBaseName();
  const std::optional<std::string> path =
      SaveDialog1->Execute((name + QStringLiteral(".pdf")).toStdString());
  if (path) WritePdf(*path, *request, std::nullopt);
}

void TFrm_Main::print1Click() {
  RequireBoard(viewer_);
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QFileInfo(DisplayName(ChosenFile())).fileName());
  printer.setPageOrientation(
      BoardPages(viewer_, {}, Today()).BestOrientation(printer.pageLayout(), printer.resolution()));
  std::optional<PageRequest> request = PrintDialog1->Execute(printer);
  if (!request) return;
  if (printer.printRange() == QPrinter::PageRange) {
    request->first = printer.fromPage();
    request->last = printer.toPage();
  }
  // Printed into a file, the pages are written as every file the program writes is.
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    WritePdf(NativeName(printer.outputFileName()), *request, printer.pageLayout());
    return;
  }
  BoardPages pages(viewer_, *request, Today());
  QPainter painter;
  if (!painter.begin(&printer)) throw std::runtime_error("The printer cannot be used");
  try {
    pages.Draw(printer, painter);
  } catch (...) {
    // Nothing of a print that failed halfway reaches the printer.
    printer.abort();
    throw;
  }
  painter.end();
}

}  // namespace zelmora
