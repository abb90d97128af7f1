// The sound commands: the mixing channels and the volumes.
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/commands.h"
#include "core/engine.h"
#include "core/errors.h"
#include "script/readers.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"

namespace vrt {
namespace {

// Channel numbers outside the 200 channels are refused.
int ChannelArg(Engine& e) {
  // The range test runs on the evaluated number itself, so -1 and 200 are both refused here;
  // chvol's special -1 applies only to its volume argument, never to the channel.
  const int32_t channel = EvalNumber(e);
  if (channel < 0 || channel >= kSoundChannels)
    Fail(e, "エラー", "チャンネル番号は０～１９９です。");
  return channel;
}

// Volumes run 0 to 100 inclusive. Callers store 100 minus the volume as an attenuation, so volume
// 100 is attenuation 0 and volume 0 is attenuation 100.
int32_t VolumeArg(Engine& e) {
  const int32_t volume = EvalNumber(e);
  if (volume < 0 || volume > 100) Fail(e, "エラー", "ボリュームは０～１００です。");
  return volume;
}

// The getters' `%` variable; anything else is the getter's syntax error.
int NumVarArg(Engine& e, std::string_view wrongUtf8) {
  // Only a '%' after the blanks starts a numeric variable. The message each getter passes names
  // that getter in the error.
  if (SkipBlanks(e) != '%') Fail(e, "構文エラー", wrongUtf8);
  return ReadNumVarNumber(e);
}

struct ChannelAndFile {
  int channel;
  std::string file;
};

// The channel is checked before the comma is read, so a bad channel fails before the file
// expression is evaluated.
ChannelAndFile ReadChannelAndFile(Engine& e) {
  const int channel = ChannelArg(e);
  ExpectComma(e);
  return {channel, EvalString(e)};
}

// --- Mixing channels -----------------------------------------------------------

void cmd_dwave(Engine& e) {
  const ChannelAndFile a = ReadChannelAndFile(e);
  // Plays once. PlayChannelSound stops the channel first, so a second dwave on the same channel
  // cuts off the first sound.
  PlayChannelSound(e, a.channel, a.file, false, false);
}

void cmd_dwaveloop(Engine& e) {
  const ChannelAndFile a = ReadChannelAndFile(e);
  // dwaveloop clears voiceCutMark, as wave and waveloop do; dwave and dwaveload leave it
  // unchanged.
  e.sound.voiceCutMark = false;
  PlayChannelSound(e, a.channel, a.file, true, false);
}

void cmd_dwaveload(Engine& e) {
  const ChannelAndFile a = ReadChannelAndFile(e);
  // loadOnly: the file is loaded into the stopped channel, and dwaveplay or dwaveplayloop starts
  // it later.
  PlayChannelSound(e, a.channel, a.file, false, true);
}

void cmd_dwaveplay(Engine& e) {
  PlayLoadedChannel(e, ChannelArg(e), false);
}

void cmd_dwaveplayloop(Engine& e) {
  PlayLoadedChannel(e, ChannelArg(e), true);
}

void cmd_dwavestop(Engine& e) {
  StopChannel(e, ChannelArg(e));
}

void cmd_chvol(Engine& e) {
  const int channel = ChannelArg(e);
  ExpectComma(e);
  const int32_t volume = EvalNumber(e);
  // -1 is taken before the 0-100 check: it stops the channel instead of failing.
  if (volume == -1) {
    StopChannel(e, channel);
    return;
  }
  if (volume < 0 || volume > 100) Fail(e, "エラー", "ボリュームは０～１００です。");
  // This goes through SetAnyChannelAttenuation so that a channel the sound library plays also gets
  // the volume. For example, chvol 3,80 gives attenuation 20.
  SetAnyChannelAttenuation(e, channel, 100 - volume);
}

// --- Wave device ---------------------------------------------------------------

void cmd_wave(Engine& e) {
  const std::string file = EvalString(e);
  e.sound.voiceCutMark = false;
  PlayWave(e, file, false);
}

void cmd_waveloop(Engine& e) {
  const std::string file = EvalString(e);
  e.sound.voiceCutMark = false;
  PlayWave(e, file, true);
}

void cmd_wavestop(Engine& e) {
  StopWave(e);
}

// --- MIDI and CD -----------------------------------------------------------------

// "*n" is CD track n; any other name a MIDI file.
void PlayMusic(Engine& e, bool loop) {
  const std::string file = EvalString(e);
  // "*3" becomes CD track 3, read by strtol from the text after the star. A bare "*" or "*x" gives
  // track 0, which CdPlay treats as a stop.
  if (!file.empty() && file[0] == '*') {
    CdPlay(e, static_cast<int32_t>(std::strtol(file.c_str() + 1, nullptr, 10)), loop);
    return;
  }
  PlayMidi(e, file, loop);
}

void cmd_play(Engine& e) {
  PlayMusic(e, true);
}

void cmd_playonce(Engine& e) {
  PlayMusic(e, false);
}

void cmd_playstop(Engine& e) {
  // playstop stops only the CD and MIDI; stop below also stops the wave device and the BGM.
  CdStop(e);
  StopMidi(e);
}

void cmd_stop(Engine& e) {
  CdStop(e);
  StopMidi(e);
  StopWave(e);
  // true lets the BGM fade out when a fade-out time is set.
  StopBgm(e, true);
}

// --- BGM -----------------------------------------------------------------------

// The BGM commands: the file, and whether the BGM goes into save data. The
// form "(x)file" gives a loop point for a sound library; the engine's own
// player loops the whole file.
void StartBgm(Engine& e, bool loop, bool saved) {
  // Worked case: "(12.5)title.ogg" gives loopPoint "12.5", point 12.5 and file "title.ogg". A name
  // without the leading '(' keeps point empty.
  std::string file = EvalString(e);
  std::string loopPoint;
  std::optional<double> point;
  if (!file.empty() && file[0] == '(') {
    const size_t close = file.find(')');
    // A '(' with no ')' makes the whole command do nothing: bgmSaved and the stored loop-point
    // text stay as they were.
    if (close == std::string::npos) return;
    loopPoint = file.substr(1, close - 1);
    // strtod gives 0.0 for text that is not a number, so "(x)a.ogg" loops from the start.
    point = std::strtod(loopPoint.c_str(), nullptr);
    file = file.substr(close + 1);
  }
  e.sound.bgmSaved = saved;
  // The text form is stored, and an empty string replaces any earlier loop point when this BGM has
  // none.
  e.sound.bgmLoopPointText = loopPoint;
  PlayBgm(e, file, loop, point);
}

void cmd_bgm(Engine& e) {
  // The table maps the handlers: bgm and mp3loop loop and are saved; bgmsave and mp3save play once
  // and are saved; bgmonce and mp3 play once and are not saved.
  StartBgm(e, true, true);
}

void cmd_bgmsave(Engine& e) {
  StartBgm(e, false, true);
}

void cmd_bgmonce(Engine& e) {
  StartBgm(e, false, false);
}

void cmd_bgmstop(Engine& e) {
  StopBgm(e, true);
}

void cmd_loopbgm(Engine& e) {
  const std::string intro = EvalString(e);
  ExpectComma(e);
  const std::string loop = EvalString(e);
  // A loopbgm pair is always marked as saved.
  e.sound.bgmSaved = true;
  PlayLoopBgm(e, intro, loop);
}

void cmd_loopbgmstop(Engine& e) {
  StopLoopBgm(e);
}

void cmd_bgmdownmode(Engine& e) {
  // Any nonzero value turns the mode on. The worker clock restarts so that its polls count from
  // this command.
  e.sound.bgmDownMode = EvalNumber(e) != 0;
  StartSoundWorkerClock(e);
}

void cmd_bgmfadein(Engine& e) {
  // Only stored here; the BGM calls read it later. No range check is applied, unlike the volumes.
  e.sound.bgmFadeInMs = EvalNumber(e);
}

void cmd_bgmfadeout(Engine& e) {
  e.sound.bgmFadeOutMs = EvalNumber(e);
}

// --- Volumes -------------------------------------------------------------------

void cmd_voicevol(Engine& e) {
  SetVoiceAttenuation(e, 100 - VolumeArg(e));
}

void cmd_sevol(Engine& e) {
  // sevol reaches channels 1 to 197. defsevol reaches 1 to 199, which also covers the loopbgm pair
  // on 198 and 199.
  SetEffectAttenuation(e, 100 - VolumeArg(e), 197);
}

void cmd_defsevol(Engine& e) {
  SetEffectAttenuation(e, 100 - VolumeArg(e), 199);
}

void cmd_bgmvol(Engine& e) {
  SetBgmAttenuation(e, 100 - VolumeArg(e));
  // The level the script set is copied from bgmAttenuation after SetBgmAttenuation has updated it.
  e.sound.bgmNormalAttenuation = e.sound.bgmAttenuation;
}

void cmd_getvoicevol(Engine& e) {
  // Each getter turns the stored attenuation back into a volume. For example, attenuation 30 reads
  // back as 70.
  SetNumVar(e, NumVarArg(e, "getvoicevolの第一引数は数字変数です。"),
            100 - e.sound.voiceAttenuation);
}

void cmd_getsevol(Engine& e) {
  SetNumVar(e, NumVarArg(e, "getsevolの第一引数は数字変数です。"), 100 - e.sound.seAttenuation);
}

void cmd_getbgmvol(Engine& e) {
  SetNumVar(e, NumVarArg(e, "getbgmvolの第一引数は数字変数です。"), 100 - e.sound.bgmAttenuation);
}

// --- Switches ------------------------------------------------------------------

void cmd_dsound(Engine& e) {
  // From here on, system sounds go to the system-sound channel instead of the wave device.
  OpenChannels(e);
}

void cmd_soundpressplgin(Engine& e) {
  RegisterSoundPress(e, EvalString(e));
}

void cmd_mode_wave_demo(Engine& e) {
  e.sound.waveDemoMode = true;
}

void cmd_nodv(Engine& e) {
  e.sound.noVoiceError = true;
}

// Accepted for old scripts; it has no effect.
void cmd_voltest(Engine&) {}

// Several names share one handler as aliases. Every row is Avail::Both.
constexpr CommandRow kRows[] = {
    {"wave", Avail::Both, cmd_wave},
    {"waveloop", Avail::Both, cmd_waveloop},
    {"wavestop", Avail::Both, cmd_wavestop},
    {"dwave", Avail::Both, cmd_dwave},
    {"dwaveloop", Avail::Both, cmd_dwaveloop},
    {"dwaveload", Avail::Both, cmd_dwaveload},
    {"dwaveplay", Avail::Both, cmd_dwaveplay},
    {"dwaveplayloop", Avail::Both, cmd_dwaveplayloop},
    {"dwavestop", Avail::Both, cmd_dwavestop},
    {"chvol", Avail::Both, cmd_chvol},
    {"play", Avail::Both, cmd_play},
    {"playonce", Avail::Both, cmd_playonce},
    {"playstop", Avail::Both, cmd_playstop},
    {"stop", Avail::Both, cmd_stop},
    {"bgm", Avail::Both, cmd_bgm},
    {"mp3loop", Avail::Both, cmd_bgm},
    {"mp3save", Avail::Both, cmd_bgmsave},
    {"bgmsave", Avail::Both, cmd_bgmsave},
    {"mp3", Avail::Both, cmd_bgmonce},
    {"bgmonce", Avail::Both, cmd_bgmonce},
    {"mp3stop", Avail::Both, cmd_bgmstop},
    {"bgmstop", Avail::Both, cmd_bgmstop},
    {"loopbgm", Avail::Both, cmd_loopbgm},
    {"loopbgmstop", Avail::Both, cmd_loopbgmstop},
    {"bgmdownmode", Avail::Both, cmd_bgmdownmode},
    {"mp3fadein", Avail::Both, cmd_bgmfadein},
    {"bgmfadein", Avail::Both, cmd_bgmfadein},
    {"mp3fadeout", Avail::Both, cmd_bgmfadeout},
    {"bgmfadeout", Avail::Both, cmd_bgmfadeout},
    {"voicevol", Avail::Both, cmd_voicevol},
    {"defvoicevol", Avail::Both, cmd_voicevol},
    {"sevol", Avail::Both, cmd_sevol},
    {"defsevol", Avail::Both, cmd_defsevol},
    {"bgmvol", Avail::Both, cmd_bgmvol},
    {"mp3vol", Avail::Both, cmd_bgmvol},
    {"defbgmvol", Avail::Both, cmd_bgmvol},
    {"defmp3vol", Avail::Both, cmd_bgmvol},
    {"getvoicevol", Avail::Both, cmd_getvoicevol},
    {"getsevol", Avail::Both, cmd_getsevol},
    {"getbgmvol", Avail::Both, cmd_getbgmvol},
    {"getmp3vol", Avail::Both, cmd_getbgmvol},
    {"dsound", Avail::Both, cmd_dsound},
    {"soundpressplgin", Avail::Both, cmd_soundpressplgin},
    {"mode_wave_demo", Avail::Both, cmd_mode_wave_demo},
    {"nodv", Avail::Both, cmd_nodv},
    {"voltest", Avail::Both, cmd_voltest},
};

}  // namespace

void AddSoundCommands(CommandTable& table) {
  table.Add(kRows);
}

}  // namespace vrt
