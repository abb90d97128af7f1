// The sound part of a save: the music that plays (MIDI, the wave device,
// the CD track, the BGM if it is to be saved, the loopbgm pair) with its
// loop flags; and after a load, that music started again.
#include <cstdlib>
#include <optional>
#include <string>

#include "core/engine.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "sound/sound_owners.h"
#include "storage/save_items.h"
#include "storage/save_stream.h"

namespace vrt {
namespace {

constexpr size_t kMaxName = 255;

void SerializeMusic(Engine& e, SaveStream& s) {
  SoundState& st = e.sound;
  SoundOwners& o = SoundOwnersOf(e);
  std::string midi = o.midiPlaying ? st.midiName : std::string();
  std::string wave = o.wavePlaying ? st.waveName : std::string();
  s.Str(midi, kMaxName);
  s.Str(wave, kMaxName);
  s.Int(st.cdTrack);
  s.Flag(st.midiLoop);
  s.Flag(st.waveLoop);
  s.Flag(st.cdLoop);
  s.Flag(st.bgmLoop);
  s.Flag(st.bgmSaved);
  std::string bgm = st.bgmSaved && !st.bgmCarriesVoice ? st.bgmName : std::string();
  s.Str(bgm, kMaxName);
  if (s.Reading()) {
    st.midiName = midi;
    st.waveName = wave;
    // A BGM that was not to be saved does not come back with the game.
    st.bgmName = st.bgmSaved ? bgm : std::string();
  }
}

}  // namespace

void SerializeSound(Engine& e, SaveStream& s, SaveGroup group) {
  SoundState& st = e.sound;
  switch (group) {
    case SaveGroup::Music:
      SerializeMusic(e, s);
      break;
    case SaveGroup::LoopBgm: {
      std::string intro = st.loopBgmState != 0 ? st.loopBgmIntro : std::string();
      std::string loop = st.loopBgmState != 0 ? st.loopBgmLoop : std::string();
      s.Str(intro, kMaxName);
      s.Str(loop, kMaxName);
      if (s.Reading()) {
        st.loopBgmIntro = intro;
        st.loopBgmLoop = loop;
      }
      break;
    }
    case SaveGroup::LoopPoint: {
      bool has = !st.bgmLoopPointText.empty();
      s.Flag(has);
      s.Str(st.bgmLoopPointText, kMaxName);
      if (!has) st.bgmLoopPointText.clear();
      break;
    }
    default:
      break;
  }
}

void StopSoundForLoad(Engine& e) {
  StopAllSound(e);
  e.sound.bgmChannel = kLoopChannel;
}

void RestoreSoundAfterLoad(Engine& e) {
  SoundState& s = e.sound;
  // The names and flags as loaded; each start below records them again.
  const std::string midi = s.midiName, wave = s.waveName, bgm = s.bgmName;
  const std::string intro = s.loopBgmIntro, loop = s.loopBgmLoop;
  const int32_t cd = s.cdTrack;
  const bool cdLoop = s.cdLoop, midiLoop = s.midiLoop, waveLoop = s.waveLoop, bgmLoop = s.bgmLoop;
  s.cdTrack = -1;
  if (cd != -1) CdPlay(e, cd, cdLoop);
  if (!midi.empty()) PlayMidi(e, midi, midiLoop);
  // A wave sound played once is over; a looping one goes on.
  if (!wave.empty() && waveLoop) PlayWave(e, wave, true);
  if (!bgm.empty()) {
    std::optional<double> point;
    if (!s.bgmLoopPointText.empty()) point = std::strtod(s.bgmLoopPointText.c_str(), nullptr);
    PlayBgm(e, bgm, bgmLoop, point);
  }
  if (!intro.empty()) PlayLoopBgm(e, intro, loop);
}

}  // namespace vrt
