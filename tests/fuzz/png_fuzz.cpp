// Fuzz target: the PNG library (dadoz.so, built from libs/png) through its
// two exports, as the engine calls them. The first input byte chooses the
// alpha flag (bit 0) and the cell count (1 + the next two bits); the rest is
// written to a temporary file and read from there. The surface handed to
// PngLoad is exactly the size PngGetInfo reported, so that any write past it
// is caught by the sanitizer.
//
// Built with -fsanitize=fuzzer as vrt_png_fuzz, and linked with
// replay_main.cpp as vrt_png_fuzz_replay, which runs a corpus through it.
// VRT_DADOZ names the library to load.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/library_cache.h"
#include "graphics/png_library.h"

namespace {
namespace fs = std::filesystem;

struct Library {
  vrt::LibraryCache cache;
  vrt::PngGetInfoFn getInfo = nullptr;
  vrt::PngLoadFn load = nullptr;
  Library() {
    getInfo = reinterpret_cast<vrt::PngGetInfoFn>(cache.GetProc(VRT_DADOZ, "PngGetInfo"));
    load = reinterpret_cast<vrt::PngLoadFn>(cache.GetProc(VRT_DADOZ, "PngLoad"));
    if (getInfo == nullptr || load == nullptr) std::abort();
  }
};

// One temporary file for the whole process, removed at exit.
class InputFile {
 public:
  InputFile()
      : path_((fs::temp_directory_path() / ("vrt-png-fuzz-" + std::to_string(::getpid()) + ".png"))
                  .string()) {}
  ~InputFile() {
    std::error_code ec;
    fs::remove(path_, ec);
  }
  const std::string& Write(const uint8_t* data, size_t size) const {
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path_;
  }

 private:
  std::string path_;
};

// Surfaces above this are only a larger allocation of the same code.
constexpr int64_t kMaxFuzzSurfaceBytes = 16 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const Library library;
  static const InputFile file;
  const int alpha = data[0] & 1;
  const int cells = 1 + ((data[0] >> 1) & 3);
  const std::string& path = file.Write(data + 1, size - 1);
  int width = 0, height = 0;
  if (library.getInfo(&width, &height, path.c_str(), 0, alpha, cells) == 0) {
    if (width != 0 || height != 0) std::abort();
    return 0;
  }
  const int64_t stride = (int64_t{24} * width + 31) / 32 * 4;
  if (width <= 0 || height <= 0 || stride * height > kMaxFuzzSurfaceBytes) {
    library.load(nullptr);
    return 0;
  }
  std::vector<unsigned char> surface(static_cast<size_t>(stride * height));
  if (library.load(surface.data()) != 1) std::abort();
  return 0;
}
