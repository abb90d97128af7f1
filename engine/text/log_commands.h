// The text log's commands.
#pragma once

#include <span>

#include "core/commands.h"

namespace vrt {

std::span<const CommandRow> LogCommandRows();

}  // namespace vrt
