// The notes kept beside a board: their file's text read back as written, what the viewer cannot
// read kept as it stands, and items named as their searches compare.
#include "search/notes.h"

#include <gtest/gtest.h>

namespace zelmora {
namespace {

TEST(Notes, ARoundTripThroughTheFileTextKeepsEveryByte) {
  Notes notes;
  const struct {
    FindKind what;
    const char* name;
    const char* side;
    const char* text;
  } cases[] = {
      {FindKind::Nail, "12", "top", "probe bent, replace"},
      {FindKind::Pin, "U1.5", "top", "says \"open\", twice"},
      {FindKind::Net, "=GND", "both", "=HYPERLINK(\"x\")"},  // read as no formula
      {FindKind::Part, "R1", "bottom", "'quoted' and -5 V"},
      {FindKind::Part, "+R2", "", "@home\ttab"},
      {FindKind::Net, "/MCU/LED", "top", "caf\xe9 \xff"},  // Latin-1 bytes
  };
  for (const auto& c : cases)
    EXPECT_TRUE(notes.Set(c.what, c.name, c.side, c.text, "2025-01-03T16:20:00+01:00"));
  const std::string csv = notes.Csv();
  EXPECT_TRUE(csv.starts_with("what,name,side,note,when\n")) << csv;
  // Each byte as the UTF-8 of its code; formulas and apostrophes guarded.
  EXPECT_NE(csv.find("net,\"'=GND\",both,\"'=HYPERLINK(\"\"x\"\")\","), std::string::npos) << csv;
  EXPECT_NE(csv.find("caf\xc3\xa9 \xc3\xbf"), std::string::npos);
  EXPECT_NE(csv.find("\"''quoted' and -5 V\""), std::string::npos) << csv;
  std::size_t kept = 99;
  const Notes again = Notes::FromCsv(csv, &kept);
  EXPECT_EQ(kept, 0u);
  ASSERT_EQ(again.all().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(again.all()[i].what, cases[i].what);
    EXPECT_EQ(again.all()[i].name, cases[i].name);
    EXPECT_EQ(again.all()[i].side, cases[i].side);
    EXPECT_EQ(again.all()[i].text, cases[i].text);
    EXPECT_EQ(again.all()[i].when, "2025-01-03T16:20:00+01:00");
  }
  EXPECT_EQ(again.Csv(), csv);
}

TEST(Notes, ItemsAreNamedAsTheirSearchesCompare) {
  Notes notes;
  notes.Set(FindKind::Nail, "12", "top", "a", "t");
  notes.Set(FindKind::Pin, "U1.5", "top", "b", "t");
  EXPECT_NE(notes.Of(FindKind::Nail, "12"), nullptr);
  EXPECT_EQ(notes.Of(FindKind::Nail, "012"), nullptr);   // numbers exactly
  EXPECT_NE(notes.Of(FindKind::Pin, "u1.5"), nullptr);   // names with ASCII case ignored
  EXPECT_EQ(notes.Of(FindKind::Part, "U1.5"), nullptr);  // each kind apart
  // The same text again changes nothing; another replaces it; an empty one removes it.
  EXPECT_FALSE(notes.Set(FindKind::Pin, "u1.5", "top", "b", "later"));
  EXPECT_TRUE(notes.Set(FindKind::Pin, "u1.5", "top", "c", "later"));
  EXPECT_EQ(notes.all().size(), 2u);
  EXPECT_EQ(notes.Of(FindKind::Pin, "U1.5")->text, "c");
  EXPECT_EQ(notes.Of(FindKind::Pin, "U1.5")->when, "later");
  EXPECT_TRUE(notes.Set(FindKind::Pin, "U1.5", "", "", "later"));
  EXPECT_FALSE(notes.Set(FindKind::Pin, "U1.5", "", "", "later"));
  EXPECT_EQ(notes.all().size(), 1u);
}

TEST(Notes, WhatCannotBeReadIsKeptAsItStands) {
  // A spreadsheet's byte order mark, CR LF, the columns in another order, and lines the viewer
  // does not take: an unknown kind, a name missing, a line break in a note, a character beyond
  // U+00FF, the same item again.
  const std::string text =
      "\xef\xbb\xbfnote,what,when,name,side\r\n"
      "fine,pin,t1,U1.5,top\r\n"
      "odd,board,t2,X,top\r\n"
      "no name,nail,t3,,top\r\n"
      "\"two\nlines\",net,t4,GND,both\r\n"
      "\xe2\x84\xa6 ohm,part,t5,R1,top\r\n"
      "again,pin,t6,u1.5,top\r\n";
  std::size_t kept = 0;
  const Notes notes = Notes::FromCsv(text, &kept);
  ASSERT_EQ(notes.all().size(), 1u);
  EXPECT_EQ(notes.all()[0].name, "U1.5");
  EXPECT_EQ(notes.all()[0].text, "fine");
  EXPECT_EQ(notes.all()[0].when, "t1");
  EXPECT_EQ(kept, 5u);
  const std::string csv = notes.Csv();
  for (const char* line :
       {"odd,board,t2,X,top", "no name,nail,t3,,top", "\"two\nlines\",net,t4,GND,both",
        "\xe2\x84\xa6 ohm,part,t5,R1,top", "again,pin,t6,u1.5,top"})
    EXPECT_NE(csv.find(std::string(line) + "\n"), std::string::npos) << line;
  // A file that is no notes file loses nothing either.
  const Notes other = Notes::FromCsv("a,b\n1,2\n");
  EXPECT_TRUE(other.empty());
  EXPECT_EQ(other.Csv(), std::string(Notes::kHeader) + "\na,b\n1,2\n");
}

}  // namespace
}  // namespace zelmora
