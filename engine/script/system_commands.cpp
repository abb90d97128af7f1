// Commands that end the definition section, restart or end the game, and
// talk to the system: date and time, the window's title and size, message
// boxes, starting programs.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "core/pump.h"
#include "platform/encoding.h"
#include "platform/os.h"
#include "core/commands.h"
#include "script/command_rows.h"
#include "script/readers.h"
#include "core/file_names.h"

namespace vrt {
namespace {

constexpr int32_t kVersionNumber = 293;

// A `%v` argument; otherwise the command's own message, caption "構文エラー".
int NumVarArg(Engine& e, std::string_view message) {
  if (SkipBlanks(e) != '%') Fail(e, "構文エラー", message);
  return ReadNumVarNumber(e);
}

// Three `%v` arguments separated by commas (date, time).
std::array<int, 3> ThreeNumVars(Engine& e, std::string_view command) {
  std::string name(command);
  int a = NumVarArg(e, name + "の第一引数は数字変数です。");
  ExpectComma(e);
  int b = NumVarArg(e, name + "の第ニ引数は数字変数です。");
  ExpectComma(e);
  int c = NumVarArg(e, name + "の第三引数は数字変数です。");
  return {a, b, c};
}

// versionstr text, text2: the two texts of the version box.
void cmd_versionstr(Engine& e) {
  std::string text = EvalString(e);
  ExpectComma(e);
  std::string text2 = EvalString(e);
  e.script.defs.versionText = text;
  e.script.defs.versionText2 = text2;
}

// game: ends the definition section.
void cmd_game(Engine& e) { e.host.definePassDone = true; }

// date %y, %m, %d: the year in two digits. No limits applied. The platform's
// local time: a fixed start in headless runs, so replays agree.
void cmd_date(Engine& e) {
  auto [y, m, d] = ThreeNumVars(e, "date");
  os::LocalTime now = e.platform.LocalNow();
  e.script.vars.numVars[y] = now.year % 100;
  e.script.vars.numVars[m] = now.month;
  e.script.vars.numVars[d] = now.day;
}

// time %h, %m, %s. No limits applied.
void cmd_time(Engine& e) {
  auto [h, m, s] = ThreeNumVars(e, "time");
  os::LocalTime now = e.platform.LocalNow();
  e.script.vars.numVars[h] = now.hour;
  e.script.vars.numVars[m] = now.minute;
  e.script.vars.numVars[s] = now.second;
}

void cmd_getversion(Engine& e) {
  int v = NumVarArg(e, "getversionの第一引数は数字変数です。");
  SetNumVar(e, v, kVersionNumber);
}

void cmd_getwindowsize(Engine& e) {
  int w = NumVarArg(e, "getwindowsizeの第一引数は数字変数です。");
  ExpectComma(e);
  int h = NumVarArg(e, "getwindowsizeの第ニ引数は数字変数です。");
  SetNumVar(e, w, e.host.screenWidth);
  SetNumVar(e, h, e.host.screenHeight);
}

void cmd_caption(Engine& e) {
  std::string text = EvalString(e);
  e.host.caption = text;
  e.platform.SetTitle(SjisToUtf8(text));
}

// mesbox text, caption.
void cmd_mesbox(Engine& e) {
  std::string text = EvalString(e);
  ExpectComma(e);
  std::string caption = EvalString(e);
  ScriptMessageBox(e, caption, text, BoxButtons::Ok, BoxIcon::None);
}

// yesnobox / okcancelbox %v, text, caption: v = 1 for Yes or OK, else 0. No
// limits applied.
void QuestionBox(Engine& e, std::string_view wrongArgument, BoxButtons buttons) {
  int v = NumVarArg(e, wrongArgument);
  ExpectComma(e);
  std::string text = EvalString(e);
  ExpectComma(e);
  std::string caption = EvalString(e);
  BoxResult r = ScriptMessageBox(e, caption, text, buttons, BoxIcon::None);
  e.script.vars.numVars[v] = r == BoxResult::Yes || r == BoxResult::Ok ? 1 : 0;
}

void cmd_yesnobox(Engine& e) {
  QuestionBox(e, "yesnoboxの引数は数字変数です。", BoxButtons::YesNo);
}

void cmd_okcancelbox(Engine& e) {
  QuestionBox(e, "okcancelboxの引数は数字変数です。", BoxButtons::OkCancel);
}

// The command line's program: a file of the game folder (names matched as
// every game file is) before the programs on the search path.
std::vector<std::string> ProgramArguments(Engine& e, std::string_view commandLineSjis) {
  std::vector<std::string> argv = os::SplitCommandLine(SjisToUtf8(commandLineSjis));
  if (argv.empty()) return argv;
  auto local = e.files.Resolve(Utf8ToSjis(argv[0]));
  if (local && FileExists(*local))
    argv[0] = local->find('/') == std::string::npos ? "./" + *local : *local;
  return argv;
}

// The window procedure has just handled a message: the started program's
// "done" ends the wait, its "quit" ends the engine as `end` does.
bool ProgramReported(Engine& e) {
  if (e.input.lastMessage == msg::kExecQuit) throw EngineExit{0, true};
  return e.input.lastMessage == msg::kExecDone;
}

// Posts what the program wrote since the last look; true when it has
// reported done or quit, after which nothing more of it is posted.
bool PostReports(Engine& e, const std::vector<uint32_t>& numbers) {
  for (uint32_t id : numbers) {
    e.platform.PostMessage(Message{id});
    if (id == msg::kExecDone || id == msg::kExecQuit) return true;
  }
  return false;
}

// Longest single wait: the platform wakes for everything that matters
// sooner; this only bounds a wait the system failed to end.
constexpr uint32_t kMaxWaitMs = 1000;

// Waits for the started program to report back. Its reports arrive through
// the notification pipe and are posted to the main window, so the window
// procedure sees them as its last message. Between looks the platform
// blocks until a message can be taken, the program writes or exits, or the
// window timer is due.
void WaitForProgram(Engine& e, os::ChildProcess& child) {
  bool reported = false;
  for (;;) {
    if (PumpMessage(e)) {
      if (ProgramReported(e)) return;
      continue;
    }
    // Checked before the read so that nothing the program wrote before it
    // ended is missed.
    bool exited = child.Exited();
    std::vector<uint32_t> numbers;
    if (!reported) numbers = child.ReadNotifications();
    reported = reported || PostReports(e, numbers);
    if (exited && numbers.empty()) {
      // A program that ends without reporting would leave the game waiting
      // for ever: once it has ended and everything it wrote is read, its
      // reports still queued are handled and the wait ends.
      while (PumpMessage(e))
        if (ProgramReported(e)) return;
      return;
    }
    // Returns at once when the reports just posted wait in the queue; it is
    // called all the same, so that a program that never stops writing still
    // meets the time limit.
    e.platform.WaitForActivity(WaitHandle{child.NotifyFd(), child.ExitFd()}, kMaxWaitMs);
  }
}

// winexec command line, wait. The command line follows the Windows rules
// and goes to no shell. A program that cannot be started is not waited for:
// the script goes on. Full screen would start it maximised; a Linux program
// chooses its own window state, so the mode changes nothing here.
void cmd_winexec(Engine& e) {
  std::string commandLine = EvalString(e);
  ExpectComma(e);
  int32_t wait = EvalNumber(e);
  // The CD audio, music and wave playback stop here once the sound
  // subsystem exists.
  std::vector<std::string> argv = ProgramArguments(e, commandLine);
  std::unique_ptr<os::ChildProcess> child = argv.empty() ? nullptr : os::ChildProcess::Start(argv);
  if (child && wait != 0) WaitForProgram(e, *child);
}

// shell target: a game file opens by its real path; anything else (an
// address) is handed over as written.
void cmd_shell(Engine& e) {
  std::string target = EvalString(e);
  auto local = e.files.Resolve(target);
  os::OpenWithDefaultProgram(local ? *local : SjisToUtf8(target));
}

// end: destroys the main window without a question, which ends the engine.
void cmd_end(Engine&) { throw EngineExit{0, true}; }

// reset: the game starts again from *start (the host's ResetSession).
void cmd_reset(Engine& e) { e.hooks.resetSession(e); }

// definereset: the engine cycle restarts from scratch (the script is read
// again and the definition section runs again).
void cmd_definereset(Engine& e) { e.host.stopRequest = 1; }

constexpr CommandRow kRows[] = {
    {"versionstr",    Avail::DefineOnly, cmd_versionstr},
    {"game",          Avail::DefineOnly, cmd_game},
    {"date",          Avail::Both,       cmd_date},
    {"time",          Avail::Both,       cmd_time},
    {"getversion",    Avail::Both,       cmd_getversion},
    {"getwindowsize", Avail::RunOnly,    cmd_getwindowsize},
    {"caption",       Avail::Both,       cmd_caption},
    {"mesbox",        Avail::Both,       cmd_mesbox},
    {"yesnobox",      Avail::Both,       cmd_yesnobox},
    {"okcancelbox",   Avail::Both,       cmd_okcancelbox},
    {"winexec",       Avail::Both,       cmd_winexec},
    {"shell",         Avail::Both,       cmd_shell},
    {"end",           Avail::Both,       cmd_end},
    {"reset",         Avail::RunOnly,    cmd_reset},
    {"definereset",   Avail::Both,       cmd_definereset},
};

}  // namespace

std::span<const CommandRow> SystemCommands() { return kRows; }

}  // namespace vrt
