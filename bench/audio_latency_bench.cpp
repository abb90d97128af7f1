// The delay from starting a sound (what dwave does once its file is
// decoded) to its first frame leaving the mixer for the audio device's
// buffer, through the window platform's SDL audio device: the system's
// device when there is one, else SDL's dummy driver, which takes blocks at
// the same pace. Each iteration starts a short sound at a random moment
// between callbacks and waits for the callback that mixes it; the
// iteration's time is that delay ("manual time"). The goal is under 30 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "platform/sdl/audio_device.h"
#include "sound/mixer.h"

namespace vrt {
namespace {

using Clock = std::chrono::steady_clock;

void BM_StartToDeviceBuffer(benchmark::State& state) {
  Mixer mixer;
  auto sound = std::make_shared<PcmSound>();
  sound->samples.assign(2 * 64, 1000);
  std::atomic<int64_t> heardAt{0};
  SdlAudioDevice device;
  device.Open([&](int16_t* out, size_t frames) {
    mixer.Mix(out, frames);
    if (heardAt.load() == 0)
      for (size_t i = 0; i < 2 * frames; ++i)
        if (out[i] != 0) {
          heardAt = Clock::now().time_since_epoch().count();
          break;
        }
  });
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pause(0, 15000);
  double worst = 0;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::microseconds(pause(rng)));
    mixer.SetSound(1, sound);
    heardAt = 0;
    const auto start = Clock::now();
    mixer.Start(1, false);
    while (heardAt.load() == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    const Clock::duration took = Clock::duration(heardAt.load()) - start.time_since_epoch();
    const double seconds = std::chrono::duration<double>(took).count();
    worst = std::max(worst, seconds);
    state.SetIterationTime(seconds);
  }
  device.Close();
  state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_StartToDeviceBuffer)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vrt
