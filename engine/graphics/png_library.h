// The PNG library games name as "dadoz.dll" (our native build is dadoz.so,
// built from libs/png). It counts as present when the game folder holds
// dadoz.dll or dadoz.so; the native build in the game folder is then used
// if there is one, else the one installed beside the engine. It is bound
// once, when the engine starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/surface.h"

namespace vrt {

struct Engine;

// The two exports, with the C calling convention.
//   PngGetInfo(width out, height out, file name, byte offset, alpha flag,
//              cell count): 1 and the size of the surface to make (the
//              width doubled with the alpha flag), or 0.
//   PngLoad(pixels of that surface): 1 when it filled the surface, else 0.
using PngGetInfoFn = int (*)(int* width, int* height, const char* fileName, long long offset,
                             int alpha, int cells);
using PngLoadFn = int (*)(unsigned char* pixels);

struct PngLibrary {
  PngGetInfoFn getInfo = nullptr;
  PngLoadFn load = nullptr;
  bool Present() const { return getInfo != nullptr && load != nullptr; }
};

// The native path of the library to load, or nothing when the game folder
// holds neither dadoz.dll nor dadoz.so.
std::optional<std::string> PngLibraryPath(Engine& e);

// Binds the library through the library cache when it is present (at start).
void BindPngLibrary(Engine& e);
bool PngLibraryPresent(Engine& e);

// A PNG read by the library: the one that starts `offset` bytes into the
// file at `path` (native). With `alpha` each of the `cells` cells holds its
// image and its mask side by side. False (and `out` empty) when the library
// is absent or refuses the file, or the surface cannot be made.
bool LoadPng(Engine& e, const std::string& path, uint64_t offset, bool alpha, int cells,
             Surface& out);

}  // namespace vrt
