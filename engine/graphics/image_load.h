// Building image records: the image tag builder and the file routes behind
// it (loose files by extension, the VT2 and VTA archives, extractor
// libraries, image plug-ins) and jpegmode's retry. The commands are in the
// subsystem's rows (graphics/graphics.h).
#pragma once

#include <string_view>

#include "graphics/surface.h"

namespace vrt {

struct Engine;

// Builds `record` from an image tag (Shift-JIS): reuse, reset, layer form,
// filters, mode section, cells and timing, rectangle form, text image, file,
// mask file, load check, filters. Reports through the error box.
void BuildImage(Engine& e, SpriteImage& record, std::string_view tag);

// The entry every image command uses: BuildImage, and in jpeg mode the retry
// with the extension rewritten.
void LoadImageJpegMode(Engine& e, SpriteImage& record, std::string_view tag);

// Loads the file part of a tag into `record` (its cell count and mode are
// already set): loose file by extension, VT2, VTA, extractor libraries, the
// missing-file rules. Leaves the record empty when nothing was loaded.
void LoadImageFile(Engine& e, SpriteImage& record, std::string_view name);

}  // namespace vrt
