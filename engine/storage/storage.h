// The storage subsystem as the rest of the engine sees it: its runtime
// objects and the registry store as scripts read it.
#pragma once

#include <memory>

#include "storage/profile_files.h"

namespace vrt {

struct Engine;
struct SubsystemOwners;

std::unique_ptr<SubsystemOwners> MakeStorageOwners();

// The registry store, loaded again only when its file changed.
const storage::RegistryStore& CurrentRegistry(Engine& e);

}  // namespace vrt
