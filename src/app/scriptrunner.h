#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/opendialog.h"
#include "app/picturetrace.h"
#include "app/printdialog.h"
#include "app/scriptparser.h"

class QAbstractButton;
class QAction;
class QLineEdit;
class QWidget;

namespace zelmora {

class AnsweringOpenDialog;
class OpenDialog;
class TFrm_Main;
class TImage;

// The widgets behind the names of app/controls.h, found by their object names. Made once when a
// session starts; a name of the table without its widget is a fault of the program's own and
// raises std::logic_error there, so every lookup of a name the parser accepted finds its widget.
class ControlWidgets {
 public:
  explicit ControlWidgets(TFrm_Main& main);

  QWidget& Window(std::string_view name) const { return Get(windows_, name); }
  QAction& MenuItem(std::string_view name) const { return Get(menuItems_, name); }
  QLineEdit& Edit(std::string_view name) const { return Get(edits_, name); }
  QAbstractButton& Button(std::string_view name) const { return Get(buttons_, name); }
  TImage& Picture(std::string_view name) const { return Get(pictures_, name); }

 private:
  template <typename T>
  using Named = std::map<std::string, T*, std::less<>>;
  template <typename T>
  static T& Get(const Named<T>& named, std::string_view name);
  template <typename T>
  T* Child(std::string_view name) const;

  TFrm_Main& main_;
  Named<QWidget> windows_;
  Named<QAction> menuItems_;
  Named<QLineEdit> edits_;
  Named<QAbstractButton> buttons_;
  Named<TImage> pictures_;
};

template <typename T>
T& ControlWidgets::Get(const Named<T>& named, std::string_view name) {
  const auto it = named.find(name);
  if (it == named.end()) throw std::logic_error("the program has no control " + std::string(name));
  return *it->second;
}

// Runs a scripted session against the real windows: each command becomes the events or the
// dialog answer that the user's action would produce, and reaches the same handlers.
class ScriptRunner {
 public:
  using Printer = std::function<void(std::string_view line)>;
  static constexpr int kBadLine = 2;

  // While the runner lives, the main window's errors and its open dialog are the script's.
  // `complain` takes what goes to standard error (a shot that could not be written), by
  // default standard error itself.
  ScriptRunner(TFrm_Main& main, Printer print, Printer complain = nullptr);
  ~ScriptRunner();

  // Runs each command as its line arrives, up to the script's end or to a line that cannot be
  // understood (the commands before it have run). Returns the exit status: 0, or kBadLine with
  // problem() naming the line.
  int Run(ScriptReader& script);
  int Run(std::string_view script);
  const std::string& problem() const { return problem_; }

 private:
  void Execute(const ScriptCommand& c);
  void Pointer(const ScriptCommand& c);
  static void TypeInto(QLineEdit& edit, const std::string& chars);
  void Shot(const ScriptCommand& c);
  TImage* PictureOnScreen() const;

  TFrm_Main& main_;
  ControlWidgets controls_;
  Printer print_;
  Printer complain_;
  AnsweringOpenDialog* dialog_;
  std::unique_ptr<OpenDialog> previousDialog_;
  AnsweringOpenDialog* compareDialog_ = nullptr;
  std::unique_ptr<OpenDialog> previousCompareDialog_;
  AnsweringSaveDialog* saveDialog_;
  std::unique_ptr<SaveDialog> previousSaveDialog_;
  AnsweringPageDialog* pageDialog_;
  std::unique_ptr<PageDialog> previousPageDialog_;
  AnsweringOpenDialog* nailsDialog_;
  std::unique_ptr<OpenDialog> previousNailsDialog_;
  AnsweringSaveDialog* folderDialog_;
  std::unique_ptr<SaveDialog> previousFolderDialog_;
  int line_ = 0;  // of the command running
  PictureTrace trace_;
  std::string problem_;
};

// The `state` line's object: the view, the mode, what the main window shows, the menu's
// enabled flags, the other windows and the edit boxes.
std::string StateJson(TFrm_Main& main, const ControlWidgets& widgets);
// A real as a JSON number in full precision; whole values without an exponent where they fit.
std::string JsonNumber(double v);

}  // namespace zelmora
