// The resources subsystem as the host sees it: its command rows, its runtime
// objects, its resets and its lines of the state dump.
#pragma once

#include <memory>
#include <string>

namespace vrt {

struct Engine;
struct SubsystemOwners;
class CommandTable;

// vta, vt2, vt3, vtadir, addvtadir, arc.
void AddResourcesCommands(CommandTable& table);
// The archive indexes.
std::unique_ptr<SubsystemOwners> MakeResourcesOwners();
// Before the definition section runs again: the `arc` registrations are made
// afresh by it (the archive settings and indexes stay for the process).
void ResetResourcesCycle(Engine& e);
// At game start: builds the VTA index when archives are in use (once per
// process), then, when 00.vt2 exists, turns VT2 mode on and indexes the
// VT2 archives (also once per process).
void OpenArchivesForGame(Engine& e);
// "vta", "vt2" and "arc" lines, when archives are in use.
void DumpResourcesState(const Engine& e, std::string& out);

}  // namespace vrt
