// The transitions that move the new picture in by columns or rows: blinds,
// soft curtains, scrolls, and the hold that shows nothing new. They draw
// into the screen copy and paint it.
#include <cstring>

#include "core/surface.h"
#include "graphics/screen.h"
#include "graphics/transition_run.h"

namespace vrt {
namespace {

void CopyColumn(TransitionRun& run, int x) {
  if (x < run.r.x1 || x > run.r.x2) return;
  for (int y = run.r.y1; y <= run.r.y2; ++y)
    std::memcpy(run.copy.Row(y) + 3 * x, run.next.Row(y) + 3 * x, 3);
}

void CopyRow(TransitionRun& run, int y) {
  if (y < run.r.y1 || y > run.r.y2) return;
  std::memcpy(run.copy.Row(y) + 3 * run.r.x1, run.next.Row(y) + 3 * run.r.x1,
              3 * static_cast<size_t>(run.r.x2 - run.r.x1 + 1));
}

}  // namespace

// 2, 3: every 16th column from x1 + k; 4, 5: every 16th row from y1 + k;
// k runs 0..15 (3 and 5: 15..0).
void RunBlinds(TransitionRun& run, int type) {
  const bool columns = type == 2 || type == 3;
  const bool reverse = type == 3 || type == 5;
  const int64_t share = run.duration / 16;
  for (int i = 0; i < 16; ++i) {
    const uint32_t start = run.Now();
    const int k = reverse ? 15 - i : i;
    if (columns) {
      for (int x = run.r.x1 + k; x <= run.r.x2; x += 16) CopyColumn(run, x);
    } else {
      for (int y = run.r.y1 + k; y <= run.r.y2; y += 16) CopyRow(run, y);
    }
    PaintWindow(run.e, run.r);
    if (!run.EndFrame(start, share)) return;
  }
}

// A front moves by 24 pixels a frame; each frame copies the 24 lines f,
// f - 23, ..., f - 23 x 23, so every 24-pixel band fills in one line a
// frame. 6, 7: columns, the front rising from 0 or falling from the end;
// 8, 9: rows.
void RunCurtain(TransitionRun& run, int type) {
  const bool columns = type == 6 || type == 7;
  const bool falling = type == 7 || type == 9;
  const int last = columns ? run.width * 1170 / 640 - 1 : run.height * 1010 / 480 - 1;
  const int64_t share = columns ? int64_t{run.duration} * run.width / 30720
                                : int64_t{run.duration} * run.height / 20160;
  for (int f = falling ? last : 0; falling ? f >= 0 : f <= last; f += falling ? -24 : 24) {
    const uint32_t start = run.Now();
    for (int i = 0; i < 24; ++i) {
      if (columns)
        CopyColumn(run, f - 23 * i);
      else
        CopyRow(run, f - 23 * i);
    }
    PaintWindow(run.e, run.r);
    if (!run.EndFrame(start, share)) return;
  }
}

// The whole screen scrolls: 11 right and 12 left by 8 pixels a frame, 13
// down and 14 up by 6 rows; the new picture enters at the edge it leaves.
void RunScroll(TransitionRun& run, int type) {
  const int w = run.width, h = run.height;
  const bool horizontal = type == 11 || type == 12;
  const int frames = horizontal ? w / 8 : h / 6;
  const int64_t share =
      horizontal ? int64_t{run.duration} * w / 51200 : int64_t{run.duration} * h / 38400;
  const size_t rowBytes = 3 * static_cast<size_t>(w);
  for (int k = 0; k < frames; ++k) {
    const uint32_t start = run.Now();
    if (type == 11) {
      for (int y = 0; y < h; ++y) {
        uint8_t* row = run.copy.Row(y);
        std::memmove(row + 24, row, rowBytes - 24);
        std::memcpy(row, run.next.Row(y) + 3 * (w - 8 * k - 8), 24);
      }
    } else if (type == 12) {
      for (int y = 0; y < h; ++y) {
        uint8_t* row = run.copy.Row(y);
        std::memmove(row, row + 24, rowBytes - 24);
        std::memcpy(row + 3 * (w - 8), run.next.Row(y) + 3 * (8 * k), 24);
      }
    } else if (type == 13) {
      for (int y = h - 1; y >= 6; --y) std::memcpy(run.copy.Row(y), run.copy.Row(y - 6), rowBytes);
      for (int i = 0; i < 6; ++i)
        std::memcpy(run.copy.Row(i), run.next.Row(h - 6 * k - 6 + i), rowBytes);
    } else {
      for (int y = 0; y + 6 < h; ++y) std::memcpy(run.copy.Row(y), run.copy.Row(y + 6), rowBytes);
      for (int i = 0; i < 6; ++i)
        std::memcpy(run.copy.Row(h - 6 + i), run.next.Row(6 * k + i), rowBytes);
    }
    PaintWindow(run.e, run.screen);
    if (!run.EndFrame(start, share)) return;
  }
}

// 90: the screen copy is painted ten times; nothing new appears.
void RunHold(TransitionRun& run) {
  const int64_t share = run.duration / 10;
  for (int i = 0; i < 10; ++i) {
    const uint32_t start = run.Now();
    PaintWindow(run.e, run.screen);
    if (!run.EndFrame(start, share)) return;
  }
}

}  // namespace vrt
