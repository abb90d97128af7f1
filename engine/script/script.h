// The script subsystem as the host sees it: its command rows, its runtime
// objects, its resets for a new engine cycle and a new game, and its lines of
// the state dump.
#pragma once

#include <memory>
#include <string>

namespace vrt {

struct Engine;
struct SubsystemOwners;
class CommandTable;

// Control flow, variables and strings, files, system commands.
void AddScriptCommands(CommandTable& table);

// The open CSV file.
std::unique_ptr<SubsystemOwners> MakeScriptOwners();

// Before the script is loaded: everything the definition section declares
// is declared afresh.
void ResetScriptCycle(Engine& e);
// A new game: the call stack and the per-game flags are emptied and the
// local variables cleared (the interpreter is then placed at *start).
void ResetScriptSession(Engine& e);
// The local variables below the global border: numbers 0, strings empty.
void ClearLocalVariables(Engine& e);

// "pos", the variables, the arrays and "stack".
void DumpScriptState(Engine& e, std::string& out);

}  // namespace vrt
