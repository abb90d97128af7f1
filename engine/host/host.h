// The roof of the engine: process start, the engine cycle and ResetSession,
// the end, and the state dump. Nothing in the engine includes this header;
// main.cpp and the tests do.
#pragma once

#include <string>

#include "platform/platform.h"

namespace vrt {

struct Engine;

struct RunOptions {
  std::string gameDir;        // empty: the executable's folder
  std::string stateOnExit;    // --state-on-exit (relative to shotsDir)
  std::string shotsDir;
};

// The whole process: single-instance lock, colour-depth check, working
// folder, window, engine cycles, and the end. Returns the exit code.
int RunProcess(Platform& platform, const RunOptions& options);

// Creates the hidden main window, its client area centred on the desktop.
void CreateMainWindow(Engine& e);

// Runs engine cycles until the engine ends (by exception). Used by
// RunProcess and by tests that drive an engine in-process.
[[noreturn]] void RunEngine(Engine& e);

// Brings the game back to its start and positions the interpreter at *start.
void ResetSession(Engine& e);

// The window's destruction: everything that must happen before the process
// ends (sound stop, globals saved, ...). Then the caller exits with code 0.
void DestroyMainWindow(Engine& e);

// The state dump of the automation interface (UTF-8): every subsystem's
// lines in order.
std::string StateDump(Engine& e);

}  // namespace vrt
