// The mixer under load: 32 looping effect channels and a BGM stream, mixed
// in blocks of 512 frames as the window's audio device asks for them.
// Reported as the share of one core that mixing in real time takes
// ("core_share": seconds of processing per second of sound; the goal is
// under 0.03), and the time per block of 512 frames (11.6 ms of sound).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/audio_decode.h"
#include "sound/mixer.h"

namespace vrt {
namespace {

constexpr size_t kBlock = 512;

// Noise of `frames` frames, so nothing is folded away.
std::shared_ptr<const PcmSound> Noise(size_t frames, unsigned seed) {
  auto s = std::make_shared<PcmSound>();
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(-3000, 3000);
  s->samples.resize(2 * frames);
  for (int16_t& v : s->samples) v = static_cast<int16_t>(d(rng));
  return s;
}

// A stream that hands out a decoded buffer again and again, as a decoder
// would (the decoding itself is measured by the decoder benchmarks).
class BufferStream : public SoundStream {
 public:
  explicit BufferStream(std::shared_ptr<const PcmSound> pcm) : pcm_(std::move(pcm)) {}
  size_t Read(int16_t* out, size_t frames) override {
    const size_t n = std::min(frames, pcm_->Frames() - at_);
    std::copy_n(pcm_->samples.data() + 2 * at_, 2 * n, out);
    at_ += n;
    return n;
  }
  bool Rewind() override {
    at_ = 0;
    return true;
  }

 private:
  std::shared_ptr<const PcmSound> pcm_;
  size_t at_ = 0;
};

void BM_Mix32ChannelsAndBgm(benchmark::State& state) {
  Mixer mixer;
  for (int ch = 1; ch <= 32; ++ch) {
    mixer.SetSound(ch, Noise(static_cast<size_t>(kMixRate / 3 + 97 * ch), static_cast<unsigned>(ch)));
    mixer.SetGain(ch, 0.5f);
    mixer.Start(ch, true);
  }
  mixer.SetStream(202, std::make_unique<BufferStream>(Noise(kMixRate, 99)));
  mixer.Start(202, true);
  std::vector<int16_t> out(2 * kBlock);
  size_t frames = 0;
  for (auto _ : state) {
    mixer.Mix(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
    frames += kBlock;
  }
  // Seconds of processing over seconds of sound.
  state.counters["core_share"] = benchmark::Counter(
      static_cast<double>(frames) / kMixRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(static_cast<int64_t>(frames));
}
BENCHMARK(BM_Mix32ChannelsAndBgm)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrt
