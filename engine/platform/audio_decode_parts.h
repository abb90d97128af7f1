// The pieces the sound decoders share: the converter to the mixer's format
// and the stream that every decoder fills, plus the decoders' entry points.
// Only the audio_decode*.cpp files include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include "platform/audio_decode.h"

struct SwrContext;

namespace vrt::audio {

// Source rates the converter accepts. Outside this no real sound file
// lies, and a damaged header at 1 Hz would turn a few bytes into minutes.
constexpr int kMinSourceRate = 1000;
constexpr int kMaxSourceRate = 384000;
// The longest sound decoded whole (30 minutes): the mixing channels hold
// effects, voices and music pieces; longer asks for more memory than a
// game would mean to use and is what a damaged length leads to.
constexpr size_t kMaxWholeFrames = size_t{kMixRate} * 60 * 30;

// Converts one source's samples to 44,100 Hz stereo int16 with
// libswresample. Every decoder goes through this one converter, whatever
// its sample format, channel count and rate: the same code does the format
// change, the mixing of channels and the rate change, and a stream read in
// pieces gives exactly the samples of the whole decode (the converter keeps
// its filter state between pieces). 16-bit stereo at 44,100 Hz is copied
// as it is.
// A mono source goes to both sides at full level (not the -3 dB of a
// centre speaker); more channels are mixed down with libswresample's
// standard matrix.
class Resampler {
 public:
  Resampler() = default;
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Sets the converter up for this source (any earlier state is dropped).
  // False with a reason when the source cannot be converted.
  bool Open(AVSampleFormat format, const AVChannelLayout& layout, int rate, std::string& error);
  bool Matches(AVSampleFormat format, int channels, int rate) const {
    return swr_ != nullptr && format == format_ && channels == channels_ && rate == rate_;
  }
  // Appends the converted frames of `frames` source frames (one pointer a
  // plane; one pointer for an interleaved format).
  void Convert(const uint8_t* const* planes, int frames, std::vector<int16_t>& out);
  // Appends what the rate converter still holds at the end of the source.
  void Flush(std::vector<int16_t>& out);
  // Back to the state after Open: nothing held, filter history cleared.
  bool Restart();
  bool IsOpen() const { return swr_ != nullptr; }

 private:
  SwrContext* swr_ = nullptr;
  AVSampleFormat format_ = AV_SAMPLE_FMT_NONE;
  int channels_ = 0;
  int rate_ = 0;
};

// Checks a source's channel count and rate before a converter is made.
bool CheckSource(int channels, int rate, std::string& error);

// A decoder that produces the mixer's samples a piece at a time. Read and
// the whole decode both draw on Fill.
class PieceStream : public SoundStream {
 public:
  size_t Read(int16_t* out, size_t frames) override;
  bool Rewind() override;

  // Appends the next piece of converted samples (possibly none); false at
  // the end of the sound, after the converter's tail was appended.
  virtual bool Fill(std::vector<int16_t>& out) = 0;

 protected:
  // Puts the source back to its first frame.
  virtual bool RewindSource() = 0;

 private:
  std::vector<int16_t> pending_;
  size_t pendingPos_ = 0;
  bool ended_ = false;
};

// Decodes a stream to its end into `out`; false when it gave no frames or
// more than kMaxWholeFrames.
bool DecodeWhole(PieceStream& stream, PcmSound& out, std::string& error);

// The decoders. `owned` may be empty when `bytes` outlives the stream.
bool DecodeWav(std::span<const uint8_t> bytes, PcmSound& out, std::string& error,
               WavProblem& problem);
std::unique_ptr<PieceStream> OpenWavStream(std::span<const uint8_t> bytes, std::string& error);
std::unique_ptr<PieceStream> OpenOgg(std::vector<uint8_t> owned, std::span<const uint8_t> bytes,
                                     std::string& error);
std::unique_ptr<PieceStream> OpenMp3(std::vector<uint8_t> owned, std::span<const uint8_t> bytes,
                                     std::string& error);
std::unique_ptr<SoundStream> OpenMidi(std::vector<uint8_t> bytes, std::string& error);

// Little-endian reads from bytes known to be there.
inline uint32_t ReadLe16(const uint8_t* p) {
  return p[0] | (p[1] << 8);
}
inline uint32_t ReadLe32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace vrt::audio
