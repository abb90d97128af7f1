// The engine running in this process, for the functions the program exports
// to plug-ins: a plug-in calls them without any engine argument. The host
// sets it for as long as the engine runs; nothing but the exported
// functions reads it (a test keeps it so): everything else is handed its
// Engine&.
#pragma once

namespace vrt {

struct Engine;

// Makes `e` the running engine while the object lives.
class RunningEngineScope {
 public:
  explicit RunningEngineScope(Engine& e);
  ~RunningEngineScope();
  RunningEngineScope(const RunningEngineScope&) = delete;
  RunningEngineScope& operator=(const RunningEngineScope&) = delete;

 private:
  Engine* previous_;
};

// The running engine, or null when none runs.
Engine* RunningEngine();

}  // namespace vrt
