// The text subsystem as the host sees it: its command rows, its runtime
// objects, what it does at each game start and its lines of the state dump.
#pragma once

#include <memory>

namespace vrt {

struct Engine;
struct SubsystemOwners;
class CommandTable;
class SaveStream;
enum class SaveGroup;

void AddTextCommands(CommandTable& table);
std::unique_ptr<SubsystemOwners> MakeTextOwners(Engine& e);

// Once, when the engine is made: the faces and the kinsoku tables.
void InitTextState(Engine& e);

// A save's text items (the groups this part owns), written or read.
void SerializeText(Engine& e, SaveStream& s, SaveGroup group);
// The second section of a save: the committed log pages and their tags
// (reading keeps the newest the log holds).
void SerializeLogPages(Engine& e, SaveStream& s);
// Before a load: the text log emptied (its pages come from the save).
void EmptyTextForLoad(Engine& e);
// After a load: the window picture built again from its tag, and an empty
// page in a hidden window.
void RestoreTextAfterLoad(Engine& e);

}  // namespace vrt
