// Save points, saving into a slot and loading from one.
#pragma once

#include <cstdint>
#include <string>

namespace vrt {

struct Engine;

// Notes a save point at the interpreter's position. The state is written
// into the snapshot by WriteSavePoint, which must run before anything can
// change it (the interpreter runs it before a command while save points
// are off; a save runs it first).
void TakeSavePoint(Engine& e);
void WriteSavePoint(Engine& e);

// Writes the snapshot of the last save point to "save<slot>.dat" (and the
// screen picture to "save<slot>.ss" when the background is a screen copy,
// else removes it), with a comment in double quotes and a '*' after the
// save's bytes when one is given. False, with getret's result 1, when the
// file cannot be written.
bool SaveGame(Engine& e, int32_t slot, const std::string* comment = nullptr);
// Restores the game saved in the slot and places the interpreter at its
// statement; nothing when the slot's file does not exist.
void LoadGame(Engine& e, int32_t slot);

}  // namespace vrt
