#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
    Shot,      // target: picture or window, text: FILE
    Trace,     // on
    Echo,      // text: TEXT
    Resize,    // x, y: the main window's width and height
    Tab,       // target: Frm_Fixture, text: the tab's name
    Pick,      // x: the row, from 1
    Export,    // target: nails, uncovered, nets, parts, notes or changes, text: PATH
    Sort,      // target: the column's key, on: descending
    Pdf,       // target: top, bottom or both, text: PATH, on: fitted to the page
    Find,      // text: TEXT
    FindMode,  // target: substring, prefix or whole
    PickFind,  // x: the item, from 1
    Note,      // target: nail, pin, part or net, name: NAME, text: TEXT
    Compare,   // text: PATH
    SaveAs,    // text: DIR
    Nails,     // text: PATH
  };
  enum class Button { Left, Right, Middle };

  Kind kind = Kind::Echo;
  std::int64_t line = 0;
  std::string target;
  std::string name;
  std::string text;
  bool cancel = false;
  bool on = false;
  Button button = Button::Left;
  int x = 0, y = 0;
  int x2 = 0, y2 = 0;
  int notches = 0;
};

struct ScriptProblem {
  std::int64_t line = 0;
  std::string message;  // names the line number
};

struct ParsedScript {
  std::vector<ScriptCommand> commands;
  std::optional<ScriptProblem> problem;  // the first line that cannot be understood
};

// The longest line a script may have, line feed aside: far above what any command needs (a
// path, or an edit box's 32,767 characters each written as \xHH), and all that a line being
// read takes of memory.
inline constexpr std::size_t kMaxScriptLine = std::size_t(1) << 20;

// Takes a script apart as its bytes arrive, so that one that has no end (a live session's pipe,
// a device) runs command by command in bounded memory. Lines end at a line feed, a carriage
// return before it dropped; blank lines and lines starting with '#' are skipped; a line longer
// than kMaxScriptLine is "too long".
class ScriptReader {
 public:
  // Puts up to `size` bytes at `to` and says how many; 0 at the end of the script.
  using Source = std::function<std::size_t(char* to, std::size_t size)>;
  explicit ScriptReader(Source source);
  // A script that is all in memory.
  explicit ScriptReader(std::string_view script);

  // The next command; or the first line that cannot be understood, after which nothing more is
  // read; neither at the end of the script.
  struct Step {
    std::optional<ScriptCommand> command;
    std::optional<ScriptProblem> problem;
  };
  Step Next();

 private:
  std::optional<std::string_view> NextLine();
  Step Refuse(std::string why);

  Source source_;
  std::string buffer_;       // read and not yet taken apart, from start_
  std::size_t start_ = 0;    // where the next line starts
  std::size_t scanned_ = 0;  // up to where that line has no line feed
  std::int64_t number_ = 0;  // of the last line taken
  bool ended_ = false;       // the source has nothing more
  bool refused_ = false;
};

// Reads a whole script, up to its first line that cannot be understood.
ParsedScript ParseScript(std::string_view script);

// TEXT and CHARS: \s blank, \r Enter, \t tab, \\ backslash, \xHH the byte HH. Nothing for any
// other backslash sequence.
std::optional<std::string> Unescape(std::string_view raw);

}  // namespace zelmora
