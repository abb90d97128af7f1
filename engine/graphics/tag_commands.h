// The commands of image tags: transmode, spfont, shadedistance.
#pragma once

namespace vrt {

class CommandTable;

void AddImageTagCommands(CommandTable& table);

}  // namespace vrt
