// Fuzz target: the Ogg decoder library (oggdec) on a file of any bytes. A
// file it opens gives a whole number of 16-bit frames of its channel count,
// and decoding copies exactly that many bytes.
//
// Built with -fsanitize=fuzzer as vrt_oggdec_fuzz, and linked with
// replay_main.cpp as vrt_oggdec_fuzz_replay, which runs a corpus through it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
int OggOpen(const char* path, short* channels, int* rate, int* length);
int OggDecode(void* buffer, int bytes);
int OggClose(void);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/vrt_oggdec_fuzz_" + std::to_string(getpid()) + ".ogg";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  short channels = 0;
  int rate = 0, length = 0;
  if (OggOpen(path.c_str(), &channels, &rate, &length) != 0) {
    if (channels < 1 || channels > 8 || rate < 1 || length < 0 || length % (2 * channels) != 0)
      std::abort();
    std::vector<uint8_t> pcm(static_cast<size_t>(length) + 16);
    if (OggDecode(pcm.data(), length) != length) std::abort();
  }
  OggClose();
  std::remove(path.c_str());
  return 0;
}
