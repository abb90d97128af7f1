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
  std::string caption;  // the window's title (Shift-JIS), set by `caption`
  // The last frame presented is the black screen; whatever presents another
  // frame clears it.
  bool screenBlack = false;

  // Requests read by the run loop and the interpreter at statement boundaries.
  int stopRequest = 0;    // 1: definereset, start a new engine cycle
  int resetRequest = 0;   // 1: restart the game from *start
  int quitting = 0;       // 1: the window has agreed to close
  bool definePass = false;      // the interpreter runs the definition section
  bool definePassDone = false;  // set by `game`: the definition pass ends

  // Errors and debugging.
  bool errorSaveOn = false;
  bool externalExecActive = false;
  std::string debugText;  // the debug window's trace field (Shift-JIS)
  bool debugWindowOpen = false;  // refreshed whenever messages are pumped
  int debugLogOn = 0;
  bool debugKeyOn = false;
  bool cdFadeOff = false;  // config.txt "cdfadeoff"
  // The engine's private temporary folder (made at start, removed with its
  // files at the end): absolute, with a trailing separator; empty when none
  // could be made.
  std::string tempFolder;

  // The C runtime's generator: seed * 214013 + 2531011, bits 16..30.
  uint32_t randSeed = 1;

  // Interpreter turns since the last platform heartbeat; commands run in all.
  unsigned heartbeatCounter = 0;
  uint64_t commandsRun = 0;
};

}  // namespace vrt
