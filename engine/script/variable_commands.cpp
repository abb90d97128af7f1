#include "script/commands.h"

namespace vrt {

std::span<const CommandRow> VariableCommands() { return {}; }

}  // namespace vrt
