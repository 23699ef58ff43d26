// The seven windows beside the main one: their controls as the forms lay them out, the routes
// of typed keys and the search buttons' hide-or-stay.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/boarderror.h"
#include "board/recordingcanvas.h"
#include "board/viewstate.h"
#include "formats/formats.h"
#include "search/redraw.h"
#include "support/formfont.h"
#include "windows/tform8.h"
#include "windows/tfrm_about.h"
#include "windows/tfrm_comp.h"
#include "windows/tfrm_content.h"
#include "windows/tfrm_nail.h"
#include "windows/tfrm_net.h"
#include "windows/tfrm_parts.h"
#include "windows/timage.h"
#include "windows/tpanel.h"
#include "windows/windowsfixture.h"

using namespace zelmora;

namespace {

using test::Windows;

// The widgets that Tab visits, from `first` round to `first` again.
QStringList TabChain(QWidget* first) {
  QStringList names;
  QWidget* w = first;
  // The focus chain is a ring through all the widgets of a window, so the walk tests for `first`
  // only after the first step; that way `first` itself is recorded. The bound counts recorded
  // names, not steps, and ends a walk that does not come back to `first`.
  do {
    // Strong focus contains the Tab bit and counts, while a widget that takes focus by click
    // alone, or not at all as a label, is passed over. Visibility is not asked, because tabOrder
    // walks forms that were never shown.
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) names << w->objectName();
    w = w->nextInFocusChain();
  } while (w != first && names.size() < 50);
  return names;
}

// Looks a control up by window and object name. Names such as "Edit1" recur from window to window,
// so both are needed; the search goes through all levels, so a control inside Panel1 is found
// without naming the panel. An empty control name gives the window itself. The result is null for
// an unknown window or control, so callers check it before use.
QWidget* Control(Windows& w, const QString& window, const QString& control) {
  QWidget* form = w.ByName(window);
  if (!form || control.isEmpty()) return form;
  return form->findChild<QWidget*>(control);
}

}  // namespace

// Drives the windows through the Windows fixture. A slot with a `_data` partner runs once for each
// row of that table, and its QFETCH calls must use the column names and types declared there. A
// failed check returns from the slot at once, so the checks for null placed first guard the lines
// after them.
class WindowsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and before each row of a table, so texts typed,
  // windows shown and errors gathered by one row are not there for the next.
  void init() { w_ = std::make_unique<Windows>(); }
  // Runs after a failed row too, so the old windows are gone before init() builds the next set.
  void cleanup() { w_.reset(); }

  void windows_data();
  void windows();
  void controls_data();
  void controls();
  void fonts_data();
  void fonts();
  void backgrounds_data();
  void backgrounds();
  void helpTable_data();
  void helpTable();
  void tabOrder_data();
  void tabOrder();
  void enterInEditClicksOk_data();
  void enterInEditClicksOk();
  void otherKeysReachTheBox_data();
  void otherKeysReachTheBox();
  void okHidesAfterSearch_data();
  void okHidesAfterSearch();
  void closingButtonsOnlyHide_data();
  void closingButtonsOnlyHide();
  void noDefaultButtonEscapeCloses();
  void textsAsBytes();
  void showTextsKeepsCursor();
  void clearEmptiesOnlyItsBoxes();
  void placementWhenShown_data();
  void placementWhenShown();
  void aboutShowsMakerLine();
  void aboutNamesTheVersion();

 private:
  // Owns the windows under test. Pointers to forms and controls taken from it are good only until
  // it is reset or replaced, as placementWhenShown does.
  std::unique_ptr<Windows> w_;
};

// The sizes are those of the window's inside, without the frame the window system adds, since
// size() leaves the frame out. placementWhenShown_data works its centred positions out from the
// same sizes.
void WindowsTest::windows_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<bool>("frameless");
  QTest::newRow("nail") << "Frm_Nail"
                        << "Nail" << QSize(281, 257) << false;
  QTest::newRow("comp") << "Frm_Comp"
                        << "Component Pin" << QSize(281, 257) << false;
  QTest::newRow("parts") << "Frm_Parts"
                         << "Search Parts" << QSize(281, 257) << false;
  QTest::newRow("content") << "frm_content"
                           << "Content" << QSize(549, 473) << false;
  QTest::newRow("about") << "Frm_About"
                         << "About" << QSize(501, 404) << false;
  // Its title says what it is, as the other dialogs' do.
  QTest::newRow("net") << "frm_Net"
                       << "Search Net" << QSize(273, 251) << false;
  QTest::newRow("form8") << "Form8"
                         << "Form8" << QSize(292, 219) << true;
}

void WindowsTest::windows() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QSize, size);
  QFETCH(bool, frameless);
  // A QPointer turns null when its object is deleted; a plain pointer could not tell after the
  // close whether the form still exists.
  QPointer<FormWindow> form = w_->ByName(name);
  QVERIFY(form);
  QCOMPARE(form->windowTitle(), caption);
  QCOMPARE(form->size(), size);
  QVERIFY(form->isWindow());
  QCOMPARE(bool(form->windowFlags() & Qt::FramelessWindowHint), frameless);
  QCOMPARE(form->windowModality(), Qt::NonModal);
  QVERIFY(!form->isVisible());
  // The window system's close button hides a window; it lives on for the next showing.
  form->show();
  // close() returns true only if the window accepted the close event, so a form that refuses to
  // close fails here.
  QVERIFY(form->close());
  // A window set to delete itself on close is only queued for deletion. Handling the queue now
  // lets such a deletion happen before the next check; without it the form would still be there
  // and the check would prove nothing.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(form);
  QVERIFY(!form->isVisible());
}

// Each geometry is relative to the control's own parent, not to the window: Label1 of Frm_Nail at
// (24, 24) in a panel at (16, 14) lies at (40, 38) in the window. Moving a panel therefore changes
// its row alone and not those of its children.
void WindowsTest::controls_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("text");
  // The values must be streamed in the order the columns were added, and plain strings arrive as
  // QString, which is why the text columns have that type. The row's name joins window and
  // control, as "Frm_Nail.Label1", to keep rows apart where control names recur.
  auto row = [](const char* window, const char* control, const char* parent, QRect geometry,
                const char* text) {
    QTest::addRow("%s.%s", window, control) << window << control << parent << geometry << text;
  };
  // The nail dialog's panel is the one panel in this table with a caption; the others must have an
  // empty one.
  row("Frm_Nail", "Panel1", "Frm_Nail", {16, 14, 241, 150}, "Panel1");
  row("Frm_Nail", "Label1", "Panel1", {24, 24, 54, 16}, "Pin(1)");
  row("Frm_Nail", "Label2", "Panel1", {24, 64, 54, 16}, "Pin(2)");
  row("Frm_Nail", "Label3", "Panel1", {24, 104, 54, 16}, "Pin(3)");
  row("Frm_Nail", "Edit1", "Panel1", {96, 24, 121, 21}, "");
  row("Frm_Nail", "Edit2", "Panel1", {96, 64, 121, 21}, "");
  row("Frm_Nail", "Edit3", "Panel1", {96, 104, 121, 21}, "");
  row("Frm_Nail", "ok", "Frm_Nail", {32, 184, 75, 25}, "OK");
  row("Frm_Nail", "Button1", "Frm_Nail", {160, 184, 75, 25}, "Cancel");

  row("Frm_Comp", "Panel1", "Frm_Comp", {16, 24, 241, 121}, "");
  row("Frm_Comp", "Label2", "Panel1", {40, 48, 36, 16}, "Pin:");
  row("Frm_Comp", "Edit1", "Panel1", {88, 48, 121, 21}, "");
  row("Frm_Comp", "ok", "Frm_Comp", {32, 176, 75, 25}, "OK");
  row("Frm_Comp", "Button2", "Frm_Comp", {168, 176, 75, 25}, "Cancel");

  row("Frm_Parts", "Panel1", "Frm_Parts", {16, 14, 241, 150}, "");
  row("Frm_Parts", "Label1", "Panel1", {24, 24, 63, 16}, "Part(1)");
  row("Frm_Parts", "Label2", "Panel1", {24, 64, 63, 16}, "Part(2)");
  row("Frm_Parts", "Label3", "Panel1", {24, 104, 63, 16}, "Part(3)");
  row("Frm_Parts", "Edit1", "Panel1", {96, 24, 121, 21}, "");
  row("Frm_Parts", "Edit2", "Panel1", {96, 64, 121, 21}, "");
  row("Frm_Parts", "Edit3", "Panel1", {96, 104, 121, 21}, "");
  row("Frm_Parts", "ok", "Frm_Parts", {32, 184, 75, 25}, "OK");
  row("Frm_Parts", "Button2", "Frm_Parts", {168, 184, 75, 25}, "Cancel");

  row("frm_Net", "Panel1", "frm_Net", {24, 32, 225, 121}, "");
  row("frm_Net", "Label2", "Panel1", {32, 48, 36, 16}, "Net:");
  row("frm_Net", "Edit1", "Panel1", {80, 48, 121, 21}, "");
  row("frm_Net", "ok", "frm_Net", {32, 176, 75, 25}, "OK");
  row("frm_Net", "Button2", "frm_Net", {168, 176, 75, 25}, "Cancel");

  row("frm_content", "Panel1", "frm_content", {8, 8, 521, 385}, "");
  row("frm_content", "Button1", "frm_content", {224, 408, 75, 25}, "OK");

  row("Frm_About", "Panel1", "Frm_About", {8, 8, 473, 297}, "");
  row("Frm_About", "Label1", "Panel1", {88, 120, 294, 58}, "ZELMORA");
  row("Frm_About", "Button1", "Frm_About", {200, 328, 75, 25}, "OK");

  // Both pictures take the same rectangle, one over the other, and nearly fill the 292 by 219
  // window. Their 287 by 215 is also the size okHidesAfterSearch gives its canvases for the
  // magnifier.
  row("Form8", "Image1", "Form8", {2, 2, 287, 215}, "");
  row("Form8", "Image2", "Form8", {2, 2, 287, 215}, "");
}

// Checks the place first and then the text by the control's class: each cast gives null for any
// other class, so only the fitting comparison runs. For the edit boxes it also proves that they
// start empty, which okHidesAfterSearch counts on.
void WindowsTest::controls() {
  QFETCH(QString, window);
  QFETCH(QString, control);
  QFETCH(QString, parent);
  QFETCH(QRect, geometry);
  QFETCH(QString, text);
  QWidget* c = Control(*w_, window, control);
  QVERIFY(c);
  QVERIFY(c->parentWidget());
  QCOMPARE(c->parentWidget()->objectName(), parent);
  QCOMPARE(c->geometry(), geometry);
  if (auto* label = qobject_cast<QLabel*>(c)) QCOMPARE(label->text(), text);
  if (auto* button = qobject_cast<QPushButton*>(c)) QCOMPARE(button->text(), text);
  if (auto* edit = qobject_cast<QLineEdit*>(c)) QCOMPARE(edit->text(), text);
  if (auto* panel = qobject_cast<TPanel*>(c)) QCOMPARE(panel->Caption(), text);
}

// An empty colour means that the text colour is not compared, not that it is black.
void WindowsTest::fonts_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("face");
  QTest::addColumn<int>("pixels");
  QTest::addColumn<bool>("bold");
  QTest::addColumn<bool>("italic");
  QTest::addColumn<QString>("colour");  // of the text; empty: not given by the form
  auto row = [](const char* window, const char* control, const char* face, int pixels, bool bold,
                bool italic, const char* colour) {
    QTest::addRow("%s.%s", window, control)
        << window << control << QString::fromUtf8(face) << pixels << bold << italic << colour;
  };
  // The Chinese names are UTF-8 in this source, so the row helper converts them with fromUtf8
  // before they are compared with the font's family.
  const char* song = "宋体";
  const char* li = "隶书";
  // The empty control name makes Control() return the window, so this row checks the form's own
  // font and is called "Frm_Nail." with nothing after the dot.
  row("Frm_Nail", "", "MS Sans Serif", 11, false, false, "");
  row("Frm_Nail", "Label1", song, 16, true, true, "#ffffff");
  row("Frm_Nail", "Label2", song, 16, true, true, "#ff0000");
  row("Frm_Nail", "Label3", song, 16, true, true, "#00ffff");
  row("Frm_Nail", "Edit1", "MS Sans Serif", 11, false, false, "");
  row("Frm_Nail", "ok", li, 14, true, true, "");
  row("Frm_Nail", "Button1", li, 14, true, true, "");
  row("Frm_Comp", "", "MS Sans Serif", 11, false, false, "");
  row("Frm_Comp", "Label2", song, 16, true, true, "#ff0000");
  row("Frm_Comp", "ok", li, 14, true, true, "");
  row("Frm_Comp", "Button2", li, 14, true, true, "");
  row("Frm_Parts", "", "MS Sans Serif", 11, false, false, "");
  row("Frm_Parts", "Label1", song, 16, true, true, "#ffffff");
  row("Frm_Parts", "Label2", song, 16, true, true, "#ff0000");
  row("Frm_Parts", "Label3", song, 16, true, true, "#00ffff");
  row("Frm_Parts", "ok", li, 14, true, true, "");
  row("Frm_Parts", "Button2", li, 14, true, true, "");
  row("frm_Net", "", "MS Sans Serif", 11, false, false, "");
  row("frm_Net", "Label2", song, 16, true, true, "#ff0000");
  row("frm_Net", "ok", li, 14, true, true, "");
  row("frm_Net", "Button2", li, 14, true, true, "");
  row("frm_content", "Button1", li, 16, true, true, "");
  row("Frm_About", "Label1", "Century Gothic", 48, true, true, "#008000");
  row("Frm_About", "Button1", li, 16, true, true, "");
}

void WindowsTest::fonts() {
  QFETCH(QString, window);
  QFETCH(QString, control);
  QFETCH(QString, face);
  QFETCH(int, pixels);
  QFETCH(bool, bold);
  QFETCH(bool, italic);
  QFETCH(QString, colour);
  QWidget* c = Control(*w_, window, control);
  QVERIFY(c);
  // family() gives the name the font was asked for, not the installed face that draws it, so this
  // holds on a machine without the face.
  QCOMPARE(c->font().family(), face);
  // The helper returns an empty text when the height fits and otherwise the reason, which becomes
  // the failure message.
  const QString height = test::CheckFontHeight(c->font(), pixels);
  QVERIFY2(height.isEmpty(), qPrintable(height));
  QCOMPARE(c->font().bold(), bold);
  QCOMPARE(c->font().italic(), italic);
  // WindowText is the palette role in which a label draws its text.
  if (!colour.isEmpty()) QCOMPARE(c->palette().color(QPalette::WindowText), QColor(colour));
}

// As in fonts_data, an empty control name stands for the window itself.
void WindowsTest::backgrounds_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("colour");
  auto row = [](const char* window, const char* control, const char* colour) {
    QTest::addRow("%s.%s", window, control) << window << control << colour;
  };
  row("Frm_Nail", "", "#000000");
  row("Frm_Nail", "Panel1", "#000000");
  row("Frm_Comp", "", "#000000");
  row("Frm_Comp", "Panel1", "#000000");
  row("Frm_Parts", "", "#000000");
  row("Frm_Parts", "Panel1", "#000000");
  row("frm_Net", "", "#000000");
  row("frm_Net", "Panel1", "#000000");
  row("Frm_About", "Panel1", "#ffffff");
  row("Form8", "", "#c0dcc0");
}

void WindowsTest::backgrounds() {
  QFETCH(QString, window);
  QFETCH(QString, control);
  QFETCH(QString, colour);
  QWidget* c = Control(*w_, window, control);
  QVERIFY(c);
  // A plain child widget paints its palette's Window colour only with this flag on. Without it the
  // colour below could be right in the palette and still not be seen.
  QVERIFY(c->autoFillBackground());
  QCOMPARE(c->palette().color(QPalette::Window), QColor(colour));
}

// Positions are relative to each label's parent. Rows with y below 400 belong to Panel1; those
// from 400 on belong to the window, under the panel, whose lower edge is at 8 + 385 = 393.
// Control() is not needed here, as all the labels are in one window and their names alone tell the
// rows apart.
void WindowsTest::helpTable_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QPoint>("pos");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("colour");  // empty: the window-text colour
  QTest::addColumn<int>("pixels");
  QTest::addColumn<bool>("underline");
  auto row = [](const char* name, int x, int y, const char* caption, const char* colour, int pixels,
                bool underline) {
    QTest::newRow(name) << name << QPoint(x, y) << caption << colour << pixels << underline;
  };
  const char* olive = "#808000";
  const char* red = "#ff0000";
  const char* green = "#008000";
  row("Label1", 32, 16, "ACTION", olive, 16, true);
  row("Label2", 208, 16, "KEYBOARD", olive, 16, true);
  row("Label3", 384, 16, "MOUSE", olive, 16, true);
  row("Label4", 32, 56, "Zoom In", "", 13, false);
  row("Label11", 240, 56, "+", red, 13, false);
  row("Label26", 384, 56, "Double-Left", green, 13, false);
  row("Label5", 32, 94, "Zoom Out", "", 13, false);
  row("Label12", 240, 90, "-", red, 13, false);
  // A right click goes home, so zooming out by mouse is the wheel; "Single-Right" is "Reset".
  row("Label27", 384, 88, "Wheel-Back", green, 13, false);
  row("Label6", 32, 132, "Change Side", "", 13, false);
  row("Label13", 240, 133, "0", red, 13, false);
  row("Label7", 32, 170, "Ask Point", "", 13, false);
  row("Label14", 384, 168, "Single-Left", green, 13, false);
  row("Label10", 32, 208, "Reset", "", 13, false);
  row("Label17", 240, 208, "/", red, 13, false);
  row("Label18", 32, 246, "Up", "", 13, false);
  row("Label22", 240, 248, "8", red, 13, false);
  row("Label19", 32, 284, "Down", "", 13, false);
  row("Label23", 240, 280, "2", red, 13, false);
  row("Label20", 32, 322, "Left", "", 13, false);
  row("Label24", 240, 320, "4", red, 13, false);
  row("Label21", 32, 360, "Right", "", 13, false);
  row("Label25", 240, 360, "6", red, 13, false);
  // What the program does besides, in the row of its command.
  row("Label28", 384, 72, "Wheel-Forward", green, 13, false);
  row("Label29", 262, 133, "Space", red, 13, false);
  row("Label30", 384, 132, "View menu", green, 13, false);
  row("Label31", 384, 208, "Single-Right", green, 13, false);
  row("Label32", 262, 248, "Up-Arrow", red, 13, false);
  row("Label33", 384, 246, "Left-Drag", green, 13, false);
  row("Label34", 262, 280, "Down-Arrow", red, 13, false);
  row("Label36", 262, 320, "Left-Arrow", red, 13, false);
  row("Label38", 262, 360, "Right-Arrow", red, 13, false);
  // The commands the table has no room for, below the panel beside OK.
  row("Label40", 16, 400, "Whole Board", "", 11, false);
  // Captions are compared whole, so the two blanks that part one key from the next count as well.
  row("Label41", 112, 400, "Home  Ctrl+0", red, 11, false);
  row("Label42", 16, 418, "Searches", "", 11, false);
  row("Label43", 112, 418, "n  c  p", red, 11, false);
  row("Label45", 112, 436, "v", red, 11, false);
  row("Label47", 112, 454, "Esc", red, 11, false);
  row("Label49", 424, 400, "Ctrl+O", red, 11, false);
  row("Label51", 424, 418, "Ctrl+W", red, 11, false);
  row("Label53", 424, 436, "Ctrl+Q", red, 11, false);
  row("Label55", 424, 454, "F1  Ctrl+L", red, 11, false);
}

// Finds the label anywhere in the content window, works out from its place and parent which of the
// two areas it belongs to, and then compares place, text, font and colour with the row.
void WindowsTest::helpTable() {
  QFETCH(QString, name);
  QFETCH(QPoint, pos);
  QFETCH(QString, caption);
  QFETCH(QString, colour);
  QFETCH(int, pixels);
  QFETCH(bool, underline);
  auto* label = w_->content.findChild<QLabel*>(name);
  QVERIFY(label);
  // The table's texts on the panel, the rest in the window below it, within the window.
  const bool below = label->y() >= 400 && label->parentWidget() == &w_->content;
  // A label placed directly in the window but above y 400 fails here, since it would lie over or
  // beside the panel instead of below it.
  QVERIFY(label->parentWidget() == w_->content.Panel1 || below);
  // Both rectangles are in the parent's coordinates, so they compare directly. In the 473-pixel
  // window the row at y 454 leaves 19 pixels for the label's height.
  QVERIFY(label->parentWidget()->rect().contains(label->geometry()));
  // OK covers x 224 to 298 and y 408 to 432. Label43, at (112, 418), may thus be at most 112
  // pixels wide; a longer caption there would run under the button.
  if (below) QVERIFY(!label->geometry().intersects(w_->content.Button1->geometry()));
  QCOMPARE(label->pos(), pos);
  QCOMPARE(label->text(), caption);
  // Sized to its text, so no caption is cut.
  QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(caption));
  QCOMPARE(label->font().family(), QStringLiteral("MS Sans Serif"));
  const QString height = test::CheckFontHeight(label->font(), pixels);
  QVERIFY2(height.isEmpty(), qPrintable(height));
  QVERIFY(label->font().bold());
  QCOMPARE(label->font().underline(), underline);
  // The default text colour depends on the platform's theme, so it is read from the application's
  // palette at run time and not written in the table.
  const QColor expected =
      colour.isEmpty() ? QApplication::palette().color(QPalette::WindowText) : QColor(colour);
  QCOMPARE(label->palette().color(QPalette::WindowText), expected);
}

// Panels and labels have no place in these lists, because TabChain records only widgets that Tab
// can reach.
void WindowsTest::tabOrder_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<QStringList>("order");
  QTest::newRow("nail") << "Frm_Nail" << QStringList{"Edit1", "Edit2", "Edit3", "ok", "Button1"};
  QTest::newRow("comp") << "Frm_Comp" << QStringList{"Edit1", "ok", "Button2"};
  QTest::newRow("parts") << "Frm_Parts" << QStringList{"Edit1", "Edit2", "Edit3", "ok", "Button2"};
  QTest::newRow("net") << "frm_Net" << QStringList{"Edit1", "ok", "Button2"};
}

void WindowsTest::tabOrder() {
  QFETCH(QString, window);
  QFETCH(QStringList, order);
  QWidget* first = Control(*w_, window, "Edit1");
  QVERIFY(first);
  // The walk starts at Edit1 and stops on returning to it, so the list begins with Edit1 and names
  // it once.
  QCOMPARE(TabChain(first), order);
  // The first box takes the focus when the dialog comes up.
  QCOMPARE(w_->ByName(window)->focusWidget(), first);
}

// `consumed` tells whether Enter is taken before the box handles it. The same rows serve
// otherKeysReachTheBox, which leaves that column unread.
void WindowsTest::enterInEditClicksOk_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<QString>("edit");
  QTest::addColumn<bool>("consumed");
  QTest::newRow("nail 1") << "Frm_Nail"
                          << "Edit1" << false;
  QTest::newRow("nail 2") << "Frm_Nail"
                          << "Edit2" << false;
  QTest::newRow("nail 3") << "Frm_Nail"
                          << "Edit3" << false;
  QTest::newRow("comp") << "Frm_Comp"
                        << "Edit1" << false;
  QTest::newRow("parts 1") << "Frm_Parts"
                           << "Edit1" << false;
  QTest::newRow("parts 2") << "Frm_Parts"
                           << "Edit2" << false;
  QTest::newRow("parts 3") << "Frm_Parts"
                           << "Edit3" << false;
  // Only the net dialog takes the key for itself: OK is still clicked once, but the box sends no
  // returnPressed.
  QTest::newRow("net") << "frm_Net"
                       << "Edit1" << true;
}

// With no board open the search raises its error: the dialog stays up, nothing else changes.
void WindowsTest::enterInEditClicksOk() {
  QFETCH(QString, window);
  QFETCH(QString, edit);
  QFETCH(bool, consumed);
  FormWindow* form = w_->ByName(window);
  auto* box = form->findChild<QLineEdit*>(edit);
  auto* ok = form->findChild<QPushButton*>("ok");
  QVERIFY(box && ok);
  form->show();
  box->setText("12");
  // Both spies must be in place before the key is sent, as they record only signals sent after
  // they are made.
  QSignalSpy clicks(ok, &QPushButton::clicked);
  QSignalSpy boxGotEnter(box, &QLineEdit::returnPressed);
  QTest::keyClick(box, Qt::Key_Return);
  // Exactly one click: a dialog that handled Enter and also had a default button could run the
  // search twice.
  QCOMPARE(clicks.count(), 1);
  QCOMPARE(boxGotEnter.count(), consumed ? 0 : 1);
  // Comparing the whole list shows that the error was raised once and that no other came with it.
  QCOMPARE(w_->errors, std::vector<std::string>{errors::kNoBoard});
  // The counterpart of okHidesAfterSearch: a dialog hides only when its search ends without an
  // error.
  QVERIFY(form->isVisible());
  QCOMPARE(w_->host.viewer().DisplayMode, DisplayMode::NoBoard);
  QCOMPARE(box->text(), QStringLiteral("12"));
}

// The window and edit columns of the Enter test are what is needed here, so its table is built
// again under this name.
void WindowsTest::otherKeysReachTheBox_data() {
  enterInEditClicksOk_data();
}

void WindowsTest::otherKeysReachTheBox() {
  QFETCH(QString, window);
  QFETCH(QString, edit);
  FormWindow* form = w_->ByName(window);
  auto* box = form->findChild<QLineEdit*>(edit);
  auto* ok = form->findChild<QPushButton*>("ok");
  form->show();
  QSignalSpy clicks(ok, &QPushButton::clicked);
  // No filtering of characters: letters, blanks and signs are typed as they come.
  QTest::keyClicks(box, "U1 .5-a");
  // The blank is the telling character: on a focused button it would be a click, while here it
  // must end up in the box as text.
  QCOMPARE(box->text(), QStringLiteral("U1 .5-a"));
  QCOMPARE(clicks.count(), 0);
  // Typing alone must not run any of the host's handlers; the search waits for OK or Enter.
  QCOMPARE(w_->host.handlersRun, 0);
}

// The numbers are the values of DisplayMode behind the names, so a change to the order of that
// enum shows up here.
void WindowsTest::okHidesAfterSearch_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<int>("mode");
  QTest::newRow("nail") << "Frm_Nail" << 2;
  QTest::newRow("comp") << "Frm_Comp" << 3;
  QTest::newRow("parts") << "Frm_Parts" << 5;
  QTest::newRow("net") << "frm_Net" << 6;
}

// The successful path: with a board open, OK runs the search, the display mode changes and the
// dialog hides. The boxes are left empty and the board has no records, so neither is a reason for
// an error.
void WindowsTest::okHidesAfterSearch() {
  QFETCH(QString, window);
  QFETCH(int, mode);
  Viewer& v = w_->host.viewer();
  // The viewer is given the addresses of these canvases, so they must live as long as anything
  // here draws. They stand in for the three main pictures and the magnifier's two.
  RecordingCanvas image1("Image1", view::kWidth, view::kHeight),
      image2("Image2", view::kWidth, view::kHeight),
      image3("Image3", view::kWidth, view::kStripHeight), magnified1("Form8.Image1", 287, 215),
      magnified2("Form8.Image2", 287, 215);
  v.pictures = {&image1, &image2, &image3, &magnified1, &magnified2};
  // Every marker and no records, with CR LF line ends.
  v.board = OpenBoard(ZELMORA_TEST_DATA "/empty_board/board.brd");
  FitAndDraw(v);
  // Fixes the mode before the click, so that the mode compared below can come only from the
  // search.
  QCOMPARE(v.DisplayMode, DisplayMode::PlainBoard);

  FormWindow* form = w_->ByName(window);
  form->show();
  // click() runs the connected slots before it returns, so the results can be read at once without
  // waiting for events.
  form->findChild<QPushButton*>("ok")->click();
  QCOMPARE(w_->errors, std::vector<std::string>{});
  QCOMPARE(static_cast<int>(v.DisplayMode), mode);
  QVERIFY(!form->isVisible());
}

// In the content and about windows the closing button is the one labelled OK; in the search
// dialogs it is Cancel, and the button named "ok" is left out because it searches.
void WindowsTest::closingButtonsOnlyHide_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<QString>("button");
  QTest::newRow("nail") << "Frm_Nail"
                        << "Button1";
  QTest::newRow("comp") << "Frm_Comp"
                        << "Button2";
  QTest::newRow("parts") << "Frm_Parts"
                         << "Button2";
  QTest::newRow("net") << "frm_Net"
                       << "Button2";
  QTest::newRow("content") << "frm_content"
                           << "Button1";
  QTest::newRow("about") << "Frm_About"
                         << "Button1";
}

void WindowsTest::closingButtonsOnlyHide() {
  QFETCH(QString, window);
  QFETCH(QString, button);
  FormWindow* form = w_->ByName(window);
  // Null for the content and about windows, which have no such box; hence the two tests of `edit`
  // below.
  auto* edit = form->findChild<QLineEdit*>("Edit1");
  if (edit) edit->setText("kept");
  form->show();
  form->findChild<QPushButton*>(button)->click();
  QVERIFY(!form->isVisible());
  // Cancel must not reach the host: no search and no redraw, only a hidden window.
  QCOMPARE(w_->host.handlersRun, 0);
  if (edit) QCOMPARE(edit->text(), QStringLiteral("kept"));
}

// Sends Enter and Escape to each button and Escape to each edit box of every window, one at a
// time, and checks after each key whether the window is still up.
void WindowsTest::noDefaultButtonEscapeCloses() {
  for (FormWindow* form : w_->All()) {
    // The nail dialog's design has Escape do nothing; every other window closes on it.
    const bool closes = form->objectName() != QStringLiteral("Frm_Nail");
    for (QPushButton* b : form->findChildren<QPushButton*>()) {
      // Either property would let Enter click a button by itself, and the dialogs' own handling of
      // Enter in the boxes would then have a rival.
      QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(form->objectName()));
      // Shown anew for each button, since Escape on the one before has hidden the window.
      form->show();
      QSignalSpy clicks(b, &QPushButton::clicked);
      QTest::keyClick(b, Qt::Key_Return);
      QVERIFY2(form->isVisible(), qPrintable(form->objectName()));
      // Escape closes the window as its closing button does, without clicking any button.
      QTest::keyClick(b, Qt::Key_Escape);
      // The spy was set before Enter, so the zero covers both keys.
      QCOMPARE(clicks.count(), 0);
      QVERIFY2(form->isHidden() == closes, qPrintable(form->objectName()));
    }
    for (QLineEdit* e : form->findChildren<QLineEdit*>()) {
      form->show();
      e->setText("12");
      QTest::keyClick(e, Qt::Key_Escape);
      QVERIFY2(form->isHidden() == closes, qPrintable(form->objectName()));
      QCOMPARE(e->text(), QString("12"));  // the boxes keep their texts, as after Cancel
    }
    // The nail dialog is still up after its Escape, so it is put away before the next window's
    // turn.
    form->hide();
  }
  // Counted over the whole loop: none of the keys sent to any window ran a handler.
  QCOMPARE(w_->host.handlersRun, 0);
  // The magnifier hides on v alone: Escape leaves it where it is.
  MagnifierWindow& m = w_->host.viewer().magnifier;
  // The state changes first and the window is then brought into line with it by ShowState. After
  // Escape both are checked, because a window hidden while its state still says visible would
  // leave the two at odds.
  m.Show();
  w_->form8.ShowState(m);
  QVERIFY(w_->form8.isVisible());
  QTest::keyClick(&w_->form8, Qt::Key_Escape);
  QVERIFY(m.visible);
  QVERIFY(w_->form8.isVisible());
}

// Each dialog hands over only its own boxes, byte for byte.
void WindowsTest::textsAsBytes() {
  // `edits` and the result of `fields` must be in the same order: box i is filled with bytes[i],
  // and the i-th text read back is compared with it.
  struct Case {
    const char* window;
    std::vector<const char*> edits;
    std::function<std::vector<std::string>(const SearchTexts&)> fields;
  };
  const std::vector<Case> cases = {
      {"Frm_Nail",
       {"Edit1", "Edit2", "Edit3"},
       [](const SearchTexts& t) { return std::vector<std::string>(t.nail.begin(), t.nail.end()); }},
      {"Frm_Comp", {"Edit1"}, [](const SearchTexts& t) { return std::vector{t.pin}; }},
      {"Frm_Parts",
       {"Edit1", "Edit2", "Edit3"},
       [](const SearchTexts& t) {
         return std::vector<std::string>(t.parts.begin(), t.parts.end());
       }},
      {"frm_Net", {"Edit1"}, [](const SearchTexts& t) { return std::vector{t.net}; }},
  };
  // Bytes above 127 stand for themselves, as in the board files; blanks are kept.
  const std::vector<std::string> bytes = {" U1\xe9 ", "\xa0\xff", "gnd "};
  for (const Case& c : cases) {
    // Built by a lambda called on the spot, so that the list can be const.
    const auto boxes = [&] {
      std::vector<QLineEdit*> v;
      for (const char* e : c.edits) v.push_back(w_->ByName(c.window)->findChild<QLineEdit*>(e));
      return v;
    }();
    // Latin-1 maps each byte to the character of the same value, so 0xE9 becomes U+00E9 and comes
    // back as the one byte 0xE9; UTF-8 would make two of it. The 0xA0 is a no-break space, which
    // trimming would take away.
    for (std::size_t i = 0; i < boxes.size(); ++i)
      boxes[i]->setText(QString::fromLatin1(bytes[i].data(), qsizetype(bytes[i].size())));

    // All four dialogs write into one object. The boxes of the other three are empty, so one that
    // wrote into a field read before it would blank that field and fail the comparison.
    SearchTexts read;
    w_->nail.ReadTexts(read);
    w_->comp.ReadTexts(read);
    w_->parts.ReadTexts(read);
    w_->net.ReadTexts(read);
    // Only as many texts as the window has boxes: all three for the nail dialog, the first alone
    // for the pin dialog.
    const std::vector<std::string> expected(bytes.begin(), bytes.begin() + boxes.size());
    QVERIFY2(c.fields(read) == expected, c.window);

    // Showing empty texts must clear the boxes, not skip them. It also leaves every box empty for
    // the next case, which the check of the other dialogs' fields needs.
    SearchTexts shown;
    w_->nail.ShowTexts(shown);
    w_->comp.ShowTexts(shown);
    w_->parts.ShowTexts(shown);
    w_->net.ShowTexts(shown);
    for (QLineEdit* box : boxes) QVERIFY2(box->text().isEmpty(), c.window);
    for (FormWindow* other : w_->All())
      for (QLineEdit* box : other->findChildren<QLineEdit*>())
        QVERIFY2(box->text().isEmpty(), qPrintable(other->objectName()));
  }
}

// setText puts the cursor at the end, here 3. The cursor staying at 1 shows that an equal text is
// not set again, so a refresh does not disturb someone typing.
void WindowsTest::showTextsKeepsCursor() {
  w_->net.Edit1->setText("GND");
  w_->net.Edit1->setCursorPosition(1);
  SearchTexts t;
  t.net = "GND";
  w_->net.ShowTexts(t);
  QCOMPARE(w_->net.Edit1->cursorPosition(), 1);
  t.net = "VCC";
  // A different text must still be written, so the comparison may not turn into never updating the
  // box.
  w_->net.ShowTexts(t);
  QCOMPARE(w_->net.Edit1->text(), QStringLiteral("VCC"));
}

// Works in two halves: the nail and parts dialogs are cleared while the other two must keep their
// "x", and then those are cleared in turn.
void WindowsTest::clearEmptiesOnlyItsBoxes() {
  for (FormWindow* form : w_->All())
    for (QLineEdit* box : form->findChildren<QLineEdit*>()) box->setText("x");
  w_->nail.Clear();
  w_->parts.Clear();
  for (QLineEdit* box : {w_->nail.Edit1, w_->nail.Edit2, w_->nail.Edit3, w_->parts.Edit1,
                         w_->parts.Edit2, w_->parts.Edit3})
    QVERIFY(box->text().isEmpty());
  QCOMPARE(w_->comp.Edit1->text(), QStringLiteral("x"));
  QCOMPARE(w_->net.Edit1->text(), QStringLiteral("x"));
  w_->comp.Clear();
  w_->net.Clear();
  QVERIFY(w_->comp.Edit1->text().isEmpty());
  QVERIFY(w_->net.Edit1->text().isEmpty());
}

void WindowsTest::placementWhenShown_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<QSize>("screen");
  QTest::addColumn<QPoint>("pos");
  QTest::addColumn<bool>("centred");
  QTest::newRow("nail 800") << "Frm_Nail" << QSize(800, 600) << QPoint(259, 171) << true;
  QTest::newRow("nail 1024") << "Frm_Nail" << QSize(1024, 768) << QPoint(371, 255) << true;
  QTest::newRow("comp 800") << "Frm_Comp" << QSize(800, 600) << QPoint(259, 171) << true;
  QTest::newRow("parts 1280") << "Frm_Parts" << QSize(1280, 1024) << QPoint(499, 383) << true;
  QTest::newRow("content 800") << "frm_content" << QSize(800, 600) << QPoint(125, 63) << true;
  QTest::newRow("about 800") << "Frm_About" << QSize(800, 600) << QPoint(149, 98) << true;
  // A window larger than the screen is centred all the same and not pushed back to the corner:
  // (401 - 501) / 2 = -50 and (300 - 404) / 2 = -52.
  QTest::newRow("about small") << "Frm_About" << QSize(401, 300) << QPoint(-50, -52) << true;
  // The net dialog has a fixed first position, the same on both screens.
  QTest::newRow("net 800") << "frm_Net" << QSize(800, 600) << QPoint(406, 246) << false;
  QTest::newRow("net 1024") << "frm_Net" << QSize(1024, 768) << QPoint(406, 246) << false;
}

// Centred windows are centred again at every showing; the net dialog stays where it was left.
void WindowsTest::placementWhenShown() {
  QFETCH(QString, window);
  QFETCH(QSize, screen);
  QFETCH(QPoint, pos);
  QFETCH(bool, centred);
  // init() has already built windows for the default screen; they are replaced by a set for the
  // row's screen. The form must be looked up after this, since the old ones are destroyed here.
  w_ = std::make_unique<Windows>(screen);
  FormWindow* form = w_->ByName(window);
  form->show();
  QCOMPARE(form->pos(), pos);
  form->move(10, 20);
  // Hiding first is what makes the next show() a new showing, which moves a centred window back
  // from (10, 20).
  form->hide();
  form->show();
  QCOMPARE(form->pos(), centred ? pos : QPoint(10, 20));
  // Showing again while shown only brings it forward.
  form->move(30, 40);
  form->show();
  QCOMPARE(form->pos(), QPoint(30, 40));
}

void WindowsTest::aboutShowsMakerLine() {
  // Checked first, because an empty line would match any empty label below and prove nothing.
  QVERIFY(!TFrm_About::MakerLine().isEmpty());
  QStringList texts;
  for (QLabel* label : w_->about.Panel1->findChildren<QLabel*>()) texts << label->text();
  // contains() on a list of strings looks for a whole entry, so one label must hold the line and
  // nothing else.
  QVERIFY(texts.contains(TFrm_About::MakerLine()));
}

// What the program is and its version, and no address that leads nowhere.
void WindowsTest::aboutNamesTheVersion() {
  // ZELMORA_VERSION has to be a string literal, as the compiler joins it to the text before it.
  QCOMPARE(w_->about.Label4->text(), QString("Version " ZELMORA_VERSION));
  QVERIFY(!w_->about.Label3->text().isEmpty());
  for (QLabel* label : w_->about.Panel1->findChildren<QLabel*>())
    QVERIFY2(!label->text().contains("://") && !label->text().contains('@'),
             qPrintable(label->text()));
}

// Supplies main() with a QApplication, which widgets need before they are made, and runs the
// private slots. The moc output is included after it because the Q_OBJECT class is declared in
// this source and not in a header.
QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
