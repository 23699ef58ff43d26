#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board/canvas.h"
#include "windows/host.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zelmora {

class TPanel;

// The font faces the forms ask for. Where a face is missing one of its kind stands in for it
// (FontFamily); the character set the desktop forms name (GB2312) has no counterpart in Qt fonts.
namespace faces {
inline constexpr const char* kSansSerif = "MS Sans Serif";
inline constexpr const char* kSongTi = "宋体";
inline constexpr const char* kLiShu = "隶书";
inline constexpr const char* kCenturyGothic = "Century Gothic";
}  // namespace faces

enum FontStyle : unsigned { kRegular = 0, kBold = 1, kItalic = 2, kUnderline = 4 };

// A font as the forms give it. Its height is that of the font's character cell in pixels,
// ascent plus descent by the font's own metrics, so that a line of text shows whole in a
// control of that height; the marks' texts on the pictures are sized in points instead.
struct ControlFont {
  const char* face;
  int height;
  unsigned style = kRegular;
};

// The ratio a window's layout is scaled by, m / d: the design's sizes fitted to a window, as
// the desktop's forms scale their controls (each value rounded to the nearest, halves up).
struct LayoutRatio {
  int m = 1, d = 1;
  // min(width / 800, height / 600) for a window of `window`; the width's on the design's shape.
  static LayoutRatio Fitting(QSize window);
  int operator()(int v) const;
  QRect operator()(const QRect& r) const {
    return {(*this)(r.x()), (*this)(r.y()), (*this)(r.width()), (*this)(r.height())};
  }
  double Factor() const { return double(m) / d; }
  bool operator==(const LayoutRatio&) const = default;
};

// The font of a control: the largest pixel size whose cell is no higher than the given height (a
// face whose cells step over that height gets the next lower cell).
QFont FormFont(const ControlFont& font);
// Sets a control's font and keeps its height with the control.
void SetFormFont(QWidget* w, const ControlFont& font);
// The height the control's font was set from; 0 where the control takes its parent's font.
int FormFontHeight(const QWidget* w);
// Gives a control whose font was set here the same face and style at another height.
void SetFormFontHeight(QWidget* w, int height);
inline QColor ToColour(Rgb c) {
  return QColor(QRgb(c));
}
void SetBackground(QWidget* w, const QColor& c);
void SetTextColour(QWidget* w, const QColor& c);

TPanel* MakePanel(QWidget* parent, const char* name, QRect geometry, const QColor& background,
                  const QString& caption = {});
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                  const QColor& colour, const ControlFont& font);
inline constexpr int kMaxEditLength = 32767;
QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect geometry);
// Never a default button: Enter reaches a search only through the edit boxes' key handlers.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                        const ControlFont& font);

// The character a key press types, as the desktop's key handlers receive it: Enter is 13, other
// keys their Latin-1 byte; 0 for keys that type nothing, and for Tab, which moves the focus
// before any handler sees it.
char KeyChar(const QKeyEvent& e);

// Edit box texts are the board files' single bytes: Latin-1 both ways.
std::string EditBytes(const QLineEdit* edit);
// Leaves an unchanged box alone, so its cursor stays where the user left it.
void ShowEditBytes(QLineEdit* edit, const std::string& bytes);

// A window of the program beside the main one: modeless, made hidden, never destroyed by
// closing, and either left where it was placed or centred on the host's desktop each time it is
// shown. It is a tool window of `parent`, the main window: kept above it, transient for it, and
// without a task-bar entry of its own, so that clicking the main window does not bury it.
class FormWindow : public QWidget {
  Q_OBJECT
 public:
  enum class Placement { Fixed, DesktopCentre };

  void setVisible(bool visible) override;
  // Where a centred window goes: ((screen width - width) / 2, (screen height - height) / 2).
  QPoint CentredPos() const;
  // Where showing would place the window, without showing it.
  void PlaceAsShown();

 protected:
  FormWindow(WindowHost& host, QWidget* parent, const char* name, const QString& caption,
             QSize size, Placement placement, Qt::WindowFlags extraFlags = {});

  // Typed characters of `edit` reach `handler` before the box; the box does not receive the key
  // when the handler returns true.
  void RouteKeys(QLineEdit* edit, std::function<bool(char)> handler);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Escape, wherever in the window it was typed, closes it as its closing button does, unless
  // the window is one whose design has Escape do nothing.
  void keyPressEvent(QKeyEvent* e) override;
  void KeepOpenOnEscape() { escapeCloses_ = false; }

  WindowHost& host_;

 private:
  Placement placement_;
  bool escapeCloses_ = true;
  std::vector<std::pair<QObject*, std::function<bool(char)>>> routes_;
};

}  // namespace zelmora
