/*
 * WaitCursorDrawing keeps the bytes of screenCopy that lie under the cursor's clipped rectangle in
 * saved_. Draw lays those bytes back before it blits the current cell, so a new cell never lands
 * on the old one. index_ stays -1 unless the constructor reached its end, and Restore sets it back
 * to -1. While it is -1, Animate, MsUntilNextCell and Restore do nothing, so a second Restore
 * leaves the screen alone.
 */
#include "input/wait_cursor.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "graphics/scene.h"
#include "graphics/screen.h"

namespace vrt {
namespace {

// Rows are 3 bytes a pixel and the rectangle is inclusive: x1 10 and x2 19 give 30 bytes.
size_t RowBytes(const PixelRect& r) {
  return 3 * static_cast<size_t>(r.x2 - r.x1 + 1);
}

}  // namespace

WaitCursorDrawing::WaitCursorDrawing(Engine& e, int waitKind) : e_(e) {
  if (waitKind != 1 && waitKind != 2) return;
  const int index = waitKind - 1;
  SpriteImage& image = e.input.cursors[index].image;
  if (!image.Loaded()) return;
  x_ = e.input.cursorX;
  y_ = e.input.cursorY;
  rect_.x1 = std::max(x_, 0);
  rect_.y1 = std::max(y_, 0);
  // The rectangle is one cell wide but the whole surface high; a cursor at x -5 with 16-pixel
  // cells keeps columns 0 to 10.
  rect_.x2 = std::min(x_ + image.VisibleCellWidth() - 1, e.host.screenWidth - 1);
  rect_.y2 = std::min(y_ + image.surface.Height() - 1, e.host.screenHeight - 1);
  if (rect_.x1 > rect_.x2 || rect_.y1 > rect_.y2) return;
  EnsureDisplayImages(e);
  const Surface& copy = e.graphics.screenCopy.surface;
  const size_t bytes = RowBytes(rect_);
  saved_.resize(bytes * static_cast<size_t>(rect_.y2 - rect_.y1 + 1));
  for (int y = rect_.y1; y <= rect_.y2; ++y)
    std::memcpy(saved_.data() + bytes * static_cast<size_t>(y - rect_.y1),
                copy.Row(y) + 3 * rect_.x1, bytes);
  // Set only once saved_ is filled, since Draw and Restore copy from it.
  index_ = index;
  Draw();
}

void WaitCursorDrawing::Draw() {
  Surface& copy = e_.graphics.screenCopy.surface;
  const size_t bytes = RowBytes(rect_);
  for (int y = rect_.y1; y <= rect_.y2; ++y)
    std::memcpy(copy.Row(y) + 3 * rect_.x1,
                saved_.data() + bytes * static_cast<size_t>(y - rect_.y1), bytes);
  BlitSprite(e_.input.cursors[index_].image, copy, &rect_, x_, y_, e_.host.screenWidth,
             e_.host.screenHeight);
  PaintWindow(e_, rect_);
}

void WaitCursorDrawing::Animate() {
  if (index_ < 0) return;
  if (AdvanceCell(e_.input.cursors[index_].image, e_.platform.NowMs())) Draw();
}

int64_t WaitCursorDrawing::MsUntilNextCell(uint32_t now) const {
  // Large enough that a caller taking the minimum with its own limit gets that limit.
  constexpr int64_t kNever = INT32_MAX;
  if (index_ < 0) return kNever;
  const SpriteImage& image = e_.input.cursors[index_].image;
  if (image.cellCount <= 1) return kNever;
  int64_t duration = image.cellDuration;
  if (duration == kDurationList) {
    if (image.cellDurations.empty()) return kNever;
    const size_t last = image.cellDurations.size() - 1;
    // A negative cell reads the first time in the list, and a cell past the list reads the last.
    duration = image.cellDurations[std::min(static_cast<size_t>(std::max(image.cell, 0)), last)];
  }
  if (duration == kNoAnimation) return kNever;
  // A cell is due once it has been shown longer than its time.
  return duration + 1 - static_cast<int64_t>(now - image.animClock);
}

void WaitCursorDrawing::Restore() {
  if (index_ < 0) return;
  Surface& copy = e_.graphics.screenCopy.surface;
  const size_t bytes = RowBytes(rect_);
  for (int y = rect_.y1; y <= rect_.y2; ++y)
    std::memcpy(copy.Row(y) + 3 * rect_.x1,
                saved_.data() + bytes * static_cast<size_t>(y - rect_.y1), bytes);
  PaintWindow(e_, rect_);
  index_ = -1;
}

}  // namespace vrt
