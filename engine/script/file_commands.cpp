#include "script/commands.h"

namespace vrt {

std::span<const CommandRow> FileCommands() { return {}; }

}  // namespace vrt
