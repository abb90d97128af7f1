// The interpreter loop and command dispatch.
#pragma once

#include <string_view>

namespace vrt {

struct Engine;

// Runs statements from scriptPos until stopRequest; in the definition pass
// starts at *define and returns after `game`; returns after any command once
// the window is closing.
void RunInterpreter(Engine& e, bool definePass);

// Runs one command whose name has been read (scriptPos after the name).
void DispatchCommand(Engine& e, std::string_view name, bool definePass);

// The `reset` command: a new game from *start. A reset repaints the whole
// screen, so it counts as a heartbeat's worth of statements: a script that
// loops through reset still meets the time limit.
void ResetFromScript(Engine& e);

}  // namespace vrt
