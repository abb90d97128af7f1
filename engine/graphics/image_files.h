// Reading pictures from files of the file system (native paths, already
// resolved): whole files or a picture that starts inside a file, such as an
// uncompressed BMP in an archive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/surface.h"

namespace vrt {

// The bytes of a file from `offset` on, at most `maxBytes` (fewer when the
// file ends first). Nothing when the file cannot be opened.
std::optional<std::vector<uint8_t>> ReadFileRange(const std::string& path, uint64_t offset,
                                                  uint64_t maxBytes);

// The BMP that starts `offset` bytes into the file: its headers, then the
// bytes they call for. False when the file cannot be opened or no surface
// can be made.
bool ReadBmpFileAt(const std::string& path, uint64_t offset, Surface& out);

}  // namespace vrt
