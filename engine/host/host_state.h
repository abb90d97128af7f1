// The host's part of the engine state: screen size, run-loop requests, the
// error and debug switches, the random generator. Plain data only.
#pragma once

#include <cstdint>
#include <string>

namespace vrt {

struct HostState {
  int screenWidth = 640;
  int screenHeight = 480;
  bool fullScreen = false;
  bool windowShown = false;

  // Requests read by the run loop and the interpreter at statement boundaries.
  int stopRequest = 0;    // 1: definereset, start a new engine cycle
  int resetRequest = 0;   // 1: restart the game from *start
  int quitting = 0;       // 1: the window has agreed to close

  // Errors and debugging.
  bool errorSaveOn = false;
  bool externalExecActive = false;
  std::string debugText;  // the debug window's trace field (Shift-JIS)
  bool debugWindowOpen = false;  // refreshed whenever messages are pumped
  int debugLogOn = 0;
  bool debugKeyOn = false;
  bool cdFadeOff = false;  // config.txt "cdfadeoff"
  std::string tempFolder;  // absolute, with a trailing separator

  // The C runtime's generator: seed * 214013 + 2531011, bits 16..30.
  uint32_t randSeed = 1;
};

// The window procedure's record of input (the rest arrives with the input
// and waiting subsystem).
struct InputState {
  uint32_t lastMessage = 0;
  uint32_t lastParam = 0;
  std::string closeQuestion;  // Shift-JIS; set at engine construction
  std::string closeTitle;
  bool quitRequested = false;
};

// The next value of the engine's random generator, 0..32767.
inline int NextRandom(HostState& h) {
  h.randSeed = h.randSeed * 214013u + 2531011u;
  return static_cast<int>((h.randSeed >> 16) & 0x7FFF);
}

}  // namespace vrt
