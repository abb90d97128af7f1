// The files that outlive a game: the global variables (gloval.sav), and
// the save folder every save file lives in.
#pragma once

#include <string>
#include <string_view>

namespace vrt {

struct Engine;

// A save file's name in the save folder ("folder\name"), or the plain name
// when no folder is set.
std::string SaveFileName(const Engine& e, std::string_view file);

// At every wait for the player and when the window closes: with globalon,
// the global variables (the border to 4095, number then string each) go to
// gloval.sav.
void SaveGlobals(Engine& e);

// At every engine cycle: the local variables cleared; the global ones read
// from gloval.sav, or cleared when there is none. A file that ends before
// its last variable is said on standard error and the globals start
// cleared.
void LoadGlobals(Engine& e);

}  // namespace vrt
