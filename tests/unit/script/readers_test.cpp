/*
 * Drives the script readers directly on text loaded with SetText from the ReaderTest fixture,
 * without running a game. Each check calls one reader on the fixture's engine e, then looks at the
 * value returned and, through Here(), the byte where reading stopped. ErrorOf catches what a
 * failing reader raises and gives its caption|message text. State the readers depend on, such as
 * variables, aliases, arrays, integer limits and definePass, is set straight into e.script or
 * e.host beforehand.
 */
#include <gtest/gtest.h>

#include "script/readers.h"
#include "support/reader_fixture.h"

namespace vrt::test {
namespace {

using Readers = ReaderTest;

TEST_F(Readers, NumericExpressions) {
  struct Case {
    const char* text;
    int32_t value;
    char next;  // the byte the expression stops at
  };
  // -7/2 gives -3 and -7 mod 2 gives -1, so both round toward zero. 2147483647+1 wraps to
  // INT32_MIN. An 18-digit literal is kept as its low 32 bits, while 19 digits are refused (see
  // SyntaxErrors). Square brackets group like parentheses, and a single = ends the expression.
  const Case cases[] = {
      {"1+2*3\n", 7, '\n'},
      {"(1+2)*3\n", 9, '\n'},
      {"10 mod 4\n", 2, '\n'},
      {"10mod 4\n", 2, '\n'},
      {"10 mod4\n", 10, 'm'},  // "mod" needs a blank after it
      {"-7/2\n", -3, '\n'},
      {"-7 mod 2\n", -1, '\n'},
      {"3*-2\n", -2, '\n'},  // unary minus binds loosely: 3*0-2
      {"-3*2\n", -6, '\n'},
      {"2*3*4-5-6\n", 13, '\n'},
      {"((2))\n", 2, '\n'},
      {"2 * ( 3 + 4 ) , 9\n", 14, ','},
      {"2147483647+1\n", INT32_MIN, '\n'},
      {"123456789012345678\n", static_cast<int32_t>(123456789012345678LL), '\n'},
      {"5:mov\n", 5, ':'},
      {"1 = 2\n", 1, '='},
      {"[1+2]*2\n", 6, '\n'},
      {"%0/%1\n", INT32_MIN, '\n'},  // the one quotient that overflows wraps
      {"%0 mod %1\n", 0, '\n'},
  };
  // With INT32_MIN and -1, the quotient wraps back to INT32_MIN and the remainder is 0.
  e.script.vars.numVars[0] = INT32_MIN;
  e.script.vars.numVars[1] = -1;
  for (const Case& c : cases) {
    SetText(c.text);
    EXPECT_EQ(EvalNumber(e), c.value) << c.text;
    EXPECT_EQ(Here(), c.next) << c.text;
  }
}

TEST_F(Readers, VariablesAliasesAndIndirection) {
  e.script.vars.numVars[0] = 3;
  e.script.vars.numVars[3] = 42;
  e.script.vars.numVars[1] = 7;
  e.script.vars.strVars[7] = "seven";
  e.script.defs.numAliases.emplace("ten", 10);
  e.script.defs.strAliases.emplace("name", "bob");
  // %%0 reads %0 = 3, then %3 = 42, and adding the alias ten gives 52. Likewise $%1 reads $7.
  SetText("%%0 + ten");
  EXPECT_EQ(EvalNumber(e), 52);
  SetText("%ten");
  EXPECT_EQ(ReadNumTerm(e), 0);  // variable 10
  SetText("$%1+\"!\"+name");
  EXPECT_EQ(EvalString(e), "seven!bob");
  SetText("+5");
  EXPECT_EQ(ReadNumTerm(e), 0);  // a term starting with '+' reads as 0 and leaves the '+'
  EXPECT_EQ(Here(), '+');
}

TEST_F(Readers, StringsColoursAndLabels) {
  // Blanks after the literal are skipped up to the comma, and EvalString returns Shift-JIS bytes.
  SetText("\"あいう\"  , x");
  EXPECT_EQ(SjisToUtf8(EvalString(e)), "あいう");
  EXPECT_EQ(Here(), ',');

  SetText("#FF0000x");
  EXPECT_EQ(ReadColor(e), 0xFF0000);
  EXPECT_EQ(Here(), 'x');
  SetText("\"#75fe1b\"");
  EXPECT_EQ(ReadColor(e), 0x75FE1B);

  // A bare label is lowercased, while one given as a string keeps its case and loses only the *.
  // ReadToken skips leading blanks and lowercases letters and digits up to the blank.
  SetText("*Start_1 :");
  EXPECT_EQ(ReadLabelRef(e), "start_1");
  EXPECT_EQ(Here(), ':');
  SetText("\"*Other\"");
  EXPECT_EQ(ReadLabelRef(e), "Other");

  SetText("  MoV3 %0");
  EXPECT_EQ(ReadToken(e), "mov3");
  EXPECT_EQ(Here(), '%');
}

TEST_F(Readers, SyntaxErrors) {
  struct Case {
    const char* text;
    std::string (*read)(Engine&);
    const char* error;
  };
  // Every reader is wrapped to return a string, so one table of cases fits them all.
  auto num = [](Engine& en) { return std::to_string(EvalNumber(en)); };
  auto str = [](Engine& en) { return EvalString(en); };
  auto col = [](Engine& en) { return std::to_string(ReadColor(en)); };
  auto lab = [](Engine& en) { return ReadLabelRef(en); };
  auto tok = [](Engine& en) { return ReadToken(en); };
  auto comma = [](Engine& en) { return std::string(1, ExpectComma(en)); };
  const std::string longToken(255, 'a');
  // The number that is too long is echoed with only its first 18 digits.
  const Case cases[] = {
      {"1234567890123456789", num, "構文エラー|数字が長すぎます。:123456789012345678"},
      {"(1+2", num, "エラー|式のカッコの対応が間違っています"},
      {"*3", num, "エラー|式が間違っています"},
      {"1+)", num, "エラー|式のカッコの対応が間違っています"},
      {"%4096", num, "エラー|変数番号が範囲外をさしています。"},
      {"%-1", num, "エラー|変数番号が範囲外をさしています。"},
      {"nothing", num, "構文エラー|数字がくるべきところに数字がありません。"},
      {"[1+2", num, "エラー|数値の記述に間違いがあります"},
      {"1/0", num, "０除算エラー|０で除算しました。"},
      {"1 mod 0\n", num, "０除算エラー|０で剰余演算しました。"},
      {"\"abc\ndef\"", str, "構文エラー|文字列中に改行が有ります。"},
      {"$4096", str, "エラー|文字列変数番号が範囲外です。"},
      {"nothing", str, "構文エラー|文字列が来るべきところに文字列がありません。"},
      {"#ff00zz", col, "構文エラー|カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。"},
      {"\"label\"", lab, "実行時エラー|ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。"},
      {"5", lab, "構文エラー|ラベル名が来るべきところにラベル名が来ませんでした。"},
      {"x", comma, "構文エラー|コンマが必要なところにコンマが有りません。"},
      {"(\"f\" \"a\" \"b\"", str, "エラー|ファイル文字列指定は(\"ファイル名\")という形式です。"},
  };
  for (const Case& c : cases) {
    SetText(c.text);
    EXPECT_EQ(ErrorOf([&] { c.read(e); }), c.error) << c.text;
  }
  // A 255-byte token is too long, and the message shows 254 bytes of it.
  SetText(longToken);
  EXPECT_EQ(ErrorOf([&] { tok(e); }), "命令エラー|長すぎるトークンです:" + std::string(254, 'a'));
}

// The readers nest at most 256 deep; the error leaves the nesting count as
// it was before the outermost read, so reading goes on normally after it.
TEST_F(Readers, NestingLimitUnwindsItsCount) {
  // Each % opens one more nested read, so 300 of them pass the 256 limit. 250 brackets stay inside
  // it.
  SetText(std::string(300, '%') + "0");
  EXPECT_EQ(ErrorOf([&] { EvalNumber(e); }), "エラー|式の入れ子が深すぎます。");
  EXPECT_EQ(e.script.reader.nesting, 0);
  SetText(std::string(250, '[') + "7" + std::string(250, ']'));
  EXPECT_EQ(EvalNumber(e), 7);
  EXPECT_EQ(e.script.reader.nesting, 0);
}

TEST_F(Readers, StringLimits) {
  // A literal of exactly kMaxStringBytes is accepted. One byte more is refused with the text
  // echoed, while a concatenation that grows too long is refused without it.
  std::string full(kMaxStringBytes, 'x');
  SetText("\"" + full + "\"");
  EXPECT_EQ(EvalString(e).size(), static_cast<size_t>(kMaxStringBytes));
  SetText("\"" + full + "y\"");
  EXPECT_EQ(ErrorOf([&] { EvalString(e); }), "構文エラー|文字列が長すぎます。:" + full);
  e.script.vars.strVars[0] = full;
  SetText("$0+\"z\"");
  EXPECT_EQ(ErrorOf([&] { EvalString(e); }), "エラー|文字列が長すぎます。");
}

TEST_F(Readers, ArraysCheckTheirDeclaration) {
  ScriptArray a;
  a.number = 5;
  // maxIndex holds the highest subscript of each dimension, so the sizes are 3 and 4, 12 elements
  // in all, stored row by row: [1][2] is element 1*4+2 = 6. arrayIndex maps array number 5 to slot
  // 0 of arrays.
  a.maxIndex = {2, 3};
  a.elements.assign(12, 0);
  a.elements[1 * 4 + 2] = 99;
  e.script.defs.arrays.push_back(a);
  e.script.defs.arrayIndex[5] = 0;
  SetText("?5[1][2]");
  EXPECT_EQ(ReadNumTerm(e), 99);
  SetText("?5[1]");
  EXPECT_EQ(ErrorOf([&] { ReadNumTerm(e); }), "エラー|配列の添字指定が間違っています。");
  SetText("?6[1][2]");
  EXPECT_EQ(ErrorOf([&] { ReadNumTerm(e); }), "エラー|配列の添字指定が間違っています。");
  SetText("?5[1][4]");
  // Bounds are inclusive and dimensions are numbered from 1 in the message, so subscript 4 against
  // a highest index of 3 fails.
  EXPECT_EQ(ErrorOf([&] { ReadNumTerm(e); }),
            "エラー|配列の添字が宣言された範囲を超えています（第2次元 最大値3 指定値4）");
  SetText("?5[-1][0]");
  EXPECT_EQ(ErrorOf([&] { ReadNumTerm(e); }),
            "エラー|配列の添字が宣言された範囲を超えています（第1次元 最大値2 指定値-1）");
  SetText("?5[1][2");
  EXPECT_EQ(ErrorOf([&] { ReadNumTerm(e); }), "エラー|配列変数指定が間違っています。");
  // Subscripts follow each other directly: a blank ends them.
  SetText("?5[1] [2]");
  EXPECT_EQ(ErrorOf([&] { ReadNumTerm(e); }), "エラー|配列の添字指定が間違っています。");
}

TEST_F(Readers, Conditions) {
  e.script.vars.numVars[0] = 1;
  e.script.vars.numVars[1] = 2;
  e.script.vars.strVars[0] = "abc";
  struct Case {
    const char* text;
    bool invert;
    bool result;
  };
  // & and && mean the same, as do | and ||, = and ==, <> and !=. With invert, each comparison is
  // negated, so notif of a true a && b is false. Strings compare byte by byte as unsigned values,
  // and a prefix is smaller than the longer string.
  const Case cases[] = {
      {"%0 == 1 && %1 == 2", false, true},
      {"%0 == 1 && %1 == 3", false, false},
      {"%0 == 1 & %1 = 2", false, true},
      {"%0 == 1 && %1 == 2", true, false},  // notif: both inverted
      {"%0 == 5 && %1 == 6", true, true},
      {"%0 == 5 || %1 == 2", false, true},
      {"%0 <> 1 | %1 != 2", false, false},
      {"%1 >= 2 && %1 <= 2 && %1 > 1 && %1 < 3", false, true},
      {"-1 < 0", false, true},
      {"$0 == \"abc\"", false, true},
      {"$0 < \"abd\"", false, true},
      {"$0 > \"ab\"", false, true},       // a shorter prefix is smaller
      {"\"\x82\xa0\" > \"z\"", false, true},  // bytes compare unsigned
  };
  for (const Case& c : cases) {
    // Instead of SetText, the condition text is followed by 2048 NUL bytes, and scriptLength
    // covers only the text.
    e.script.program.scriptText = std::string(c.text) + std::string(2048, '\0');
    e.script.program.scriptLength = static_cast<int>(std::string(c.text).size());
    e.script.scriptPos = 0;
    EXPECT_EQ(EvalCondition(e, c.invert), c.result) << c.text;
  }
  SetText("%0 == 1 && %1 == 2 || %0 == 1");
  EXPECT_EQ(ErrorOf([&] { EvalCondition(e, false); }), "エラー|&と|は混在させないでください。");
  SetText("%0 ! 1");
  EXPECT_EQ(ErrorOf([&] { EvalCondition(e, false); }), "エラー|if条件式が間違っています。");
  SetText("foo == 1");
  EXPECT_EQ(ErrorOf([&] { EvalCondition(e, false); }), "エラー|if条件式が間違っています。");
  // With definePass set, fchk and lchk are refused.
  e.host.definePass = true;
  SetText("fchk \"a.bmp\"");
  EXPECT_EQ(ErrorOf([&] { EvalCondition(e, false); }), "エラー|fchk条件式は、定義ブロックでは使えません。");
  SetText("lchk *a");
  EXPECT_EQ(ErrorOf([&] { EvalCondition(e, false); }), "エラー|lchk条件式は、定義ブロックでは使えません。");
}

TEST_F(Readers, IntegerLimitsClampOnlyLimitedVariables) {
  // Only variables listed in limitedVars are clamped into intMin..intMax, so %4 keeps 50.
  e.script.defs.intMin[3] = 0;
  e.script.defs.intMax[3] = 10;
  e.script.defs.limitedVars = {3};
  SetNumVar(e, 3, 50);
  EXPECT_EQ(e.script.vars.numVars[3], 10);
  SetNumVar(e, 3, -5);
  EXPECT_EQ(e.script.vars.numVars[3], 0);
  SetNumVar(e, 4, 50);
  EXPECT_EQ(e.script.vars.numVars[4], 50);
}

}  // namespace
}  // namespace vrt::test
