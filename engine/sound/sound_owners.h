// The sound subsystem's runtime objects: the mixer and the sound output
// that pulls from it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "resources/archives.h"
#include "sound/mixer.h"

namespace vrt {

// The optional sound library's exports (all of them, or it is not used).
struct SoundLibraryCalls {
  int (*initialize)(void* window) = nullptr;
  int (*finalize)() = nullptr;
  int (*open)(int channel, const char* path, int position, int size) = nullptr;
  int (*close)(int channel) = nullptr;
  int (*play)(int channel, int loop) = nullptr;
  int (*play2)(int channel, double loopPoint) = nullptr;
  int (*isPlaying)(int channel) = nullptr;
  int (*volume)(int channel, int millibels) = nullptr;
  int (*fade)(int channel, int from, int to, int ms, int close) = nullptr;  // rizir2 only
};

// The Ogg decoder library's exports.
struct OggDecoderCalls {
  int (*open)(const char* path, short* channels, int* rate, int* length) = nullptr;
  int (*decode)(void* buffer, int bytes) = nullptr;
  int (*close)() = nullptr;
};

// A channel of the sound library, which the engine mixes for it: the file
// it opened, played from its bytes.
struct LibraryChannel {
  bool open = false;
  std::vector<uint8_t> bytes;
  std::string name;  // for the kind of the file
  int32_t millibels = 0;
};

struct SoundOwners : SubsystemOwners {
  explicit SoundOwners(Platform& p) : platform(p) {}
  // The output stops pulling before the mixer goes.
  ~SoundOwners() override {
    if (outputOpen) platform.CloseAudio();
  }

  Platform& platform;
  Mixer mixer;
  bool outputOpen = false;
  bool bgmPlaying = false;
  std::optional<TempFile> bgmFile;              // the BGM's copy taken from an archive
  std::optional<TempFile> introFile, loopFile;  // loopbgm's copies
  bool wavePlaying = false;
  std::optional<TempFile> waveFile;
  bool midiPlaying = false;
  std::optional<TempFile> midiFile;
  SoundLibraryCalls library;
  OggDecoderCalls oggDecoder;
  std::array<LibraryChannel, kSoundChannels> libraryChannels;
  // The VTA entry the engine is opening through the library, so that the
  // library's read of it takes it as the engine reads it.
  std::string libraryOpening;
  bool bgmByLibrary = false;  // the BGM plays through the library
  bool bgmLowered = false;    // the library BGM is lowered under a voice
  bool cdPlaying = false;
  std::string cdFile;  // the track's file name, for the state dump
};

inline SoundOwners& SoundOwnersOf(Engine& e) {
  return static_cast<SoundOwners&>(*e.soundOwners);
}

}  // namespace vrt
