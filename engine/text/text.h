// The text subsystem as the host sees it: its command rows.
#pragma once

namespace vrt {

class CommandTable;

void AddTextCommands(CommandTable& table);

}  // namespace vrt
