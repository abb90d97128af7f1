// What the sound subsystem's files share among themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio_decode.h"
#include "resources/archives.h"

namespace vrt {

struct Engine;

// Mixer slots beyond the 200 mixing channels.
inline constexpr int kWaveSlot = 200;
inline constexpr int kMidiSlot = 201;
inline constexpr int kBgmSlot = 202;
inline constexpr int kCdSlot = 203;
// The sound library's 200 channels follow the engine's own slots.
inline constexpr int kLibrarySlot0 = 208;

// A sound file found for playing: its path, and the temporary copy taken
// from an archive (deleted when this goes).
struct SoundFile {
  std::string path;
  std::optional<TempFile> temp;
};

// Finds the named file, loose or in an archive; a missing file is reported
// ("ファイル%sを開けません。") unless noloaderror (or, for the mixing
// channels, nodv) keeps quiet, which gives nothing.
std::optional<SoundFile> FindSoundFile(Engine& e, const std::string& name, bool channel);

// soundpressplgin: "library|extension", lower-cased; at most 50.
void RegisterSoundPress(Engine& e, const std::string& text);
// Converts the file through the first registration for its extension into
// the temporary folder's "Vrttmp.wav" ("Vrttmp.mid" for MIDI), which then
// replaces it (an archive copy is deleted).
enum class PressResult { Converted, NoRegistration, NoExpand };
PressResult PressSound(Engine& e, SoundFile& file, std::string_view extension, bool midi);
// The same for a file about to play: false when it cannot, after reporting
// a missing registration as a missing file (unless noloaderror, or for a
// mixing channel nodv, keeps quiet); a library without expand ends quietly.
bool PressForPlaying(Engine& e, SoundFile& file, const std::string& name,
                     std::string_view extension, bool midi, bool channel);

// The sound output is opened on first use.
void EnsureSoundOutput(Engine& e);
// The mixing channels are opened by dsound or their first load; until then
// the system sounds go to the wave device.
void OpenChannels(Engine& e);

// Mixing-channel volume: attenuation 100 is -10000 hundredths of a decibel,
// any other a is -25 a.
int32_t ChannelMillibels(int32_t attenuation);

// Decodes the file into the channel (stopped); false when it holds no
// sound the decoders can read.
bool LoadChannel(Engine& e, int channel, const std::string& path, bool ogg);
void PlayChannel(Engine& e, int channel, bool loop);
void SetChannelAttenuation(Engine& e, int channel, int32_t attenuation);
// dwave, dwaveloop and dwaveload: stops the channel, then (unless the name
// is empty, sound is off or skip mode holds it back) loads the file and,
// unless loadOnly, plays it.
void PlayChannelSound(Engine& e, int channel, const std::string& name, bool loop, bool loadOnly);
// dwaveplay and dwaveplayloop: plays what the channel holds.
void PlayLoadedChannel(Engine& e, int channel, bool loop);
// voicevol: channel 0. sevol and defsevol: channels 1 to lastChannel.
void SetVoiceAttenuation(Engine& e, int32_t attenuation);
void SetEffectAttenuation(Engine& e, int32_t attenuation, int lastChannel);
// Applies an attenuation to the BGM: the loopbgm channels and the music.
void SetBgmAttenuation(Engine& e, int32_t attenuation);

// Reads the file into the slot (stopped): a wave file decoded whole, other
// kinds as a stream. False (said on standard error) when it cannot play.
bool LoadMusic(Engine& e, int slot, const std::string& path, std::string_view name);
// The music's volume as the attenuation gives it.
void ApplyMusicAttenuation(Engine& e, int32_t attenuation);
// Starts the BGM (stopping the one before, with its fade-out) and fades it
// in; an empty name only stops.
void PlayBgm(Engine& e, const std::string& name, bool loop,
             std::optional<double> loopPoint = std::nullopt);
// Stops the BGM, fading it out first when `fade` and a fade-out time is set.
void StopBgm(Engine& e, bool fade);
bool BgmPlaying(Engine& e);
// loopbgm: the intro once on channel 198, then the loop part endlessly on
// 199; an empty intro only stops the pair.
void PlayLoopBgm(Engine& e, const std::string& intro, const std::string& loop);
// Stops the pair, fading out the part that plays when a fade-out is set.
void StopLoopBgm(Engine& e);
// The channel of the pair that plays now (198 or 199), noting when the
// intro has given way to the loop part.
int LoopBgmChannel(Engine& e);
// The wave device: one wave file at a time, at full volume.
void PlayWave(Engine& e, const std::string& name, bool loop);
// The sound worker's polls (the BGM lowering) count from now.
void StartSoundWorkerClock(Engine& e);

// The kind of a sound file from its first bytes, else its extension.
std::optional<SoundFormat> SniffSoundFormat(std::string_view bytes, std::string_view name);

// --- The optional sound library ------------------------------------------------

bool LibraryPresent(Engine& e);
// Opens the named file on the library's channel: a loose file by its path,
// an archived one by its archive, position and size. False when the
// library refuses it or the name is in no archive (the engine plays it
// itself then).
bool LibraryOpenFile(Engine& e, int channel, const std::string& name);
void LibraryPlay(Engine& e, int channel, bool loop, std::optional<double> loopPoint);
void LibraryVolume(Engine& e, int channel, int32_t millibels);
bool LibraryIsPlaying(Engine& e, int channel);
void LibraryClose(Engine& e, int channel);
void LibraryFade(Engine& e, int channel, int32_t from, int32_t to, int32_t ms, bool close);
// The channel's volume goes through the library when it plays the channel.
void SetAnyChannelAttenuation(Engine& e, int channel, int32_t attenuation);
// A voice started through the library lowers the library BGM 10 dB.
void LowerLibraryBgm(Engine& e);
// Ogg on the mixing channels through the Ogg decoder library: the whole
// sound, or false.
bool DecodeOggWithLibrary(Engine& e, const std::string& path, PcmSound& out);

// The MIDI device: one MIDI file (another kind through a sound-press
// plug-in), at full volume.
void PlayMidi(Engine& e, const std::string& name, bool loop);
void StopMidi(Engine& e);
// A CD track: track 0 stops; the track already playing goes on.
void CdPlay(Engine& e, int32_t track, bool loop);
void CdStop(Engine& e);
void DumpMusicState(Engine& e, std::string& out);

}  // namespace vrt
