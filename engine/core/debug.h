// The debug facilities: the debug window's command and variable trace, its
// single-step box, and the debug log file "debuglog.txt".
#pragma once

#include <string_view>

namespace vrt {

struct Engine;

// Opens the debug window below the main window unless it is open.
void OpenDebugWindow(Engine& e);
// The trace of a command about to run (the window is open).
void TraceCommand(Engine& e, std::string_view name);
// A variable or alias read (Shift-JIS line), while the window is open.
void TraceAccess(Engine& e, std::string_view lineSjis);
// The command line of the debug log when the window is not open.
void DebugLogCommand(Engine& e, std::string_view name);
// Closes the debug log file (it is opened again at its next line).
void CloseDebugLog(Engine& e);

}  // namespace vrt
