// The text-input dialogs and textfield: the rules on 決定, the headless
// dialog answers, the edit field's editing and its picture.
#include "input/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine.h"
#include "platform/encoding.h"
#include "support/game_fixture.h"
#include "support/platform_fixture.h"

namespace vrt::test {
namespace {

TEST(InputRules, TextIsRefusedEmptyTooLongOrNotFullWidth) {
  struct Case {
    std::string utf8;
    int maxBytes;
    bool fullWidthOnly;
    std::string_view problem;
  };
  const Case cases[] = {
      {"", 10, false, "文字列を入力してください。"},
      {"", 10, true, "文字列を入力してください。"},
      {"abcd", 4, false, ""},
      {"abcde", 4, false, "文字列が長すぎます。"},
      {"ああ", 4, true, ""},  // four bytes
      {"あああ", 4, true, "文字列が長すぎます。"},
      {"aあ", 10, true, "全て全角文字で入力してください。"},
      {"あa", 10, true, "全て全角文字で入力してください。"},
      {"ｱ", 10, true, "全て全角文字で入力してください。"},  // half-width kana: one byte
      {"aあ", 10, false, ""},
      {"x", -1, false, "文字列が長すぎます。"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextInputProblem(Sj(c.utf8), c.maxBytes, c.fullWidthOnly), c.problem) << c.utf8;
  }
}

TEST(InputRules, NumbersAreDigitsWithAnOptionalLeadingMinus) {
  struct Case {
    std::string text;
    bool accepted;
  };
  const Case cases[] = {
      {"-12", true},  {"0", true},   {"", true},    {"-", true},    {"1-2", false},
      {"--1", false}, {"+1", false}, {" 1", false}, {"1.5", false}, {"１", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberInputProblem(Sj(c.text)).empty(), c.accepted) << c.text;
  }
  EXPECT_EQ(NumberInputProblem("1-2"), "数値を入力してください。");
}

TEST(EditField, TypedBytesBuildShiftJisTextAndBackspaceTakesWholeCharacters) {
  struct Case {
    std::string start;
    std::string bytes;  // typed one by one
    std::string text;
  };
  const std::string a = Sj("あ"), i = Sj("い");
  const Case cases[] = {
      {"", "ab", "ab"},
      {"x", a, "x" + a},
      {"", a + "\b", ""},
      {"a" + a, "\b", "a"},
      {a + "a", "\b\b", ""},
      {"", "\b", ""},
      {"", std::string("a\x01\x7F", 3), "a"},  // other control bytes are not text
      {"", a.substr(0, 1), ""},                // a lead byte waits for its trail
      {"", a.substr(0, 1) + "\b" + "z", "z"},  // a control byte drops a waiting lead byte
      {"q", a.substr(0, 1) + a.substr(1), "q" + a},
      {i, "z", i + "z"},
  };
  for (const Case& c : cases) {
    std::string text = c.start, lead;
    for (char byte : c.bytes) EditFieldText(text, lead, static_cast<unsigned char>(byte));
    EXPECT_EQ(text, c.text) << SjisToUtf8(c.start) << " + " << c.bytes.size() << " bytes";
  }
}

// A game run headless with its standard error, which shows the dialogs and
// boxes with their answers.
struct DialogRun {
  GameRun run;
  std::string err;
};

DialogRun RunDialogGame(const std::string& body, const std::string& input) {
  ::testing::internal::CaptureStderr();
  DialogRun r{RunScript(Game(body), input), ""};
  r.err = ::testing::internal::GetCapturedStderr();
  return r;
}

TEST(InputDialogs, NumbersAreCheckedOn決定AndTheBoxKeepsTheDialogOpen) {
  DialogRun r = RunDialogGame("inputnum %1\nend\n", "answer \"1-2\"\nanswer ok\nanswer \"-12\"\n");
  ASSERT_FALSE(r.run.errorBox) << r.run.Error();
  EXPECT_EQ(r.run.Num(1), -12);
  EXPECT_NE(r.err.find("vrt: dialog: 数値入力\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("vrt: message box: 数値入力\n数値を入力してください。\n"), std::string::npos)
      << r.err;
}

TEST(InputDialogs, AnswersEnterTextPress決定OrClose) {
  struct Case {
    std::string body;
    std::string input;
    std::string result;  // $1, UTF-8
    std::string stderrHas;
  };
  const std::string longText(300, 'a');
  const Case cases[] = {
      // The default stands until an answer changes it.
      {"input $1,\"名前？\",\"太郎\",10,0\n", "answer ok\n", "太郎",
       "vrt: dialog: 文字列入力\n名前？\n"},
      {"input $1,\"名前？\",\"太郎\",10,0\n", "answer \"花子\"\n", "花子", ""},
      // Closing gives the default back...
      {"input $1,\"名前？\",\"太郎\",10,0\n", "answer close\n", "太郎", ""},
      {"input $1,\"名前？\",\"太郎\",10,0\n", "answer \"\"\nanswer ok\nanswer cancel\n", "太郎",
       ""},
      // ... and is refused without one: the dialog takes the next answer.
      {"input $1,\"p\",\"\",10,0\n", "answer close\nanswer \"abc\"\n", "abc",
       "vrt: the dialog cannot be closed\n"},
      {"inputstr $1,\"p\",10,0\n", "answer cancel\nanswer \"abc\"\n", "abc",
       "vrt: the dialog cannot be closed\n"},
      // The rules, each box answered, then a text that passes.
      {"inputstr $1,\"p\",4,0\n", "answer \"abcde\"\nanswer ok\nanswer \"abcd\"\n", "abcd",
       "vrt: message box: 文字列入力\n文字列が長すぎます。\n"},
      {"inputstr $1,\"p\",10,1\n", "answer \"aあ\"\nanswer ok\nanswer \"ああ\"\n", "ああ",
       "vrt: message box: 文字列入力\n全て全角文字で入力してください。\n"},
      {"inputstr $1,\"p\",10,0\n", "answer \"\"\nanswer ok\nanswer \"z\"\n", "z",
       "vrt: message box: 文字列入力\n文字列を入力してください。\n"},
      // The variable keeps at most 255 bytes.
      {"inputstr $1,\"p\",1000,0\n", "answer \"" + longText + "\"\n", longText.substr(0, 255), ""},
      // The four sizes are read (the headless dialog has no size).
      {"input $1,\"p\",\"d\",10,0,200,100,150,20\n", "answer ok\n", "d", ""},
  };
  for (const Case& c : cases) {
    DialogRun r = RunDialogGame(c.body + "end\n", c.input);
    ASSERT_FALSE(r.run.errorBox) << c.body << r.run.Error();
    EXPECT_EQ(r.run.Str(1), c.result) << c.body << c.input;
    EXPECT_EQ(r.run.stopReason, "") << c.body << c.input;
    EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << c.body << r.err;
  }
}

TEST(InputDialogs, NumberDialogTakesItsSizesAndAnEmptyFieldIsZero) {
  DialogRun r = RunDialogGame("mov %1,5\ninputnum %1,200,100,150,20\nend\n", "answer \"\"\n");
  ASSERT_FALSE(r.run.errorBox) << r.run.Error();
  EXPECT_EQ(r.run.Num(1), 0);
}

TEST(InputDialogs, FirstArgumentOfTheWrongKind) {
  struct Case {
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {"input %1,\"p\",\"d\",10,0\n", "inputの第一引数は文字変数です。"},
      {"inputstr %1,\"p\",10,0\n", "inputstrの第一引数は文字変数です。"},
      {"inputnum $1\n", "inputnumの第一引数は数字変数です。"},
      {"textfield %1,0,0,10,10,8,16,0\n", "textfield命令の第一引数は文字列変数です"},
  };
  for (const Case& c : cases) {
    GameRun r = RunScript(Game(c.body + "end\n"));
    ASSERT_TRUE(r.errorBox) << c.body;
    EXPECT_NE(r.text.find(c.message), std::string::npos) << r.Error();
  }
}

TEST(TextField, CharactersAndTheKeyThatEndsIt) {
  struct Case {
    std::string start;  // $1 before, UTF-8
    std::string input;
    std::string result;
    int returnValue;
  };
  const Case cases[] = {
      {"", "idle\nchar abc\nkey Tab\n", "abc", 1},
      {"x", "idle\nchar yz\nkey Return\n", "xyz", 0},
      {"", "idle\nchar あい\nkey Return\n", "あい", 0},
      // Esc empties a field with text and ends an empty one.
      {"old", "idle\nchar ab\nkey Escape\nchar c\nkey Return\n", "c", 0},
      {"old", "idle\nkey Escape\nkey Escape\n", "", 0},
      // A click in the window ends it.
      {"", "idle\nchar ab\nclick 300 300\n", "ab", 0},
  };
  for (const Case& c : cases) {
    GameRun r = RunScript(
        Game("mov $1,\"" + c.start + "\"\nmov %9,7\ntextfield $1,10,20,109,49,8,16,0\nend\n"),
        c.input);
    ASSERT_FALSE(r.errorBox) << r.Error();
    EXPECT_EQ(r.stopReason, "") << c.input;
    EXPECT_EQ(r.Str(1), c.result) << c.input;
    EXPECT_EQ(r.engine->input.returnValue, c.returnValue) << c.input;
    // What ended the field is not a click for the waits after it.
    EXPECT_FALSE(r.engine->input.clicked) << c.input;
  }
}

TEST(TextField, FullWidthOnlyRefusesAndInputContinues) {
  ::testing::internal::CaptureStderr();
  GameRun r = RunScript(Game("textfield $1,10,20,109,49,8,16,1\nend\n"),
                        "idle\nchar aあ\nkey Tab\nanswer ok\nkey Escape\nchar い\nkey Return\n");
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(r.errorBox) << r.Error();
  EXPECT_EQ(r.Str(1), "い");
  // Refused after Tab, ended by Return: no Tab return value.
  EXPECT_EQ(r.engine->input.returnValue, 0);
  EXPECT_NE(err.find("vrt: message box: 文字列入力\n全て全角文字で入力してください。\n"),
            std::string::npos)
      << err;
}

// The field 100 x 30 at (10, 20) with a 16-pixel font: its text row starts
// at y = 20 + (30 - 16) / 2 = 27, the text 2 pixels in from the left edge,
// half-width characters 8 pixels apart, the caret a black column after the
// text.
TEST(TextField, DrawsAWhiteFieldWithBlackTextAndACaretAndRemovesIt) {
  GameDir dir;
  dir.Write("0.txt", Sj(Game("textfield $1,10,20,109,49,8,16,0\nend\n")));
  GameRun r = RunGame(dir, "idle\nchar ab\nidle\nshot open.png\nkey Return\n");
  ASSERT_FALSE(r.errorBox) << r.Error();
  int w = 0, h = 0;
  std::vector<Rgb> open;
  ASSERT_TRUE(ReadPng(dir.path() + "/open.png", w, h, open));
  auto at = [&](const std::vector<Rgb>& p, int x, int y) { return p[size_t(y) * w + x]; };
  const Rgb white{255, 255, 255}, black{0, 0, 0};
  EXPECT_EQ(at(open, 10, 20), white);
  EXPECT_EQ(at(open, 109, 49), white);
  EXPECT_EQ(at(open, 9, 20), black);  // outside: the black screen
  EXPECT_EQ(at(open, 110, 49), black);
  EXPECT_EQ(at(open, 10, 50), black);
  for (int y = 27; y < 43; ++y) EXPECT_EQ(at(open, 28, y), black) << "caret row " << y;
  EXPECT_EQ(at(open, 28, 26), white);
  EXPECT_EQ(at(open, 28, 43), white);
  EXPECT_EQ(at(open, 29, 35), white);
  int dark = 0;
  for (int y = 27; y < 43; ++y)
    for (int x = 12; x < 28; ++x) dark += at(open, x, y).r < 128;
  EXPECT_GT(dark, 10) << "no text drawn";
  // Removed: the window shows the black screen there again.
  const Frame& shown = r.engine->graphics.window;
  ASSERT_EQ(shown.width, 640);
  for (int y = 20; y < 50; ++y) {
    const uint8_t* row = shown.pixels.data() + size_t(shown.Stride()) * (shown.height - 1 - y);
    for (int x = 10; x < 110; ++x)
      ASSERT_EQ(row[3 * x] | row[3 * x + 1] | row[3 * x + 2], 0) << x << "," << y;
  }
}

}  // namespace
}  // namespace vrt::test
