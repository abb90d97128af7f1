// Fuzz target: an Ogg Vorbis file decoded whole, then as a stream read to its
// end (it must give the same samples) and rewound (it must start them
// again).
//
// Built with -fsanitize=fuzzer as vrt_ogg_fuzz, and linked with
// replay_main.cpp as vrt_ogg_fuzz_replay, which runs a corpus through it.
#include "sound_stream_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vrt::fuzz::CheckStreamAgainstWhole(vrt::SoundFormat::Ogg, data, size);
  return 0;
}
