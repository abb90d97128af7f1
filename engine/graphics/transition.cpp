/*
 * Runs one display transition: ShowRect settles the type, duration and rectangle from the effect
 * settings (speed, skip, cut), and RunFrames picks a frame family that draws between the screen
 * copy and the composition picture. ShowComposed then leaves the window on the composed picture.
 * TransitionRun shares those pictures with the families and paces each frame on the platform
 * clock. PrintCommand and ShowDirtyWithEffect compose the pending dirty rectangle and hand it to
 * ShowRect.
 */
#include "graphics/transition.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "core/errors.h"
#include "core/pump.h"
#include "graphics/compose.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "graphics/transition_run.h"
#include "input/waits.h"
#include "script/readers.h"

namespace vrt {
namespace {

PixelRect WholeScreen(const Engine& e) {
  // Corners are inclusive, so a 640x480 screen gives 0,0 to 639,479.
  return {0, 0, e.host.screenWidth - 1, e.host.screenHeight - 1};
}

PixelRect ClampToScreen(const Engine& e, const PixelRect& r) {
  return {std::max(r.x1, 0), std::max(r.y1, 0), std::min(r.x2, e.host.screenWidth - 1),
          std::min(r.y2, e.host.screenHeight - 1)};
}

bool EmptyRect(const PixelRect& r) {
  return r.x1 > r.x2 || r.y1 > r.y2;
}

// Runs the frames of a built-in type. False when the type leaves the new
// picture to a later display operation (16 and 90): no epilogue then.
bool RunFrames(Engine& e, int32_t type, int32_t duration, std::string_view image,
               const PixelRect& r) {
  // Type 1 draws no frames; true lets the caller's epilogue show the composed picture at once.
  if (type == 1) return true;
  // Only 2-18 and 90 reach the switch; anything else goes to the error box.
  if (type < 2 || (type > 18 && type != 90))
    Fail(e, "エラー", "不正なエフェクト番号です。EFFECT命令をチェックしてください。");
  // With effect skip on, a transition is a wait the player can end.
  if (e.graphics.effects.skip) e.platform.WaitingForPlayerOrTime();
  TransitionRun run(e, r, duration);
  switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
      RunBlinds(run, type);
      break;
    case 6:
    case 7:
    case 8:
    case 9:
      RunCurtain(run, type);
      break;
    case 10:
      RunCrossfade(run);
      break;
    case 11:
    case 12:
    case 13:
    case 14:
      RunScroll(run, type);
      break;
    case 15:
      RunMaskWipe(run, image);
      break;
    case 16:
      RunMosaicOut(run);
      return false;
    case 17:
      RunMosaicIn(run);
      break;
    case 18:
      RunSoftMaskWipe(run, image);
      break;
    default:
      RunHold(run);
      return false;
  }
  return true;
}

void SleepBlank(Engine& e) {
  if (e.graphics.effects.blank > 0)
    e.platform.SleepMs(static_cast<uint32_t>(e.graphics.effects.blank));
}

}  // namespace

TransitionRun::TransitionRun(Engine& engine, const PixelRect& rect, int32_t ms)
    : e(engine),
      r(rect),
      screen(WholeScreen(engine)),
      duration(ms),
      width(engine.host.screenWidth),
      height(engine.host.screenHeight),
      next(engine.graphics.composition.surface),
      copy(engine.graphics.screenCopy.surface),
      work(engine.graphics.work.surface) {}

uint32_t TransitionRun::Now() {
  return e.platform.NowMs();
}

int64_t TransitionRun::Elapsed(uint32_t start) {
  // The subtraction is done in uint32_t so the result stays right when the millisecond counter
  // wraps.
  return static_cast<uint32_t>(e.platform.NowMs() - start);
}

bool TransitionRun::Messages() {
  // Every pending message is handled before the stop checks.
  while (PumpMessage(e) != 0) {
  }
  if (WaitMustEnd(e)) return false;
  if (!e.graphics.effects.skip || !e.input.clicked) return true;
  // The click ends the transition; a click trap still gets to see it.
  if (e.input.clickTrapLabel.empty()) e.input.clicked = false;
  return false;
}

void TransitionRun::SleepRest(uint32_t start, int64_t shareMs) {
  const int64_t rest = shareMs - Elapsed(start);
  // A frame that overran its share sleeps nothing.
  if (rest > 0) e.platform.SleepMs(static_cast<uint32_t>(rest));
}

void CopyPixels(const Surface& from, Surface& to, const PixelRect& r) {
  // Three bytes a pixel: x1=10, x2=19 copies 30 bytes a row.
  const size_t bytes = 3 * static_cast<size_t>(r.x2 - r.x1 + 1);
  for (int y = r.y1; y <= r.y2; ++y)
    std::memcpy(to.Row(y) + 3 * r.x1, from.Row(y) + 3 * r.x1, bytes);
}

void ShowRect(Engine& e, int32_t type, int32_t duration, std::string_view image,
              const PixelRect* rect) {
  const EffectSettings& fx = e.graphics.effects;
  const bool skipping = Skipping(e);
  // Speed 2, or cut while skipping, sends type 99 down the built-in path, where it becomes type 1.
  if (type == 99 && fx.speed != 2 && !(fx.cut && skipping)) {
    RunEffectPlugin(e, duration, image, rect, skipping);
    return;
  }
  if (type == -1) Fail(e, "エラー", "未定義のエフェクトを使いました");
  if (type == 0) return;
  const PixelRect r = ClampToScreen(e, rect != nullptr ? *rect : WholeScreen(e));
  // The dirty rectangle is cleared before any early return below.
  e.graphics.dirty = DirtyRect{};
  // Speed 1 halves the time: 1000 ms becomes 500.
  if (fx.speed == 1) duration /= 2;
  if (fx.speed == 2) type = 1;
  // This check runs before skipping can turn the type into 1, so a missing image fails even then.
  if (fx.speed != 2 && (type == 15 || type == 18) && image.empty())
    Fail(e, "エラー", "エフェクトの三番目の画像指定がありません。");
  if (skipping) {
    if (fx.cut)
      type = 1;
    else
      duration /= 8;
  }
  if (EmptyRect(r)) return;
  // A click made before the transition must not end it at once.
  e.input.clicked = false;
  EnsureDisplayImages(e);
  // Types 16 and 90 skip ShowComposed and only mark the screen dirty.
  if (!RunFrames(e, type, duration, image, r)) {
    SleepBlank(e);
    MarkScreenDirty(e);
    return;
  }
  // The scrolls and the mosaic move the whole screen: the whole screen
  // ends on the composed picture, also when a click cut them short.
  const bool whole = (type >= 11 && type <= 14) || type == 17;
  ShowComposed(e, whole ? WholeScreen(e) : r);
  // An instant change gets no blank pause.
  if (type != 1) SleepBlank(e);
}

EffectArgs ReadEffectArgs(Engine& e) {
  EffectArgs a;
  a.number = EvalNumber(e);
  // Without a comma only the effect number is read.
  if (SkipBlanks(e) != ',') return a;
  a.direct = true;
  ExpectComma(e);
  a.duration = EvalNumber(e);
  if (SkipBlanks(e) == ',') {
    ExpectComma(e);
    a.image = EvalString(e);
  }
  return a;
}

void PrintCommand(Engine& e, const EffectArgs& a) {
  if (!a.direct) {
    // A number outside the table names no effect.
    if (a.number < 0 || a.number >= kEffectCount)
      Fail(e, "エラー", "未定義のエフェクトを使いました");
    // Effect 0 leaves the dirty rectangle pending, not composed.
    if (a.number == 0) return;
  }
  const DirtyRect d = e.graphics.dirty;
  const PixelRect r{d.x1, d.y1, d.x2, d.y2};
  ComposeRect(e, &r);
  if (a.direct) {
    ShowRect(e, a.number, a.duration, a.image, &r);
    return;
  }
  // The number was range-checked above, so the table index is valid.
  const EffectEntry& entry = e.graphics.effects.table[static_cast<size_t>(a.number)];
  ShowRect(e, entry.type, entry.duration, entry.image, &r);
}

void ShowDirtyWithEffect(Engine& e, const EffectEntry& effect) {
  const DirtyRect d = e.graphics.dirty;
  if (d.Empty()) return;
  const PixelRect r{d.x1, d.y1, d.x2, d.y2};
  ComposeRect(e, &r);
  // A copy: the entry may change while the transition runs.
  const EffectEntry fx = effect;
  ShowRect(e, fx.type, fx.duration, fx.image, &r);
}

}  // namespace vrt
