#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/picturetrace.h"
#include "app/scriptparser.h"

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace zelmora {

class AnsweringOpenDialog;
class OpenDialog;
class TFrm_Main;
class TImage;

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

  // Reads the whole script first and runs nothing if a line cannot be understood. Returns the
  // exit status: 0, or kBadLine with problem() naming the line.
  int Run(std::string_view script);
  const std::string& problem() const { return problem_; }

 private:
  void Execute(const ScriptCommand& c);
  TImage* PictureOnScreen() const;
  TImage* PictureNamed(std::string_view name) const;
  QWidget* WindowNamed(std::string_view name) const;
  QLineEdit* EditNamed(std::string_view name) const;
  QAbstractButton* ButtonNamed(std::string_view name) const;

  TFrm_Main& main_;
  Printer print_;
  Printer complain_;
  AnsweringOpenDialog* dialog_;
  std::unique_ptr<OpenDialog> previousDialog_;
  PictureTrace trace_;
  std::string problem_;
};

// The `state` line's object: the view, the mode, what the main window shows, the menu's
// enabled flags, the other windows and the edit boxes.
std::string StateJson(TFrm_Main& main);
// A real as a JSON number in full precision; whole values without an exponent where they fit.
std::string JsonNumber(double v);

}  // namespace zelmora
