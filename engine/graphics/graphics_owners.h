// The graphics subsystem's runtime objects.
#pragma once

#include "core/engine.h"
#include "graphics/png_library.h"

namespace vrt {

struct GraphicsOwners : SubsystemOwners {
  PngLibrary png;  // bound at start when the game uses it
};

inline GraphicsOwners& GraphicsOwnersOf(Engine& e) {
  return static_cast<GraphicsOwners&>(*e.graphicsOwners);
}

}  // namespace vrt
