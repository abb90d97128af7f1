// Picture decoders: from the bytes of a file to a Surface, or a clear
// refusal. They know nothing of the script or the archives, so the fuzz
// targets and the author tool use them directly.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/surface.h"

namespace vrt {

// BMP: the 14-byte file header and the 40-byte information header, the
// palette (colours used entries, or the depth's count when 0) right after
// them, the pixels right after the palette when not compressed. Nothing is
// validated beyond keeping every read inside `bytes`: a lying header gives
// a wrong picture, missing bytes stay zero. False only when no surface can
// be made (a size that is not positive, or too large).
bool DecodeBmp(std::span<const uint8_t> bytes, Surface& out);

// A picture handed over as a device-independent bitmap (by image plug-ins):
// `infoBlock` is the 40-byte information header followed by the palette,
// `pixels` the rows. The same rules as a BMP file's.
bool DecodeDib(std::span<const uint8_t> infoBlock, std::span<const uint8_t> pixels, Surface& out);

// The bytes DecodeDib reads of a bitmap whose information header is the
// first 40 bytes of `header`: the header with the palette entries the
// picture keeps (colours used, or the depth's count when 0, at most the
// depth's count), and the pixels. Nothing when no surface can be made.
struct DibSizes {
  uint64_t infoBytes = 0;
  uint64_t pixelBytes = 0;
};
std::optional<DibSizes> DibBlockSizes(std::span<const uint8_t> header);

// Bytes needed to decode the BMP whose first 54 bytes are `header` (headers,
// palette and pixels), for reading one from the middle of a file. 0 when
// `header` is shorter than 54 bytes or the picture is too large.
uint64_t BmpBytesNeeded(std::span<const uint8_t> header);

// A BMP file of the surface (8-bit surfaces with their palette).
std::vector<uint8_t> EncodeBmp(const Surface& surface);

// SPB, the engine's packed 24-bit bitmap: 16-bit width and height, then the
// three colour planes. A stream that ends early leaves the rest black. False
// only when no surface can be made.
bool DecodeSpb(std::span<const uint8_t> bytes, Surface& out);

// An SPB stream of a 24-bit surface that DecodeSpb turns back into the same
// pixels (for the author tools, and the tests and benchmarks of the
// decoder). Each group of 4 takes the narrowest bit width that holds its
// deltas. Empty when the surface is not 24-bit or larger than 65535 pixels
// a side.
std::vector<uint8_t> EncodeSpb(const Surface& surface);

// JPEG through libjpeg-turbo (no colour management): a 24-bit surface of the
// picture's own pixel size. False when the bytes are no JPEG it can decode.
bool DecodeJpeg(std::span<const uint8_t> bytes, Surface& out);

}  // namespace vrt
