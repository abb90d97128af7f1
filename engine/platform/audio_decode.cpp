// The converter to the mixer's format, the piece-wise stream every decoder
// builds on, and the entry points that choose the decoder.
#include "platform/audio_decode.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/audio_decode_parts.h"

namespace vrt {
namespace audio {

Resampler::~Resampler() {
  swr_free(&swr_);
}

// Counts above 8 are refused, matching the eight-entry channel tables and plane arrays that the
// decoders index by this count. For example, 44,100 Hz stereo passes, while 500 Hz mono fails with
// the rate message.
bool CheckSource(int channels, int rate, std::string& error) {
  if (channels < 1 || channels > 8) {
    error = "unsupported channel count " + std::to_string(channels);
    return false;
  }
  if (rate < kMinSourceRate || rate > kMaxSourceRate) {
    error = "unsupported sampling rate " + std::to_string(rate);
    return false;
  }
  return true;
}

bool Resampler::Open(AVSampleFormat format, const AVChannelLayout& layout, int rate,
                     std::string& error) {
  // Freeing first lets Open run again on a converter already in use, for a new Ogg link or MP3
  // format. After a failed CheckSource or swr_init, swr_ is null, so Matches and IsOpen report
  // false.
  swr_free(&swr_);
  if (!CheckSource(layout.nb_channels, rate, error)) return false;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  AVChannelLayout source{};  // the library takes the layouts as non-const
  av_channel_layout_copy(&source, &layout);
  const int made = swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_S16, kMixRate, &source, format,
                                       rate, 0, nullptr);
  av_channel_layout_uninit(&source);
  if (made < 0) {
    error = "cannot convert this sample format";
    return false;
  }
  if (layout.nb_channels == 1) {
    // One source channel into both sides, each at full level.
    const double both[2] = {1.0, 1.0};
    // The matrix has to be set before swr_init, which builds the channel mix from it.
    swr_set_matrix(swr_, both, 1);
  }
  if (swr_init(swr_) < 0) {
    swr_free(&swr_);
    error = "cannot convert " + std::to_string(layout.nb_channels) + " channels";
    return false;
  }
  // These are recorded only after success, so Matches compares later pieces against a converter
  // that really opened.
  format_ = format;
  channels_ = layout.nb_channels;
  rate_ = rate;
  return true;
}

void Resampler::Convert(const uint8_t* const* planes, int frames, std::vector<int16_t>& out) {
  // This is an upper bound on output frames for this input plus what the converter already holds.
  // When it is not positive, the input is still pushed in so the filter history stays continuous.
  const int room = swr_get_out_samples(swr_, frames);
  if (room <= 0) {
    if (frames > 0) swr_convert(swr_, nullptr, 0, const_cast<const uint8_t**>(planes), frames);
    return;
  }
  const size_t start = out.size();
  // Two samples per frame of room are reserved, then trimmed to the frames swr_convert wrote; a
  // negative result trims back to start.
  out.resize(start + size_t(room) * 2);
  uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + start);
  const int made = swr_convert(swr_, &dst, room, const_cast<const uint8_t**>(planes), frames);
  out.resize(start + size_t(std::max(made, 0)) * 2);
}

void Resampler::Flush(std::vector<int16_t>& out) {
  if (swr_ == nullptr) return;
  for (;;) {
    // The extra 256 frames let a call return fewer frames than room once everything held is out. A
    // full result means more may remain, so the loop drains again.
    const int room = std::max(swr_get_out_samples(swr_, 0), 0) + 256;
    const size_t start = out.size();
    out.resize(start + size_t(room) * 2);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + start);
    const int made = swr_convert(swr_, &dst, room, nullptr, 0);
    out.resize(start + size_t(std::max(made, 0)) * 2);
    if (made < room) return;
  }
}

// swr_close and swr_init keep the options and matrix from Open but drop buffered samples and
// filter history.
bool Resampler::Restart() {
  if (swr_ == nullptr) return true;
  swr_close(swr_);
  return swr_init(swr_) >= 0;
}

size_t PieceStream::Read(int16_t* out, size_t frames) {
  size_t done = 0;
  while (done < frames) {
    // pendingPos_ counts samples, two per frame. After Fill returns false, what it appended is
    // still copied out, and the next empty check breaks.
    if (pendingPos_ == pending_.size()) {
      pending_.clear();
      pendingPos_ = 0;
      if (ended_) break;
      if (!Fill(pending_)) ended_ = true;
      continue;
    }
    const size_t take = std::min((pending_.size() - pendingPos_) / 2, frames - done);
    std::memcpy(out + done * 2, pending_.data() + pendingPos_, take * 2 * sizeof(int16_t));
    pendingPos_ += take * 2;
    done += take;
  }
  return done;
}

bool PieceStream::Rewind() {
  // Samples left from the previous pass are dropped so none play before the new first frame.
  pending_.clear();
  pendingPos_ = 0;
  ended_ = false;
  return RewindSource();
}

bool DecodeWhole(PieceStream& stream, PcmSound& out, std::string& error) {
  out.samples.clear();
  // The length limit is checked after each piece Fill reports as not the last.
  while (stream.Fill(out.samples)) {
    if (out.Frames() > kMaxWholeFrames) {
      out.samples.clear();
      error = "longer than 30 minutes";
      return false;
    }
  }
  if (out.samples.empty()) {
    error = "no audio";
    return false;
  }
  return true;
}

}  // namespace audio

bool DecodeSound(SoundFormat format, std::span<const uint8_t> bytes, PcmSound& out,
                 std::string& error, WavProblem* wavProblem) {
  out.samples.clear();
  // This stays None for every format except wave, and it is written to *wavProblem whether or not
  // decoding worked.
  WavProblem problem = WavProblem::None;
  bool ok = false;
  if (format == SoundFormat::Wav) {
    ok = audio::DecodeWav(bytes, out, error, problem);
  } else if (format == SoundFormat::Midi) {
    error = "MIDI files are only played as streams";
  } else {
    std::unique_ptr<audio::PieceStream> stream = format == SoundFormat::Ogg
                                                     ? audio::OpenOgg({}, bytes, error)
                                                     : audio::OpenMp3({}, bytes, error);
    ok = stream != nullptr && audio::DecodeWhole(*stream, out, error);
  }
  if (wavProblem != nullptr) *wavProblem = problem;
  if (!ok) out.samples.clear();
  return ok;
}

std::unique_ptr<SoundStream> OpenSoundStream(SoundFormat format, std::vector<uint8_t> bytes,
                                             std::string& error) {
  switch (format) {
    case SoundFormat::Ogg: {
      // Moving a vector keeps its heap buffer, so the view still points at the bytes the stream
      // now owns.
      const std::span<const uint8_t> view(bytes);
      return audio::OpenOgg(std::move(bytes), view, error);
    }
    case SoundFormat::Mp3: {
      const std::span<const uint8_t> view(bytes);
      return audio::OpenMp3(std::move(bytes), view, error);
    }
    case SoundFormat::Midi:
      return audio::OpenMidi(std::move(bytes), error);
    case SoundFormat::Wav:
      return audio::OpenWavStream(bytes, error);
  }
  // This is reached only with a value outside the four enumerators.
  error = "unknown sound format";
  return nullptr;
}

}  // namespace vrt
