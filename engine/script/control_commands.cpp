#include "script/commands.h"

namespace vrt {

std::span<const CommandRow> ControlCommands() { return {}; }

}  // namespace vrt
