// Start-up, the engine cycle, the pump routines, the debug window and the
// state dump.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// Pump routines: each takes at most one message and dispatches it; 1 when a
// message was handled.
int PumpMessageSleepFirst(Engine& e);
int PumpMessageOrSleep(Engine& e);
int PumpMessage(Engine& e);

// A modal message box from a script command (Shift-JIS texts): stops window
// timer 1 while it is shown and restarts it after.
BoxResult ScriptMessageBox(Engine& e, std::string_view captionSjis, std::string_view textSjis,
                           BoxButtons buttons, BoxIcon icon);

// Debug facilities.
void OpenDebugWindow(Engine& e);
void TraceCommand(Engine& e, std::string_view name);
void TraceAccess(Engine& e, std::string_view lineSjis);
bool TracingOn(const Engine& e);
// "debuglog.txt": the dispatcher's command line when the debug log is on.
void DebugLogCommand(Engine& e, std::string_view name);

// The state dump of the automation interface (UTF-8).
std::string StateDump(Engine& e);
// Escapes Shift-JIS text for the dump: "...", with \" \\ \n \r and \xNN.
std::string DumpQuote(std::string_view sjis);

}  // namespace vrt
