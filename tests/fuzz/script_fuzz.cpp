// Fuzz target: the input bytes are a game's whole script (0.txt), run
// in-process on the headless platform until the run ends. A script is a
// program anyone can write, so every run must end in the error box
// (ScriptError), the end of the game (EngineExit) or a stop of the platform
// (PlatformStop: the time limit, the first wait for the player, which finds
// no scripted input). Any other exception, a crash or a sanitizer report is
// a fault of the engine.
//
// Built with -fsanitize=fuzzer as vrt_script_fuzz, and linked with
// replay_main.cpp as vrt_fuzz_replay, which runs a corpus through it.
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

// The headless clock is virtual: the definition section runs first, then
// the window's first showing sleeps 500 ms and the game sleeps 5 ms before
// *start. The limit leaves the game about 100 ms, about 400,000 statements
// (the clock moves 1 ms per 4,096 statements of a script that never waits).
// A script that loops for ever costs the whole budget; most inputs end at
// their first error long before.
constexpr long long kMaxVirtualMs = 600;

// Commands that start programs (winexec, shell) or create, truncate or
// delete a file the script names (filecreate, fileremove, csvopen), and the
// name may be absolute or climb out of the game folder with "..". Running
// them on the machine that fuzzes could do real harm, so an input that holds
// any of these names anywhere, in any letter case, is not run at all. That
// is safe because a command is dispatched only by its name as it stands in
// the text: the interpreter lower-cases a run of letters, digits and '_'
// ("_WinExec" and a defsub wrapper still spell the name), the script loader
// joins no letters (it only drops the CR of CR LF and cuts at 0x1A), and no
// command runs a string as a statement. csvopen is excluded whatever its
// mode: the mode is an expression that may be built from any string
// (even one read from a file), and a mode that is not r, rc, w or wc keeps
// the previous one, which starts as writing. A command added later that
// writes a file a script names belongs in this list too. The debug log is
// harmless: it always goes to debuglog.txt in the game folder.
constexpr std::string_view kHarmfulCommands[] = {"winexec", "shell", "filecreate", "fileremove",
                                                 "csvopen"};

bool NamesHarmfulCommand(std::string_view input) {
  std::string lower(input);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (std::string_view name : kHarmfulCommands)
    if (lower.find(name) != std::string::npos) return true;
  return false;
}

// One temporary game folder for the whole process, emptied before every run
// (the debug log appends to its file) and removed at exit.
class GameFolder {
 public:
  GameFolder() {
    std::string templ = (fs::temp_directory_path() / "vrt-fuzz-XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    path_ = templ;
  }
  ~GameFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  // Leaves the script as the folder's only file.
  void Prepare(std::string_view script) const {
    for (const auto& entry : fs::directory_iterator(path_)) fs::remove_all(entry.path());
    std::ofstream(path_ / "0.txt", std::ios::binary)
        .write(script.data(), static_cast<std::streamsize>(script.size()));
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Runs the game in the current working folder, as the tests' RunGame does:
// no scripted input, the time limit above; the three ways a run ends are
// caught, everything else escapes to the fuzzer.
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

// libFuzzer writes a crashing or hanging input to "./" unless told where,
// which during a run is the game folder, emptied by the next run or removed
// at exit: without an -artifact_prefix the folder the fuzzer was started in
// is named explicitly. (The replay program does not call this.)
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
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (NamesHarmfulCommand(input)) return 0;
  static const GameFolder folder;
  folder.Prepare(input);
  // The fuzzer writes its findings relative to the working folder: enter the
  // game folder only for the run.
  const fs::path previous = fs::current_path();
  fs::current_path(folder.path());
  RunGameHere();
  fs::current_path(previous);
  return 0;
}
