#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmora {

// One line of a scripted session, understood. Texts are bytes, escapes already resolved.
struct ScriptCommand {
  enum class Kind {
    Open,      // text: PATH; cancel when there is none
    Menu,      // target: the command's control name
    Key,       // text: CHARS
    Press,     // button, x, y
    Move,      // x, y
    DblClick,  // x, y
    Wheel,     // x, y, notches
    Drag,      // x, y to x2, y2
    Edit,      // target: FORM.CONTROL, text: TEXT
    Type,      // target: FORM.CONTROL, text: CHARS
    Click,     // target: FORM.CONTROL
    FormKey,   // target: Form8, text: CHARS
    State,
    Shot,    // target: picture or window, text: FILE
    Trace,   // on
    Echo,    // text: TEXT
    Resize,  // x, y: the main window's width and height
    Tab,     // target: Frm_Fixture, text: the tab's name
    Pick,    // x: the row, from 1
    Export,  // target: nails or uncovered, text: PATH
  };
  enum class Button { Left, Right, Middle };

  Kind kind = Kind::Echo;
  int line = 0;
  std::string target;
  std::string text;
  bool cancel = false;
  bool on = false;
  Button button = Button::Left;
  int x = 0, y = 0;
  int x2 = 0, y2 = 0;
  int notches = 0;
};

struct ScriptProblem {
  int line = 0;
  std::string message;  // names the line number
};

struct ParsedScript {
  std::vector<ScriptCommand> commands;
  std::optional<ScriptProblem> problem;  // the first line that cannot be understood
};

// Reads a whole script. Lines end at a line feed, a carriage return before it dropped; blank
// lines and lines starting with '#' are skipped.
ParsedScript ParseScript(std::string_view script);

// TEXT and CHARS: \s blank, \r Enter, \t tab, \\ backslash, \xHH the byte HH. Nothing for any
// other backslash sequence.
std::optional<std::string> Unescape(std::string_view raw);

}  // namespace zelmora
