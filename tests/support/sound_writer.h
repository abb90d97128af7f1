// Sound files for tests and benchmarks that read them back through the
// engine's decoders: wave files written here byte by byte, the other
// encodings by the libraries' own encoders (libsndfile, libvorbisenc).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrt::test {

// Interleaved float samples in -1..1.
struct Signal {
  int rate = 44100;
  int channels = 2;
  std::vector<float> samples;
  size_t Frames() const { return samples.size() / size_t(channels); }
};

// One sine per channel (frequency in Hz, amplitude 0..1), `frames` long.
Signal Sines(int rate, const std::vector<double>& frequencies, double amplitude, size_t frames);

// A RIFF wave file of integer PCM (8-bit unsigned, 16, 24 or 32-bit signed)
// with the chunks "fmt " (16 bytes) and "data"; `extra` is written between
// the RIFF header and "fmt " (another chunk, say).
std::vector<uint8_t> WritePcmWav(const Signal& s, int bits, const std::string& extra = {});

// A file written by libsndfile in `format` (SF_FORMAT_* major | subtype).
// Empty when libsndfile refuses.
std::vector<uint8_t> WriteWithSndfile(const Signal& s, int format);

// An Ogg Vorbis file at VBR quality `quality` (-0.1..1). Files with
// different serial numbers can be chained (joined one after the other).
std::vector<uint8_t> EncodeOgg(const Signal& s, float quality, int serial = 1);

// An MP3 file (libsndfile's MPEG layer III writer through LAME).
std::vector<uint8_t> EncodeMp3(const Signal& s);

// A format-0 MIDI file, 96 ticks a quarter note at the default 120 beats a
// minute: middle C on a piano for 192 ticks (one second), then the end.
std::vector<uint8_t> OneNoteMidi();

}  // namespace vrt::test
