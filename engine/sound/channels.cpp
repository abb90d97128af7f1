// The 200 mixing channels: finding and decoding a sound file, loading it
// into a channel, playing, volumes and releasing; the timer tick and the
// voice command words that play on channel 0.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/dump.h"
#include "core/engine.h"
#include "core/errors.h"
#include "platform/audio_decode.h"
#include "platform/encoding.h"
#include "resources/archives.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "sound/sound_owners.h"

namespace vrt {
namespace {

SoundChannel& Channel(Engine& e, int channel) {
  return e.sound.channels[static_cast<size_t>(channel)];
}

// The text after the last dot, lower-cased.
std::string Extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : AsciiLowerAll(name.substr(dot + 1));
}

// The attenuation a channel takes when it starts: voices and effects follow
// their volumes, the loopbgm channels keep their own.
int32_t StartAttenuation(const Engine& e, int channel) {
  if (channel == kVoiceChannel) return e.sound.voiceAttenuation;
  if (channel < kIntroChannel) return e.sound.seAttenuation;
  return e.sound.channels[static_cast<size_t>(channel)].attenuation;
}

}  // namespace

int32_t ChannelMillibels(int32_t attenuation) {
  return attenuation >= 100 ? -10000 : -25 * attenuation;
}

void EnsureSoundOutput(Engine& e) {
  SoundOwners& o = SoundOwnersOf(e);
  if (o.outputOpen) return;
  o.outputOpen = true;
  Mixer& mixer = o.mixer;
  e.platform.OpenAudio([&mixer](int16_t* out, size_t frames) { mixer.Mix(out, frames); });
}

std::optional<SoundFile> FindSoundFile(Engine& e, const std::string& name, bool channel) {
  SoundFile found;
  if (auto path = e.files.Resolve(name)) {
    found.path = *path;
    return found;
  }
  if (auto temp = ExtractToTempFile(e, name)) {
    found.path = temp->path();
    found.temp = std::move(*temp);
    return found;
  }
  if (!e.graphics.noLoadError && !(channel && e.sound.noVoiceError))
    Fail(e, "ロードエラー", "ファイル%sを開けません。", {name});
  return std::nullopt;
}

void OpenChannels(Engine& e) {
  EnsureSoundOutput(e);
  e.sound.deviceOpen = true;
}

bool LoadChannel(Engine& e, int channel, const std::string& path, bool ogg) {
  OpenChannels(e);
  StopChannel(e, channel);
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  auto sound = std::make_shared<PcmSound>();
  if (ogg) {
    // The Ogg decoder library gives the PCM, in a buffer of at least a second.
    if (!DecodeOggWithLibrary(e, path, *sound)) return false;
  } else {
    std::string error;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (!DecodeSound(SoundFormat::Wav, {data, bytes.size()}, *sound, error)) return false;
  }
  SoundOwnersOf(e).mixer.SetSound(channel, std::move(sound));
  Channel(e, channel).bufferPresent = true;
  return true;
}

void PlayChannel(Engine& e, int channel, bool loop) {
  SoundChannel& c = Channel(e, channel);
  c.looping = loop;
  c.playing = true;
  SetChannelAttenuation(e, channel, StartAttenuation(e, channel));
  SoundOwnersOf(e).mixer.Start(channel, loop);
}

void SetChannelAttenuation(Engine& e, int channel, int32_t attenuation) {
  SoundChannel& c = Channel(e, channel);
  c.attenuation = attenuation;
  if (c.bufferPresent)
    SoundOwnersOf(e).mixer.SetGain(channel, GainOfMillibels(ChannelMillibels(attenuation)));
}

void StopChannel(Engine& e, int channel) {
  SoundChannel& c = Channel(e, channel);
  c.playing = false;
  c.file.clear();
  if (c.playedByLibrary) {
    c.playedByLibrary = false;
    LibraryClose(e, channel);
  }
  if (!c.bufferPresent) return;
  SoundOwnersOf(e).mixer.Release(channel);
  c.bufferPresent = false;
}

bool IsChannelBusy(Engine& e, int channel) {
  const SoundChannel& c = Channel(e, channel);
  if (!c.playing || c.looping) return false;
  if (c.playedByLibrary) {
    if (LibraryIsPlaying(e, channel)) return true;
  } else {
    if (!e.sound.deviceOpen) return false;
    if (!SoundOwnersOf(e).mixer.Ended(channel)) return true;
  }
  StopChannel(e, channel);
  return false;
}

void PlayChannelSound(Engine& e, int channel, const std::string& name, bool loop, bool loadOnly) {
  StopChannel(e, channel);
  if (name.empty()) return;
  if (!e.sound.soundEnabled || (e.input.skipMode && !e.sound.waveDemoMode)) return;
  std::string file = name;
  std::optional<double> loopPoint;
  if (file[0] == '(') {
    // "(x)file": a loop point for a sound library; the engine's own
    // channels play the file from its start.
    const size_t close = file.find(')');
    if (close == std::string::npos) return;
    loopPoint = std::strtod(file.substr(1, close - 1).c_str(), nullptr);
    file = file.substr(close + 1);
  }
  if (LibraryPresent(e) && LibraryOpenFile(e, channel, file)) {
    SoundChannel& c = Channel(e, channel);
    c.playedByLibrary = true;
    c.file = name;
    c.looping = loop || loopPoint.has_value();
    if (loadOnly) return;
    c.playing = true;
    LibraryPlay(e, channel, loop, loopPoint);
    const int32_t a = channel == kVoiceChannel ? e.sound.voiceAttenuation : e.sound.seAttenuation;
    c.attenuation = a;
    LibraryVolume(e, channel, ChannelMillibels(a));
    if (channel == kVoiceChannel) LowerLibraryBgm(e);
    return;
  }
  std::optional<SoundFile> found = FindSoundFile(e, file, true);
  if (!found) return;
  const std::string ext = Extension(file);
  bool ogg = false;
  if (ext == "ogg") {
    // Ogg is recognised only when the name as written ends in "ogg".
    ogg = file.compare(file.size() - 3, 3, "ogg") == 0;
  } else if (ext != "wav" && !PressForPlaying(e, *found, file, ext, false, true)) {
    return;
  }
  if (ogg && !e.sound.oggDecoderPresent) Fail(e, "エラー", "oggdec.dllがありません。");
  if (!LoadChannel(e, channel, found->path, ogg)) return;
  found.reset();  // the temporary copy goes once the sound is in memory
  Channel(e, channel).file = name;
  if (!loadOnly) PlayChannel(e, channel, loop);
}

void PlayChannelFile(Engine& e, int channel, const std::string& sjisFile) {
  PlayChannelSound(e, channel, sjisFile, false, false);
}

void PlaySystemSound(Engine& e, const std::string& sjisFile, bool loop) {
  if (e.sound.deviceOpen)
    PlayChannelSound(e, kSystemSoundChannel, sjisFile, loop, false);
  else
    PlayWave(e, sjisFile, loop);
}

namespace {

// One poll of the sound worker's BGM lowering: while a voice plays on
// channel 0 the BGM drops in steps of 2 to half its volume; after it, it
// climbs back the same way. A change needs more than 8 ms since the last.
void LowerBgmStep(Engine& e, uint32_t now) {
  SoundState& s = e.sound;
  if (now - s.lowerChangeMs <= 8) return;
  const SoundChannel& voice = Channel(e, kVoiceChannel);
  const bool voicePlays = e.sound.deviceOpen && voice.playing && !voice.looping &&
                          !voice.playedByLibrary && !SoundOwnersOf(e).mixer.Ended(kVoiceChannel);
  const int32_t vn = 100 - s.bgmNormalAttenuation;
  const int32_t vc = 100 - s.bgmAttenuation;
  if (voicePlays) {
    if (vc <= vn / 2) return;
    s.bgmAttenuation += 2;
    if (100 - s.bgmAttenuation < vn / 4) s.bgmAttenuation = 100 - vn / 2;
  } else {
    if (s.bgmAttenuation == s.bgmNormalAttenuation) return;
    s.bgmAttenuation = std::max(s.bgmAttenuation - 2, s.bgmNormalAttenuation);
  }
  s.lowerChangeMs = now;
  SetBgmAttenuation(e, s.bgmAttenuation);
}

}  // namespace

void StartSoundWorkerClock(Engine& e) {
  SoundState& s = e.sound;
  s.lowerClockSet = true;
  s.lowerPollMs = e.platform.NowMs();
  s.lowerChangeMs = s.lowerPollMs - 10;
}

namespace {

// The sound worker polls every 5 ms; the timer tick runs the polls of the
// time that passed since the last tick.
void RunSoundWorker(Engine& e) {
  SoundState& s = e.sound;
  const uint32_t now = e.platform.NowMs();
  if (!s.bgmDownMode || e.host.quitting || s.bgmFading) {
    s.lowerClockSet = false;
    return;
  }
  if (!s.lowerClockSet) StartSoundWorkerClock(e);
  constexpr uint32_t kPollMs = 5;
  // A long stall catches up at most a second of polls.
  if (now - s.lowerPollMs > 1000) s.lowerPollMs = now - 1000;
  while (now - s.lowerPollMs >= kPollMs) {
    s.lowerPollMs += kPollMs;
    LowerBgmStep(e, s.lowerPollMs);
  }
}

}  // namespace

void SoundTick(Engine& e) {
  SoundOwners& o = SoundOwnersOf(e);
  if (o.bgmLowered && !LibraryIsPlaying(e, kVoiceChannel)) {
    o.bgmLowered = false;
    SetBgmAttenuation(e, e.sound.bgmAttenuation);
  }
  if (e.sound.deviceOpen || LibraryPresent(e)) {
    for (int ch = 0; ch <= 196; ++ch) {
      const SoundChannel& c = Channel(e, ch);
      if (c.playing && !c.looping && !IsChannelBusy(e, ch)) StopChannel(e, ch);
    }
  }
  RunSoundWorker(e);
}

bool RunVoiceCommand(Engine& e, std::string_view word) {
  if (word.size() > 2 && AsciiLower(word[0]) == 'd' && AsciiLower(word[1]) == 'v') {
    PlayChannelSound(e, kVoiceChannel, "voice\\" + std::string(word.substr(2)) + ".wav", false,
                     false);
    return true;
  }
  if (word.size() > 2 && AsciiLower(word[0]) == 'm' && AsciiLower(word[1]) == 'v') {
    // The BGM player carries the voice, at the voice volume.
    e.sound.bgmCarriesVoice = true;
    SetBgmAttenuation(e, e.sound.voiceAttenuation);
    PlayBgm(e, "voice\\" + std::string(word.substr(2)) + ".mp3", false);
    return true;
  }
  if (word.size() > 1 && AsciiLower(word[0]) == 'v') {
    PlayWave(e, "voice\\" + std::string(word.substr(1)) + ".wav", false);
    e.sound.voiceCutMark = true;
    return true;
  }
  return false;
}

void CutVoice(Engine& e) {
  if (e.sound.voiceCutMark) StopWave(e);
}

bool VoicePlaying(Engine& e) {
  return IsChannelBusy(e, kVoiceChannel);
}

void DumpSoundState(Engine& e, std::string& out) {
  Mixer& mixer = SoundOwnersOf(e).mixer;
  for (int ch = 0; ch < kSoundChannels; ++ch) {
    const SoundChannel& c = Channel(e, ch);
    if (!c.playing) continue;
    if (c.playedByLibrary ? !LibraryIsPlaying(e, ch) : !e.sound.deviceOpen || !mixer.Playing(ch))
      continue;
    if (e.sound.loopBgmState != 0 && ch >= kIntroChannel) continue;  // the loopbgm line
    out += "sound channel " + std::to_string(ch) + " " + DumpQuote(c.file) + " " +
           (c.looping ? "1" : "0") + " " + std::to_string(100 - c.attenuation) + "\n";
  }
  DumpMusicState(e, out);
}

}  // namespace vrt
