// Image plug-ins: libraries registered with `spi` for a file extension,
// which decode a picture through their export GetPicture (the common image
// plug-in interface):
//
//   int GetPicture(const char* buf, long len, unsigned int flag,
//                  void** info, void** pixels,
//                  int (*progress)(int, int, long), long data);
//
// For a file, buf is its native path, len 0 and flag 0; for bytes in
// memory, buf points to them, len is their count and flag 1. The engine
// passes no progress callback and 0. The result 0 means success: *info then
// holds a BMP information header (40 bytes) followed by its palette, and
// *pixels the rows, bottom-up.
//
// Native builds allocate the two blocks as they like and must also export
//
//   void FreePicture(void* block);
//
// through which the engine gives back every block GetPicture stored (also
// after a failure), once, after copying the picture. So the blocks are
// always freed by the code that allocated them, whatever allocator it uses.
// A library without FreePicture is not called.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/surface.h"

namespace vrt {

struct Engine;

inline constexpr size_t kMaxImagePlugins = 50;

// spi: registers "library|extension", lower-cased. The 51st registration is
// the error "SPI設定が多すぎます。".
void RegisterImagePlugin(Engine& e, std::string_view text);

// The library (as registered) of the first registration whose extension
// equals `extension` lower-cased; nothing when none matches.
std::optional<std::string> ImagePluginFor(const Engine& e, std::string_view extension);

// Decodes the file at `path` (native) with the plug-in library `library`
// (a name as a script writes it, relative to the game folder). False (and
// `out` empty) when the library or its exports are missing, GetPicture
// fails, or its picture cannot be made into a surface.
bool LoadByPlugin(Engine& e, std::string_view library, const std::string& path, Surface& out);

// The same for bytes in memory (an entry read from an archive).
bool LoadByPluginFromMemory(Engine& e, std::string_view library, std::span<const uint8_t> bytes,
                            Surface& out);

}  // namespace vrt
