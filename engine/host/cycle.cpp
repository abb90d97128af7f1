// The engine cycle loop and ResetSession: every subsystem's part, in order.
#include "core/engine.h"
#include "core/errors.h"
#include "core/file_names.h"
#include "core/pump.h"
#include "graphics/graphics.h"
#include "graphics/screen.h"
#include "text/choices.h"
#include "text/text_log.h"
#include "text/text_window.h"
#include "host/host.h"
#include "host/interpreter.h"
#include "input/buttons.h"
#include "input/input.h"
#include "input/menu_bar.h"
#include "input/sprite_buttons.h"
#include "resources/resources.h"
#include "script/csv_file.h"
#include "script/script.h"
#include "script/script_files.h"
#include "sound/sound.h"
#include "storage/persistent.h"

namespace vrt {
namespace {

// The window's client rectangle centred on the desktop, as at creation.
void CentredClient(Engine& e, int& left, int& top) {
  int dw = 0, dh = 0;
  e.platform.DesktopSize(dw, dh);
  left = dw / 2 - e.host.screenWidth / 2;
  top = dh / 2 - e.host.screenHeight / 2;
}

// config.txt: only "cdfadeoff" is recognised; a missing file is ignored.
void ReadConfig(Engine& e) {
  auto path = e.files.Resolve("config.txt");
  std::string text;
  if (!path || !ReadWholeFile(*path, text)) return;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text.compare(start, 9, "cdfadeoff") == 0) e.host.cdFadeOff = true;
    start = end + 1;
  }
}

void RunCycle(Engine& e) {
  // Every subsystem's per-cycle defaults.
  ResetScriptCycle(e);
  ResetResourcesCycle(e);
  ResetInputCycle(e);
  ResetChoiceCycle(e);
  ResetLogCycle(e);
  e.host.definePass = false;
  e.host.definePassDone = false;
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
  StartGraphicsCycle(e);
  LoadGlobals(e);
  StartMenuCycle(e);
  e.host.stopRequest = 0;
  BuildLabelTable(e);
  RunInterpreter(e, true);
  AddInstalledFonts(e);

  e.platform.ShowMainWindow();
  e.host.windowShown = true;
  ShowBlack(e);
  e.platform.SleepMs(500);
  e.platform.SetTimer(kTimerPeriodMs);

  do {
    ResetSession(e);
    e.platform.SleepMs(5);
    e.host.definePassDone = false;
    RunInterpreter(e, false);
  } while (e.host.stopRequest != 1);
  // The script text lives for one cycle.
  e.script.program = ScriptProgram{};
}

}  // namespace

void ResetSession(Engine& e) {
  CloseCsv(e);
  OpenArchivesForGame(e);
  // The screen turns black, unless it already is: building and presenting a
  // frame takes as long as hundreds of statements, and a script that resets
  // in a loop would otherwise spend it on every turn (headless, the time
  // limit counts statements, so such a run would take that much longer).
  if (e.host.windowShown && !e.host.screenBlack) ShowBlack(e);
  ResetGraphicsSession(e);
  ResetTextSession(e);
  ResetInputSession(e);
  ClearSpriteButtons(e);
  ResetButtonSession(e);
  ResetSoundSession(e);
  ResetScriptSession(e);
  e.input.resetRequested = false;
  GotoLabel(e, "start");
}

void CreateMainWindow(Engine& e) {
  int left, top;
  CentredClient(e, left, top);
  e.platform.CreateMainWindow(left, top, e.host.screenWidth, e.host.screenHeight);
}

void RunEngine(Engine& e) {
  BindGraphicsLibraries(e);
  InitSound(e);
  ReadConfig(e);
  if (e.files.Resolve("trace.862")) e.host.debugKeyOn = true;
  e.host.stopRequest = 0;
  e.script.csv.csvName.clear();
  for (;;) RunCycle(e);
}

}  // namespace vrt
