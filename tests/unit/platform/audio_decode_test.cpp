// The sound decoders against files written by the libraries' encoders (and
// wave files written byte by byte): the length in frames, the tone of each
// channel (a Goertzel filter at the tone against a neighbouring frequency),
// its amplitude, and the damaged files.
#include "platform/audio_decode.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <random>

#include "support/sound_writer.h"

namespace vrt {
namespace {
using Bytes = std::vector<uint8_t>;
using test::OneNoteMidi;
using test::Signal;

constexpr double kLeftTone = 440, kRightTone = 1000, kAmplitude = 0.5;

// The amplitude of the `frequency` component of one channel over `count`
// frames from `first` (Goertzel), as a fraction of full scale.
double ToneAmplitude(const PcmSound& s, int channel, double frequency, size_t first, size_t count) {
  const double w = 2 * M_PI * frequency / kMixRate;
  double s1 = 0, s2 = 0;
  for (size_t i = first; i < first + count; ++i) {
    const double x = s.samples[2 * i + size_t(channel)] / 32768.0;
    const double s0 = x + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
  return 2 * std::sqrt(std::max(power, 0.0)) / double(count);
}

// A channel carries `tone` at about kAmplitude, and hardly anything at a
// neighbouring frequency, in a window in the middle of the sound.
void ExpectTone(const PcmSound& s, int channel, double tone, double tolerance = 0.03) {
  ASSERT_GT(s.Frames(), size_t{8820});
  const size_t count = 4410, first = s.Frames() / 2 - count / 2;
  EXPECT_NEAR(ToneAmplitude(s, channel, tone, first, count), kAmplitude, tolerance)
      << "channel " << channel << " at " << tone << " Hz";
  EXPECT_LT(ToneAmplitude(s, channel, tone * 1.37, first, count), 0.02)
      << "channel " << channel << " off its tone";
}

void ExpectStereoTones(const PcmSound& s, double tolerance = 0.03) {
  ExpectTone(s, 0, kLeftTone, tolerance);
  ExpectTone(s, 1, kRightTone, tolerance);
}

size_t MixFrames(size_t frames, int rate) {
  return size_t(std::llround(double(frames) * kMixRate / rate));
}

PcmSound Decode(SoundFormat format, const Bytes& bytes) {
  PcmSound out;
  std::string error;
  EXPECT_TRUE(DecodeSound(format, bytes, out, error)) << error;
  return out;
}

// ---- Wave files ----

struct PcmCase {
  int bits, channels, rate;
};

class WavPcm : public testing::TestWithParam<PcmCase> {};

TEST_P(WavPcm, GivesTheTonesAtTheMixRate) {
  const PcmCase c = GetParam();
  const std::vector<double> tones =
      c.channels == 1 ? std::vector<double>{kLeftTone} : std::vector<double>{kLeftTone, kRightTone};
  const size_t frames = size_t(c.rate) / 2;
  PcmSound out;
  std::string error;
  WavProblem problem = WavProblem::Unreadable;
  ASSERT_TRUE(DecodeSound(SoundFormat::Wav,
                          test::WritePcmWav(test::Sines(c.rate, tones, kAmplitude, frames), c.bits),
                          out, error, &problem))
      << error;
  EXPECT_EQ(problem, WavProblem::None);
  EXPECT_NEAR(double(out.Frames()), double(MixFrames(frames, c.rate)), 2);
  if (c.channels == 1) {
    // One channel plays on both sides at its own level.
    ExpectTone(out, 0, kLeftTone);
    ExpectTone(out, 1, kLeftTone);
  } else {
    ExpectStereoTones(out);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, WavPcm,
                         testing::Values(PcmCase{8, 1, 22050}, PcmCase{8, 2, 44100},
                                         PcmCase{16, 2, 44100}, PcmCase{16, 1, 48000},
                                         PcmCase{24, 2, 48000}, PcmCase{24, 1, 44100},
                                         PcmCase{32, 2, 22050}),
                         [](const auto& info) {
                           return std::to_string(info.param.bits) + "bit" +
                                  std::to_string(info.param.channels) + "ch" +
                                  std::to_string(info.param.rate);
                         });

// 16-bit stereo at 44,100 Hz is the mixer's own format: the samples come
// out exactly as written.
TEST(WavDecode, MixFormatIsCopiedExactly) {
  const Bytes file = test::WritePcmWav(test::Sines(44100, {kLeftTone, kRightTone}, 0.9, 1000), 16);
  const PcmSound out = Decode(SoundFormat::Wav, file);
  ASSERT_EQ(out.samples.size(), 2000u);
  const size_t data = file.size() - 4000;
  for (size_t i = 0; i < 2000; ++i)
    ASSERT_EQ(out.samples[i], int16_t(file[data + 2 * i] | file[data + 2 * i + 1] << 8)) << i;
}

// Encodings other than PCM go through libsndfile.
TEST(WavDecode, OtherEncodingsThroughLibsndfile) {
  struct Case {
    const char* name;
    int format, rate, channels;
    double tolerance;
  } cases[] = {
      {"float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, 0.01},
      {"mu-law", SF_FORMAT_WAV | SF_FORMAT_ULAW, 22050, 2, 0.03},
      {"A-law", SF_FORMAT_WAV | SF_FORMAT_ALAW, 48000, 2, 0.03},
      {"IMA ADPCM", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 44100, 2, 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Signal in = test::Sines(c.rate, {kLeftTone, kRightTone}, kAmplitude, size_t(c.rate) / 2);
    const Bytes file = test::WriteWithSndfile(in, c.format);
    ASSERT_FALSE(file.empty());
    const PcmSound out = Decode(SoundFormat::Wav, file);
    EXPECT_NEAR(double(out.Frames()), double(MixFrames(in.Frames(), c.rate)), 1100);
    ExpectStereoTones(out, c.tolerance);
  }
}

// The chunks are found by searching the bytes, not by walking the chunk
// list: a chunk of odd length without its pad byte before "fmt " does not
// hide it, and the data then starts at an odd offset.
TEST(WavDecode, ChunksAreFoundByScanning) {
  const Signal in = test::Sines(44100, {kLeftTone, kRightTone}, kAmplitude, 22050);
  const std::string oddChunk("junk\x03\0\0\0abc", 11);
  const PcmSound out = Decode(SoundFormat::Wav, test::WritePcmWav(in, 16, oddChunk));
  EXPECT_EQ(out.Frames(), 22050u);
  ExpectStereoTones(out);
}

// Builds a wave file by hand: `format` is the format chunk's body.
Bytes WaveOf(const Bytes& format, const Bytes& dataChunk) {
  Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  const auto n = uint32_t(format.size());
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(n >> shift));
  out.insert(out.end(), format.begin(), format.end());
  out.insert(out.end(), dataChunk.begin(), dataChunk.end());
  return out;
}

// PCM, 2 channels, 44,100 Hz, 16 bits, padded to `size` bytes.
Bytes PcmFormat(size_t size = 16, uint16_t tag = 1, uint16_t channels = 2, uint16_t bits = 16) {
  Bytes f = {uint8_t(tag),
             uint8_t(tag >> 8),
             uint8_t(channels),
             0,
             0x44,
             0xAC,
             0,
             0,
             0x10,
             0xB1,
             0x02,
             0,
             4,
             0,
             uint8_t(bits),
             0};
  f.resize(size, 0);
  return f;
}

Bytes DataChunk(uint32_t statedLength, size_t presentBytes) {
  Bytes out = {'d',
               'a',
               't',
               'a',
               uint8_t(statedLength),
               uint8_t(statedLength >> 8),
               uint8_t(statedLength >> 16),
               uint8_t(statedLength >> 24)};
  for (size_t i = 0; i < presentBytes; ++i) out.push_back(uint8_t(i * 37));
  return out;
}

TEST(WavDecode, DamagedFiles) {
  Bytes randomBytes(4096);
  std::mt19937 rng(11);
  for (uint8_t& b : randomBytes) b = uint8_t(rng() % 251);
  const Bytes whole = WaveOf(PcmFormat(), DataChunk(400, 400));
  Bytes fakeDataInFormat = PcmFormat(200);
  std::memcpy(&fakeDataInFormat[160], "data\x04\0\0\0", 8);
  struct Case {
    const char* name;
    Bytes file;
    WavProblem problem;
    size_t frames;  // when it decodes
  } cases[] = {
      {"empty", {}, WavProblem::NoFormat, 0},
      {"random bytes", randomBytes, WavProblem::NoFormat, 0},
      {"only the fmt tag", Bytes(whole.begin(), whole.begin() + 16), WavProblem::NoFormat, 0},
      {"cut inside the format", Bytes(whole.begin(), whole.begin() + 30), WavProblem::NoFormat, 0},
      {"no data chunk", WaveOf(PcmFormat(), {}), WavProblem::NoData, 0},
      {"data tag without its length", WaveOf(PcmFormat(), {'d', 'a', 't', 'a', 8}),
       WavProblem::NoData, 0},
      {"data longer than the file", WaveOf(PcmFormat(), DataChunk(100000, 402)), WavProblem::None,
       100},
      {"empty data", WaveOf(PcmFormat(), DataChunk(0, 0)), WavProblem::None, 0},
      {"whole", whole, WavProblem::None, 100},
      // 144 bytes of a long format are kept; the search for "data" goes on
      // after the whole chunk.
      {"long format", WaveOf(fakeDataInFormat, DataChunk(40, 40)), WavProblem::None, 10},
      {"no channels", WaveOf(PcmFormat(16, 1, 0), DataChunk(40, 40)), WavProblem::Unreadable, 0},
      {"0-bit samples", WaveOf(PcmFormat(16, 1, 2, 0), DataChunk(40, 40)), WavProblem::Unreadable,
       0},
      {"short format", WaveOf(PcmFormat(8), DataChunk(40, 40)), WavProblem::Unreadable, 0},
      {"unknown encoding", WaveOf(PcmFormat(16, 0x7777), DataChunk(40, 40)), WavProblem::Unreadable,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PcmSound out;
    out.samples = {1, 2};  // replaced in every case
    std::string error;
    WavProblem problem = WavProblem::Unreadable;
    const bool ok = DecodeSound(SoundFormat::Wav, c.file, out, error, &problem);
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(ok, c.problem == WavProblem::None) << error;
    EXPECT_EQ(out.Frames(), c.frames);
    if (!ok) {
      EXPECT_FALSE(error.empty());
    }
  }
}

// ---- Ogg Vorbis and MP3 ----

struct CodecCase {
  const char* name;
  SoundFormat format;
  int rate;
  Bytes (*encode)(const Signal&);
  // Frames the decoded sound may differ from the encoded one by: Ogg ends
  // where the last page's granule position says, so only the rate
  // conversion rounds; MP3 relies on the LAME tag for the encoder's delay
  // and padding.
  double lengthTolerance;
};

Bytes Ogg(const Signal& s) {
  return test::EncodeOgg(s, 0.4f);
}
Bytes Mp3(const Signal& s) {
  return test::EncodeMp3(s);
}

const CodecCase kCodecCases[] = {
    {"Ogg44100", SoundFormat::Ogg, 44100, Ogg, 0},
    {"Ogg22050", SoundFormat::Ogg, 22050, Ogg, 2},
    {"Mp344100", SoundFormat::Mp3, 44100, Mp3, 0},
    {"Mp348000", SoundFormat::Mp3, 48000, Mp3, 2},
};

class Codec : public testing::TestWithParam<CodecCase> {
 protected:
  Signal Input(size_t seconds = 3) const {
    return test::Sines(GetParam().rate, {kLeftTone, kRightTone}, kAmplitude,
                       size_t(GetParam().rate) * seconds);
  }
  Bytes File(size_t seconds = 3) const { return GetParam().encode(Input(seconds)); }
};

TEST_P(Codec, WholeDecodeHasTheLengthAndTones) {
  const Signal in = Input();
  const PcmSound out = Decode(GetParam().format, File());
  EXPECT_NEAR(double(out.Frames()), double(MixFrames(in.Frames(), in.rate)),
              GetParam().lengthTolerance);
  ExpectStereoTones(out, 0.05);
}

// Reads a stream to its end in pieces of the given sizes, in turn.
std::vector<int16_t> ReadAll(SoundStream& stream, std::initializer_list<size_t> pieces) {
  std::vector<int16_t> all;
  std::vector<int16_t> buffer;
  for (size_t turn = 0;; ++turn) {
    const size_t want = pieces.begin()[turn % pieces.size()];
    buffer.assign(want * 2, 0);
    const size_t got = stream.Read(buffer.data(), want);
    EXPECT_LE(got, want);
    all.insert(all.end(), buffer.begin(), buffer.begin() + ptrdiff_t(got) * 2);
    if (got < want) break;
  }
  return all;
}

// A stream gives exactly the samples of the whole decode, whatever the
// piece sizes, and again after a rewind (at its end and in its middle): a
// loop joins without a seam or a shift.
TEST_P(Codec, StreamEqualsWholeDecodeThroughRewinds) {
  const Bytes file = File();
  const PcmSound whole = Decode(GetParam().format, file);
  std::string error;
  std::unique_ptr<SoundStream> stream = OpenSoundStream(GetParam().format, file, error);
  ASSERT_NE(stream, nullptr) << error;
  EXPECT_EQ(ReadAll(*stream, {1000, 333, 4096}), whole.samples);
  int16_t after[2];
  EXPECT_EQ(stream->Read(after, 1), 0u);
  ASSERT_TRUE(stream->Rewind());
  EXPECT_EQ(ReadAll(*stream, {4410}), whole.samples);
  std::vector<int16_t> part(2 * 10000);
  ASSERT_EQ(stream->Read(part.data(), 0), 0u);
  ASSERT_TRUE(stream->Rewind());
  ASSERT_EQ(stream->Read(part.data(), 10000), 10000u);
  ASSERT_TRUE(stream->Rewind());
  EXPECT_EQ(ReadAll(*stream, {777}), whole.samples);
}

// A file cut short gives what was there; a file cut inside its headers
// gives nothing, as do random bytes and empty input.
TEST_P(Codec, DamagedFiles) {
  // Long enough for many Ogg pages (about 4 KB each), so that the part
  // before the cut holds several.
  const Bytes file = File(10);
  const size_t full = Decode(GetParam().format, file).Frames();
  const Bytes cut(file.begin(), file.begin() + ptrdiff_t(file.size() * 6 / 10));
  const PcmSound part = Decode(GetParam().format, cut);
  EXPECT_GT(part.Frames(), full / 3);
  EXPECT_LT(part.Frames(), full * 9 / 10);
  ExpectStereoTones(part, 0.05);

  Bytes randomBytes(8192);
  std::mt19937 rng(5);
  for (uint8_t& b : randomBytes) b = uint8_t(rng());
  const Bytes headersOnly(file.begin(), file.begin() + 60);
  for (const Bytes& bad : {Bytes{}, randomBytes, headersOnly}) {
    SCOPED_TRACE(bad.size());
    PcmSound out;
    std::string error;
    EXPECT_FALSE(DecodeSound(GetParam().format, bad, out, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(out.Frames(), 0u);
  }
  std::string error;
  EXPECT_EQ(OpenSoundStream(GetParam().format, {}, error), nullptr);
  EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, Codec, testing::ValuesIn(kCodecCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A chained Ogg file changes its channels and rate from one link to the
// next: each link is converted as it is, the stream gives what the whole
// decode gives, across the change and through a rewind.
TEST(OggChain, LinksWithOtherFormatsFollowOneAnother) {
  Bytes file =
      test::EncodeOgg(test::Sines(44100, {kLeftTone, kRightTone}, kAmplitude, 44100), 0.4f, 1);
  const Bytes second =
      test::EncodeOgg(test::Sines(22050, {kRightTone}, kAmplitude, 22050), 0.4f, 2);
  file.insert(file.end(), second.begin(), second.end());
  const PcmSound whole = Decode(SoundFormat::Ogg, file);
  ASSERT_NEAR(double(whole.Frames()), 88200, 2);
  PcmSound first, last;
  first.samples.assign(whole.samples.begin(), whole.samples.begin() + 2 * 44100);
  last.samples.assign(whole.samples.begin() + 2 * 44100, whole.samples.end());
  ExpectStereoTones(first, 0.05);
  ExpectTone(last, 0, kRightTone, 0.05);
  ExpectTone(last, 1, kRightTone, 0.05);
  std::string error;
  std::unique_ptr<SoundStream> stream = OpenSoundStream(SoundFormat::Ogg, file, error);
  ASSERT_NE(stream, nullptr) << error;
  EXPECT_EQ(ReadAll(*stream, {3000}), whole.samples);
  ASSERT_TRUE(stream->Rewind());
  EXPECT_EQ(ReadAll(*stream, {1024}), whole.samples);
}

// A wave file opened as a stream plays its whole decode, and again after a
// rewind.
TEST(WavStream, PlaysTheDecodedSoundAndRewinds) {
  const Bytes file =
      test::WritePcmWav(test::Sines(22050, {kLeftTone, kRightTone}, kAmplitude, 5000), 16);
  const PcmSound whole = Decode(SoundFormat::Wav, file);
  std::string error;
  std::unique_ptr<SoundStream> stream = OpenSoundStream(SoundFormat::Wav, file, error);
  ASSERT_NE(stream, nullptr) << error;
  EXPECT_EQ(ReadAll(*stream, {999}), whole.samples);
  ASSERT_TRUE(stream->Rewind());
  EXPECT_EQ(ReadAll(*stream, {4096}), whole.samples);
  EXPECT_EQ(OpenSoundStream(SoundFormat::Wav, Bytes{'R', 'I', 'F', 'F'}, error), nullptr);
}

// ---- MIDI ----

// Frames of the stream and the peak level of its first second.
struct Rendered {
  size_t frames = 0;
  int firstSecondPeak = 0;
};

Rendered Render(SoundStream& stream) {
  Rendered r;
  const std::vector<int16_t> all = ReadAll(stream, {1024});
  r.frames = all.size() / 2;
  for (size_t i = 0; i < std::min(all.size(), size_t{2 * kMixRate}); ++i)
    r.firstSecondPeak = std::max(r.firstSecondPeak, std::abs(int(all[i])));
  return r;
}

TEST(MidiStream, PlaysTheNoteAndAgainAfterARewind) {
  std::string error;
  std::unique_ptr<SoundStream> stream = OpenSoundStream(SoundFormat::Midi, OneNoteMidi(), error);
  ASSERT_NE(stream, nullptr) << error;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    const Rendered r = Render(*stream);
    // One second of note, then its release (under a second).
    EXPECT_GE(r.frames, size_t{kMixRate});
    EXPECT_LE(r.frames, size_t{kMixRate} * 2);
    EXPECT_GT(r.firstSecondPeak, 1000);
    ASSERT_TRUE(stream->Rewind());
  }
}

TEST(MidiStream, ALoopEndsAtItsLastEventEachTime) {
  std::string error;
  std::unique_ptr<SoundStream> stream = OpenSoundStream(SoundFormat::Midi, OneNoteMidi(), error);
  ASSERT_NE(stream, nullptr) << error;
  stream->SetLooping(true);
  // The file's one second each time, without the release after it: the
  // repeat follows at once.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    const Rendered r = Render(*stream);
    EXPECT_NEAR(static_cast<double>(r.frames), double{kMixRate}, 512.0);
    EXPECT_GT(r.firstSecondPeak, 1000);
    ASSERT_TRUE(stream->Rewind());
  }
}

TEST(MidiStream, RefusedFiles) {
  Bytes noTracks = OneNoteMidi();
  noTracks[11] = 0;
  Bytes noTrackChunk = OneNoteMidi();
  noTrackChunk[14] = 'X';
  for (const Bytes& bad : {Bytes{}, Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0},
                           noTracks, noTrackChunk}) {
    std::string error;
    EXPECT_EQ(OpenSoundStream(SoundFormat::Midi, bad, error), nullptr);
    EXPECT_FALSE(error.empty());
  }
  PcmSound out;
  std::string error;
  EXPECT_FALSE(DecodeSound(SoundFormat::Midi, OneNoteMidi(), out, error));
}

}  // namespace
}  // namespace vrt
