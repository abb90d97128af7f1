/*
 * Builds SaveStream objects and moves items through them. Writer empties and reserves the buffer,
 * Appender keeps what it holds, and Reader clamps the start to the bytes. Each item routine checks
 * Writing(): a write checks the limit, and a read advances at_ and sets ranOut_ when the bytes end
 * early.
 */
#include "storage/save_stream.h"

#include <algorithm>
#include <cstring>

namespace vrt {

SaveStream SaveStream::Writer(std::string& buffer, size_t limit) {
  SaveStream s;
  buffer.clear();
  buffer.reserve(limit);
  s.out_ = &buffer;
  s.limit_ = limit;
  return s;
}

SaveStream SaveStream::Appender(std::string& buffer, size_t limit) {
  SaveStream s;
  s.out_ = &buffer;
  s.limit_ = limit;
  return s;
}

SaveStream SaveStream::Reader(std::string_view bytes, size_t at) {
  SaveStream s;
  s.in_ = bytes;
  // A start past the end becomes the end, so AtEnd() is true at once.
  s.at_ = std::min(at, bytes.size());
  return s;
}

void SaveStream::Write(const void* bytes, size_t count) {
  // The overflow flag stays set, so after one item fails every later item is dropped too, even a
  // small one; the buffer never gains later items after a gap.
  if (overflow_ || out_->size() + count > limit_) {
    overflow_ = true;
    return;
  }
  out_->append(static_cast<const char*>(bytes), count);
}

void SaveStream::Int(int32_t& value) {
  if (Writing()) {
    if (overflow_ || out_->size() + 4 > limit_) {
      overflow_ = true;
      return;
    }
    // Byte by byte: four appends in place cost less than a copy call.
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out_->push_back(static_cast<char>(v >> shift));
    return;
  }
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    if (at_ >= in_.size()) {
      ranOut_ = true;
      break;
    }
    // Byte i is shifted by 8*i (little-endian): bytes 2A 00 00 00 read as 42. If the bytes end
    // partway, the bytes already read stay in the low bits.
    v |= static_cast<uint32_t>(static_cast<unsigned char>(in_[at_++])) << (8 * i);
  }
  value = static_cast<int32_t>(v);
}

void SaveStream::Str(std::string& value) {
  Str(value, std::string::npos);
}

void SaveStream::Str(std::string& value, size_t maxBytes) {
  if (Writing()) {
    // A string holds no NUL of its own; the first one ends it.
    const size_t n = std::min(value.size(), std::strlen(value.c_str()));
    Write(value.data(), n);
    Write("", 1);
    return;
  }
  // With no NUL ahead, find gives npos and end becomes the size, which marks the read as ran out.
  const size_t end = std::min(in_.find('\0', at_), in_.size());
  if (end == in_.size()) ranOut_ = true;
  value.assign(in_.substr(at_, std::min(end - at_, maxBytes)));
  at_ = std::min(end + 1, in_.size());
}

void SaveStream::Flag(bool& value) {
  int32_t v = value ? 1 : 0;
  Int(v);
  value = v != 0;
}

void SaveStream::Put(int32_t value) {
  Int(value);
}

void SaveStream::Put(std::string_view value) {
  // Copied into a local string, so a read fills only the copy and the value is skipped.
  std::string s(value);
  Str(s);
}

}  // namespace vrt
