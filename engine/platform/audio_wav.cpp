// Wave files. The chunks are found as the mixing channels have always found
// them: a byte-by-byte search for "fmt " from the start of the file, its
// length and format, then a search on from the format's end for "data" and
// its length. The data length is cut to the bytes present. PCM (8-bit
// unsigned, 16, 24 and 32-bit signed) is converted here; every other
// encoding (IEEE float, ADPCM, mu-law, A-law, GSM ...) is handed whole to
// libsndfile.
#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "platform/audio_decode_parts.h"

namespace vrt::audio {
namespace {

constexpr uint32_t kTagPcm = 1;
constexpr uint32_t kTagExtensible = 0xFFFE;
// Only the first 144 bytes of a format chunk are kept; its fields all lie
// in the first 40.
constexpr size_t kMaxFormatBytes = 144;
// Source frames converted at a time.
constexpr size_t kPieceFrames = 8192;

struct WavChunks {
  std::span<const uint8_t> format;  // at most kMaxFormatBytes
  std::span<const uint8_t> data;    // cut to the bytes present
};

// Offset of the first `tag` at or after `from`, or the size when none.
size_t FindTag(std::span<const uint8_t> bytes, size_t from, const char* tag) {
  const auto* t = reinterpret_cast<const uint8_t*>(tag);
  const auto begin = bytes.begin() + ptrdiff_t(std::min(from, bytes.size()));
  return size_t(std::search(begin, bytes.end(), t, t + 4) - bytes.begin());
}

// The end of the file before a chunk's tag, its length or (for the format)
// its bytes gives that chunk's problem.
WavProblem FindChunks(std::span<const uint8_t> bytes, WavChunks& chunks) {
  const size_t fmt = FindTag(bytes, 0, "fmt ");
  if (fmt + 8 > bytes.size()) return WavProblem::NoFormat;
  const uint32_t formatLength = ReadLe32(&bytes[fmt + 4]);
  if (formatLength > bytes.size() - (fmt + 8)) return WavProblem::NoFormat;
  chunks.format = bytes.subspan(fmt + 8, std::min<size_t>(formatLength, kMaxFormatBytes));
  const size_t data = FindTag(bytes, fmt + 8 + formatLength, "data");
  if (data + 8 > bytes.size()) return WavProblem::NoData;
  const size_t length = std::min<size_t>(ReadLe32(&bytes[data + 4]), bytes.size() - (data + 8));
  chunks.data = bytes.subspan(data + 8, length);
  return WavProblem::None;
}

struct WavFormat {
  uint32_t tag = 0;
  int channels = 0;
  int rate = 0;
  int bits = 0;
  uint64_t channelMask = 0;  // from the extensible form; 0 when absent
};

// Fields the chunk lacks read as 0.
WavFormat ParseFormat(std::span<const uint8_t> chunk) {
  uint8_t f[40] = {};
  std::memcpy(f, chunk.data(), std::min(chunk.size(), sizeof f));
  WavFormat format;
  format.tag = ReadLe16(f);
  format.channels = int(ReadLe16(f + 2));
  format.rate = int(std::min<uint32_t>(ReadLe32(f + 4), 0x7FFFFFFF));
  format.bits = int(ReadLe16(f + 14));
  // The extensible form names its encoding in the first two bytes of its
  // sub-format GUID, and where its channels go.
  if (format.tag == kTagExtensible && chunk.size() >= 40) {
    format.channelMask = ReadLe32(f + 20);
    format.tag = ReadLe16(f + 24);
  }
  return format;
}

// The layout of a wave file's channels: its mask when that names as many
// channels, else the usual order for the count.
AVChannelLayout WavLayout(const WavFormat& format) {
  AVChannelLayout layout{};
  if (format.channelMask == 0 || av_channel_layout_from_mask(&layout, format.channelMask) < 0 ||
      layout.nb_channels != format.channels) {
    av_channel_layout_uninit(&layout);
    av_channel_layout_default(&layout, format.channels);
  }
  return layout;
}

// Converts PCM data a piece at a time through an aligned buffer (the data
// may start at any byte); 24-bit samples are widened to 32 bits.
bool DecodePcm(const WavFormat& format, std::span<const uint8_t> data, PcmSound& out,
               std::string& error) {
  if (format.bits < 1 || format.bits > 32) {
    error = "unsupported PCM sample size " + std::to_string(format.bits);
    return false;
  }
  const int sampleBytes = (format.bits + 7) / 8;
  static constexpr AVSampleFormat kFormats[] = {AV_SAMPLE_FMT_U8, AV_SAMPLE_FMT_S16,
                                                AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_S32};
  AVChannelLayout layout = WavLayout(format);
  Resampler converter;
  const bool opened = converter.Open(kFormats[sampleBytes - 1], layout, format.rate, error);
  av_channel_layout_uninit(&layout);
  if (!opened) return false;
  const size_t frameBytes = size_t(sampleBytes) * size_t(format.channels);
  const size_t frames = data.size() / frameBytes;
  if (size_t(double(frames) * kMixRate / format.rate) > kMaxWholeFrames) {
    error = "longer than 30 minutes";
    return false;
  }
  std::vector<int32_t> piece(kPieceFrames * size_t(format.channels));
  for (size_t first = 0; first < frames; first += kPieceFrames) {
    const size_t count = std::min(kPieceFrames, frames - first);
    const uint8_t* src = data.data() + first * frameBytes;
    if (sampleBytes == 3) {
      for (size_t i = 0; i < count * size_t(format.channels); ++i, src += 3)
        piece[i] = int32_t(uint32_t(src[0]) << 8 | uint32_t(src[1]) << 16 | uint32_t(src[2]) << 24);
    } else {
      std::memcpy(piece.data(), src, count * frameBytes);
    }
    const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(piece.data())};
    converter.Convert(planes, int(count), out.samples);
  }
  converter.Flush(out.samples);
  return true;
}

// libsndfile reads the file from memory through its virtual I/O.
struct MemoryFile {
  std::span<const uint8_t> bytes;
  sf_count_t pos = 0;
};

sf_count_t FileLength(void* user) {
  return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t FileSeek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  const sf_count_t base = whence == SEEK_SET   ? 0
                          : whence == SEEK_CUR ? file->pos
                                               : FileLength(user);
  const sf_count_t to = base + offset;
  if (to < 0) return -1;
  file->pos = to;
  return to;
}

sf_count_t FileRead(void* ptr, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  const sf_count_t left = std::max<sf_count_t>(FileLength(user) - file->pos, 0);
  const sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
  if (n > 0) std::memcpy(ptr, file->bytes.data() + file->pos, size_t(n));
  file->pos += n;
  return n;
}

sf_count_t FileWrite(const void*, sf_count_t, void*) {
  return 0;
}
sf_count_t FileTell(void* user) {
  return static_cast<MemoryFile*>(user)->pos;
}

struct SndfileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

bool DecodeWithSndfile(std::span<const uint8_t> bytes, PcmSound& out, std::string& error) {
  SF_VIRTUAL_IO io{FileLength, FileSeek, FileRead, FileWrite, FileTell};
  MemoryFile file{bytes};
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndfileCloser> sound(sf_open_virtual(&io, SFM_READ, &info, &file));
  if (sound == nullptr) {
    error = std::string("unreadable wave encoding: ") + sf_strerror(nullptr);
    return false;
  }
  if (!CheckSource(info.channels, info.samplerate, error)) return false;
  AVChannelLayout layout{};
  av_channel_layout_default(&layout, info.channels);
  Resampler converter;
  const bool opened = converter.Open(AV_SAMPLE_FMT_FLT, layout, info.samplerate, error);
  av_channel_layout_uninit(&layout);
  if (!opened) return false;
  std::vector<float> piece(kPieceFrames * size_t(info.channels));
  for (;;) {
    const sf_count_t got = sf_readf_float(sound.get(), piece.data(), sf_count_t(kPieceFrames));
    if (got <= 0) break;
    const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(piece.data())};
    converter.Convert(planes, int(got), out.samples);
    if (out.Frames() > kMaxWholeFrames) {
      error = "longer than 30 minutes";
      return false;
    }
  }
  converter.Flush(out.samples);
  return true;
}

// A decoded wave file played as a stream.
class DecodedStream final : public PieceStream {
 public:
  explicit DecodedStream(PcmSound sound) : sound_(std::move(sound)) {}
  bool Fill(std::vector<int16_t>& out) override {
    if (given_) return false;
    out.insert(out.end(), sound_.samples.begin(), sound_.samples.end());
    given_ = true;
    return true;
  }

 protected:
  bool RewindSource() override {
    given_ = false;
    return true;
  }

 private:
  PcmSound sound_;
  bool given_ = false;
};

}  // namespace

bool DecodeWav(std::span<const uint8_t> bytes, PcmSound& out, std::string& error,
               WavProblem& problem) {
  WavChunks chunks;
  problem = FindChunks(bytes, chunks);
  if (problem == WavProblem::NoFormat) error = "no \"fmt \" chunk";
  if (problem == WavProblem::NoData) error = "no \"data\" chunk";
  if (problem != WavProblem::None) return false;
  const WavFormat format = ParseFormat(chunks.format);
  const bool ok = format.tag == kTagPcm ? DecodePcm(format, chunks.data, out, error)
                                        : DecodeWithSndfile(bytes, out, error);
  if (!ok) {
    out.samples.clear();
    problem = WavProblem::Unreadable;
  }
  return ok;
}

std::unique_ptr<PieceStream> OpenWavStream(std::span<const uint8_t> bytes, std::string& error) {
  PcmSound sound;
  WavProblem problem;
  if (!DecodeWav(bytes, sound, error, problem)) return nullptr;
  return std::make_unique<DecodedStream>(std::move(sound));
}

}  // namespace vrt::audio
