// The engine's layers. Only engine/platform/ may include system and library
// headers or read the system clocks, and engine code never calls the C
// library's process, file, random and time functions directly. engine/core/
// is the floor: it includes no subsystem. engine/host/ is the roof: nothing
// but main.cpp includes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace {
namespace fs = std::filesystem;

// Calls `check(relative path, line number, code)` for every line of every
// engine source outside engine/platform/ and main.cpp (comments cut off).
int ForEachEngineLine(const std::function<void(const std::string&, int, const std::string&)>& check) {
  const fs::path engine = fs::path(VRT_SOURCE_DIR) / "engine";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(engine)) {
    if (!entry.is_regular_file()) continue;
    const fs::path& p = entry.path();
    if (p.extension() != ".cpp" && p.extension() != ".h") continue;
    std::string rel = fs::relative(p, engine).string();
    if (rel.rfind("platform/", 0) == 0 || rel == "main.cpp") continue;
    ++files;
    std::ifstream in(p);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) check(rel, n, line.substr(0, line.find("//")));
  }
  return files;
}

TEST(Boundary, OnlyThePlatformTalksToTheSystem) {
  const std::regex forbiddenInclude(
      R"(#\s*include\s*[<"](SDL|imgui|ft2build|freetype|fontconfig|harfbuzz|hb[-.]|libav|libsw|unistd|dlfcn|spawn|fcntl|sys/|iconv|pthread|poll|signal|png|vorbis|mpg123|sndfile|fluidsynth)[^>"]*[>"])");
  const std::regex forbiddenCall(
      R"((std::chrono::(steady|system|high_resolution)_clock|[^\w.>](exit|fopen|rand|srand|time|system|sleep|usleep|localtime|gmtime)\s*\())");
  int files = ForEachEngineLine([&](const std::string& rel, int n, const std::string& code) {
    EXPECT_FALSE(std::regex_search(code, forbiddenInclude)) << rel << ":" << n << ": " << code;
    EXPECT_FALSE(std::regex_search(code, forbiddenCall)) << rel << ":" << n << ": " << code;
  });
  EXPECT_GT(files, 10);  // the scan found the engine's sources
}

TEST(Boundary, CoreIsTheFloorAndHostTheRoof) {
  const std::regex engineInclude(R"re(#\s*include\s*"(\w+)/)re");
  int files = ForEachEngineLine([&](const std::string& rel, int n, const std::string& code) {
    std::smatch m;
    if (!std::regex_search(code, m, engineInclude)) return;
    const std::string folder = m[1];
    const std::string own = rel.substr(0, rel.find('/'));
    if (own == "core") {
      EXPECT_TRUE(folder == "core" || folder == "platform")
          << rel << ":" << n << ": the floor includes " << folder << "/";
    }
    if (folder == "host") {
      EXPECT_EQ(own, "host") << rel << ":" << n << ": only the roof includes host/";
    }
  });
  EXPECT_GT(files, 10);
}

// The one process-wide pointer to the running engine is for the exported
// functions (which plug-ins call without an engine) and the host that sets
// it; everything else is handed its Engine&.
TEST(Boundary, OnlyTheExportsReachTheRunningEngine) {
  const std::regex runningEngine(R"(#\s*include\s*"extension/running_engine\.h")");
  int includes = 0;
  ForEachEngineLine([&](const std::string& rel, int n, const std::string& code) {
    if (!std::regex_search(code, runningEngine)) return;
    ++includes;
    EXPECT_TRUE(rel == "host/startup.cpp" || rel == "extension/exports.cpp" ||
                rel == "extension/running_engine.cpp")
        << rel << ":" << n << ": only the exports and the host use the running engine";
  });
  EXPECT_GE(includes, 2);
}

}  // namespace
