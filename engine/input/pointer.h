// The mouse pointer over the window (mousecursor, mousemode) and the wait
// cursors of the text (setcursor, abssetcursor).
#pragma once

#include <string>

namespace vrt {

struct Engine;

// Shows the cursor file's picture over the window. The file is looked up
// loose, then in the archives. Errors: not found, not readable as a cursor.
void SetCustomPointer(Engine& e, const std::string& fileName);
// Back to the arrow.
void ClearCustomPointer(Engine& e);
// mousemode: hides the pointer over the window, or shows it.
void SetPointerHiddenMode(Engine& e, bool hidden);

// Loads wait cursor n (0: click wait, 1: page wait) from an image tag, drawn
// at dx, dy from the pen, or at dx, dy on the screen when absolute.
void SetWaitCursor(Engine& e, int n, const std::string& tag, int dx, int dy, bool absolute);
// Where the next wait of this kind (1 click, 2 page) draws its cursor: the
// pen's x and its line's y moved by the cursor's offsets, or the cursor's
// absolute position.
void PlaceWaitCursor(Engine& e, int waitKind, int penX, int lineY);

}  // namespace vrt
