#include "app/scriptparser.h"

#include <charconv>
#include <utility>

namespace zelmora {

namespace {

template <std::size_t N>
bool OneOf(std::string_view s, const char* const (&names)[N]) {
  for (const char* n : names)
    if (s == n) return true;
  return false;
}

// The first word, and what follows the single blank after it (nothing without a blank).
std::pair<std::string_view, std::optional<std::string_view>> SplitWord(std::string_view s) {
  const std::size_t blank = s.find(' ');
  if (blank == std::string_view::npos) return {s, std::nullopt};
  return {s.substr(0, blank), s.substr(blank + 1)};
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The words of a command whose arguments are all names and numbers; surplus blanks between
// and after them change nothing.
std::vector<std::string_view> Words(std::optional<std::string_view> rest) {
  std::vector<std::string_view> words;
  if (!rest) return words;
  std::string_view s = *rest;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

std::optional<int> Whole(std::string_view s) {
  int v = 0;
  const char* end = s.data() + s.size();
  const auto [p, ec] = std::from_chars(s.data(), end, v);
  if (ec != std::errc() || p != end) return std::nullopt;
  return v;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

using Result = std::pair<std::optional<ScriptCommand>, std::string>;  // command, or why not

Result Fail(std::string why) {
  return {std::nullopt, std::move(why)};
}

Result ParseLine(std::string_view line) {
  using K = ScriptCommand::Kind;
  // Named apart, not bound: clang 14 cannot capture structured bindings in the lambdas below.
  const auto split = SplitWord(line);
  const std::string_view word = split.first;
  const std::optional<std::string_view> rest = split.second;
  const std::vector<std::string_view> words = Words(rest);
  ScriptCommand c;
  const auto text = [&](K kind, std::optional<std::string_view> raw) -> Result {
    std::optional<std::string> t = Unescape(raw.value_or(""));
    if (!t) return Fail("bad escape in the text of " + std::string(word));
    c.kind = kind;
    c.text = std::move(*t);
    return {c, {}};
  };
  const auto point = [&](K kind, std::size_t first) -> Result {
    const std::optional<int> x = Whole(words[first]), y = Whole(words[first + 1]);
    if (!x || !y) return Fail(std::string(word) + " wants two whole numbers X Y");
    c.kind = kind;
    c.x = *x;
    c.y = *y;
    return {c, {}};
  };

  if (word == "open") {
    c.kind = K::Open;
    c.cancel = !rest || rest->empty();
    if (!c.cancel) c.text.assign(*rest);
    return {c, {}};
  }
  if (word == "menu") {
    if (words.size() != 1 || !OneOf(words[0], script_names::kMenuItems))
      return Fail("menu wants one of close1 exit1 Nail Comp parts Nets Content1 About1");
    c.kind = K::Menu;
    c.target.assign(words[0]);
    return {c, {}};
  }
  if (word == "key") return text(K::Key, rest);
  if (word == "echo") return text(K::Echo, rest);
  if (word == "press") {
    if (words.size() != 3) return Fail("press wants BUTTON X Y");
    if (words[0] == "left")
      c.button = ScriptCommand::Button::Left;
    else if (words[0] == "right")
      c.button = ScriptCommand::Button::Right;
    else if (words[0] == "middle")
      c.button = ScriptCommand::Button::Middle;
    else
      return Fail("press wants the button left, right or middle");
    return point(K::Press, 1);
  }
  if (word == "move" || word == "dblclick") {
    if (words.size() != 2) return Fail(std::string(word) + " wants X Y");
    return point(word == "move" ? K::Move : K::DblClick, 0);
  }
  if (word == "edit" || word == "type" || word == "formkey") {
    if (!rest) return Fail(std::string(word) + " wants a control");
    const auto [target, chars] = SplitWord(*rest);
    const bool known = word == "formkey" ? target == "Form8" : OneOf(target, script_names::kEdits);
    if (!known)
      return Fail(word == "formkey" ? std::string("formkey wants the window Form8")
                                    : std::string(word) + " wants an edit box FORM.CONTROL");
    c.target.assign(target);
    return text(word == "edit" ? K::Edit : word == "type" ? K::Type : K::FormKey, chars);
  }
  if (word == "click") {
    if (words.size() != 1 || !OneOf(words[0], script_names::kButtons))
      return Fail("click wants a button FORM.CONTROL");
    c.kind = K::Click;
    c.target.assign(words[0]);
    return {c, {}};
  }
  if (word == "state") {
    if (!words.empty()) return Fail("state takes nothing");
    c.kind = K::State;
    return {c, {}};
  }
  if (word == "shot") {
    if (!rest) return Fail("shot wants TARGET FILE");
    const auto [target, file] = SplitWord(*rest);
    if (!OneOf(target, script_names::kPictures) && !OneOf(target, script_names::kWindows) &&
        target != "Frm_Main")
      return Fail("shot wants a picture or a window");
    if (!file || file->empty()) return Fail("shot wants a FILE");
    c.kind = K::Shot;
    c.target.assign(target);
    c.text.assign(*file);
    return {c, {}};
  }
  if (word == "trace") {
    if (words.size() != 1 || (words[0] != "on" && words[0] != "off"))
      return Fail("trace wants on or off");
    c.kind = K::Trace;
    c.on = words[0] == "on";
    return {c, {}};
  }
  return Fail("unknown command \"" + std::string(word) + "\"");
}

bool IsBlankLine(std::string_view line) {
  for (char ch : line)
    if (!IsBlank(ch)) return false;
  return true;
}

}  // namespace

std::optional<std::string> Unescape(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      out.push_back(raw[i]);
      continue;
    }
    if (++i == raw.size()) return std::nullopt;
    switch (raw[i]) {
      case 's':
        out.push_back(' ');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case '\\':
        out.push_back('\\');
        break;
      case 'x': {
        if (i + 2 >= raw.size()) return std::nullopt;
        const int hi = HexDigit(raw[i + 1]), lo = HexDigit(raw[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

ParsedScript ParseScript(std::string_view script) {
  ParsedScript parsed;
  int number = 0;
  std::size_t pos = 0;
  while (pos < script.size()) {
    ++number;
    std::size_t end = script.find('\n', pos);
    if (end == std::string_view::npos) end = script.size();
    std::string_view line = script.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (IsBlankLine(line) || line.front() == '#') continue;
    Result r = ParseLine(line);
    if (!r.first) {
      parsed.problem = ScriptProblem{number, "line " + std::to_string(number) + ": " + r.second};
      return parsed;
    }
    r.first->line = number;
    parsed.commands.push_back(std::move(*r.first));
  }
  return parsed;
}

}  // namespace zelmora
