/*
 * Mix, called from the audio device's thread, adds every playing voice into the float buffer sum_
 * at a per-frame gain and clips the total to 16 bits. A voice plays either a whole decoded
 * PcmSound, indexed by `position`, or a stream read block by block into chunk_. SetGain starts a
 * ramp of kRampFrames frames, and MixFading splits a fade into such ramps. When a voice holding a
 * whole sound ends, its chained slot starts within the same block, and mixedThisBlock stops Mix
 * from mixing that slot twice. The script-side calls hold mutex_ only while they swap fields.
 */
#include "sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vrt {

struct Mixer::Voice {
  std::shared_ptr<const PcmSound> sound;
  std::unique_ptr<SoundStream> stream;
  size_t position = 0;  // next frame of `sound`
  bool playing = false;
  bool looping = false;
  bool ended = false;
  bool rewoundEmpty = false;  // a loop's stream gave nothing since its rewind
  int next = -1;              // the slot that starts when this one ends
  bool mixedThisBlock = false;
  size_t loopStart = 0;  // where a loop of `sound` starts again
  float gain = 1.0f, target = 1.0f, step = 0.0f;
  // Frames left in the current ramp; `step` is added to `gain` on each of them.
  int rampLeft = 0;
  // A fade: millibels from `fadeFrom` to `fadeTo` over `fadeFrames`.
  int32_t fadeFrom = 0, fadeTo = 0;
  size_t fadeFrames = 0, fadeDone = 0;
  bool fading = false, fadeStops = false;

  // Moves the gain one frame towards its target.
  float NextGain() {
    if (rampLeft > 0) {
      // The last frame of a ramp takes `target` exactly, so float error from adding `step` never
      // builds up. For example, 1.0 to 0.0 uses a step of -1/64 over 64 frames.
      gain = --rampLeft == 0 ? target : gain + step;
    }
    return gain;
  }
};

Mixer::Mixer() : voices_(kSlots) {}
Mixer::~Mixer() = default;

float GainOfMillibels(int32_t millibels) {
  if (millibels <= -10000) return 0.0f;
  // -2000 gives 10^-1 = 0.1, and -600 gives about 0.5.
  return static_cast<float>(std::pow(10.0, millibels / 2000.0));
}

void Mixer::MixVoice(Voice& v, size_t from, size_t frames) {
  v.mixedThisBlock = true;
  size_t done = 0;
  while (done < frames && v.playing) {
    const int16_t* src = nullptr;
    size_t n = 0;
    if (v.sound) {
      const size_t total = v.sound->Frames();
      if (v.position >= total) {
        // The `total > 0` test stops an empty looping sound from rewinding forever. A loopStart
        // beyond the end falls back to frame 0.
        if (v.looping && total > 0) {
          v.position = v.loopStart < total ? v.loopStart : 0;
          continue;
        }
        v.playing = false;
        v.ended = true;
        if (v.next >= 0) {
          // std::exchange clears the chain, so it fires only once. The next slot is mixed from the
          // frame where this one ended, so there is no gap, and its recursive MixVoice marks it as
          // mixed for this block.
          Voice& next = voices_[static_cast<size_t>(std::exchange(v.next, -1))];
          if (next.sound || next.stream) {
            next.playing = true;
            next.looping = true;
            next.ended = false;
            next.gain = next.target;
            next.rampLeft = 0;
            MixVoice(next, from + done, frames - done);
          }
        }
        break;
      }
      n = std::min(frames - done, total - v.position);
      src = v.sound->samples.data() + 2 * v.position;
      v.position += n;
    } else if (v.stream) {
      // Interleaved stereo, so each frame takes two samples.
      chunk_.resize(2 * (frames - done));
      n = v.stream->Read(chunk_.data(), frames - done);
      if (n == 0) {
        // A loop starts again unless the stream cannot go back or is empty
        // (nothing would come of the next read either).
        if (v.looping && !v.rewoundEmpty && v.stream->Rewind()) {
          // If the read right after a rewind also gives nothing, the voice ends instead of
          // rewinding again and again.
          v.rewoundEmpty = true;
          continue;
        }
        v.playing = false;
        v.ended = true;
        break;
      }
      v.rewoundEmpty = false;
      src = chunk_.data();
    } else {
      v.playing = false;
      break;
    }
    float* out = sum_.data() + 2 * (from + done);
    for (size_t i = 0; i < n; ++i) {
      const float g = v.NextGain();
      out[2 * i] += g * src[2 * i];
      out[2 * i + 1] += g * src[2 * i + 1];
    }
    done += n;
  }
}

void Mixer::MixFading(Voice& v, size_t frames) {
  // The fade's curve is followed in steps of kRampFrames, the gain ramping
  // linearly within each.
  size_t done = 0;
  while (done < frames && v.playing && v.fading) {
    // For example, a 256-frame fade from -2000 to 0 reaches t = 0.25 after its first 64 frames.
    // Its target is then -1500, so the gain ramps from 0.1 to about 0.178.
    const size_t n = std::min<size_t>(kRampFrames, frames - done);
    v.fadeDone = std::min(v.fadeFrames, v.fadeDone + n);
    const double t = v.fadeFrames == 0 ? 1.0 : double(v.fadeDone) / double(v.fadeFrames);
    v.target = GainOfMillibels(
        static_cast<int32_t>(std::lround(v.fadeFrom + (v.fadeTo - v.fadeFrom) * t)));
    v.step = (v.target - v.gain) / static_cast<float>(n);
    v.rampLeft = static_cast<int>(n);
    MixVoice(v, done, n);
    done += n;
    if (v.fadeDone >= v.fadeFrames) {
      v.fading = false;
      if (v.fadeStops) {
        v.playing = false;
        v.ended = true;
      }
    }
  }
  // The rest of the block is mixed at the gain the fade reached. A fade with fadeStops has cleared
  // `playing` and is skipped.
  if (done < frames && v.playing) MixVoice(v, done, frames - done);
}

void Mixer::Mix(int16_t* out, size_t frames) {
  std::lock_guard lock(mutex_);
  sum_.assign(2 * frames, 0.0f);
  // This is cleared before any mixing, so a slot that a chain starts part way through the block is
  // not mixed again when the loop reaches it.
  for (Voice& v : voices_) v.mixedThisBlock = false;
  for (Voice& v : voices_) {
    if (!v.playing || v.mixedThisBlock) continue;
    if (v.fading)
      MixFading(v, frames);
    else
      MixVoice(v, 0, frames);
  }
  for (size_t i = 0; i < 2 * frames; ++i)
    out[i] = static_cast<int16_t>(std::clamp(std::lrint(sum_[i]), -32768L, 32767L));
}

void Mixer::SetSound(int slot, std::shared_ptr<const PcmSound> sound) {
  // The replaced sound and stream move into `old`, which is destroyed after the lock is released,
  // so freeing them never blocks Mix.
  Voice old;
  {
    std::lock_guard lock(mutex_);
    Voice& v = voices_.at(static_cast<size_t>(slot));
    old.sound = std::exchange(v.sound, std::move(sound));
    old.stream = std::move(v.stream);
    v.position = 0;
    v.loopStart = 0;
    v.playing = v.ended = v.fading = false;
    v.next = -1;
  }
}

void Mixer::SetStream(int slot, std::unique_ptr<SoundStream> stream) {
  Voice old;
  {
    std::lock_guard lock(mutex_);
    Voice& v = voices_.at(static_cast<size_t>(slot));
    old.sound = std::move(v.sound);
    old.stream = std::exchange(v.stream, std::move(stream));
    v.position = 0;
    v.loopStart = 0;
    v.playing = v.ended = v.fading = false;
    v.next = -1;
  }
}

void Mixer::Chain(int slot, int next) {
  // A next slot out of range is ignored.
  if (next < 0 || next >= kSlots) return;
  std::lock_guard lock(mutex_);
  voices_.at(static_cast<size_t>(slot)).next = next;
}

void Mixer::Start(int slot, bool loop) {
  std::lock_guard lock(mutex_);
  Voice& v = voices_.at(static_cast<size_t>(slot));
  if (!v.sound && !v.stream) return;
  if (v.stream) v.stream->SetLooping(loop);
  v.looping = loop;
  v.playing = true;
  v.ended = false;
  // A sound begins at its gain: it starts from its own first sample.
  v.gain = v.target;
  v.rampLeft = 0;
}

void Mixer::Release(int slot) {
  SetSound(slot, nullptr);
}

void Mixer::SetLoopStart(int slot, size_t frame) {
  std::lock_guard lock(mutex_);
  voices_.at(static_cast<size_t>(slot)).loopStart = frame;
}

void Mixer::Fade(int slot, int32_t fromMillibels, int32_t toMillibels, size_t frames, bool stop) {
  std::lock_guard lock(mutex_);
  Voice& v = voices_.at(static_cast<size_t>(slot));
  v.fadeFrom = fromMillibels;
  v.fadeTo = toMillibels;
  v.fadeFrames = frames;
  v.fadeDone = 0;
  v.fadeStops = stop;
  v.fading = true;
  // The fade begins at its first volume.
  v.gain = v.target = GainOfMillibels(fromMillibels);
  v.rampLeft = 0;
}

void Mixer::SetGain(int slot, float gain) {
  std::lock_guard lock(mutex_);
  Voice& v = voices_.at(static_cast<size_t>(slot));
  // A gain set during a fade ends that fade. A stopped voice takes the gain at once, because there
  // is nothing to ramp.
  v.fading = false;
  v.target = gain;
  if (!v.playing) {
    v.gain = gain;
    v.rampLeft = 0;
    return;
  }
  v.step = (gain - v.gain) / kRampFrames;
  v.rampLeft = kRampFrames;
}

bool Mixer::Playing(int slot) const {
  std::lock_guard lock(mutex_);
  return voices_.at(static_cast<size_t>(slot)).playing;
}

bool Mixer::Ended(int slot) const {
  std::lock_guard lock(mutex_);
  return voices_.at(static_cast<size_t>(slot)).ended;
}

}  // namespace vrt
