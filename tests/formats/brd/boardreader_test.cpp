#include "formats/brd/boardreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "board/boarderror.h"
#include "board/compare.h"
#include "board/decimal.h"
#include "board/linefeeds.h"

namespace zelmora {
namespace {

std::vector<std::string> AllLines(std::string_view bytes) {
  BoardReader r(bytes);
  std::vector<std::string> out;
  while (!r.AtEnd()) out.emplace_back(r.ReadLine());
  return out;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

class LineEnds : public testing::TestWithParam<LineCase> {};

TEST_P(LineEnds, ReadAsTheFormatSays) {
  const LineCase& c = GetParam();
  EXPECT_EQ(AllLines(c.bytes), c.lines);
  // The kept bytes, normalised, read the same lines.
  std::string kept = c.bytes;
  NormaliseBoardBytes(kept);
  EXPECT_EQ(AllLines(kept), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Reader, LineEnds,
    testing::Values(LineCase{"lf", "a\nb\n", {"a", "b"}},
                    LineCase{"crlf", "a\r\nb\r\n", {"a", "b"}},
                    LineCase{"no_final_end", "a\nb", {"a", "b"}},
                    LineCase{"lone_cr_dropped", "a\rb\nc\r", {"ab", "c"}},
                    LineCase{"cr_runs", "a\r\r\nb\r\r", {"a", "b"}},
                    LineCase{"empty_lines", "\n\r\n\n", {"", "", ""}},
                    LineCase{"ctrl_z_ends_file",
                             "a\nb\x1a"
                             "c\nd\n",
                             {"a", "b"}},
                    LineCase{"ctrl_z_first",
                             std::string("\x1a"
                                         "abc"),
                             {}},
                    LineCase{"blanks_kept", " a \t\n", {" a \t"}},
                    LineCase{"nul_is_a_byte", std::string("a\0b\n", 4), {std::string("a\0b", 3)}}),
    [](const auto& info) { return info.param.name; });

TEST(Reader, EndOfFileReadsEmptyLinesAndZeros) {
  BoardReader r("x");
  EXPECT_EQ(r.ReadLine(), "x");
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(r.ReadLine(), "");
  EXPECT_EQ(r.ReadNumber(), 0.0);
  double x = 7, y = 7;
  EXPECT_FALSE(r.ReadPoint(x, y));
  EXPECT_EQ(x, 7.0);
  r.SkipRestOfLine();
  EXPECT_FALSE(r.SkipToMarker(markers::kOutlineEnd));
}

TEST(Reader, LinesStayValidAcrossARecord) {
  // Lone CRs force copies; a record's four lines must still all be readable together.
  BoardReader r(" U1.1\r\n1 2\nGN\rD\nX\rY\n");
  const std::string_view name = r.ReadLine();
  r.ReadNumber();
  r.ReadNumber();
  r.SkipRestOfLine();
  const std::string_view net = r.ReadLine();
  const std::string_view fourth = r.ReadLine();
  EXPECT_EQ(name, " U1.1");
  EXPECT_EQ(net, "GND");
  EXPECT_EQ(fourth, "XY");
}

TEST(Reader, LinesWithLoneCRsStayValidWhileTheReaderLives) {
  std::string bytes;
  for (int i = 0; i < 40; ++i) bytes += "line\r" + std::to_string(i) + "\n";
  BoardReader r(bytes);
  std::vector<std::string_view> lines;
  while (!r.AtEnd()) lines.push_back(r.ReadLine());
  BoardReader moved = std::move(r);
  ASSERT_EQ(lines.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(lines[i], "line" + std::to_string(i));
}

struct NumberCase {
  std::string token;
  double value;
};
void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << c.token;
}

class Numbers : public testing::TestWithParam<NumberCase> {};

TEST_P(Numbers, Convert) {
  double v = -999;
  ASSERT_TRUE(ParseDecimal(GetParam().token, v)) << GetParam().token;
  EXPECT_EQ(v, GetParam().value) << GetParam().token;
  // Read from a file, ended by a blank or by the end of the file, and with bytes enough after
  // it to be read a word at a time.
  for (const std::string& bytes : {GetParam().token + " 9", GetParam().token,
                                   GetParam().token + " 9" + std::string(16, ' ')}) {
    BoardReader r(bytes);
    const double read = r.ReadNumber();
    EXPECT_EQ(read, GetParam().value) << bytes;
    EXPECT_EQ(std::signbit(read), std::signbit(GetParam().value)) << bytes;
    EXPECT_EQ(r.ReadNumber(), bytes.size() > GetParam().token.size() ? 9.0 : 0.0) << bytes;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reader, Numbers,
    testing::Values(NumberCase{"0", 0}, NumberCase{"12", 12}, NumberCase{"-2.5", -2.5},
                    NumberCase{"+3", 3}, NumberCase{"5.", 5}, NumberCase{".5", 0.5},
                    NumberCase{"-.5", -0.5}, NumberCase{"1e3", 1000}, NumberCase{"1E+3", 1000},
                    NumberCase{"2.5e-1", 0.25}, NumberCase{"007", 7}, NumberCase{"1e-400", 0},
                    NumberCase{"-1e-400", -0.0}, NumberCase{"-0", -0.0},
                    NumberCase{"123456789012345", 123456789012345.0},
                    NumberCase{"1234567890123456", 1234567890123456.0},
                    NumberCase{"0.000000000000001", 1e-15},
                    NumberCase{"1.7976931348623157e308", 1.7976931348623157e308}));

class BadNumbers : public testing::TestWithParam<std::string> {};

TEST_P(BadNumbers, AreRefused) {
  double v = 0;
  EXPECT_FALSE(ParseDecimal(GetParam(), v)) << GetParam();
  if (GetParam().empty()) return;
  for (const std::string& bytes : {GetParam() + "\n", GetParam() + "\n" + std::string(16, '1')}) {
    BoardReader r(bytes);
    EXPECT_THROW(r.ReadNumber(), BoardError) << GetParam();
  }
}

INSTANTIATE_TEST_SUITE_P(Reader, BadNumbers,
                         testing::Values("", ".", "-", "+", "2,5", "1e", "1e+", "e5", "1.2.3",
                                         "0x10", "inf", "nan", "1e999", "--1", "1-", "5a", "1e5.0",
                                         "\xff"));

TEST(Reader, NumbersSkipEveryByteUpTo32AndStopAtTheNext) {
  BoardReader r(" \t\r\n\x01 2.5   3.5 words and 7\n8\n");
  double x, y;
  ASSERT_TRUE(r.ReadPoint(x, y));
  EXPECT_EQ(x, 2.5);
  EXPECT_EQ(y, 3.5);
  EXPECT_EQ(r.ReadNumber(), 8);  // the rest of the point line was skipped
}

TEST(Reader, APointMaySpanLines) {
  BoardReader r("2.5\n\n3.5 x\nnext\n");
  double x, y;
  ASSERT_TRUE(r.ReadPoint(x, y));
  EXPECT_EQ(y, 3.5);
  EXPECT_EQ(r.ReadLine(), "next");
}

TEST(Reader, DecimalCommasAreInvalidNumericInput) {
  BoardReader r("2,5 3,5\n", "f.brd");
  try {
    r.ReadNumber();
    FAIL() << "no error";
  } catch (const BoardError& e) {
    EXPECT_STREQ(e.what(), "Invalid numeric input");
    EXPECT_EQ(e.file(), "f.brd");
  }
}

// Where a bad number stands: the file's own 1-based line, whatever ends its lines.
struct BadLineCase {
  const char* name;
  std::string bytes;  // numbers up to one bad token
  std::uint64_t line;
};
void PrintTo(const BadLineCase& c, std::ostream* os) {
  *os << c.name;
}

class BadNumberLine : public testing::TestWithParam<BadLineCase> {};

TEST_P(BadNumberLine, NamesTheLineOfTheToken) {
  const BadLineCase& c = GetParam();
  std::string kept = c.bytes;
  NormaliseBoardBytes(kept);
  for (const std::string& bytes : {c.bytes, kept}) {
    BoardReader r(bytes, "board.brd");
    try {
      while (!r.AtEnd()) r.ReadNumber();
      FAIL() << "no error";
    } catch (const BoardError& e) {
      EXPECT_STREQ(e.what(), "Invalid numeric input");
      EXPECT_EQ(e.file(), "board.brd");
      EXPECT_EQ(e.line(), c.line);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reader, BadNumberLine,
    testing::Values(BadLineCase{"first_line", "x 1\n2 3\n", 1},
                    BadLineCase{"lf", "1 2\n3 4\n5 6,5\n7 8\n", 3},
                    BadLineCase{"crlf", "1 2\r\n3 4\r\n5 6,5\r\n7 8\r\n", 3},
                    BadLineCase{"cr_runs", "1\r\r\n2\r\n\r\n-\r\n", 4},
                    BadLineCase{"lone_cr_in_a_line", "1\r2\n3 x\n", 2},
                    // Blanks and empty lines before the token are skipped to its own line.
                    BadLineCase{"after_empty_lines", "1\n\n\n   x\n", 4},
                    BadLineCase{"last_line_without_end", "1\n2\nx", 3}));

TEST(Reader, LineAtCountsTheLineFeedsBefore) {
  const std::string_view bytes = "ab\ncd\n\nef";
  const std::pair<std::size_t, std::uint64_t> cases[] = {{0, 1}, {2, 1}, {3, 2}, {5, 2},
                                                         {6, 3}, {7, 4}, {9, 4}, {1000, 4}};
  for (const auto& [offset, line] : cases) EXPECT_EQ(LineAt(bytes, offset), line) << offset;
  EXPECT_EQ(LineAt({}, 0), 1u);
}

TEST(Reader, TokensAreCutAt64Bytes) {
  // 64 digits convert whole; a 65th is left for the next read.
  const std::string d64(64, '1');
  const std::string bytes = d64 + "2 9\n";
  BoardReader r(bytes);
  EXPECT_DOUBLE_EQ(r.ReadNumber(), std::stod(d64));
  EXPECT_EQ(r.ReadNumber(), 2);
  EXPECT_EQ(r.ReadNumber(), 9);
  // A long word fails on its first 64 bytes.
  const std::string word(65, 'a');
  BoardReader w(word);
  EXPECT_THROW(w.ReadNumber(), BoardError);
}

TEST(Reader, MarkersMatchWholeLinesExactly) {
  struct Case {
    std::string bytes;
    bool found;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"x\n1 1 1 1\nA\n", true, "A"},
      {"1 1 1 1 \n1 1 1 1\nB\n", true, "B"},  // a trailing blank is no marker
      {"1\t1 1 1\n1 1 1\n", false, ""},
      {"1 1 1 1\r\nC\n", true, "C"},
      {" 1 1 1 1\n", false, ""},
  };
  for (const Case& c : cases) {
    BoardReader r(c.bytes);
    EXPECT_EQ(r.SkipToMarker(markers::kOutlineEnd), c.found) << c.bytes;
    EXPECT_EQ(r.ReadLine(), c.after) << c.bytes;
  }
}

TEST(Compare, CaseFoldsAsciiLettersOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool nocase;
  };
  const Case cases[] = {
      {"GND", "gnd", true}, {" U1.5", " u1.5", true}, {"GND", "GND ", false},
      {"[", "{", false},    {"@", "`", false},        {"\xc4", "\xe4", false},
      {"", "", true},       {"a", "", false},         {"Zz", "zZ", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.nocase) << c.a << " / " << c.b;
    EXPECT_EQ(EqualsExact(c.a, c.b), std::string_view(c.a) == c.b);
  }
}

}  // namespace
}  // namespace zelmora

namespace zelmora {
namespace {

// The short path for plain decimals must give the same double as a full conversion.
TEST(Numbers, PlainDecimalsConvertExactly) {
  std::uint64_t seed = 12345;
  const auto next = [&] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull; };
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(next() >> 60) % 15;
    std::string t;
    if (next() & 1) t.push_back('-');
    for (int d = 0; d < digits; ++d) t.push_back(static_cast<char>('0' + (next() >> 33) % 10));
    const std::size_t point = (next() >> 40) % (t.size() + 1);
    if (point > (t[0] == '-' ? 1u : 0u))
      t.insert(t.begin() + static_cast<std::ptrdiff_t>(point), '.');
    double got = 0, want = 0;
    ASSERT_TRUE(ParseDecimal(t, got)) << t;
    std::from_chars(t.data() + (t[0] == '-'), t.data() + t.size(), want);
    if (t[0] == '-') want = -want;
    ASSERT_EQ(got, want) << t;
    BoardReader r(t);
    ASSERT_EQ(r.ReadNumber(), want) << t;
    // Ended by each kind of byte up to 32 but Ctrl-Z (which ends the file), with bytes after it.
    const char stop = static_cast<char>((next() >> 35) % 33);
    const std::string followed = t + (stop == 26 ? ' ' : stop) + "7 123456789";
    BoardReader f(followed);
    ASSERT_EQ(f.ReadNumber(), want) << t;
    ASSERT_EQ(f.ReadNumber(), 7) << t;
  }
}

}  // namespace
}  // namespace zelmora

namespace zelmora {
namespace {

// Skipping to a marker finds the same line whether the bytes are searched or read line by
// line (a lone CR anywhere makes the reader step line by line).
TEST(Reader, SkipToMarkerAgreesWithReadingLineByLine) {
  const std::string cases[] = {
      "1 1 1 1\nA\n",         "x1 1 1 1\n1 1 1 1\nB\n",  "1 1 1 1x\n1 1 1 1",   "11 1 1 1\n",
      "a\n1 1 1 1 1 1 1\n",   "\n\n1 1 1 1\n\nC",        "1 1 1\n1 1 1 1\nD\n", "",
      "1 1 1 1 \n1 1 1 1\nE", "q\n1 1 1 1\n1 1 1 1\nF\n"};
  for (const std::string& bytes : cases) {
    for (const std::string& variant : {bytes, bytes + "\r"}) {
      BoardReader fast(variant);
      BoardReader slow(variant);
      bool found = false;
      while (!slow.AtEnd() && !found) found = slow.ReadLine() == markers::kOutlineEnd;
      EXPECT_EQ(fast.SkipToMarker(markers::kOutlineEnd), found) << bytes;
      EXPECT_EQ(fast.ReadLine(), slow.ReadLine()) << bytes;
      EXPECT_EQ(fast.AtEnd(), slow.AtEnd()) << bytes;
    }
  }
  // Mid-line, the rest of the line counts as a line: after a token cut at 64 bytes too.
  const std::string cut = std::string(64, '1') + "1 1 1 1\nz\n";
  BoardReader c(cut);
  c.ReadNumber();
  EXPECT_TRUE(c.SkipToMarker(markers::kOutlineEnd));
  EXPECT_EQ(c.ReadLine(), "z");
  BoardReader r("12 1 1 1 1\nx\n");
  r.ReadNumber();
  EXPECT_FALSE(r.SkipToMarker(markers::kOutlineEnd));
  BoardReader m("12\n1 1 1 1\nx\n");
  m.ReadNumber();
  EXPECT_TRUE(m.SkipToMarker(markers::kOutlineEnd));
  EXPECT_EQ(m.ReadLine(), "x");
}

}  // namespace
}  // namespace zelmora

namespace zelmora {
namespace {

// A pin record read at once must read as the line-by-line reading does, or be left to it: each
// point line with a record after it (so that the window is full) and a short file's record.
TEST(Reader, ARecordReadAtOnceReadsAsLineByLine) {
  struct Case {
    std::string point;
    bool atOnce;  // whether the usual shape takes it
  };
  const Case cases[] = {
      {"2.415 -2.415", true},
      {"1\t+2", true},
      {"-.5 7. trailing words", true},
      {"123456789012345 0", true},
      {"0 0 ", true},
      {" 1 2", false},  // a leading blank
      {"1\n2", false},  // the second number on the next line
      {"1", false},
      {"1 ", false},
      {"", false},
      {"1e3 2", false},  // an exponent
      {"1 2e-1", false},
      {"1234567890123456 1", false},  // sixteen digits
      {"1 1234567890123456", false},
      {"1..2 3", false},  // invalid: raised by the line-by-line reading
      {"1 2,5", false},
      {"- 1", false},
      {"1 x", false},
  };
  const auto lineByLine = [](BoardReader& r, std::vector<std::string>& out) {
    out.emplace_back(r.ReadLine());
    // The point read number by number, as ReadPoint's own short path must read it too.
    double x = 0, y = 0;
    if (r.SkipBlanks()) {
      x = r.ReadNumber();
      y = r.ReadNumber();
      r.SkipRestOfLine();
    }
    out.push_back(std::to_string(x) + " " + std::to_string(y));
    out.emplace_back(r.ReadLine());
    out.emplace_back(r.ReadLine());
    out.push_back(std::to_string(r.offset()));
  };
  const std::string next = " J2.1\n3 4\nGND\nsmd rect\n" + std::string(120, 'z') + "\n";
  for (const Case& c : cases) {
    for (const std::string& bytes : {" U1.1\n" + c.point + "\n/NET\nthru_hole oval\n" + next,
                                     " U1.1\n" + c.point + "\n/NET\nx\n"}) {
      std::vector<std::string> want, got;
      std::string wantError, gotError;
      BoardReader slow(bytes);
      try {
        lineByLine(slow, want);
      } catch (const BoardError& e) {
        wantError = std::to_string(e.line());
      }
      BoardReader fast(bytes);
      std::string_view first, third, fourth;
      double x = 0, y = 0;
      try {
        if (fast.ReadUsualPointRecord(markers::kPinsEnd, first, x, y, third, fourth)) {
          got = {std::string(first), std::to_string(x) + " " + std::to_string(y),
                 std::string(third), std::string(fourth), std::to_string(fast.offset())};
        } else {
          EXPECT_EQ(fast.offset(), 0u) << c.point;
          lineByLine(fast, got);
        }
      } catch (const BoardError& e) {
        gotError = std::to_string(e.line());
      }
      EXPECT_EQ(got, want) << c.point;
      EXPECT_EQ(gotError, wantError) << c.point;
      BoardReader again(bytes);
      EXPECT_EQ(again.ReadUsualPointRecord(markers::kPinsEnd, first, x, y, third, fourth),
                c.atOnce && bytes.size() >= 144)
          << c.point;
    }
  }
  // The marker that ends the section is not a record, nor is a record whose lines are long.
  std::string_view first, third, fourth;
  double x = 0, y = 0;
  for (const std::string& bytes :
       {"4 4 4 4\n1 2\nN\nr\n" + next, " U1.1\n1 2\n" + std::string(130, 'n') + "\nr\n" + next}) {
    BoardReader r(bytes);
    EXPECT_FALSE(r.ReadUsualPointRecord(markers::kPinsEnd, first, x, y, third, fourth));
    EXPECT_EQ(r.offset(), 0u);
  }
}

}  // namespace
}  // namespace zelmora

namespace zelmora {
namespace {

// What reading `count` numbers from the reader's place gives, number by number as the format
// reads them (a point first skips blanks and reads nothing at the end), or the point or box
// read whole: the values' bits, where the reader stands after, and the line of an error.
std::string NumbersRead(std::string_view bytes, int count, bool whole) {
  BoardReader r(bytes);
  std::string out;
  try {
    double v[4] = {};
    bool any = true;
    if (whole && count == 2) {
      any = r.ReadPoint(v[0], v[1]);
    } else if (whole) {
      r.ReadBox(v[0], v[1], v[2], v[3]);
    } else {
      any = count != 2 || r.SkipBlanks();
      for (int k = 0; any && k < count; ++k) v[k] = r.ReadNumber();
      if (any) r.SkipRestOfLine();
    }
    out = any ? "read" : "none";
    for (int k = 0; k < count; ++k) {
      std::uint64_t bits;
      std::memcpy(&bits, &v[k], 8);
      out += " " + std::to_string(bits);
    }
  } catch (const BoardError& e) {
    out = "error at line " + std::to_string(e.line());
  }
  return out + " at " + std::to_string(r.offset());
}

// A point or a box line read at once where its numbers are plain and on its line reads as its
// numbers one by one: lines of every shape, with a long tail after them (where the short path
// may take them) and at the end of the bytes (where it may not).
TEST(Reader, APointOrBoxReadWholeReadsAsNumberByNumber) {
  const std::vector<std::string> fixed = {"2.415 -2.415",
                                          "1\t+2",
                                          "-.5 7. trailing words",
                                          "123456789012345 0",
                                          "0 0 ",
                                          " 1 2",
                                          "1\n2",
                                          "1",
                                          "1 ",
                                          "",
                                          "1e3 2",
                                          "1 2e-1",
                                          "1..2 3",
                                          "1 2,5",
                                          "- 1",
                                          "1 x",
                                          "1 2 3 4",
                                          "1 2 3",
                                          "1 2 3 4 5",
                                          "-0 +0 -0.0 0.",
                                          "12345678 1.2345678 -12345678. 0.0000001",
                                          std::string(40, '7') + " 1",
                                          "1 2" + std::string(40, ' ') + "x",
                                          "1\x01"
                                          "2\x1f"
                                          "3 4"};
  std::vector<std::string> lines = fixed;
  std::uint64_t seed = 99;
  const auto next = [&] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull; };
  const char* const odd[] = {"e", ".", "..", "x", "+", "-", ",", "\x7f", "\xff", "0x1"};
  const char* const gaps[] = {" ", "\t", "  ", "\x01", "\n", " \n ", "\x1a"};
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    if (next() % 16 == 0) line += " ";
    const int tokens = 1 + static_cast<int>(next() >> 61);
    for (int t = 0; t < tokens; ++t) {
      if (t > 0) line += next() % 8 == 0 ? gaps[next() % 7] : " ";
      if (next() % 3 == 0) line.push_back(next() & 1 ? '-' : '+');
      const int digits = static_cast<int>(next() >> 59) % 18;
      for (int d = 0; d < digits; ++d) line.push_back(static_cast<char>('0' + (next() >> 40) % 10));
      if (next() % 2 == 0) line.insert(line.size() - static_cast<std::size_t>(digits) / 2, ".");
      if (next() % 12 == 0) line += odd[next() % 10];
    }
    if (next() % 8 == 0) line += " tail";
    lines.push_back(line);
  }
  const std::string after = "\n" + std::string(60, '9') + "\n";
  for (const std::string& line : lines) {
    for (const std::string& bytes : {line + after, line + "\n", line}) {
      for (const int count : {2, 4}) {
        ASSERT_EQ(NumbersRead(bytes, count, true), NumbersRead(bytes, count, false))
            << count << " numbers of \"" << line << "\"";
      }
    }
  }
}

// The line feeds are counted sixteen bytes at a time: the same count as byte by byte, at every
// alignment and length, across the point where the counters are summed.
TEST(LineFeeds, CountedAsByByte) {
  std::string bytes(9000, 'a');
  std::uint64_t seed = 7;
  for (char& c : bytes) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    c = (seed >> 60) < 5 ? '\n' : static_cast<char>(seed >> 40);
  }
  for (std::size_t from = 0; from < 20; ++from)
    for (const std::size_t n : {0, 1, 15, 16, 17, 100, 4079, 4080, 4081, 4096, 8191, 8960}) {
      const std::size_t want = static_cast<std::size_t>(
          std::count(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                     bytes.begin() + static_cast<std::ptrdiff_t>(from + n), '\n'));
      EXPECT_EQ(CountLineFeeds(bytes.data() + from, n), want) << from << " " << n;
    }
  const std::string all(70000, '\n');
  EXPECT_EQ(CountLineFeeds(all.data(), all.size()), all.size());
}

}  // namespace
}  // namespace zelmora
