// Process start and the ways the engine ends. This is the one place that
// catches what ends a run: the error box (ScriptError), the window's
// destruction (EngineExit), the platform's stop (PlatformStop) and memory
// running out.
#include <cstdio>
#include <new>

#include "core/debug.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/file_names.h"
#include "extension/running_engine.h"
#include "host/host.h"
#include "host/save_game.h"
#include "platform/encoding.h"
#include "platform/os.h"
#include "script/csv_file.h"
#include "sound/sound.h"
#include "storage/persistent.h"

namespace vrt {
namespace {

constexpr const char* kInstanceName = "VivevAzur2";

void ReportStop(const PlatformStop& stop) { std::fprintf(stderr, "vrt: %s\n", stop.reason.c_str()); }

// Shows the error box, then destroys the window. The platform may end the
// run while the box is shown (the time limit, a signal): its exit code wins.
int EndWithErrorBox(Engine& e, const std::string& captionSjis, const std::string& textSjis) {
  e.instanceLock.reset();
  if (e.host.errorSaveOn) {
    // The game as it stood at its last save point goes to slot 999; a save
    // that fails in turn does not keep the box from showing.
    e.host.errorSaveOn = false;
    try {
      SaveGame(e, 999);
    } catch (const ScriptError&) {
    }
  }
  StopAllSound(e);
  int exitCode = 0;
  try {
    e.platform.ShowErrorBox(SjisToUtf8(captionSjis), SjisToUtf8(textSjis));
  } catch (const PlatformStop& stop) {
    ReportStop(stop);
    exitCode = stop.exitCode;
  }
  DestroyMainWindow(e);
  return exitCode;
}

// Runs the engine in `e` until it ends, and returns the exit code.
int RunToTheEnd(Engine& e) {
  try {
    CreateMainWindow(e);
    RunEngine(e);
  } catch (const ScriptError& err) {
    return EndWithErrorBox(e, err.caption, err.text);
  } catch (const EngineExit& end) {
    if (end.viaWindowDestruction) DestroyMainWindow(e);
    return end.exitCode;
  } catch (const PlatformStop& stop) {
    ReportStop(stop);
    if (stop.closesWindow) DestroyMainWindow(e);
    return stop.exitCode;
  } catch (const std::bad_alloc&) {
    // Memory ran out in the middle of a command: end as a fatal error does,
    // at the command that asked for too much.
    return EndWithErrorBox(e, Utf8ToSjis("エラー"),
                           ComposeErrorText(e, Utf8ToSjis("メモリが足りません。")));
  }
}

int RunProcessUnguarded(Platform& platform, const RunOptions& options) {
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

  // The engine's own temporary folder, removed with everything in it
  // however the run ends (every end returns through here); it outlives the
  // engine, whose open temporary files go first.
  const std::unique_ptr<os::PrivateTempFolder> temp = os::PrivateTempFolder::Create();
  Engine e(platform);
  const RunningEngineScope running(e);
  e.instanceLock = std::move(lock);
  e.host.randSeed = platform.NowMs();
  // Without it, nothing is extracted (extraction reports the file as not
  // opened).
  if (temp) e.host.tempFolder = temp->path();
  platform.SetStateProvider([&e] { return StateDump(e); });

  int exitCode = RunToTheEnd(e);
  if (!options.stateOnExit.empty()) {
    std::string dir = options.shotsDir.empty() ? "." : options.shotsDir;
    WriteFileAtomic(dir + "/" + options.stateOnExit, StateDump(e));
  }
  return exitCode;
}

}  // namespace

void DestroyMainWindow(Engine& e) {
  // The globals as they are at the end; a write that fails must not keep
  // the window from going.
  try {
    SaveGlobals(e);
  } catch (const ScriptError&) {
  }
  CloseCsv(e);
  CloseDebugLog(e);
  e.instanceLock.reset();
  e.platform.DestroyMainWindow();
}

int RunProcess(Platform& platform, const RunOptions& options) {
  try {
    return RunProcessUnguarded(platform, options);
  } catch (const PlatformStop& stop) {
    // A start-up box that found no answer in the input, or the time limit.
    ReportStop(stop);
    return stop.exitCode;
  }
}

}  // namespace vrt
