// csvread over a 10 MB file against reading the same bytes with fread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench_support.h"

#include "core/engine.h"
#include "core/errors.h"
#include "script/csv_file.h"
#include "script/script_owners.h"
#include "host/interpreter.h"
#include "script/script_files.h"

namespace vrt {
namespace {
using bench::InDir;

// A folder with a 10 MB CSV file of game data rows (text with Shift-JIS
// characters and numbers) and a script that reads it to the end.
class CsvGame {
 public:
  CsvGame() {
    const std::string row =
        "\x83\x65\x83\x4c\x83\x58\x83\x67 row text with some words,12345, 678 ,"
        "\x82\xa0\x82\xa2\x82\xa4 more text for the third column\r\n";
    std::string csv;
    while (csv.size() < 10 * 1024 * 1024) csv += row;
    bytes_ = csv.size();
    rows_ = bytes_ / row.size();
    dir_.Write("data.csv", csv);
    dir_.Write("0.txt",
               "*define\ngame\n*start\ncsvopen \"data.csv\",\"r\"\n"
               "*row\ncsvread $1,%2,%3,$4\ncsveof %0\nif %0 == 0 goto *row\ncsvclose\nend\n");
  }
  const std::filesystem::path& dir() const { return dir_.path(); }
  size_t bytes() const { return bytes_; }
  size_t rows() const { return rows_; }

 private:
  bench::TempGameDir dir_{"vrt-csv-bench"};
  size_t bytes_ = 0, rows_ = 0;
};

CsvGame& Game() {
  static CsvGame game;
  return game;
}

void BM_FreadCsvBytes(benchmark::State& state) {
  InDir in(Game().dir());
  std::string buffer(Game().bytes(), '\0');
  for (auto _ : state) {
    std::FILE* f = std::fopen("data.csv", "rb");
    size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(got);
  }
  state.SetBytesProcessed(state.iterations() * Game().bytes());
}
BENCHMARK(BM_FreadCsvBytes)->Unit(benchmark::kMillisecond);

// The same bytes a byte at a time through the C library's stream, as a
// reader built on getc would take them.
void BM_GetcCsvBytes(benchmark::State& state) {
  InDir in(Game().dir());
  for (auto _ : state) {
    std::FILE* f = std::fopen("data.csv", "rb");
    size_t sum = 0;
    for (int c = std::getc(f); c != EOF; c = std::getc(f)) sum += static_cast<size_t>(c);
    std::fclose(f);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * Game().bytes());
}
BENCHMARK(BM_GetcCsvBytes)->Unit(benchmark::kMillisecond);

// The field reader alone: open, read every field of every row, close.
void BM_CsvFields(benchmark::State& state) {
  InDir in(Game().dir());
  auto platform = MakeHeadlessPlatform({});
  Engine e(*platform);
  for (auto _ : state) {
    e.script.csv.csvReading = true;
    e.script.csv.csvScrambled = false;
    OpenCsv(e, "data.csv");
    size_t bytes = 0;
    std::string text;
    // Each row is text, number, number, text.
    for (size_t field = 0; !Owners(e).csvFile->eof; ++field) {
      ReadCsvField(*Owners(e).csvFile, field % 4 == 1 || field % 4 == 2, kMaxStringBytes, text);
      bytes += text.size();
    }
    CloseCsv(e);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * Game().bytes());
}
BENCHMARK(BM_CsvFields)->Unit(benchmark::kMillisecond);

// The whole script: csvread, csveof and a conditional jump per row.
void BM_CsvReadScript(benchmark::State& state) {
  InDir in(Game().dir());
  auto platform = MakeHeadlessPlatform({});
  Engine e(*platform);
  LoadScript(e);
  BuildLabelTable(e);
  for (auto _ : state) {
    GotoLabel(e, "start");
    try {
      RunInterpreter(e, false);
    } catch (const EngineExit&) {
    } catch (const ScriptError&) {
      state.SkipWithError("script error");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * Game().bytes());
  state.counters["rows"] = static_cast<double>(Game().rows());
}
BENCHMARK(BM_CsvReadScript)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vrt
