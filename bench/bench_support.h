// Shared pieces of the benchmarks: a temporary game folder and working in it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/surface.h"

namespace vrt::bench {
namespace fs = std::filesystem;

// A folder under the temporary folder, removed with the object.
class TempGameDir {
 public:
  explicit TempGameDir(const std::string& name)
      : dir_(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~TempGameDir() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  TempGameDir(const TempGameDir&) = delete;
  TempGameDir& operator=(const TempGameDir&) = delete;

  void Write(const std::string& file, const std::string& bytes) const {
    std::ofstream(dir_ / file, std::ios::binary) << bytes;
  }
  const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
};

// Makes a folder the working folder for the lifetime of the object.
class InDir {
 public:
  explicit InDir(const fs::path& p) { fs::current_path(p); }
  ~InDir() { fs::current_path(old_); }
  InDir(const InDir&) = delete;
  InDir& operator=(const InDir&) = delete;

 private:
  fs::path old_ = fs::current_path();
};

// A 24-bit picture of seeded random bytes.
inline Surface RandomSurface(int w, int h, uint32_t seed) {
  Surface s;
  CreateSurface(s, w, h, 24);
  std::mt19937 rng(seed);
  for (uint8_t& b : s.pixels) b = static_cast<uint8_t>(rng());
  return s;
}

}  // namespace vrt::bench
