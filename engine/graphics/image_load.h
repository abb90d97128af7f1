// Building image records: the image tag builder and the file routes behind
// it (loose files by extension, the VT2 and VTA archives, extractor
// libraries, image plug-ins) and jpegmode's retry. The commands are in the
// subsystem's rows (graphics/graphics.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/surface.h"

namespace vrt {

struct Engine;

// Builds `record` from an image tag (Shift-JIS): reuse, reset, layer form,
// filters, mode section, cells and timing, rectangle form, text image, file,
// mask file, load check, filters. Reports through the error box.
void BuildImage(Engine& e, SpriteImage& record, std::string_view tag);

// The entry every image command uses: BuildImage, and in jpeg mode the retry
// with the extension rewritten.
void LoadImageJpegMode(Engine& e, SpriteImage& record, std::string_view tag);

enum class ImageFileResult : uint8_t {
  Found,    // a file or entry of the name was read (or a placeholder made)
  Missing,  // nowhere to be found, and quiet about it (jpeg mode, noloaderror)
};

// Loads the file part of a tag into `record` (its cell count and mode are
// already set): a loose file by its extension, else the VT2 archives, the
// VTA archives, the extractor libraries, else the missing-file rules.
// Leaves the record empty when nothing was loaded; reports what cannot be
// read through the error box.
ImageFileResult LoadImageFile(Engine& e, SpriteImage& record, std::string_view name);

}  // namespace vrt
