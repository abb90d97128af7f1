// The sound device of a window run: SDL's audio device at 44,100 Hz stereo
// 16-bit, its callback pulling frames from the engine's mixing function.
// Without a usable device SDL's dummy driver takes the frames at the pace of
// the clock, so sounds still end when they should.
#pragma once

#include <SDL.h>

#include "platform/platform.h"

namespace vrt {

class SdlAudioDevice {
 public:
  SdlAudioDevice() = default;
  ~SdlAudioDevice() { Close(); }
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  void Open(AudioMix mix);
  void Close();

 private:
  static void Callback(void* self, Uint8* stream, int bytes);
  bool OpenDevice();

  AudioMix mix_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
};

}  // namespace vrt
