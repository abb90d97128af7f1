// The mixer on its own: sounds played once and looping, their end, gains
// and their ramps, the sum of several voices clipped to 16 bits, streams.
#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace vrt {
namespace {

// A sound of `frames` frames whose left samples are `left` and right `right`.
std::shared_ptr<const PcmSound> Flat(size_t frames, int16_t left, int16_t right) {
  auto s = std::make_shared<PcmSound>();
  for (size_t i = 0; i < frames; ++i) {
    s->samples.push_back(left);
    s->samples.push_back(right);
  }
  return s;
}

std::vector<int16_t> MixFrames(Mixer& m, size_t frames) {
  std::vector<int16_t> out(2 * frames, 123);
  m.Mix(out.data(), frames);
  return out;
}

TEST(Mixer, ASoundPlaysOnceThenEndsOrLoops) {
  Mixer m;
  m.SetSound(3, Flat(100, 1000, -2000));
  EXPECT_FALSE(m.Playing(3));
  m.Start(3, false);
  EXPECT_TRUE(m.Playing(3));
  std::vector<int16_t> out = MixFrames(m, 150);
  for (size_t i = 0; i < 100; ++i) {
    ASSERT_EQ(out[2 * i], 1000) << i;
    ASSERT_EQ(out[2 * i + 1], -2000) << i;
  }
  for (size_t i = 100; i < 150; ++i) ASSERT_EQ(out[2 * i], 0) << i;
  EXPECT_FALSE(m.Playing(3));
  EXPECT_TRUE(m.Ended(3));

  // Looping, across the block boundaries of several mixes.
  m.SetSound(4, Flat(70, 500, 500));
  m.Start(4, true);
  for (int block = 0; block < 5; ++block) {
    out = MixFrames(m, 64);
    for (int16_t s : out) ASSERT_EQ(s, 500);
  }
  EXPECT_TRUE(m.Playing(4));
  EXPECT_FALSE(m.Ended(4));
  m.Release(4);
  EXPECT_FALSE(m.Playing(4));
  out = MixFrames(m, 10);
  for (int16_t s : out) EXPECT_EQ(s, 0);
}

TEST(Mixer, ALoopRepeatsFromItsLoopStart) {
  // Frames 0-49 are 100, 50-99 are 200; the loop goes back to frame 50.
  auto sound = std::make_shared<PcmSound>();
  for (int i = 0; i < 100; ++i) {
    const int16_t v = i < 50 ? 100 : 200;
    sound->samples.insert(sound->samples.end(), {v, v});
  }
  Mixer m;
  m.SetSound(5, sound);
  m.SetLoopStart(5, 50);
  m.Start(5, true);
  const std::vector<int16_t> out = MixFrames(m, 300);
  for (size_t f = 0; f < 300; ++f) ASSERT_EQ(out[2 * f], f < 50 ? 100 : 200) << f;
  // A new sound loops from its start again.
  m.SetSound(5, Flat(10, 7, 7));
  m.Start(5, true);
  for (int16_t v : MixFrames(m, 30)) ASSERT_EQ(v, 7);
}

TEST(Mixer, AFadeFollowsEvenDecibelStepsAndMayStopTheSound) {
  struct Case {
    int32_t from, to;
    bool stop;
  };
  const Case cases[] = {{0, -10000, true}, {-2500, 0, false}, {-1000, -3000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    Mixer m;
    m.SetSound(7, Flat(100000, 10000, 10000));
    m.Start(7, false);
    m.Fade(7, c.from, c.to, 6400, c.stop);
    const std::vector<int16_t> out = MixFrames(m, 8000);
    // Halfway the level is the one of the middle volume in hundredths of a
    // decibel; at the end the last volume holds.
    EXPECT_NEAR(out[0], 10000 * GainOfMillibels(c.from), 60);
    EXPECT_NEAR(out[2 * 3200], 10000 * GainOfMillibels((c.from + c.to) / 2), 60);
    EXPECT_NEAR(out[2 * 6399], 10000 * GainOfMillibels(c.to), 60);
    EXPECT_EQ(m.Playing(7), !c.stop);
    if (c.stop)
      EXPECT_EQ(out[2 * 7000], 0);
    else
      EXPECT_NEAR(out[2 * 7000], 10000 * GainOfMillibels(c.to), 2);
    // A gain set meanwhile ends the fade.
    if (!c.stop) {
      m.Fade(7, c.from, c.to, 100000, false);
      m.SetGain(7, 1.0f);
      const std::vector<int16_t> after = MixFrames(m, 200);
      EXPECT_EQ(after[2 * 199], 10000);
    }
  }
}

TEST(Mixer, VoicesAddUpAndClipTo16Bits) {
  Mixer m;
  m.SetSound(0, Flat(10, 30000, -30000));
  m.SetSound(1, Flat(10, 30000, -30000));
  m.SetSound(2, Flat(10, 100, 200));
  m.Start(0, false);
  m.Start(1, false);
  std::vector<int16_t> out = MixFrames(m, 10);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], -32768);
  m.Release(1);
  m.SetSound(0, Flat(10, 1000, 1000));
  m.Start(0, false);
  m.Start(2, false);
  out = MixFrames(m, 10);
  EXPECT_EQ(out[0], 1100);
  EXPECT_EQ(out[1], 1200);
}

TEST(Mixer, AGainChangeRampsOverItsFramesWithoutAJump) {
  Mixer m;
  m.SetSound(5, Flat(1000, 10000, 10000));
  m.SetGain(5, 0.5f);  // before the start: at once
  m.Start(5, false);
  std::vector<int16_t> out = MixFrames(m, 10);
  EXPECT_EQ(out[0], 5000);
  m.SetGain(5, 0.0f);
  out = MixFrames(m, Mixer::kRampFrames + 10);
  int previous = 5000;
  for (int i = 0; i < Mixer::kRampFrames; ++i) {
    const int s = out[2 * static_cast<size_t>(i)];
    ASSERT_LT(s, previous) << i;
    // No step larger than an even share of the change (and rounding).
    ASSERT_LE(previous - s, 5000 / Mixer::kRampFrames + 1) << i;
    previous = s;
  }
  for (int i = Mixer::kRampFrames; i < Mixer::kRampFrames + 10; ++i)
    EXPECT_EQ(out[2 * static_cast<size_t>(i)], 0) << i;
}

TEST(Mixer, MillibelsToGain) {
  const struct {
    int32_t millibels;
    float gain;
  } cases[] = {{0, 1.0f},     {-10000, 0.0f},    {-12000, 0.0f},
               {-2000, 0.1f}, {-600, 0.501187f}, {-1250, 0.237137f}};
  for (const auto& c : cases)
    EXPECT_NEAR(GainOfMillibels(c.millibels), c.gain, 1e-5) << c.millibels;
}

// A stream of `frames` frames counting up from 1 on both sides.
class CountingStream : public SoundStream {
 public:
  explicit CountingStream(size_t frames) : frames_(frames) {}
  size_t Read(int16_t* out, size_t frames) override {
    size_t n = 0;
    for (; n < frames && next_ < frames_; ++n, ++next_)
      out[2 * n] = out[2 * n + 1] = static_cast<int16_t>(next_ + 1);
    return n;
  }
  bool Rewind() override {
    ++rewinds;
    next_ = 0;
    return true;
  }
  int rewinds = 0;

 private:
  size_t frames_;
  size_t next_ = 0;
};

TEST(Mixer, StreamsLoopSampleExactlyAndAnEmptyOneEnds) {
  Mixer m;
  m.SetStream(7, std::make_unique<CountingStream>(5));
  m.Start(7, true);
  std::vector<int16_t> out = MixFrames(m, 12);
  const int16_t expected[] = {1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2};
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(out[2 * i], expected[i]) << i;

  // A looping stream with nothing in it ends instead of spinning.
  m.SetStream(8, std::make_unique<CountingStream>(0));
  m.Start(8, true);
  MixFrames(m, 16);
  EXPECT_FALSE(m.Playing(8));
  EXPECT_TRUE(m.Ended(8));
}

}  // namespace
}  // namespace vrt
