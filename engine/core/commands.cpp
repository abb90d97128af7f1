/*
 * Keeps every subsystem's command rows in one name map: Add fills it and rejects duplicate names,
 * Find returns a handler only when the row's availability fits the pass.
 */
#include "core/commands.h"

#include <stdexcept>
#include <string>

namespace vrt {

void CommandTable::Add(std::span<const CommandRow> rows) {
  for (const CommandRow& r : rows) {
    // emplace reports false for a name already present; rows added before the duplicate in the
    // same call stay in the table.
    if (!rows_.emplace(std::string(r.name), r).second)
      throw std::logic_error("two command rows are named '" + std::string(r.name) + "'");
  }
}

CommandHandler CommandTable::Find(std::string_view name, bool definePass) const {
  auto it = rows_.find(name);
  if (it == rows_.end()) return nullptr;
  Avail a = it->second.avail;
  // Both always matches; DefineOnly matches only when definePass is true; RunOnly makes the left
  // side false, so it matches only when definePass is false.
  if (a == Avail::Both || (a == Avail::DefineOnly) == definePass) return it->second.handler;
  return nullptr;
}

}  // namespace vrt
