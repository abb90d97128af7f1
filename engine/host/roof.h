// The host's own pieces, shared between its files.
#pragma once

#include <span>

#include "core/commands.h"
#include "platform/platform.h"

namespace vrt {

struct Engine;

// The one command table, built on first use from every subsystem's rows.
const CommandTable& BuiltinCommands();
// Builds a table from every subsystem's rows (a duplicate name throws).
CommandTable BuildCommandTable();

// The debug facilities' commands.
std::span<const CommandRow> DebugCommands();
// The save and load commands.
std::span<const CommandRow> SaveCommands();

// The window procedure: every message the pumps take.
void WindowProc(Engine& e, const Message& m);

}  // namespace vrt
