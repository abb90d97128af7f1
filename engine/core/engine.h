// The running engine: the engine state (plain data, one part per subsystem)
// plus the runtime objects that own system resources: the platform, the file
// resolver, loaded libraries, each subsystem's open files and caches.
// Everything is reached through one `Engine&`; there are no mutable globals,
// so tests run engines in-process.
//
// The engine is assembled by the host (engine/host), which nothing includes:
// it builds the command table from every subsystem's rows, creates every
// subsystem's owners and installs the hooks through which the layers below
// reach the roof.
#pragma once

#include <cstdint>

#include <exception>
#include <fstream>
#include <memory>
#include <string>

#include "core/file_names.h"
#include "core/library_cache.h"
#include "core/state/choice_state.h"
#include "core/state/button_state.h"
#include "core/state/graphics_state.h"
#include "core/state/host_state.h"
#include "core/state/input_state.h"
#include "core/state/resources_state.h"
#include "core/state/script_state.h"
#include "core/state/sound_state.h"
#include "core/state/storage_state.h"
#include "core/state/text_state.h"
#include "platform/fonts.h"
#include "platform/os.h"
#include "platform/platform.h"

namespace vrt {

class CommandTable;
struct Engine;

struct EngineState {
  HostState host;
  InputState input;
  ScriptState script;
  StorageState storage;
  ResourcesState resources;
  GraphicsState graphics;
  TextState text;
  ChoiceState choices;
  ButtonState buttons;
  SoundState sound;
};

// The runtime objects of one subsystem (open files, caches, decoders). They
// own system resources, so they are kept out of the plain state; each
// subsystem derives its own and reaches it through its own accessor.
struct SubsystemOwners {
  virtual ~SubsystemOwners() = default;
};

// The roof's functions that the layers below call, installed by the host.
struct HostHooks {
  // Every message the pumps take goes here.
  void (*windowProc)(Engine&, const Message&) = nullptr;
  // The `reset` command: restarts the game from *start.
  void (*resetSession)(Engine&) = nullptr;
  // A layer sprite ("*n") in the composition: layer n's draw function, given
  // the composition picture's pixels and the composed rectangle as left,
  // top, right, bottom (right and bottom exclusive). Unset while no layer
  // plug-in is loaded: layer sprites then draw nothing.
  void (*drawLayer)(Engine&, int layer, uint8_t* pixels, int32_t* rect) = nullptr;
  // A layer sprite on the animation tick: when layer n's timer interval has
  // passed since its last run, its timer function runs; true when that asks
  // for the screen to be redrawn. Unset while no layer plug-in is loaded.
  bool (*layerTimer)(Engine&, int layer, uint32_t now) = nullptr;
  // An action string's sound code: plays a file on a mixing channel (an
  // empty name stops the channel). Set by the sound subsystem.
  void (*playChannel)(Engine&, int channel, const std::string& file) = nullptr;
};

struct Engine : EngineState {
  // Defined by the host, which knows every subsystem.
  explicit Engine(Platform& p);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Platform& platform;
  FileResolver files;
  LibraryCache libraries;
  // The faces and sizes of all text the engine draws (text images, the text
  // window, menus); started on first use.
  FontRasterizer fonts;
  std::unique_ptr<os::InstanceLock> instanceLock;
  const CommandTable& commands;
  HostHooks hooks;
  // "debuglog.txt" while the debug log writes to it.
  std::ofstream debugLog;
  // What ended a call back into the engine from foreign code (an exported
  // function called by a plug-in): kept here, since no exception may cross
  // the plug-in's frames, and thrown again once the plug-in has returned.
  std::exception_ptr callbackError;

  std::unique_ptr<SubsystemOwners> scriptOwners;
  std::unique_ptr<SubsystemOwners> storageOwners;
  std::unique_ptr<SubsystemOwners> resourcesOwners;
  std::unique_ptr<SubsystemOwners> graphicsOwners;
  std::unique_ptr<SubsystemOwners> textOwners;
  std::unique_ptr<SubsystemOwners> soundOwners;
};

}  // namespace vrt
