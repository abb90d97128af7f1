// The script subsystem as the host sees it: its command rows, its runtime
// objects, its resets for a new engine cycle and a new game, and its lines of
// the state dump.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vrt {

struct Engine;
struct SubsystemOwners;
class CommandTable;
class SaveStream;
enum class SaveGroup;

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

// A save's script items (the groups this part owns), written or read.
void SerializeScript(Engine& e, SaveStream& s, SaveGroup group);

// A place in the script as a save keeps it: the line feeds before it, and
// the ':' between the start of its line and it.
struct SavePlace {
  int32_t line = 0;
  int32_t statement = 0;
};
SavePlace PlaceOfOffset(const Engine& e, int offset);
// The offset just after the place's last ':' (or its line's start); nothing
// when the script ends first or the line ends before that many ':'.
std::optional<int> OffsetOfPlace(const Engine& e, const SavePlace& p);

// "pos", the variables, the arrays and "stack".
void DumpScriptState(Engine& e, std::string& out);

}  // namespace vrt
