// The optional sound library (rizir2, else vtogg) and the Ogg decoder
// library (oggdec). The engine finds them at start-up and then hands the
// mixing channels' files and the BGM to the sound library, which plays them
// on channels of its own; our builds of these libraries play through the
// engine's mixer, by the exports at the end of this file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "core/file_names.h"
#include "core/library_cache.h"
#include "extension/exports.h"
#include "platform/audio_decode.h"
#include "resources/archives.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "sound/sound_owners.h"

namespace vrt {
namespace {

// The export is cast to the pointer type of the field passed as fn. The result is true only when
// the library has that export.
template <typename Fn>
bool Resolve(LibraryCache& cache, const std::string& path, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(cache.GetProc(path, name));
  return fn != nullptr;
}

// Every export the engine calls; a library that lacks one is not used.
bool ResolveSoundLibrary(Engine& e, const std::string& path, bool withFade,
                         SoundLibraryCalls& calls) {
  LibraryCache& c = e.libraries;
  // The && chain stops at the first missing export. Fade is required only when withFade is set,
  // which happens only for rizir2.
  const bool all = Resolve(c, path, "Initialize", calls.initialize) &&
                   Resolve(c, path, "Finalize", calls.finalize) &&
                   Resolve(c, path, "Open", calls.open) && Resolve(c, path, "Close", calls.close) &&
                   Resolve(c, path, "Play", calls.play) && Resolve(c, path, "Play2", calls.play2) &&
                   Resolve(c, path, "IsPlaying", calls.isPlaying) &&
                   Resolve(c, path, "Volume", calls.volume) &&
                   (!withFade || Resolve(c, path, "Fade", calls.fade));
  // A partly resolved table is wiped, so no half-filled set of calls is left behind.
  if (!all) calls = SoundLibraryCalls{};
  return all;
}

// Only the low 8 bits of a library result count. For example, 0x100 is false and 0x101 is true.
bool LowByte(int result) {
  return (result & 0xFF) != 0;
}

// A 44-byte wave header before 16-bit PCM, so the wave decoder converts it.
std::vector<uint8_t> WaveOfPcm(const std::vector<uint8_t>& pcm, int channels, int rate) {
  std::vector<uint8_t> out;
  auto put32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&out](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  const auto block = static_cast<uint16_t>(2 * channels);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out the 8 bytes of "RIFF" and the size field itself: 44 - 8 = 36, plus
  // the data.
  put32(static_cast<uint32_t>(36 + pcm.size()));
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  put16(1);
  put16(static_cast<uint16_t>(channels));
  put32(static_cast<uint32_t>(rate));
  // The byte rate is rate × block. For example, stereo at 44100 has block 4 and a byte rate of
  // 176400.
  put32(static_cast<uint32_t>(rate) * block);
  put16(block);
  put16(16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(static_cast<uint32_t>(pcm.size()));
  out.insert(out.end(), pcm.begin(), pcm.end());
  return out;
}

// Library channel n uses mixer slot 208 + n. For example, 0 uses 208 and 199 uses 407.
int Slot(int channel) {
  return kLibrarySlot0 + channel;
}

bool ValidChannel(int channel) {
  return channel >= 0 && channel < kSoundChannels;
}

}  // namespace

void InitSound(Engine& e) {
  SoundState& s = e.sound;
  SoundOwners& o = SoundOwnersOf(e);
  // Lookup order: rizir2 with Fade gives mode 2; otherwise vtogg without Fade gives mode 1; oggdec
  // is tried only when neither resolved.
  s.soundLibraryMode = 0;
  s.bgmChannel = kLoopChannel;
  for (SoundChannel& c : s.channels) c.playedByLibrary = false;
  if (auto rizir2 = LibraryCache::OptionalLibraryPath(e.files, "rizir2");
      rizir2 && ResolveSoundLibrary(e, *rizir2, true, o.library)) {
    s.soundLibraryMode = 2;
  } else if (auto vtogg = LibraryCache::OptionalLibraryPath(e.files, "vtogg");
             vtogg && ResolveSoundLibrary(e, *vtogg, false, o.library)) {
    s.soundLibraryMode = 1;
  } else if (auto oggdec = LibraryCache::OptionalLibraryPath(e.files, "oggdec")) {
    // Ogg sounds on the mixing channels need it.
    LibraryCache& c = e.libraries;
    OggDecoderCalls& d = o.oggDecoder;
    if (!Resolve(c, *oggdec, "OggOpen", d.open) || !Resolve(c, *oggdec, "OggDecode", d.decode) ||
        !Resolve(c, *oggdec, "OggClose", d.close))
      d = OggDecoderCalls{};
  }
  // Resolution failures null the table, so open alone tells whether all three Ogg calls are
  // present.
  s.oggDecoderPresent = o.oggDecoder.open != nullptr;
  if (s.soundLibraryMode != 0) {
    // The library plays into the engine's mixer, whose output opens now.
    EnsureSoundOutput(e);
    // The output must be open before Initialize, because the library plays into the engine's
    // mixer.
    o.library.initialize(nullptr);
  }
}

void FinalizeSoundLibrary(Engine& e) {
  SoundOwners& o = SoundOwnersOf(e);
  // Finalize runs only when a library resolved at start-up, so a mode-0 game never calls the empty
  // table.
  if (e.sound.soundLibraryMode != 0) o.library.finalize();
}

bool LibraryPresent(Engine& e) {
  return e.sound.soundLibraryMode != 0;
}

bool LibraryOpenFile(Engine& e, int channel, const std::string& name) {
  SoundOwners& o = SoundOwnersOf(e);
  std::string path;
  uint32_t position = 0, size = 0;
  bool vta = false;
  // Search order: a loose file, then a VT2 entry, then an archive entry. A loose file keeps
  // position 0 and size 0, which LibraryMixerOpen reads as the whole file.
  if (auto loose = e.files.Resolve(name)) {
    path = *loose;
  } else if (auto vt2 = FindVt2Entry(e, name)) {
    path = vt2->archivePath;
    position = vt2->position;
    size = vt2->size;
  } else if (auto entry = FindArchiveEntry(e, name)) {
    // The library reads an entry as it lies in the archive, so only a
    // stored one.
    if (entry->kind != static_cast<uint8_t>(ArchiveKind::Stored)) return false;
    path = entry->archivePath;
    position = entry->position;
    // For a stored entry, the unpacked length is also its byte count in the archive.
    size = entry->unpackedLength;
    vta = true;
  } else {
    return false;
  }
  // libraryOpening is set only during open, so that a LibraryMixerOpen called back through the
  // exports can extract the VTA entry. It is cleared whether or not the open succeeded.
  if (vta) o.libraryOpening = name;
  const int opened =
      o.library.open(channel, path.c_str(), static_cast<int>(position), static_cast<int>(size));
  o.libraryOpening.clear();
  // An error raised inside the library's callback surfaces here, after libraryOpening has been
  // cleared.
  RethrowCallbackError(e);
  return LowByte(opened);
}

void LibraryPlay(Engine& e, int channel, bool loop, std::optional<double> loopPoint) {
  SoundOwners& o = SoundOwnersOf(e);
  // With a loop point, Play2 is used and the loop flag is not passed on.
  if (loopPoint)
    o.library.play2(channel, *loopPoint);
  else
    o.library.play(channel, loop ? 1 : 0);
}

void LibraryVolume(Engine& e, int channel, int32_t millibels) {
  SoundOwnersOf(e).library.volume(channel, millibels);
}

bool LibraryIsPlaying(Engine& e, int channel) {
  return LowByte(SoundOwnersOf(e).library.isPlaying(channel));
}

void LibraryClose(Engine& e, int channel) {
  SoundOwnersOf(e).library.close(channel);
}

void LibraryFade(Engine& e, int channel, int32_t from, int32_t to, int32_t ms, bool close) {
  SoundOwnersOf(e).library.fade(channel, from, to, ms, close ? 1 : 0);
}

void SetAnyChannelAttenuation(Engine& e, int channel, int32_t attenuation) {
  SoundChannel& c = e.sound.channels[static_cast<size_t>(channel)];
  // Mode 2 sends every channel's volume to the library; mode 1 sends only the channels it plays.
  if (LibraryPresent(e) && (c.playedByLibrary || e.sound.soundLibraryMode == 2)) {
    c.attenuation = attenuation;
    LibraryVolume(e, channel, ChannelMillibels(attenuation));
    // A sound the engine plays itself on the channel follows as well.
    if (c.bufferPresent) SetChannelAttenuation(e, channel, attenuation);
    return;
  }
  SetChannelAttenuation(e, channel, attenuation);
}

void LowerLibraryBgm(Engine& e) {
  SoundState& s = e.sound;
  SoundOwners& o = SoundOwnersOf(e);
  if (!s.bgmDownMode || !o.bgmByLibrary) return;
  // 10 dB below the BGM's volume.
  const int32_t millibels =
      s.bgmAttenuation == 100 ? -10000 : std::max(-25 * (40 + s.bgmAttenuation), -10000);
  LibraryVolume(e, s.bgmChannel, millibels);
  o.bgmLowered = true;
}

bool DecodeOggWithLibrary(Engine& e, const std::string& path, PcmSound& out) {
  OggDecoderCalls& d = SoundOwnersOf(e).oggDecoder;
  short channels = 0;
  int rate = 0, length = 0;
  // A zero return from OggOpen means the file was not opened.
  if (d.open == nullptr || d.open(path.c_str(), &channels, &rate, &length) == 0) return false;
  // Headers outside these limits are refused, and the decoder is closed because the open
  // succeeded.
  if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000 || length < 0) {
    d.close();
    return false;
  }
  // The buffer holds at least one second.
  const int64_t second = int64_t{2} * channels * rate;
  std::vector<uint8_t> pcm(static_cast<size_t>(std::max<int64_t>(length, second)), 0);
  d.decode(pcm.data(), length);
  d.close();
  // Wrapping the PCM as a wave file lets the ordinary decoder produce the PcmSound. Its error text
  // is discarded.
  const std::vector<uint8_t> wave = WaveOfPcm(pcm, channels, rate);
  std::string error;
  return DecodeSound(SoundFormat::Wav, wave, out, error);
}

// --- The mixer side that our builds of the sound library drive ------------------

bool LibraryMixerOpen(Engine& e, int channel, const std::string& path, uint32_t position,
                      uint32_t size) {
  if (!ValidChannel(channel)) return false;
  SoundOwners& o = SoundOwnersOf(e);
  // Any earlier sound on this channel is released first, so a failed open leaves the channel
  // closed.
  LibraryMixerClose(e, channel);
  LibraryChannel& c = o.libraryChannels[static_cast<size_t>(channel)];
  std::string bytes;
  // Position 0 and size 0 mark a loose file, which is read whole.
  if (size == 0 && position == 0) {
    if (!ReadWholeFile(path, bytes)) return false;
  } else if (!o.libraryOpening.empty()) {
    // A VTA entry the engine is opening (its position leaves out the
    // archive's prefix bytes): read as the engine reads it.
    std::optional<TempFile> temp = ExtractToTempFile(e, o.libraryOpening);
    if (!temp || !ReadWholeFile(temp->path(), bytes)) return false;
  } else {
    auto part = ReadFileBytes(path, position, size);
    // A short read, for example an archive cut off before position + size, refuses the open.
    if (!part || part->size() != size) return false;
    bytes.assign(part->begin(), part->end());
  }
  // Bytes of no known sound kind are refused before anything is stored.
  if (!SniffSoundFormat(bytes, path)) return false;
  c.bytes.assign(bytes.begin(), bytes.end());
  c.name = path;
  c.open = true;
  return true;
}

bool LibraryMixerPlay(Engine& e, int channel, bool loop, std::optional<double> loopPointSeconds) {
  if (!ValidChannel(channel)) return false;
  SoundOwners& o = SoundOwnersOf(e);
  LibraryChannel& c = o.libraryChannels[static_cast<size_t>(channel)];
  if (!c.open) return false;
  const std::string_view view(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
  const std::optional<SoundFormat> format = SniffSoundFormat(view, c.name);
  if (!format) return false;
  std::string error;
  // Wave files, and any sound with a loop point, are decoded whole; other kinds play as a stream.
  if (*format == SoundFormat::Wav || loopPointSeconds) {
    // A loop point needs the whole sound to go back to.
    auto sound = std::make_shared<PcmSound>();
    if (!DecodeSound(*format, c.bytes, *sound, error)) return false;
    const size_t frames = sound->Frames();
    o.mixer.SetSound(Slot(channel), std::move(sound));
    if (loopPointSeconds) {
      // The seconds are scaled by kMixRate, and negatives are clamped to 0. A point at or past the
      // end of the sound loops from frame 0.
      const double frame = std::max(0.0, *loopPointSeconds) * kMixRate;
      o.mixer.SetLoopStart(Slot(channel),
                           frame < static_cast<double>(frames) ? static_cast<size_t>(frame) : 0);
    }
  } else {
    auto stream = OpenSoundStream(*format, c.bytes, error);
    if (!stream) return false;
    o.mixer.SetStream(Slot(channel), std::move(stream));
  }
  // The channel's last stored volume or fade target applies when it starts.
  o.mixer.SetGain(Slot(channel), GainOfMillibels(c.millibels));
  // A loop point always means looping, even when loop is false.
  o.mixer.Start(Slot(channel), loop || loopPointSeconds.has_value());
  return true;
}

bool LibraryMixerPlaying(Engine& e, int channel) {
  return ValidChannel(channel) && SoundOwnersOf(e).mixer.Playing(Slot(channel));
}

void LibraryMixerVolume(Engine& e, int channel, int32_t millibels) {
  if (!ValidChannel(channel)) return;
  SoundOwners& o = SoundOwnersOf(e);
  // The volume is clamped to -10000..0 hundredths of a decibel, the range GainOfMillibels receives
  // here.
  millibels = std::clamp(millibels, -10000, 0);
  o.libraryChannels[static_cast<size_t>(channel)].millibels = millibels;
  o.mixer.SetGain(Slot(channel), GainOfMillibels(millibels));
}

void LibraryMixerFade(Engine& e, int channel, int32_t from, int32_t to, int32_t ms, bool close) {
  if (!ValidChannel(channel)) return;
  SoundOwners& o = SoundOwnersOf(e);
  from = std::clamp(from, -10000, 0);
  to = std::clamp(to, -10000, 0);
  // The fade's end level is stored so that a later LibraryMixerPlay starts at it.
  o.libraryChannels[static_cast<size_t>(channel)].millibels = to;
  // Milliseconds become mixer frames: ms × kMixRate / 1000. A negative ms gives 0 frames.
  const auto frames = static_cast<size_t>(std::max(ms, 0)) * static_cast<size_t>(kMixRate) / 1000;
  o.mixer.Fade(Slot(channel), from, to, frames, close);
}

void LibraryMixerClose(Engine& e, int channel) {
  if (!ValidChannel(channel)) return;
  SoundOwners& o = SoundOwnersOf(e);
  o.mixer.Release(Slot(channel));
  LibraryChannel& c = o.libraryChannels[static_cast<size_t>(channel)];
  c.open = false;
  c.bytes.clear();
  // shrink_to_fit hands back the file's memory, not just its length.
  c.bytes.shrink_to_fit();
}

}  // namespace vrt
