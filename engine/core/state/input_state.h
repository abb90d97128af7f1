// The window procedure's record of input (the rest arrives with the input
// and waiting subsystem). Plain data only.
#pragma once

#include <cstdint>
#include <string>

namespace vrt {

struct InputState {
  uint32_t lastMessage = 0;
  uint32_t lastParam = 0;
  std::string closeQuestion;  // Shift-JIS; set at engine construction
  std::string closeTitle;
  bool quitRequested = false;
  // A click (left button released, Return or Space typed) not yet taken
  // by a wait.
  bool clicked = false;
};

}  // namespace vrt
