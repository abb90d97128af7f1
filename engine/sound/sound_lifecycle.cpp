// The sound subsystem's owners, start-up and game start, and the volume
// settings that apply to groups of channels.
#include <memory>

#include "core/engine.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "sound/sound_owners.h"

namespace vrt {

std::unique_ptr<SubsystemOwners> MakeSoundOwners(Engine& e) {
  return std::make_unique<SoundOwners>(e.platform);
}

void InitSound(Engine& e) {
  // Ogg sounds on the mixing channels need the Ogg decoder library beside
  // the game, under its Windows or its native name.
  e.sound.oggDecoderPresent = LibraryCache::OptionalLibraryPath(e.files, "oggdec").has_value();
}

// A game start stops the music, the loopbgm pair and the wave device (the
// effect channels play on).
void ResetSoundSession(Engine& e) {
  SoundState& s = e.sound;
  s.bgmChannel = kLoopChannel;
  s.waveLoop = false;
  StopWave(e);
  StopBgm(e, false);
  if (s.loopBgmState != 0) {
    StopChannel(e, kLoopChannel);
    StopChannel(e, kIntroChannel);
    s.loopBgmState = 0;
  }
}

void PlayLoadedChannel(Engine& e, int channel, bool loop) {
  // A channel with nothing loaded has nothing to play.
  if (!e.sound.channels[static_cast<size_t>(channel)].bufferPresent) return;
  PlayChannel(e, channel, loop);
}

void SetVoiceAttenuation(Engine& e, int32_t attenuation) {
  e.sound.voiceAttenuation = attenuation;
  SetChannelAttenuation(e, kVoiceChannel, attenuation);
}

void SetEffectAttenuation(Engine& e, int32_t attenuation, int lastChannel) {
  e.sound.seAttenuation = attenuation;
  for (int ch = 1; ch <= lastChannel; ++ch) SetChannelAttenuation(e, ch, attenuation);
}

void SetBgmAttenuation(Engine& e, int32_t attenuation) {
  if (!e.sound.bgmCarriesVoice) e.sound.bgmAttenuation = attenuation;
  SetChannelAttenuation(e, kIntroChannel, attenuation);
  SetChannelAttenuation(e, kLoopChannel, attenuation);
  ApplyMusicAttenuation(e, attenuation);
}

}  // namespace vrt
