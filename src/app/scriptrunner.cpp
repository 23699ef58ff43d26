/*
 * Drives the main window from a script: each command is pulled from a ScriptReader, carried out as
 * events, clicks, triggered actions or direct calls, and the event loop is run before the next one
 * is taken. Building a runner swaps the main window's dialogs for ones that answer from the
 * script, and its destructor puts the old ones back, so the main window must outlive the runner. A
 * command that goes through a dialog sets the answer first and then starts what asks for it.
 * Results leave through print_, failed writes through complain_. ControlWidgets maps the script's
 * control names to widgets, and StateJson renders the program's state as JSON.
 */
#include "app/scriptrunner.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "app/controls.h"
#include "app/findcontrol.h"
#include "app/notekeeper.h"
#include "app/opendialog.h"
#include "app/replacefile.h"
#include "app/tfrm_main.h"
#include "board/recordingcanvas.h"
#include "windows/findbox.h"
#include "windows/formwindow.h"
#include "windows/tform8.h"
#include "windows/tfrm_fixture.h"
#include "windows/timage.h"

namespace zelmora {

namespace {

// The key code a keyboard would report with the byte as its text; the handlers go by the text.
int KeyCode(unsigned char b) {
  // These control bytes have key codes of their own in Qt, far from their byte values, so they are
  // sorted out before the ranges below.
  switch (b) {
    case '\r':
      return Qt::Key_Return;
    case '\t':
      return Qt::Key_Tab;
    case '\b':
      return Qt::Key_Backspace;
    case 27:
      return Qt::Key_Escape;
    default:
      break;
  }
  // Qt has one code per letter, that of the capital: 'c' gives Qt::Key_A + 2, which is Qt::Key_C,
  // the same as 'C' gets from the next line. Case survives only in the event's text.
  if (b >= 'a' && b <= 'z') return Qt::Key_A + (b - 'a');
  if (b >= 0x20 && b < 0x7f) return b;  // Qt's codes of printable ASCII are the characters'
  // Bytes from 0x7f up, and control bytes not listed above, get no key code; a handler can still
  // read them from the text.
  return Qt::Key_unknown;
}

// Sends one byte as a full key stroke, press then release. sendEvent delivers at once, so the
// handlers have run by the time this returns, and the events may live on the stack.
void SendKey(QWidget* to, char ch) {
  // The byte goes through unsigned char so that 0xE9 becomes the character U+00E9; widened from a
  // signed char it would turn into U+FFE9.
  const auto b = static_cast<unsigned char>(ch);
  const QString text{QChar(char16_t(b))};
  QKeyEvent press(QEvent::KeyPress, KeyCode(b), Qt::NoModifier, text);
  QCoreApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, KeyCode(b), Qt::NoModifier, text);
  QCoreApplication::sendEvent(to, &release);
}

// `button` is the one that caused the event, `buttons` those held once it has happened. A press
// therefore names its button in both, a release has it only in the first, and a move has
// Qt::NoButton as its cause.
void SendMouse(QWidget* to, QEvent::Type type, QPointF at, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  QMouseEvent e(type, at, to->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(to, &e);
}

// N notches of a wheel, as far as an event's angleDelta holds them.
void SendWheel(QWidget* to, QPointF at, int notches) {
  constexpr int kNotch = 120;
  // The product is taken in long long because it can overflow an int. Both limits are rounded
  // towards zero to whole notches, so a huge count ends at 2147483640 or -2147483640, still a
  // multiple of 120.
  const int delta = static_cast<int>(std::clamp<long long>(
      static_cast<long long>(notches) * kNotch, std::numeric_limits<int>::min() / kNotch * kNotch,
      std::numeric_limits<int>::max() / kNotch * kNotch));
  QWheelEvent e(at, to->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(to, &e);
}

Qt::MouseButton QtButton(ScriptCommand::Button b) {
  switch (b) {
    case ScriptCommand::Button::Left:
      return Qt::LeftButton;
    case ScriptCommand::Button::Right:
      return Qt::RightButton;
    case ScriptCommand::Button::Middle:
      return Qt::MiddleButton;
  }
  return Qt::LeftButton;
}

// Returns nothing on success and otherwise the reason as text. The image is encoded in memory
// first, so a picture that cannot be encoded never gets as far as touching the file at `path`.
std::optional<std::string> WritePng(const std::string& path, const QImage& image,
                                    const std::vector<std::string>& board) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return "the picture cannot be encoded as PNG";
  return ReplaceFile(path, std::string_view(png.constData(), std::size_t(png.size())), board);
}

// Written by length, not as a C string: the view need not end in a zero byte, and one inside it
// does not cut the line short.
void ToStandardError(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

// Gives one byte per character, the reverse of the fromLatin1 used when script text goes in. It
// holds only for text whose characters all lie below U+0100.
std::string Bytes(const QString& latin1) {
  return latin1.toLatin1().toStdString();
}

// Builds a JSON object by appending, with the members in the order of the calls: Int("x",
// 3).Bool("on", true) closes as {"x": 3, "on": true}. Keys are not checked for duplicates.
class JsonObject {
 public:
  // The other adders all end here, and this is where commas are placed. `json` is inserted as it
  // stands, so it must already be valid JSON; that is how closed objects and arrays are nested.
  JsonObject& Raw(const char* key, const std::string& json) {
    out_ += first_ ? "" : ", ";
    first_ = false;
    out_ += JsonString(key);
    out_ += ": ";
    out_ += json;
    return *this;
  }
  JsonObject& Int(const char* key, long long v) { return Raw(key, std::to_string(v)); }
  JsonObject& Real(const char* key, double v) { return Raw(key, JsonNumber(v)); }
  JsonObject& Bool(const char* key, bool v) { return Raw(key, v ? "true" : "false"); }
  JsonObject& Text(const char* key, const std::string& bytes) {
    return Raw(key, JsonString(bytes));
  }
  // Returns a copy with the brace added and leaves the builder as it was.
  std::string Close() const { return out_ + "}"; }

 private:
  std::string out_ = "{";
  bool first_ = true;
};

}  // namespace

std::string JsonNumber(double v) {
  if (!std::isfinite(v)) return "null";  // JSON has no infinities
  char buf[40];
  // Whole numbers below 1e17 are written out without an exponent: 250000 stays "250000".
  // Everything else gets 17 significant digits, enough to read the same double back, so 0.1 comes
  // out as 0.10000000000000001. Both forms fit well within the buffer.
  if (v == std::trunc(v) && std::fabs(v) < 1e17)
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else
    std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Collects the viewer's fields first and then the nested objects, each closed before it is put
// into its parent with Raw.
std::string StateJson(TFrm_Main& m, const ControlWidgets& widgets) {
  const Viewer& v = m.viewer();
  const ViewState& s = v.vs;
  JsonObject j;
  // The names ending in Visible go by isHidden, the widget's own setting, so a picture can count
  // as visible while the window around it is not shown. Note that status[2] is reported as Label4.
  j.Int("Scale", s.Scale)
      .Int("TopOffsetX", s.TopOffsetX)
      .Int("TopOffsetY", s.TopOffsetY)
      .Int("BottomOffsetX", s.BottomOffsetX)
      .Int("BottomOffsetY", s.BottomOffsetY)
      .Int("BoxMargin", s.BoxMargin)
      .Int("DotRadius", s.DotRadius)
      .Int("ZoomLevel", s.ZoomLevel)
      .Int("HomeScale", s.HomeScale)
      .Int("HomeTopOffsetX", s.HomeTopOffsetX)
      .Int("HomeTopOffsetY", s.HomeTopOffsetY)
      .Int("HomeBottomOffsetX", s.HomeBottomOffsetX)
      .Int("HomeBottomOffsetY", s.HomeBottomOffsetY)
      .Int("HomeBoxMargin", s.HomeBoxMargin)
      .Int("HomeDotRadius", s.HomeDotRadius)
      .Real("BoardMinX", s.BoardMinX)
      .Real("BoardMaxX", s.BoardMaxX)
      .Real("BoardMinY", s.BoardMinY)
      .Real("BoardMaxY", s.BoardMaxY)
      .Int("MouseX", s.MouseX)
      .Int("MouseY", s.MouseY)
      .Int("MagnifierOffsetX", s.MagnifierOffsetX)
      .Int("MagnifierOffsetY", s.MagnifierOffsetY)
      .Int("DisplayMode", static_cast<std::int32_t>(v.DisplayMode))
      .Text("Label1", v.status[0])
      .Text("Label2", v.status[1])
      .Text("Label4", v.status[2])
      .Bool("Image1Visible", !m.Image1->isHidden())
      .Bool("Image2Visible", !m.Image2->isHidden())
      .Bool("Image3Visible", !m.Image3->isHidden())
      .Bool("Label1Visible", !m.Label1->isHidden())
      .Bool("Label3Visible", !m.Label3->isHidden());

  // Only the menu items marked `search` are listed, each with whether it is enabled.
  JsonObject menu;
  for (const controls::MenuItem& item : controls::kMenuItems)
    if (item.search) menu.Bool(item.name, widgets.MenuItem(item.name).isEnabled());
  j.Raw("menu", menu.Close());

  JsonObject all;
  for (const controls::Window& window : controls::kWindows) {
    const char* name = window.name;
    const QWidget& w = widgets.Window(name);
    JsonObject one;
    one.Bool("visible", w.isVisible()).Int("x", w.x()).Int("y", w.y());
    // Form8 alone also says which picture it shows. Image1 wins if neither is hidden, and a bare
    // null stands for both being hidden.
    if (&w == m.Form8) {
      const TForm8* f = m.Form8;
      one.Raw("picture", !f->Image1->isHidden()   ? JsonString("Image1")
                         : !f->Image2->isHidden() ? JsonString("Image2")
                                                  : std::string("null"));
    }
    all.Raw(name, one.Close());
  }
  // The fixture window's place comes from FixtureGeometry and not from the widget's own x and y,
  // and its entry adds the size and whether it is docked.
  const QRect fixture = m.FixtureGeometry();
  JsonObject place;
  place.Bool("visible", m.Frm_Fixture->isVisible())
      .Int("x", fixture.x())
      .Int("y", fixture.y())
      .Int("width", fixture.width())
      .Int("height", fixture.height())
      .Bool("docked", m.FixtureDocked());
  all.Raw(controls::kFixtureWindow, place.Close());
  j.Raw("windows", all.Close());

  JsonObject boxes;
  controls::ForEachControl(controls::kEdits, [&](const std::string& name) {
    boxes.Text(name.c_str(), EditBytes(&widgets.Edit(name)));
  });
  j.Raw("edits", boxes.Close());

  const TFrm_Fixture& f = *m.Frm_Fixture;
  JsonObject lists;
  // The tab's enum value serves as the index, so kFixtureTabNames must keep the order of the enum.
  lists.Text("tab", kFixtureTabNames[static_cast<std::size_t>(f.TabOnView())])
      .Text("filter", EditBytes(f.Filter))
      .Text("count", Bytes(f.Count->text()));
  j.Raw("fixture", lists.Close());

  const FindControl& find = m.find();
  const Finder& finder = find.finder();
  // Renders the first `most` items as a JSON array of their lines; an empty list gives [].
  const auto lines = [](const std::vector<FoundItem>& items, std::size_t most) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size() && i < most; ++i)
      out += (i ? ", " : "") + JsonString(items[i].Line());
    return out + "]";
  };
  // Keeps the state line short: of 35 listed items the first 20 are written. The count beside them
  // comes from CountLine, not from the shortened list.
  constexpr std::size_t kListedInState = 20;
  JsonObject found;
  found.Text("text", EditBytes(find.box->Box))
      .Text("mode", kFindModeNames[static_cast<int>(finder.mode())])
      .Text("count", find.CountLine())
      .Raw("listed", lines(finder.listed(), kListedInState))
      .Raw("suggestions", lines(finder.suggestions(), Finder::kMostSuggestions));
  j.Raw("find", found.Close());
  return j.Close();
}

// Looks up every control a script can name once, at the start, so that a control missing from the
// program throws here and not in the middle of a session. The windows have to be entered first,
// because Child goes through Window for a name with a dot.
ControlWidgets::ControlWidgets(TFrm_Main& main) : main_(main) {
  for (QWidget* w : main.Windows()) windows_.emplace(Bytes(w->objectName()), w);
  Get(windows_, controls::kMainWindow);
  for (const controls::Window& w : controls::kWindows) Get(windows_, w.name);
  for (const controls::MenuItem& item : controls::kMenuItems)
    menuItems_.emplace(item.name, Child<QAction>(item.name));
  controls::ForEachControl(controls::kEdits, [this](const std::string& name) {
    edits_.emplace(name, Child<QLineEdit>(name));
  });
  for (const char* edit : {controls::kFixtureFilter, controls::kFixtureTolerance})
    edits_.emplace(edit, Child<QLineEdit>(edit));
  controls::ForEachControl(controls::kButtons, [this](const std::string& name) {
    buttons_.emplace(name, Child<QAbstractButton>(name));
  });
  for (const controls::Picture& p : controls::kPictures)
    pictures_.emplace(p.name, Child<TImage>(p.name));
}

// FORM.CONTROL in the window FORM; a bare name in the main window.
template <typename T>
T* ControlWidgets::Child(std::string_view name) const {
  // Splits at the first dot: "Form8.Image1" is looked up as Image1 within the window Form8.
  const std::size_t dot = name.find('.');
  const QWidget& window = dot == std::string_view::npos ? main_ : Window(name.substr(0, dot));
  const std::string_view control = dot == std::string_view::npos ? name : name.substr(dot + 1);
  // The search covers descendants at any depth and needs both the name and the type to match, so a
  // control of the right name but another class also ends in the exception.
  T* found = window.findChild<T*>(QString::fromLatin1(control.data(), qsizetype(control.size())));
  if (!found) throw std::logic_error("the program has no control " + std::string(name));
  return found;
}

// Callbacks handed out here capture `this`, so the runner has to stay at its address until the
// destructor has withdrawn them. Without a `complain` printer, complaints go to standard error.
ScriptRunner::ScriptRunner(TFrm_Main& main, Printer print, Printer complain)
    : main_(main),
      controls_(main),
      print_(std::move(print)),
      complain_(complain ? std::move(complain) : Printer(ToStandardError)),
      dialog_(nullptr),
      trace_(main.viewer().pictures, main.PaintedPictures(),
             [this](const std::string& line) { print_(line); }) {
  // For each dialog the plain pointer is taken before ownership moves to the main window. It is
  // kept to set answers later and is good only while the main window holds that dialog; the one
  // replaced is stored for the destructor.
  auto dialog = std::make_unique<AnsweringOpenDialog>();
  dialog_ = dialog.get();
  previousDialog_ = main_.SetOpenDialog(std::move(dialog));
  auto compare = std::make_unique<AnsweringOpenDialog>();
  compareDialog_ = compare.get();
  previousCompareDialog_ = main_.SetCompareDialog(std::move(compare));
  auto save = std::make_unique<AnsweringSaveDialog>();
  saveDialog_ = save.get();
  previousSaveDialog_ = main_.SetSaveDialog(std::move(save));
  auto pages = std::make_unique<AnsweringPageDialog>();
  pageDialog_ = pages.get();
  previousPageDialog_ = main_.SetPageDialog(std::move(pages));
  auto nails = std::make_unique<AnsweringOpenDialog>();
  nailsDialog_ = nails.get();
  previousNailsDialog_ = main_.SetNailsDialog(std::move(nails));
  auto folder = std::make_unique<AnsweringSaveDialog>();
  folderDialog_ = folder.get();
  previousFolderDialog_ = main_.SetFolderDialog(std::move(folder));
  // As a shot that cannot be written: on standard error, and the session goes on.
  main_.OnWriteFailed([this](const std::string& path, const std::string& reason) {
    // line_ is the line of the command being executed, so a write that fails deep inside the main
    // window can still be reported against the script.
    complain_("line " + std::to_string(line_) + ": cannot write " + path + ": " + reason);
  });
  main_.errorBox().PrintTo(print_);
  // Nothing a session prints or draws waits on the pointer resting.
  main_.notes().tips = false;
}

// Undoes the constructor. The trace, the error box and the write callback would otherwise go on
// calling into a runner that no longer exists.
ScriptRunner::~ScriptRunner() {
  main_.notes().tips = true;
  trace_.Off();
  main_.errorBox().PrintTo({});
  main_.OnWriteFailed({});
  main_.SetFolderDialog(std::move(previousFolderDialog_));
  main_.SetNailsDialog(std::move(previousNailsDialog_));
  main_.SetPageDialog(std::move(previousPageDialog_));
  main_.SetSaveDialog(std::move(previousSaveDialog_));
  main_.SetCompareDialog(std::move(previousCompareDialog_));
  main_.SetOpenDialog(std::move(previousDialog_));
}

// Returns 0 at the end of the script or once the main window has closed, and kBadLine at the first
// line that cannot be understood. Commands before such a line have already taken effect, since
// reading and executing alternate. A step with neither problem nor command marks the end.
int ScriptRunner::Run(ScriptReader& script) {
  for (;;) {
    ScriptReader::Step step = script.Next();
    if (step.problem) {
      problem_ = step.problem->message;
      print_(problem_);
      return kBadLine;
    }
    if (!step.command) return 0;
    Execute(*step.command);
    // Lets windows that were shown or moved settle before the next command looks at them.
    QCoreApplication::processEvents();
    if (main_.closed()) return 0;  // "Exit" ends the program, and the session with it
  }
}

int ScriptRunner::Run(std::string_view script) {
  ScriptReader reader(script);
  return Run(reader);
}

// Image1 is preferred if both are visible. isVisible also takes the window into account, so the
// result is null while the main window is hidden.
TImage* ScriptRunner::PictureOnScreen() const {
  if (main_.Image1->isVisible()) return main_.Image1;
  if (main_.Image2->isVisible()) return main_.Image2;
  return nullptr;
}

// The pointer commands on the picture on screen: a move there first, then the button or wheel
// events a person's hand makes. Nothing happens where no picture is on screen.
void ScriptRunner::Pointer(const ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  // The picture is chosen once per command: should a press handler swap the pictures, the release
  // still goes to the one that got the press.
  TImage* p = PictureOnScreen();
  if (!p) return;
  const QPointF at = p->ToWidget(QPoint(c.x, c.y));
  SendMouse(p, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  switch (c.kind) {
    case K::Press: {
      const Qt::MouseButton b = QtButton(c.button);
      SendMouse(p, QEvent::MouseButtonPress, at, b, b);
      SendMouse(p, QEvent::MouseButtonRelease, at, b, Qt::NoButton);
      break;
    }
    case K::DblClick:
      // The order a window system reports a double click in.
      SendMouse(p, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
      SendMouse(p, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
      SendMouse(p, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
      SendMouse(p, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
      break;
    case K::Wheel:
      SendWheel(p, at, c.notches);
      break;
    case K::Drag: {
      // The drag is a single jump to the end point with the left button held, with no points in
      // between, and the release happens at that end point.
      const QPointF to = p->ToWidget(QPoint(c.x2, c.y2));
      SendMouse(p, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
      SendMouse(p, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
      SendMouse(p, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
      break;
    }
    default:
      break;  // a move only
  }
}

// Characters typed into an edit box, each through its key handler.
void ScriptRunner::TypeInto(QLineEdit& edit, const std::string& chars) {
  // Puts the cursor at the end and drops any selection, so the keys append to the text; a
  // selection left in place would be replaced by the first character.
  edit.end(false);
  // A box lays out its whole text anew at each key, which would make a run of keys cost the
  // square of its length. While it shows nothing it lays out nothing, and its text, which the
  // handlers see, is the same; it is shown again once the keys are in.
  const QLineEdit::EchoMode shown = edit.echoMode();
  edit.setEchoMode(QLineEdit::NoEcho);
  for (char ch : chars) SendKey(&edit, ch);
  edit.setEchoMode(shown);
}

// A picture is saved from its own bitmap, while a window is rendered through grab, with the
// controls it contains.
void ScriptRunner::Shot(const ScriptCommand& c) {
  // The name is used as the bytes it is, whether or not they are UTF-8.
  const std::optional<std::string> failure =
      WritePng(c.text,
               controls::IsPicture(c.target) ? controls_.Picture(c.target).bitmap()
                                             : controls_.Window(c.target).grab().toImage(),
               main_.BoardFiles());
  // Not an error of the program's own, so not an "error" line; the session goes on.
  if (failure)
    complain_("line " + std::to_string(c.line) + ": cannot write " + c.text + ": " + *failure);
}

void ScriptRunner::Execute(const ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  // Has to be set before anything runs, because the write-failure callback reads it.
  line_ = c.line;
  switch (c.kind) {
    case K::Open:
      // An empty optional is the answer of a cancelled dialog. It must be in place before the
      // trigger, as the dialog is asked while the action runs.
      dialog_->Answer(c.cancel ? std::nullopt : std::optional<std::string>(c.text));
      main_.open1->trigger();
      break;
    case K::Menu: {
      QAction& item = controls_.MenuItem(c.target);
      // A disabled item is passed over without a message, just as a greyed menu entry ignores a
      // click.
      if (item.isEnabled()) item.trigger();
      break;
    }
    case K::Key:
      for (char ch : c.text) SendKey(&main_, ch);
      break;
    case K::Press:
    case K::Move:
    case K::DblClick:
    case K::Wheel:
    case K::Drag:
      Pointer(c);
      break;
    case K::Edit:
      // Replaces the whole text in one go without passing through the key handlers; Type is the
      // command that appends key by key.
      controls_.Edit(c.target).setText(
          QString::fromLatin1(c.text.data(), qsizetype(c.text.size())));
      break;
    case K::Type:
      TypeInto(controls_.Edit(c.target), c.text);
      break;
    case K::Click:
      // Goes through the button's own click, which does nothing while the button is disabled.
      controls_.Button(c.target).click();
      break;
    case K::FormKey:
      for (char ch : c.text) {
        // A hidden window has no keyboard focus: the rest of the keys go nowhere.
        if (!main_.Form8->isVisible()) break;
        SendKey(main_.Form8, ch);
      }
      break;
    case K::State:
      print_("state " + StateJson(main_, controls_));
      break;
    case K::Shot:
      Shot(c);
      break;
    case K::Trace:
      if (c.on)
        trace_.On();
      else
        trace_.Off();
      break;
    case K::Echo:
      print_(c.text);
      break;
    case K::Tab:
      main_.Frm_Fixture->ShowTab(c.text);
      break;
    case K::Pick:
      // Scripts count rows from 1 and the window from 0: row 1 becomes 0.
      main_.Frm_Fixture->PickRow(c.x - 1);
      break;
    case K::Sort:
      // As for a shot that cannot be written: said, and the session goes on.
      if (!main_.Frm_Fixture->SortTabOnView(c.target, c.on))
        complain_("line " + std::to_string(c.line) + ": the tab on view has no column " + c.target);
      break;
    case K::Export:
      // The path is set before the handler runs, since the handler asks the save dialog for it.
      saveDialog_->Answer(c.text);
      // Also while it is disabled, without a board: told so, as a search's OK is.
      main_.Guarded([&] {
        // The handlers are called directly instead of through their menu actions. The last branch
        // stands for "uncovered", the one target not compared by name, so a new target needs its
        // own branch ahead of it.
        if (c.target == "nails")
          main_.ExportNailsClick();
        else if (c.target == "nets")
          main_.ExportNetsClick();
        else if (c.target == "parts")
          main_.ExportPartsClick();
        else if (c.target == "notes")
          main_.ExportNotesClick();
        else if (c.target == "changes")
          main_.ExportChangesClick();
        else
          main_.ExportUncoveredClick();
      });
      // Takes the path back, so that an export started later by a Menu command is not given this
      // one.
      saveDialog_->Answer(std::nullopt);
      break;
    case K::Compare:
      compareDialog_->Answer(c.text);
      // Also while it is disabled, without a board: told so, as the exports are.
      main_.Guarded([&] { main_.compare1Click(); });
      compareDialog_->Answer(std::nullopt);
      break;
    case K::SaveAs:
      // The folder has an answering dialog of its own, separate from the one for exports, and its
      // answer is likewise withdrawn after use.
      folderDialog_->Answer(c.text);
      main_.saveas1->trigger();
      folderDialog_->Answer(std::nullopt);
      break;
    case K::Nails:
      nailsDialog_->Answer(c.text);
      main_.nails1->trigger();
      nailsDialog_->Answer(std::nullopt);
      break;
    case K::Find:
      main_.find().Type(c.text);
      break;
    case K::FindMode:
      // The index found is cast to FindMode, so kFindModeNames must list the names in the order of
      // the enum's values. A name that matches none leaves the mode unchanged.
      for (int m = 0; m < 3; ++m)
        if (c.target == kFindModeNames[m]) main_.find().SetMode(static_cast<FindMode>(m));
      break;
    case K::PickFind:
      main_.find().Pick(c.x - 1);
      break;
    case K::Note:
      // A target that names no kind sets no note.
      if (const std::optional<FindKind> what = FindKindNamed(c.target))
        main_.Guarded([&] { main_.notes().Set(*what, c.name, c.text); });
      break;
    case K::Pdf: {
      // Anything other than "top" or "bottom" means both sides.
      const PageSides sides = c.target == "top"      ? PageSides::Top
                              : c.target == "bottom" ? PageSides::Bottom
                                                     : PageSides::Both;
      // Two dialogs are involved here, the page dialog for sides and fit and the save dialog for
      // the path, and both need their answers before the action is triggered.
      pageDialog_->Answer(PageRequest{sides, c.on});
      saveDialog_->Answer(c.text);
      main_.pdf1->trigger();
      break;
    }
    case K::Resize:
      // As a border drag or a maximise: the window manager sets the size, the layout follows.
      main_.resize(c.x, c.y);
      break;
  }
}

}  // namespace zelmora
