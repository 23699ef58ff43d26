#pragma once

#include <memory>

#include "search/viewer.h"

namespace zelmora {

// A compare of the board on screen (the new revision) with another (the old one), while both
// are open: found once, found again at the next redraw after either's files change, marked on
// the side shown.

// Begins comparing the board on screen with `other`, in place of any compare before. Raises
// what reading either revision raises, and then no compare is on.
void BeginCompare(Viewer& v, std::shared_ptr<OpenedBoard> other);
// Lets the old revision go, and what was found.
void EndCompare(Viewer& v);
// Finds the changes again where a revision's files or the tolerance changed since they were
// found; true when it did. A revision that cannot be read leaves no changes (the compare stays
// on, to be found again once it can) and raises its error.
bool FollowCompare(Viewer& v);

// The changes' marks on the side shown, over what is drawn there: a green circle about an item
// added, a red cross where one was removed, a line from where one was to where it is now and
// an orange circle there, a magenta circle about one whose net changed. The old revision's points
// are placed with the origin's shift taken off.
void DrawChangeMarks(Viewer& v);

// Shows a point of a side's board at the view's middle, as a found pin is, that side on screen.
void CentreOnPoint(Viewer& v, SideKind side, double x, double y);

}  // namespace zelmora
