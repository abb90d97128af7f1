// What the fuzz targets that run whole games share: a temporary game folder
// filled afresh for every input, a headless run of the engine in it that
// accepts the three ways a run may end, and the folder libFuzzer writes its
// findings to.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "host/host.h"
#include "platform/platform.h"

namespace vrt::fuzz {

// One temporary game folder for the whole process, emptied before every run
// and removed at exit.
class GameFolder {
 public:
  explicit GameFolder(const char* name) {
    std::string templ = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
    if (!mkdtemp(templ.data())) std::abort();
    path_ = templ;
  }
  ~GameFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  // Leaves the given files as the folder's only ones.
  void Prepare(const std::vector<std::pair<std::string, std::string_view>>& files) const {
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      std::filesystem::remove_all(entry.path());
    for (const auto& [name, bytes] : files)
      std::ofstream(path_ / name, std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs the game in the folder on the headless platform, as the tests'
// RunGame does: no scripted input and the given limit of the virtual
// clock. The three ways a run ends are caught; anything else escapes to
// the fuzzer. The working folder is the game's only for the run, since the
// fuzzer writes its findings relative to it.
inline void RunGameIn(const GameFolder& folder, long long maxVirtualMs) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  {
    PlatformOptions options;
    options.maxMs = maxVirtualMs;
    std::unique_ptr<Platform> platform = MakeHeadlessPlatform(options);
    Engine engine(*platform);
    try {
      CreateMainWindow(engine);
      RunEngine(engine);
    } catch (const ScriptError&) {
    } catch (const EngineExit&) {
    } catch (const PlatformStop&) {
    }
  }
  std::filesystem::current_path(previous);
}

// libFuzzer writes a crashing or hanging input to "./" unless told where,
// which during a run is the game folder, emptied by the next run or removed
// at exit: without an -artifact_prefix the folder the fuzzer was started in
// is named explicitly. For LLVMFuzzerInitialize (the replay program does
// not call it).
inline void KeepArtifactsInStartFolder(int* argc, char*** argv) {
  static std::vector<char*> args;
  static std::string prefix = "-artifact_prefix=" + std::filesystem::current_path().string() + "/";
  for (int i = 1; i < *argc; ++i)
    if (std::string_view((*argv)[i]).starts_with("-artifact_prefix=")) return;
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + 1, prefix.data());
  args.push_back(nullptr);
  *argc += 1;
  *argv = args.data();
}

}  // namespace vrt::fuzz
