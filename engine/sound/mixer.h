// The mixer: every sound that plays is a voice in one of a fixed number of
// slots (the 200 mixing channels, then the other playback paths). The
// audio device pulls the sum of the playing voices through Mix, its one
// entry point. The script side loads, starts, stops and sets gains; each of
// its calls holds the lock only to swap a few fields, and decoded sounds
// are freed outside it, so the device's thread never waits long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio_decode.h"

namespace vrt {

class Mixer {
 public:
  static constexpr int kSlots = 408;
  // A gain change is spread over this many frames (1.45 ms), so volume
  // changes and fades do not click.
  static constexpr int kRampFrames = 64;

  Mixer();
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Fills `frames` interleaved stereo frames with the sum of the playing
  // voices, each at its gain, clipped to 16 bits.
  void Mix(int16_t* out, size_t frames);

  // A whole decoded sound for the slot, stopped at its first frame.
  void SetSound(int slot, std::shared_ptr<const PcmSound> sound);
  // A stream for the slot, stopped at its first frame.
  void SetStream(int slot, std::unique_ptr<SoundStream> stream);
  // Plays what the slot holds from where it stands (once or looping).
  void Start(int slot, bool loop);
  // Stops the slot and drops what it holds.
  void Release(int slot);
  // When `slot` plays to its end, `next` starts looping on the very next
  // frame (an intro and its loop part). Cleared by SetSound, SetStream or
  // Release of `slot`, and once it has happened.
  void Chain(int slot, int next);
  // A loop of the slot's whole sound starts again at this frame (0 at
  // first; kept until the next SetSound).
  void SetLoopStart(int slot, size_t frame);
  // Linear gain (1 = as recorded), reached over kRampFrames. Ends a fade.
  void SetGain(int slot, float gain);
  // Fades from one volume to another (hundredths of a decibel, even steps
  // of that scale) over `frames`; with `stop`, the slot stops at the end.
  void Fade(int slot, int32_t fromMillibels, int32_t toMillibels, size_t frames, bool stop);
  // The slot holds a sound that is playing (started, not at its end).
  bool Playing(int slot) const;
  // The slot's sound has played to its end since it was last started.
  bool Ended(int slot) const;

 private:
  struct Voice;
  // Mixes the voice into sum_ frames [from, from + frames).
  void MixVoice(Voice& v, size_t from, size_t frames);
  // Mixes a fading voice, following its fade.
  void MixFading(Voice& v, size_t frames);

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<float> sum_;      // the block being mixed
  std::vector<int16_t> chunk_;  // a stream's frames before they are added
};

// Hundredths of a decibel (-10000 to 0) as a linear gain; -10000 and below
// is silence.
float GainOfMillibels(int32_t millibels);

}  // namespace vrt
