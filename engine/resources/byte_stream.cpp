/*
 * Serves reads either from a fixed span or, for a file, from a 64 KiB buffer that Refill fills
 * from the istream whenever pos_ meets end_. Each reader takes what is buffered, refills when it
 * runs dry, and fails once Refill yields nothing.
 */
#include "resources/byte_stream.h"

#include <cstring>

namespace vrt {

bool ByteStream::Refill() {
  // A span stream has no file_, so reaching the span's end fails here.
  if (file_ == nullptr || !*file_) return false;
  buffer_.resize(kBufferBytes);
  file_->read(reinterpret_cast<char*>(buffer_.data()),
              static_cast<std::streamsize>(buffer_.size()));
  // gcount is short at the file's end; zero bytes read reports failure.
  const auto got = static_cast<size_t>(file_->gcount());
  pos_ = buffer_.data();
  end_ = pos_ + got;
  return got > 0;
}

bool ByteStream::Bytes(uint8_t* out, size_t count) {
  while (count > 0) {
    if (pos_ == end_ && !Refill()) return false;
    // A failed refill partway leaves the bytes already copied in out.
    const size_t take = std::min(count, static_cast<size_t>(end_ - pos_));
    std::memcpy(out, pos_, take);
    pos_ += take;
    out += take;
    count -= take;
  }
  return true;
}

bool ByteStream::Skip(size_t count) {
  while (count > 0) {
    if (pos_ == end_ && !Refill()) return false;
    const size_t take = std::min(count, static_cast<size_t>(end_ - pos_));
    pos_ += take;
    count -= take;
  }
  return true;
}

bool ByteStream::Be16(uint16_t& value) {
  uint8_t b[2];
  if (!Bytes(b, 2)) return false;
  // Big-endian: bytes 0x12 0x34 give 0x1234.
  value = static_cast<uint16_t>(b[0] << 8 | b[1]);
  return true;
}

bool ByteStream::Be32(uint32_t& value) {
  uint8_t b[4];
  if (!Bytes(b, 4)) return false;
  value = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
  return true;
}

bool ByteStream::Le32(uint32_t& value) {
  uint8_t b[4];
  if (!Bytes(b, 4)) return false;
  // Little-endian: bytes 01 00 00 00 give 1.
  value = uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0];
  return true;
}

ByteStream::Text ByteStream::ReadText(uint8_t endByte, size_t maxBytes, std::string& out) {
  out.clear();
  for (;;) {
    if (pos_ == end_ && !Refill()) return Text::StreamEnd;
    const size_t available = static_cast<size_t>(end_ - pos_);
    // For example, maxBytes 255 with 200 bytes kept gives allowed 55, so at most 56 bytes are
    // searched.
    const size_t allowed = maxBytes - out.size();
    // One byte more than allowed is looked at: it must be the end byte.
    const size_t look = std::min(available, allowed + 1);
    const auto* found = static_cast<const uint8_t*>(std::memchr(pos_, endByte, look));
    if (found != nullptr) {
      out.append(reinterpret_cast<const char*>(pos_), static_cast<size_t>(found - pos_));
      pos_ = found + 1;
      return Text::Ended;
    }
    // No end byte within allowed + 1 bytes means the text is longer than maxBytes.
    if (look > allowed) return Text::TooLong;
    out.append(reinterpret_cast<const char*>(pos_), look);
    pos_ += look;
  }
}

}  // namespace vrt
