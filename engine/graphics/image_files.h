// Reading pictures from files of the file system (native paths, already
// resolved): whole files or a picture that starts inside a file, such as an
// uncompressed BMP in an archive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/surface.h"

namespace vrt {

// The BMP that starts `offset` bytes into the file: its headers, then the
// bytes they call for. False when the file cannot be opened or no surface
// can be made.
bool ReadBmpFileAt(const std::string& path, uint64_t offset, Surface& out);

}  // namespace vrt
