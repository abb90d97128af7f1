// JPEG pictures: the platform's decoder writes the rows straight into a new
// 24-bit surface, top row last in memory (the surface runs bottom-up).
#include "graphics/decoders.h"
#include "platform/jpeg.h"

namespace vrt {

bool DecodeJpeg(std::span<const uint8_t> bytes, Surface& out) {
  out = Surface{};
  const bool ok = jpeg::DecodeBgr(bytes, [&out](int width, int height) -> jpeg::RowTarget {
    if (!CreateSurface(out, width, height, 24)) return {};
    return {out.Row(0), -static_cast<ptrdiff_t>(out.Stride())};
  });
  if (!ok) out = Surface{};
  return ok;
}

}  // namespace vrt
