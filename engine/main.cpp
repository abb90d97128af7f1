// vrt: runs a game from its folder, in a window or headless.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/host.h"
#include "platform/platform.h"

namespace {

// Printed for bad arguments, which exit with 2, and for --help, which exits with 0.
void Usage() {
  std::fprintf(stderr,
               "usage: vrt [--headless] [--input FILE] [--shots DIR] [--state-on-exit FILE]\n"
               "           [--audio-out FILE.wav] [--max-ms N] [GAME_DIR]\n");
}

// Paths given on the command line are relative to where vrt was started;
// the engine later works inside the game folder.
std::string Absolute(const std::string& p) {
  // An unset option stays empty rather than becoming the current folder.
  if (p.empty()) return p;
  std::error_code ec;
  auto abs = std::filesystem::absolute(p, ec);
  // When the path cannot be made absolute it is kept as given.
  return ec ? p : abs.lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  vrt::PlatformOptions popt;
  vrt::RunOptions ropt;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument as the option's value; an option at the end of the line exits with
    // 2.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      out = argv[++i];
    };
    if (a == "--headless") headless = true;
    else if (a == "--input") value(popt.inputFile);
    else if (a == "--shots") value(popt.shotsDir);
    else if (a == "--state-on-exit") value(ropt.stateOnExit);
    else if (a == "--audio-out") value(popt.audioOut);
    else if (a == "--max-ms") {
      std::string n;
      value(n);
      char* end = nullptr;
      popt.maxMs = std::strtoll(n.c_str(), &end, 10);
      // The whole value must be a non-negative decimal number: an empty value, "10x" and "-5" are
      // all refused.
      if (n.empty() || *end != '\0' || popt.maxMs < 0) {
        Usage();
        return 2;
      }
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      Usage();
      return 2;
    } else if (ropt.gameDir.empty()) {
      ropt.gameDir = a;
    } else {
      Usage();
      return 2;
    }
  }
  popt.inputFile = Absolute(popt.inputFile);
  // Screenshots go to the folder vrt was started in unless --shots names one.
  popt.shotsDir = Absolute(popt.shotsDir.empty() ? "." : popt.shotsDir);
  popt.audioOut = Absolute(popt.audioOut);
  ropt.shotsDir = popt.shotsDir;
  ropt.gameDir = Absolute(ropt.gameDir);

  // A null platform means the chosen one could not start.
  auto platform = headless ? vrt::MakeHeadlessPlatform(popt) : vrt::MakeSdlPlatform(popt);
  if (!platform) {
    std::fprintf(stderr, "vrt: cannot open a window (try --headless)\n");
    return 1;
  }
  // The process's exit status is whatever RunProcess returns.
  return vrt::RunProcess(*platform, ropt);
}
