/*
 * Builds sound files in memory for tests. It makes an interleaved sine signal, writes RIFF wave
 * files header field by header field, runs libsndfile's writer through in-memory virtual I/O
 * callbacks, drives libvorbisenc and libogg directly for Ogg Vorbis, and returns a fixed one-note
 * MIDI byte list. The five callbacks share one MemoryFile whose pos moves with every read, write
 * and seek, and writes past the end grow the buffer. Each function returns the finished file's
 * bytes, and WriteWithSndfile returns an empty vector when sf_open_virtual fails.
 */
#include "support/sound_writer.h"

#include <sndfile.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vrt::test {
namespace {

// Appends the low `bytes` bytes of v, least significant first: v = 0x1234 with bytes = 2 gives 34
// 12.
void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Copies exactly four characters and never writes the terminating NUL.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

// A growing file in memory for libsndfile's writer.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  sf_count_t pos = 0;
};
sf_count_t Length(void* u) {
  return sf_count_t(static_cast<MemoryFile*>(u)->bytes.size());
}
sf_count_t Seek(sf_count_t offset, int whence, void* u) {
  auto* f = static_cast<MemoryFile*>(u);
  // SEEK_END and any other whence value take the current length as their base.
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : Length(u);
  // A target before the start is refused with -1 and pos is left as it was. A target past the end
  // is allowed, and a later Write fills the gap.
  if (base + offset < 0) return -1;
  return f->pos = base + offset;
}
sf_count_t Read(void* to, sf_count_t count, void* u) {
  auto* f = static_cast<MemoryFile*>(u);
  // Limits the copy to the bytes left after pos, giving 0 when pos is at or beyond the end.
  const sf_count_t n = std::clamp<sf_count_t>(Length(u) - f->pos, 0, count);
  if (n > 0) std::memcpy(to, f->bytes.data() + f->pos, size_t(n));
  f->pos += n;
  return n;
}
sf_count_t Write(const void* from, sf_count_t count, void* u) {
  auto* f = static_cast<MemoryFile*>(u);
  // resize zero-fills any gap left by an earlier seek past the end before the copy lands at pos.
  if (size_t(f->pos + count) > f->bytes.size()) f->bytes.resize(size_t(f->pos + count));
  std::memcpy(f->bytes.data() + f->pos, from, size_t(count));
  f->pos += count;
  return count;
}
sf_count_t Tell(void* u) {
  return static_cast<MemoryFile*>(u)->pos;
}

}  // namespace

// Each channel takes one frequency, so channels equals frequencies.size(). Sample i of channel c
// is amplitude * sin(2π f i / rate): at rate 8000, f 1000 and i 2 this is sin(π/2) = amplitude.
Signal Sines(int rate, const std::vector<double>& frequencies, double amplitude, size_t frames) {
  Signal s;
  s.rate = rate;
  s.channels = int(frequencies.size());
  s.samples.resize(frames * frequencies.size());
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < frequencies.size(); ++c)
      s.samples[i * frequencies.size() + c] =
          float(amplitude * std::sin(2 * M_PI * frequencies[c] * double(i) / rate));
  return s;
}

std::vector<uint8_t> WritePcmWav(const Signal& s, int bits, const std::string& extra) {
  const int bytesPerSample = bits / 8;
  const uint32_t dataBytes = uint32_t(s.samples.size()) * uint32_t(bytesPerSample);
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // The RIFF size counts everything after its own field: "WAVE" (4), extra, the fmt chunk's 8-byte
  // header and 16-byte body (24), the data chunk header (8) and the samples.
  PutLe(out, uint32_t(4 + extra.size() + 24 + 8 + dataBytes), 4);
  PutTag(out, "WAVE");
  out.insert(out.end(), extra.begin(), extra.end());
  PutTag(out, "fmt ");
  PutLe(out, 16, 4);
  // Format tag 1 marks integer PCM.
  PutLe(out, 1, 2);
  PutLe(out, uint32_t(s.channels), 2);
  PutLe(out, uint32_t(s.rate), 4);
  // The byte rate is rate * channels * bytes per sample. The next field, block align, is one
  // frame's bytes.
  PutLe(out, uint32_t(s.rate * s.channels * bytesPerSample), 4);
  PutLe(out, uint32_t(s.channels * bytesPerSample), 2);
  PutLe(out, uint32_t(bits), 2);
  PutTag(out, "data");
  PutLe(out, dataBytes, 4);
  for (float x : s.samples) {
    // Full scale is 2^(bits-1) - 1, for example 32767 at 16 bits. The clamp keeps samples outside
    // -1..1 at ±full.
    const double full = std::ldexp(1.0, bits - 1) - 1;
    const auto v = int64_t(std::lround(std::clamp(x, -1.0f, 1.0f) * full));
    // 8-bit wave samples are unsigned, so they are offset by 128 (-1.0 gives -127 + 128 = 1).
    // Wider samples keep the low bytes of the two's complement value.
    PutLe(out, uint32_t(bits == 8 ? v + 128 : v), bytesPerSample);
  }
  return out;
}

std::vector<uint8_t> WriteWithSndfile(const Signal& s, int format) {
  // libsndfile hands &file back to these callbacks as their user pointer.
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  MemoryFile file;
  SF_INFO info{};
  info.samplerate = s.rate;
  info.channels = s.channels;
  info.format = format;
  SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
  if (sound == nullptr) return {};
  sf_writef_float(sound, s.samples.data(), sf_count_t(s.Frames()));
  // sf_close must run before the bytes are taken, because closing is when libsndfile finishes the
  // file's header.
  sf_close(sound);
  return file.bytes;
}

std::vector<uint8_t> EncodeMp3(const Signal& s) {
  return WriteWithSndfile(s, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
}

std::vector<uint8_t> EncodeOgg(const Signal& s, float quality, int serial) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, s.channels, s.rate, quality);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  std::vector<uint8_t> out;
  ogg_page page;
  auto putPage = [&] {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, comments, codebooks;
  // The three header packets are flushed onto their own pages, so the audio packets start on a
  // fresh page.
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  while (ogg_stream_flush(&os, &page) != 0) putPage();
  const size_t frames = s.Frames();
  const size_t piece = 1024;
  // Frames are fed 1024 at a time. Once first reaches frames, count is 0 and
  // vorbis_analysis_wrote(0) marks the end of the stream. The blocks that follow are still
  // drained, and then the loop breaks. An empty signal ends on the first pass.
  for (size_t first = 0;; first += piece) {
    const size_t count = first < frames ? std::min(piece, frames - first) : 0;
    if (count == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      // Deinterleaves the piece into libvorbis's per-channel buffers.
      float** buffer = vorbis_analysis_buffer(&vd, int(count));
      for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < s.channels; ++c)
          buffer[c][i] = s.samples[(first + i) * size_t(s.channels) + size_t(c)];
      vorbis_analysis_wrote(&vd, int(count));
    }
    // Draining after every write keeps pages flowing. ogg_stream_pageout only emits full pages, so
    // the final flush after the loop catches the rest.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) putPage();
      }
    }
    if (count == 0) break;
  }
  while (ogg_stream_flush(&os, &page) != 0) putPage();
  // Releases the encoder state in the reverse order of its setup.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// The delta before the note-off is a variable-length quantity: 81 40 is (0x01 << 7) | 0x40 = 192
// ticks.
std::vector<uint8_t> OneNoteMidi() {
  return {'M',  'T',  'h',  'd', 0,  0, 0, 6,  0, 0, 0, 1, 0, 96,  // header
          'M',  'T',  'r',  'k', 0,  0, 0, 13,                     // track
          0x00, 0xC0, 0x00,                                        // program 0
          0x00, 0x90, 60,   100,                                   // note on
          0x81, 0x40, 0x80, 60,  64,                               // 192 ticks later off
          0x00, 0xFF, 0x2F, 0x00};                                 // end of track
}

}  // namespace vrt::test
