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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "host/host.h"
#include "platform/platform.h"

namespace {
namespace fs = std::filesystem;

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

class GameFolder {
 public:
  GameFolder() {
    std::string templ = (fs::temp_directory_path() / "vrt-save-fuzz-XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    path_ = templ;
  }
  ~GameFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  void Prepare(std::string_view save) const {
    for (const auto& entry : fs::directory_iterator(path_)) fs::remove_all(entry.path());
    std::ofstream(path_ / "0.txt", std::ios::binary)
        .write(kScript.data(), static_cast<std::streamsize>(kScript.size()));
    std::ofstream(path_ / "save1.dat", std::ios::binary)
        .write(save.data(), static_cast<std::streamsize>(save.size()));
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void RunGameHere() {
  vrt::PlatformOptions options;
  options.maxMs = kMaxVirtualMs;
  std::unique_ptr<vrt::Platform> platform = vrt::MakeHeadlessPlatform(options);
  vrt::Engine engine(*platform);
  try {
    vrt::CreateMainWindow(engine);
    vrt::RunEngine(engine);
  } catch (const vrt::ScriptError&) {
  } catch (const vrt::EngineExit&) {
  } catch (const vrt::PlatformStop&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args;
  static std::string prefix = "-artifact_prefix=" + fs::current_path().string() + "/";
  for (int i = 1; i < *argc; ++i)
    if (std::string_view((*argv)[i]).starts_with("-artifact_prefix=")) return 0;
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + 1, prefix.data());
  args.push_back(nullptr);
  *argc += 1;
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const GameFolder folder;
  folder.Prepare(std::string_view(reinterpret_cast<const char*>(data), size));
  const fs::path previous = fs::current_path();
  fs::current_path(folder.path());
  RunGameHere();
  fs::current_path(previous);
  return 0;
}
