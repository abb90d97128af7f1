// The input commands: waits, traps, skip and auto modes, keys and mouse,
// the wait cursors and the pointer. Each reads its arguments, then makes
// one call into the input subsystem.
#include <array>

#include "core/commands.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/state/graphics_state.h"
#include "input/input.h"
#include "input/keys.h"
#include "input/pointer.h"
#include "input/traps.h"
#include "input/waits.h"
#include "script/readers.h"

namespace vrt {
namespace {

// `%` and a variable number; anything else is the command's syntax error.
int NumVarArg(Engine& e, std::string_view wrongUtf8) {
  // The message is given as UTF-8 text. The command's error is raised when the next non-blank
  // character is anything other than '%'.
  if (SkipBlanks(e) != '%') Fail(e, "構文エラー", wrongUtf8);
  return ReadNumVarNumber(e);
}

// --- Waits -------------------------------------------------------------------

// The click wait of click and clickpos: no right-click action meanwhile.
void PlainClickWait(Engine& e) {
  // The mode is set to -2 only for the wait and restored afterwards, so the game's own setting
  // survives click and clickpos.
  const int32_t mode = e.input.rightClickMode;
  e.input.rightClickMode = -2;
  ClickWait(e);
  e.input.rightClickMode = mode;
}

void cmd_click(Engine& e) {
  PlainClickWait(e);
}

void cmd_clickpos(Engine& e) {
  // Both variable numbers are read before the wait. The click's position is stored only once it
  // has ended.
  const int x = NumVarArg(e, "clickposの第一引数は数字変数です。");
  ExpectComma(e);
  const int y = NumVarArg(e, "clickposの第ニ引数は数字変数です。");
  PlainClickWait(e);
  SetNumVar(e, x, e.input.clickX);
  SetNumVar(e, y, e.input.clickY);
}

void cmd_lrclick(Engine& e) {
  // The result is kept for getret to read later.
  e.input.returnValue = LeftOrRightClickWait(e);
}

void cmd_wait(Engine& e) {
  const int32_t ms = EvalNumber(e);
  TimedWait(e, ms, false);
}

void cmd_delay(Engine& e) {
  const int32_t ms = EvalNumber(e);
  TimedWait(e, ms, true);
}

void cmd_spwait(Engine& e) {
  const int32_t n = EvalNumber(e);
  // The sprite number must lie in 0 to kSpriteCount - 1.
  if (n < 0 || n >= kSpriteCount)
    Fail(e, "エラー", "スプライト番号%sが範囲外です。", {std::to_string(n)});
  WaitForSpriteAnimation(e, n);
}

void cmd_resettimer(Engine& e) {
  // This base time is shared by waittimer and gettimer, and it changes only here.
  e.input.timerBase = e.platform.NowMs();
}

void cmd_waittimer(Engine& e) {
  const int32_t ms = EvalNumber(e);
  // The wait is measured from resettimer, not from this command. With the base at 1000 and ms at
  // 500, the wait runs until time 1500, even if it is already later than that.
  WaitUntil(e, e.input.timerBase + static_cast<uint32_t>(ms));
}

void cmd_gettimer(Engine& e) {
  const int v = NumVarArg(e, "gettimerの引数は数字変数です。");
  // This is the time since resettimer: with the base at 1000 and the time now at 3500, the
  // variable gets 2500.
  SetNumVar(e, v, static_cast<int32_t>(e.platform.NowMs() - e.input.timerBase));
}

// --- Traps -------------------------------------------------------------------

constexpr std::string_view kTrapWrong =
    "trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。";

// One instance per trap kind, bound in the table below. Each shares the same argument reading and
// message.
template <ClickTrapKind Kind>
void cmd_clicktrap(Engine& e) {
  const TrapOrder order = ReadTrapOrder(e, kTrapWrong);
  OrderClickTrap(e, Kind, order);
}

void cmd_timertrap(Engine& e) {
  const TrapOrder order = ReadTrapOrder(
      e, "timertrap命令の第一パラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。");
  int32_t ms = 0;
  // A delay is read only when arming. `off`, `stop` and `resume` take no second argument.
  if (order.action == TrapAction::Arm) {
    ExpectComma(e);
    ms = EvalNumber(e);
  }
  OrderTimerTrap(e, order, ms);
}

// `%v` sets v as the variable that gets the click value and zeroes it now. `off`, given as a
// string or a bare word, stores -1 instead. Anything else raises the syntax error.
void cmd_lr_trap_value(Engine& e) {
  constexpr std::string_view kWrong = "getclick命令の引数は数字変数です";
  const char c = SkipBlanks(e);
  if (c == '%') {
    const int v = ReadNumVarNumber(e);
    e.input.clickValueVar = v;
    SetNumVar(e, v, 0);
    return;
  }
  if (c == '"' || c == '$') {
    if (EvalString(e) != "off") Fail(e, "構文エラー", kWrong);
  } else if (ReadToken(e) != "off") {
    Fail(e, "構文エラー", kWrong);
  }
  e.input.clickValueVar = -1;
}

// --- Skip, auto and autoclick ------------------------------------------------

void cmd_autoclick(Engine& e) {
  const int32_t ms = EvalNumber(e);
  // Setting autoclick also sets the text's pageMode to 0.
  e.input.autoClickMs = ms;
  e.text.pageMode = 0;
}

// Takes no arguments and changes nothing. The rows that use it are accepted in the definition
// section.
void cmd_accepted(Engine&) {}

void cmd_clickvoice(Engine& e) {
  std::string click = EvalString(e);
  ExpectComma(e);
  std::string page = EvalString(e);
  // Both strings are evaluated before either is stored.
  e.input.clickSound = std::move(click);
  e.input.pageSound = std::move(page);
}

void cmd_automode_time(Engine& e) {
  e.input.autoModeMs = EvalNumber(e);
}

void cmd_automode_time2(Engine& e) {
  const int32_t low = EvalNumber(e);
  ExpectComma(e);
  const int32_t value = EvalNumber(e);
  ExpectComma(e);
  const int32_t high = EvalNumber(e);
  // The three numbers are read in the order low, value, high. The middle one becomes the auto-mode
  // interval.
  e.input.autoSpeedMin = low;
  e.input.autoModeMs = value;
  e.input.autoSpeedMax = high;
}

void cmd_skipoff(Engine& e) {
  e.input.skipMode = false;
  e.input.autoMode = false;
}

void cmd_isskip(Engine& e) {
  const int v = NumVarArg(e, "isskipの引数は数字変数です。");
  // Auto mode takes priority: 2 for auto, 1 for skip only, 0 for neither.
  SetNumVar(e, v, e.input.autoMode ? 2 : (e.input.skipMode ? 1 : 0));
}

void cmd_isfull(Engine& e) {
  const int v = NumVarArg(e, "isfullの引数は数字変数です。");
  SetNumVar(e, v, e.input.fullScreen ? 1 : 0);
}

void cmd_ispage(Engine& e) {
  const int v = NumVarArg(e, "ispageの引数は数字変数です。");
  SetNumVar(e, v, e.script.session.textWaitKind == 1 ? 1 : 0);
}

// --- Keys and mouse ----------------------------------------------------------

void cmd_clickclear(Engine& e) {
  // Both coordinates are set to -1.
  e.input.clickX = -1;
  e.input.clickY = -1;
}

void cmd_getmousepos(Engine& e) {
  const int x = NumVarArg(e, "getmouseposの第一引数は数字変数です。");
  ExpectComma(e);
  const int y = NumVarArg(e, "getmouseposの第ニ引数は数字変数です。");
  int px = 0, py = 0;
  // The position is whatever the platform reports; nothing here converts it.
  e.platform.PointerPosition(px, py);
  SetNumVar(e, x, px);
  SetNumVar(e, y, py);
}

void cmd_movemousecursor(Engine& e) {
  const int32_t x = EvalNumber(e);
  ExpectComma(e);
  const int32_t y = EvalNumber(e);
  e.platform.WarpPointer(x, y);
}

void cmd_isdown(Engine& e) {
  const int v = NumVarArg(e, "isdownの引数は数字変数です。");
  SetNumVar(e, v, e.input.leftButtonDown ? 1 : 0);
}

void cmd_checkkey(Engine& e) {
  const int v = NumVarArg(e, "checkの第一引数は数字変数です。");
  ExpectComma(e);
  const std::string name = EvalString(e);
  SetNumVar(e, v, NamedKeyDown(e, name));
}

void cmd_getjoypad(Engine& e) {
  // All ten arguments must be numeric variables. After parsing, each one is set to 0.
  std::array<int, 10> vars{};
  for (size_t i = 0; i < vars.size(); ++i) {
    if (i > 0) ExpectComma(e);
    vars[i] = NumVarArg(e, "getjoypadの引数は数字変数です。");
  }
  for (int v : vars) SetNumVar(e, v, 0);
}

// One instance per flag, picked by pointer-to-member in the table. Each only switches its flag on.
// ResetInputCycle clears them all through KeyEnables{}.
template <bool KeyEnables::*Flag>
void cmd_keyenable(Engine& e) {
  e.input.keys.*Flag = true;
}

// --- Cursors and the pointer ------------------------------------------------

template <bool Absolute>
void cmd_setcursor(Engine& e) {
  const int32_t n = EvalNumber(e);
  ExpectComma(e);
  const std::string tag = EvalString(e);
  ExpectComma(e);
  const int32_t dx = EvalNumber(e);
  ExpectComma(e);
  const int32_t dy = EvalNumber(e);
  // The cursor number is checked only after all four arguments are parsed. Only 0 and 1 are
  // accepted.
  if (n != 0 && n != 1) Fail(e, "エラー", "カーソルは０（通常）と１（クリック消去用）です。");
  SetWaitCursor(e, n, tag, dx, dy, Absolute);
}

void cmd_mousecursor(Engine& e) {
  constexpr std::string_view kWrong = "mousecursorのパラメータは、offかファイル名です。";
  const char c = SkipBlanks(e);
  std::string name;
  // A string literal or a string variable gives a file name, and the string "off" also clears the
  // pointer. A bare word is accepted only as `off`. Anything else leaves the name empty, which
  // raises the syntax error.
  if (c == '"' || c == '$')
    name = EvalString(e);
  else if (ReadToken(e) == "off")
    name = "off";
  if (name.empty()) Fail(e, "構文エラー", kWrong);
  if (name == "off")
    ClearCustomPointer(e);
  else
    SetCustomPointer(e, name);
}

void cmd_mousemode(Engine& e) {
  const int32_t mode = EvalNumber(e);
  // Mode 0 hides the pointer; any other value shows it.
  SetPointerHiddenMode(e, mode == 0);
}

// --- Return values -----------------------------------------------------------

void cmd_getret(Engine& e) {
  // A numeric variable or an array element gets returnValue, and a string variable gets
  // returnString.
  constexpr std::string_view kWrong = "getretの第一引数は数字／文字変数／配列です。";
  ScriptState& s = e.script;
  const char c = SkipBlanks(e);
  if (c == '%') {
    SetNumVar(e, ReadNumVarNumber(e), e.input.returnValue);
  } else if (c == '$') {
    s.vars.strVars[static_cast<size_t>(ReadStrVarNumber(e))] = e.input.returnString;
  } else if (c == '?') {
    // The '?' is stepped over here, before ReadArrayRef reads the reference.
    ++s.scriptPos;
    ArrayElement(ReadArrayRef(e, ArrayRefMode::Check)) = e.input.returnValue;
  } else {
    Fail(e, "構文エラー", kWrong);
  }
}

// Avail marks whether a command is allowed while running, only in the definition section, or in
// both.
constexpr CommandRow kRows[] = {
    {"click", Avail::RunOnly, cmd_click},
    {"clickpos", Avail::RunOnly, cmd_clickpos},
    {"lrclick", Avail::RunOnly, cmd_lrclick},
    {"clickclear", Avail::RunOnly, cmd_clickclear},
    {"getmousepos", Avail::RunOnly, cmd_getmousepos},
    {"movemousecursor", Avail::RunOnly, cmd_movemousecursor},
    {"isdown", Avail::RunOnly, cmd_isdown},
    {"checkkey", Avail::RunOnly, cmd_checkkey},
    {"getjoypad", Avail::RunOnly, cmd_getjoypad},
    {"wait", Avail::RunOnly, cmd_wait},
    {"delay", Avail::RunOnly, cmd_delay},
    {"spwait", Avail::RunOnly, cmd_spwait},
    {"resettimer", Avail::RunOnly, cmd_resettimer},
    {"waittimer", Avail::RunOnly, cmd_waittimer},
    {"gettimer", Avail::RunOnly, cmd_gettimer},
    {"trap", Avail::RunOnly, cmd_clicktrap<ClickTrapKind::Left>},
    {"lr_trap", Avail::RunOnly, cmd_clicktrap<ClickTrapKind::LeftOrRight>},
    {"r_trap", Avail::RunOnly, cmd_clicktrap<ClickTrapKind::Right>},
    {"trap2", Avail::RunOnly, cmd_clicktrap<ClickTrapKind::LeftOrSkip>},
    {"lr_trap2", Avail::RunOnly, cmd_clicktrap<ClickTrapKind::LeftRightOrSkip>},
    {"timertrap", Avail::RunOnly, cmd_timertrap},
    {"lr_trap_value", Avail::RunOnly, cmd_lr_trap_value},
    {"autoclick", Avail::RunOnly, cmd_autoclick},
    {"automode", Avail::DefineOnly, cmd_accepted},
    {"mode_ext", Avail::DefineOnly, cmd_accepted},
    {"clickvoice", Avail::DefineOnly, cmd_clickvoice},
    {"automode_time", Avail::Both, cmd_automode_time},
    {"automode_time2", Avail::Both, cmd_automode_time2},
    {"skipoff", Avail::RunOnly, cmd_skipoff},
    {"isskip", Avail::RunOnly, cmd_isskip},
    {"isfull", Avail::RunOnly, cmd_isfull},
    {"ispage", Avail::RunOnly, cmd_ispage},
    {"setcursor", Avail::RunOnly, cmd_setcursor<false>},
    {"abssetcursor", Avail::RunOnly, cmd_setcursor<true>},
    {"mousecursor", Avail::Both, cmd_mousecursor},
    {"mousemode", Avail::Both, cmd_mousemode},
    {"getret", Avail::RunOnly, cmd_getret},
    {"getcursor", Avail::RunOnly, cmd_keyenable<&KeyEnables::cursor>},
    {"getenter", Avail::RunOnly, cmd_keyenable<&KeyEnables::enter>},
    {"gettab", Avail::RunOnly, cmd_keyenable<&KeyEnables::tab>},
    {"getfunction", Avail::RunOnly, cmd_keyenable<&KeyEnables::function>},
    {"getpage", Avail::RunOnly, cmd_keyenable<&KeyEnables::page>},
    {"getpageup", Avail::RunOnly, cmd_keyenable<&KeyEnables::pageUp>},
    {"getzxc", Avail::RunOnly, cmd_keyenable<&KeyEnables::zxc>},
    {"getinsert", Avail::RunOnly, cmd_keyenable<&KeyEnables::insert>},
    {"getskipoff", Avail::RunOnly, cmd_keyenable<&KeyEnables::skipOff>},
    {"usewheel", Avail::DefineOnly, cmd_keyenable<&KeyEnables::wheel>},
    {"useescspc", Avail::DefineOnly, cmd_keyenable<&KeyEnables::escSpace>},
    {"ctrlalt", Avail::DefineOnly, cmd_keyenable<&KeyEnables::ctrlAlt>},
};

}  // namespace

// The rows are added all at once from the constant table.
void AddInputCommands(CommandTable& table) {
  table.Add(kRows);
}

}  // namespace vrt
