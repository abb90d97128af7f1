// Fuzz target: a wave file decoded whole (the chunk search, the PCM
// conversion and libsndfile for the other encodings). A decode that fails
// leaves no samples and names its problem; one that succeeds has none.
//
// Built with -fsanitize=fuzzer as vrt_wav_fuzz, and linked with
// replay_main.cpp as vrt_wav_fuzz_replay, which runs a corpus through it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/audio_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vrt::PcmSound out;
  std::string error;
  vrt::WavProblem problem = vrt::WavProblem::None;
  const bool ok = vrt::DecodeSound(vrt::SoundFormat::Wav, {data, size}, out, error, &problem);
  if (ok != (problem == vrt::WavProblem::None)) std::abort();
  if (!ok && (!out.samples.empty() || error.empty())) std::abort();
  if (out.samples.size() % 2 != 0) std::abort();
  return 0;
}
