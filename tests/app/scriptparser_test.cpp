/*
 * Checks that script text becomes the right commands, line by line, and that wrong lines are
 * refused with an exact message. Most of the cases go through one path: Parsed hands a single line
 * to ParseScript, and Describe turns the resulting command into text, so a command and a refusal
 * can both be compared as plain strings. The remaining tests look at what one line cannot show:
 * line numbers across several lines, stopping at the first bad line, and ScriptReader, which pulls
 * its input through a callback and gives one step per call of Next. Those callbacks hold
 * references to counters in the test body, which show how much had been read when a command came
 * out.
 */
#include "app/scriptparser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zelmora {
namespace {

// A command as one line of text: its kind and the fields that kind uses.
std::string Describe(const ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  // The position starts with its own space so that it can be appended straight to a command word:
  // x 10 and y 20 after "press left" give "press left 10 20". It is built for each kind, though
  // only those with a position use it.
  std::string at = " ";
  at += std::to_string(c.x);
  at += ' ';
  at += std::to_string(c.y);
  // The quotes make spaces at either end of the text visible, so "key  two" shows as key " two".
  // Nothing inside is escaped again: a carriage return or a byte such as 0xff stands in the result
  // as itself, and the expected strings must hold it raw.
  const std::string text = " \"" + c.text + "\"";
  switch (c.kind) {
    case K::Open:
      // A cancelled open carries no path worth showing, so it gets wording of its own and cannot
      // be mistaken for an open with an empty path, which would show as open "".
      return c.cancel ? "open, cancelled" : "open" + text;
    case K::Menu:
      return "menu " + c.target;
    case K::Key:
      return "key" + text;
    case K::Press: {
      // The button's numeric value is the index here, so the order of these names must follow the
      // values of the button enumeration, and a further button needs a further name, or the lookup
      // runs past the array.
      const char* names[] = {"left", "right", "middle"};
      return std::string("press ") + names[static_cast<int>(c.button)] + at;
    }
    case K::Move:
      return "move" + at;
    case K::DblClick:
      return "dblclick" + at;
    case K::Wheel:
      // The notches are signed and printed with their sign only when negative, so a wheel turned
      // the other way reads "wheel -5 7 -2".
      return "wheel" + at + " " + std::to_string(c.notches);
    case K::Drag:
      return "drag" + at + " to " + std::to_string(c.x2) + " " + std::to_string(c.y2);
    case K::Edit:
      return "edit " + c.target + text;
    case K::Type:
      return "type " + c.target + text;
    case K::Click:
      return "click " + c.target;
    case K::FormKey:
      return "formkey " + c.target + text;
    case K::State:
      return "state";
    case K::Shot:
      return "shot " + c.target + text;
    case K::Trace:
      // The flag `on` serves several kinds: on or off for trace here, descending or ascending for
      // sort, and fit or true for pdf. Each case therefore has to spell out its own pair of words.
      return c.on ? "trace on" : "trace off";
    case K::Echo:
      return "echo" + text;
    case K::Resize:
      return "resize" + at;
    case K::Tab:
      return "tab " + c.target + text;
    case K::Find:
      return "find" + text;
    case K::FindMode:
      return "find mode " + c.target;
    case K::PickFind:
      // The item number travels in x, as the row number of a plain pick does. Only the kind tells
      // the two apart, so the words "pick find" must stay different from "pick".
      return "pick find " + std::to_string(c.x);
    case K::Note:
      // A note uses three fields: what it is attached to in target, the name of that thing, and
      // the text. The name is quoted as well because an escape can put a space into it, as in "A
      // B".
      return "note " + c.target + " \"" + c.name + "\"" + text;
    case K::Pick:
      return "pick " + std::to_string(c.x);
    case K::Export:
      return "export " + c.target + text;
    case K::Compare:
      return "compare" + text;
    case K::Sort:
      return "sort " + c.target + (c.on ? " desc" : " asc");
    case K::Pdf:
      // The side is in target, the scaling in `on` and the path in text. Defaults show up here
      // too: "pdf map.pdf" reads as pdf both true "map.pdf".
      return "pdf " + c.target + (c.on ? " fit" : " true") + text;
    case K::SaveAs:
      return "saveas" + text;
    case K::Nails:
      return "nails" + text;
  }
  // Reached only by a kind without a case above. The question mark matches no expected string, so
  // a newly added command fails its row until it is described here.
  return "?";
}

// The command a one-line script gives, or its problem.
std::string Parsed(const std::string& line) {
  const ParsedScript p = ParseScript(line);
  // A problem is looked at before the commands, so a refused line yields its message even if
  // something had been parsed as well.
  if (p.problem) return p.problem->message;
  // The count stands in for a description when there is not exactly one command, which also keeps
  // the index below in range. A comment line, for example, would give "0 commands".
  if (p.commands.size() != 1) return std::to_string(p.commands.size()) + " commands";
  return Describe(p.commands[0]);
}

// The rows fix where spaces and escapes count. One space ends the command word and any further one
// belongs to a free text, while words and numbers may be separated by several. Texts such as those
// of key, echo and find decode escapes, whereas the paths of open and saveas stay raw: \x41 is the
// letter A after key but four characters after saveas. For pdf the options are recognised at the
// end of the line and only in the order side, then scaling, so "map.pdf fit top" has the path
// "map.pdf fit".
TEST(ScriptParser, EachLineGivesItsCommandOrItsProblem) {
  const struct {
    const char* line;
    // Holds either the description of the command or the full message of the refusal, since Parsed
    // returns both as one string. Changing the wording of a message means changing its rows here.
    const char* gives;
  } cases[] = {
      {"open /boards/a b.brd", R"(open "/boards/a b.brd")"},
      {R"(open C:\x\s.brd)", R"(open "C:\x\s.brd")"},  // a path is taken raw
      {"open", "open, cancelled"},
      {"open ", "open, cancelled"},
      {"menu Nail", "menu Nail"},
      {"menu  About1  ", "menu About1"},
      {"menu open1",
       "line 1: menu wants one of close1 exit1 Nail Comp parts Nets Content1 About1 whole1 side1 "
       "fixture1 zoomfound1 endcompare1 closenails1"},
      {"menu Nail Comp",
       "line 1: menu wants one of close1 exit1 Nail Comp parts Nets Content1 About1 whole1 side1 "
       "fixture1 zoomfound1 endcompare1 closenails1"},
      {"menu zoomfound1", "menu zoomfound1"},
      {"menu endcompare1", "menu endcompare1"},
      {"menu closenails1", "menu closenails1"},
      {"key 4+/", R"(key "4+/")"},
      {R"(key a\sb\r\t\\\x41\xff)", "key \"a b\r\t\\A\xff\""},
      {"key  two", R"(key " two")"},
      {R"(key \q)", "line 1: bad escape in the text of key"},
      {R"(key \x4)", "line 1: bad escape in the text of key"},
      {R"(key \x4g)", "line 1: bad escape in the text of key"},
      {"key \\", "line 1: bad escape in the text of key"},
      {"echo", R"(echo "")"},
      {R"(echo done\s)", R"(echo "done ")"},
      {"press left 10 20", "press left 10 20"},
      {"press right -3 0", "press right -3 0"},
      {"press middle  7  8 ", "press middle 7 8"},
      {"press up 1 2", "line 1: press wants the button left, right or middle"},
      {"press left 1", "line 1: press wants BUTTON X Y"},
      {"press left 1 2.5", "line 1: press wants two whole numbers X Y"},
      {"move 3 4", "move 3 4"},
      {"move 3", "line 1: move wants X Y"},
      {"dblclick 5 6", "dblclick 5 6"},
      {"dblclick a 6", "line 1: dblclick wants two whole numbers X Y"},
      {"menu whole1", "menu whole1"},
      {"menu side1", "menu side1"},
      {"wheel 0 489 3", "wheel 0 489 3"},
      {"wheel  -5 7  -2 ", "wheel -5 7 -2"},
      {"wheel 1 2", "line 1: wheel wants X Y N"},
      {"wheel 1 2 3 4", "line 1: wheel wants X Y N"},
      {"wheel 1 2 +3", "line 1: wheel wants three whole numbers X Y N"},
      {"wheel 1 2 99999999999", "line 1: wheel wants three whole numbers X Y N"},
      {"wheel x 2 3", "line 1: wheel wants three whole numbers X Y N"},
      {"drag 1 2 30 -4", "drag 1 2 to 30 -4"},
      {"drag 1 2 3", "line 1: drag wants X1 Y1 X2 Y2"},
      {"drag 1 2 3 4.0", "line 1: drag wants four whole numbers X1 Y1 X2 Y2"},
      {"drag 1 b 3 4", "line 1: drag wants four whole numbers X1 Y1 X2 Y2"},
      {"edit Frm_Nail.Edit2 12", R"(edit Frm_Nail.Edit2 "12")"},
      {"edit Frm_Nail.Edit2", R"(edit Frm_Nail.Edit2 "")"},
      {R"(edit Frm_Parts.Edit3  U\x31)", R"(edit Frm_Parts.Edit3 " U1")"},
      {"edit Frm_Nail.Edit4 1", "line 1: edit wants an edit box FORM.CONTROL"},
      {"edit frm_nail.Edit1 1", "line 1: edit wants an edit box FORM.CONTROL"},
      {"edit", "line 1: edit wants a control"},
      {R"(edit Frm_Comp.Edit1 \z)", "line 1: bad escape in the text of edit"},
      {R"(type frm_Net.Edit1 GND\r)", "type frm_Net.Edit1 \"GND\r\""},
      {"type Frm_Nail.ok 1", "line 1: type wants an edit box FORM.CONTROL"},
      {"formkey Form8 aw", R"(formkey Form8 "aw")"},
      {"formkey Frm_Nail a", "line 1: formkey wants the window Form8"},
      {"formkey", "line 1: formkey wants a control"},
      {"click Frm_About.Button1", "click Frm_About.Button1"},
      {"click frm_Net.Button2", "click frm_Net.Button2"},
      {"click Frm_About.ok", "line 1: click wants a button FORM.CONTROL"},
      {"click", "line 1: click wants a button FORM.CONTROL"},
      {"state", "state"},
      {"state ", "state"},
      {"state now", "line 1: state takes nothing"},
      {"shot Image1 out.png", R"(shot Image1 "out.png")"},
      {"shot Frm_Fixture f.png", R"(shot Frm_Fixture "f.png")"},
      {"menu fixture1", "menu fixture1"},
      {"edit Frm_Fixture.Filter gnd", R"(edit Frm_Fixture.Filter "gnd")"},
      {"tab Frm_Fixture uncovered", R"(tab Frm_Fixture "uncovered")"},
      {"tab Frm_Fixture notes", R"(tab Frm_Fixture "notes")"},
      {"tab Frm_Fixture Nails",
       "line 1: tab wants Frm_Fixture and one of nails uncovered nets parts notes changes"},
      {"tab Frm_Nail nails",
       "line 1: tab wants Frm_Fixture and one of nails uncovered nets parts notes changes"},
      {"pick 3", "pick 3"},
      {"pick 0", "line 1: pick wants a row number N from 1"},
      {"pick 1 2", "line 1: pick wants a row number N from 1"},
      {"pick find 2", "pick find 2"},
      {"pick find 0", "line 1: pick find wants an item number N from 1"},
      {"pick find", "line 1: pick find wants an item number N from 1"},
      {"pick find 1 2", "line 1: pick find wants an item number N from 1"},
      {"export nails out dir/n.csv", R"(export nails "out dir/n.csv")"},
      {"export uncovered u.csv", R"(export uncovered "u.csv")"},
      {"export nets n.csv", R"(export nets "n.csv")"},
      {"export parts p.csv", R"(export parts "p.csv")"},
      {"export pads p.csv", "line 1: export wants nails, uncovered, nets, parts, notes or changes"},
      {"export nails", "line 1: export wants a PATH"},
      {"export", "line 1: export wants nails, uncovered, nets, parts, notes or changes and a PATH"},
      {"saveas out dir/", R"(saveas "out dir/")"},
      {"saveas \\x41", R"(saveas "\x41")"},
      {"saveas", "line 1: saveas wants a DIR"},
      {"saveas ", "line 1: saveas wants a DIR"},
      {"nails my nails.csv", R"(nails "my nails.csv")"},
      {"nails", "line 1: nails wants a PATH"},
      {"export notes notes.csv", R"(export notes "notes.csv")"},
      {"export changes c.csv", R"(export changes "c.csv")"},
      {"export nails", "line 1: export wants a PATH"},
      {"compare old dir/rev A.brd", R"(compare "old dir/rev A.brd")"},
      {"compare", "line 1: compare wants a PATH"},
      {"compare ", "line 1: compare wants a PATH"},
      {"edit Frm_Fixture.Tolerance 0.01", R"(edit Frm_Fixture.Tolerance "0.01")"},
      {"sort old_x desc", "sort old_x desc"},
      // The rest of the line is the text, raw but for the escapes; the first word "mode" sets
      // the mode.
      {"find U1.5", R"(find "U1.5")"},
      {R"(find  gnd\s)", R"(find " gnd ")"},
      {"find", R"(find "")"},
      {"find ", R"(find "")"},
      {"find mode prefix", "find mode prefix"},
      {"find mode  whole ", "find mode whole"},
      {"find mode", "line 1: find mode wants substring, prefix or whole"},
      {"find mode fuzzy", "line 1: find mode wants substring, prefix or whole"},
      {R"(find mode\sprefix)", R"(find "mode prefix")"},
      {"find modes", R"(find "modes")"},
      {R"(find \q)", "line 1: bad escape in the text of find"},
      {"note pin U1.5 check the solder", R"(note pin "U1.5" "check the solder")"},
      {R"(note net A\sB caf\xe9)", "note net \"A B\" \"caf\xe9\""},
      {"note nail 12", R"(note nail "12" "")"},
      {"note nail 12 ", R"(note nail "12" "")"},
      {R"(note part U1 a\rb)", "line 1: note wants one line of TEXT"},
      {R"(note part U1 a\x0ab)", "line 1: note wants one line of TEXT"},
      {"note board U1 x", "line 1: note wants nail, pin, part or net, a NAME and a TEXT"},
      {"note pin", "line 1: note wants nail, pin, part or net, a NAME and a TEXT"},
      {"note pin  x", "line 1: note wants nail, pin, part or net, a NAME and a TEXT"},
      {R"(note pin U\q x)", "line 1: bad escape in the NAME of note"},
      {"sort nail", "sort nail asc"},
      {"sort net_pins desc", "sort net_pins desc"},
      {"sort bottom_pins asc", "sort bottom_pins asc"},
      {"sort pins  desc", "sort pins desc"},
      {"sort Nail", "line 1: sort wants a COLUMN as an export's header names it, then asc or desc"},
      {"sort net down",
       "line 1: sort wants a COLUMN as an export's header names it, then asc or desc"},
      {"sort net asc 2",
       "line 1: sort wants a COLUMN as an export's header names it, then asc or desc"},
      {"sort", "line 1: sort wants a COLUMN as an export's header names it, then asc or desc"},
      {"pdf map.pdf", R"(pdf both true "map.pdf")"},
      {"pdf map.pdf bottom", R"(pdf bottom true "map.pdf")"},
      {"pdf map.pdf fit", R"(pdf both fit "map.pdf")"},
      {"pdf out dir/map.pdf top fit", R"(pdf top fit "out dir/map.pdf")"},
      {"pdf map.pdf both true", R"(pdf both true "map.pdf")"},
      // The words in the other order, or twice: the first of them belongs to the PATH.
      {"pdf map.pdf fit top", R"(pdf top true "map.pdf fit")"},
      {"pdf map.pdf top top", R"(pdf top true "map.pdf top")"},
      {"pdf both", R"(pdf both true "both")"},
      {"pdf  fit", "line 1: pdf wants a PATH, then top, bottom or both, then true or fit"},
      {"pdf", "line 1: pdf wants a PATH, then top, bottom or both, then true or fit"},
      {"shot Form8.Image2 a b.png", R"(shot Form8.Image2 "a b.png")"},
      {"shot Frm_Main main.png", R"(shot Frm_Main "main.png")"},
      {"shot Form8 m.png", R"(shot Form8 "m.png")"},
      {"shot Label1 x.png", "line 1: shot wants a picture or a window"},
      {"shot Image1", "line 1: shot wants a FILE"},
      {"shot Image1 ", "line 1: shot wants a FILE"},
      {"shot", "line 1: shot wants TARGET FILE"},
      {"trace on", "trace on"},
      {"trace off", "trace off"},
      {"trace", "line 1: trace wants on or off"},
      {"trace on off", "line 1: trace wants on or off"},
      {"resize 1000 700", "resize 1000 700"},
      {"resize 1 16384", "resize 1 16384"},
      {"resize 0 700", "line 1: resize wants W H with W and H from 1 to 16384"},
      {"resize 1000 16385", "line 1: resize wants W H with W and H from 1 to 16384"},
      {"resize -5 700", "line 1: resize wants W H with W and H from 1 to 16384"},
      {"resize 1000", "line 1: resize wants W H with W and H from 1 to 16384"},
      {"resize 1000x700", "line 1: resize wants W H with W and H from 1 to 16384"},
      {"zoom 3", R"(line 1: unknown command "zoom")"},
      {"Echo hi", R"(line 1: unknown command "Echo")"},
      {" echo hi", R"(line 1: unknown command "")"},
  };
  // An expectation rather than an assertion, so one failing row does not hide those after it. The
  // script line is printed with the failure, as the rows have no names.
  for (const auto& c : cases) EXPECT_EQ(Parsed(c.line), c.gives) << c.line;
}

TEST(ScriptParser, LinesAreCountedAcrossSkippedOnes) {
  const ParsedScript p = ParseScript("# a comment\n\n \t\necho a\r\nstate\necho b");
  ASSERT_FALSE(p.problem);
  // This has to stop the test when it fails, because the lines below index the three commands.
  ASSERT_EQ(p.commands.size(), 3u);
  EXPECT_EQ(p.commands[0].line, 4);
  EXPECT_EQ(p.commands[0].text, "a") << "the carriage return before the line feed is dropped";
  EXPECT_EQ(p.commands[1].line, 5);
  EXPECT_EQ(p.commands[2].line, 6);
  EXPECT_EQ(p.commands[2].text, "b") << "the last line needs no line feed";
}

TEST(ScriptParser, TheFirstBadLineIsTheProblem) {
  const ParsedScript p = ParseScript("state\n#x\nbogus 1\nzoom\n");
  ASSERT_TRUE(p.problem);
  EXPECT_EQ(p.problem->line, 3);
  EXPECT_EQ(p.problem->message, R"(line 3: unknown command "bogus")");
}

// A script that arrives in pieces, as a pipe gives it: each command comes out once its line is
// in, before anything after it has been asked for.
TEST(ScriptReader, EachCommandComesOnceItsLineIsIn) {
  // The cuts fall inside words, and the third piece both completes one line and begins the next.
  // The reader must therefore keep an unfinished line between two reads. The last line has no line
  // feed and is completed by the end of the input.
  const std::vector<std::string> pieces = {"ech", "o a\n", "state\nec", "ho b\r\n", "echo c"};
  std::size_t given = 0;
  ScriptReader reader([&](char* to, std::size_t size) -> std::size_t {
    // Zero bytes means the end of the input. The counter is left alone then, so the last echo
    // still counts five pieces although the reader may have to ask once more to learn that its
    // line is over.
    if (given == pieces.size()) return 0;
    const std::string& piece = pieces[given++];
    // The copy below relies on the piece fitting into the reader's buffer, and a failed
    // expectation does not prevent it, so the pieces have to stay short.
    EXPECT_LE(piece.size(), size);
    std::memcpy(to, piece.data(), piece.size());
    return piece.size();
  });
  const struct {
    const char* gives;
    // How many pieces may have been handed out when the command appears. "echo a" is complete
    // after two; a reader that fetched ahead would show a higher number and fail.
    std::size_t piecesNeeded;
  } expected[] = {{R"(echo "a")", 2}, {"state", 3}, {R"(echo "b")", 4}, {R"(echo "c")", 5}};
  for (const auto& e : expected) {
    const ScriptReader::Step step = reader.Next();
    ASSERT_TRUE(step.command) << e.gives;
    EXPECT_EQ(Describe(*step.command), e.gives);
    EXPECT_EQ(given, e.piecesNeeded) << e.gives;
  }
  const ScriptReader::Step end = reader.Next();
  // A step with neither a command nor a problem is how the reader reports the end of the script.
  EXPECT_FALSE(end.command || end.problem);
}

// Past 2^31 lines the numbers go on, in commands and in refusals.
TEST(ScriptReader, LineNumbersGoPastTheRangeOfInt) {
  // The shift is done in 64 bits because 2^31 does not fit a 32-bit int. That makes 2147483648
  // empty lines before the first command.
  constexpr std::int64_t kEmpty = std::int64_t(1) << 31;
  std::int64_t left = kEmpty;
  std::string_view tail = "echo x\nbogus\n";
  ScriptReader reader([&](char* to, std::size_t size) -> std::size_t {
    if (left > 0) {
      // The smaller of the two is taken in 64 bits, before narrowing, so the remaining count is
      // not cut off where size_t is smaller. The result never exceeds the buffer.
      const std::size_t n = std::size_t(std::min<std::int64_t>(left, std::int64_t(size)));
      // Each byte is a line feed and so a whole empty line. Filling the reader's buffer in place
      // avoids ever holding the two gigabytes of script in memory.
      std::memset(to, '\n', n);
      left -= std::int64_t(n);
      return n;
    }
    // The tail is handed out in as many parts as the buffer requires. Once it is used up, this
    // returns zero, which ends the script.
    const std::size_t n = std::min(size, tail.size());
    std::memcpy(to, tail.data(), n);
    tail.remove_prefix(n);
    return n;
  });
  const ScriptReader::Step echo = reader.Next();
  ASSERT_TRUE(echo.command);
  // The echo follows the empty lines directly, so its number is 2147483649, already beyond a
  // 32-bit int. The refusal after it is one higher.
  EXPECT_EQ(echo.command->line, kEmpty + 1);
  const ScriptReader::Step bogus = reader.Next();
  ASSERT_TRUE(bogus.problem);
  EXPECT_EQ(bogus.problem->line, kEmpty + 2);
  EXPECT_EQ(bogus.problem->message, R"(line 2147483650: unknown command "bogus")");
}

// A line has a bound, and a script that never ends a line (a device of zeros) is refused at it,
// having been read no further than the bound.
TEST(ScriptReader, ALineLongerThanTheBoundIsRefused) {
  // "echo " takes 5 characters, so with the filling the line is exactly kMaxScriptLine long. The
  // line feed added below does not count towards the bound.
  const std::string atBound = "echo " + std::string(kMaxScriptLine - 5, 'a');
  const ParsedScript fits = ParseScript(atBound + "\n");
  ASSERT_FALSE(fits.problem);
  EXPECT_EQ(fits.commands.at(0).text.size(), kMaxScriptLine - 5);

  const ParsedScript over = ParseScript("state\n" + atBound + "a\nstate\n");
  ASSERT_TRUE(over.problem);
  EXPECT_EQ(over.problem->message, "line 2: too long");
  EXPECT_EQ(over.commands.size(), 1u);

  std::size_t read = 0;
  // This source fills the whole buffer each time and never reports an end, so Next returns only if
  // the reader itself gives up on the line.
  ScriptReader zeros([&](char* to, std::size_t size) {
    std::memset(to, 0, size);
    read += size;
    return size;
  });
  const ScriptReader::Step step = zeros.Next();
  ASSERT_TRUE(step.problem);
  EXPECT_EQ(step.problem->message, "line 1: too long");
  // The limit is twice the bound because the reader takes its input in blocks and may have gone
  // somewhat past the bound when it notices.
  EXPECT_LE(read, 2 * kMaxScriptLine);
  const std::size_t atRefusal = read;
  // After a refusal the reader answers as it does at the end of a script. The byte count is
  // compared as well, since an empty step alone would not show that the source was left untouched.
  const ScriptReader::Step after = zeros.Next();
  EXPECT_FALSE(after.command || after.problem);
  EXPECT_EQ(read, atRefusal) << "nothing is read after a refusal";
}

}  // namespace
}  // namespace zelmora
