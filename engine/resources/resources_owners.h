// The resources subsystem's runtime objects: the indexes of the archives,
// which live for the process once built.
#pragma once

#include <array>
#include <string>

#include "core/engine.h"
#include "resources/vt2_directory.h"
#include "resources/vta_directory.h"

namespace vrt {

constexpr uint8_t kExtraArchive = 10;  // the additional folder's arc.vta in the index
constexpr int kVt2Archives = 100;

struct ResourcesOwners : SubsystemOwners {
  ArchiveIndex index;
  // The native path of each archive in the index, fixed when it was read:
  // entries keep pointing at the archive they came from.
  std::array<std::string, kExtraArchive + 1> indexedPaths;
  bool vt2Loaded = false;
  Vt2Index vt2;
  std::array<std::string, kVt2Archives> vt2Paths;
};

inline ResourcesOwners& ResourceOwners(Engine& e) {
  return static_cast<ResourcesOwners&>(*e.resourcesOwners);
}

}  // namespace vrt
