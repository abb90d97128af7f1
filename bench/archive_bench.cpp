// The archive reader against baselines measured in the same run:
// - LzssDecode of a 4 MB entry against memcpy of 4 MB;
// - building the VTA index of archives holding 65,535 entries in all
//   against reading the archive files' bytes;
// - a lookup in that index (FindArchiveEntry) against one lookup in a
//   std::unordered_map of the same names.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_support.h"
#include "core/engine.h"
#include "resources/archives.h"
#include "resources/resources.h"

namespace vrt {
namespace {
using bench::InDir;

constexpr size_t kEntryBytes = 4 * 1024 * 1024;

// An LZSS stream that decodes to 4 MB: a mix of literals (a quarter) and
// references of every length into the whole window, as packed pictures
// hold.
class LzssStream {
 public:
  LzssStream() {
    std::mt19937 random(42);
    size_t decoded = 0;
    while (decoded < kEntryBytes) {
      if (random() % 4 == 0) {
        Put(1, 1);
        Put(random() & 0xFF, 8);
        decoded += 1;
      } else {
        const uint32_t length = random() % 16;
        Put(0, 1);
        Put(random() & 0xFF, 8);
        Put(length, 4);
        decoded += length + 2;
      }
    }
    if (count_ > 0) bytes_.push_back(static_cast<uint8_t>(bits_ << (8 - count_)));
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void Put(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      bits_ = static_cast<uint8_t>(bits_ << 1 | (value >> i & 1));
      if (++count_ == 8) {
        bytes_.push_back(bits_);
        count_ = 0;
      }
    }
  }
  std::vector<uint8_t> bytes_;
  uint8_t bits_ = 0;
  int count_ = 0;
};

const LzssStream& Stream() {
  static const LzssStream stream;
  return stream;
}

void BM_Memcpy4MB(benchmark::State& state) {
  std::vector<uint8_t> from(kEntryBytes, 7), to(kEntryBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kEntryBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEntryBytes));
}
BENCHMARK(BM_Memcpy4MB)->Unit(benchmark::kMicrosecond);

// The memory form, as the image loader calls it (unpacked length + 20).
void BM_LzssDecode4MB(benchmark::State& state) {
  std::vector<uint8_t> out(kEntryBytes + 20);
  size_t written = 0;
  for (auto _ : state) {
    written = LzssDecode(Stream().bytes(), out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  if (written < kEntryBytes) state.SkipWithError("the stream decoded to less than 4 MB");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
}
BENCHMARK(BM_LzssDecode4MB)->Unit(benchmark::kMicrosecond);

// --- The index -----------------------------------------------------------

constexpr int kArchives = 4;
constexpr int kEntries = 65535;

std::string EntryName(int i) {
  return "image\\scene" + std::to_string(i / 100) + "\\cg_" + std::to_string(i) + ".bmp";
}

void PutBe(std::string& out, uint32_t v, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
    out += static_cast<char>(v >> shift & 0xFF);
}

// arc.vta ... arc3.vta with 65,535 entries in all (names as a game's
// pictures, each entry 16 bytes of data).
class IndexGame {
 public:
  IndexGame() {
    int next = 0;
    for (int k = 0; k < kArchives; ++k) {
      const int count = (kEntries - next) / (kArchives - k);
      std::string directory, data;
      for (int i = 0; i < count; ++i, ++next) {
        directory += EntryName(next);
        directory += '\0';
        directory += '\0';  // stored
        PutBe(directory, static_cast<uint32_t>(data.size()), 4);
        PutBe(directory, 16, 4);
        PutBe(directory, 16, 4);
        data += std::string(16, 'd');
      }
      std::string archive;
      PutBe(archive, static_cast<uint32_t>(count), 2);
      PutBe(archive, static_cast<uint32_t>(6 + directory.size()), 4);
      archive += directory + data;
      const std::string name = k == 0 ? "arc.vta" : "arc" + std::to_string(k) + ".vta";
      dir_.Write(name, archive);
      files_.push_back(name);
      bytes_ += archive.size();
    }
  }
  const std::filesystem::path& dir() const { return dir_.path(); }
  const std::vector<std::string>& files() const { return files_; }
  size_t bytes() const { return bytes_; }

 private:
  bench::TempGameDir dir_{"vrt-archive-bench"};
  std::vector<std::string> files_;
  size_t bytes_ = 0;
};

IndexGame& Archives() {
  static IndexGame game;
  return game;
}

void BM_ReadArchiveBytes(benchmark::State& state) {
  InDir in(Archives().dir());
  for (auto _ : state) {
    size_t total = 0;
    for (const std::string& file : Archives().files()) {
      std::ifstream f(file, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      total += bytes.size();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Archives().bytes()));
}
BENCHMARK(BM_ReadArchiveBytes)->Unit(benchmark::kMillisecond);

// The game start's index build, in a fresh engine each time.
void BM_BuildArchiveIndex(benchmark::State& state) {
  InDir in(Archives().dir());
  auto platform = MakeHeadlessPlatform({});
  for (auto _ : state) {
    state.PauseTiming();
    auto e = std::make_unique<Engine>(*platform);
    e->resources.archiveMode = true;
    state.ResumeTiming();
    OpenArchivesForGame(*e);
    state.PauseTiming();
    if (!FindArchiveEntry(*e, EntryName(kEntries - 1)))
      state.SkipWithError("the last entry is missing");
    e.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Archives().bytes()));
  state.counters["entries"] = kEntries;
}
BENCHMARK(BM_BuildArchiveIndex)->Unit(benchmark::kMillisecond);

// The names looked up: spread over the archives, written as scripts do
// ('/' and capitals).
std::vector<std::string> QueryNames() {
  std::vector<std::string> names;
  for (int i = 0; i < kEntries; i += 64) {
    std::string name = EntryName(i);
    for (char& c : name)
      if (c == '\\') c = '/';
    name[0] = 'I';
    names.push_back(name);
  }
  return names;
}

void BM_UnorderedMapLookup(benchmark::State& state) {
  std::unordered_map<std::string, int> map;
  for (int i = 0; i < kEntries; ++i) map.emplace(EntryName(i), i);
  std::vector<std::string> keys;
  for (int i = 0; i < kEntries; i += 64) keys.push_back(EntryName(i));
  size_t next = 0;
  for (auto _ : state) {
    auto found = map.find(keys[next]);
    benchmark::DoNotOptimize(found);
    if (++next == keys.size()) next = 0;
  }
}
BENCHMARK(BM_UnorderedMapLookup)->Unit(benchmark::kNanosecond);

void BM_FindArchiveEntry(benchmark::State& state) {
  InDir in(Archives().dir());
  auto platform = MakeHeadlessPlatform({});
  Engine e(*platform);
  e.resources.archiveMode = true;
  OpenArchivesForGame(e);
  const std::vector<std::string> names = QueryNames();
  size_t next = 0;
  for (auto _ : state) {
    auto entry = FindArchiveEntry(e, names[next]);
    if (!entry) {
      state.SkipWithError("a name was not found");
      break;
    }
    benchmark::DoNotOptimize(entry);
    if (++next == names.size()) next = 0;
  }
}
BENCHMARK(BM_FindArchiveEntry)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace vrt
