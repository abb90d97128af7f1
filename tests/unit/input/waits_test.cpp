// The waits, the traps and the input commands run as small games on the
// headless platform: scripted clicks and keys, the virtual clock (gettimer
// reads it), and where the run stopped.
#include <gtest/gtest.h>

#include <string>

#include "core/engine.h"
#include "host/host.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// One timed-wait scenario: body runs between resettimer and gettimer %1, so %1 holds the clock
// milliseconds the body took, and define is passed as Game's second argument (used here only for
// ctrlalt).
struct TimedCase {
  const char* name;
  std::string body;  // runs between resettimer and gettimer %1
  std::string input;
  std::string define;
  int32_t atLeast, below;  // %1: the ms the wait took on the clock
};

// The cases pair delay with wait on the same input: delay ends on a click, Return or the skip key,
// while wait ends only on Return, so the same input gives a short time for one and the full 1000
// ms for the other.
TEST(Waits, TimedWaitsEndOnTheirInputOrTheirTime) {
  const TimedCase cases[] = {
      {"delay runs its time", "delay 1000\n", "", "", 1000, 1010},
      {"a click ends delay", "delay 1000\n", "idle\nclick 1 1\n", "", 0, 20},
      {"wait takes no idle event", "wait 1000\n", "idle\nclick 1 1\n", "", 1000, 1010},
      {"wait ignores a click", "wait 1000\n", "wait 100\nclick 1 1\n", "", 1000, 1010},
      {"Return pressed and released ends wait", "wait 1000\n", "wait 100\nkey Return\n", "", 100,
       120},
      {"Return pressed and released ends delay", "delay 1000\n", "wait 100\nkey Return\n", "", 100,
       120},
      {"the skip key ends delay", "delay 1000\n", "wait 100\nkeydown Ctrl\n", "", 100, 140},
      {"the skip key does not end wait", "wait 1000\n", "wait 100\nkeydown Ctrl\n", "", 1000, 1010},
      {"with ctrlalt Ctrl alone is no skip key", "delay 1000\n", "wait 100\nkeydown Ctrl\n",
       "ctrlalt\n", 1000, 1010},
      {"with ctrlalt Ctrl and Alt are", "delay 1000\n", "wait 100\nkeydown Ctrl\nkeydown Alt\n",
       "ctrlalt\n", 100, 140},
      {"autoclick ends a click wait on time", "autoclick 500\nclick\n", "", "", 500, 520},
      {"autoclick ignores clicks", "autoclick 500\nclick\n", "idle\nclick 1 1\n", "", 500, 520},
      {"waittimer waits from resettimer", "waittimer 300\n", "idle\nclick 1 1\n", "", 300, 310},
      {"waittimer past its time returns", "wait 50\nwaittimer 20\n", "", "", 50, 60},
  };
  for (const TimedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // end follows gettimer, so a case that reaches it stops with an empty reason instead of
    // running out of input.
    GameRun r = RunScript(Game("resettimer\n" + c.body + "gettimer %1\nend\n", c.define), c.input);
    ASSERT_EQ(r.Error(), "no error");
    // An empty reason means the script reached end; a wait that never ended would show "input
    // ended" or "time limit reached" here.
    EXPECT_EQ(r.stopReason, "");
    // The range is half-open: atLeast counts, below does not, leaving a few milliseconds for the
    // clock to overshoot.
    EXPECT_GE(r.Num(1), c.atLeast);
    EXPECT_LT(r.Num(1), c.below);
  }
}

// %1 shows how far each script got before the run stopped, which tells a wait for the player from
// a timed one.
TEST(Waits, RunningOutOfEventsEndsOnlyWaitsForThePlayer) {
  // A click wait with nothing left to give ends the run...
  GameRun click = RunScript(Game("mov %1,1\nclick\nmov %1,2\nend\n"), "");
  EXPECT_EQ(click.stopReason, "input ended");
  // The mov after click never ran, so the run stopped inside the click wait.
  EXPECT_EQ(click.Num(1), 1);
  // ... a delay runs to its end instead, and lrclick waits for the player.
  GameRun delay = RunScript(Game("delay 200\nmov %1,2\nlrclick\nmov %1,3\nend\n"), "");
  EXPECT_EQ(delay.stopReason, "input ended");
  // 2 and not 3: the delay ran through to mov %1,2, and lrclick then stopped the run.
  EXPECT_EQ(delay.Num(1), 2);
}

// One input scenario, judged by %1 and %2 once the script reaches end.
struct ClickCase {
  const char* name;
  std::string body;
  std::string input;
  std::string define;
  int32_t v1, v2;  // %1, %2 when the game ended
};

TEST(Waits, ClicksAndKeysEndClickWaitsAndAreRecorded) {
  // In "clickclear forgets it" the second clickpos gives -1,-1 even though Space follows, and in
  // "lr_trap_value takes a right click once" %1 stays -1 after the later left click.
  const ClickCase cases[] = {
      {"a click ends click", "click\nmov %1,1\n", "idle\nclick 1 1\n", "", 1, 0},
      {"Space ends click", "click\nmov %1,1\n", "idle\nkey Space\n", "", 1, 0},
      {"Return ends click", "click\nmov %1,1\n", "idle\nkey Return\n", "", 1, 0},
      {"held Ctrl passes click waits", "click\nclick\nmov %1,1\n", "keydown Ctrl\n", "", 1, 0},
      {"clickpos gives the position", "clickpos %1,%2\n", "idle\nclick 30 40\n", "", 30, 40},
      {"clickclear forgets it", "clickpos %1,%2\nclickclear\nclickpos %1,%2\n",
       "idle\nclick 30 40\nidle\nkey Space\n", "", -1, -1},
      {"lrclick: left is 1", "mov %1,7\nlrclick\ngetret %1\n", "idle\nclick 1 1\n", "", 1, 0},
      {"lrclick: right is 0", "mov %1,7\nlrclick\ngetret %1\n", "idle\nrclick 1 1\n", "", 0, 0},
      {"lr_trap_value takes a left click", "mov %1,5\nlr_trap_value %1\nmov %2,%1\nclick\n",
       "idle\nclick 1 1\n", "", 1, 0},
      {"lr_trap_value takes a right click once", "lr_trap_value %1\nlrclick\nlrclick\n",
       "idle\nrclick 1 1\nidle\nclick 2 2\n", "", -1, 0},
      {"lr_trap_value off", "lr_trap_value %1\nlr_trap_value off\nclick\n", "idle\nclick 1 1\n", "",
       0, 0},
      {"getmousepos reads the pointer", "wait 10\ngetmousepos %1,%2\n", "move 12 34\n", "", 12, 34},
      {"movemousecursor moves it", "movemousecursor 50,60\ngetmousepos %1,%2\n", "", "", 50, 60},
      {"isdown while the button is held", "wait 10\nisdown %1\nwait 10\nisdown %2\n",
       "down 5 5\nwait 15\nup 5 5\n", "", 1, 0},
      {"checkkey names a held key", "wait 10\ncheckkey %1,\"a\"\ncheckkey %2,\"z\"\n",
       "keydown a\n", "", 1, 0},
      {"checkkey names from the table", "wait 10\ncheckkey %1,\"Return\"\ncheckkey %2,\"BOGUS\"\n",
       "keydown Return\n", "", 1, 0},
      {"checkkey with an empty name", "wait 10\ncheckkey %1,\"\"\ncheckkey %2,\"f5\"\n",
       "keydown F5\n", "", 0, 1},
      {"isskip, isfull and ispage are off", "mov %1,9\nisskip %1\nisfull %2\n", "", "", 0, 0},
      {"getjoypad clears ten variables",
       "mov %1,3\nmov %2,4\ngetjoypad %1,%2,%3,%4,%5,%6,%7,%8,%9,%10\n", "", "", 0, 0},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    // end is appended, so every case finishes normally once its body has run.
    GameRun r = RunScript(Game(c.body + "end\n", c.define), c.input);
    ASSERT_EQ(r.Error(), "no error");
    EXPECT_EQ(r.stopReason, "");
    EXPECT_EQ(r.Num(1), c.v1);
    EXPECT_EQ(r.Num(2), c.v2);
  }
}

// A loop that gives the traps 40 statements of 10 ms to fire: %1 is 1 when
// the trap jumped, 2 when the loop ran out.
const std::string kTrapLoop =
    "mov %9,0\n*loop\nwait 10\ninc %9\nif %9 < 40 goto *loop\nmov %1,2\nend\n"
    "*hit\nmov %1,1\nend\n";

// arm is placed before kTrapLoop; result is the %1 the loop leaves: 1 for a jump to *hit, 2 when
// it ran out.
struct TrapCase {
  const char* name;
  std::string arm;
  std::string input;
  int32_t result;
};

// The input arrives about 100 ms into a loop of roughly 400 ms, so a trap meant to fire has time
// and a trap that ignores the input lets the loop end with 2; a click at 10 ms before a trap armed
// at 50 ms is not remembered.
TEST(Traps, EachKindFiresOnItsInputOnly) {
  const TrapCase cases[] = {
      {"trap on a left click", "trap *hit\n", "wait 100\nclick 1 1\n", 1},
      {"trap not on a right click", "trap *hit\n", "wait 100\nrclick 1 1\n", 2},
      {"r_trap on a right click", "r_trap *hit\n", "wait 100\nrclick 1 1\n", 1},
      {"r_trap not on a left click", "r_trap *hit\n", "wait 100\nclick 1 1\n", 2},
      {"lr_trap on a right click", "lr_trap *hit\n", "wait 100\nrclick 1 1\n", 1},
      {"lr_trap not on the skip key", "lr_trap *hit\n", "wait 100\nkeydown Ctrl\n", 2},
      {"trap2 on the skip key", "trap2 *hit\n", "wait 100\nkeydown Ctrl\n", 1},
      {"trap2 not on a right click", "trap2 *hit\n", "wait 100\nrclick 1 1\n", 2},
      {"lr_trap2 on a right click", "lr_trap2 *hit\n", "wait 100\nrclick 1 1\n", 1},
      {"trap off disarms", "trap *hit\ntrap off\n", "wait 100\nclick 1 1\n", 2},
      {"a click before the trap is armed does not fire it", "wait 50\ntrap *hit\n",
       "wait 10\nclick 1 1\n", 2},
      {"a label in a string", "trap \"*hit\"\n", "wait 100\nclick 1 1\n", 1},
      {"timertrap fires on time", "timertrap *hit,150\n", "", 1},
      {"timertrap off", "timertrap *hit,150\ntimertrap off\n", "", 2},
      {"arming a click trap drops the timer trap", "timertrap *hit,150\ntrap *hit\n", "", 2},
  };
  for (const TrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The arming commands run before the loop starts, so each trap is armed for the whole 40
    // statements.
    GameRun r = RunScript(Game(c.arm + kTrapLoop), c.input);
    ASSERT_EQ(r.Error(), "no error");
    EXPECT_EQ(r.Num(1), c.result);
  }
}

// The click at 50 ms lands while the trap is stopped during wait 200; the firing is held, not
// lost, and happens at trap resume.
TEST(Traps, AStoppedTrapJumpsAtItsResume) {
  const std::string body =
      "trap *hit\ntrap stop\nwait 200\nmov %2,1\ntrap resume\nmov %1,2\nend\n*hit\nmov %1,1\nend\n";
  GameRun fired = RunScript(Game(body), "wait 50\nclick 1 1\n");
  ASSERT_EQ(fired.Error(), "no error");
  // %2 is set after the wait, so the script went on past the click without jumping.
  EXPECT_EQ(fired.Num(2), 1);  // no jump while stopped
  // mov %1,2 after the resume never ran: the held firing jumped there first.
  EXPECT_EQ(fired.Num(1), 1);  // the jump at the resume

  GameRun quiet = RunScript(Game(body), "");
  ASSERT_EQ(quiet.Error(), "no error");
  // With no click, resume has nothing held and the script falls through to %1 = 2.
  EXPECT_EQ(quiet.Num(1), 2);

  // Resumed without a firing, the trap is armed again.
  GameRun later =
      RunScript(Game("trap *hit\ntrap stop\ntrap resume\n" + kTrapLoop), "wait 100\nclick 1 1\n");
  // stop followed at once by resume leaves the trap armed, so the later click still fires it
  // inside the loop.
  EXPECT_EQ(later.Num(1), 1);

  // The timer trap's 50 ms run out during the stopped wait, and its firing too waits for timertrap
  // resume.
  GameRun timer = RunScript(
      Game("timertrap *hit,50\ntimertrap stop\nwait 200\nmov %2,1\ntimertrap resume\nmov %1,2\n"
           "end\n*hit\nmov %1,1\nend\n"));
  EXPECT_EQ(timer.Num(2), 1);
  EXPECT_EQ(timer.Num(1), 1);
}

// Each bad argument ends the run with its message, compared whole: the category before the bar and
// the text after it.
TEST(Waits, ModeCommandsAndTheirErrors) {
  struct Case {
    std::string body, define;
    std::string error;
  } cases[] = {
      {"trap 5\n", "",
       "構文エラー|trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。"},
      {"lr_trap later\n", "",
       "構文エラー|trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。"},
      {"timertrap \"x\",5\n", "",
       "構文エラー|timertrap命令の第一パラメータは、offもしくは*"
       "ラベル名もしくはstopもしくはresumeです。"},
      {"lr_trap_value $1\n", "", "構文エラー|getclick命令の引数は数字変数です"},
      {"clickpos $1,%2\n", "", "構文エラー|clickposの第一引数は数字変数です。"},
      {"clickpos %1,2\n", "", "構文エラー|clickposの第ニ引数は数字変数です。"},
      {"getmousepos 1,%2\n", "", "構文エラー|getmouseposの第一引数は数字変数です。"},
      {"getmousepos %1,$2\n", "", "構文エラー|getmouseposの第ニ引数は数字変数です。"},
      {"isdown $1\n", "", "構文エラー|isdownの引数は数字変数です。"},
      {"isskip 1\n", "", "構文エラー|isskipの引数は数字変数です。"},
      {"isfull $1\n", "", "構文エラー|isfullの引数は数字変数です。"},
      {"ispage $1\n", "", "構文エラー|ispageの引数は数字変数です。"},
      {"getret 1\n", "", "構文エラー|getretの第一引数は数字／文字変数／配列です。"},
      {"gettimer $1\n", "", "構文エラー|gettimerの引数は数字変数です。"},
      {"checkkey $1,\"a\"\n", "", "構文エラー|checkの第一引数は数字変数です。"},
      {"isdown %4096\n", "", "エラー|変数番号が範囲外をさしています。"},
      {"getret $4096\n", "", "エラー|文字列変数番号が範囲外です。"},
      {"setcursor 2,\"c.bmp\",0,0\n", "",
       "エラー|カーソルは０（通常）と１（クリック消去用）です。"},
      {"mousecursor \"none.cur\"\n", "", "ロードエラー|カーソルファイルが見つかりません。"},
      {"mousecursor 5\n", "", "構文エラー|mousecursorのパラメータは、offかファイル名です。"},
      {"mousecursor \"\"\n", "", "構文エラー|mousecursorのパラメータは、offかファイル名です。"},
      {"spwait 1000\n", "", "エラー|スプライト番号1000が範囲外です。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // No input is given, so each error comes from the first command.
    GameRun r = RunScript(Game(c.body + "end\n", c.define));
    EXPECT_EQ(r.Error(), c.error);
  }
}

// automode_time2's three numbers land in autoSpeedMin, autoModeMs and autoSpeedMax in that order,
// the negative middle value stored as given.
TEST(Waits, SettingsCommandsKeepTheirValues) {
  // The second argument holds the define-section commands; the body runs only automode_time2 and
  // mousemode.
  GameRun r = RunScript(Game("automode_time2 100,-200,3000\nmousemode 0\nend\n",
                             "automode\nmode_ext\nclickvoice \"c.wav\",\"p.wav\"\nusewheel\n"
                             "useescspc\nctrlalt\n"));
  ASSERT_EQ(r.Error(), "no error");
  const InputState& in = r.engine->input;
  EXPECT_EQ(in.autoSpeedMin, 100);
  EXPECT_EQ(in.autoModeMs, -200);
  EXPECT_EQ(in.autoSpeedMax, 3000);
  EXPECT_EQ(in.clickSound, "c.wav");
  EXPECT_EQ(in.pageSound, "p.wav");
  EXPECT_TRUE(in.keys.wheel && in.keys.escSpace && in.keys.ctrlAlt);
  EXPECT_TRUE(in.cursorHidden);

  // Each get command turns on its own KeyEnables flag; ctrlalt is not given in this run, so
  // ctrlAlt must stay off.
  GameRun flags =
      RunScript(Game("getcursor\ngetenter\ngettab\ngetfunction\ngetpage\ngetpageup\n"
                     "getzxc\ngetinsert\ngetskipoff\nautoclick 250\nend\n"));
  ASSERT_EQ(flags.Error(), "no error");
  const KeyEnables& k = flags.engine->input.keys;
  EXPECT_TRUE(k.cursor && k.enter && k.tab && k.function && k.page && k.pageUp && k.zxc &&
              k.insert && k.skipOff);
  EXPECT_FALSE(k.ctrlAlt);
  EXPECT_EQ(flags.engine->input.autoClickMs, 250);
}

// The dump adds an input line only when a setting differs (autoclick here), and a trap line of
// kind, quoted label without its star, and 1 when stopped; a disarmed trap leaves nothing.
TEST(Waits, TheStateDumpShowsTheModesAndTheArmedTrap) {
  struct Case {
    std::string body;
    std::string lines;
  } cases[] = {
      {"autoclick 500\nclickpos %1,%2\nend\n", "input skip 0 auto 0 autoclick 500\n"},
      {"trap *far\nclickpos %1,%2\nend\n*far\n", "trap trap \"far\" 0\n"},
      {"timertrap *far,100000\ntimertrap stop\nend\n*far\n", "trap timertrap \"far\" 1\n"},
      {"trap *far\ntrap off\nend\n*far\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The same input serves every case; which events a case uses depends on its body.
    GameRun r = RunScript(Game(c.body), "idle\nrclick 7 8\nidle\nkey Space\n");
    ASSERT_EQ(r.Error(), "no error");
    const std::string dump = StateDump(*r.engine);
    // The input's lines follow the text page's.
    const size_t page = dump.find("page ");
    ASSERT_NE(page, std::string::npos);
    // An expected "" means nothing follows the page line: no input or trap line at all.
    EXPECT_EQ(dump.substr(dump.find('\n', page) + 1), c.lines);
  }
}

// After getenter, Return no longer ends a click wait, so mov %1,1 is never reached.
TEST(Waits, GetenterStopsReturnCountingAsAClick) {
  // The wait goes on after Return, until the time limit.
  GameRun r = RunScript(Game("getenter\nclick\nmov %1,1\nend\n"), "idle\nkey Return\n", 3000);
  // Nothing else ends the wait, so the run lasts until the 3000 ms limit.
  EXPECT_EQ(r.stopReason, "time limit reached");
  EXPECT_EQ(r.Num(1), 0);
}

}  // namespace
}  // namespace vrt::test
