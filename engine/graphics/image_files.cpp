#include "graphics/image_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "graphics/decoders.h"

namespace vrt {

std::optional<std::vector<uint8_t>> ReadFileRange(const std::string& path, uint64_t offset,
                                                  uint64_t maxBytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Only regular files: the size of anything else says nothing of its bytes.
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  const uint64_t fileSize = fs::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  if (ec || !in) return std::nullopt;
  std::vector<uint8_t> bytes;
  if (offset >= fileSize) return bytes;
  // Sized by what the file holds, so that a header claiming gigabytes
  // allocates nothing it cannot fill.
  bytes.resize(static_cast<size_t>(std::min(maxBytes, fileSize - offset)));
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

bool ReadBmpFileAt(const std::string& path, uint64_t offset, Surface& out) {
  out = Surface{};
  constexpr uint64_t kHeadersBytes = 54;
  auto header = ReadFileRange(path, offset, kHeadersBytes);
  if (!header) return false;
  // A file too short for its headers still decodes (to nothing or black) as
  // far as it goes.
  const uint64_t needed = std::max(BmpBytesNeeded(*header), kHeadersBytes);
  auto bytes = ReadFileRange(path, offset, needed);
  return bytes && DecodeBmp(*bytes, out);
}

}  // namespace vrt
