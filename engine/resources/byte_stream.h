// Sequential reading of archive directories, from bytes in memory or from a
// file through a buffer (directories are read entry by entry, and a file is
// never read further than its directory). Every read checks the end: a read
// that would pass it fails.
#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <vector>

namespace vrt {

class ByteStream {
 public:
  explicit ByteStream(std::span<const uint8_t> bytes)
      : pos_(bytes.data()), end_(bytes.data() + bytes.size()) {}
  // Reads `file` from its current position through a buffer.
  explicit ByteStream(std::istream& file) : file_(&file) {}
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;

  bool Skip(size_t count);
  bool U8(uint8_t& value) {
    if (pos_ == end_ && !Refill()) return false;
    value = *pos_++;
    return true;
  }
  bool Be16(uint16_t& value);
  bool Be32(uint32_t& value);
  bool Le32(uint32_t& value);
  // Exactly `count` bytes, or false.
  bool Bytes(uint8_t* out, size_t count);

  enum class Text : uint8_t {
    Ended,      // the end byte was found (and consumed)
    TooLong,    // more than maxBytes bytes come before it
    StreamEnd,  // the stream ended first
  };
  // The bytes up to the next `endByte` into `out` (without it).
  Text ReadText(uint8_t endByte, size_t maxBytes, std::string& out);

 private:
  static constexpr size_t kBufferBytes = 64 * 1024;
  bool Refill();

  std::istream* file_ = nullptr;
  std::vector<uint8_t> buffer_;
  const uint8_t* pos_ = nullptr;
  const uint8_t* end_ = nullptr;
};

}  // namespace vrt
