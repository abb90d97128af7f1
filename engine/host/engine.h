// The running engine: the engine state (plain data, one part per subsystem)
// plus the runtime objects that own system resources: the platform, the file
// resolver, loaded libraries, open files. Everything is reached through one
// `Engine&`; there are no mutable globals, so tests run engines in-process.
#pragma once

#include <memory>
#include <string>

#include "extension/library_cache.h"
#include "host/host_state.h"
#include "platform/os.h"
#include "platform/platform.h"
#include "script/script_state.h"
#include "storage/file_names.h"
#include "storage/storage_state.h"

namespace vrt {

struct CsvFile;
class CommandTable;

struct EngineState {
  HostState host;
  InputState input;
  ScriptState script;
  StorageState storage;
};

struct Engine : EngineState {
  explicit Engine(Platform& p);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Platform& platform;
  storage::FileResolver files;
  LibraryCache libraries;
  const CommandTable& commands;
  std::unique_ptr<CsvFile> csvFile;
  std::unique_ptr<os::InstanceLock> instanceLock;

  // Scratch for the interpreter's command names (no allocation per statement).
  std::string token;
  // How deeply the value readers are nested in each other right now.
  int readerNesting = 0;
  // Interpreter turns since the last platform heartbeat; commands run in all.
  unsigned heartbeatCounter = 0;
  uint64_t commandsRun = 0;
};

}  // namespace vrt
