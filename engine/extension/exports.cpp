// The exported functions: the archive reader's, the keyboard and the mouse,
// and the mixer that our builds of the sound library play through.
#include "extension/exports.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "extension/running_engine.h"
#include "input/keys.h"
#include "resources/archives.h"
#include "sound/sound.h"

namespace vrt {
namespace {

// Runs an export's body on the running engine; an exception that ends a
// run is kept for RethrowCallbackError and the export fails (0).
template <typename Body>
int Guarded(Body&& body) {
  // With no running engine the body is never called and the export answers 0.
  Engine* e = RunningEngine();
  if (e == nullptr) return 0;
  // Only these four exception types are caught; each is stored in callbackError, overwriting any
  // error not yet rethrown.
  try {
    return body(*e);
  } catch (const ScriptError&) {
    e->callbackError = std::current_exception();
  } catch (const EngineExit&) {
    e->callbackError = std::current_exception();
  } catch (const PlatformStop&) {
    e->callbackError = std::current_exception();
  } catch (const std::bad_alloc&) {
    e->callbackError = std::current_exception();
  }
  // 0 is the failure result of every export here; the void exports discard it.
  return 0;
}

// Writes an entry's answer into the plug-in's buffers; 0 when the path does
// not fit.
int Answer(const std::string& path, uint32_t position, uint32_t size, char* pathOut,
           int* positionOut, int* sizeOut) {
  // kExportPathBytes is 265, so a path of 264 bytes plus its NUL fits and one of 265 bytes is
  // refused.
  if (path.size() + 1 > kExportPathBytes) return 0;
  std::memcpy(pathOut, path.c_str(), path.size() + 1);
  *positionOut = static_cast<int>(position);
  *sizeOut = static_cast<int>(size);
  return 1;
}

bool ArgumentsGiven(const char* name, const char* pathOut, const int* positionOut,
                    const int* sizeOut) {
  return name != nullptr && pathOut != nullptr && positionOut != nullptr && sizeOut != nullptr;
}

}  // namespace

void RethrowCallbackError(Engine& e) {
  // The slot is emptied before the rethrow, so a later call does not throw the same error again.
  if (!e.callbackError) return;
  std::exception_ptr error = std::move(e.callbackError);
  e.callbackError = nullptr;
  std::rethrow_exception(error);
}

}  // namespace vrt

extern "C" int VTAGetFile(const char* name, char* archivePath, int* position, int* size) {
  // A null name or output pointer is refused before any engine is looked up, so Answer never
  // writes through null.
  if (!vrt::ArgumentsGiven(name, archivePath, position, size)) return 0;
  return vrt::Guarded([&](vrt::Engine& e) {
    auto entry = vrt::FindArchiveEntry(e, name);
    if (!entry) return 0;
    // A VTA entry reports its unpacked length, whereas VT2GetFile reports the stored size.
    return vrt::Answer(entry->archivePath, entry->position, entry->unpackedLength, archivePath,
                       position, size);
  });
}

extern "C" int VT2GetFile(const char* name, char* archivePath, int* position, int* size) {
  if (!vrt::ArgumentsGiven(name, archivePath, position, size)) return 0;
  return vrt::Guarded([&](vrt::Engine& e) {
    auto entry = vrt::FindVt2Entry(e, name);
    if (!entry) return 0;
    return vrt::Answer(entry->archivePath, entry->position, entry->size, archivePath, position,
                       size);
  });
}

extern "C" int VrtGetKey(const char* name) {
  if (name == nullptr) return 0;
  return vrt::Guarded([&](vrt::Engine& e) { return vrt::NamedKeyDown(e, name); });
}

extern "C" void VrtGetMouse(int* x, int* y) {
  // Both outputs are set to -1 first, so every path that does not write them, including no engine,
  // a window in the background, an off-picture pointer or a caught error, leaves -1, -1.
  if (x == nullptr || y == nullptr) return;
  *x = -1;
  *y = -1;
  vrt::Guarded([&](vrt::Engine& e) {
    if (!e.platform.Foreground()) return 0;
    int px = 0, py = 0;
    e.platform.PointerPosition(px, py);
    // The bounds are inclusive: on a 640 x 480 picture, (640, 480) is reported and (641, 0) is
    // not.
    if (px < 0 || py < 0 || px > e.host.screenWidth || py > e.host.screenHeight) return 0;
    *x = px;
    *y = py;
    return 0;
  });
}

// --- The engine's mixer for our builds of the sound library ---------------------

extern "C" int VrtSoundOpen(int channel, const char* path, int position, int size) {
  // Negative values are refused here because the casts below would turn them into huge unsigned
  // positions and sizes.
  if (path == nullptr || position < 0 || size < 0) return 0;
  return vrt::Guarded([&](vrt::Engine& e) {
    return vrt::LibraryMixerOpen(e, channel, path, static_cast<uint32_t>(position),
                                 static_cast<uint32_t>(size))
               ? 1
               : 0;
  });
}

extern "C" int VrtSoundPlay(int channel, int loop) {
  return vrt::Guarded([&](vrt::Engine& e) {
    // No loop point means playing from the start; VrtSoundPlayFrom below always loops.
    return vrt::LibraryMixerPlay(e, channel, loop != 0, std::nullopt) ? 1 : 0;
  });
}

extern "C" int VrtSoundPlayFrom(int channel, double loopPointSeconds) {
  return vrt::Guarded([&](vrt::Engine& e) {
    return vrt::LibraryMixerPlay(e, channel, true, loopPointSeconds) ? 1 : 0;
  });
}

extern "C" int VrtSoundIsPlaying(int channel) {
  return vrt::Guarded([&](vrt::Engine& e) { return vrt::LibraryMixerPlaying(e, channel) ? 1 : 0; });
}

extern "C" void VrtSoundVolume(int channel, int millibels) {
  vrt::Guarded([&](vrt::Engine& e) {
    vrt::LibraryMixerVolume(e, channel, millibels);
    return 0;
  });
}

extern "C" void VrtSoundFade(int channel, int from, int to, int ms, int close) {
  vrt::Guarded([&](vrt::Engine& e) {
    // Any nonzero `close` means stopping the channel once the fade ends.
    vrt::LibraryMixerFade(e, channel, from, to, ms, close != 0);
    return 0;
  });
}

extern "C" void VrtSoundClose(int channel) {
  vrt::Guarded([&](vrt::Engine& e) {
    vrt::LibraryMixerClose(e, channel);
    return 0;
  });
}
