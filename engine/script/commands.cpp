/*
 * Builds the process's command table from every subsystem's rows and looks commands up by name,
 * filtered by their availability in the current pass.
 */
#include "script/commands.h"

namespace vrt {

CommandTable::CommandTable() {
  // Every subsystem's rows, in the order of the subsystems.
  Add(HostCommands());
  Add(ControlCommands());
  Add(VariableCommands());
  Add(FileCommands());
  Add(SystemCommands());
}

void CommandTable::Add(std::span<const CommandRow> rows) {
  // emplace keeps the first row of a name, so a later row with the same name is ignored.
  for (const CommandRow& r : rows) rows_.emplace(std::string(r.name), r);
}

CommandHandler CommandTable::Find(std::string_view name, bool definePass) const {
  auto it = rows_.find(name);
  if (it == rows_.end()) return nullptr;
  Avail a = it->second.avail;
  // The test matches DefineOnly to the definition pass and RunOnly to the game: a RunOnly row in
  // the definition pass gives false == true and so null.
  if (a == Avail::Both || (a == Avail::DefineOnly) == definePass) return it->second.handler;
  return nullptr;
}

const CommandTable& BuiltinCommands() {
  static const CommandTable table;
  return table;
}

}  // namespace vrt
