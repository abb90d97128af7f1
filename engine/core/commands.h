// Command rows and the dispatch table. Every subsystem lists its commands in
// one table of rows (name, availability, handler); the host builds the one
// command table from all of them.
#pragma once

#include <span>
#include <string_view>

#include "core/state/script_state.h"

namespace vrt {

struct Engine;

enum class Avail : uint8_t {
  Both,        // the definition section and the game
  DefineOnly,  // marked (D): the definition section only
  RunOnly,     // marked (R): outside the definition section only
};

using CommandHandler = void (*)(Engine&);

struct CommandRow {
  std::string_view name;
  Avail avail;
  CommandHandler handler;
};

class CommandTable {
 public:
  // Adds a subsystem's rows. A name that is already in the table is a fault
  // of the engine's own tables: std::logic_error naming it.
  void Add(std::span<const CommandRow> rows);

  // The built-in command of that name usable in this pass, or null.
  CommandHandler Find(std::string_view name, bool definePass) const;
  size_t size() const { return rows_.size(); }

 private:
  NameMap<CommandRow> rows_;
};

}  // namespace vrt
