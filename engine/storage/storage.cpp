/*
 * Keeps one cached registry per engine. CurrentRegistry casts the engine's storageOwners back, so
 * that object must come from MakeStorageOwners.
 */
#include "storage/storage.h"

#include "core/engine.h"

namespace vrt {
namespace {

struct StorageOwners : SubsystemOwners {
  storage::CachedRegistry registry;
};

StorageOwners& Owners(Engine& e) { return static_cast<StorageOwners&>(*e.storageOwners); }

}  // namespace

std::unique_ptr<SubsystemOwners> MakeStorageOwners() { return std::make_unique<StorageOwners>(); }

const storage::RegistryStore& CurrentRegistry(Engine& e) { return Owners(e).registry.Current(); }

}  // namespace vrt
