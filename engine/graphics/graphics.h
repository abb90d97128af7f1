// The graphics subsystem as the host sees it: its command rows, its runtime
// objects and what it does once when the engine starts.
#pragma once

#include <memory>

namespace vrt {

struct Engine;
struct SubsystemOwners;
class CommandTable;

// Every command row of the graphics subsystem.
void AddGraphicsCommands(CommandTable& table);
std::unique_ptr<SubsystemOwners> MakeGraphicsOwners();

// At start (once per process): binds the optional PNG library.
void BindGraphicsLibraries(Engine& e);

}  // namespace vrt
