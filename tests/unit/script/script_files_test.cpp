// Loading the script files, the first line, labels, and the error box's
// position and excerpt.
#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "script/script_files.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

std::string Scramble(const std::string& s, unsigned char key) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) ^ key);
  return out;
}

const char* kEnd = "*define\ngame\n*start\nend\n";

TEST(ScriptFiles, SourcesAndJoining) {
  struct Case {
    std::map<std::string, std::string> files;
    std::string text;  // the joined script up to the first LF after the last file
    bool fromText;
  };
  const std::string lfs98(98, '\n');
  const Case cases[] = {
      // text files: file 0, LF, file 1, LF, ... every missing file still adds its LF
      {{{"0.txt", "a"}, {"1.txt", "b"}}, "a\nb\n" + lfs98, true},
      // a two-digit name stands in for a missing one-digit name
      {{{"00.txt", "a"}, {"02.txt", "c"}}, "a\n\nc\n" + std::string(97, '\n'), true},
      // the one-digit file wins when both exist
      {{{"0.txt", "a"}, {"00.txt", "z"}}, "a\n\n" + lfs98, true},
      // text mode: CR LF becomes LF, a lone CR stays, 0x1A ends the file
      {{{"0.txt", "x\r\ny\rz\x1Aignored"}}, "x\ny\rz\n\n" + std::string(98, '\n'), true},
      // NUL bytes are kept (the interpreter stops at them)
      {{{"0.txt", std::string("p\0q", 3)}}, std::string("p\0q\n", 4) + std::string(99, '\n'), true},
      // compiled files, each with its own key, plus one LF
      {{{"vtcode.dat", Scramble("*define\r\n", kDatKey)}}, "*define\r\n\n", false},
      {{{"vtcode.zat", Scramble("abc", kZatKey)}, {"vtcode.dat", "zzz"}}, "abc\n", false},
      // nothing at all: the 100 separating LFs
      {{}, std::string(100, '\n'), true},
  };
  for (const Case& c : cases) {
    GameDir dir;
    for (auto& [name, bytes] : c.files) dir.Write(name, bytes);
    GameRun r = RunGame(dir);  // ends in an error box (no *define); the loaded text stays
    const ScriptState& s = r.engine->script;
    EXPECT_EQ(std::string(s.program.scriptText.data(), s.program.scriptLength), c.text);
    EXPECT_EQ(s.program.scriptText[s.program.scriptLength], '\0');
    EXPECT_EQ(s.program.fromTextFiles, c.fromText);
  }
}

TEST(ScriptFiles, FirstLineDirectives) {
  struct Case {
    std::string firstLine;
    int width, height, border;
  };
  const Case cases[] = {
      {";mode800,value500", 800, 600, 500},
      {";value500", 640, 480, 500},
      {";mode320", 320, 240, 200},
      {";mode400", 400, 300, 200},
      {";MODE800", 640, 480, 200},  // directives are case-sensitive
      {";value-5", 640, 480, 0},    // a negative border makes every variable global
      {"; plain comment", 640, 480, 200},
  };
  for (const Case& c : cases) {
    GameDir dir;
    dir.Write("0.txt", c.firstLine + "\n" + kEnd);
    GameRun r = RunGame(dir);
    EXPECT_FALSE(r.errorBox) << c.firstLine << ": " << r.text;
    EXPECT_EQ(r.engine->host.screenWidth, c.width) << c.firstLine;
    EXPECT_EQ(r.engine->host.screenHeight, c.height) << c.firstLine;
    EXPECT_EQ(r.engine->script.vars.globalBorder, c.border) << c.firstLine;
    // The client area is centred on the (1920 x 1080 headless) desktop.
    int left = 0, top = 0;
    r.platform->MainWindowPosition(left, top);
    EXPECT_EQ(left, 960 - c.width / 2) << c.firstLine;
    EXPECT_EQ(top, 540 - c.height / 2) << c.firstLine;
  }
}

TEST(ScriptFiles, TooLargeBorderEndsWithMinusOne) {
  GameDir dir;
  dir.Write("0.txt", std::string(";value4095\n") + kEnd);
  GameRun r = RunGame(dir, "answer ok\n");
  EXPECT_FALSE(r.errorBox);
  EXPECT_EQ(r.exitCode, -1);
}

TEST(ScriptFiles, Labels) {
  GameDir dir;
  dir.Write("0.txt",
            "*define\n"
            "game\n"
            "  *Start  \n"
            "*inline end\n"
            "x *notalabel\n");
  GameRun r = RunGame(dir);
  const Engine& e = *r.engine;
  ASSERT_EQ(e.script.program.labels.size(), 3u);
  EXPECT_EQ(e.script.program.labels[1].name, "start");
  // alone on its line: execution continues on the next line
  EXPECT_EQ(e.script.program.scriptText.substr(FindLabel(e, "START"), 7), "*inline");
  // followed by text: execution continues right after the name
  EXPECT_EQ(e.script.program.scriptText.substr(FindLabel(e, "inline"), 3), "end");
  EXPECT_EQ(FindLabel(e, "notalabel"), -1);
  EXPECT_EQ(r.exitCode, 0);
}

TEST(ScriptFiles, LabelErrors) {
  struct Case {
    std::string script;
    std::string error;  // caption|first line of the box
  };
  std::string many;
  for (int i = 0; i <= kMaxLabels; ++i) many += "*l" + std::to_string(i) + "\n";
  const Case cases[] = {
      {"*define\n*Define\n", "エラー|ラベル*defineの多重定義です。"},
      {"*start\nend\n", "ラベルエラー|ラベル*defineは存在しません"},
      {"*define\ngame\n*start\ngoto *Nowhere\n", "ラベルエラー|ラベル*nowhereは存在しません"},
      {"*define\n" + std::string(300, 'a') + "\n", "命令エラー|長すぎるトークンです:" + std::string(254, 'a')},
      {many, "エラー|ラベルの数が多すぎます。(最大10000)"},
  };
  for (const Case& c : cases) {
    GameDir dir;
    dir.Write("0.txt", c.script);
    GameRun r = RunGame(dir);
    ASSERT_TRUE(r.errorBox) << c.error;
    EXPECT_EQ(r.Error(), c.error);
  }
}

TEST(ErrorBox, PositionAndExcerpt) {
  GameDir dir;
  dir.Write("0.txt", "*define\ngame\n");
  dir.Write("1.txt", "*start\n;one\n;two\nfoo 1\n");
  GameRun r = RunGame(dir);
  ASSERT_TRUE(r.errorBox);
  EXPECT_EQ(r.caption, "構文エラー");
  EXPECT_EQ(r.text, "不正な命令\"foo\"です。\n\n1.txt line:4\n\n|;one\n|;two\n>foo ");
}

TEST(ErrorBox, TwoDigitFileNamesAndFirstLine) {
  GameDir dir;
  dir.Write("00.txt", "bad\n");
  GameRun r = RunGame(dir);
  ASSERT_TRUE(r.errorBox);
  EXPECT_EQ(r.text, "ラベル*defineは存在しません\n\n00.txt line:1\n");

  GameDir plain;
  plain.Write("0.txt", "*define\nnope\n");
  GameRun p = RunGame(plain);
  EXPECT_EQ(p.text, "不正な命令\"nope\"です。\n\n0.txt line:2\n*define\n>nope");
}

TEST(ErrorBox, EndOfScriptAndDisplayTextInDefine) {
  struct Case {
    std::string script;
    std::string error;
  };
  const Case cases[] = {
      {"*define\ngame\n*start\n", "スクリプトエラー|ファイルの終端に達しました。"},
      {"*define\nこんにちは\ngame\n", "定義ブロックエラー|*defineブロックには、表示文はおけません。"},
      {"*define\ngame\n*start\nreset_x\n", "構文エラー|不正な命令\"reset_x\"です。"},
      // commands of the other pass are unknown in this one
      {"*define\nreset\n", "構文エラー|不正な命令\"reset\"です。"},
      {"*define\ngame\n*start\ngame\n", "構文エラー|不正な命令\"game\"です。"},
  };
  for (const Case& c : cases) {
    GameDir dir;
    dir.Write("0.txt", Utf8ToSjis(c.script));
    GameRun r = RunGame(dir);
    ASSERT_TRUE(r.errorBox) << c.script;
    EXPECT_EQ(r.Error(), c.error);
  }
}

TEST(Interpreter, StatementsLabelsAndComments) {
  GameDir dir;
  dir.Write("0.txt",
            "*define\n"
            "game ; the definition section ends here\n"
            "*start:definereset_not_called ;\n");
  GameRun r = RunGame(dir);
  ASSERT_TRUE(r.errorBox);
  // a label followed by a colon and a command runs the command
  EXPECT_EQ(r.text.substr(0, r.text.find('\n')), "不正な命令\"definereset_not_called\"です。");
}

TEST(Interpreter, DefineresetReloadsTheScript) {
  GameDir dir;
  // The first run rewrites nothing itself; the test checks that a second
  // engine cycle ran the definition section again (the label table is
  // rebuilt, so a duplicate is not reported) and ended.
  dir.Write("0.txt",
            "*define\n"
            "game\n"
            "*start\n"
            "definereset\n");
  GameRun r = RunGame(dir, "", 5000);
  // definereset loops forever through the cycle; the time limit ends it
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_FALSE(r.errorBox);
}

}  // namespace
}  // namespace vrt::test
