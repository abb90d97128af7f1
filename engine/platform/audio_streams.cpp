// Ogg Vorbis (libvorbisfile) and MP3 (libmpg123), both read from memory
// and both decoded a piece at a time through one converter that lives as
// long as the stream, so that pieces join without a seam. A rewind puts the
// decoder back at frame 0 and the converter back to its first state: the
// second pass gives exactly the samples of the first.
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "platform/audio_decode_parts.h"

namespace vrt::audio {
namespace {

// The file's bytes with a read position, for the libraries' read and seek
// callbacks.
struct MemoryReader {
  std::span<const uint8_t> bytes;
  size_t pos = 0;

  size_t ReadInto(void* to, size_t count) {
    const size_t n = std::min(count, bytes.size() - std::min(pos, bytes.size()));
    if (n > 0) std::memcpy(to, bytes.data() + pos, n);
    pos += n;
    return n;
  }
  // The new position, or -1 when it would lie before the start.
  int64_t Seek(int64_t offset, int whence) {
    const int64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? int64_t(pos)
                                              : int64_t(bytes.size());
    if (offset < -base) return -1;
    pos = size_t(base + offset);
    return int64_t(pos);
  }
};

// ---- Ogg Vorbis ----

size_t OggRead(void* ptr, size_t size, size_t count, void* source) {
  if (size == 0) return 0;
  return static_cast<MemoryReader*>(source)->ReadInto(ptr, size * count) / size;
}
int OggSeek(void* source, ogg_int64_t offset, int whence) {
  return static_cast<MemoryReader*>(source)->Seek(offset, whence) < 0 ? -1 : 0;
}
long OggTell(void* source) {
  return long(static_cast<MemoryReader*>(source)->pos);
}

// Vorbis orders 3 to 8 channels differently from libswresample's order (the
// order of the channel mask's bits). For each count: the mask, and for each
// position in mask order the Vorbis channel that goes there.
struct VorbisChannels {
  uint64_t mask;
  int from[8];
};
constexpr VorbisChannels kVorbisChannels[9] = {
    {},
    {AV_CH_LAYOUT_MONO, {0}},
    {AV_CH_LAYOUT_STEREO, {0, 1}},
    {AV_CH_LAYOUT_SURROUND, {0, 2, 1}},
    {AV_CH_LAYOUT_QUAD, {0, 1, 2, 3}},
    {AV_CH_LAYOUT_5POINT0_BACK, {0, 2, 1, 3, 4}},
    {AV_CH_LAYOUT_5POINT1_BACK, {0, 2, 1, 5, 3, 4}},
    {AV_CH_LAYOUT_6POINT1, {0, 2, 1, 6, 5, 3, 4}},
    {AV_CH_LAYOUT_7POINT1, {0, 2, 1, 7, 5, 6, 3, 4}},
};

// Pieces asked of the decoder, in frames.
constexpr int kOggPieceFrames = 4096;
// Gaps in a damaged file are passed over; this many in a row end it.
constexpr int kMaxHolesInARow = 64;

class OggStream final : public PieceStream {
 public:
  OggStream(std::vector<uint8_t> owned, std::span<const uint8_t> bytes) : owned_(std::move(owned)) {
    reader_.bytes = owned_.empty() ? bytes : std::span<const uint8_t>(owned_);
  }
  ~OggStream() override {
    if (open_) ov_clear(&file_);
  }

  bool Open(std::string& error) {
    const ov_callbacks callbacks{OggRead, OggSeek, nullptr, OggTell};
    const int result = ov_open_callbacks(&reader_, &file_, nullptr, 0, callbacks);
    if (result != 0) {
      error = result == OV_ENOTVORBIS ? "not an Ogg Vorbis file" : "damaged Ogg Vorbis header";
      return false;
    }
    open_ = true;
    // After opening a chained file libvorbisfile (1.3.7) stands at its
    // last link; decoding starts at the first only after this seek.
    if (ov_raw_seek(&file_, 0) != 0) {
      error = "damaged Ogg Vorbis file";
      return false;
    }
    const vorbis_info* info = ov_info(&file_, -1);
    return info != nullptr &&
           CheckSource(info->channels, int(std::min(info->rate, 0x7FFFFFFFL)), error);
  }

  bool Fill(std::vector<int16_t>& out) override {
    if (ended_) return false;
    float** pcm = nullptr;
    int link = 0;
    const long frames = ov_read_float(&file_, &pcm, kOggPieceFrames, &link);
    if (frames == OV_HOLE && ++holes_ < kMaxHolesInARow) return true;
    if (frames <= 0 || !UseLink(link, out)) return End(out);
    holes_ = 0;
    const VorbisChannels& order = kVorbisChannels[channels_];
    const uint8_t* planes[8];
    for (int i = 0; i < channels_; ++i)
      planes[i] = reinterpret_cast<const uint8_t*>(pcm[order.from[i]]);
    converter_.Convert(planes, int(frames), out);
    return true;
  }

 protected:
  // Reopened from the first byte rather than sought to frame 0: in a file
  // whose first granule position is damaged, a seek to 0 starts at another
  // sample than the first decode did.
  bool RewindSource() override {
    if (open_) ov_clear(&file_);
    open_ = false;
    reader_.pos = 0;
    ended_ = false;
    holes_ = 0;
    std::string error;
    return Open(error) && converter_.Restart();
  }

 private:
  // Sets the converter up for the link the samples come from (a chained
  // file may change its channels or rate from one link to the next).
  bool UseLink(int link, std::vector<int16_t>& out) {
    const vorbis_info* info = ov_info(&file_, link);
    if (info == nullptr) return false;
    const int rate = int(std::clamp(info->rate, 0L, 0x7FFFFFFFL));
    if (converter_.Matches(AV_SAMPLE_FMT_FLTP, info->channels, rate)) return true;
    converter_.Flush(out);
    std::string error;
    if (!CheckSource(info->channels, rate, error)) return false;
    AVChannelLayout layout{};
    av_channel_layout_from_mask(&layout, kVorbisChannels[info->channels].mask);
    const bool opened = converter_.Open(AV_SAMPLE_FMT_FLTP, layout, rate, error);
    av_channel_layout_uninit(&layout);
    channels_ = opened ? info->channels : 0;
    return opened;
  }

  bool End(std::vector<int16_t>& out) {
    converter_.Flush(out);
    ended_ = true;
    return false;
  }

  std::vector<uint8_t> owned_;
  MemoryReader reader_;
  OggVorbis_File file_{};
  bool open_ = false;
  Resampler converter_;
  int channels_ = 0;
  int holes_ = 0;
  bool ended_ = false;
};

// ---- MP3 ----

mpg123_ssize_t Mp3Read(void* source, void* to, size_t count) {
  return mpg123_ssize_t(static_cast<MemoryReader*>(source)->ReadInto(to, count));
}
off_t Mp3Seek(void* source, off_t offset, int whence) {
  return off_t(static_cast<MemoryReader*>(source)->Seek(offset, whence));
}

// Bytes of decoded output asked for at a time (16-bit samples).
constexpr size_t kMp3PieceBytes = 1152 * 2 * 2 * 4;

class Mp3Stream final : public PieceStream {
 public:
  Mp3Stream(std::vector<uint8_t> owned, std::span<const uint8_t> bytes)
      : owned_(std::move(owned)), buffer_(kMp3PieceBytes) {
    reader_.bytes = owned_.empty() ? bytes : std::span<const uint8_t>(owned_);
  }
  ~Mp3Stream() override { mpg123_delete(handle_); }

  bool Open(std::string& error) {
    int result = MPG123_OK;
    handle_ = mpg123_new(nullptr, &result);
    if (handle_ == nullptr) {
      error = "cannot start the MP3 decoder";
      return false;
    }
    // No messages on standard error; encoder delay and padding cut off
    // (from the LAME tag), so the sound has the length that was encoded.
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    // Every rate and channel count the file has, always as 16-bit samples.
    mpg123_format_none(handle_);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
      mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    mpg123_replace_reader_handle(handle_, Mp3Read, Mp3Seek, nullptr);
    return Start(error);
  }

  bool Fill(std::vector<int16_t>& out) override {
    if (ended_) return false;
    size_t bytes = 0;
    const int result = mpg123_read(handle_, buffer_.data(), buffer_.size(), &bytes);
    Convert(bytes, out);
    if (result == MPG123_NEW_FORMAT) return UseFormat(out);
    if (result == MPG123_OK) return true;
    return End(out);  // MPG123_DONE, or an error the decoder cannot pass over
  }

 protected:
  // Reopened from the first byte: the decoder's state (bit reservoir,
  // overlap) starts exactly as it did the first time.
  bool RewindSource() override {
    ended_ = false;
    mpg123_close(handle_);
    std::string error;
    return Start(error);
  }

 private:
  bool Start(std::string& error) {
    reader_.pos = 0;
    converter_ = std::make_unique<Resampler>();
    if (mpg123_open_handle(handle_, &reader_) != MPG123_OK || !UseFormat(scratch_)) {
      error = "not an MP3 file";
      return false;
    }
    return true;
  }

  bool UseFormat(std::vector<int16_t>& out) {
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK) return End(out);
    if (converter_->Matches(AV_SAMPLE_FMT_S16, channels, int(rate))) return true;
    converter_->Flush(out);
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    std::string error;
    const bool opened = converter_->Open(AV_SAMPLE_FMT_S16, layout, int(rate), error);
    av_channel_layout_uninit(&layout);
    channels_ = opened ? channels : 0;
    return opened || End(out);
  }

  void Convert(size_t bytes, std::vector<int16_t>& out) {
    if (bytes == 0 || channels_ == 0) return;
    const uint8_t* planes[1] = {buffer_.data()};
    converter_->Convert(planes, int(bytes / (2 * size_t(channels_))), out);
  }

  bool End(std::vector<int16_t>& out) {
    if (converter_->IsOpen()) converter_->Flush(out);
    ended_ = true;
    return false;
  }

  std::vector<uint8_t> owned_;
  MemoryReader reader_;
  mpg123_handle* handle_ = nullptr;
  std::vector<uint8_t> buffer_;
  std::vector<int16_t> scratch_;  // output of a flush at the start: always empty
  std::unique_ptr<Resampler> converter_;
  int channels_ = 0;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<PieceStream> OpenOgg(std::vector<uint8_t> owned, std::span<const uint8_t> bytes,
                                     std::string& error) {
  auto stream = std::make_unique<OggStream>(std::move(owned), bytes);
  if (!stream->Open(error)) return nullptr;
  return stream;
}

std::unique_ptr<PieceStream> OpenMp3(std::vector<uint8_t> owned, std::span<const uint8_t> bytes,
                                     std::string& error) {
  auto stream = std::make_unique<Mp3Stream>(std::move(owned), bytes);
  if (!stream->Open(error)) return nullptr;
  return stream;
}

}  // namespace vrt::audio
