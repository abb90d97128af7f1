// Loading and labelling scripts, label and command lookup, and the
// interpreter loop. Each group has a baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.h"

#include "core/engine.h"
#include "core/errors.h"
#include "core/commands.h"
#include "host/interpreter.h"
#include "script/script_files.h"
#include "core/file_names.h"

namespace vrt {
namespace {
using bench::InDir;

// A game folder of 100 script files, 5 MB, 10,000 labels (with *define and
// *start).
class BigGame {
 public:
  // Each file grows by one label line (while labels remain) and five statement lines per pass,
  // until it reaches 50 KiB; file 0 starts with the *define and *start sections.
  BigGame() {
    int label = 0;
    for (int f = 0; f < 100; ++f) {
      std::string text;
      if (f == 0) text = "*define\r\ngame\r\n*start\r\nend\r\n";
      while (text.size() < 50 * 1024) {
        // The counter is shared by all files and stops at 9998 (label0 to label9997), so with
        // *define and *start there are 10,000 labels; later passes add statements only.
        if (label < 9998) text += "*label" + std::to_string(label++) + "\r\n";
        for (int i = 0; i < 5; ++i) text += "mov %1,%2+3*4 : add $1,\"テキスト\" ; comment\r\n";
      }
      dir_.Write(std::to_string(f) + ".txt", text);
      bytes_ += text.size();
    }
  }
  const std::filesystem::path& dir() const { return dir_.path(); }
  size_t bytes() const { return bytes_; }

 private:
  bench::TempGameDir dir_{"vrt-bench"};
  size_t bytes_ = 0;
};

// The function-local static writes the game folder once, on first use, and every benchmark in this
// file shares it.
BigGame& Game() {
  static BigGame game;
  return game;
}

void BM_ReadScriptBytes(benchmark::State& state) {
  InDir in(Game().dir());
  std::string out;
  for (auto _ : state) {
    // ReadWholeFile clears out on each call, so the buffer is reused; this is the raw file-reading
    // baseline for BM_LoadScript.
    for (int f = 0; f < 100; ++f) ReadWholeFile(std::to_string(f) + ".txt", out);
    benchmark::DoNotOptimize(out.data());
  }
  // Every iteration reads all 100 files, so the bytes per iteration are the folder's total, as for
  // the other load benchmarks.
  state.SetBytesProcessed(state.iterations() * Game().bytes());
}
BENCHMARK(BM_ReadScriptBytes)->Unit(benchmark::kMillisecond);

void BM_LoadScript(benchmark::State& state) {
  InDir in(Game().dir());
  auto platform = MakeHeadlessPlatform({});
  Engine e(*platform);
  for (auto _ : state) {
    LoadScript(e);
    benchmark::DoNotOptimize(e.script.program.scriptText.data());
  }
  state.SetBytesProcessed(state.iterations() * Game().bytes());
}
BENCHMARK(BM_LoadScript)->Unit(benchmark::kMillisecond);

void BM_BuildLabelTable(benchmark::State& state) {
  InDir in(Game().dir());
  auto platform = MakeHeadlessPlatform({});
  Engine e(*platform);
  // The script is loaded once outside the timed loop, so only the table building is measured.
  LoadScript(e);
  for (auto _ : state) {
    BuildLabelTable(e);
    benchmark::DoNotOptimize(e.script.program.labels.data());
  }
  state.SetBytesProcessed(state.iterations() * Game().bytes());
  // The table's size is reported so that a run that finds fewer labels shows up next to its
  // timing.
  state.counters["labels"] = static_cast<double>(e.script.program.labels.size());
}
BENCHMARK(BM_BuildLabelTable)->Unit(benchmark::kMillisecond);

// Label lookup with tables of different sizes: the time must not grow.
void BM_FindLabel(benchmark::State& state) {
  auto platform = MakeHeadlessPlatform({});
  Engine e(*platform);
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    // labelIndex and labels are filled directly, without loading a script, so the table can take
    // any size n.
    e.script.program.labelIndex.emplace("label" + std::to_string(i), i);
    e.script.program.labels.push_back(Label{i, "label" + std::to_string(i)});
  }
  // The last label added, differing from its stored key only in letter case: with n = 1000 it is
  // "LABEL999".
  std::string wanted = "LABEL" + std::to_string(n - 1);
  for (auto _ : state) benchmark::DoNotOptimize(FindLabel(e, wanted));
}
BENCHMARK(BM_FindLabel)->Arg(10)->Arg(1000)->Arg(10000);

void BM_FindCommand(benchmark::State& state) {
  std::unique_ptr<Platform> platform = MakeHeadlessPlatform(PlatformOptions{});
  Engine e(*platform);
  const CommandTable& t = e.commands;
  // The names are cycled by i % 5, so both found rows and a miss ("nosuchcommand") are timed.
  const char* names[] = {"end", "definereset", "debuglog", "game", "nosuchcommand"};
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(t.Find(names[i++ % 5], false));
}
BENCHMARK(BM_FindCommand);

// The interpreter on a loop of simple statements. Reports commands run per
// second ("items").
void RunLoop(benchmark::State& state, const std::string& script) {
  bench::TempGameDir dir("vrt-loop");
  dir.Write("0.txt", script);
  InDir in(dir.path());
  auto platform = MakeHeadlessPlatform({});
  Engine e(*platform);
  // Loading and label building happen once; each timed iteration only runs the script again.
  LoadScript(e);
  BuildLabelTable(e);
  uint64_t statements = 0;
  for (auto _ : state) {
    // Without this reset %0 would already be past the loop's limit from the last iteration, and
    // the loop would end after one pass.
    e.script.vars.numVars.assign(kVarSlots, 0);
    e.script.session.callDepth = 0;
    GotoLabel(e, "start");
    // commandsRun is read before and after the run, so only this iteration's commands are added.
    uint64_t before = e.host.commandsRun;
    try {
      // The script's `end` ends the run with EngineExit, which is the normal finish; a ScriptError
      // stops the benchmark and marks it failed.
      RunInterpreter(e, false);
    } catch (const EngineExit&) {
    } catch (const ScriptError&) {
      state.SkipWithError("script error");
      break;
    }
    statements += e.host.commandsRun - before;
  }
  state.SetItemsProcessed(static_cast<int64_t>(statements));
}

void BM_InterpreterLoop(benchmark::State& state) {
  // Four statements per pass, repeated until %0 reaches 100000.
  RunLoop(state,
          "*define\ngame\n*start\n"
          "*loop\n"
          "add %1,%0\n"
          "if %1 > 100 sub %1,100\n"
          "inc %0\n"
          "if %0 < 100000 goto *loop\n"
          "end\n");
}
BENCHMARK(BM_InterpreterLoop)->Unit(benchmark::kMillisecond);

// The same loop with save points off: what taking one before every command
// costs.
void BM_InterpreterLoopSaveOff(benchmark::State& state) {
  // The only difference from BM_InterpreterLoop is the saveoff line before *loop.
  RunLoop(state,
          "*define\ngame\n*start\n"
          "saveoff\n"
          "*loop\n"
          "add %1,%0\n"
          "if %1 > 100 sub %1,100\n"
          "inc %0\n"
          "if %0 < 100000 goto *loop\n"
          "end\n");
}
BENCHMARK(BM_InterpreterLoopSaveOff)->Unit(benchmark::kMillisecond);

void BM_InterpreterForGosub(benchmark::State& state) {
  // A for/next loop of 100000 passes, each calling *sub through gosub and return.
  RunLoop(state,
          "*define\ngame\n*start\n"
          "for %0 = 1 to 100000\n"
          "add %1,%0\n"
          "if %1 > 100 sub %1,100\n"
          "gosub *sub\n"
          "next\n"
          "end\n"
          "*sub\n"
          "inc %2\n"
          "return\n");
}
BENCHMARK(BM_InterpreterForGosub)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vrt
