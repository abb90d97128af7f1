// The sound subsystem's owners, start-up and game start, and the volume
// settings that apply to groups of channels.
#include <memory>
#include <optional>

#include "core/engine.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "sound/sound_owners.h"

namespace vrt {

std::unique_ptr<SubsystemOwners> MakeSoundOwners(Engine& e) {
  return std::make_unique<SoundOwners>(e.platform);
}

// A game start stops the music (CD, MIDI, BGM), the loopbgm pair and the
// wave device (the effect channels play on).
void ResetSoundSession(Engine& e) {
  SoundState& s = e.sound;
  s.cdLoop = s.midiLoop = s.waveLoop = false;
  CdStop(e);
  StopMidi(e);
  StopWave(e);
  StopBgm(e, false);
  s.bgmChannel = kLoopChannel;
  if (s.loopBgmState != 0) {
    StopChannel(e, kLoopChannel);
    StopChannel(e, kIntroChannel);
    s.loopBgmState = 0;
  }
}

void StopAllSound(Engine& e) {
  SoundState& s = e.sound;
  s.cdLoop = s.midiLoop = s.waveLoop = s.bgmLoop = false;
  CdStop(e);
  StopMidi(e);
  StopWave(e);
  StopBgm(e, false);
  for (int ch = 0; ch < kSoundChannels; ++ch) StopChannel(e, ch);
  s.loopBgmState = 0;
}

void PlayLoadedChannel(Engine& e, int channel, bool loop) {
  SoundChannel& c = e.sound.channels[static_cast<size_t>(channel)];
  if (c.playedByLibrary) {
    const int32_t a = channel == kVoiceChannel ? e.sound.voiceAttenuation : e.sound.seAttenuation;
    c.attenuation = a;
    c.looping = loop;
    c.playing = true;
    LibraryVolume(e, channel, ChannelMillibels(a));
    LibraryPlay(e, channel, loop, std::nullopt);
    return;
  }
  // A channel with nothing loaded has nothing to play.
  if (!c.bufferPresent) return;
  PlayChannel(e, channel, loop);
}

void SetVoiceAttenuation(Engine& e, int32_t attenuation) {
  e.sound.voiceAttenuation = attenuation;
  SetAnyChannelAttenuation(e, kVoiceChannel, attenuation);
}

void SetEffectAttenuation(Engine& e, int32_t attenuation, int lastChannel) {
  e.sound.seAttenuation = attenuation;
  for (int ch = 1; ch <= lastChannel; ++ch) SetAnyChannelAttenuation(e, ch, attenuation);
}

void SetBgmAttenuation(Engine& e, int32_t attenuation) {
  SoundOwners& o = SoundOwnersOf(e);
  if (o.bgmByLibrary) {
    e.sound.bgmAttenuation = attenuation;
    LibraryVolume(e, e.sound.bgmChannel, ChannelMillibels(attenuation));
    return;
  }
  if (!e.sound.bgmCarriesVoice) e.sound.bgmAttenuation = attenuation;
  SetChannelAttenuation(e, kIntroChannel, attenuation);
  SetChannelAttenuation(e, kLoopChannel, attenuation);
  ApplyMusicAttenuation(e, attenuation);
}

}  // namespace vrt
