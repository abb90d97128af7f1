// Transitions run on an engine whose platform keeps every frame the window
// was given: the frames in between are checked against the formulas, the
// last one against the composed picture, the pacing against the headless
// clock (which only sleeping moves, so durations are exact).
#include "graphics/transition.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "graphics/decoders.h"
#include "graphics/graphics.h"
#include "platform/encoding.h"
#include "support/forwarding_platform.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// Keeps each frame the window was given, with the clock time.
class RecordingPlatform : public ForwardingPlatform {
 public:
  // Wraps a headless platform built with default options, so NowMs reads the headless clock and
  // every recorded time comes from that clock.
  RecordingPlatform() : ForwardingPlatform(MakeHeadlessPlatform(PlatformOptions{})) {}
  // Stores a copy of the frame and the clock reading before forwarding it. onPresent receives the
  // count with this frame included, so the first frame passes 1.
  void Present(const Frame& frame) override {
    frames.push_back(frame);
    times.push_back(NowMs());
    if (onPresent) onPresent(frames.size());
    ForwardingPlatform::Present(frame);
  }
  std::vector<Frame> frames;
  std::vector<uint32_t> times;
  // Called from inside Present while the transition is still running, which lets a test change
  // input mid-effect. When it is empty, nothing is called.
  std::function<void(size_t)> onPresent;
};

using Bytes = std::vector<uint8_t>;

// Seeded mt19937, keeping the low byte of each draw. The same seed gives the same bytes on every
// run, so the old picture (seed 1) and the new one (seed 2) differ but stay repeatable.
Bytes RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (uint8_t& v : b) v = static_cast<uint8_t>(rng() & 0xFF);
  return b;
}

class Transition : public ::testing::Test {
 protected:
  // Expected frame counts below are derived from these sizes. For example, the scroll test expects
  // 64 / 8 + 1 = 9 frames. A row is 64 * 3 = 192 bytes.
  static constexpr int kW = 64, kH = 48;

  // The screen size must be set before StartGraphicsCycle so the surfaces are created at 64 x 48.
  Transition() {
    e.host.screenWidth = kW;
    e.host.screenHeight = kH;
    StartGraphicsCycle(e);
    ResetGraphicsSession(e);
    // The size is read from the screen copy after the cycle started, so the random pictures match
    // the surface layout byte for byte.
    oldPicture = RandomBytes(Copy().pixels.size(), 1);
    newPicture = RandomBytes(Copy().pixels.size(), 2);
    // Copy is the picture currently on screen and Next is the composed target each transition
    // moves toward.
    Copy().pixels = oldPicture;
    Next().pixels = newPicture;
  }

  Surface& Copy() { return e.graphics.screenCopy.surface; }
  Surface& Next() { return e.graphics.composition.surface; }

  // "caption|message" of the error box the call ends in, or "no error".
  std::string Run(int type, int duration, const std::string& image = "",
                  const PixelRect* rect = nullptr) {
    // elapsed is written only when ShowRect returns normally. After an error it keeps the previous
    // run's value.
    const uint32_t start = platform->NowMs();
    try {
      ShowRect(e, type, duration, image, rect);
    } catch (const ScriptError& err) {
      const std::string text = SjisToUtf8(err.text);
      // Only the first line of the message is kept, so expected strings in the tests are single
      // lines.
      return SjisToUtf8(err.caption) + "|" + text.substr(0, text.find('\n'));
    }
    elapsed = platform->NowMs() - start;
    return "no error";
  }

  // The pixel (x, y) of a surface-layout buffer (rows bottom-up).
  static const uint8_t* At(const Bytes& b, int x, int y) {
    // Assumes rows of exactly kW * 3 bytes with no padding. y counts from the top but rows are
    // stored bottom-up, so (0, 0) is at offset 47 * 192 = 9024.
    return b.data() + static_cast<size_t>(kH - 1 - y) * kW * 3 + 3 * x;
  }
  static const uint8_t* At(const Frame& f, int x, int y) {
    // Uses the frame's own height and Stride(), so padded rows are still addressed correctly.
    return f.pixels.data() + static_cast<size_t>(f.height - 1 - y) * f.Stride() + 3 * x;
  }
  static bool Same(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
  }

  // A 32 x 32 mask picture whose blue byte at (x, y) is `blue(x, y)`,
  // written as "mask.bmp" in the game folder.
  void WriteMask(const std::function<int(int, int)>& blue) {
    Surface s;
    // A fatal assertion here returns only from WriteMask. The calling test still continues.
    ASSERT_TRUE(CreateSurface(s, 32, 32, 24));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        s.Row(y)[3 * x] = static_cast<uint8_t>(blue(x, y));
        // Green is fixed at 77 and red is left as CreateSurface made it, so only blue varies
        // across the mask.
        s.Row(y)[3 * x + 1] = 77;
      }
    const Bytes bmp = EncodeBmp(s);
    // Tests enter the folder with InFolder before Run, so ShowRect finds "mask.bmp" by its bare
    // name.
    dir.Write("mask.bmp", std::string(bmp.begin(), bmp.end()));
  }

  // Members are initialized in declaration order, so owned exists before e binds to *owned. On
  // destruction, e goes before the platform it uses.
  std::unique_ptr<RecordingPlatform> owned = std::make_unique<RecordingPlatform>();
  RecordingPlatform* platform = owned.get();
  Engine e{*owned};
  GameDir dir;
  Bytes oldPicture, newPicture;
  uint32_t elapsed = 0;
};

TEST_F(Transition, EveryTypeEndsOnTheComposedPicture) {
  WriteMask([](int x, int y) { return (x * 7 + y * 3) % 256; });
  InFolder here(dir.path());
  const PixelRect part{5, 6, 40, 30};
  // Type 16 is left out because it keeps the old picture in the screen copy; it is tested
  // separately below.
  for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18}) {
    for (const PixelRect* rect : {static_cast<const PixelRect*>(nullptr), &part}) {
      SCOPED_TRACE(testing::Message() << "type " << type << (rect ? " part" : " whole"));
      // The previous run left the new picture in the copy, so each case restores the old one
      // first.
      Copy().pixels = oldPicture;
      platform->frames.clear();
      ASSERT_EQ(Run(type, 300, "mask.bmp", rect), "no error");
      // Rectangles are inclusive, so the whole screen is {0, 0, 63, 47}.
      const PixelRect r = rect ? *rect : PixelRect{0, 0, kW - 1, kH - 1};
      ASSERT_FALSE(platform->frames.empty());
      const Frame& last = platform->frames.back();
      int wrong = 0;
      for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x)
          wrong += !Same(At(last, x, y), At(newPicture, x, y)) ||
                   !Same(Copy().Row(y) + 3 * x, At(newPicture, x, y));
      EXPECT_EQ(wrong, 0);
      // After every listed type, no dirty area is left for a later display.
      EXPECT_TRUE(e.graphics.dirty.Empty());
    }
  }
}

TEST_F(Transition, MosaicOutAndHoldLeaveTheNewPictureToTheNextDisplay) {
  for (int type : {16, 90}) {
    SCOPED_TRACE(type);
    Copy().pixels = oldPicture;
    ASSERT_EQ(Run(type, 200), "no error");
    // The copy still holds the old picture. The whole screen is instead marked dirty (inclusive
    // corners), so the next display shows the new one.
    EXPECT_EQ(Copy().pixels, oldPicture);
    const DirtyRect d = e.graphics.dirty;
    EXPECT_EQ((std::array{d.x1, d.y1, d.x2, d.y2}), (std::array{0, 0, kW - 1, kH - 1}));
  }
  // The hold paints the old picture ten times.
  platform->frames.clear();
  ASSERT_EQ(Run(90, 200), "no error");
  // The hold presents ten frames, all of the old picture, over exactly 200 ms of the headless
  // clock.
  ASSERT_EQ(platform->frames.size(), 10u);
  EXPECT_TRUE(Same(At(platform->frames[9], 3, 4), At(oldPicture, 3, 4)));
  EXPECT_EQ(elapsed, 200u);
}

TEST_F(Transition, BlindsShowEverySixteenthColumnOrRowPerFrame) {
  struct Case {
    int type;
    bool columns, reverse;
  } cases[] = {{2, true, false}, {3, true, true}, {4, false, false}, {5, false, true}};
  const PixelRect r{3, 2, 60, 45};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Copy().pixels = oldPicture;
    platform->frames.clear();
    ASSERT_EQ(Run(c.type, 1600, "", &r), "no error");
    // elapsed equals the full 1600 ms, so the epilogue frame adds no time.
    ASSERT_EQ(platform->frames.size(), 17u);  // 16 frames and the epilogue
    EXPECT_EQ(elapsed, 1600u);
    const Frame& f = platform->frames[2];  // after three frames
    for (int y = r.y1; y <= r.y2; ++y)
      for (int x = r.x1; x <= r.x2; ++x) {
        // k is counted from the rectangle's edge, not the screen's. For column x = 19, k = (19 -
        // 3) % 16 = 0, which is shown in the forward order.
        const int k = c.columns ? (x - r.x1) % 16 : (y - r.y1) % 16;
        const bool shown = c.reverse ? k >= 13 : k <= 2;
        ASSERT_TRUE(Same(At(f, x, y), At(shown ? newPicture : oldPicture, x, y))) << x << "," << y;
      }
  }
}

TEST_F(Transition, SoftCurtainFillsEachBandOneLineAFrame) {
  // From the left: column c = 24 q + i appears in frame q + i.
  ASSERT_EQ(Run(6, 3072), "no error");
  // With kW 64: 64 * 1170 / 640 = 117, and (117 - 1) / 24 + 1 = 5 frames. Each frame takes 3072 *
  // 64 / 30720 = 6 ms of integer arithmetic, so 30 ms in all.
  const int frames = (kW * 1170 / 640 - 1) / 24 + 1;
  ASSERT_EQ(platform->frames.size(), static_cast<size_t>(frames) + 1);
  EXPECT_EQ(elapsed, static_cast<uint32_t>(frames * (3072 * kW / 30720)));
  const int n = 3;
  const Frame& f = platform->frames[n];
  for (int x = 0; x < kW; ++x) {
    // Frame indices are 0-based. Column 26 has 26 / 24 + 26 % 24 = 3, so it is shown in frame 3;
    // column 4 gives 4 and is not shown yet.
    const bool shown = x / 24 + x % 24 <= n;
    EXPECT_TRUE(Same(At(f, x, 7), At(shown ? newPicture : oldPicture, x, 7))) << x;
  }
}

TEST_F(Transition, ScrollMovesTheWholeScreenAndBringsInTheEdge) {
  const PixelRect small{10, 10, 12, 12};
  ASSERT_EQ(Run(11, 5120, "", &small), "no error");
  // Although the rectangle is only 3 x 3 pixels, the frame count follows the screen width: 8 moves
  // of 8 pixels plus the epilogue.
  ASSERT_EQ(platform->frames.size(), static_cast<size_t>(kW / 8 + 1));
  const int k = 2;
  const Frame& f = platform->frames[k];
  // After frame 2 the picture has moved 24 pixels right. Columns 0 to 23 show the new picture's
  // last 24 columns, and the rest show the old picture shifted right.
  const int moved = 8 * (k + 1);
  for (int x = 0; x < kW; ++x) {
    const uint8_t* want =
        x < moved ? At(newPicture, kW - moved + x, 20) : At(oldPicture, x - moved, 20);
    EXPECT_TRUE(Same(At(f, x, 20), want)) << x;
  }
  // The whole screen ends on the new picture, not only the rectangle.
  EXPECT_EQ(Copy().pixels, newPicture);

  Copy().pixels = oldPicture;
  platform->frames.clear();
  ASSERT_EQ(Run(14, 3840), "no error");
  const Frame& g = platform->frames[1];
  for (int y = 0; y < kH; ++y) {
    const uint8_t* want =
        y >= kH - 12 ? At(newPicture, 9, y - (kH - 12)) : At(oldPicture, 9, y + 12);
    EXPECT_TRUE(Same(At(g, 9, y), want)) << y;
  }
}

// The crossfade's formula on every second byte, the first byte alternating.
TEST_F(Transition, CrossfadeBlendsHalfTheBytesEachFrame) {
  for (bool whole : {true, false}) {
    SCOPED_TRACE(whole);
    const PixelRect part{1, 1, 30, 20};
    Copy().pixels = oldPicture;
    platform->frames.clear();
    ASSERT_EQ(Run(10, 1024, "", whole ? nullptr : &part), "no error");
    // The headless clock stands still while a frame draws: every step is 0,
    // made 1 after 1024 / 256 ms.
    ASSERT_EQ(platform->frames.size(), 256u);
    EXPECT_EQ(elapsed, 254u * 4);
    // The expected picture is rebuilt from the untouched old and new pictures. Each byte keeps the
    // blend from the most recent frame that hit its parity.
    Bytes expect = oldPicture;
    const PixelRect r = whole ? PixelRect{0, 0, kW - 1, kH - 1} : part;
    for (int frame = 0; frame < 40; ++frame) {
      // Frame 0 blends odd offsets at level 1, and frame 1 blends even offsets at level 2. By
      // frame 39 (level 40), the odd bytes still hold frame 38's level 39.
      const int level = frame + 1, first = frame % 2 == 0 ? 1 : 0;
      for (int y = r.y1; y <= r.y2; ++y)
        for (int b = 3 * r.x1; b < 3 * (r.x2 + 1); ++b) {
          const size_t i = static_cast<size_t>(kH - 1 - y) * kW * 3 + b;
          // Parity is counted from the rectangle's first byte, 3 * r.x1, not from the start of the
          // row.
          if ((b - 3 * r.x1) % 2 != first) continue;
          expect[i] = static_cast<uint8_t>(newPicture[i] * level / 255 +
                                           oldPicture[i] * (255 - level) / 255);
        }
    }
    const Frame& f = platform->frames[39];
    int wrong = 0;
    for (int y = r.y1; y <= r.y2; ++y)
      for (int x = r.x1; x <= r.x2; ++x) wrong += !Same(At(f, x, y), At(expect, x, y));
    EXPECT_EQ(wrong, 0);
  }
}

TEST(CrossfadeKernel, MatchesTheFormulaOnRandomSpans) {
  for (int level : {1, 2, 128, 254, 255}) {
    for (int first : {0, 1}) {
      for (size_t n : {size_t{0}, size_t{1}, size_t{7}, size_t{1000}}) {
        const Bytes next = RandomBytes(n, 10 + level), old = RandomBytes(n, 20 + level);
        // Bytes off the chosen parity must keep their random values. With n = 0, nothing may be
        // written at all.
        Bytes work = RandomBytes(n, 30), expect = work;
        for (size_t i = static_cast<size_t>(first); i < n; i += 2)
          expect[i] = static_cast<uint8_t>(next[i] * level / 255 + old[i] * (255 - level) / 255);
        CrossfadeBytes(work.data(), next.data(), old.data(), n, first, level);
        EXPECT_EQ(work, expect) << level << " " << first << " " << n;
      }
    }
  }
}

// Every byte value at every level: the kernel gives the multiply table's
// entries, on both bytes of a pair and on an odd last byte.
TEST(CrossfadeKernel, GivesTheMultiplyTableEntries) {
  // Each value twice in a row, so that it sits on both bytes of a pair; an
  // odd count, so that the last byte is alone.
  constexpr size_t kCount = 513;
  Bytes values(kCount), zeros(kCount, 0);
  // Each value fills two neighbouring bytes, so both parities see every value: bytes 510 and 511
  // hold 255. The odd count puts byte 512 on its own, holding 256 % 256 = 0.
  for (size_t i = 0; i < kCount; ++i) values[i] = static_cast<uint8_t>(i / 2 % 256);
  for (int level = 0; level <= 255; ++level) {
    for (int first : {0, 1}) {
      Bytes fromNew(kCount, 0), fromOld(kCount, 0);
      // Zeros on the other input isolate one term of the blend. Level 0 is included here, unlike
      // the random-span test above.
      CrossfadeBytes(fromNew.data(), values.data(), zeros.data(), kCount, first, level);
      CrossfadeBytes(fromOld.data(), zeros.data(), values.data(), kCount, first, level);
      for (size_t i = static_cast<size_t>(first); i < kCount; i += 2) {
        ASSERT_EQ(fromNew[i], Multiply(values[i], level)) << level << " " << i;
        ASSERT_EQ(fromOld[i], Multiply(values[i], 255 - level)) << level << " " << i;
      }
    }
  }
}

TEST_F(Transition, MaskWipeTakesPixelsUpToTheThreshold) {
  // 32 x 32 tiles over 64 x 48; the top-left corner of each tile is 255.
  auto blue = [](int x, int y) { return x == 0 && y == 0 ? 255 : (x * 8 + y) % 250; };
  WriteMask(blue);
  InFolder here(dir.path());
  ASSERT_EQ(Run(15, 1024, "mask.bmp"), "no error");
  // Steps of 0 made 1: T = 1, 2, ... 254, then the epilogue.
  ASSERT_EQ(platform->frames.size(), 255u);
  for (int frame : {0, 10, 100, 253}) {
    const int threshold = frame + 1;
    const Frame& f = platform->frames[static_cast<size_t>(frame)];
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // The mask repeats every 32 pixels. At (33, 40), blue(1, 8) = 16, so that pixel first
        // appears in frame 15.
        const bool shown = blue(x % 32, y % 32) <= threshold;
        wrong += !Same(At(f, x, y), At(shown ? newPicture : oldPicture, x, y));
      }
    EXPECT_EQ(wrong, 0) << frame;
  }
  // (32, 32) is a tile corner with mask value 255, so only the epilogue brings it in.
  EXPECT_TRUE(Same(At(platform->frames.back(), 32, 32), At(newPicture, 32, 32)));
}

TEST_F(Transition, SoftMaskWipeFadesEachPixelOverTheLevelsAboveItsMask) {
  auto blue = [](int x, int y) { return (x * 9 + y * 5) % 256; };
  WriteMask(blue);
  InFolder here(dir.path());
  ASSERT_EQ(Run(18, 1024, "mask.bmp"), "no error");
  ASSERT_EQ(platform->frames.size(), 512u);  // L = 1 .. 511, then the epilogue
  for (int frame : {0, 99, 299, 510}) {
    const int level = frame + 1;
    const Frame& f = platform->frames[static_cast<size_t>(frame)];
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // k is how far the level has passed this pixel's mask value. A mask of 100 at level 300
        // blends at k = 200; below 0 the pixel stays old, above 254 it is fully new.
        const int k = level - blue(x % 32, y % 32);
        uint8_t want[3];
        for (int c = 0; c < 3; ++c) {
          const int n = At(newPicture, x, y)[c], o = At(oldPicture, x, y)[c];
          want[c] = static_cast<uint8_t>(k > 254 ? n
                                         : k < 0 ? o
                                                 : n * k / 255 + o * (255 - k) / 255);
        }
        wrong += !Same(At(f, x, y), want);
      }
    EXPECT_EQ(wrong, 0) << frame;
  }
}

TEST_F(Transition, MosaicsFillBlocksFromTheBottomLeftPixel) {
  // Narrow screen: block sizes 80 down to 5, each frame d / 10 x 2.
  ASSERT_EQ(Run(17, 1000), "no error");
  ASSERT_EQ(platform->frames.size(), 6u);
  EXPECT_EQ(elapsed, 5u * 200);
  const Frame& five = platform->frames[4];
  const Frame& eighty = platform->frames[0];
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // Blocks are 5 rows counted up from the bottom, sampled at their bottom-left pixel. For y =
      // 0: 47 - 47 / 5 * 5 = 2, the bottom row of the partial top block.
      const int bottom = kH - 1 - (kH - 1 - y) / 5 * 5;
      ASSERT_TRUE(Same(At(five, x, y), At(newPicture, x - x % 5, bottom))) << x << "," << y;
      // An 80-pixel block covers the whole 64 x 48 screen, so every pixel takes the new picture's
      // (0, 47).
      ASSERT_TRUE(Same(At(eighty, x, y), At(newPicture, 0, kH - 1)));
    }
  platform->frames.clear();
  Copy().pixels = oldPicture;
  ASSERT_EQ(Run(16, 1000), "no error");
  ASSERT_EQ(platform->frames.size(), 5u);  // 5 .. 80, no epilogue
  // Type 16's second frame uses 10-pixel blocks of the old picture: (13, 40) samples x = 10, y =
  // 47 - 7 / 10 * 10 = 47.
  EXPECT_TRUE(Same(At(platform->frames[1], 13, 40), At(oldPicture, 10, 47 - (47 - 40) / 10 * 10)));
}

TEST_F(Transition, SpeedSkipAndCutChangeTheDuration) {
  struct Case {
    int speed;
    bool skipping, cut;
    uint32_t elapsed;
    size_t frames;
  } cases[] = {
      {0, false, false, 1600, 17}, {1, false, false, 800, 17}, {2, false, false, 0, 1},
      {0, true, false, 192, 17},   {0, true, true, 0, 1},      {1, true, false, 96, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << c.skipping << c.cut);
    // Each case sets all three settings, because the fixture's engine keeps them between cases.
    e.graphics.effects.speed = c.speed;
    e.graphics.effects.cut = c.cut;
    e.input.skipMode = c.skipping;
    platform->frames.clear();
    ASSERT_EQ(Run(2, 1600), "no error");
    EXPECT_EQ(elapsed, c.elapsed);
    EXPECT_EQ(platform->frames.size(), c.frames);
  }
}

TEST_F(Transition, EffectBlankFollowsEveryTypeButTheInstantOne) {
  e.graphics.effects.blank = 70;
  ASSERT_EQ(Run(1, 1000), "no error");
  EXPECT_EQ(elapsed, 0u);
  ASSERT_EQ(Run(4, 160), "no error");
  // The blank of 70 ms is added to type 4's 160 ms, giving 230 ms. Type 1 stays at 0 even with a
  // blank set.
  EXPECT_EQ(elapsed, 230u);
}

TEST_F(Transition, AClickEndsItOnlyWithEffectSkip) {
  struct Case {
    bool skip;
    std::string trap;
    size_t frames;
    bool clickLeft;
  } cases[] = {{false, "", 17, true}, {true, "", 4, false}, {true, "*t", 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.skip << c.trap);
    e.graphics.effects.skip = c.skip;
    e.input.clickTrapLabel = c.trap;
    e.input.clicked = true;  // before the transition: forgotten
    platform->frames.clear();
    // Captures c and e by reference. It is cleared after Run so no later Present calls it.
    platform->onPresent = [&](size_t n) {
      if (n == 1) {
        EXPECT_FALSE(e.input.clicked);
      }
      // Clicks during the third Present, while the transition is still running.
      if (n == 3) e.input.clicked = true;
    };
    ASSERT_EQ(Run(2, 1600), "no error");
    platform->onPresent = nullptr;
    EXPECT_EQ(platform->frames.size(), c.frames);
    EXPECT_EQ(e.input.clicked, c.clickLeft);
    EXPECT_EQ(Copy().pixels, newPicture);  // the epilogue still shows it
    Copy().pixels = oldPicture;
  }
}

TEST_F(Transition, ErrorsNameTheFault) {
  struct Case {
    int type;
    std::string image;
    int speed;
    std::string error;
  } cases[] = {
      {-1, "", 0, "エラー|未定義のエフェクトを使いました"},
      {15, "", 0, "エラー|エフェクトの三番目の画像指定がありません。"},
      {18, "", 1, "エラー|エフェクトの三番目の画像指定がありません。"},
      {15, "", 2, "no error"},
      {19, "", 0, "エラー|不正なエフェクト番号です。EFFECT命令をチェックしてください。"},
      {89, "", 0, "エラー|不正なエフェクト番号です。EFFECT命令をチェックしてください。"},
      {99, "missing.dll/x", 0, "エラー|エフェクトに指定したDLLが不正です"},
      {0, "", 0, "no error"},
  };
  InFolder here(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    e.graphics.effects.speed = c.speed;
    // Per the table, speed 2 lets type 15 run without its image, while speed 1 does not spare type
    // 18.
    EXPECT_EQ(Run(c.type, 100, c.image), c.error);
  }
  // Type 0 shows nothing and leaves the changes pending.
  e.graphics.effects.speed = 0;
  // A pending change is set beforehand so the check can show that type 0 leaves it in place.
  e.graphics.dirty = {1, 1, 5, 5};
  platform->frames.clear();
  ASSERT_EQ(Run(0, 100), "no error");
  EXPECT_TRUE(platform->frames.empty());
  EXPECT_FALSE(e.graphics.dirty.Empty());
}

}  // namespace
}  // namespace vrt::test
