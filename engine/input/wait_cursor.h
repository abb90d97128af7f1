// The animated cursor of a click or page wait: drawn over what the window
// shows, with the area under it kept so that it can be put back.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/blit.h"

namespace vrt {

struct Engine;

class WaitCursorDrawing {
 public:
  // Keeps the area under the cursor of the wait kind (1: the click wait's
  // cursor, 2: the page wait's) at the position the text set, and draws
  // it. Kind 0, an unloaded cursor or an area off the screen draw nothing.
  WaitCursorDrawing(Engine& e, int waitKind);

  // Moves the cursor to its next cell when its interval has passed and
  // redraws its rectangle (only it reaches the window).
  void Animate();
  // Milliseconds from `now` until the cursor's next cell is due; a large
  // number when it does not animate.
  int64_t MsUntilNextCell(uint32_t now) const;
  // Puts the kept area back and shows it.
  void Restore();

 private:
  void Draw();

  Engine& e_;
  int index_ = -1;  // cursor 0 or 1; -1: nothing drawn
  PixelRect rect_;  // the cursor's area, clipped to the screen
  int x_ = 0, y_ = 0;
  std::vector<uint8_t> saved_;
};

}  // namespace vrt
