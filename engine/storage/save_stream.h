// The stream encoding of save files, the save-point snapshot, gloval.sav and
// envdata: items one after the other without padding; an integer is 4 bytes,
// signed, little-endian; a string is its Shift-JIS bytes and one NUL.
//
// One SaveStream either writes items into a buffer of bounded size or reads
// them back. Each part of the engine walks its items through one routine
// that takes the stream by reference, so writing and reading go through
// the same lines and cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vrt {

class SaveStream {
 public:
  // Writes into `buffer` (emptied first); the bytes may not pass `limit`.
  static SaveStream Writer(std::string& buffer, size_t limit);
  // Writes after what `buffer` holds.
  static SaveStream Appender(std::string& buffer, size_t limit);
  // Reads `bytes` from `at` on; `bytes` must outlive the stream.
  static SaveStream Reader(std::string_view bytes, size_t at = 0);

  bool Writing() const { return out_ != nullptr; }
  bool Reading() const { return out_ == nullptr; }

  // Writes the value or reads into it. An integer read at the end of the
  // bytes is 0; a string read stops at a NUL or at the end.
  void Int(int32_t& value);
  void Str(std::string& value);
  // A string read back keeps at most `maxBytes` (a damaged file cannot
  // make a field longer than its owner takes).
  void Str(std::string& value, size_t maxBytes);
  // A flag as an integer item: 1 or 0 written, any non-zero read as set.
  void Flag(bool& value);
  // A value that is written but not kept: reading skips it.
  void Put(int32_t value);
  void Put(std::string_view value);

  // Writing would have passed the limit (what did not fit was dropped).
  bool Overflowed() const { return overflow_; }
  // A reader found a value no save holds (a count out of range, say).
  void MarkDamaged() { damaged_ = true; }
  bool Damaged() const { return damaged_; }
  // Reading has met the end of the bytes.
  bool AtEnd() const { return at_ >= in_.size(); }
  // A read found the bytes ended before its item did.
  bool RanOut() const { return ranOut_; }
  size_t Position() const { return Writing() ? out_->size() : at_; }

 private:
  SaveStream() = default;
  void Write(const void* bytes, size_t count);

  std::string* out_ = nullptr;
  size_t limit_ = 0;
  bool overflow_ = false;
  bool damaged_ = false;
  bool ranOut_ = false;
  std::string_view in_;
  size_t at_ = 0;
};

}  // namespace vrt
