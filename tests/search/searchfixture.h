#pragma once

#include "support/testboard.h"

namespace zelmora::test {

// A 20 x 10 board (Scale 50, DotRadius 1, BoxMargin 2; top offsets -108, 530; bottom offsets
// -108, 30) with two parts, four pins on GND-like nets, two nails and net-info entries; its
// bottom side holds one part, one pin on GND and a nail found only past "5 5 5 5".
inline const std::string kSearchTop = Lines({"SEARCH FIXTURE",
                                             "0 0",
                                             "20 0",
                                             "20 10",
                                             "0 10",
                                             "0 0",
                                             "1 1 1 1",  //
                                             "U1",
                                             "2 4 3 5",
                                             "R7",
                                             "10 12 6 7",
                                             "2 2 2 2",  //
                                             "2.5 3.5",
                                             "3 3 3 3",  //
                                             " U1.1",
                                             "2.5 3.5",
                                             "GND",
                                             "smd rect",  //
                                             " U1.2",
                                             "3.5 3.5",
                                             "VCC",
                                             "smd roundrect with a long fourth line",  //
                                             " R7.1",
                                             "10.5 6.5",
                                             "gnd",
                                             "smd rect",  //
                                             " R7.2",
                                             "11.5 6.5",
                                             "GND ",
                                             "smd rect",  //
                                             "4 4 4 4",   //
                                             "12",
                                             "6 4",
                                             "GND",
                                             "J5",  //
                                             "13",
                                             "8 8",
                                             "VCC",
                                             "A LABEL LONGER THAN TWENTY CHARS",  //
                                             "5 5 5 5",                           //
                                             "GND",
                                             "PINS 2 AND A LONG HEAD LINE",
                                             " U1.1 R7.1 AND MORE TEXT",
                                             " LINE 2",
                                             "",  //
                                             "VCC",
                                             "PINS 1",
                                             " U1.2",
                                             ""});

inline const std::string kSearchBottom =
    Lines({"BOTTOM",  "0 0",       "20 0",    "20 10",      "0 10", "0 0", "1 1 1 1",  //
           "C3",      "14 16 2 4", "2 2 2 2",                                          //
           "15 3",    "3 3 3 3",                                                       //
           " C3.1",   "15 3",      "GND",     "tht",                                   //
           "4 4 4 4",                                                                  //
           "12",      "15 3",      "GND",     "J5 BOTTOM",                             //
           "5 5 5 5",                                                                  //
           "14",      "15 3",      "GND",     "BOTTOM ONLY"});

// A viewer with the fixture open.
class SearchViewer : public TestViewer {
 public:
  SearchViewer() : TestViewer(kSearchTop, kSearchBottom) {
    Open();
    ClearTraces();
  }
};

}  // namespace zelmora::test
