// BMP files: the 14-byte file header, the 40-byte information header, the
// palette, the pixels. The reader trusts the headers (a lying header gives a
// wrong picture) but never reads outside the bytes it was given and never
// writes outside the surface it made.
#include <algorithm>
#include <cstring>
#include <optional>

#include "graphics/decoders.h"

namespace vrt {
namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kHeadersBytes = kFileHeaderBytes + kInfoHeaderBytes;

// Little-endian fields; bytes beyond the end read as 0.
uint32_t Le(std::span<const uint8_t> bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) {
    if (at + i < bytes.size()) value |= uint32_t{bytes[at + i]} << (8 * i);
  }
  return value;
}

// The 40-byte information header at `at`.
BitmapInfoHeader ReadInfoHeader(std::span<const uint8_t> bytes, size_t at) {
  BitmapInfoHeader h;
  h.size = Le(bytes, at, 4);
  h.width = static_cast<int32_t>(Le(bytes, at + 4, 4));
  h.height = static_cast<int32_t>(Le(bytes, at + 8, 4));
  h.planes = static_cast<uint16_t>(Le(bytes, at + 12, 2));
  h.bitCount = static_cast<uint16_t>(Le(bytes, at + 14, 2));
  h.compression = Le(bytes, at + 16, 4);
  h.imageSize = Le(bytes, at + 20, 4);
  h.xPelsPerMeter = static_cast<int32_t>(Le(bytes, at + 24, 4));
  h.yPelsPerMeter = static_cast<int32_t>(Le(bytes, at + 28, 4));
  h.colorsUsed = Le(bytes, at + 32, 4);
  h.colorsImportant = Le(bytes, at + 36, 4);
  return h;
}

bool KnownDepth(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Palette entries the file holds: colours used, or the depth's count when 0.
uint64_t EntriesInFile(const BitmapInfoHeader& h) {
  return h.colorsUsed != 0 ? h.colorsUsed : static_cast<uint64_t>(PaletteEntriesOf(h.bitCount));
}

// Whether a surface can be made for the header (the size limit included).
bool Decodable(const BitmapInfoHeader& h) {
  if (!KnownDepth(h.bitCount) || h.width <= 0 || h.height <= 0) return false;
  // The pixel count first: width x height fits 64 bits, the byte counts
  // only once it is known to be small.
  if (int64_t{h.width} * h.height > kMaxSurfaceBytes / 4) return false;
  return SurfaceStride(h.bitCount, h.width) * h.height <= kMaxSurfaceBytes;
}

void PutLe(std::vector<uint8_t>& out, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::optional<DibSizes> DibBlockSizes(std::span<const uint8_t> header) {
  if (header.size() < kInfoHeaderBytes) return std::nullopt;
  const BitmapInfoHeader h = ReadInfoHeader(header, 0);
  if (!Decodable(h)) return std::nullopt;
  DibSizes sizes;
  sizes.infoBytes =
      kInfoHeaderBytes + std::min<uint64_t>(EntriesInFile(h), PaletteEntriesOf(h.bitCount)) * 4;
  sizes.pixelBytes = static_cast<uint64_t>(SurfaceStride(h.bitCount, h.width) * h.height);
  return sizes;
}

bool DecodeDib(std::span<const uint8_t> infoBlock, std::span<const uint8_t> pixels, Surface& out) {
  out = Surface{};
  const BitmapInfoHeader h = ReadInfoHeader(infoBlock, 0);
  if (!Decodable(h) || !CreateSurface(out, h.width, h.height, h.bitCount)) return false;
  // The palette holds at most the depth's entries.
  const size_t paletteBytes = out.palette.size();
  const size_t kept = static_cast<size_t>(std::min<uint64_t>(EntriesInFile(h) * 4, paletteBytes));
  if (kept > 0 && infoBlock.size() > kInfoHeaderBytes) {
    const size_t available = std::min(kept, infoBlock.size() - kInfoHeaderBytes);
    std::memcpy(out.palette.data(), infoBlock.data() + kInfoHeaderBytes, available);
  }
  out.info.xPelsPerMeter = h.xPelsPerMeter;
  out.info.yPelsPerMeter = h.yPelsPerMeter;
  out.info.compression = h.compression;
  out.info.colorsUsed = static_cast<uint32_t>(std::min<uint64_t>(h.colorsUsed, paletteBytes / 4));
  out.info.colorsImportant = h.colorsImportant;
  // A compressed (RLE) picture is not decoded: its pixels stay black.
  if (h.compression != 0) return true;
  const size_t available = std::min(out.pixels.size(), pixels.size());
  if (available > 0) std::memcpy(out.pixels.data(), pixels.data(), available);
  return true;
}

bool DecodeBmp(std::span<const uint8_t> bytes, Surface& out) {
  const std::span<const uint8_t> infoBlock = bytes.size() > kFileHeaderBytes
                                                 ? bytes.subspan(kFileHeaderBytes)
                                                 : std::span<const uint8_t>{};
  // The pixels follow every palette entry the file holds, also entries
  // beyond the depth's count (which the picture does not keep).
  const BitmapInfoHeader h = ReadInfoHeader(infoBlock, 0);
  const uint64_t pixelsAt = kHeadersBytes + EntriesInFile(h) * 4;
  const std::span<const uint8_t> pixels =
      pixelsAt < bytes.size() ? bytes.subspan(pixelsAt) : std::span<const uint8_t>{};
  return DecodeDib(infoBlock, pixels, out);
}

uint64_t BmpBytesNeeded(std::span<const uint8_t> header) {
  if (header.size() < kHeadersBytes) return 0;
  const BitmapInfoHeader h = ReadInfoHeader(header, kFileHeaderBytes);
  if (!Decodable(h)) return 0;
  const uint64_t pixels =
      h.compression == 0 ? static_cast<uint64_t>(SurfaceStride(h.bitCount, h.width) * h.height) : 0;
  return kHeadersBytes + EntriesInFile(h) * 4 + pixels;
}

std::vector<uint8_t> EncodeBmp(const Surface& surface) {
  const BitmapInfoHeader& h = surface.info;
  // Palette pictures carry their palette (colours used entries, or the
  // depth's count when 0); the others none, and colours used 0.
  const uint32_t depthEntries = static_cast<uint32_t>(PaletteEntriesOf(h.bitCount));
  const uint32_t colorsUsed = std::min(h.colorsUsed, depthEntries);
  const uint32_t entries = colorsUsed != 0 ? colorsUsed : depthEntries;
  const uint32_t paletteBytes = entries * 4;
  const uint32_t pixelBytes = static_cast<uint32_t>(SurfaceStride(h.bitCount, h.width) * h.height);
  const uint32_t dataOffset = static_cast<uint32_t>(kHeadersBytes) + paletteBytes;

  std::vector<uint8_t> out;
  out.reserve(dataOffset + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  PutLe(out, dataOffset + pixelBytes, 4);  // file size
  PutLe(out, 0, 2);                        // reserved
  PutLe(out, 0, 2);
  PutLe(out, dataOffset, 4);
  PutLe(out, static_cast<uint32_t>(kInfoHeaderBytes), 4);
  PutLe(out, static_cast<uint32_t>(h.width), 4);
  PutLe(out, static_cast<uint32_t>(h.height), 4);
  PutLe(out, 1, 2);  // planes
  PutLe(out, h.bitCount, 2);
  PutLe(out, 0, 4);  // compression: none
  PutLe(out, 0, 4);  // image size
  PutLe(out, static_cast<uint32_t>(h.xPelsPerMeter), 4);
  PutLe(out, static_cast<uint32_t>(h.yPelsPerMeter), 4);
  PutLe(out, colorsUsed, 4);
  PutLe(out, 0, 4);  // colours important

  const size_t havePalette = std::min<size_t>(paletteBytes, surface.palette.size());
  out.insert(out.end(), surface.palette.begin(), surface.palette.begin() + havePalette);
  out.resize(dataOffset, 0);
  const size_t havePixels = std::min<size_t>(pixelBytes, surface.pixels.size());
  out.insert(out.end(), surface.pixels.begin(), surface.pixels.begin() + havePixels);
  out.resize(size_t{dataOffset} + pixelBytes, 0);
  return out;
}

}  // namespace vrt
