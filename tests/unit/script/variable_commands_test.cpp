// Variable, string and declaration commands, run as small games in-process.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/encoding.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// A game whose definition section holds `define` and whose run section is
// `body` followed by `end`.
std::string GameToEnd(const std::string& body, const std::string& define = "") {
  // The newline before end closes a body given without one; a body that already ends in a newline
  // just leaves an empty line before end. Ending with end keeps the run from reaching the end of
  // the script, which raises an error box of its own.
  return Game(body + "\nend\n", define);
}

// The value the generator produced last: the run's final seed, bits 16..30.
int LastRandom(const GameRun& run) {
  // For example, a final seed of 0x12345678 shifts to 0x1234 and keeps 4660; the 15-bit mask holds
  // every result within 0 to 32767.
  return static_cast<int>((run.engine->host.randSeed >> 16) & 0x7FFF);
}

// The expected value is an int32_t so that wrapped results can be written as INT32_MIN or as a
// cast of a wider literal.
struct NumCase {
  std::string body;  // stores into %9
  int32_t expected;
};

// Runs every case as one line of one game, case i storing into %(100 + i)
// (every %9 of its body is rewritten), so a table costs one run.
void ExpectNumbers(const std::vector<NumCase>& cases, const std::string& define = "") {
  std::string body;
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string line = cases[i].body;
    // Every "%9" becomes the case's own variable, so case 1 "mov %9,5 : add %9,3" turns into "mov
    // %101,5 : add %101,3". The loop ends because each replacement starts with "%1" and brings in
    // no new "%9". Numbers from 100 up stay clear of the low variables some bodies use directly.
    for (size_t at; (at = line.find("%9")) != std::string::npos;)
      line.replace(at, 2, "%" + std::to_string(100 + i));
    // Each case gets a line of its own, so a case joined by colons stays apart from the next.
    body += line + "\n";
  }
  auto run = RunScript(GameToEnd(body, define));
  // One failing line stops the whole game, so this assertion ends the test before any case's value
  // is compared.
  ASSERT_EQ(run.Error(), "no error");
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(run.Num(100 + static_cast<int>(i)), cases[i].expected) << cases[i].body;
}

TEST(VarAssignment, ExpressionsThroughMov) {
  // Division truncates toward zero, so -7/2 is -3. "%%0" reads %0 (5) and then the variable of
  // that number, %5 (42). ten matches the TEN numalias below regardless of case. An 18-digit
  // literal is accepted and keeps its low 32 bits.
  ExpectNumbers(
      {
          {"mov %9,1+2*3", 7},
          {"mov %9,(1+2)*3", 9},
          {"mov %9,10 mod 4", 2},
          {"mov %9,10mod 4", 2},
          {"mov %9,-7/2", -3},
          {"mov %9,3*-2", -2},  // 3 * 0 - 2
          {"mov %0,5 : mov %5,42 : mov %9,%%0", 42},
          {"mov %9,ten*2", 20},
          {"mov %9, 123456789012345678", static_cast<int32_t>(123456789012345678LL)},
      },
      "numalias TEN,10\n");
}

TEST(VarAssignment, StringsConcatenateAndVariablesIndirect) {
  // %2 holds 3, so $%2 names $3. greeting is a stralias from the definition section and stands for
  // its string in the expression.
  auto run = RunScript(GameToEnd(
      "mov $0,\"mid\"\nmov $1,\"<\"+$0+\">\"\nmov %2,3\nmov $%2,$1+greeting\n",
      "stralias greeting,\"やあ\"\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(1), "<mid>");
  EXPECT_EQ(run.Str(3), "<mid>やあ");
}

TEST(VarAssignment, MovNFillsConsecutiveVariables) {
  // mov5 from %4091 reaches %4095, the last valid number, and mov10 from %10 stops at %19, leaving
  // %20 at 0. In mov3, %30 takes 1 before the second value reads %30, so %31 becomes 1 rather than
  // 7.
  auto run = RunScript(GameToEnd(
      "mov5 %4091,1,2,3,4,5\n"
      "mov10 %10,1,2,3,4,5,6,7,8,9,10\n"
      // Each value is stored as it is read: the second sees the first.
      "mov %30,7 : mov3 %30,1,%30,3\n"));
  ASSERT_EQ(run.Error(), "no error");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(run.Num(4091 + i), i + 1);
  EXPECT_EQ(run.Num(19), 10);
  EXPECT_EQ(run.Num(20), 0);
  EXPECT_EQ(run.Num(31), 1);
  EXPECT_EQ(run.Num(32), 3);
}

TEST(VarArithmetic, OperationsWrapAndTruncate) {
  // Results wrap to 32 bits: 65537 * 65537 is 4295098369, and minus 2^32 that leaves 131073. A
  // remainder takes the sign of the dividend, so -7 mod 2 is -1 and 7 mod -2 is 1. The last case
  // decrements a variable no line set, from 0 to -1.
  ExpectNumbers({
      {"mov %9,5 : add %9,3", 8},
      {"mov %9,2147483647 : add %9,1", INT32_MIN},
      {"mov %9,5 : sub %9,7", -2},
      {"mov %9,-2147483647-1 : sub %9,1", INT32_MAX},
      {"mov %9,65537 : mul %9,65537", 131073},  // 2^32 + 2^17 + 1 wrapped
      {"mov %9,-7 : div %9,2", -3},
      {"mov %9,7 : div %9,-2", -3},
      {"mov %9,-2147483647-1 : div %9,-1", INT32_MIN},
      {"mov %9,-7 : mod %9,2", -1},
      {"mov %9,7 : mod %9,-2", 1},
      {"mov %9,-2147483647-1 : mod %9,-1", 0},
      {"mov %9,2147483647 : inc %9", INT32_MIN},
      {"dec %9", -1},
  });
}

TEST(VarRandom, Rnd2StaysInItsRangeAndReachesEveryValue) {
  // Six hundred draws go into %0..%599. Each one is range-checked, and the set confirms that all
  // six values from 1 to 6 came up.
  std::string body;
  for (int i = 0; i < 600; ++i) body += "rnd2 %" + std::to_string(i) + ",1,6\n";
  auto run = RunScript(GameToEnd(body));
  ASSERT_EQ(run.Error(), "no error");
  std::set<int32_t> seen;
  for (int i = 0; i < 600; ++i) {
    ASSERT_GE(run.Num(i), 1) << i;
    ASSERT_LE(run.Num(i), 6) << i;
    seen.insert(run.Num(i));
  }
  EXPECT_EQ(seen.size(), 6u);
}

// The value is the generator's next value reduced as the command says.
TEST(VarRandom, RndAndRnd2UseTheEngineGenerator) {
  struct Case {
    const char* body;
    // Captureless lambdas convert to this plain function pointer, which gives one rule per case.
    int (*expected)(int r);
  };
  const Case cases[] = {
      {"rnd %0,1000", [](int r) { return r % 1000; }},
      {"rnd %0,-7", [](int r) { return r % -7; }},
      {"rnd2 %0,-3,-1", [](int r) { return r % 3 - 3; }},
      {"rnd2 %0,5,5", [](int) { return 5; }},
  };
  for (const Case& c : cases) {
    // The leading rnd %1,10 advances the generator first, so the case's command makes the last
    // draw and LastRandom reads the value it used. With a last value of 12345, rnd %0,1000 gives
    // 345, rnd %0,-7 gives 4, and rnd2 %0,-3,-1 gives 12345 % 3 - 3 = -3.
    auto run = RunScript(GameToEnd(std::string("rnd %1,10\n") + c.body));
    ASSERT_EQ(run.Error(), "no error") << c.body;
    EXPECT_EQ(run.Num(0), c.expected(LastRandom(run))) << c.body;
  }
}

TEST(VarTrigonometry, ThousandthsRoundHalfAwayFromZeroAndSaturate) {
  // Each result is the function of the angle in degrees times 1000, rounded; sin 1 is 17.45 and
  // gives 17. tan -90 saturates the other way, to INT32_MAX.
  ExpectNumbers({
      {"sin %9,30", 500},
      {"sin %9,-30", -500},
      {"sin %9,1", 17},
      {"cos %9,90", 0},
      {"cos %9,180", -1000},
      {"cos %9,60", 500},    // 499.99998: rounded, not truncated
      {"cos %9,240", -500},  // -499.99995
      {"tan %9,45", 1000},
      {"tan %9,90", INT32_MIN},  // just past the pole: about -4.3e10
      {"tan %9,-90", INT32_MAX},
  });
}

TEST(VarIntlimit, ClampsLimitedVariablesWithoutDuplicates) {
  auto run = RunScript(GameToEnd(
      "mov %5,20 : mov %6,-9 : mov %7,20 : mov %8,-100\n"
      // len stores without applying the limits.
      "len %6,\"abcdefghijkl\"\n",
      "intlimit 5,0,10\nintlimit 6,-5,5\nintlimit 7,0,10\nintlimit 7,0,-1\nintlimit 5,0,10\n"));
  ASSERT_EQ(run.Error(), "no error");
  // %5 is clamped from 20 to 10, and the repeated intlimit 5 is not listed twice. After its second
  // declaration with a maximum below the minimum, %7 is neither listed nor clamped and keeps 20.
  // %8 never had a limit. len writes 12 into %6, past its bound of 5.
  EXPECT_EQ(run.Num(5), 10);
  EXPECT_EQ(run.Num(7), 20);
  EXPECT_EQ(run.Num(8), -100);
  EXPECT_EQ(run.Num(6), 12);
  EXPECT_EQ(run.engine->script.defs.limitedVars, (std::vector<int>{5, 6}));

  // A separate run shows the lower bound: -9 moved into %6, limited to -5..5, is stored as -5.
  auto clamped = RunScript(GameToEnd("mov %6,-9\n", "intlimit 6,-5,5\n"));
  EXPECT_EQ(clamped.Num(6), -5);
}

TEST(VarStrings, ByteWiseResults) {
  struct Case {
    const char* body;  // stores into $0
    std::string expected;  // Shift-JIS bytes
  };
  // Every case first sets $0 to "old", so an empty expected string proves that the command
  // overwrote it. "あいう" is six bytes, so three bytes from 0 give あ plus the lead byte 0x82 of い. A
  // start at or past the end, or a length of 0 or below, gives an empty string.
  const Case cases[] = {
      {"mid $0,\"あいう\",0,3", Sj("あ") + "\x82"},  // bytes, not characters
      {"mid $0,\"abcdef\",2,3", "cde"},
      {"mid $0,\"abc\",1,100", "bc"},
      {"mid $0,\"abc\",3,1", ""},
      {"mid $0,\"abc\",1,0", ""},
      {"mid $0,\"abc\",1,-1", ""},
      {"mid $0,\"abc\",-2,2", "ab"},  // a negative start counts as 0
      {"itoa $0,-105", "-105"},
      {"itoa2 $0,-105", Sj("－１０５")},
      {"itoa2 $0,-2147483647-1", Sj("－２１４７４８３６４８")},
      {"itoa2 $0,0", Sj("０")},
      {"mov $0,\"ab\" : add $0,\"cd\"+\"e\"", "abcde"},
  };
  for (const Case& c : cases) {
    auto run = RunScript(GameToEnd(std::string("mov $0,\"old\"\n") + c.body));
    ASSERT_EQ(run.Error(), "no error") << c.body;
    EXPECT_EQ(run.engine->script.vars.strVars[0], c.expected) << c.body;
  }
}

TEST(VarStrings, NumericResults) {
  // len counts bytes: "あいb" is two double-byte characters and one single byte, 5 in all. cmp
  // yields -1, 0 or 1, and a longer string with an equal prefix compares greater. atoi skips
  // leading spaces and stops at the first non-digit. It wraps: 4294967297 is 2^32 + 1, leaving 1.
  ExpectNumbers({
      {"len %9,\"あいb\"", 5},
      {"len %9,\"\"", 0},
      {"cmp %9,\"abc\",\"abc\"", 0},
      {"cmp %9,\"abc\",\"abd\"", -1},
      {"cmp %9,\"b\",\"abc\"", 1},
      {"cmp %9,\"ab\",\"a\"", 1},
      {"cmp %9,\"あ\",\"a\"", 1},  // unsigned bytes: 0x82 is above 'a'
      {"atoi %9,\"  -12abc\"", -12},
      {"atoi %9,\"x1\"", 0},
      {"atoi %9,\"4294967297\"", 1},
  });
}

TEST(VarSplit, PiecesGoToTheTargetsInOrder) {
  // "a,,b" splits into "a", an empty piece and "b". Targets may mix numeric and string variables.
  // %20 starts at 9 and is set to 0 because no piece is left for it. The separator in the third
  // line is a single backslash, which splits after ソ but not inside it.
  auto run = RunScript(GameToEnd(
      "split \"a,,b\",\",\",$0,$1,$2,$3\n"
      "mov %20,9 : split \"12|x|-3\",\"|\",%10,$4,%11,%20\n"
      // 0x5C is the second byte of ソ and does not split there.
      "split \"ソ\\x\",\"\\\",$5,$6\n"
      "splitnum \"7-8\",\"-\",99,%12,%13\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(0), "a");
  EXPECT_EQ(run.Str(1), "");
  EXPECT_EQ(run.Str(2), "b");
  EXPECT_EQ(run.Str(3), "");  // pieces ran out
  EXPECT_EQ(run.Num(10), 12);
  EXPECT_EQ(run.Str(4), "x");
  EXPECT_EQ(run.Num(11), -3);
  EXPECT_EQ(run.Num(20), 0);
  EXPECT_EQ(run.Str(5), "ソ");
  EXPECT_EQ(run.Str(6), "x");
  EXPECT_EQ(run.Num(12), 7);
  EXPECT_EQ(run.Num(13), 8);
}

TEST(VarArrays, DeclaredArraysStoreRowMajor) {
  auto run = RunScript(GameToEnd(
      "mov ?0[1][2],5 : mov %1,1 : mov ?0[%1][3],6\n"
      "mov %2,?0[1][2]+?0[1][3]\n"
      "movl ?7[1],7,8,9\n"
      "mov %3,?7[1][2]\n",
      "dim ?0[2][3]\ndim ?7[1][2]\n"));
  ASSERT_EQ(run.Error(), "no error");
  const auto& arrays = run.engine->script.defs.arrays;
  ASSERT_EQ(arrays.size(), 2u);
  // dim ?0[2][3] gives maximum indexes 2 and 3, so 3 * 4 = 12 elements, and [i][j] sits at i * 4 +
  // j; [1][2] is at 6. dim ?7[1][2] has 2 * 3 = 6 elements, and movl ?7[1] fills row 1 from its
  // first column, positions 3 to 5.
  EXPECT_EQ(arrays[0].elements.size(), 12u);
  EXPECT_EQ(arrays[0].elements[1 * 4 + 2], 5);
  EXPECT_EQ(arrays[0].elements[1 * 4 + 3], 6);
  EXPECT_EQ(run.Num(2), 11);
  EXPECT_EQ(arrays[1].elements, (std::vector<int32_t>{0, 0, 0, 7, 8, 9}));
  EXPECT_EQ(run.Num(3), 9);
}

TEST(VarAliases, NamesAreCaseInsensitive) {
  auto run = RunScript(
      GameToEnd("mov %0,Ten+TEN\nmov $0,Name\n", "numalias TEN,10\nstralias NaMe,\"bob\"\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Num(0), 20);
  EXPECT_EQ(run.Str(0), "bob");
  // Alias names are stored lowercased, so Ten and TEN both find ten, and each order list records a
  // single lowercase entry.
  EXPECT_EQ(run.engine->script.defs.numAliasOrder, (std::vector<std::string>{"ten"}));
  EXPECT_EQ(run.engine->script.defs.strAliasOrder, (std::vector<std::string>{"name"}));
}

// Declarations up to their limits; one more is an error.
TEST(VarDeclarationLimits, AliasesAndArrays) {
  struct Case {
    const char* line;  // with N for the running number
    int allowed;
    const char* error;
  };
  const Case cases[] = {
      {"numalias aN,N", 10000, "エラー|数字エイリアスが多すぎます。"},
      {"stralias aN,\"N\"", 10000, "エラー|文字列エイリアスが多すぎます。"},
      {"dim ?N[0]", 4096, "エラー|配列変数が多すぎます。"},
  };
  for (const Case& c : cases) {
    // Builds count declarations with every N replaced by the running number; for i = 12, "numalias
    // aN,N" becomes "numalias a12,12". The loop ends because digits hold no N. The dim lines
    // declare ?0 to ?(count - 1), each with one element.
    auto define = [&](int count) {
      std::string text;
      for (int i = 0; i < count; ++i) {
        std::string line = c.line;
        for (size_t at; (at = line.find('N')) != std::string::npos;)
          line.replace(at, 1, std::to_string(i));
        text += line + "\n";
      }
      return text;
    };
    // Exactly the allowed count passes and one more gives the error: 10000 aliases of each kind
    // and 4096 arrays.
    EXPECT_EQ(RunScript(GameToEnd("", define(c.allowed))).Error(), "no error") << c.line;
    EXPECT_EQ(RunScript(GameToEnd("", define(c.allowed + 1))).Error(), c.error) << c.line;
  }
}

TEST(VarAddString, SumMustStayBelow8190Bytes) {
  struct Case {
    size_t added;
    const char* error;
  };
  const Case cases[] = {
      {189, "no error"},  // 8,189 bytes
      {190, "エラー|足し合わせた結果の文字列が長すぎます。"},
  };
  for (const Case& c : cases) {
    // 8000 bytes plus 189 make 8189, which is accepted; 190 more make 8190, which raises the
    // error.
    std::string body = "mov $0,\"" + std::string(8000, 'x') + "\"\nadd $0,\"" +
                       std::string(c.added, 'y') + "\"";
    auto run = RunScript(GameToEnd(body));
    EXPECT_EQ(run.Error(), c.error) << c.added;
    // The length is checked only when the add went through.
    if (!run.errorBox) {
      EXPECT_EQ(run.engine->script.vars.strVars[0].size(), 8000 + c.added);
    }
  }
}

TEST(VarGetparam, ReadsTheCallersArgumentsAndReturnsBehindThem) {
  auto run = RunScript(
      GameToEnd("mov %50,4\n"
           "args %50+1, \"two\"+\"!\", *Label, %7, $8 : mov %21,%0\n"
           // Each argument is stored as it is read: no swap.
           "mov %60,1 : mov %61,2 : swap %60,%61\n",
           "defsub args\ndefsub swap\n") +
      "*args\ngetparam %0,$1,$2,i%3,s%4\nreturn\n"
      "*swap\ngetparam %61,%60\nreturn\n");
  ASSERT_EQ(run.Error(), "no error");
  // %50+1 gives 5, and the label argument arrives lowercased as "*label". i%3 and s%4 receive the
  // numbers of the caller's %7 and $8, not their values, since %7 was never set and would read 0.
  // In swap, %61 takes the 1 of %60 before %60 reads %61, so both end at 1.
  EXPECT_EQ(run.Num(0), 5);
  EXPECT_EQ(run.Str(1), "two!");
  EXPECT_EQ(run.Str(2), "*label");
  EXPECT_EQ(run.Num(3), 7);
  EXPECT_EQ(run.Num(4), 8);
  EXPECT_EQ(run.Num(21), 5);  // the rest of the caller's line ran after return
  EXPECT_EQ(run.Num(61), 1);
  EXPECT_EQ(run.Num(60), 1);
}

// Arguments getparam does not read stay in the caller's text: the return
// offset points at the comma before them.
TEST(VarGetparam, UnreadArgumentsAreLeftInPlace) {
  // The subroutine reads two of three arguments and then ends without returning. Its call frame
  // therefore stays on the stack, and the saved offset can be compared with where ", 5" sits in
  // the script text.
  auto run = RunScript(GameToEnd("two 3, 4, 5\n", "defsub two\n") + "*two\ngetparam %10,%11\nend\n");
  ASSERT_EQ(run.Error(), "no error");
  const ScriptState& s = run.engine->script;
  EXPECT_EQ(run.Num(10), 3);
  EXPECT_EQ(run.Num(11), 4);
  ASSERT_EQ(s.session.callDepth, 1);
  EXPECT_EQ(s.session.callStack[0], static_cast<int32_t>(s.program.scriptText.find(", 5\n")));
}

TEST(VarGettag, ReadsTheTagElementsAndReturnsBehindTheTag) {
  auto run = RunScript(
      // "‐" is 0x81 0x5D in Shift-JIS: its second byte is no ']'.
      GameToEnd("mov $3,\"old\"\n[12/‐/ten]]\nmov %30,1\nmov %4,5 : mov $5,\"old\" : gosub *plain\n",
           "pretextgosub *tag\nnumalias ten,10\n") +
      // A return to the same tag would call the subroutine again: end then.
      "*tag\ninc %31 : if %31 > 1 end\ngettag %0,$1,%2,$3\nreturn\n"
      "*plain\ngettag %4,$5\nreturn\n");
  ASSERT_EQ(run.Error(), "no error");
  // pretextgosub runs *tag before the text line "[12/‐/ten]]". Its elements split at '/', ten is
  // the numalias, and $3 gets an empty string because only three elements exist.
  EXPECT_EQ(run.Num(0), 12);
  EXPECT_EQ(run.Str(1), "‐");
  EXPECT_EQ(run.Num(2), 10);
  EXPECT_EQ(run.Str(3), "");  // more targets than elements
  EXPECT_EQ(run.Num(30), 1);  // the return skipped both ']'
  // Called by gosub, not at a tag: the targets are cleared.
  EXPECT_EQ(run.Num(4), 0);
  EXPECT_EQ(run.Str(5), "");
}

TEST(VarErrors, WrongFirstArgumentNamesTheCommand) {
  struct Case {
    const char* body;
    const char* expected;  // caption|message
  };
  // itoa2 reports its error under the name itoa.
  const Case cases[] = {
      {"mov 5,1", "構文エラー|movの第一引数は数字／文字変数／配列です。"},
      {"mov3 $0,1,2,3", "構文エラー|mov3の第一引数は数字変数です。"},
      {"mov10 0,1", "構文エラー|mov10の第一引数は数字変数です。"},
      {"movl %0,1", "エラー|movlの第一引数は?数字です。"},
      {"add ?0[0],1", "構文エラー|addの第一引数は数字／文字変数です。"},
      {"sub $0,1", "構文エラー|subの第一引数は数字変数です。"},
      {"mul $0,1", "構文エラー|mulの第一引数は数字変数です。"},
      {"div $0,1", "構文エラー|divの第一引数は数字変数です。"},
      {"mod $0,1", "構文エラー|modの第一引数は数字変数です。"},
      {"inc $0", "構文エラー|incの引数は数字変数です。"},
      {"dec 0", "構文エラー|decの引数は数字変数です。"},
      {"rnd $0,5", "構文エラー|rndの第一引数は数字変数です。"},
      {"rnd2 $0,1,5", "構文エラー|rnd2の第一引数は数字変数です。"},
      {"sin $0,5", "構文エラー|sinの第一引数は数字変数です。"},
      {"cos $0,5", "構文エラー|cosの第一引数は数字変数です。"},
      {"tan $0,5", "構文エラー|tanの第一引数は数字変数です。"},
      {"len $0,\"a\"", "構文エラー|lenの第一引数は数字変数です。"},
      {"mid %0,\"a\",0,1", "構文エラー|midの第一引数は文字変数です。"},
      {"cmp $0,\"a\",\"b\"", "構文エラー|cmpの第一引数は数字変数です。"},
      {"itoa %0,1", "構文エラー|itoaの第一引数は文字変数です。"},
      {"itoa2 %0,1", "構文エラー|itoaの第一引数は文字変数です。"},
      {"atoi $0,\"1\"", "構文エラー|atoiの第一引数は数字変数です。"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunScript(GameToEnd(c.body)).Error(), c.expected) << c.body;
}

// `count` dimensions of two elements each.
std::string Dims(int count) {
  // For example, Dims(3) gives "[1][1][1]"; a maximum index of 1 means two elements per dimension.
  std::string text;
  for (int i = 0; i < count; ++i) text += "[1]";
  return text;
}

TEST(VarErrors, RangesDivisorsDeclarationsAndArguments) {
  struct Case {
    std::string define;
    std::string body;
    const char* expected;  // caption|message
  };
  // mov5 from %4092 is refused because its span would reach %4096. A 19-digit literal is rejected,
  // with its first 18 digits in the message. [4096][4096] asks for 4097 * 4097 elements. A for
  // loop does not count as a subroutine for getparam. Subscript errors number the dimension from
  // 1.
  const Case cases[] = {
      {"", "mov5 %4092,1,2,3,4,5", "エラー|変数番号が範囲外をさしています。"},
      {"", "mov %4096,1", "エラー|変数番号が範囲外をさしています。"},
      {"", "mov $4096,\"\"", "エラー|文字列変数番号が範囲外です。"},
      {"", "mov %0,1234567890123456789", "構文エラー|数字が長すぎます。:123456789012345678"},
      {"", "div %0,0", "０除算エラー|０で除算しました。"},
      {"", "mod %0,1-1", "０除算エラー|０で剰余演算しました。"},
      {"", "rnd %0,0", "エラー|rndの範囲に０が指定されました。"},
      {"", "rnd2 %0,6,5", "エラー|rnd2の範囲指定が間違っています（最小値6 最大値5）"},
      {"intlimit 4096,0,1\n", "", "エラー|変数番号が範囲外をさしています。"},
      {"intlimit -1,0,1\n", "", "エラー|変数番号が範囲外をさしています。"},
      {"", "split \"ab\",\"\",$0", "エラー|splitの分割文字は一文字です"},
      {"", "splitnum \"ab\",\",,\",1,$0", "エラー|splitの分割文字は一文字です"},
      {"", "split \"ab\",\",\",$0,?0[0]",
       "エラー|splitに指定できるのは数字変数か文字変数です（配列は現在のところ不可）"},
      {"dim 0[1]\n", "", "エラー|Dim文の第一引数は~数字です。"},
      {"dim ?3[1]\ndim ?3[2]\n", "", "エラー|配列変数の二重宣言です。"},
      {"dim ?3\n", "", "エラー|配列の次元数は1から20までです（指定値0）"},
      {"dim ?3" + Dims(20) + "\n", "", "no error"},
      {"dim ?3" + Dims(21) + "\n", "", "エラー|配列の次元数は1から20までです（指定値21）"},
      {"dim ?3[-1]\n", "", "エラー|配列の添字の最大値が負です（指定値-1）"},
      {"dim ?3[4096][4096]\n", "", "エラー|配列変数の要素数が多すぎます。"},
      {"dim ?3[9999999]\ndim ?4[9999999]\n", "", "エラー|配列変数の要素数が多すぎます。"},
      {"dim ?0[2][3]\n", "mov ?0[3][0],1",
       "エラー|配列の添字が宣言された範囲を超えています（第1次元 最大値2 指定値3）"},
      {"dim ?0[2][3]\n", "mov ?0[1],1", "エラー|配列の添字指定が間違っています。"},
      {"dim ?0[2][3]\n", "mov ?1[1][1],1", "エラー|配列の添字指定が間違っています。"},
      {"dim ?0[2][3]\n", "movl ?0[1][1],1", "エラー|配列の添字指定が間違っています。"},
      {"dim ?0[2][3]\n", "movl ?0[1],1,2,3",
       "構文エラー|コンマが必要なところにコンマが有りません。"},
      {"numalias ten,1\nnumalias TEN,2\n", "",
       "エラー|数字エイリアスtenが二重定義されています。"},
      {"stralias s,\"a\"\nstralias s,\"b\"\n", "",
       "エラー|文字列エイリアスsが二重定義されています。"},
      {"numalias ,5\n", "", "構文エラー|数字エイリアスの名前がありません。"},
      {"stralias ,\"a\"\n", "", "構文エラー|文字列エイリアスの名前がありません。"},
      {"", "dim ?0[1]", "構文エラー|不正な命令\"dim\"です。"},
      {"", "intlimit 1,0,1", "構文エラー|不正な命令\"intlimit\"です。"},
      {"", "numalias a,1", "構文エラー|不正な命令\"numalias\"です。"},
      {"", "stralias a,\"\"", "構文エラー|不正な命令\"stralias\"です。"},
      {"", "getparam %0", "エラー|getparamはサブルーチンの中で使ってください。"},
      {"", "for %9 = 1 to 2\ngetparam %0\nnext",
       "エラー|getparamはサブルーチンの中で使ってください。"},
      {"defsub f\n", "f 1\nend\n*f\ngetparam ?0", "エラー|getparam指定が間違っています。"},
      {"defsub f\n", "f 1\nend\n*f\ngetparam i%0",
       "エラー|数字変数があるべきところで数字変数がありません"},
      {"defsub f\n", "f %1\nend\n*f\ngetparam s%0",
       "エラー|文字列変数があるべきところで文字列変数がありません"},
      {"defsub f\n", "f 1\nend\n*f\ngetparam %0,%1",
       "構文エラー|コンマが必要なところにコンマが有りません。"},
      {"", "gettag %0", "エラー|gettagはサブルーチンの中で使ってください。"},
      {"", "gosub *t\nend\n*t\ngettag %0,?0", "エラー|gettag指定が間違っています。"},
  };
  // Each case runs as a game of its own, since a case ends the run in an error box or, for the
  // accepted twenty-dimension dim, finishes without error.
  for (const Case& c : cases)
    EXPECT_EQ(RunScript(GameToEnd(c.body, c.define)).Error(), c.expected) << c.define << c.body;
}

}  // namespace
}  // namespace vrt::test
