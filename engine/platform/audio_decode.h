// Sound files decoded into the mixer's format: 44,100 Hz, two channels,
// signed 16-bit samples interleaved left, right. Wave files (PCM read
// directly, other encodings through libsndfile), Ogg Vorbis (libvorbisfile),
// MP3 (libmpg123) and standard MIDI files (rendered by FluidSynth with a
// General MIDI sound font). Sources at other rates or with one channel are
// converted by libswresample.
//
// Every decoder reads from bytes in memory and never trusts a length the
// file states: damaged or truncated input gives an error or the part that
// decoded, never a read outside the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vrt {

constexpr int kMixRate = 44100;

enum class SoundFormat { Wav, Ogg, Mp3, Midi };

// A whole sound in the mixer's format.
struct PcmSound {
  std::vector<int16_t> samples;  // interleaved left, right
  size_t Frames() const { return samples.size() / 2; }
};

// Why a wave file gave no sound.
enum class WavProblem {
  None,
  NoFormat,  // no "fmt " chunk before the end of the file
  NoData,    // no "data" chunk after it
  Unreadable,  // a format this build cannot convert, or damaged data
};

// Decodes a whole file (wave, Ogg or MP3; MIDI is only played as a
// stream). False with a short English reason (and for wave files the
// WavProblem) when nothing could be decoded, or when the sound would last
// longer than 30 minutes. A file whose data is cut short gives the frames
// that were there. A wave file whose data chunk is empty is an empty sound
// (true, no frames). Wave files with more than two channels (up to 8), and
// Ogg files likewise, are mixed down to two; sources at 1,000 to 384,000
// Hz are taken.
bool DecodeSound(SoundFormat format, std::span<const uint8_t> bytes, PcmSound& out,
                 std::string& error, WavProblem* wavProblem = nullptr);

// A sound decoded while it plays (background music, MIDI).
class SoundStream {
 public:
  virtual ~SoundStream() = default;
  // Fills up to `frames` frames (2 samples each); fewer only at the end of
  // the sound, 0 once it has ended.
  virtual size_t Read(int16_t* out, size_t frames) = 0;
  // Back to the first frame; false when that failed.
  virtual bool Rewind() = 0;
  // The sound will repeat: a stream whose sound rings on past its end (the
  // release of MIDI notes) ends at its last event instead, and its repeat
  // begins while the release still rings.
  virtual void SetLooping(bool looping) { (void)looping; }
};

// Opens a stream over the file's bytes (the stream keeps them). Null with a
// reason when the file cannot be read as that format. A wave file is
// decoded whole at once and played from memory. A MIDI stream ends when
// the release of its last notes has died away (3 s after the last event
// at most).
std::unique_ptr<SoundStream> OpenSoundStream(SoundFormat format, std::vector<uint8_t> bytes,
                                             std::string& error);

}  // namespace vrt
