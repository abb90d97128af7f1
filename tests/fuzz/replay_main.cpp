// Replays fuzz inputs through the fuzz target without libFuzzer, so that
// every build (also the sanitizer build) runs the committed corpus:
//
//   vrt_fuzz_replay FOLDER_OR_FILE...
//
// A folder stands for every regular file in it (not its subfolders), run in
// name order. A crash or a sanitizer report ends the program as it would end
// the fuzzer; an argument that names nothing, or a run that finds no input,
// fails, so that a moved corpus cannot pass unnoticed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
namespace fs = std::filesystem;

// The files an argument stands for; false when it names neither a folder
// nor a regular file.
bool CollectInputs(const fs::path& arg, std::vector<fs::path>& inputs) {
  std::error_code ec;
  if (fs::is_directory(arg, ec)) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(arg, ec))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    inputs.insert(inputs.end(), files.begin(), files.end());
    return !ec;
  }
  if (fs::is_regular_file(arg, ec)) {
    inputs.push_back(arg);
    return true;
  }
  return false;
}

bool ReadBytes(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER_OR_FILE...\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    if (!CollectInputs(argv[i], inputs)) {
      std::fprintf(stderr, "vrt_fuzz_replay: no such file or folder: %s\n", argv[i]);
      return 1;
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "vrt_fuzz_replay: no inputs found\n");
    return 1;
  }
  std::string bytes;
  for (const fs::path& input : inputs) {
    if (!ReadBytes(input, bytes)) {
      std::fprintf(stderr, "vrt_fuzz_replay: cannot read %s\n", input.c_str());
      return 1;
    }
    // Named before the run, so that the input a crash leaves in the log is
    // the one that caused it.
    std::fprintf(stderr, "vrt_fuzz_replay: %s\n", input.c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("vrt_fuzz_replay: %zu inputs replayed\n", inputs.size());
  return 0;
}
