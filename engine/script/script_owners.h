// The script subsystem's runtime objects.
#pragma once

#include <memory>

#include "core/engine.h"
#include "script/csv_file.h"

namespace vrt {

struct ScriptOwners : SubsystemOwners {
  std::unique_ptr<CsvFile> csvFile;  // the file csvopen opened, or none
};

inline ScriptOwners& Owners(Engine& e) { return static_cast<ScriptOwners&>(*e.scriptOwners); }

}  // namespace vrt
