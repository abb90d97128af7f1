// The screen shakes (quake, quakex, quakey) and the white zoom flash
// (yugami, flushout). They draw the window's pixels straight from the
// screen copy and leave the scene alone; each step keeps its own pace on
// the platform clock and lets the window procedure run, but input does not
// cut a shake short.
#include <algorithm>
#include <cstdint>

#include "core/commands.h"
#include "core/engine.h"
#include "core/pump.h"
#include "core/random.h"
#include "graphics/drawing.h"
#include "graphics/graphics.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "input/waits.h"
#include "script/readers.h"

namespace vrt {
namespace {

// Runs the window messages that are waiting, then sleeps for the rest of a
// step that began at `start`.
void FinishStep(Engine& e, uint32_t start, int64_t stepMs) {
  while (PumpMessage(e) != 0) {
  }
  const int64_t spent = static_cast<int64_t>(e.platform.NowMs() - start);
  if (spent < stepMs) e.platform.SleepMs(static_cast<uint32_t>(stepMs - spent));
}

// One frame of a shake: the screen copy at (dx, dy), held for stepMs.
void ShakeStep(Engine& e, int dx, int dy, int64_t stepMs) {
  const uint32_t start = e.platform.NowMs();
  PaintWindowShifted(e, dx, dy);
  FinishStep(e, start, stepMs);
}

void PaintBack(Engine& e) {
  PaintWindowShifted(e, 0, 0);
}

// Offsets beyond any screen all show black; kept in range for the sums.
int ClampOffset(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, -(1 << 20), 1 << 20));
}

// The offset of step i (1..16) of a swing with steps of `stride`: out to
// +4 stride, back to 0, out to -4 stride, back to 0.
int SwingOffset(int i, int64_t stride) {
  const int64_t steps = i <= 4 ? i : i <= 8 ? 8 - i : i <= 12 ? -(i - 8) : -(16 - i);
  return ClampOffset(stride * steps);
}

// n swings, k = n down to 1, each of 16 steps of time / (16 n) ms; the
// stride of swing k is unit x k.
void Swing(Engine& e, int32_t n, int32_t timeMs, int unit, bool horizontal) {
  if (n > 0) {
    const int64_t stepMs = timeMs / (int64_t{16} * n);
    for (int k = n; k >= 1 && !WaitMustEnd(e); --k) {
      for (int i = 1; i <= 16; ++i) {
        const int offset = SwingOffset(i, int64_t{unit} * k);
        ShakeStep(e, horizontal ? offset : 0, horizontal ? 0 : offset, stepMs);
      }
    }
  }
  PaintBack(e);
}

}  // namespace

int ShakeOffset(int32_t strength, int random) {
  return ClampOffset(int64_t{strength} * (random % 7 - 3));
}

void Quake(Engine& e, int32_t strength, int32_t timeMs) {
  const int32_t shakes = timeMs / 100;
  for (int32_t i = 0; i < shakes && !WaitMustEnd(e); ++i) {
    const int dx = ShakeOffset(strength, NextRandom(e.host.randSeed));
    const int dy = ShakeOffset(strength, NextRandom(e.host.randSeed));
    ShakeStep(e, dx, dy, 100);
  }
  PaintBack(e);
}

void QuakeX(Engine& e, int32_t n, int32_t timeMs) {
  Swing(e, n, timeMs, 4, true);
}
void QuakeY(Engine& e, int32_t n, int32_t timeMs) {
  Swing(e, n, timeMs, 3, false);
}

void ZoomFlashFrame(const Surface& screenCopy, Surface& work, int i) {
  const int w = work.Width(), h = work.Height();
  const int sw = 3 * w / i, sh = 3 * h / i;
  const int left = w / 2 - (3 * w / 2) / i, top = h / 2 - (3 * h / 2) / i;
  const int add = 8 * i;
  for (int y = 0; y < h; ++y) {
    const int sy = std::clamp(top + static_cast<int>(int64_t{y} * sh / h), 0, h - 1);
    const uint8_t* from = screenCopy.Row(sy);
    uint8_t* to = work.Row(y);
    for (int x = 0; x < w; ++x) {
      const int sx = std::clamp(left + static_cast<int>(int64_t{x} * sw / w), 0, w - 1);
      for (int c = 0; c < 3; ++c)
        to[3 * x + c] = static_cast<uint8_t>(std::min(255, from[3 * sx + c] + add));
    }
  }
}

void ZoomFlash(Engine& e, int32_t timeMs) {
  EnsureDisplayImages(e);
  GraphicsState& g = e.graphics;
  const int W = e.host.screenWidth, H = e.host.screenHeight;
  CaptureWindow(e, g.work.surface);
  const int64_t stepMs = timeMs / 27;
  // The work picture is laid over the composition in copy mode at alpha 64.
  SpriteImage& work = g.work;
  const int32_t mode = work.transMode, alpha = work.alpha, cells = work.cellCount, cell = work.cell;
  work.transMode = kTransCopy;
  work.alpha = 64;
  work.cellCount = 1;
  work.cell = 0;
  for (int i = 4; i <= 31 && !WaitMustEnd(e); ++i) {
    const uint32_t start = e.platform.NowMs();
    ZoomFlashFrame(g.screenCopy.surface, work.surface, i);
    BlitSprite(work, g.composition.surface, nullptr, 0, 0, W, H);
    PaintWindowFrom(e, g.composition.surface, PixelRect{0, 0, W - 1, H - 1});
    FinishStep(e, start, stepMs);
  }
  work.transMode = mode;
  work.alpha = alpha;
  work.cellCount = cells;
  work.cell = cell;
  for (Surface* s : {&g.screenCopy.surface, &g.composition.surface, &g.background.surface})
    if (s->loaded) std::fill(s->pixels.begin(), s->pixels.end(), uint8_t{255});
  PaintWindow(e, PixelRect{0, 0, W - 1, H - 1});
}

namespace {

std::pair<int32_t, int32_t> TwoNumbers(Engine& e) {
  const int32_t a = EvalNumber(e);
  ExpectComma(e);
  const int32_t b = EvalNumber(e);
  return {a, b};
}

// quake strength, ms
void cmd_quake(Engine& e) {
  const auto [strength, ms] = TwoNumbers(e);
  Quake(e, strength, ms);
}

// quakex n, ms
void cmd_quakex(Engine& e) {
  const auto [n, ms] = TwoNumbers(e);
  QuakeX(e, n, ms);
}

// quakey n, ms
void cmd_quakey(Engine& e) {
  const auto [n, ms] = TwoNumbers(e);
  QuakeY(e, n, ms);
}

// yugami ms / flushout ms
void cmd_yugami(Engine& e) {
  const int32_t ms = EvalNumber(e);
  ZoomFlash(e, ms);
}

constexpr CommandRow kRows[] = {
    {"quake", Avail::RunOnly, cmd_quake},     {"quakex", Avail::RunOnly, cmd_quakex},
    {"quakey", Avail::RunOnly, cmd_quakey},   {"yugami", Avail::RunOnly, cmd_yugami},
    {"flushout", Avail::RunOnly, cmd_yugami},
};

}  // namespace

void AddShakeCommands(CommandTable& table) {
  table.Add(kRows);
}

}  // namespace vrt
