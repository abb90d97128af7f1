// Process start, the engine cycle loop, ResetSession and the ways to end.
#include <cstdio>

#include "host/engine.h"
#include "host/errors.h"
#include "host/host.h"
#include "platform/encoding.h"
#include "platform/os.h"
#include "script/csv_file.h"
#include "script/interpreter.h"
#include "script/script_files.h"
#include "storage/file_names.h"

namespace vrt {
namespace {

constexpr const char* kInstanceName = "VivevAzur2";

// The window's client rectangle centred on the desktop, as at creation.
void CentredClient(Engine& e, int& left, int& top) {
  int dw = 0, dh = 0;
  e.platform.DesktopSize(dw, dh);
  left = dw / 2 - e.host.screenWidth / 2;
  top = dh / 2 - e.host.screenHeight / 2;
}

void PresentBlack(Engine& e) {
  Frame f;
  f.width = e.host.screenWidth;
  f.height = e.host.screenHeight;
  f.pixels.assign(static_cast<size_t>(f.Stride()) * f.height, 0);
  e.platform.Present(f);
}

// config.txt: only "cdfadeoff" is recognised; a missing file is ignored.
void ReadConfig(Engine& e) {
  auto path = e.files.Resolve("config.txt");
  std::string text;
  if (!path || !storage::ReadWholeFile(*path, text)) return;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text.compare(start, 9, "cdfadeoff") == 0) e.host.cdFadeOff = true;
    start = end + 1;
  }
}

void ClearLocals(Engine& e) {
  ScriptState& s = e.script;
  for (int i = 0; i < s.globalBorder && i < kVarCount; ++i) {
    s.numVars[i] = 0;
    s.strVars[i].clear();
  }
}

// Per-cycle defaults of the script subsystem: everything the definition
// section declares is declared afresh.
void ResetScriptCycle(Engine& e) {
  ScriptState& s = e.script;
  std::fill(s.intMin.begin(), s.intMin.end(), -1);
  std::fill(s.intMax.begin(), s.intMax.end(), -1);
  s.limitedVars.clear();
  s.arrays.clear();
  s.arrayIndex.clear();
  s.numAliases.clear();
  s.numAliasOrder.clear();
  s.strAliases.clear();
  s.strAliasOrder.clear();
  s.userCommands.clear();
  s.userCommandIndex.clear();
  s.pretextLabel.clear();
  s.pretextOn = false;
  s.textgosubLabel.clear();
  s.textgosubOn = false;
  s.rgosubLabel.clear();
  s.rightClickMode = 0;
  s.loadgosubLabel.clear();
  s.loadgosubOn = false;
  s.definePass = false;
  s.definePassDone = false;
  s.pendingReset = false;
  s.versionText = "Vortan Version 2.93";
}

void RunCycle(Engine& e) {
  ResetScriptCycle(e);
  e.host.randSeed = e.platform.NowMs();

  FirstLineResult first = LoadScript(e);
  if (first.borderTooLarge) {
    e.platform.MessageBox("エラー", "グローバル変数設定に与える数字が大きすぎます。", BoxButtons::Ok,
                          BoxIcon::None, false);
    throw EngineExit{-1, false};
  }
  if (first.screenChanged) {
    int left, top;
    CentredClient(e, left, top);
    e.platform.MoveMainWindow(left, top, e.host.screenWidth, e.host.screenHeight);
  }
  ClearLocals(e);
  e.host.stopRequest = 0;
  BuildLabelTable(e);
  RunInterpreter(e, true);

  e.platform.ShowMainWindow();
  e.host.windowShown = true;
  PresentBlack(e);
  e.platform.SleepMs(500);
  e.platform.SetTimer(30);

  do {
    ResetSession(e);
    e.platform.SleepMs(5);
    e.script.definePassDone = false;
    RunInterpreter(e, false);
  } while (e.host.stopRequest != 1);
  e.script.scriptText.clear();
  e.script.scriptLength = 0;
}

}  // namespace

void ResetSession(Engine& e) {
  ScriptState& s = e.script;
  CloseCsv(e);
  if (e.host.windowShown) PresentBlack(e);
  s.callDepth = 0;
  s.pretextDone = false;
  s.pageClearPending = false;
  s.textWaitPending = false;
  s.waitRestore = false;
  s.tagString.clear();
  ClearLocals(e);
  GotoLabel(e, "start");
}

void CreateMainWindow(Engine& e) {
  int left, top;
  CentredClient(e, left, top);
  e.platform.CreateMainWindow(left, top, e.host.screenWidth, e.host.screenHeight);
}

void RunEngine(Engine& e) {
  ReadConfig(e);
  if (e.files.Resolve("trace.862")) e.host.debugKeyOn = true;
  e.host.stopRequest = 0;
  e.script.csvName.clear();
  for (;;) RunCycle(e);
}

void DestroyMainWindow(Engine& e) {
  CloseCsv(e);
  e.instanceLock.reset();
  e.platform.DestroyMainWindow();
}

static int RunProcessUnguarded(Platform& platform, const RunOptions& options) {
  auto lock = os::InstanceLock::Acquire(kInstanceName);
  if (!lock) {
    platform.MessageBox("起動エラー", "同時に二つ実行しないでください", BoxButtons::Ok, BoxIcon::Error,
                        false);
    return 0;
  }
  int bpp = platform.DesktopBitsPerPixel();
  if (bpp == 1 || bpp == 4 || bpp == 8) {
    platform.MessageBox("起動エラー", "このプログラムの実行にはハイカラー以上の環境が必要です。",
                        BoxButtons::Ok, BoxIcon::None, false);
    return 0;
  }
  std::string folder = options.gameDir.empty() ? os::ExecutableFolder() : options.gameDir;
  if (!os::ChangeDirectory(folder)) {
    std::fprintf(stderr, "vrt: cannot enter the game folder '%s'\n", folder.c_str());
    return 2;
  }

  Engine e(platform);
  e.instanceLock = std::move(lock);
  e.host.randSeed = platform.NowMs();
  e.host.tempFolder = os::TempFolder();
  platform.SetStateProvider([&e] { return StateDump(e); });

  int exitCode = 0;
  try {
    CreateMainWindow(e);
    RunEngine(e);
  } catch (const ScriptError& err) {
    e.instanceLock.reset();
    platform.ShowErrorBox(SjisToUtf8(err.caption), SjisToUtf8(err.text));
    DestroyMainWindow(e);
    exitCode = 0;
  } catch (const EngineExit& end) {
    if (end.viaWindowDestruction) DestroyMainWindow(e);
    exitCode = end.exitCode;
  } catch (const PlatformStop& stop) {
    std::fprintf(stderr, "vrt: %s\n", stop.reason.c_str());
    exitCode = stop.exitCode;
  }
  if (!options.stateOnExit.empty()) {
    std::string dir = options.shotsDir.empty() ? "." : options.shotsDir;
    storage::WriteFileAtomic(dir + "/" + options.stateOnExit, StateDump(e));
  }
  return exitCode;
}

int RunProcess(Platform& platform, const RunOptions& options) {
  try {
    return RunProcessUnguarded(platform, options);
  } catch (const PlatformStop& stop) {
    // A start-up box that found no answer in the input, or the time limit.
    std::fprintf(stderr, "vrt: %s\n", stop.reason.c_str());
    return stop.exitCode;
  }
}

}  // namespace vrt
