// The sound subsystem's runtime objects: the mixer and the sound output
// that pulls from it.
#pragma once

#include <optional>

#include "core/engine.h"
#include "resources/archives.h"
#include "sound/mixer.h"

namespace vrt {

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
  std::optional<TempFile> bgmFile;  // the BGM's copy taken from an archive
  std::optional<TempFile> introFile, loopFile;  // loopbgm's copies
  bool wavePlaying = false;
  std::optional<TempFile> waveFile;
};

inline SoundOwners& SoundOwnersOf(Engine& e) {
  return static_cast<SoundOwners&>(*e.soundOwners);
}

}  // namespace vrt
