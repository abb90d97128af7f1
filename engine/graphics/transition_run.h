// What the transition types share while one runs: the pictures, the
// rectangle, the duration, and the frame routine (window messages, the
// click that cuts it short, pacing on the platform clock).
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/blit.h"

namespace vrt {

struct Engine;
struct Surface;

class TransitionRun {
 public:
  // `r` is already clamped to the screen and not empty.
  TransitionRun(Engine& e, const PixelRect& r, int32_t duration);

  Engine& e;
  PixelRect r;
  PixelRect screen;  // the whole screen
  int32_t duration;
  int width, height;  // the screen's size
  Surface& next;      // the composition picture: the new picture
  Surface& copy;      // the screen copy: the old picture, what the window shows
  Surface& work;

  // The time a frame starts.
  uint32_t Now();
  // Ends a frame that was drawn: hands the pending window messages to the
  // window procedure; false when the transition must stop (a click with
  // effect skip on, the window closing, a reset).
  bool Messages();
  // Sleeps what remains of `shareMs` since `start`.
  void SleepRest(uint32_t start, int64_t shareMs);
  // Messages, then the rest of the frame's share; false when stopping.
  bool EndFrame(uint32_t start, int64_t shareMs) {
    if (!Messages()) return false;
    SleepRest(start, shareMs);
    return true;
  }
  // Milliseconds since `start`.
  int64_t Elapsed(uint32_t start);
};

// Copies the inclusive rectangle from one screen-size picture to another.
void CopyPixels(const Surface& from, Surface& to, const PixelRect& r);

// The built-in transition families. Each runs its frames; the epilogue is
// the caller's.
void RunBlinds(TransitionRun& run, int type);                      // 2-5
void RunCurtain(TransitionRun& run, int type);                     // 6-9
void RunScroll(TransitionRun& run, int type);                      // 11-14
void RunHold(TransitionRun& run);                                  // 90
void RunCrossfade(TransitionRun& run);                             // 10
void RunMaskWipe(TransitionRun& run, std::string_view image);      // 15
void RunSoftMaskWipe(TransitionRun& run, std::string_view image);  // 18
void RunMosaicOut(TransitionRun& run);                             // 16
void RunMosaicIn(TransitionRun& run);                              // 17

// Type 99: the effect plug-in named by "library/parameters" runs over the
// rectangle (null: the whole screen) with the duration as given to
// ShowRect; `skipping` as ShowRect found it.
void RunEffectPlugin(Engine& e, int32_t duration, std::string_view image, const PixelRect* rect,
                     bool skipping);

}  // namespace vrt
