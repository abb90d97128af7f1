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

}  // namespace vrt
