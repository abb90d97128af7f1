#include "extension/running_engine.h"

namespace vrt {
namespace {

// The one process-wide pointer to the running engine (one engine runs at a
// time: the instance lock sees to that for the program).
Engine* gRunningEngine = nullptr;

}  // namespace

RunningEngineScope::RunningEngineScope(Engine& e) : previous_(gRunningEngine) {
  gRunningEngine = &e;
}

RunningEngineScope::~RunningEngineScope() {
  gRunningEngine = previous_;
}

Engine* RunningEngine() {
  return gRunningEngine;
}

}  // namespace vrt
