// The files that outlive a game: the global variables (gloval.sav), the
// read marks (kidoku.dat), the file and label logs (Vrtflog.dat,
// Vrtllog.dat), and the save folder they all live in.
#pragma once

#include <string>
#include <string_view>

namespace vrt {

struct Engine;

// A save file's name in the save folder ("folder\name"), or the plain name
// when no folder is set.
std::string SaveFileName(const Engine& e, std::string_view file);

// At every wait for the player and when the window closes: the read marks
// when in use; with globalon, the global variables (the border to 4095,
// number then string each); the enabled logs.
void SaveGlobals(Engine& e);

// At every engine cycle: the local variables cleared; the global ones read
// from gloval.sav, or cleared when there is none. A file that ends before
// its last variable is said on standard error and the globals start
// cleared.
void LoadGlobals(Engine& e);

// filelog / labellog: the log records from now on, starting from what its
// file holds.
void EnableFileLog(Engine& e);
void EnableLabelLog(Engine& e);

// kidokuskip: read marks for every script byte, cleared, then filled from
// kidoku.dat when there is one.
void EnableReadMarks(Engine& e);
// Whether the script byte at `position` has been run before; MarkRead
// marks it. Positions past the marks' array are never marked.
bool IsRead(const Engine& e, int position);
void MarkRead(Engine& e, int position);

}  // namespace vrt
