// The mixing channels heard through --audio-out: when a sound starts and
// ends, how loud it is at the volumes the script sets, loops and stops, the
// voice command words, the state dump's sound lines and the commands'
// errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "support/archive_writer.h"
#include "support/game_fixture.h"
#include "support/sound_fixture.h"

namespace vrt::test {
namespace {

// Runs the game with its mix written; the mix and the state at exit.
struct SoundRun {
  // The vrt process as it ended; its exit code and error output are what each sound check tests
  // first, and the error text is what the assertions print when they fail.
  Process process;
  MixFile mix;
  std::string state;
};

// Writes the body and define section as a Shift JIS 0.txt, then runs vrt headless on the game
// folder with the mix written to mix.wav and the exit state to end.txt. It reads both back from
// the folder, even after a failed run, so callers check the exit code before they trust the mix.
SoundRun PlayGame(GameDir& dir, const std::string& body, const std::string& define = "") {
  dir.Write("0.txt", Utf8ToSjis(Game(body, define)));
  Process p = RunVrt({"--headless", "--audio-out", dir.path() + "/mix.wav", "--shots", dir.path(),
                      "--state-on-exit", "end.txt", dir.path()});
  // The mix is parsed here, before any caller has looked at the exit code.
  return {p, MixFile(dir.Read("mix.wav")), dir.Read("end.txt")};
}

// The sound lines of a state dump.
std::string SoundLines(const std::string& state) {
  // Collects only lines that begin with "sound " and follow a newline, in the dump's order, each
  // with its own newline. An empty result means no sound was listed.
  std::string out;
  size_t at = 0;
  // Worked example: for "page 1\nsound bgm 0 \"b.wav\" 0 40\n", at lands on the first newline, end
  // on the second, and the sound line is appended with its newline. If no newline follows, end is
  // npos, substr takes the rest, and the next find from npos ends the loop.
  while ((at = state.find("\nsound ", at)) != std::string::npos) {
    const size_t end = state.find('\n', at + 1);
    // The length end - at runs from the character after the leading newline through the newline
    // that closes the line.
    out += state.substr(at + 1, end - at);
    // The search goes on from the closing newline, which can itself be the newline before the next
    // sound line.
    at = end;
  }
  return out;
}

TEST(SoundChannels, AnEffectPlaysOnceAtTheEffectVolume) {
  GameDir dir;
  dir.Write("a.wav", ToneWav(440, 0.25, 16000));
  SoundRun r =
      PlayGame(dir, "dwave 1,\"a.wav\"\nwait 1000\nsevol 50\ndwave 2,\"a.wav\"\nwait 1000\nend\n");
  ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
  // The mix helpers return Frames() when nothing is found, which the next assertion rules out.
  const size_t first = r.mix.FirstLoud(0);
  ASSERT_LT(first, r.mix.Frames());
  // A quarter of a second, then quiet until the second sound.
  const size_t quiet = r.mix.FirstQuiet(first);
  // 11025 frames is 0.25 s at 44100 frames a second, the tone's length, so the effect played once
  // and did not loop.
  EXPECT_NEAR(static_cast<double>(quiet - first), 11025.0, 20.0);
  EXPECT_NEAR(r.mix.Hz(first, quiet), 440.0, 8.0);
  // 16000 is the amplitude the tone was written with, so the first effect plays at full effect
  // volume.
  EXPECT_NEAR(r.mix.Peak(first, quiet), 16000, 100);
  // The second starts a second of the clock later, at volume 50: -1250
  // hundredths of a decibel.
  const size_t second = r.mix.FirstLoud(quiet, 100);
  // 44100 frames is the one second of wait 1000 between the two dwave commands.
  EXPECT_NEAR(static_cast<double>(second - first), 44100.0, 3.0);
  // 0.2371 is 10 to the power -1250/2000, the gain of -12.5 dB.
  EXPECT_NEAR(r.mix.Peak(second, second + 11000), 16000 * 0.2371, 60);
  EXPECT_EQ(SoundLines(r.state), "");  // both have ended
}

TEST(SoundChannels, ALoopPlaysUntilItsChannelStops) {
  GameDir dir;
  dir.Write("a.wav", ToneWav(1000, 0.1, 12000));
  SoundRun r = PlayGame(dir, "dwaveloop 3,\"a.wav\"\nwait 1000\ndwavestop 3\nwait 500\nend\n");
  ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
  const size_t start = r.mix.FirstLoud(0);
  const size_t end = r.mix.FirstQuiet(start);
  // The file holds only 4410 frames (0.1 s), yet the sound lasts the full second until dwavestop,
  // so the channel looped with no gap that FirstQuiet could find.
  EXPECT_NEAR(static_cast<double>(end - start), 44100.0, 30.0);
  EXPECT_NEAR(r.mix.Hz(start, end), 1000.0, 10.0);
  // Nothing is loud again after the stop; FirstLoud runs to the end of the mix.
  EXPECT_EQ(r.mix.FirstLoud(end), r.mix.Frames());
}

TEST(SoundChannels, LoadThenPlayAndChannelVolume) {
  GameDir dir;
  dir.Write("a.wav", ToneWav(440, 0.2, 20000));
  // dwaveload plays nothing until dwaveplay; chvol 4,20 is 20 % of the
  // recorded volume as set by then; chvol -1 stops.
  SoundRun r = PlayGame(dir,
                        "dwaveload 4,\"a.wav\"\nwait 500\ndwaveplayloop 4\nchvol 4,20\n"
                        "wait 500\nchvol 4,-1\nwait 200\nend\n");
  ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
  // The half second of wait after dwaveload is silent, so the first loud frame is where
  // dwaveplayloop starts the channel.
  const size_t start = r.mix.FirstLoud(0, 100);
  const size_t end = r.mix.FirstQuiet(start, 200, 100);
  // 22050 frames is the 0.5 s between dwaveplayloop and chvol 4,-1.
  EXPECT_NEAR(static_cast<double>(end - start), 22050.0, 30.0);
  // 20: attenuation 80, -2000 hundredths of a decibel, a tenth.
  EXPECT_NEAR(r.mix.Peak(start + 100, end), 2000, 30);
}

TEST(SoundChannels, TheStateDumpListsThePlayingChannels) {
  GameDir dir;
  dir.Write("a.wav", ToneWav(440, 0.2, 8000));
  dir.Write("voice/kana01.wav", ToneWav(440, 2.0, 8000));
  // Channel 198 keeps its volume through sevol; defsevol sets it.
  SoundRun r = PlayGame(dir,
                        "dwaveloop 198,\"a.wav\"\ndwaveloop 199,\"a.wav\"\nsevol 30\n"
                        "dwaveloop 5,\"a.wav\"\nchvol 5,40\ndwave 6,\"a.wav\"\nwait 500\n"
                        "defsevol 70\nDVkana01\nend\n");
  ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
  // Entries go by channel number. The voice from DVkana01 is on channel 0 with its voice folder
  // path, backslash escaped in the dump and again in the literal. The fourth field reads 1 for the
  // dwaveloop channels and 0 for the voice. The last field is 70 for channels 5, 198 and 199 after
  // defsevol 70. Channel 6's 0.2 s effect ended during wait 500 and is not listed.
  EXPECT_EQ(SoundLines(r.state),
            "sound channel 0 \"voice\\\\kana01.wav\" 0 100\n"
            "sound channel 5 \"a.wav\" 1 70\n"
            "sound channel 198 \"a.wav\" 1 70\n"
            "sound channel 199 \"a.wav\" 1 70\n");
}

TEST(Bgm, LoopsWithoutAGapAtItsVolumeUntilStopped) {
  GameDir dir;
  dir.Write("b.wav", ToneWav(500, 0.3, 16000));
  SoundRun r = PlayGame(dir, "bgmvol 50\nbgm \"b.wav\"\nwait 1000\nbgmstop\nwait 300\nend\n");
  ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
  const size_t start = r.mix.FirstLoud(0, 100);
  const size_t end = r.mix.FirstQuiet(start, 100, 100);
  // A 0.3 s file heard for the full second of wait 1000 with no quiet stretch means the BGM
  // restarts without a gap.
  EXPECT_NEAR(static_cast<double>(end - start), 44100.0, 40.0);
  EXPECT_NEAR(r.mix.Hz(start, end), 500.0, 5.0);
  // Volume 50: -1250 hundredths of a decibel.
  EXPECT_NEAR(r.mix.Peak(start, end), 16000 * 0.2371, 60);
}

TEST(Bgm, FadesInAndOut) {
  GameDir dir;
  dir.Write("b.wav", ToneWav(500, 0.5, 16000));
  SoundRun r = PlayGame(dir,
                        "bgmfadein 1000\nbgmfadeout 500\nbgm \"b.wav\"\nwait 1000\nbgmstop\n"
                        "wait 300\nend\n");
  ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
  const size_t start = r.mix.FirstLoud(0, 2);
  ASSERT_LT(start, r.mix.Frames());
  // The fade-in takes a second from attenuation 100, then the music plays
  // at full volume for a second, then fades out over half a second.
  const size_t second = 44100;
  // The first tenth of a second stays below a tenth of the written amplitude, so the music did not
  // start at full volume.
  EXPECT_LT(r.mix.Peak(start, start + second / 10), 16000 / 10);
  // Half a second in, the fade-in is louder than at its start.
  EXPECT_GT(r.mix.Peak(start + second / 2, start + second * 6 / 10),
            r.mix.Peak(start, start + second / 10));
  // From 1.1 s to 1.9 s after the start, the music plays at full volume.
  EXPECT_NEAR(r.mix.Peak(start + second * 11 / 10, start + second * 19 / 10), 16000, 100);
  // The search starts a second in, past the quiet opening of the fade-in, so it finds the end of
  // the fade-out.
  const size_t end = r.mix.FirstQuiet(start + second, 100, 2);
  // 2.5 s is the fade-in second, the full second and the half-second fade-out: 110250 frames, give
  // or take 4410.
  EXPECT_NEAR(static_cast<double>(end - start), 2.5 * second, 0.1 * second);
  // In the last twentieth of a second before silence, the fade-out is already below a tenth of
  // full volume.
  EXPECT_LT(r.mix.Peak(end - second / 20, end), 16000 / 10);
}

TEST(Bgm, LoopbgmPlaysTheIntroThenItsLoopPartSeamlessly) {
  GameDir dir;
  // The intro ends at a full cycle of its tone; the loop part starts at 0.
  dir.Write("intro.wav", ToneWav(441, 0.3, 16000));
  dir.Write("loop.wav", ToneWav(882, 0.2, 16000));
  SoundRun r = PlayGame(dir, "loopbgm \"intro.wav\",\"loop.wav\"\nwait 1000\nend\n");
  ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
  const size_t start = r.mix.FirstLoud(0, 100);
  // 13230 frames is the intro's 0.3 s at 44100 frames a second.
  const size_t seam = start + 13230;  // 0.3 s after the intro's first loud frame
  // Both measures stay 200 frames clear of the seam, so each window holds only one tone.
  EXPECT_NEAR(r.mix.Hz(start, seam - 200), 441.0, 5.0);
  EXPECT_NEAR(r.mix.Hz(seam + 200, seam + 30000), 882.0, 5.0);
  // No silence anywhere between the start and the end of the run.
  EXPECT_EQ(r.mix.FirstQuiet(start, 60, 100), r.mix.Frames());
  // Once the intro is over, only the loop part is listed, on 199 with the loop field 1.
  EXPECT_EQ(SoundLines(r.state), "sound loopbgm 199 \"loop.wav\" 1 100\n");
}

TEST(Bgm, TheStateDumpListsBgmWaveAndTheLoopbgmIntro) {
  GameDir dir;
  dir.Write("b.wav", ToneWav(500, 2.0, 8000));
  dir.Write("voice/kana01.wav", ToneWav(500, 2.0, 8000));
  SoundRun r =
      PlayGame(dir, "bgmvol 40\nmp3 \"b.wav\"\nloopbgm \"b.wav\",\"b.wav\"\nvkana01\nend\n");
  ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
  // mp3 and loopbgm both take bgmvol 40. The loopbgm line shows its intro, still playing on 198
  // with loop field 0. vkana01 plays through the wave device rather than channel 0, so it is
  // listed as wave at 100.
  EXPECT_EQ(SoundLines(r.state),
            "sound loopbgm 198 \"b.wav\" 0 40\n"
            "sound wave 0 \"voice\\\\kana01.wav\" 0 100\n"
            "sound bgm 0 \"b.wav\" 0 40\n");
}

TEST(Voices, AClickCutsTheWaveVoiceAndPlaysTheClickSound) {
  GameDir dir;
  dir.Write("voice/kana01.wav", ToneWav(500, 2.0, 8000));
  dir.Write("click.wav", ToneWav(1500, 0.1, 8000));
  dir.Write("0.txt", Utf8ToSjis(Game("vkana01\n!s0あ@\nwait 500\nend\n",
                                     "clickvoice \"click.wav\",\"\"\n")));
  // The click comes 300 ms after the script reaches its first idle point, the text's click wait.
  dir.Write("in.txt", "idle\nwait 300\nclick\n");
  Process p = RunVrt({"--headless", "--input", dir.path() + "/in.txt", "--audio-out",
                      dir.path() + "/mix.wav", dir.path()});
  ASSERT_EQ(p.exitCode, 0) << p.err;
  MixFile mix(dir.Read("mix.wav"));
  const size_t start = mix.FirstLoud(0, 100);
  const size_t cut = mix.FirstQuiet(start, 30, 100);
  // The voice plays 300 ms until the click, then the click sound for 0.1 s.
  EXPECT_NEAR(static_cast<double>(cut - start), 0.3 * 44100 + 0.1 * 44100, 0.03 * 44100);
  EXPECT_NEAR(mix.Hz(start, start + 12000), 500.0, 8.0);
  // The last 4000 frames before silence are the 1500 Hz click sound, not the 500 Hz voice.
  EXPECT_NEAR(mix.Hz(cut - 4000, cut - 100), 1500.0, 20.0);
  // After the click sound, nothing sounds again: the voice is not resumed.
  EXPECT_EQ(mix.FirstLoud(cut, 100), mix.Frames());
}

TEST(Voices, WaitsThatWaitForTheVoiceOutlastIt) {
  // btntime2's time-out waits for the voice on channel 0; btntime's does not.
  struct Case {
    const char* timeout;
    int atLeast, below;
  } cases[] = {{"btntime2 100", 1000, 1100}, {"btntime 100", 100, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeout);
    GameDir dir;
    dir.Write("voice/kana01.wav", ToneWav(500, 1.0, 8000));
    dir.Write("0.txt", Utf8ToSjis(Game(std::string(c.timeout) +
                                       "\ndvkana01\nresettimer\nbtnwait %1\ngettimer %2\nend\n")));
    GameRun r = RunGame(dir);
    ASSERT_EQ(r.Error(), "no error");
    // -2 is what btnwait stores when the time-out ends it, in both cases.
    EXPECT_EQ(r.Num(1), -2);
    EXPECT_GE(r.Num(2), c.atLeast);
    EXPECT_LT(r.Num(2), c.below);
  }
}

TEST(SoundPress, APluginConvertsOtherKindsForTheChannelsAndTheWaveDevice) {
  GameDir dir;
  // The script registers PRESS.DLL while the folder holds press.so; the run is expected to load
  // the plug-in from that file.
  dir.Write("press.so", FileBytes(VRT_SOUNDPRESS_PLUGIN));
  dir.Write("a.tone", "TONE 700 200");
  dir.Write("b.tone", "TONE 1400 200");
  SoundRun r = PlayGame(dir,
                        "soundpressplgin \"PRESS.DLL|TONE\"\ndwave 1,\"a.tone\"\nwait 500\n"
                        "wave \"b.tone\"\nwait 500\nend\n");
  ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
  const size_t first = r.mix.FirstLoud(0, 100);
  const size_t firstEnd = r.mix.FirstQuiet(first, 100, 100);
  // 8820 frames is 0.2 s, and with 700 Hz it matches the numbers written in a.tone's text, so the
  // channel heard the plug-in's conversion.
  EXPECT_NEAR(static_cast<double>(firstEnd - first), 8820.0, 20.0);
  EXPECT_NEAR(r.mix.Hz(first, firstEnd), 700.0, 10.0);
  const size_t second = r.mix.FirstLoud(firstEnd, 100);
  // 22050 frames is the wait 500 between dwave and wave, so the wave device's sound starts on
  // time.
  EXPECT_NEAR(static_cast<double>(second - first), 22050.0, 5.0);
  EXPECT_NEAR(r.mix.Hz(second, r.mix.FirstQuiet(second, 100, 100)), 1400.0, 20.0);
}

TEST(SoundPress, RegistrationsAndTheirFailures) {
  struct Case {
    std::string script;
    const char* error;
  };
  std::string fifty;
  // Fifty registrations, each for a different extension x0 to x49, are accepted. The one added to
  // them in the next case is refused with the count error.
  for (int i = 0; i < 50; ++i) fifty += "soundpressplgin \"p.dll|x" + std::to_string(i) + "\"\n";
  const Case cases[] = {
      {fifty, "no error"},
      {fifty + "soundpressplgin \"p.dll|y\"", "エラー|Sound press plug-in設定が多すぎます。"},
      // The first registration for the extension is the one used; a
      // library without expand ends the command quietly.
      {"soundpressplgin \"testlib.dll|tone\"\nsoundpressplgin \"press.dll|tone\"\n"
       "dwave 1,\"a.tone\"",
       "no error"},
      {"soundpressplgin \"press.dll|wav2\"\ndwave 1,\"a.tone\"",
       "ロードエラー|ファイルa.toneを開けません。"},
  };
  for (const Case& c : cases) {
    // Only the last 60 characters are traced, so the long fifty-line script does not flood the
    // failure report.
    SCOPED_TRACE(c.script.substr(c.script.size() > 60 ? c.script.size() - 60 : 0));
    GameDir dir;
    dir.Write("press.so", FileBytes(VRT_SOUNDPRESS_PLUGIN));
    dir.Write("testlib.so", FileBytes(VRT_TESTLIB));
    dir.Write("a.tone", "TONE 700 200");
    dir.Write("0.txt", Utf8ToSjis(Game(c.script + "\nend\n")));
    GameRun r = RunGame(dir);
    EXPECT_EQ(r.Error(), c.error);
    // Every case, the failing ones too, must leave no temporary files behind.
    EXPECT_EQ(r.TempFiles(), "");
  }
}

TEST(SoundChannels, VolumesReadBack) {
  GameRun r =
      RunScript(Game("voicevol 30\nsevol 40\nbgmvol 50\ngetvoicevol %1\ngetsevol %2\ngetbgmvol %3\n"
                     "defvoicevol 0\ndefmp3vol 100\ngetvoicevol %4\ngetmp3vol %5\nend\n"));
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(r.Num(1), 30);
  EXPECT_EQ(r.Num(2), 40);
  EXPECT_EQ(r.Num(3), 50);
  // defvoicevol and defmp3vol change the volumes that the get commands read back, not only the
  // defaults.
  EXPECT_EQ(r.Num(4), 0);
  EXPECT_EQ(r.Num(5), 100);
}

TEST(SoundChannels, Errors) {
  struct Case {
    const char* script;
    const char* error;
    const char* define = "";
  };
  const Case cases[] = {
      {"dwave 1,\"none.wav\"", "ロードエラー|ファイルnone.wavを開けません。"},
      {"nodv\ndwave 1,\"none.wav\"", "no error"},
      {"dwave 1,\"none.wav\"", "no error", "noloaderror\n"},
      {"bgm \"none.ogg\"", "ロードエラー|ファイルnone.oggを開けません。"},
      {"nodv\nwave \"none.wav\"", "ロードエラー|ファイルnone.wavを開けません。"},
      {"wave \"none.wav\"", "no error", "noloaderror\n"},
      {"dwave 1,\"a.mid\"", "ロードエラー|ファイルa.midを開けません。"},
      {"dwave 1,\"b.ogg\"", "エラー|oggdec.dllがありません。"},
      {"dwave 1,\"\"", "no error"},
      {"dvnone", "ロードエラー|ファイルvoice\\none.wavを開けません。"},
      {"sevol 101", "エラー|ボリュームは０～１００です。"},
      {"voicevol -1", "エラー|ボリュームは０～１００です。"},
      {"chvol 1,-2", "エラー|ボリュームは０～１００です。"},
      {"chvol 1,-1", "no error"},
      {"dwave 200,\"a.wav\"", "エラー|チャンネル番号は０～１９９です。"},
      {"getvoicevol 5", "構文エラー|getvoicevolの第一引数は数字変数です。"},
      {"getsevol $1", "構文エラー|getsevolの第一引数は数字変数です。"},
      {"getmp3vol 1", "構文エラー|getbgmvolの第一引数は数字変数です。"},
      {"getbgmvol %4096", "エラー|変数番号が範囲外をさしています。"},
      {"voltest\nmode_wave_demo\ndsound", "no error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    GameDir dir;
    // Every case gets a short a.wav for the channel-number and volume cases.
    dir.Write("a.wav", ToneWav(440, 0.1, 8000));
    // a.mid and b.ogg hold only four-byte signatures, so their cases fail on the kind of file, not
    // on a missing one.
    dir.Write("a.mid", "MThd");
    dir.Write("b.ogg", "OggS");
    // define is empty except in the noloaderror cases, which expect the missing file to pass
    // without an error.
    dir.Write("0.txt", Utf8ToSjis(Game(std::string(c.script) + "\nend\n", c.define)));
    GameRun r = RunGame(dir);
    EXPECT_EQ(r.Error(), c.error);
  }
}

// --- MIDI, CD tracks, stop and the error box ---------------------------------

TEST(Midi, PlayLoopsPlayonceRingsOutPlaystopStops) {
  struct Case {
    const char* script;
    bool loudAfterTwoSeconds;
    const char* sound;  // the state dump's line at the end
  };
  const Case cases[] = {
      {"play \"a.mid\"\nwait 2500", true, "sound midi 0 \"a.mid\" 1 100\n"},
      {"playonce \"a.mid\"\nwait 3500", false, ""},
      {"play \"a.mid\"\nwait 1500\nplaystop\nwait 1000", false, ""},
      {"play \"a.mid\"\nwait 1500\nplay \"\"\nwait 1000", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    GameDir dir;
    const std::vector<uint8_t> midi = OneNoteMidi();
    dir.Write("a.mid", std::string(midi.begin(), midi.end()));
    SoundRun r = PlayGame(dir, std::string(c.script) + "\nend\n");
    ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
    // Each case is asserted to sound at least once, so a silent run fails here and not in the
    // later peak check.
    const size_t start = r.mix.FirstLoud(0, 300);
    ASSERT_LT(start, r.mix.Frames());
    // The one-second note: looping, it sounds again after two seconds.
    const size_t later = start + 2 * 44100 + 2205;
    EXPECT_EQ(r.mix.Peak(later, later + 4410) > 300, c.loudAfterTwoSeconds);
    EXPECT_EQ(SoundLines(r.state), c.sound);
  }
}

TEST(CdTracks, PlayTheTrackFilesOnceOrLooping) {
  struct Case {
    const char* script;
    double hz;       // the track heard
    double seconds;  // how long it sounds (0: to the end of the run)
    const char* sound;
  };
  const Case cases[] = {
      {"play \"*2\"\nwait 2000", 600, 0, "sound cd 2 \"cd\\\\track02.ogg\" 1 100\n"},
      {"playonce \"*3\"\nwait 1000", 900, 0.5, ""},
      // A track past the last plays the last.
      {"playonce \"*7\"\nwait 1000", 900, 0.5, ""},
      // Track 0 stops, as does playstop.
      {"play \"*2\"\nwait 800\nplay \"*0\"\nwait 500", 600, 0.8, ""},
      {"play \"*2\"\nwait 800\nplaystop\nwait 500", 600, 0.8, ""},
      // The track that plays already goes on.
      {"play \"*2\"\nwait 300\nplay \"*2\"\nwait 1700", 600, 0,
       "sound cd 2 \"cd\\\\track02.ogg\" 1 100\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    GameDir dir;
    // Track 2 is a 600 Hz Ogg of 22050 frames (0.5 s) and track 3 a 900 Hz WAV of the same length.
    // Each case tells them apart by frequency.
    const std::vector<uint8_t> ogg = EncodeOgg(Sines(44100, {600, 600}, 0.5, 22050), 0.6f);
    dir.Write("cd/track02.ogg", std::string(ogg.begin(), ogg.end()));
    dir.Write("cd/track03.wav", ToneWav(900, 0.5, 16000));
    SoundRun r = PlayGame(dir, std::string(c.script) + "\nend\n");
    ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
    const size_t start = r.mix.FirstLoud(0, 300);
    ASSERT_LT(start, r.mix.Frames());
    const size_t end = r.mix.FirstQuiet(start, 200, 300);
    // The frequency is measured over at most 20000 frames, so a loop's later passes do not enter
    // the measure.
    EXPECT_NEAR(r.mix.Hz(start, std::min(end, start + 20000)), c.hz, 10.0);
    // A looping track never falls quiet, so FirstQuiet runs to the end of the mix.
    if (c.seconds == 0)
      EXPECT_EQ(end, r.mix.Frames());
    else
      EXPECT_NEAR(static_cast<double>(end - start), c.seconds * 44100, 300.0);
    EXPECT_EQ(SoundLines(r.state), c.sound);
  }
}

TEST(CdTracks, ADiscOfOneTrackOrNoneIsSilent) {
  for (bool oneTrack : {true, false}) {
    SCOPED_TRACE(oneTrack);
    GameDir dir;
    if (oneTrack) dir.Write("cd/track01.wav", ToneWav(900, 0.5, 16000));
    SoundRun r = PlayGame(dir, "play \"*1\"\nwait 500\nend\n");
    ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
    // The single track 1 is asserted silent, as is a disc with no track files at all.
    EXPECT_EQ(r.mix.FirstLoud(0), r.mix.Frames());
  }
}

TEST(SoundMenu, SoundOffRefusesNewSoundsAndCdOnPlaysTheTrackAgain) {
  GameDir dir;
  dir.Write("a.wav", ToneWav(1500, 0.2, 8000));
  dir.Write("cd/track02.wav", ToneWav(600, 0.2, 8000));
  dir.Write("cd/track03.wav", ToneWav(600, 0.2, 8000));
  // Each click wait takes the menu command before its click.
  dir.Write("0.txt",
            Utf8ToSjis(Game("playonce \"*2\"\nwait 300\nclick\nwait 500\nclick\nwait 500\nclick\n"
                            "dwave 1,\"a.wav\"\nwait 500\nclick\ndwave 1,\"a.wav\"\n"
                            "wait 500\nend\n")));
  // Each idle is the script's click wait, and the menu command comes before that wait's click.
  dir.Write("in.txt",
            "idle\nmenu 40022\nclick\nidle\nmenu 40021\nclick\nidle\nmenu 40018\nclick\n"
            "idle\nmenu 40017\nclick\n");
  Process p = RunVrt({"--headless", "--input", dir.path() + "/in.txt", "--audio-out",
                      dir.path() + "/mix.wav", dir.path()});
  ASSERT_EQ(p.exitCode, 0) << p.err;
  MixFile mix(dir.Read("mix.wav"));
  // The track; CD off, then on, which plays it again; sound off refuses the
  // first effect, sound on lets the second play.
  const size_t first = mix.FirstLoud(0, 100);
  const size_t off = mix.FirstQuiet(first, 200, 100);
  const size_t again = mix.FirstLoud(off, 100);
  EXPECT_NEAR(mix.Hz(first, off), 600.0, 10.0);
  // 35280 frames is 0.8 s, the wait 300 and wait 500 before the click that plays the track again.
  EXPECT_NEAR(static_cast<double>(again - first), 35280.0, 300.0);
  const size_t quiet = mix.FirstQuiet(again, 200, 100);
  EXPECT_NEAR(mix.Hz(again, quiet), 600.0, 10.0);
  const size_t effect = mix.FirstLoud(quiet, 100);
  ASSERT_LT(effect, mix.Frames());
  EXPECT_NEAR(mix.Hz(effect, mix.FirstQuiet(effect, 200, 100)), 1500.0, 20.0);
  // The effect heard comes one second after the replay: the first dwave, half a second in, was
  // refused.
  EXPECT_NEAR(static_cast<double>(effect - again), 44100.0, 300.0);
}

TEST(StopCommands, StopEndsTheMusicButNotTheChannels) {
  GameDir dir;
  dir.Write("a.wav", ToneWav(440, 0.5, 8000));
  dir.Write("cd/track02.wav", ToneWav(440, 0.5, 8000));
  dir.Write("cd/track03.wav", ToneWav(440, 0.5, 8000));
  const std::vector<uint8_t> midi = OneNoteMidi();
  dir.Write("a.mid", std::string(midi.begin(), midi.end()));
  SoundRun r =
      PlayGame(dir,
               "dwaveloop 1,\"a.wav\"\nbgm \"a.wav\"\nwaveloop \"a.wav\"\nplay \"a.mid\"\n"
               "loopbgm \"a.wav\",\"a.wav\"\nwait 100\nstop\nwait 100\nplay \"*2\"\nend\n");
  ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
  // stop leaves the dwaveloop channel and the loopbgm, whose intro is still listed on 198. The
  // bgm, the waveloop and the MIDI are gone. The CD track was started after the stop.
  EXPECT_EQ(SoundLines(r.state),
            "sound channel 1 \"a.wav\" 1 100\n"
            "sound loopbgm 198 \"a.wav\" 0 100\n"
            "sound cd 2 \"cd\\\\track02.wav\" 1 100\n");
}

TEST(StopCommands, TheErrorBoxStopsEverySound) {
  GameDir dir;
  dir.Write("a.wav", ToneWav(440, 0.5, 8000));
  SoundRun r = PlayGame(dir,
                        "dwaveloop 1,\"a.wav\"\nbgm \"a.wav\"\nwaveloop \"a.wav\"\n"
                        "loopbgm \"a.wav\",\"a.wav\"\nwait 100\ndwave 2,\"none.wav\"\nend\n");
  EXPECT_NE(r.process.err.find("ファイルnone.wavを開けません。"), std::string::npos)
      << r.process.err;
  // The dump is written even though the run ended at the load error's box.
  ASSERT_NE(r.state.find("page"), std::string::npos);  // the dump was written
  EXPECT_EQ(SoundLines(r.state), "");
}

// --- BGM lowering while a voice plays -----------------------------------------

TEST(BgmLowering, TheBgmDropsToHalfWhileTheVoicePlaysAndComesBack) {
  struct Case {
    const char* setup;
    // The times are 100, 600, 1100 and 2100 ms after dwave 0. The voice lasts one second.
    int at100, during, at1100, after;  // getbgmvol at those times after the voice starts
  };
  const Case cases[] = {
      // Steps of 2, one a little more than 8 ms after the other: 25 steps
      // to half, the same back after the one-second voice.
      {"bgmdownmode 1\n", 80, 50, 70, 100},
      {"bgmdownmode 1\nbgmvol 60\n", 40, 30, 50, 60},
      {"", 100, 100, 100, 100},
      {"bgmdownmode 1\nbgmdownmode 0\n", 100, 100, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    GameDir dir;
    dir.Write("b.wav", ToneWav(500, 0.5, 16000));
    // The voice is quiet, amplitude 200, and only its channel-0 playback drives the lowering.
    dir.Write("v.wav", ToneWav(1237, 1.0, 200));
    dir.Write("0.txt", Utf8ToSjis(Game(std::string(c.setup) +
                                       "bgm \"b.wav\"\ndwave 0,\"v.wav\"\nwait 100\ngetbgmvol %1\n"
                                       "wait 500\ngetbgmvol %2\nwait 500\ngetbgmvol %3\nwait 1000\n"
                                       "getbgmvol %4\nend\n")));
    GameRun r = RunGame(dir);
    ASSERT_EQ(r.Error(), "no error");
    // The times between steps are not exact, so the readings at 100 and 1100 ms get 4 either way.
    // The settled ones must match.
    EXPECT_NEAR(r.Num(1), c.at100, 4);
    EXPECT_EQ(r.Num(2), c.during);
    EXPECT_NEAR(r.Num(3), c.at1100, 4);
    EXPECT_EQ(r.Num(4), c.after);
  }
}

TEST(BgmLowering, TheMixHearsTheBgmAtHalfVolume) {
  GameDir dir;
  dir.Write("b.wav", ToneWav(500, 0.5, 16000));
  dir.Write("v.wav", ToneWav(1237, 1.0, 100));
  SoundRun r =
      PlayGame(dir, "bgmdownmode 1\nbgm \"b.wav\"\nwait 500\ndwave 0,\"v.wav\"\nwait 2000\nend\n");
  ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
  const size_t start = r.mix.FirstLoud(0, 100);
  // 22050 frames is the wait 500 before the voice starts.
  const size_t voice = start + 22050;
  EXPECT_NEAR(r.mix.Peak(start, voice), 16000, 120);
  // Volume 50 is -1250 hundredths of a decibel, with the faint voice on top.
  EXPECT_NEAR(r.mix.Peak(voice + 22050, voice + 40000), 16000 * 0.2371 + 100, 150);
  // About 1.59 s after the voice started, the one-second voice and the 25 steps back are over.
  EXPECT_NEAR(r.mix.Peak(voice + 70000, voice + 80000), 16000, 120);
}

// --- The optional sound libraries ---------------------------------------------

std::string OggTone(double hz, double seconds) {
  // A tone at hz for the given seconds, with the same frequency in both entries of Sines' list, as
  // Ogg bytes.
  const std::vector<uint8_t> ogg =
      EncodeOgg(Sines(44100, {hz, hz}, 0.5, static_cast<size_t>(seconds * 44100)), 0.6f);
  return {ogg.begin(), ogg.end()};
}

// Two tones one after the other, each `seconds` long.
std::string TwoToneWav(double first, double second, double seconds) {
  // Both halves get the same frame count, so the second tone starts exactly at `seconds`. b's
  // samples are appended after a's, and the file is twice that long, as 16-bit PCM.
  const auto frames = static_cast<size_t>(seconds * 44100);
  Signal a = Sines(44100, {first, first}, 0.5, frames);
  const Signal b = Sines(44100, {second, second}, 0.5, frames);
  a.samples.insert(a.samples.end(), b.samples.begin(), b.samples.end());
  const std::vector<uint8_t> bytes = WritePcmWav(a, 16);
  return {bytes.begin(), bytes.end()};
}

TEST(SoundLibrary, OggOnTheChannelsNeedsTheDecoderOrASoundLibrary) {
  struct Case {
    const char* library;  // the file the game folder holds
    const char* error;
  };
  const Case cases[] = {
      {"", "エラー|oggdec.dllがありません。"},
      {"oggdec.dll", "no error"},
      {"rizir2.dll", "no error"},
      {"vtogg.dll", "no error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    GameDir dir;
    // An empty file with the library's name is all these cases put in the folder.
    if (*c.library) dir.Write(c.library, "");
    dir.Write("a.ogg", OggTone(600, 0.3));
    dir.Write("0.txt", Utf8ToSjis(Game("dwave 1,\"a.ogg\"\nwait 500\nend\n")));
    Process p = RunVrt({"--headless", "--audio-out", dir.path() + "/mix.wav", "--shots", dir.path(),
                        "--state-on-exit", "end.txt", dir.path()});
    // The failing case checks only the error output, not the exit code or the mix.
    if (std::string(c.error) != "no error") {
      EXPECT_NE(p.err.find("oggdec.dllがありません。"), std::string::npos) << p.err;
      continue;
    }
    ASSERT_EQ(p.exitCode, 0) << p.err;
    MixFile mix(dir.Read("mix.wav"));
    const size_t start = mix.FirstLoud(0, 300);
    const size_t end = mix.FirstQuiet(start, 200, 300);
    EXPECT_NEAR(mix.Hz(start, end), 600.0, 10.0);
    // The 0.3 s tone must last 13230 frames, give or take 600.
    EXPECT_NEAR(static_cast<double>(end - start), 0.3 * 44100, 600.0);
  }
}

TEST(SoundLibrary, TheDecoderGivesAShortOggASecondOnItsChannel) {
  GameDir dir;
  dir.Write("oggdec.dll", "");
  dir.Write("a.ogg", OggTone(600, 0.3));
  SoundRun r = PlayGame(dir, "dwave 1,\"a.ogg\"\nwait 700\nend\n");
  ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
  // The sound has ended, its one-second buffer plays on.
  EXPECT_EQ(SoundLines(r.state), "sound channel 1 \"a.ogg\" 0 100\n");
}

TEST(SoundLibrary, ALoopPointRepeatsFromThereOnlyThroughTheLibrary) {
  for (bool library : {true, false}) {
    SCOPED_TRACE(library);
    GameDir dir;
    if (library) dir.Write("rizir2.dll", "");
    dir.Write("b.wav", TwoToneWav(400, 800, 0.5));
    // The "(0.5)" before the name sets the loop point half a second in, at the seam between the
    // two tones.
    SoundRun r = PlayGame(dir, "bgm \"(0.5)b.wav\"\nwait 1900\nend\n");
    ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
    const size_t start = r.mix.FirstLoud(0, 300);
    const size_t half = 22050;
    // Each window stays 1000 frames inside its half second, clear of the tone changes.
    EXPECT_NEAR(r.mix.Hz(start + 1000, start + half - 1000), 400.0, 10.0);
    EXPECT_NEAR(r.mix.Hz(start + half + 1000, start + 2 * half - 1000), 800.0, 10.0);
    // The second pass: the loop part again with the library, the whole file
    // from its start without it.
    EXPECT_NEAR(r.mix.Hz(start + 2 * half + 1000, start + 3 * half - 1000), library ? 800.0 : 400.0,
                10.0);
    // The BGM is listed by its file name alone, without the loop-point prefix, and with loop field
    // 1.
    EXPECT_EQ(SoundLines(r.state), "sound bgm 0 \"b.wav\" 1 100\n");
  }
}

TEST(SoundLibrary, TwoBgmsWithAFadeOutCrossFade) {
  GameDir dir;
  dir.Write("rizir2.dll", "");
  dir.Write("x.wav", ToneWav(400, 0.5, 10000));
  dir.Write("y.wav", ToneWav(1000, 0.5, 10000));
  SoundRun r =
      PlayGame(dir, "bgmfadeout 1000\nbgm \"x.wav\"\nwait 500\nbgm \"y.wav\"\nwait 2000\nend\n");
  ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
  const size_t start = r.mix.FirstLoud(0, 300);
  const size_t second = start + 22050;  // the second BGM starts at once
  // Both sound together just after the switch, the old one fading.
  EXPECT_GT(r.mix.Peak(second + 100, second + 2000), 15000);
  // About 0.82 s after the switch, the fading old BGM adds too little to reach 13000.
  EXPECT_LT(r.mix.Peak(second + 36000, second + 40000), 13000);
  // After the second, only the new one.
  EXPECT_NEAR(r.mix.Peak(second + 50000, second + 60000), 10000, 100);
  EXPECT_NEAR(r.mix.Hz(second + 50000, second + 70000), 1000.0, 10.0);
  EXPECT_EQ(SoundLines(r.state), "sound bgm 0 \"y.wav\" 1 100\n");
}

TEST(SoundLibrary, VolumesAndTheVoiceLoweringGoThroughTheLibrary) {
  GameDir dir;
  dir.Write("rizir2.dll", "");
  dir.Write("b.wav", ToneWav(500, 0.5, 16000));
  dir.Write("e.wav", ToneWav(1500, 0.5, 16000));
  dir.Write("v.wav", ToneWav(1237, 1.0, 100));
  // The effect at volume 50, the BGM 10 dB lower while the voice plays and
  // back at its volume after it.
  SoundRun r = PlayGame(dir,
                        "dwaveloop 3,\"e.wav\"\nsevol 50\nwait 300\ndwavestop 3\nbgmdownmode 1\n"
                        "bgm \"b.wav\"\nwait 300\ndwave 0,\"v.wav\"\nwait 1500\nend\n");
  ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
  const size_t start = r.mix.FirstLoud(0, 300);
  // The effect was already looping when sevol 50 came, and still drops to the 0.2371 gain of -12.5
  // dB.
  EXPECT_NEAR(r.mix.Peak(start + 1000, start + 12000), 16000 * 0.2371, 60);
  // 13230 frames is the wait 300 for the effect, after which dwavestop ends it and the BGM starts.
  const size_t bgm = start + 13230;
  EXPECT_NEAR(r.mix.Peak(bgm + 1000, bgm + 12000), 16000, 100);
  const size_t voice = bgm + 13230;
  // -1000 hundredths of a decibel: a gain of 0.316.
  EXPECT_NEAR(r.mix.Peak(voice + 2000, voice + 40000), 16000 * 0.3162 + 100, 150);
  // About 1.09 s after the voice started, the one-second voice is over and the BGM is back at full
  // volume.
  EXPECT_NEAR(r.mix.Peak(voice + 48000, voice + 60000), 16000, 100);
}

TEST(SoundLibrary, TakesAnArchivedSoundStoredAsItIs) {
  // Without the Ogg decoder only the library can play Ogg: a stored entry
  // goes to it; a compressed one stays with the engine, which needs oggdec.
  struct Case {
    bool packed;
    bool vt2;
    const char* error;
  };
  const Case cases[] = {
      {false, false, ""}, {false, true, ""}, {true, false, "oggdec.dllがありません。"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.packed ? "packed" : "stored") + (c.vt2 ? " vt2" : " vta"));
    GameDir dir;
    dir.Write("rizir2.dll", "");
    const std::string ogg = OggTone(600, 0.3);
    if (c.vt2)
      dir.Write("00.vt2", Vt2Archive({{"a.ogg", ogg}}));
    else
      dir.Write("arc.vta", VtaArchive({c.packed ? Packed("a.ogg", ogg) : Stored("a.ogg", ogg)}));
    // Only the vta archive gets a define section, the vta line. The vt2 archive is read without
    // one.
    SoundRun r = PlayGame(dir, "dwave 1,\"a.ogg\"\nwait 500\nend\n", c.vt2 ? "" : "vta\n");
    // The failing case checks only the error output.
    if (*c.error) {
      EXPECT_NE(r.process.err.find(c.error), std::string::npos) << r.process.err;
      continue;
    }
    ASSERT_EQ(r.process.exitCode, 0) << r.process.err;
    const size_t start = r.mix.FirstLoud(0, 300);
    const size_t end = r.mix.FirstQuiet(start, 200, 300);
    EXPECT_NEAR(r.mix.Hz(start, end), 600.0, 10.0);
    EXPECT_NEAR(static_cast<double>(end - start), 0.3 * 44100, 600.0);
  }
}

}  // namespace
}  // namespace vrt::test
