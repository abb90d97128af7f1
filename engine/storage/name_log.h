// The file log and the label log: LogAdd records a name (when the log is
// enabled), LogHas asks for it. Names are normalised: ASCII letters upper
// case, '/' turned into '\'.
#pragma once

#include <string>
#include <string_view>

#include "core/state/storage_state.h"

namespace vrt {

// A log holds at most this many names of at most this many bytes; a name
// past the limit is not recorded, a longer one is cut.
inline constexpr size_t kMaxLogEntries = 10000;
inline constexpr size_t kMaxLogEntryBytes = 511;

std::string NormaliseLogName(std::string_view name);
void LogAdd(NameLog& log, std::string_view name);
bool LogHas(const NameLog& log, std::string_view name);

}  // namespace vrt
