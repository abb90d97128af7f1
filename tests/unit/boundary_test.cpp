// The platform boundary: only engine/platform/ may include system and
// library headers or read the system clocks, and engine code never calls
// the C library's process, file, random and time functions directly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {
namespace fs = std::filesystem;

TEST(Boundary, OnlyThePlatformTalksToTheSystem) {
  const fs::path engine = fs::path(VRT_SOURCE_DIR) / "engine";
  const std::regex forbiddenInclude(
      R"(#\s*include\s*[<"](SDL|imgui|ft2build|freetype|fontconfig|libav|libsw|unistd|dlfcn|spawn|fcntl|sys/|iconv|pthread|poll|signal|png)[^>"]*[>"])");
  const std::regex forbiddenCall(
      R"((std::chrono::(steady|system|high_resolution)_clock|[^\w.>](exit|fopen|rand|srand|time|system|sleep|usleep)\s*\())");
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
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      std::string code = line.substr(0, line.find("//"));
      EXPECT_FALSE(std::regex_search(code, forbiddenInclude)) << rel << ":" << n << ": " << line;
      EXPECT_FALSE(std::regex_search(code, forbiddenCall)) << rel << ":" << n << ": " << line;
    }
  }
  EXPECT_GT(files, 10);  // the scan found the engine's sources
}

}  // namespace
