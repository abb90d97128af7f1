// The sprite-button set: up to 256 sprites, each with an action string for
// when it is not hovered, hovered and clicked, waited on by bexec, whose
// result is a string.
#pragma once

#include <cstdint>
#include <string>

namespace vrt {

struct Engine;
class CommandTable;

// Adds sprite n (0..999) to the set with its three actions; without
// actions they are "Pn,0", "Pn,1" and, for a sprite of three or more cells,
// "Pn,2" (else none). Nothing when the sprite is not loaded. Errors: the
// number out of range, a 257th entry.
void AddSpriteButton(Engine& e, int32_t sprite, const std::string* actions);

// The action run when the mouse leaves every entry.
void SetSpriteButtonDefault(Engine& e, std::string action);
// The time-out in ms (-1: none), counted from the next bexec.
void SetSpriteButtonTimeout(Engine& e, int32_t ms, bool waitVoice);
// Empties the set: no entries, no time-out, no default action.
void ClearSpriteButtons(Engine& e);

// Waits for the player over the set: "S" and the sprite number for a click
// on an entry, "LCLICK" for a click elsewhere, "RCLICK", "WHEELUP",
// "WHEELDOWN", "TIMEOUT", "SKIP", "AUTO", or the name of a held key (A-Z,
// 0-9, SPACE, RETURN, CTRL, UP, DOWN, LEFT, RIGHT, F1-F12, PAGEUP,
// PAGEDOWN, SHIFT, ESC, the first held in that order). Empty when the
// window closes or a reset is asked for.
std::string SpriteButtonWait(Engine& e);

// The number a bexec result gives a numeric variable: the sprite number of
// "S" and digits, else -1.
int32_t SpriteButtonNumber(const std::string& result);

void AddSpriteButtonCommands(CommandTable& table);

}  // namespace vrt
