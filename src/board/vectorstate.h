#pragma once

namespace zelmora {

// Code built for wider vector instructions elsewhere in the process (the toolkit's own, chosen
// when it runs) may return with the upper halves of the vector registers still in use. Until
// they are cleared, every older vector instruction, which is all of this program's floating point
// and its pixel loops, pays to merge them, several times over on recent processors. The loops
// over a whole board or a whole bitmap clear them first; the call costs next to nothing.
void ClearUpperVectorState();

}  // namespace zelmora
