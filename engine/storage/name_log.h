// The file log and the label log: LogAdd records a name (when the log is
// enabled), LogHas asks for it. Names are normalised: ASCII letters upper
// case, '/' turned into '\'.
#pragma once

#include <string>
#include <string_view>

#include "core/state/storage_state.h"

namespace vrt {

std::string NormaliseLogName(std::string_view name);
void LogAdd(NameLog& log, std::string_view name);
bool LogHas(const NameLog& log, std::string_view name);

}  // namespace vrt
