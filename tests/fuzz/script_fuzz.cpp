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
#include <string>
#include <string_view>

#include "game_fuzz.h"

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vrt::fuzz::KeepArtifactsInStartFolder(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (NamesHarmfulCommand(input)) return 0;
  static const vrt::fuzz::GameFolder folder("vrt-fuzz");
  folder.Prepare({{"0.txt", input}});
  vrt::fuzz::RunGameIn(folder, kMaxVirtualMs);
  return 0;
}
