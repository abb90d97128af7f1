// Command rows and the dispatch table. Every subsystem lists its commands in
// one table of rows: name, availability, handler.
#pragma once

#include <span>
#include <string_view>

#include "script/script_state.h"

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
  CommandTable();
  // The built-in command of that name usable in this pass, or null.
  CommandHandler Find(std::string_view name, bool definePass) const;

 private:
  NameMap<CommandRow> rows_;
  void Add(std::span<const CommandRow> rows);
};

// The process's one table, built on first use from every subsystem's rows.
const CommandTable& BuiltinCommands();

// Each subsystem's rows.
std::span<const CommandRow> HostCommands();
std::span<const CommandRow> ControlCommands();
std::span<const CommandRow> VariableCommands();
std::span<const CommandRow> FileCommands();
std::span<const CommandRow> SystemCommands();

}  // namespace vrt
