// Sound decoding: 30 s of music-like sound (a chord with some noise, 44.1
// kHz stereo) encoded as Ogg Vorbis and as MP3 in the setup, decoded whole
// through DecodeSound; the "realtime" counter is seconds of sound decoded
// per second, the multiple of real time. Baseline: memcpy of the decoded
// samples (30 s of the mixer's format, 5.3 MB). And opening a stream up to
// its first 1,024 frames, the delay before a piece of music starts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/audio_decode.h"
#include "support/sound_writer.h"

namespace vrt {
namespace {
using Bytes = std::vector<uint8_t>;

constexpr int kSeconds = 30;

// A C major chord with a slow tremolo, a little noise, left and right
// slightly apart.
test::Signal Music() {
  test::Signal s;
  s.rate = 44100;
  s.channels = 2;
  const size_t frames = size_t(s.rate) * kSeconds;
  s.samples.resize(frames * 2);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> noise(-0.03f, 0.03f);
  const double notes[] = {261.63, 329.63, 392.00, 523.25};
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / s.rate;
    const double tremolo = 0.8 + 0.2 * std::sin(2 * M_PI * 0.5 * t);
    for (int c = 0; c < 2; ++c) {
      double v = 0;
      for (double f : notes) v += std::sin(2 * M_PI * f * (1 + 0.002 * c) * t);
      s.samples[2 * i + size_t(c)] = float(0.18 * tremolo * v) + noise(rng);
    }
  }
  return s;
}

const Bytes& OggFile() {
  static const Bytes file = test::EncodeOgg(Music(), 0.5f);
  return file;
}
const Bytes& Mp3File() {
  static const Bytes file = test::EncodeMp3(Music());
  return file;
}

void DecodeWholeBench(benchmark::State& state, SoundFormat format, const Bytes& file) {
  PcmSound out;
  std::string error;
  for (auto _ : state) {
    if (!DecodeSound(format, file, out, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(out.samples.data());
  }
  state.counters["realtime"] = benchmark::Counter(double(kSeconds) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  state.counters["file_kB"] = double(file.size()) / 1000;
}

void BM_DecodeOgg30s(benchmark::State& state) {
  DecodeWholeBench(state, SoundFormat::Ogg, OggFile());
}
void BM_DecodeMp330s(benchmark::State& state) {
  DecodeWholeBench(state, SoundFormat::Mp3, Mp3File());
}

void BM_CopyDecoded30s(benchmark::State& state) {
  const std::vector<int16_t> from(size_t{kMixRate} * kSeconds * 2, 1);
  std::vector<int16_t> to(from.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(from.data());
    std::memcpy(to.data(), from.data(), from.size() * sizeof(int16_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.counters["realtime"] = benchmark::Counter(double(kSeconds) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

// Opening a stream over a copy of the file's bytes (as the player hands
// them over) and reading its first 1,024 frames.
void StreamStartBench(benchmark::State& state, SoundFormat format, const Bytes& file) {
  std::vector<int16_t> first(2 * 1024);
  std::string error;
  for (auto _ : state) {
    std::unique_ptr<SoundStream> stream = OpenSoundStream(format, file, error);
    if (stream == nullptr || stream->Read(first.data(), 1024) != 1024) {
      state.SkipWithError("no stream");
      break;
    }
    benchmark::DoNotOptimize(first.data());
  }
}

void BM_StreamStartOgg(benchmark::State& state) {
  StreamStartBench(state, SoundFormat::Ogg, OggFile());
}
void BM_StreamStartMp3(benchmark::State& state) {
  StreamStartBench(state, SoundFormat::Mp3, Mp3File());
}

BENCHMARK(BM_CopyDecoded30s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOgg30s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeMp330s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamStartOgg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamStartMp3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vrt
