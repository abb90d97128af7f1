// Control-flow commands, run as small games in-process.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/commands.h"
#include "support/game_fixture.h"
#include "support/reader_fixture.h"

namespace vrt::test {
namespace {

// One row for ExpectVars: a label printed with every failure, the game body handed to Game, and
// pairs of numeric variable and the value it must hold when the game ends.
struct VarCase {
  const char* name;
  std::string body;
  std::vector<std::pair<int, int32_t>> vars;  // variable, expected value
};

// Runs the body as a whole game. The ASSERT returns only from this helper, so a case that raises
// an error box is reported and the caller's loop goes on with the next case. A callDepth of 0 at
// the end shows that every gosub in the case returned or had its frame dropped.
void ExpectVars(const VarCase& c) {
  auto run = RunScript(Game(c.body));
  ASSERT_FALSE(run.errorBox) << c.name << ": " << run.Error();
  // Each pair is unpacked by value; the message names the case and the variable number.
  for (auto [n, value] : c.vars) EXPECT_EQ(run.Num(n), value) << c.name << " %" << n;
  EXPECT_EQ(run.engine->script.session.callDepth, 0) << c.name;
}

TEST(ControlLoops, CountsStepsSkipsAndBreaks) {
  // Worked numbers. "up by one" leaves %0 at 4 because the last next steps past the limit 3 before
  // the loop ends. "step 2" runs for 1, 3 and 5, and 7 passes 6. "down by one" builds %1 as 3,
  // then 32, then 321, and leaves %0 at 0. In "limit sees the new start", %0 is already 5 when the
  // limit is read, so the limit is 7 and the body runs for 5, 6 and 7.
  const VarCase cases[] = {
      {"up by one", "for %0 = 1 to 3\ninc %1\nnext\nend\n", {{0, 4}, {1, 3}}},
      {"down by one records 3,2,1",
       "for %0 = 3 to 1 step -1\nmov %1, %1 * 10 + %0\nnext\nend\n",
       {{0, 0}, {1, 321}}},
      {"step 2 passes the limit", "for %0 = 1 to 6 step 2 : inc %1 : next\nend\n", {{0, 7}, {1, 3}}},
      {"start beyond the limit runs nothing",
       "for %0 = 5 to 1\ninc %1\nnext\ninc %2\nend\n",
       {{0, 5}, {1, 0}, {2, 1}}},
      {"nested loops", "for %0 = 1 to 3\nfor %1 = 1 to 2\ninc %2\nnext\nnext\nend\n", {{2, 6}}},
      // The start value is stored before the limit is read.
      {"limit sees the new start", "mov %0, 100\nfor %0 = 5 to %0 + 2\ninc %1\nnext\nend\n",
       {{0, 8}, {1, 3}}},
      {"break leaves after next",
       "for %0 = 1 to 10\nif %0 == 3 break\ninc %1\nnext\ninc %2\nend\n",
       {{0, 3}, {1, 2}, {2, 1}}},
      {"break to a label",
       "for %0 = 1 to 10\nif %0 == 4 break *out\ninc %1\nnext\nmov %2, 99\n*out\ninc %3\nend\n",
       {{0, 4}, {1, 3}, {2, 0}, {3, 1}}},
      {"a million iterations", "for %0 = 1 to 1000000 : next\nend\n", {{0, 1000001}}},
  };
  // Each case is a separate game, so variables never carry over from one case to the next.
  for (const VarCase& c : cases) ExpectVars(c);
}

// A skipped body ends at the first `next`, even an inner loop's: the outer
// `next` then finds no loop and fails.
TEST(ControlLoops, SkippedBodyEndsAtTheFirstNext) {
  // Trace: the outer loop starts past its limit, so its body is skipped up to the inner loop's
  // next. Execution resumes at inc %3, which sets %3 to 1. The outer next then has no open for and
  // fails. %1 and %2 stay 0 because nothing between the outer for and the inner next ran.
  auto run = RunScript(Game(
      "for %0 = 5 to 1\n"
      "inc %1\n"
      "for %2 = 1 to 2\n"
      "inc %1\n"
      "next\n"
      "inc %3\n"
      "next\n"
      "end\n"));
  // Error() gives the caption and the message joined by '|'.
  EXPECT_EQ(run.Error(), "スタックエラー|next文とfor文が正しく対応していません。");
  EXPECT_EQ(run.Num(1), 0);
  EXPECT_EQ(run.Num(2), 0);
  EXPECT_EQ(run.Num(3), 1);
}

TEST(ControlSubroutines, CallsReturnsAndRedirects) {
  // In "gosub returns after its label", %1 goes 1, then 12 in the subroutine, then 123 from the
  // command after the colon of the gosub line, which is where return resumes. A command after
  // return on the same line is not run, so %2 stays 0. return *label and noreturn discard the
  // frame instead of resuming, which the callDepth check in ExpectVars confirms.
  const VarCase cases[] = {
      {"gosub returns after its label",
       "mov %1, 1\ngosub *sub : mov %1, %1 * 10 + 3\nend\n*sub\nmov %1, %1 * 10 + 2\nreturn\n",
       {{1, 123}}},
      {"return before a comment", "gosub *sub\ninc %1\nend\n*sub\nreturn ; back\n", {{1, 1}}},
      {"return before a colon", "gosub *sub\ninc %1\nend\n*sub\nreturn : mov %2, 9\n",
       {{1, 1}, {2, 0}}},
      {"return to a label drops the frame",
       "gosub *sub\nmov %1, 99\nend\n*sub\nreturn *after\n*after\ninc %2\nend\n",
       {{1, 0}, {2, 1}}},
      {"noreturn drops the frame", "gosub *sub\nmov %1, 99\nend\n*sub\nnoreturn\ninc %2\nend\n",
       {{1, 0}, {2, 1}}},
      {"goto", "goto *there\nmov %1, 99\n*there\ninc %2\nend\n", {{1, 0}, {2, 1}}},
  };
  // Every case is checked for its variables and for an empty call stack.
  for (const VarCase& c : cases) ExpectVars(c);
}

// The stack holds 1,000 slots: a chain of 1,000 calls fits, one more fails.
TEST(ControlSubroutines, CallChainFillsTheStackExactly) {
  // *rec directly follows the first gosub, so each pass increments %0 and calls *rec again while
  // %0 is below calls. With calls = 1000, the first gosub and 999 conditional ones push 1000
  // frames. %0 then reaches 1000, the condition fails, and end runs with every frame still on the
  // stack.
  auto chain = [](int calls) {
    return Game("gosub *rec\n*rec\ninc %0\nif %0 < " + std::to_string(calls) +
                " gosub *rec\nend\n");
  };
  auto full = RunScript(chain(1000));
  EXPECT_EQ(full.Error(), "no error");
  EXPECT_EQ(full.Num(0), 1000);
  EXPECT_EQ(full.engine->script.session.callDepth, 1000);

  // With 1001, the 1001st gosub fails when %0 is 1000. %0 and the depth both stay at 1000, so the
  // failed call pushed nothing.
  auto over = RunScript(chain(1001));
  EXPECT_EQ(over.Error(), "スタックエラー|gosub文のせいでスタックが溢れました。");
  EXPECT_EQ(over.Num(0), 1000);
  EXPECT_EQ(over.engine->script.session.callDepth, 1000);
}

TEST(ControlJumps, SkipLines) {
  // Counts are in lines from the line holding skip. skip 0 carries on in the same line, so the inc
  // after the colon runs. skip -1 reruns the line before until %1 is 3. In the -2 case the empty
  // line counts as a line, and %2 stays 0: a taken skip leaves the line, and a false if drops the
  // rest of it. skip %5 + 1 is skip 2, which lands on inc %2.
  const VarCase cases[] = {
      {"skip 0 does nothing", "skip 0 : inc %1\nend\n", {{1, 1}}},
      {"skip 1 goes to the next line", "skip 1 : inc %1\ninc %2\nend\n", {{1, 0}, {2, 1}}},
      {"skip 2 from mid-line", "skip 2 : inc %1\ninc %2\ninc %3\nend\n",
       {{1, 0}, {2, 0}, {3, 1}}},
      {"skip -1 repeats the line before", "inc %1\nif %1 < 3 skip -1\nend\n", {{1, 3}}},
      {"skip -2 across an empty line", "inc %1\n\nif %1 < 4 skip -2 : inc %2\nend\n",
       {{1, 4}, {2, 0}}},
      {"skip by an expression", "mov %5, 1\nskip %5 + 1\ninc %1\ninc %2\nend\n",
       {{1, 0}, {2, 1}}},
  };
  for (const VarCase& c : cases) ExpectVars(c);
}

// Going up reaches the first line of the script (also an empty one) and
// refuses the line before it.
TEST(ControlJumps, SkipUpReachesTheFirstLine) {
  // error is the whole Error() string expected for the run.
  struct Case {
    const char* name;
    std::string script;
    const char* error;  // "no error" when the game ends normally with %1 == 2
  };
  const Case cases[] = {
      {"first line", "inc %1 : goto *back\n*define\ngame\n*start\n*back\nif %1 < 2 skip -5\nend\n",
       "no error"},
      {"empty first line",
       "\ninc %1 : goto *back\n*define\ngame\n*start\n*back\nif %1 < 2 skip -6\nend\n",
       "no error"},
      {"one line too far",
       "inc %1 : goto *back\n*define\ngame\n*start\n*back\nif %1 < 2 skip -6\nend\n",
       "構文エラー|SKIPがスクリプトの範囲を飛び出しました。"},
  };
  for (const Case& c : cases) {
    // These scripts are run as given, not through Game, so the line count starts at their own
    // first line.
    GameRun run = RunScript(c.script);
    EXPECT_EQ(run.Error(), c.error) << c.name;
    // %1 is only meaningful when the game ended without an error box.
    if (!run.errorBox) {
      EXPECT_EQ(run.Num(1), 2) << c.name;
    }
  }
}

TEST(ControlJumps, JumpMarksAndTables) {
  // jumpf moves forward to the next ~, even one in the middle of a line, so inc %1 is skipped.
  // jumpb goes back to the nearest ~ before it. With two marks, only the second line repeats, so
  // %2 reaches 3 while %1 stays at 1.
  const VarCase cases[] = {
      {"jumpf", "jumpf\ninc %1\n~inc %2\nend\n", {{1, 0}, {2, 1}}},
      {"jumpf passes a mark in the middle of a line", "jumpf : inc %1 ~ inc %2\nend\n",
       {{1, 0}, {2, 1}}},
      {"jumpb", "~inc %1\nif %1 < 3 jumpb\nend\n", {{1, 3}}},
      {"jumpb takes the nearest mark", "~inc %1\n~inc %2\nif %2 < 3 jumpb\nend\n",
       {{1, 1}, {2, 3}}},
  };
  for (const VarCase& c : cases) ExpectVars(c);

  // tablegoto takes the label at index %0 in its list, with 0 meaning *a. The third entry is built
  // as the string "*" + "c", so labels in the list may be string expressions. Each target sets %1
  // to 10 + n.
  for (int n = 0; n < 3; ++n) {
    auto run = RunScript(Game("mov %0, " + std::to_string(n) +
                             "\ntablegoto %0, *a, *b, \"*\" + \"c\"\nend\n"
                             "*a\nmov %1, 10\nend\n*b\nmov %1, 11\nend\n*c\nmov %1, 12\nend\n"));
    EXPECT_EQ(run.Error(), "no error") << n;
    EXPECT_EQ(run.Num(1), 10 + n) << n;
  }
}

TEST(ControlConditions, FalseSkipsTheRestOfTheLine) {
  // A false if drops every command after it on its line, including those after colons. notif runs
  // the rest of the line only when its condition is false.
  const VarCase cases[] = {
      {"if true runs every command", "if 1 == 1 inc %1 : inc %2\ninc %3\nend\n",
       {{1, 1}, {2, 1}, {3, 1}}},
      {"if false skips to the next line", "if 1 == 2 inc %1 : inc %2\ninc %3\nend\n",
       {{1, 0}, {2, 0}, {3, 1}}},
      {"notif inverts", "notif 1 == 2 inc %1 : inc %2\nnotif 1 == 1 inc %3\nend\n",
       {{1, 1}, {2, 1}, {3, 0}}},
  };
  for (const VarCase& c : cases) ExpectVars(c);
}

TEST(ControlUserCommands, DefsubCallsTheLabelAndUnderscoreReachesTheBuiltin) {
  // `end` is redefined; `_end` still ends the game. Were `_end` to call the
  // user command, the second return would find an empty stack.
  auto run = RunScript(Game("end\ninc %2\n_end\n*end\ninc %1\nreturn\n", "defsub end\n"));
  EXPECT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Num(1), 1);
  EXPECT_EQ(run.Num(2), 1);

  // The name is declared as Hello and called as hello, so user command names match in any letter
  // case. The two calls on one line leave %1 at 2.
  auto twice = RunScript(Game("hello : hello\nend\n*hello\ninc %1\nreturn\n", "defsub Hello\n"));
  EXPECT_EQ(twice.Error(), "no error");
  EXPECT_EQ(twice.Num(1), 2);
}

TEST(ControlRegistration, DefinitionSectionRegistersTheEngineSubroutines) {
  // Labels are stored without their leading *, including the one loadgosub gets from a string
  // expression. After rgosub, rightClickMode reads 2.
  auto run = RunScript(Game("end\n",
                           "pretextgosub *pre\ntextgosub *tg\nrgosub *rg\nloadgosub \"*\" + \"ld\"\n"));
  ASSERT_EQ(run.Error(), "no error");
  const ScriptState& s = run.engine->script;
  EXPECT_EQ(s.defs.pretextLabel, "pre");
  EXPECT_TRUE(s.defs.pretextOn);
  EXPECT_EQ(s.defs.textgosubLabel, "tg");
  EXPECT_TRUE(s.defs.textgosubOn);
  EXPECT_EQ(s.defs.rgosubLabel, "rg");
  EXPECT_EQ(s.defs.rightClickMode, 2);
  EXPECT_EQ(s.defs.loadgosubLabel, "ld");
  EXPECT_TRUE(s.defs.loadgosubOn);
}

using ControlTextWait = ReaderTest;

// texec and texec2 end a click wait that called the textgosub subroutine;
// texec2 defers the new page of a page wait to the next text.
TEST_F(ControlTextWait, TexecClearsTheWaitAndTexec2DefersThePageClear) {
  // command is looked up and run; pending and kind set the click wait beforehand; pageClear is
  // what pageClearPending must be afterwards. Across the rows, only texec2 acting on a pending
  // wait of kind 1 sets it.
  struct Case {
    const char* command;
    bool pending;
    int kind;
    bool pageClear;  // expected
  };
  const Case cases[] = {
      {"texec", true, 0, false},   {"texec", true, 1, false},  {"texec2", true, 0, false},
      {"texec2", true, 1, true},   {"texec2", false, 1, false},
  };
  for (const Case& c : cases) {
    // The text and session fields are reset by hand, so each row starts from the same state, with
    // pageClearPending false.
    SetText("\n");
    e.script.session.textWaitPending = c.pending;
    e.script.session.textWaitKind = c.kind;
    e.script.session.pageClearPending = false;
    CommandHandler h = e.commands.Find(c.command, false);
    ASSERT_NE(h, nullptr) << c.command;
    // The handler is called directly on the engine, with no script running.
    h(e);
    EXPECT_FALSE(e.script.session.textWaitPending) << c.command << " kind " << c.kind;
    EXPECT_EQ(e.script.session.pageClearPending, c.pageClear) << c.command << " kind " << c.kind;
  }
}

TEST(ControlErrors, EachFailureHasItsMessageAndCaption) {
  struct Case {
    std::string script;
    const char* expected;  // caption|message
  };
  // Worked cases. "*r gosub *r" calls itself until the stack overflows. The loop that jumps back
  // to *r opens a new for frame on each pass. %4096 is rejected as a variable number. A skipped
  // for body needs a next somewhere after it. return while a for frame is on top, next while a
  // gosub frame is on top, and break while a gosub frame is on top are each refused. tablegoto 2
  // with only two labels asks for the comma of a third.
  const Case cases[] = {
      {Game("*r\ngosub *r\n"), "スタックエラー|gosub文のせいでスタックが溢れました。"},
      {Game("*r\nfor %0 = 1 to 2\ngoto *r\n"), "スタックエラー|for文のせいでスタックが溢れました。"},
      {Game("for 0 = 1 to 2\nnext\nend\n"),
       "構文エラー|for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
      {Game("for %0 1 to 2\nnext\nend\n"),
       "構文エラー|for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
      {Game("for %0 = 1 upto 2\nnext\nend\n"),
       "構文エラー|for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
      {Game("for %0 = 1 to 2 stride 1\nnext\nend\n"),
       "構文エラー|for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
      {Game("for %4096 = 1 to 2\nnext\nend\n"), "エラー|変数番号が範囲外をさしています。"},
      {Game("for %0 = 2 to 1\nend\n"), "構文エラー|for文に対応するnext文が見つかりません。"},
      {Game("return\n"), "スタックエラー|returnとgosub文が正しく対応していません。"},
      {Game("gosub *s\nend\n*s\nfor %0 = 1 to 2\nreturn\n"),
       "スタックエラー|おそらくfor文中からreturnしています。"
       "for文中からreturnでループの外に出ないようにしてください。"},
      {Game("noreturn\n"), "スタックエラー|noreturnとgosub文が正しく対応していません。"},
      {Game("next\n"), "スタックエラー|next文とfor文が正しく対応していません。"},
      {Game("gosub *s\nend\n*s\nnext\n"), "スタックエラー|next文とfor文が正しく対応していません。"},
      {Game("break\n"), "スタックエラー|break文とfor文が正しく対応していません。"},
      {Game("for %0 = 1 to 2\ngosub *s\nend\n*s\nbreak\n"),
       "スタックエラー|break文とfor文が正しく対応していません。"},
      {Game("for %0 = 1 to 2\nbreak\nend\n"),
       "構文エラー|break文に対応するnext文が見つかりません。"},
      // The joined text ends with one LF for each of the 100 possible files.
      {Game("skip 200\nend\n"), "構文エラー|SKIPがスクリプトの範囲を飛び出しました。"},
      {Game("skip -50\nend\n"), "構文エラー|SKIPがスクリプトの範囲を飛び出しました。"},
      {Game("jumpf\nend\n"), "エラー|jumpf命令が~を見つけられませんでした。"},
      {Game("jumpb\nend\n"), "エラー|jumpb命令が~を見つけられませんでした。"},
      {Game("end\n", "defsub _mine\n"), "エラー|defsubサブルーチンの一文字目に_は使えません。"},
      {Game("tablegoto 2, *a, *b\nend\n*a\n*b\nend\n"),
       "構文エラー|コンマが必要なところにコンマが有りません。"},
      // Definition-section commands are unknown once the game runs.
      {Game("defsub mine\nend\n"), "構文エラー|不正な命令\"defsub\"です。"},
      {Game("textgosub *t\nend\n"), "構文エラー|不正な命令\"textgosub\"です。"},
  };
  // Each script runs as its own game, and only the first error it raises is compared.
  for (const Case& c : cases) EXPECT_EQ(RunScript(c.script).Error(), c.expected) << c.script;
}

}  // namespace
}  // namespace vrt::test
