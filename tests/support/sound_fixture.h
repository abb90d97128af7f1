// Sound fixtures: wave files of pure tones, and the reading
// of a mix (the --audio-out file) with the measures the tests check: where
// sound begins and ends, how loud it is, and its frequency.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/sound_writer.h"

namespace vrt::test {

// A 16-bit PCM wave file: a sine of `hz` at `amplitude` (of 32,767) for
// `seconds`, the same on every channel.
inline std::string ToneWav(double hz, double seconds, int amplitude, int rate = 44100,
                           int channels = 2) {
  const auto frames = static_cast<size_t>(std::lround(seconds * rate));
  const Signal tone = Sines(rate, std::vector<double>(static_cast<size_t>(channels), hz),
                            amplitude / 32767.0, frames);
  const std::vector<uint8_t> bytes = WritePcmWav(tone, 16);
  return {bytes.begin(), bytes.end()};
}

// The frames of a 44,100 Hz stereo 16-bit mix file (the header is the
// engine's own 44 bytes).
struct MixFile {
  std::vector<int16_t> samples;  // interleaved left, right

  explicit MixFile(const std::string& wav) {
    for (size_t i = 44; i + 1 < wav.size(); i += 2)
      samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(wav[i]) |
                                             static_cast<uint8_t>(wav[i + 1]) << 8));
  }
  size_t Frames() const { return samples.size() / 2; }
  int16_t Left(size_t frame) const { return samples[2 * frame]; }

  // The first frame at or after `from` whose left sample is louder than
  // `threshold`; Frames() when none.
  size_t FirstLoud(size_t from, int threshold = 200) const {
    for (size_t f = from; f < Frames(); ++f)
      if (std::abs(Left(f)) > threshold) return f;
    return Frames();
  }
  // The first frame at or after `from` from which the left channel stays
  // quiet for `quietFrames` frames.
  size_t FirstQuiet(size_t from, size_t quietFrames = 200, int threshold = 200) const {
    size_t run = 0;
    for (size_t f = from; f < Frames(); ++f) {
      run = std::abs(Left(f)) > threshold ? 0 : run + 1;
      if (run == quietFrames) return f + 1 - quietFrames;
    }
    return Frames();
  }
  // The left channel's peak over [from, to).
  int Peak(size_t from, size_t to) const {
    int peak = 0;
    for (size_t f = from; f < to && f < Frames(); ++f) peak = std::max(peak, std::abs(int{Left(f)}));
    return peak;
  }
  // The left channel's frequency over [from, to) by its rising zero
  // crossings.
  double Hz(size_t from, size_t to) const {
    int rising = 0;
    for (size_t f = from + 1; f < to && f < Frames(); ++f)
      if (Left(f - 1) < 0 && Left(f) >= 0) ++rising;
    return rising * 44100.0 / static_cast<double>(to - from);
  }
};

}  // namespace vrt::test
