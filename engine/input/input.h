// The input subsystem as the host sees it: its command rows, what it does
// at each game start, its per-statement trap check and its state lines.
#pragma once

#include <string>

namespace vrt {

struct Engine;
class CommandTable;
class SaveStream;
enum class SaveGroup;

void AddInputCommands(CommandTable& table);
// The button table's commands (input/button_commands.cpp).
void AddButtonCommands(CommandTable& table);

// At each engine cycle: the definition section's settings back to their
// defaults, and everything the game start clears.
void ResetInputCycle(Engine& e);

// At each game start: skip, auto and autoclick off, the traps disarmed, the
// input flags cleared, and the two wait cursors loaded afresh.
void ResetInputSession(Engine& e);

// A save's input items (the groups this part owns), written or read.
void SerializeInput(Engine& e, SaveStream& s, SaveGroup group);
// After a load: the wait cursors and the btndef picture built again from
// their tags.
void RestoreInputAfterLoad(Engine& e);

// The state dump's lines of the input: "input" while skip, auto or autoclick
// is on, "trap" while a trap is armed.
void DumpInputState(const Engine& e, std::string& out);

}  // namespace vrt
