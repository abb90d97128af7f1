// The sound subsystem as the rest of the engine sees it: its command rows,
// its start-up and game-start parts, the timer tick, the operations other
// subsystems call (channel state, system sounds), the voice command words
// and its state-dump lines.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vrt {

struct Engine;
struct SubsystemOwners;
class CommandTable;
class SaveStream;
enum class SaveGroup;

void AddSoundCommands(CommandTable& table);
std::unique_ptr<SubsystemOwners> MakeSoundOwners(Engine& e);

// At start-up: which optional sound libraries the game folder holds.
void InitSound(Engine& e);
// When the main window closes: the sound library's Finalize.
void FinalizeSoundLibrary(Engine& e);
// At each game start.
void ResetSoundSession(Engine& e);
// Every tick of the window timer: finished channels are released.
void SoundTick(Engine& e);

// The channel plays a sound once that has not ended yet. A channel whose
// sound has ended is released here.
bool IsChannelBusy(Engine& e, int channel);
// Stops the channel and releases its sound.
void StopChannel(Engine& e, int channel);
// Stops the wave device.
void StopWave(Engine& e);
// The menu's CD on and off: off stops the track and keeps its number, on
// plays it again.
void SetCdEnabled(Engine& e, bool on);
// Every sound stops at once: CD, MIDI, the wave device, the BGM, the
// loopbgm pair and all 200 channels (before the error box shows).
void StopAllSound(Engine& e);
// A click ends a voice the v command word started on the wave device.
void CutVoice(Engine& e);
// A voice plays on the voice channel.
bool VoicePlaying(Engine& e);
// A click, select or menu sound: on the system-sound channel with the
// rules of dwave once the channels' output is open, else on the wave
// device with the rules of wave. An empty name stops that channel or device.
void PlaySystemSound(Engine& e, const std::string& sjisFile, bool loop);
// The sound code of an action string: dwave's rules on the channel.
void PlayChannelFile(Engine& e, int channel, const std::string& sjisFile);

// A command word that names no command may be a voice: "v" and a name
// plays voice\NAME.wav on the wave device, "dv" and a name on the voice
// channel, "mv" and a name voice\NAME.mp3 through the BGM player. True
// when it was one.
bool RunVoiceCommand(Engine& e, std::string_view word);

// The state dump's lines of the sounds playing now:
// sound <path> <channel> "<file>" <loop> <volume>.
void DumpSoundState(Engine& e, std::string& out);

// A save's sound items (the groups this part owns), written or read.
void SerializeSound(Engine& e, SaveStream& s, SaveGroup group);
// Before a load: every sound stops at once (CD, MIDI, wave device, BGM,
// loopbgm, all channels) and the library BGM goes back to channel 199.
void StopSoundForLoad(Engine& e);
// After a load: the saved music starts again: the CD track, the MIDI file,
// a looping wave sound, the BGM (with its loop point) and the loopbgm pair.
void RestoreSoundAfterLoad(Engine& e);

// The mixer side of our builds of the sound library, which reach it through
// the program's exports: the library's 200 channels, separate from the
// engine's. A channel opens a file (a loose one, or `size` bytes at
// `position` of an archive), plays it once, looping, or looping from a loop
// point (seconds), reports whether it plays, takes a volume or a fade
// (hundredths of a decibel) and closes.
bool LibraryMixerOpen(Engine& e, int channel, const std::string& path, uint32_t position,
                      uint32_t size);
bool LibraryMixerPlay(Engine& e, int channel, bool loop, std::optional<double> loopPointSeconds);
bool LibraryMixerPlaying(Engine& e, int channel);
void LibraryMixerVolume(Engine& e, int channel, int32_t millibels);
void LibraryMixerFade(Engine& e, int channel, int32_t from, int32_t to, int32_t ms, bool close);
void LibraryMixerClose(Engine& e, int channel);

}  // namespace vrt
