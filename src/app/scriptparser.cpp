/*
 * Turns a session script into commands, one line at a time. ScriptReader pulls bytes from its
 * source in blocks, cuts them into lines, skips blank lines and those starting with '#', and hands
 * each other line to ParseLine, which looks its first word up in kCommands and calls that
 * command's parser. A parser answers with either a ScriptCommand or the reason for refusing; the
 * reader stamps the line number on the one and puts it in front of the other. The first refusal
 * ends the reading. ParseScript runs the reader over a script held in memory and gathers the
 * commands.
 */
#include "app/scriptparser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <utility>

#include "app/controls.h"
#include "app/windowsize.h"
#include "search/find.h"
#include "search/fixturelists.h"

namespace zelmora {

namespace {

// The first word, and what follows the single blank after it (nothing without a blank).
std::pair<std::string_view, std::optional<std::string_view>> SplitWord(std::string_view s) {
  const std::size_t blank = s.find(' ');
  if (blank == std::string_view::npos) return {s, std::nullopt};
  // Only one blank is taken away: "key  a" leaves " a", and "key " leaves an empty rest rather
  // than none.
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
  // from_chars takes no leading blank or plus sign and reports a value beyond int, and p must
  // reach the end: "-3" is read, while "", "+3" and "12x" are not.
  const auto [p, ec] = std::from_chars(s.data(), end, v);
  if (ec != std::errc() || p != end) return std::nullopt;
  return v;
}

// The escapes of one letter and the bytes they stand for, in the same order.
constexpr char kEscaped[] = "srt\\";
constexpr char kUnescaped[] = " \r\t\\";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

using Result = std::pair<std::optional<ScriptCommand>, std::string>;  // command, or why not
using K = ScriptCommand::Kind;

Result Fail(std::string why) {
  return {std::nullopt, std::move(why)};
}

// A line taken apart: its command word, what follows the blank after it, and that as words.
struct Line {
  std::string_view word;
  // Commands with free text or a file name read `rest`, where blanks count; those of names and
  // numbers read `words`.
  std::optional<std::string_view> rest;
  std::vector<std::string_view> words;
};

ScriptCommand Command(K kind, std::string_view target = {}) {
  ScriptCommand c;
  c.kind = kind;
  c.target.assign(target);
  return c;
}

// No text and an empty one come out alike: "key" and "key " both give an empty c.text.
Result WithText(const Line& l, ScriptCommand c, std::optional<std::string_view> raw) {
  std::optional<std::string> t = Unescape(raw.value_or(""));
  if (!t) return Fail("bad escape in the text of " + std::string(l.word));
  c.text = std::move(*t);
  return {std::move(c), {}};
}

// The caller has checked that words first and first + 1 exist; first is 1 where a button name
// comes before the numbers, else 0.
Result AtPoint(const Line& l, ScriptCommand c, std::size_t first) {
  const std::optional<int> x = Whole(l.words[first]), y = Whole(l.words[first + 1]);
  if (!x || !y) return Fail(std::string(l.word) + " wants two whole numbers X Y");
  c.x = *x;
  c.y = *y;
  return {std::move(c), {}};
}

// A control and the TEXT or CHARS after it.
Result ControlAndText(const Line& l, K kind, bool (*known)(std::string_view),
                      const std::string& wants) {
  if (!l.rest) return Fail(std::string(l.word) + " wants a control");
  const auto [target, chars] = SplitWord(*l.rest);
  if (!known(target)) return Fail(std::string(l.word) + " wants " + wants);
  return WithText(l, Command(kind, target), chars);
}

Result ParseOpen(const Line& l) {
  ScriptCommand c = Command(K::Open);
  // No name stands for the dialog being cancelled. A name is taken without escapes, so a backslash
  // in it is just a backslash.
  c.cancel = !l.rest || l.rest->empty();
  if (!c.cancel) c.text.assign(*l.rest);
  return {c, {}};
}

Result ParseMenu(const Line& l) {
  if (l.words.size() != 1 || !controls::IsMenuItem(l.words[0])) {
    std::string why = "menu wants one of";
    for (const controls::MenuItem& m : controls::kMenuItems) why.append(" ").append(m.name);
    return Fail(why);
  }
  return {Command(K::Menu, l.words[0]), {}};
}

Result ParseKey(const Line& l) {
  return WithText(l, Command(K::Key), l.rest);
}

Result ParseEcho(const Line& l) {
  return WithText(l, Command(K::Echo), l.rest);
}

Result ParsePress(const Line& l) {
  // Exactly three words, so that AtPoint can read words 1 and 2 unchecked.
  if (l.words.size() != 3) return Fail("press wants BUTTON X Y");
  ScriptCommand c = Command(K::Press);
  if (l.words[0] == "left")
    c.button = ScriptCommand::Button::Left;
  else if (l.words[0] == "right")
    c.button = ScriptCommand::Button::Right;
  else if (l.words[0] == "middle")
    c.button = ScriptCommand::Button::Middle;
  else
    return Fail("press wants the button left, right or middle");
  return AtPoint(l, c, 1);
}

Result ParsePointer(const Line& l, K kind) {
  if (l.words.size() != 2) return Fail(std::string(l.word) + " wants X Y");
  return AtPoint(l, Command(kind), 0);
}

Result ParseMove(const Line& l) {
  return ParsePointer(l, K::Move);
}

Result ParseDblClick(const Line& l) {
  return ParsePointer(l, K::DblClick);
}

// All the words whole numbers, or none of them taken.
std::optional<std::vector<int>> Wholes(const std::vector<std::string_view>& words) {
  std::vector<int> numbers;
  for (std::string_view w : words) {
    const std::optional<int> n = Whole(w);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  return numbers;
}

Result ParseWheel(const Line& l) {
  if (l.words.size() != 3) return Fail("wheel wants X Y N");
  const std::optional<std::vector<int>> n = Wholes(l.words);
  if (!n) return Fail("wheel wants three whole numbers X Y N");
  ScriptCommand c = Command(K::Wheel);
  c.x = (*n)[0];
  c.y = (*n)[1];
  c.notches = (*n)[2];
  return {std::move(c), {}};
}

Result ParseDrag(const Line& l) {
  if (l.words.size() != 4) return Fail("drag wants X1 Y1 X2 Y2");
  const std::optional<std::vector<int>> n = Wholes(l.words);
  if (!n) return Fail("drag wants four whole numbers X1 Y1 X2 Y2");
  ScriptCommand c = Command(K::Drag);
  c.x = (*n)[0];
  c.y = (*n)[1];
  c.x2 = (*n)[2];
  c.y2 = (*n)[3];
  return {std::move(c), {}};
}

Result ParseEdit(const Line& l) {
  return ControlAndText(l, K::Edit, controls::IsEdit, "an edit box FORM.CONTROL");
}

Result ParseType(const Line& l) {
  return ControlAndText(l, K::Type, controls::IsEdit, "an edit box FORM.CONTROL");
}

Result ParseFormKey(const Line& l) {
  const auto magnifier = [](std::string_view t) { return t == controls::kMagnifierWindow; };
  return ControlAndText(l, K::FormKey, magnifier,
                        std::string("the window ") + controls::kMagnifierWindow);
}

Result ParseClick(const Line& l) {
  if (l.words.size() != 1 || !controls::IsButton(l.words[0]))
    return Fail("click wants a button FORM.CONTROL");
  return {Command(K::Click, l.words[0]), {}};
}

Result ParseState(const Line& l) {
  if (!l.words.empty()) return Fail("state takes nothing");
  return {Command(K::State), {}};
}

Result ParseShot(const Line& l) {
  if (!l.rest) return Fail("shot wants TARGET FILE");
  // FILE is everything after the target's blank, taken without escapes: "my shot.png" needs no
  // quoting.
  const auto [target, file] = SplitWord(*l.rest);
  if (!controls::IsPicture(target) && !controls::IsWindow(target))
    return Fail("shot wants a picture or a window");
  if (!file || file->empty()) return Fail("shot wants a FILE");
  ScriptCommand c = Command(K::Shot, target);
  c.text.assign(*file);
  return {c, {}};
}

Result ParseResize(const Line& l) {
  const std::string why =
      "resize wants W H with W and H from 1 to " + std::to_string(kMaxScreenSide);
  if (l.words.size() != 2) return Fail(why);
  const std::optional<int> w = Whole(l.words[0]), h = Whole(l.words[1]);
  // A word that is no number fails here like one out of range, so both get the same message.
  const auto side = [](std::optional<int> v) { return v && *v >= 1 && *v <= kMaxScreenSide; };
  if (!side(w) || !side(h)) return Fail(why);
  ScriptCommand c = Command(K::Resize);
  c.x = *w;
  c.y = *h;
  return {c, {}};
}

Result ParseTab(const Line& l) {
  std::string why = std::string("tab wants ") + controls::kFixtureWindow + " and one of";
  for (const char* name : kFixtureTabNames) why.append(" ").append(name);
  if (l.words.size() != 2 || l.words[0] != controls::kFixtureWindow) return Fail(why);
  for (const char* name : kFixtureTabNames)
    if (l.words[1] == name) {
      ScriptCommand c = Command(K::Tab, l.words[0]);
      c.text = name;
      return {c, {}};
    }
  return Fail(why);
}

Result ParsePick(const Line& l) {
  if (!l.words.empty() && l.words[0] == "find") {
    // A missing or surplus word counts as no number, so "pick find" and "pick find 2 3" are
    // refused by the same test.
    const std::optional<int> n = l.words.size() == 2 ? Whole(l.words[1]) : std::nullopt;
    if (!n || *n < 1) return Fail("pick find wants an item number N from 1");
    ScriptCommand c = Command(K::PickFind);
    c.x = *n;
    return {c, {}};
  }
  const std::optional<int> n = l.words.size() == 1 ? Whole(l.words[0]) : std::nullopt;
  if (!n || *n < 1) return Fail("pick wants a row number N from 1");
  ScriptCommand c = Command(K::Pick);
  c.x = *n;
  return {c, {}};
}

Result ParseExport(const Line& l) {
  if (!l.rest)
    return Fail("export wants nails, uncovered, nets, parts, notes or changes and a PATH");
  const auto [what, path] = SplitWord(*l.rest);
  if (what != "nails" && what != "uncovered" && what != "nets" && what != "parts" &&
      what != "notes" && what != "changes")
    return Fail("export wants nails, uncovered, nets, parts, notes or changes");
  if (!path || path->empty()) return Fail("export wants a PATH");
  ScriptCommand c = Command(K::Export, what);
  c.text.assign(*path);
  return {c, {}};
}

// A command of one PATH (or DIR), taken raw.
Result WithPath(const Line& l, K kind, const char* wants) {
  if (!l.rest || l.rest->empty()) return Fail(std::string(l.word) + " wants " + wants);
  ScriptCommand c = Command(kind);
  c.text.assign(*l.rest);
  return {c, {}};
}

Result ParseSaveAs(const Line& l) {
  return WithPath(l, K::SaveAs, "a DIR");
}

Result ParseNails(const Line& l) {
  return WithPath(l, K::Nails, "a PATH");
}

Result ParseCompare(const Line& l) {
  return WithPath(l, K::Compare, "a PATH");
}

Result ParseSort(const Line& l) {
  const char* why = "sort wants a COLUMN as an export's header names it, then asc or desc";
  if (l.words.empty() || l.words.size() > 2 || !IsFixtureColumn(l.words[0])) return Fail(why);
  // A column alone sorts ascending; `on` below is true for descending.
  const std::string_view order = l.words.size() == 2 ? l.words[1] : "asc";
  if (order != "asc" && order != "desc") return Fail(why);
  ScriptCommand c = Command(K::Sort, l.words[0]);
  c.on = order == "desc";
  return {c, {}};
}

// PATH [top|bottom|both] [true|fit]: the words are taken from the end, so that the PATH is the
// rest, blanks and all.
Result ParsePdf(const Line& l) {
  std::string_view path = l.rest.value_or("");
  // The last word, taken off `path`, if it is one of `words`.
  const auto last = [&path](std::initializer_list<std::string_view> words) {
    const std::size_t blank = path.rfind(' ');
    // A lone word is never taken off, so "pdf top" has the PATH top.
    if (blank == std::string_view::npos) return std::string_view();
    const std::string_view word = path.substr(blank + 1);
    for (std::string_view w : words)
      if (word == w) {
        path = path.substr(0, blank);
        return word;
      }
    return std::string_view();
  };
  // The scale is looked for first because it stands last: "my board.pdf top fit" loses "fit", then
  // "top", and leaves "my board.pdf". In "a.pdf fit top" no scale is found, and the PATH is "a.pdf
  // fit".
  const std::string_view scale = last({"true", "fit"});
  const std::string_view sides = last({"top", "bottom", "both"});
  if (path.empty()) return Fail("pdf wants a PATH, then top, bottom or both, then true or fit");
  ScriptCommand c = Command(K::Pdf, sides.empty() ? "both" : sides);
  c.text.assign(path);
  c.on = scale == "fit";
  return {c, {}};
}

// `find mode M` where the first word is "mode", else `find TEXT` (empty: the box emptied).
Result ParseFind(const Line& l) {
  // `words` skips surplus blanks but SplitWord does not, so both must see "mode": with two blanks
  // after find, " mode x" is a text to look for. The text "mode" itself can be written with an
  // escape, as \x6dode.
  if (!l.words.empty() && l.words[0] == "mode" && l.rest && SplitWord(*l.rest).first == "mode") {
    for (std::size_t m = 0; m < std::size(kFindModeNames); ++m)
      if (l.words.size() == 2 && l.words[1] == kFindModeNames[m]) {
        ScriptCommand c = Command(K::FindMode, l.words[1]);
        return {c, {}};
      }
    return Fail("find mode wants substring, prefix or whole");
  }
  return WithText(l, Command(K::Find), l.rest);
}

// WHAT NAME TEXT: NAME a word (escapes taken), TEXT the rest, one line; empty removes the note.
Result ParseNote(const Line& l) {
  const char* why = "note wants nail, pin, part or net, a NAME and a TEXT";
  if (!l.rest) return Fail(why);
  const auto [what, rest] = SplitWord(*l.rest);
  if (!FindKindNamed(what) || !rest) return Fail(why);
  // Without a blank after NAME, `text` is none and becomes the empty text that removes the note.
  const auto [name, text] = SplitWord(*rest);
  // A blank inside NAME is written as \s, since NAME ends at the first real one: "part R\s1 check"
  // gives the name "R 1" and the text "check".
  const std::optional<std::string> n = Unescape(name);
  if (!n) return Fail("bad escape in the NAME of note");
  if (n->empty()) return Fail(why);
  ScriptCommand c = Command(K::Note, what);
  c.name = *n;
  Result r = WithText(l, std::move(c), text);
  // Tested after the escapes are taken, so that \r or \x0a cannot bring in a line break either.
  if (r.first && r.first->text.find_first_of("\r\n") != std::string::npos)
    return Fail("note wants one line of TEXT");
  return r;
}

Result ParseTrace(const Line& l) {
  if (l.words.size() != 1 || (l.words[0] != "on" && l.words[0] != "off"))
    return Fail("trace wants on or off");
  ScriptCommand c = Command(K::Trace);
  c.on = l.words[0] == "on";
  return {c, {}};
}

// A command is added by a parser of this signature and a row here; words are compared exactly,
// case included.
constexpr struct {
  std::string_view word;
  Result (*parse)(const Line&);
} kCommands[] = {{"open", ParseOpen},         {"menu", ParseMenu},     {"key", ParseKey},
                 {"echo", ParseEcho},         {"press", ParsePress},   {"move", ParseMove},
                 {"dblclick", ParseDblClick}, {"wheel", ParseWheel},   {"drag", ParseDrag},
                 {"edit", ParseEdit},         {"type", ParseType},     {"formkey", ParseFormKey},
                 {"click", ParseClick},       {"state", ParseState},   {"shot", ParseShot},
                 {"trace", ParseTrace},       {"resize", ParseResize}, {"tab", ParseTab},
                 {"pick", ParsePick},         {"export", ParseExport}, {"sort", ParseSort},
                 {"pdf", ParsePdf},           {"find", ParseFind},     {"note", ParseNote},
                 {"compare", ParseCompare},   {"saveas", ParseSaveAs}, {"nails", ParseNails}};

Result ParseLine(std::string_view text) {
  // A line that begins with a blank has an empty first word and is refused as an unknown command;
  // leading blanks are not skipped.
  const auto [word, rest] = SplitWord(text);
  const Line line{word, rest, Words(rest)};
  for (const auto& command : kCommands)
    if (command.word == word) return command.parse(line);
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
    if (raw[i] == 'x') {
      // i is on the x here, so the second digit is at i + 2: for "\x4", i is 1 and the size 3, and
      // 3 >= 3 refuses it.
      if (i + 2 >= raw.size()) return std::nullopt;
      const int hi = HexDigit(raw[i + 1]), lo = HexDigit(raw[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(static_cast<char>(hi * 16 + lo));
      // Two steps only: the loop's own ++i moves past the second digit.
      i += 2;
      continue;
    }
    const char* const plain = std::strchr(kEscaped, raw[i]);
    // strchr also finds the NUL that ends kEscaped, so a NUL byte after the backslash is refused
    // separately.
    if (!plain || raw[i] == '\0') return std::nullopt;
    out.push_back(kUnescaped[plain - kEscaped]);
  }
  return out;
}

ScriptReader::ScriptReader(Source source) : source_(std::move(source)) {}

// The source holds its own shrinking view of the script, not a copy, so the script's bytes must
// outlive the reader. Once they are used up n is 0, which NextLine takes as the end.
ScriptReader::ScriptReader(std::string_view script)
    : source_([script](char* to, std::size_t size) mutable {
        const std::size_t n = std::min(size, script.size());
        std::memcpy(to, script.data(), n);
        script.remove_prefix(n);
        return n;
      }) {}

ScriptReader::Step ScriptReader::Refuse(std::string why) {
  // From here on Next gives neither a command nor a problem, so a refusal is told once.
  refused_ = true;
  return {std::nullopt, ScriptProblem{number_, "line " + std::to_string(number_) + ": " + why}};
}

ScriptReader::Step ScriptReader::Next() {
  while (!refused_) {
    std::optional<std::string_view> line = NextLine();
    if (!line) return {};
    // An overlong line may have come in part; refusing stops the reading, so its remainder is
    // never parsed as a line. A carriage return still counts here.
    if (line->size() > kMaxScriptLine) return Refuse("too long");
    // One carriage return goes, so that lines ending in CR LF read alike; before the blank test,
    // where a lone one would make an empty line a command.
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    if (IsBlankLine(*line) || line->front() == '#') continue;
    Result r = ParseLine(*line);
    if (!r.first) return Refuse(std::move(r.second));
    r.first->line = number_;
    return {std::move(r.first), std::nullopt};
  }
  return {};
}

// The next line without its line feed, valid until the next call; nothing at the end. A line
// found longer than the bound is given as it stands, without the bytes after it being read.
std::optional<std::string_view> ScriptReader::NextLine() {
  constexpr std::size_t kBlock = 65536;
  for (;;) {
    // Empty lines are counted in a run, many at a time: scripts padded with them stay cheap.
    static constexpr auto kFeeds = [] {
      std::array<char, 32> feeds{};
      feeds.fill('\n');
      return feeds;
    }();
    const char* const data = buffer_.data();
    // start_ is where the next line begins; from there to scanned_ no line feed has been found.
    std::size_t at = start_;
    while (buffer_.size() - at >= kFeeds.size() &&
           std::memcmp(data + at, kFeeds.data(), kFeeds.size()) == 0)
      at += kFeeds.size();
    while (at < buffer_.size() && data[at] == '\n') ++at;
    if (at > start_) {
      number_ += std::int64_t(at - start_);
      start_ = at;
      scanned_ = std::max(scanned_, at);
    }
    // The search resumes at scanned_, so a line that arrives over several blocks is not searched
    // from its start each time.
    const void* const feed = std::memchr(data + scanned_, '\n', buffer_.size() - scanned_);
    // A line ends at its feed, at the end of the source, or once it exceeds the bound; the last of
    // a script may lack its feed.
    if (feed || ended_ || buffer_.size() - start_ > kMaxScriptLine) {
      const std::size_t end =
          feed ? std::size_t(static_cast<const char*>(feed) - data) : buffer_.size();
      if (!feed && end == start_) return std::nullopt;  // ended after a whole line
      ++number_;
      const std::string_view line(data + start_, end - start_);
      start_ = scanned_ = feed ? end + 1 : end;
      return line;
    }
    scanned_ = buffer_.size();
    // What is left of the buffer moves to its front before more is read: it stays within one
    // line's bound and a block.
    buffer_.erase(0, start_);
    // scanned_ is an offset into the buffer and must shift with the bytes removed.
    scanned_ -= start_;
    start_ = 0;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kBlock);
    const std::size_t got = source_(buffer_.data() + had, kBlock);
    buffer_.resize(had + got);
    // Only a read of nothing is the end, not a short one; the loop then runs once more to hand out
    // what is left.
    ended_ = got == 0;
  }
}

ParsedScript ParseScript(std::string_view script) {
  ParsedScript parsed;
  ScriptReader reader(script);
  for (;;) {
    ScriptReader::Step step = reader.Next();
    // A problem comes without a command, so the next test returns, with the commands before the
    // refused line kept.
    if (step.problem) parsed.problem = std::move(step.problem);
    if (!step.command) return parsed;
    parsed.commands.push_back(std::move(*step.command));
  }
}

}  // namespace zelmora
