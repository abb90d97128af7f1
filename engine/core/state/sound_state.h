// The sound part of the engine state: volumes (held as attenuations,
// 100 - the volume the script gives), the switches of the sound commands,
// and what each of the 200 mixing channels holds. The decoded sounds and
// the mixer live in the sound subsystem's owners. Plain data only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vrt {

inline constexpr int kSoundChannels = 200;
// Channel 0 carries voices, channel 10 the system sounds, 198 and 199 the
// intro and loop part of loopbgm (and a sound library's BGM).
inline constexpr int kVoiceChannel = 0;
inline constexpr int kSystemSoundChannel = 10;
inline constexpr int kIntroChannel = 198;
inline constexpr int kLoopChannel = 199;
inline constexpr size_t kMaxSoundPressPlugins = 50;

struct SoundChannel {
  int32_t attenuation = 0;
  bool bufferPresent = false;  // a sound is loaded
  bool looping = false;
  bool playing = false;
  bool playedByLibrary = false;
  std::string file;  // the name the script gave (Shift-JIS), for the state dump
};

struct SoundState {
  int32_t voiceAttenuation = 0;
  int32_t seAttenuation = 0;
  int32_t bgmAttenuation = 0;
  int32_t bgmNormalAttenuation = 0;
  bool soundEnabled = true;
  bool waveDemoMode = false;
  bool noVoiceError = false;
  int32_t bgmFadeInMs = 0, bgmFadeOutMs = 0;
  bool bgmDownMode = false;
  // The sound worker's clock for the BGM lowering: its last poll and the
  // last change it made.
  uint32_t lowerPollMs = 0, lowerChangeMs = 0;
  bool lowerClockSet = false;
  bool bgmCarriesVoice = false;
  bool bgmFading = false;  // a BGM fade-out runs
  bool bgmLoop = false;
  bool bgmSaved = false;
  std::string bgmName;           // the BGM started last
  std::string bgmLoopPointText;  // x of bgm (x)file
  bool voiceCutMark = false;
  bool waveLoop = false;
  bool midiLoop = false;
  std::string midiName;
  // CD audio: tracks are the audio files cd\trackNN in the game folder.
  bool cdEnabled = true;
  int32_t cdTrack = -1;  // the track playing, -1 none
  bool cdLoop = false;
  int32_t loopBgmState = 0;  // 0 idle, 1 the intro plays on 198, 2 the loop part on 199
  std::string loopBgmIntro, loopBgmLoop;
  std::string waveName;
  int32_t soundLibraryMode = 0;  // 2 rizir2, 1 vtogg, 0 none
  int32_t bgmChannel = kLoopChannel;
  bool deviceOpen = false;  // the mixing channels' output has been opened
  bool oggDecoderPresent = false;  // the game folder holds oggdec
  // "library|ext" registrations of soundpressplgin, lower-cased.
  std::vector<std::string> soundPressList;
  std::array<SoundChannel, kSoundChannels> channels{};
};

}  // namespace vrt
