// The music paths that play one file at a time outside the mixing channels:
// the BGM player (bgm, mp3 and their kin, the mv voices), with its fades.
// The file is read into memory and decoded while it plays (a wave file
// decoded whole); the kind comes from the file's first bytes, else its
// extension.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/dump.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/file_names.h"
#include "core/pump.h"
#include "input/waits.h"
#include "platform/audio_decode.h"
#include "platform/encoding.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "sound/sound_owners.h"

namespace vrt {
namespace {

bool StartsWith(const std::string& bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && bytes.compare(0, magic.size(), magic) == 0;
}

std::optional<SoundFormat> MusicFormat(const std::string& bytes, std::string_view name) {
  if (StartsWith(bytes, "OggS")) return SoundFormat::Ogg;
  if (StartsWith(bytes, "RIFF") && bytes.size() >= 12 && bytes.compare(8, 4, "WAVE") == 0)
    return SoundFormat::Wav;
  if (StartsWith(bytes, "MThd")) return SoundFormat::Midi;
  if (StartsWith(bytes, "ID3") ||
      (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
       (static_cast<uint8_t>(bytes[1]) & 0xE0) == 0xE0))
    return SoundFormat::Mp3;
  const size_t dot = name.rfind('.');
  const std::string ext = dot == std::string_view::npos ? "" : AsciiLowerAll(name.substr(dot + 1));
  if (ext == "mp3") return SoundFormat::Mp3;
  if (ext == "ogg") return SoundFormat::Ogg;
  if (ext == "wav") return SoundFormat::Wav;
  if (ext == "mid" || ext == "midi") return SoundFormat::Midi;
  return std::nullopt;
}

// The DirectShow-style volume of the music: attenuation 100 is -9999
// hundredths of a decibel, any other a is -25 a.
float MusicGain(int32_t attenuation) {
  return GainOfMillibels(attenuation >= 100 ? -9999 : -25 * attenuation);
}

// A fade's time is an eighth while the player skips.
int32_t FadeTime(Engine& e, int32_t ms) {
  return e.input.skipMode || SkipKeyHeld(e) ? ms / 8 : ms;
}

// Steps an attenuation from `from` towards `to` (one apart, or more when the
// machine falls behind), handling one window message a step. The step time
// is ms / |to - from|, or 10 ms; a step that overruns its time doubles both
// the step size and the step time.
template <typename Apply>
void StepAttenuation(Engine& e, int32_t from, int32_t to, int32_t ms, Apply apply) {
  const int32_t distance = std::abs(to - from);
  int32_t stepMs = distance != 0 && ms != 0 ? ms / distance : 10;
  int32_t by = 1;
  const int32_t dir = to > from ? 1 : -1;
  for (int32_t a = from; dir > 0 ? a < to : a > to; a += dir * by) {
    const uint32_t start = e.platform.NowMs();
    apply(a);
    PumpMessageSleepFirst(e);
    if (e.host.quitting) return;
    const int32_t spent = static_cast<int32_t>(e.platform.NowMs() - start);
    if (stepMs - spent > 0) {
      e.platform.SleepMs(static_cast<uint32_t>(std::max(stepMs - spent, 1)));
    } else {
      e.platform.SleepMs(1);
      by *= 2;
      stepMs *= 2;
    }
  }
}

void StepBgmAttenuation(Engine& e, int32_t from, int32_t to, int32_t ms) {
  StepAttenuation(e, from, to, ms, [&e](int32_t a) { SetBgmAttenuation(e, a); });
}

}  // namespace

bool LoadMusic(Engine& e, int slot, const std::string& path, std::string_view name) {
  EnsureSoundOutput(e);
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  const std::optional<SoundFormat> format = MusicFormat(bytes, name);
  std::string error = "not a kind of sound this engine plays";
  Mixer& mixer = SoundOwnersOf(e).mixer;
  if (format == SoundFormat::Wav) {
    auto sound = std::make_shared<PcmSound>();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (DecodeSound(SoundFormat::Wav, {data, bytes.size()}, *sound, error)) {
      mixer.SetSound(slot, std::move(sound));
      return true;
    }
  } else if (format) {
    std::vector<uint8_t> owned(bytes.begin(), bytes.end());
    if (auto stream = OpenSoundStream(*format, std::move(owned), error)) {
      mixer.SetStream(slot, std::move(stream));
      return true;
    }
  }
  // The platform's player refuses such a file silently; an author is told why.
  std::fprintf(stderr, "vrt: cannot play %s: %s\n", SjisToUtf8(name).c_str(), error.c_str());
  return false;
}

void ApplyMusicAttenuation(Engine& e, int32_t attenuation) {
  SoundOwners& o = SoundOwnersOf(e);
  if (o.bgmPlaying) o.mixer.SetGain(kBgmSlot, MusicGain(attenuation));
}

void StopBgm(Engine& e, bool fade) {
  SoundState& s = e.sound;
  SoundOwners& o = SoundOwnersOf(e);
  if (o.bgmPlaying) {
    const int32_t t = fade ? FadeTime(e, s.bgmFadeOutMs) : 0;
    if (t > 0 && !s.bgmCarriesVoice) {
      const int32_t before = s.bgmAttenuation;
      s.bgmFading = true;
      StepBgmAttenuation(e, before, 100, t);
      s.bgmFading = false;
      s.bgmAttenuation = before;
    }
    o.mixer.Release(kBgmSlot);
    o.bgmPlaying = false;
  }
  o.bgmFile.reset();
  s.bgmLoop = false;
}

void PlayBgm(Engine& e, const std::string& name, bool loop) {
  SoundState& s = e.sound;
  SoundOwners& o = SoundOwnersOf(e);
  StopBgm(e, true);
  if (name.empty()) return;
  s.bgmName = name;
  std::optional<SoundFile> found = FindSoundFile(e, name, false);
  if (!found || !LoadMusic(e, kBgmSlot, found->path, name)) return;
  o.bgmFile = std::move(found->temp);
  o.bgmPlaying = true;
  const int32_t fadeMs = FadeTime(e, s.bgmFadeInMs);
  const int32_t target = s.bgmAttenuation;
  o.mixer.SetGain(kBgmSlot, MusicGain(fadeMs > 0 ? 100 : s.bgmCarriesVoice ? s.voiceAttenuation
                                                                             : target));
  // The music loops in the mixer, from its end straight to its first frame.
  o.mixer.Start(kBgmSlot, loop);
  if (fadeMs > 0) {
    StepBgmAttenuation(e, 100, target, fadeMs);
    SetBgmAttenuation(e, target);
  }
  s.bgmLoop = loop;
}

void StopWave(Engine& e) {
  SoundOwners& o = SoundOwnersOf(e);
  if (o.wavePlaying) o.mixer.Release(kWaveSlot);
  o.wavePlaying = false;
  o.waveFile.reset();
}

void PlayWave(Engine& e, const std::string& name, bool loop) {
  SoundState& s = e.sound;
  SoundOwners& o = SoundOwnersOf(e);
  StopWave(e);
  if (name.empty()) return;
  if (!s.soundEnabled || (e.input.skipMode && !s.waveDemoMode)) return;
  std::optional<SoundFile> found = FindSoundFile(e, name, false);
  if (!found) return;
  const size_t dot = name.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : AsciiLowerAll(name.substr(dot + 1));
  if (ext != "wav" && !PressForPlaying(e, *found, name, ext, false, false)) return;
  s.waveName = name;
  s.waveLoop = loop;
  if (!LoadMusic(e, kWaveSlot, found->path, name)) return;
  o.waveFile = std::move(found->temp);
  o.wavePlaying = true;
  // The wave device plays at full volume; a loop starts again at its end.
  o.mixer.SetGain(kWaveSlot, 1.0f);
  o.mixer.Start(kWaveSlot, loop);
}

void StopLoopBgm(Engine& e) {
  SoundState& s = e.sound;
  const int32_t t = FadeTime(e, s.bgmFadeOutMs);
  if (t > 0 && s.loopBgmState != 0) {
    const int playing = LoopBgmChannel(e);
    const int32_t before = s.channels[static_cast<size_t>(playing)].attenuation;
    StepAttenuation(e, before, 100, t,
                    [&e, playing](int32_t a) { SetChannelAttenuation(e, playing, a); });
    SetChannelAttenuation(e, playing, before);
  }
  StopChannel(e, kLoopChannel);
  StopChannel(e, kIntroChannel);
  SoundOwners& o = SoundOwnersOf(e);
  o.introFile.reset();
  o.loopFile.reset();
  s.loopBgmIntro.clear();
  s.loopBgmLoop.clear();
  s.loopBgmState = 0;
}

void PlayLoopBgm(Engine& e, const std::string& intro, const std::string& loop) {
  SoundState& s = e.sound;
  SoundOwners& o = SoundOwnersOf(e);
  StopLoopBgm(e);
  if (intro.empty()) return;
  s.loopBgmIntro = intro;
  s.loopBgmLoop = loop;
  std::optional<SoundFile> first = FindSoundFile(e, intro, false);
  if (!first) return;
  std::optional<SoundFile> second = FindSoundFile(e, loop, false);
  if (!second) return;
  if (!LoadChannel(e, kIntroChannel, first->path, false) ||
      !LoadChannel(e, kLoopChannel, second->path, false))
    return;
  o.introFile = std::move(first->temp);
  o.loopFile = std::move(second->temp);
  s.channels[kIntroChannel].file = intro;
  s.channels[kLoopChannel].file = loop;
  SetChannelAttenuation(e, kIntroChannel, s.bgmAttenuation);
  SetChannelAttenuation(e, kLoopChannel, s.bgmAttenuation);
  // The loop part follows the intro's last frame at once.
  o.mixer.Chain(kIntroChannel, kLoopChannel);
  PlayChannel(e, kIntroChannel, false);
  s.loopBgmState = 1;
}

int LoopBgmChannel(Engine& e) {
  SoundState& s = e.sound;
  if (s.loopBgmState == 1 && SoundOwnersOf(e).mixer.Playing(kLoopChannel)) {
    // The intro has ended and the loop part plays.
    SoundChannel& intro = s.channels[kIntroChannel];
    SoundChannel& loop = s.channels[kLoopChannel];
    intro.playing = false;
    loop.playing = true;
    loop.looping = true;
    s.loopBgmState = 2;
  }
  return s.loopBgmState == 2 ? kLoopChannel : kIntroChannel;
}

bool BgmPlaying(Engine& e) {
  SoundOwners& o = SoundOwnersOf(e);
  return o.bgmPlaying && o.mixer.Playing(kBgmSlot);
}

void DumpMusicState(Engine& e, std::string& out) {
  const SoundState& s = e.sound;
  SoundOwners& o = SoundOwnersOf(e);
  if (s.loopBgmState != 0) {
    const int ch = LoopBgmChannel(e);
    const SoundChannel& c = s.channels[static_cast<size_t>(ch)];
    if (o.mixer.Playing(ch))
      out += "sound loopbgm " + std::to_string(ch) + " " + DumpQuote(c.file) + " " +
             (ch == kLoopChannel ? "1" : "0") + " " + std::to_string(100 - c.attenuation) + "\n";
  }
  if (o.wavePlaying && o.mixer.Playing(kWaveSlot))
    out += "sound wave 0 " + DumpQuote(s.waveName) + " " + (s.waveLoop ? "1" : "0") + " 100\n";
  if (BgmPlaying(e)) {
    const int32_t a = s.bgmCarriesVoice ? s.voiceAttenuation : s.bgmAttenuation;
    out += "sound bgm 0 " + DumpQuote(s.bgmName) + " " + (s.bgmLoop ? "1" : "0") + " " +
           std::to_string(100 - a) + "\n";
  }
}

}  // namespace vrt
