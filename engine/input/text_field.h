// `textfield`: an edit field drawn over the game picture, fed by the
// window's character messages, so that it behaves the same over a window
// and headless.
#pragma once

#include <cstdint>

namespace vrt {

struct Engine;

struct TextFieldArgs {
  int var = 0;  // the string variable that gives the start text and takes the result
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the field, inclusive
  int32_t fontWidth = 0, fontHeight = 0;   // average character width and height
  bool fullWidthOnly = false;
};

// Runs the field until Return, Tab, Esc on an empty field or a click ends
// it; the text goes into the variable (at most 255 bytes), the return
// value is 1 when Tab ended it, else 0, and the picture under the field is
// shown again.
void RunTextField(Engine& e, const TextFieldArgs& args);

}  // namespace vrt
