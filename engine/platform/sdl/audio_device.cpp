#include "platform/sdl/audio_device.h"

#include <cstdint>
#include <cstdio>
#include <utility>

namespace vrt {
namespace {

// 512 frames a callback: about 12 ms, so a sound starts within two periods.
constexpr Uint16 kFramesPerCallback = 512;

}  // namespace

void SdlAudioDevice::Callback(void* self, Uint8* stream, int bytes) {
  auto& device = *static_cast<SdlAudioDevice*>(self);
  device.mix_(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 4);
}

bool SdlAudioDevice::OpenDevice() {
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kFramesPerCallback;
  want.callback = &SdlAudioDevice::Callback;
  want.userdata = this;
  // No changes allowed: SDL converts to whatever the hardware takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  return device_ != 0;
}

void SdlAudioDevice::Open(AudioMix mix) {
  Close();
  mix_ = std::move(mix);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    subsystem_ = true;
    if (OpenDevice()) {
      SDL_PauseAudioDevice(device_, 0);
      return;
    }
  }
  std::fprintf(stderr, "vrt: no sound device (%s): the game runs silently\n", SDL_GetError());
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
  // The dummy driver plays nothing but takes frames in real time.
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    subsystem_ = true;
    if (OpenDevice()) SDL_PauseAudioDevice(device_, 0);
  }
}

void SdlAudioDevice::Close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback
  device_ = 0;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
  mix_ = nullptr;
}

}  // namespace vrt
