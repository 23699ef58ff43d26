#pragma once

#include <cstdint>

#include "board/canvas.h"
#include "board/side.h"

namespace zelmora {

// The printed map's nails: a cross in this colour and the nail's number in this face.
inline constexpr Rgb kNailColour = colours::kGreen;
inline constexpr const char* kNailNumberFace = "Arial";

// Every nail of a side's nail section over what is drawn: its number (in white on the ground,
// font size `size`) up and right of its point, then a cross of arms `arm` pixels long on the
// point. The numbers go first, so that no number's ground hides a cross. The board file's
// section ends at "5 5 5 5" and the bottom file's runs on to its end, as the nail search reads
// them.
void DrawNailMarks(const Side& side, std::int32_t arm, int size);

}  // namespace zelmora
