/*
 * Finds the optional library "dadoz", binds its PngGetInfo and PngLoad exports into the shared
 * PngLibrary record, and decodes PNGs through them into 24-bit surfaces. BindPngLibrary must run
 * before LoadPng, which asks the library for the size, then has it fill the new surface.
 */
#include "graphics/png_library.h"

#include "core/engine.h"
#include "graphics/graphics_owners.h"

namespace vrt {

std::optional<std::string> PngLibraryPath(Engine& e) {
  return LibraryCache::OptionalLibraryPath(e.files, "dadoz");
}

void BindPngLibrary(Engine& e) {
  PngLibrary& png = GraphicsOwnersOf(e).png;
  png = PngLibrary{};
  const auto path = PngLibraryPath(e);
  if (!path) return;
  png.getInfo = reinterpret_cast<PngGetInfoFn>(e.libraries.GetProc(*path, "PngGetInfo"));
  png.load = reinterpret_cast<PngLoadFn>(e.libraries.GetProc(*path, "PngLoad"));
  // Resets the record when the bound exports don't make it Present().
  if (!png.Present()) png = PngLibrary{};
}

bool PngLibraryPresent(Engine& e) {
  return GraphicsOwnersOf(e).png.Present();
}

bool LoadPng(Engine& e, const std::string& path, uint64_t offset, bool alpha, int cells,
             Surface& out) {
  out = Surface{};
  const PngLibrary& png = GraphicsOwnersOf(e).png;
  if (!png.Present()) return false;
  int width = 0, height = 0;
  // Zero means failure; the size must be known before allocating.
  if (png.getInfo(&width, &height, path.c_str(), static_cast<long long>(offset), alpha ? 1 : 0,
                  cells) == 0) {
    return false;
  }
  if (!CreateSurface(out, width, height, 24)) {
    png.load(nullptr);  // lets the library drop the open file
    return false;
  }
  // A failed fill empties `out`, so partial pixels never survive.
  if (png.load(out.pixels.data()) == 0) {
    out = Surface{};
    return false;
  }
  return true;
}

}  // namespace vrt
