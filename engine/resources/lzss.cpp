// The forms of the LZSS decoder.
#include "resources/lzss.h"

#include <vector>

#include "resources/archives.h"

namespace vrt {
namespace {

// Put returns false as soon as the span is full, including right after writing its last byte, so
// the decoder stops exactly at the span's end; a Put on a span that is already full writes
// nothing.
class SpanSink {
 public:
  explicit SpanSink(std::span<uint8_t> out) : pos_(out.data()), end_(out.data() + out.size()) {}
  bool Put(uint8_t c) {
    if (pos_ == end_) return false;
    *pos_++ = c;
    return pos_ != end_;
  }
  uint8_t* pos() const { return pos_; }

 private:
  uint8_t* pos_;
  uint8_t* end_;
};

class VectorSink {
 public:
  explicit VectorSink(std::vector<uint8_t>& out) : out_(out) {}
  // VectorSink never stops the decode: the vector grows until the input runs out.
  bool Put(uint8_t c) {
    out_.push_back(c);
    return true;
  }

 private:
  std::vector<uint8_t>& out_;
};

constexpr size_t kChunkBytes = 64 * 1024;

// Reads at most `limit` bytes of a file through a buffer.
class FileSource {
 public:
  // The limit bounds the bytes taken from `in`, so the decoder never reads past the entry's stored
  // length even when more data follows.
  FileSource(std::istream& in, uint64_t limit) : in_(in), left_(limit), buffer_(kChunkBytes) {}
  bool Next(uint8_t& b) {
    if (pos_ == end_ && !Refill()) return false;
    b = *pos_++;
    return true;
  }

 private:
  bool Refill() {
    // There are no more bytes once the limit is spent or the stream has failed or ended.
    if (left_ == 0 || !in_) return false;
    // Each read asks for the smaller of what is left and the 64 KiB buffer, e.g. a limit of 100000
    // reads 65536 and then 34464.
    const auto want = static_cast<std::streamsize>(std::min<uint64_t>(left_, buffer_.size()));
    in_.read(reinterpret_cast<char*>(buffer_.data()), want);
    const auto got = static_cast<size_t>(in_.gcount());
    // Only the bytes actually read are counted, so a file shorter than the limit ends with got 0
    // and Next returns false.
    left_ -= got;
    pos_ = buffer_.data();
    end_ = pos_ + got;
    return got > 0;
  }

  std::istream& in_;
  uint64_t left_;
  std::vector<uint8_t> buffer_;
  const uint8_t* pos_ = nullptr;
  const uint8_t* end_ = nullptr;
};

// Writes through a buffer; stops the decode once a write has failed.
class FileSink {
 public:
  explicit FileSink(std::ostream& out) : out_(out) { buffer_.reserve(kChunkBytes); }
  bool Put(uint8_t c) {
    buffer_.push_back(c);
    // A full buffer is written out at once, and a failed write returns false and ends the decode.
    return buffer_.size() < kChunkBytes || Flush();
  }
  // LzssDecodeFile also calls this at the end for the partly filled buffer; the result is the
  // output stream's state after the write.
  bool Flush() {
    out_.write(reinterpret_cast<const char*>(buffer_.data()),
               static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
    return static_cast<bool>(out_);
  }

 private:
  std::ostream& out_;
  std::vector<uint8_t> buffer_;
};

}  // namespace

size_t LzssDecode(std::span<const uint8_t> input, std::span<uint8_t> out) {
  // An empty span returns 0 without reading the input.
  if (out.empty()) return 0;
  LzssMemorySource source(input);
  SpanSink sink(out);
  LzssDecodeStream(source, sink);
  // The count written is how far the sink's pointer moved, which is at most out.size().
  return static_cast<size_t>(sink.pos() - out.data());
}

void LzssDecodeAll(std::span<const uint8_t> input, std::vector<uint8_t>& out) {
  LzssMemorySource source(input);
  VectorSink sink(out);
  LzssDecodeStream(source, sink);
}

bool LzssDecodeFile(std::istream& in, uint64_t storedLength, std::ostream& out) {
  FileSource source(in, storedLength);
  FileSink sink(out);
  LzssDecodeStream(source, sink);
  // Only the output side decides the result: input that ends early still gives true when every
  // write succeeded.
  return sink.Flush();
}

}  // namespace vrt
