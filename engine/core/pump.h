// The pump routines: every waiting loop of the engine takes messages through
// them, and only there does the window procedure run.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace vrt {

struct Engine;

// Window timer 1's period while the game runs.
inline constexpr uint32_t kTimerPeriodMs = 30;

// Each takes at most one message and hands it to the window procedure; 1
// when a message was handled. They differ in sleeping: 2 ms before looking,
// 5 ms when the queue is empty, or not at all.
int PumpMessageSleepFirst(Engine& e);
int PumpMessageOrSleep(Engine& e);
int PumpMessage(Engine& e);

// A modal message box from a script command (Shift-JIS texts): stops window
// timer 1 while it is shown and restarts it after.
BoxResult ScriptMessageBox(Engine& e, std::string_view captionSjis, std::string_view textSjis,
                           BoxButtons buttons, BoxIcon icon);

}  // namespace vrt
