// Standard MIDI files, rendered by FluidSynth with a General MIDI sound
// font at 44,100 Hz. Loading the font takes a while, so a synthesizer with
// the font loaded is kept once its stream closes and handed to the next
// one: a game plays one MIDI file at a time, and the font is then loaded
// once per process (a second stream open at the same time gets a second
// synthesizer of its own).
#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/audio_decode_parts.h"

namespace vrt::audio {
namespace {

constexpr const char* kSoundFonts[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                                       "/usr/share/sounds/sf2/default-GM.sf2"};
// After the last event the notes' release still sounds. It is played until
// a tenth of a second stays below kQuietLevel (FluidSynth's dither keeps
// the last bit moving long after a note has died away), and 3 s at most.
constexpr size_t kMaxTailFrames = kMixRate * 3;
constexpr size_t kQuietEndFrames = kMixRate / 10;
constexpr int kQuietLevel = 4;
// FluidSynth's own default gain (0.2) leaves room for a hundred voices and
// makes a single instrument play some 30 dB below full scale; games' MIDI
// music has a few voices at a time.
constexpr double kGain = 0.5;
// Frames rendered at a time (the player's events fall between pieces).
constexpr size_t kRenderFrames = 256;

struct Synth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  ~Synth() {
    if (synth != nullptr) delete_fluid_synth(synth);
    if (settings != nullptr) delete_fluid_settings(settings);
  }
};

class SynthPool {
 public:
  static SynthPool& Get() {
    static SynthPool pool;
    return pool;
  }

  std::unique_ptr<Synth> Take(std::string& error) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (!idle_.empty()) {
        std::unique_ptr<Synth> synth = std::move(idle_.back());
        idle_.pop_back();
        return synth;
      }
    }
    return Make(error);
  }

  void Give(std::unique_ptr<Synth> synth) {
    fluid_synth_system_reset(synth->synth);
    std::lock_guard<std::mutex> hold(lock_);
    idle_.push_back(std::move(synth));
  }

 private:
  SynthPool() {
    // FluidSynth writes its notes and warnings to standard error; only its
    // errors are left there.
    for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, nullptr, nullptr);
  }

  static std::unique_ptr<Synth> Make(std::string& error) {
    auto made = std::make_unique<Synth>();
    made->settings = new_fluid_settings();
    if (made->settings == nullptr) {
      error = "cannot start the MIDI synthesizer";
      return nullptr;
    }
    fluid_settings_setnum(made->settings, "synth.sample-rate", kMixRate);
    // The player's clock is the rendered samples, not the system's.
    fluid_settings_setstr(made->settings, "player.timing-source", "sample");
    fluid_settings_setint(made->settings, "synth.lock-memory", 0);
    fluid_settings_setnum(made->settings, "synth.gain", kGain);
    made->synth = new_fluid_synth(made->settings);
    if (made->synth == nullptr) {
      error = "cannot start the MIDI synthesizer";
      return nullptr;
    }
    for (const char* font : kSoundFonts)
      if (fluid_synth_sfload(made->synth, font, 1) != FLUID_FAILED) return made;
    error = "no General MIDI sound font";
    return nullptr;
  }

  std::mutex lock_;
  std::vector<std::unique_ptr<Synth>> idle_;
};

// The checks of a standard MIDI file's header that FluidSynth would
// otherwise only report on standard error: "MThd" with a length of at
// least 6, at least one track, a non-zero time division, and a first
// "MTrk" chunk after the header.
bool CheckMidiHeader(std::span<const uint8_t> bytes, std::string& error) {
  error = "not a MIDI file";
  if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0) return false;
  const uint8_t* l = bytes.data() + 4;  // big-endian, as all of the file
  const uint32_t headerLength = uint32_t(l[0]) << 24 | l[1] << 16 | l[2] << 8 | l[3];
  if (headerLength < 6 || headerLength > bytes.size() - 8) return false;
  const uint32_t tracks = bytes[10] << 8 | bytes[11];
  const uint32_t division = bytes[12] << 8 | bytes[13];
  const size_t firstTrack = 8 + size_t(headerLength);
  if (tracks == 0 || division == 0 || bytes.size() < firstTrack + 8 ||
      std::memcmp(bytes.data() + firstTrack, "MTrk", 4) != 0) {
    error = "MIDI file without tracks";
    return false;
  }
  return true;
}

class MidiStream final : public SoundStream {
 public:
  MidiStream(std::vector<uint8_t> bytes, std::unique_ptr<Synth> synth)
      : bytes_(std::move(bytes)), synth_(std::move(synth)) {}
  ~MidiStream() override {
    StopPlayer();
    SynthPool::Get().Give(std::move(synth_));
  }

  bool Start() {
    player_ = new_fluid_player(synth_->synth);
    return player_ != nullptr &&
           fluid_player_add_mem(player_, bytes_.data(), bytes_.size()) == FLUID_OK &&
           fluid_player_play(player_) == FLUID_OK;
  }

  size_t Read(int16_t* out, size_t frames) override {
    size_t done = 0;
    if (player_ == nullptr) ended_ = true;
    while (done < frames && !ended_) {
      const size_t count = std::min(kRenderFrames, frames - done);
      const bool eventsOver = EventsOver();
      if (eventsOver && (looping_ || tail_ >= kMaxTailFrames || quiet_ >= kQuietEndFrames ||
                         fluid_synth_get_active_voice_count(synth_->synth) == 0)) {
        ended_ = true;
        break;
      }
      int16_t* at = out + 2 * done;
      fluid_synth_write_s16(synth_->synth, int(count), at, 0, 2, at, 1, 2);
      if (eventsOver) {
        tail_ += count;
        const bool quiet =
            std::all_of(at, at + 2 * count, [](int16_t v) { return std::abs(v) <= kQuietLevel; });
        quiet_ = quiet ? quiet_ + count : 0;
      }
      done += count;
    }
    return done;
  }

  void SetLooping(bool looping) override { looping_ = looping; }

  bool Rewind() override {
    StopPlayer();
    // A loop lets the last notes ring into its repeat, as a sequencer that
    // starts its song again does.
    if (!looping_) fluid_synth_system_reset(synth_->synth);
    tail_ = 0;
    quiet_ = 0;
    ended_ = false;
    return Start();
  }

 private:
  // The player reports that it is done only seconds after its last event;
  // the file's length in ticks says it at once.
  bool EventsOver() const {
    const int total = fluid_player_get_total_ticks(player_);
    return fluid_player_get_status(player_) == FLUID_PLAYER_DONE ||
           (total > 0 && fluid_player_get_current_tick(player_) >= total);
  }

  void StopPlayer() {
    if (player_ == nullptr) return;
    fluid_player_stop(player_);
    delete_fluid_player(player_);
    player_ = nullptr;
  }

  std::vector<uint8_t> bytes_;
  std::unique_ptr<Synth> synth_;
  fluid_player_t* player_ = nullptr;
  size_t tail_ = 0;
  size_t quiet_ = 0;  // frames of the tail in a row below kQuietLevel
  bool ended_ = false;
  bool looping_ = false;
};

}  // namespace

std::unique_ptr<SoundStream> OpenMidi(std::vector<uint8_t> bytes, std::string& error) {
  if (!CheckMidiHeader(bytes, error)) return nullptr;
  std::unique_ptr<Synth> synth = SynthPool::Get().Take(error);
  if (synth == nullptr) return nullptr;
  auto stream = std::make_unique<MidiStream>(std::move(bytes), std::move(synth));
  if (!stream->Start()) {
    error = "MIDI file refused by the synthesizer";
    return nullptr;
  }
  return stream;
}

}  // namespace vrt::audio
