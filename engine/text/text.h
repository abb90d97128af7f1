// The text subsystem as the host sees it: its command rows, its runtime
// objects, what it does at each game start and its lines of the state dump.
#pragma once

#include <memory>

namespace vrt {

struct Engine;
struct SubsystemOwners;
class CommandTable;

void AddTextCommands(CommandTable& table);
std::unique_ptr<SubsystemOwners> MakeTextOwners(Engine& e);

// Once, when the engine is made: the faces and the kinsoku tables.
void InitTextState(Engine& e);

}  // namespace vrt
