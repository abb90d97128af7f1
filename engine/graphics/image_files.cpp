#include "graphics/image_files.h"

#include <algorithm>

#include "graphics/decoders.h"
#include "resources/archives.h"

namespace vrt {

bool ReadBmpFileAt(const std::string& path, uint64_t offset, Surface& out) {
  out = Surface{};
  constexpr uint64_t kHeadersBytes = 54;
  auto header = ReadFileBytes(path, offset, kHeadersBytes);
  if (!header) return false;
  // A file too short for its headers still decodes (to nothing or black) as
  // far as it goes.
  const uint64_t needed = std::max(BmpBytesNeeded(*header), kHeadersBytes);
  auto bytes = ReadFileBytes(path, offset, needed);
  return bytes && DecodeBmp(*bytes, out);
}

}  // namespace vrt
