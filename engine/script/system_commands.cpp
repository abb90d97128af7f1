// Commands that end the definition section, restart or end the game, and
// talk to the system.
#include "host/engine.h"
#include "host/errors.h"
#include "host/host.h"
#include "script/commands.h"
#include "script/readers.h"

namespace vrt {
namespace {

// game: ends the definition section.
void cmd_game(Engine& e) { e.script.definePassDone = true; }

// end: destroys the main window without a question, which ends the engine.
void cmd_end(Engine&) { throw EngineExit{0, true}; }

void cmd_reset(Engine& e) { ResetSession(e); }

// definereset: the engine cycle restarts from scratch (the script is read
// again and the definition section runs again).
void cmd_definereset(Engine& e) { e.host.stopRequest = 1; }

constexpr CommandRow kRows[] = {
    {"game",        Avail::DefineOnly, cmd_game},
    {"end",         Avail::Both,       cmd_end},
    {"reset",       Avail::RunOnly,    cmd_reset},
    {"definereset", Avail::Both,       cmd_definereset},
};

}  // namespace

std::span<const CommandRow> SystemCommands() { return kRows; }

}  // namespace vrt
