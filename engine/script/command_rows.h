// The script subsystem's command rows, one list per file of commands.
#pragma once

#include <span>

#include "core/commands.h"

namespace vrt {

std::span<const CommandRow> ControlCommands();
std::span<const CommandRow> VariableCommands();
std::span<const CommandRow> FileCommands();
std::span<const CommandRow> SystemCommands();

}  // namespace vrt
