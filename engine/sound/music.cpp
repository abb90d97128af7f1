// The music paths that play one file at a time outside the mixing channels:
// the BGM player (bgm, mp3 and their kin, the mv voices), with its fades,
// the wave device, the MIDI device and the loopbgm pair.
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

bool StartsWith(std::string_view bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && bytes.compare(0, magic.size(), magic) == 0;
}

}  // namespace

std::optional<SoundFormat> SniffSoundFormat(std::string_view bytes, std::string_view name) {
  if (StartsWith(bytes, "OggS")) return SoundFormat::Ogg;
  if (StartsWith(bytes, "RIFF") && bytes.size() >= 12 && bytes.compare(8, 4, "WAVE") == 0)
    return SoundFormat::Wav;
  if (StartsWith(bytes, "MThd")) return SoundFormat::Midi;
  if (StartsWith(bytes, "ID3") || (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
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

namespace {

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
  const std::optional<SoundFormat> format = SniffSoundFormat(bytes, name);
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

namespace {

// The sound library's BGM stops: rizir2 fades it out on its own and the
// next BGM starts on the other channel of 198 and 199 (a cross-fade);
// with vtogg the engine steps its volume down.
void StopLibraryBgm(Engine& e, int32_t fadeMs) {
  SoundState& s = e.sound;
  SoundOwners& o = SoundOwnersOf(e);
  if (s.soundLibraryMode == 2) {
    if (fadeMs > 0)
      LibraryFade(e, s.bgmChannel, ChannelMillibels(s.bgmAttenuation), -10000, fadeMs, true);
    else
      LibraryClose(e, s.bgmChannel);
    s.bgmChannel = s.bgmChannel == kLoopChannel ? kIntroChannel : kLoopChannel;
  } else {
    if (fadeMs > 0) {
      const int32_t before = s.bgmAttenuation;
      s.bgmFading = true;
      StepAttenuation(e, before, 100, fadeMs,
                      [&e](int32_t a) { LibraryVolume(e, kLoopChannel, ChannelMillibels(a)); });
      s.bgmFading = false;
      s.bgmAttenuation = before;
    }
    LibraryClose(e, kLoopChannel);
  }
  o.bgmByLibrary = false;
  o.bgmLowered = false;
}

// Starts the BGM the library has opened on `channel`, fading it in: rizir2
// fades by itself from 25 dB down, with vtogg the engine steps the volume.
void StartLibraryBgm(Engine& e, int channel, bool loop, std::optional<double> loopPoint) {
  SoundState& s = e.sound;
  SoundOwnersOf(e).bgmByLibrary = true;
  const int32_t fadeMs = FadeTime(e, s.bgmFadeInMs);
  const int32_t target = s.bgmAttenuation;
  if (fadeMs <= 0) {
    LibraryPlay(e, channel, loop, loopPoint);
    SetBgmAttenuation(e, target);
  } else if (s.soundLibraryMode == 2) {
    SetBgmAttenuation(e, target);
    LibraryPlay(e, channel, loop, loopPoint);
    LibraryFade(e, channel, -2500, ChannelMillibels(target), fadeMs, false);
  } else {
    SetBgmAttenuation(e, 100);
    LibraryPlay(e, channel, loop, loopPoint);
    StepBgmAttenuation(e, 100, target, fadeMs);
    SetBgmAttenuation(e, target);
  }
  s.bgmLoop = loop;
}

// rizir2 leaves MP3 to the engine's player: the three characters after the
// first dot, in any case.
bool NamesMp3(const std::string& name) {
  const size_t dot = name.find('.');
  return dot != std::string::npos && AsciiLowerAll(name.substr(dot + 1, 3)) == "mp3";
}

}  // namespace

void StopBgm(Engine& e, bool fade) {
  SoundState& s = e.sound;
  SoundOwners& o = SoundOwnersOf(e);
  if (o.bgmByLibrary) StopLibraryBgm(e, fade ? FadeTime(e, s.bgmFadeOutMs) : 0);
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

void PlayBgm(Engine& e, const std::string& name, bool loop, std::optional<double> loopPoint) {
  SoundState& s = e.sound;
  SoundOwners& o = SoundOwnersOf(e);
  StopBgm(e, true);
  if (name.empty()) return;
  s.bgmName = name;
  if (s.soundLibraryMode == 2 && !NamesMp3(name)) {
    if (LibraryOpenFile(e, s.bgmChannel, name)) {
      StartLibraryBgm(e, s.bgmChannel, loop, loopPoint);
      return;
    }
  } else if (s.soundLibraryMode == 1) {
    if (LibraryOpenFile(e, kLoopChannel, name)) {
      StartLibraryBgm(e, kLoopChannel, loop, loopPoint);
      return;
    }
  }
  // The engine's player: the loop point does not apply.
  std::optional<SoundFile> found = FindSoundFile(e, name, false);
  if (!found || !LoadMusic(e, kBgmSlot, found->path, name)) return;
  o.bgmFile = std::move(found->temp);
  o.bgmPlaying = true;
  const int32_t fadeMs = FadeTime(e, s.bgmFadeInMs);
  const int32_t target = s.bgmAttenuation;
  o.mixer.SetGain(kBgmSlot, MusicGain(fadeMs > 0          ? 100
                                      : s.bgmCarriesVoice ? s.voiceAttenuation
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

void StopMidi(Engine& e) {
  SoundOwners& o = SoundOwnersOf(e);
  if (o.midiPlaying) o.mixer.Release(kMidiSlot);
  o.midiPlaying = false;
  o.midiFile.reset();
}

void PlayMidi(Engine& e, const std::string& name, bool loop) {
  SoundState& s = e.sound;
  SoundOwners& o = SoundOwnersOf(e);
  StopMidi(e);
  if (name.empty()) return;
  std::optional<SoundFile> found = FindSoundFile(e, name, false);
  if (!found) return;
  // The MIDI device's extension is the text after the first dot, as written.
  const size_t dot = name.find('.');
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (ext != "mid" && !PressForPlaying(e, *found, name, AsciiLowerAll(ext), true, false)) return;
  s.midiName = name;
  s.midiLoop = loop;
  if (!LoadMusic(e, kMidiSlot, found->path, name)) return;
  o.midiFile = std::move(found->temp);
  o.midiPlaying = true;
  o.mixer.SetGain(kMidiSlot, 1.0f);
  o.mixer.Start(kMidiSlot, loop);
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
  if (o.bgmByLibrary) return LibraryIsPlaying(e, e.sound.bgmChannel);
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
  if (o.midiPlaying && o.mixer.Playing(kMidiSlot))
    out += "sound midi 0 " + DumpQuote(s.midiName) + " " + (s.midiLoop ? "1" : "0") + " 100\n";
  if (o.cdPlaying && o.mixer.Playing(kCdSlot))
    out += "sound cd " + std::to_string(s.cdTrack) + " " + DumpQuote(o.cdFile) + " " +
           (s.cdLoop ? "1" : "0") + " 100\n";
  if (BgmPlaying(e)) {
    const int32_t a = s.bgmCarriesVoice ? s.voiceAttenuation : s.bgmAttenuation;
    out += "sound bgm 0 " + DumpQuote(s.bgmName) + " " + (s.bgmLoop ? "1" : "0") + " " +
           std::to_string(100 - a) + "\n";
  }
}

}  // namespace vrt
