// Fuzz target: the input bytes are a save file ("save1.dat") that a fixed
// game loads at once. Whatever the file holds, the load must end in the
// error box (a broken save, a missing picture or sound it names), in a
// loaded game that goes on to its end, or in a stop of the platform. Any
// other exception, a crash or a sanitizer report is a fault of the engine.
//
// Built with -fsanitize=fuzzer as vrt_save_fuzz, and linked with
// replay_main.cpp as vrt_save_fuzz_replay, which runs a corpus through it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game_fuzz.h"

namespace {

constexpr long long kMaxVirtualMs = 1500;

// The game: arrays to fill, a call stack to return through, and lines a
// loaded save may point at.
constexpr std::string_view kScript =
    "*define\n"
    "dim ?1[10]\n"
    "dim ?2[3][3]\n"
    "game\n"
    "*start\n"
    "loadgame 1\n"
    "mov %1,1:mov %2,2:return\n"
    "wait 10:end\n"
    "end\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vrt::fuzz::KeepArtifactsInStartFolder(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vrt::fuzz::GameFolder folder("vrt-save-fuzz");
  folder.Prepare({{"0.txt", kScript},
                  {"save1.dat", std::string_view(reinterpret_cast<const char*>(data), size)}});
  vrt::fuzz::RunGameIn(folder, kMaxVirtualMs);
  return 0;
}
