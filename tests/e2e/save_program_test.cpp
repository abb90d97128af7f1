// Saving and loading through the vrt program: a scene that uses the
// graphics, the text window's settings, variables, the call stack and sound
// is saved, changed and loaded back, in the same run and in a new one, and
// the state dumps before the save and after the load must be equal; the
// slot commands and what a damaged or stale save does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/decoders.h"
#include "platform/encoding.h"
#include "support/game_fixture.h"
#include "support/sound_fixture.h"

namespace vrt::test {
namespace {

// A 24-bit picture of one colour as a BMP file.
std::string Bmp(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  Surface s;
  CreateSurface(s, width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = s.Row(y) + 3 * x;
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  const std::vector<uint8_t> bytes = EncodeBmp(s);
  return {bytes.begin(), bytes.end()};
}

void WriteAssets(GameDir& dir) {
  dir.Write("a.bmp", Bmp(40, 30, 255, 0, 0));
  dir.Write("s.bmp", Bmp(60, 120, 0, 255, 0));
  dir.Write("b.wav", ToneWav(500, 1.0, 8000));
}

// The scene: every line before `savegame 1` is the same in both runs, byte
// for byte, so the saved statement and the call stack's byte positions
// hold. `first` is a ten-byte statement the second run replaces.
std::string Scene(const std::string& first, const std::string& afterClick) {
  return Game(first +
                  "\n"
                  "bg \"#336699\",1\n"
                  "lsp 5,\"a.bmp\",100,50\n"
                  "lsp2 3,\"a.bmp\",200,200,150,50,45\n"
                  "ld c,\"s.bmp\",1\n"
                  "mov %1,42:mov $2,\"hello\"\n"
                  "setwindow 30,300,20,4,20,20,0,2,10,1,1,#224466,20,290,620,460\n"
                  "textcolor #ffcc00\n"
                  "monocro #806040\n"
                  "bgm \"b.wav\"\n"
                  "gosub *sub\n"
                  "end\n"
                  "*sub\n"
                  "savegame 1\n"
                  "click\n" +
                  afterClick,
              "dim ?7[3]\n");
}

TEST(SaveLoad, ALoadedGameIsTheSavedOneInTheSameRun) {
  GameDir dir;
  WriteAssets(dir);
  // The second pass through the click comes from the load: a marker slot
  // written after the save tells it apart.
  dir.Write("0.txt", Utf8ToSjis(Scene("mov %149,0",
                                      "savefileexist %150,2\n"
                                      "if %150 == 1 goto *done\n"
                                      "savegame 2\n"
                                      "mov %1,7:csp 5:bg black,1:bgmstop:mov $2,\"x\":mov ?7[1],5\n"
                                      "loadgame 1\n"
                                      "*done\n"
                                      "end\n")));
  dir.Write("in.txt", "idle\nstate before.txt\nclick\nidle\nstate after.txt\nclick\n");
  Process p =
      RunVrt({"--headless", "--input", dir.path() + "/in.txt", "--shots", dir.path(), dir.path()});
  ASSERT_EQ(p.exitCode, 0) << p.err;
  const std::string before = dir.Read("before.txt");
  ASSERT_NE(before.find("sound bgm"), std::string::npos) << before;
  ASSERT_NE(before.find("sprite 5"), std::string::npos) << before;
  EXPECT_EQ(dir.Read("after.txt"), before);
}

TEST(SaveLoad, ASaveLoadsInANewProcess) {
  GameDir dir;
  WriteAssets(dir);
  dir.Write("0.txt", Utf8ToSjis(Scene("mov %149,0", "end\n")));
  dir.Write("in.txt", "idle\nstate before.txt\nclick\n");
  Process first =
      RunVrt({"--headless", "--input", dir.path() + "/in.txt", "--shots", dir.path(), dir.path()});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_TRUE(dir.Exists("save1.dat"));
  // The second run loads at once; the game goes on at the saved statement.
  dir.Write("0.txt", Utf8ToSjis(Scene("loadgame 1", "end\n")));
  dir.Write("in.txt", "idle\nstate after.txt\nclick\n");
  Process second =
      RunVrt({"--headless", "--input", dir.path() + "/in.txt", "--shots", dir.path(), dir.path()});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(dir.Read("after.txt"), dir.Read("before.txt"));
}

TEST(SaveLoad, SavesFromOneSavePointAndASaveAfterALoadWriteTheSameBytes) {
  GameDir dir;
  WriteAssets(dir);
  // With save points off, both saves write the save point taken before
  // saveoff. The load goes back to that statement; the saves after it
  // write the loaded state, unchanged by what ran since.
  dir.Write("0.txt", Utf8ToSjis(Game("lsp 1,\"a.bmp\",5,5:mov %3,9\nsaveoff\nsavegame 1\n"
                                     "savegame 2\nsavefileexist %150,4\n"
                                     "if %150 == 1 goto *done\nsavegame 4\nloadgame 1\n"
                                     "*done\nmov %3,10\nsavegame 3\nend\n")));
  GameRun r = RunGame(dir);
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(r.Num(3), 10);
  const std::string two = dir.Read("save2.dat");
  ASSERT_FALSE(two.empty());
  EXPECT_EQ(dir.Read("save1.dat"), two);
  EXPECT_EQ(dir.Read("save3.dat"), two);
}

TEST(SaveLoad, SlotCommands) {
  GameDir dir;
  dir.Write("0.txt", Utf8ToSjis(Game("savegame2 3,\"Chapter 2\"\ngetsavestr $1,3\ngetret %1\n"
                                     "savegame 4\ngetsavestr $2,4\ngetret %2\n"
                                     "savefileexist %3,3\nsavefileexist %4,5\n"
                                     "savetime 5,%10,%11,%12,%13\n"
                                     "mov %21,-1:mov %22,-1\nsavetime 3,%20,%21,%22,%23\n"
                                     "savetime2 3,%30,%31,%32,%33,%34\n"
                                     "loadgame 9\nmov %5,1\nend\n")));
  GameRun r = RunGame(dir);
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(r.Str(1), "Chapter 2");
  EXPECT_EQ(r.Num(1), 0);
  EXPECT_EQ(r.Str(2), "");
  EXPECT_EQ(r.Num(2), 1);
  EXPECT_EQ(r.Num(3), 1);
  EXPECT_EQ(r.Num(4), 0);
  // A missing slot sets only the month.
  EXPECT_EQ(r.Num(10), 0);
  EXPECT_EQ(r.Num(11), 0);
  const os::LocalTime now = os::NowLocal();
  EXPECT_EQ(r.Num(20), now.month);
  EXPECT_EQ(r.Num(21), now.day);
  EXPECT_EQ(r.Num(30), now.year - 1900);
  EXPECT_EQ(r.Num(31), now.month);
  // Loading a slot that does not exist does nothing.
  EXPECT_EQ(r.Num(5), 1);
}

TEST(SaveLoad, ScreenCopyBackgroundsKeepTheirPicture) {
  GameDir dir;
  WriteAssets(dir);
  // Slots 1 and 2 saved over a screen copy; saving slot 2 again over a
  // plain background removes its picture.
  dir.Write("0.txt", Utf8ToSjis(Game("bg \"a.bmp\",1\nbgcpy\nsavegame 1\nsavegame 2\n"
                                     "bg white,1\nsavegame 2\nend\n")));
  GameRun r = RunGame(dir);
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_TRUE(dir.Exists("save1.ss"));
  EXPECT_FALSE(dir.Exists("save2.ss"));
  Surface picture;
  const std::string ss = dir.Read("save1.ss");
  ASSERT_TRUE(DecodeBmp({reinterpret_cast<const uint8_t*>(ss.data()), ss.size()}, picture));
  EXPECT_EQ(picture.Width(), 640);
  EXPECT_EQ(picture.BitCount(), 24);
}

TEST(SaveLoad, BrokenAndStaleSaves) {
  struct Case {
    const char* name;
    std::string script;  // the script at load time
    bool truncate;
    const char* error;
    int num2 = 0;  // %2 at the end
  };
  const std::string saving = Game("mov %1,1\n\n\n\nsavegame 1\nend\n");
  const Case cases[] = {
      // The saved statement is on line 8; a script of fewer lines cannot
      // hold it.
      {"fewer lines", Game("loadgame 1\nend\n"), false, "エラー|セーブデータが壊れています。"},
      {"truncated", Game("loadgame 1\n\n\n\nsavegame 1\nend\n"), true,
       "エラー|セーブデータが壊れています。"},
      // The saved statement is line 8's first; %1 comes back.
      {"intact", Game("loadgame 1\n\n\n\nmov %2,5:end\nend\n"), false, "no error", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir dir;
    dir.Write("0.txt", saving);
    ASSERT_EQ(RunGame(dir).Error(), "no error");
    if (c.truncate) {
      const std::string bytes = dir.Read("save1.dat");
      dir.Write("save1.dat", bytes.substr(0, bytes.size() / 2));
    }
    dir.Write("0.txt", c.script);
    GameRun r = RunGame(dir);
    EXPECT_EQ(r.Error(), c.error);
    if (c.num2 != 0) {
      EXPECT_EQ(r.Num(1), 1);
      EXPECT_EQ(r.Num(2), c.num2);
    }
  }
}

TEST(SaveLoad, ErrorsaveLeavesSlot999BeforeTheErrorBox) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    GameDir dir;
    dir.Write("0.txt", Utf8ToSjis(Game("mov %1,5\nnosuchcommand\n", on ? "errorsave\n" : "")));
    Process p = RunVrt({"--headless", dir.path()});
    EXPECT_NE(p.err.find("不正な命令\"nosuchcommand\"です。"), std::string::npos) << p.err;
    EXPECT_EQ(dir.Exists("save999.dat"), on);
  }
}

TEST(GlobalVariables, ComeBackFromGlovalSavInTheNextCycleAndTheNextRun) {
  GameDir dir;
  // The first cycle sets globals, waits (which writes them), changes one
  // more and resets; the second cycle reads what the wait wrote.
  dir.Write("0.txt", Utf8ToSjis(Game("if %301 == 1 goto *second\n"
                                     "mov %300,7:mov %301,1:mov %10,3:mov $300,\"kept\"\nclick\n"
                                     "mov %300,8\ndefinereset\n"
                                     "*second\nmov %11,%300\nend\n",
                                     "globalon\n")));
  GameRun r = RunGame(dir, "idle\nclick\n");
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(r.Num(11), 7);
  EXPECT_EQ(r.Num(10), 0);
  EXPECT_EQ(r.Str(300), "kept");
  ASSERT_TRUE(dir.Exists("gloval.sav"));
  // A new run reads them at its start.
  dir.Write("0.txt", Utf8ToSjis(Game("mov %12,%300\nend\n")));
  GameRun next = RunGame(dir);
  EXPECT_EQ(next.Num(12), 7);
  EXPECT_EQ(next.Num(301), 1);
}

TEST(GlobalVariables, WithoutGlobalonNothingIsWrittenAndADamagedFileIsNotTaken) {
  GameDir dir;
  dir.Write("0.txt", Utf8ToSjis(Game("mov %300,7\nclick\nend\n")));
  ASSERT_EQ(RunGame(dir, "idle\nclick\n").Error(), "no error");
  EXPECT_FALSE(dir.Exists("gloval.sav"));
  // A file cut short: the globals start cleared, and the author is told.
  dir.Write("0.txt", Utf8ToSjis(Game("mov %300,7\nclick\nend\n", "globalon\n")));
  ASSERT_EQ(RunGame(dir, "idle\nclick\n").Error(), "no error");
  const std::string whole = dir.Read("gloval.sav");
  ASSERT_GT(whole.size(), 100u);
  dir.Write("gloval.sav", whole.substr(0, 50));
  dir.Write("0.txt", Utf8ToSjis(Game("mov %12,%300\nend\n")));
  Process p = RunVrt({"--headless", "--state-on-exit", "s.txt", "--shots", dir.path(), dir.path()});
  EXPECT_EQ(p.exitCode, 0);
  EXPECT_NE(p.err.find("gloval.sav is damaged"), std::string::npos) << p.err;
  EXPECT_EQ(dir.Read("s.txt").find("%300 "), std::string::npos) << dir.Read("s.txt");
}

TEST(PersistentFiles, TheLogsAndReadMarksOutliveTheRun) {
  GameDir dir;
  dir.Write("a.bmp", Bmp(4, 4, 1, 2, 3));
  // The first run loads a picture and passes a label; the second finds
  // both in the logs it reads back.
  dir.Write("0.txt",
            Utf8ToSjis(Game("lsp 1,\"a.bmp\",0,0\n*seen\nclick\nend\n", "filelog\nlabellog\n")));
  ASSERT_EQ(RunGame(dir, "idle\nclick\n").Error(), "no error");
  ASSERT_TRUE(dir.Exists("Vrtflog.dat"));
  ASSERT_TRUE(dir.Exists("Vrtllog.dat"));
  // Entries are scrambled: the name is not there as written.
  EXPECT_EQ(dir.Read("Vrtflog.dat").find("A.BMP"), std::string::npos);
  dir.Write("0.txt", Utf8ToSjis(Game("if fchk \"A.bmp\" mov %1,1\nif lchk \"*seen\" mov %2,1\n"
                                     "if fchk \"b.bmp\" mov %3,1\nend\n",
                                     "filelog\nlabellog\n")));
  GameRun r = RunGame(dir);
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(r.Num(1), 1);
  EXPECT_EQ(r.Num(2), 1);
  EXPECT_EQ(r.Num(3), 0);
}

TEST(PersistentFiles, SkippingReadTextStopsAtTextNeverRun) {
  // The same script twice: the first run does not take the jump (its last
  // click wait writes the marks), the second does. Skipping what was read goes through the lines
  // both runs ran and stops at the label only the second reaches.
  const std::string script = Game(
      "click\nisskip %6\nfileexist %9,\"second\"\nif %9 == 1 goto *two\n"
      "filecreate \"second\"\nclick\nend\n*two\nisskip %3\nend\n",
      "kidokuskip\nkidokumode 1\n");
  GameDir dir;
  dir.Write("0.txt", Utf8ToSjis(script));
  // First run: the click wait is new, so the menu's skip is refused.
  GameRun first = RunGame(dir, "idle\nmenu 40006\nclick\nidle\nclick\n");
  ASSERT_EQ(first.Error(), "no error");
  EXPECT_EQ(first.Num(6), 0);
  ASSERT_TRUE(dir.Exists("kidoku.dat"));
  // Second run: the click wait was read, so skipping starts and passes it.
  GameRun second = RunGame(dir, "idle\nmenu 40006\n");
  ASSERT_EQ(second.Error(), "no error");
  EXPECT_EQ(second.Num(6), 1);
  EXPECT_EQ(second.Num(3), 0);
}

TEST(Screenshots, CapturedStretchedByAveragingAndSaved) {
  GameDir dir;
  // The screen: the left half red, the right half blue.
  Surface half;
  CreateSurface(half, 640, 480, 24);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) half.Row(y)[3 * x + (x < 320 ? 2 : 0)] = 255;
  const std::vector<uint8_t> bmp = EncodeBmp(half);
  dir.Write("half.bmp", std::string(bmp.begin(), bmp.end()));
  dir.Write("0.txt",
            Utf8ToSjis(
                Game("bg \"half.bmp\",1\ngetscreenshot 2,1\nsavescreenshot2 \"two.bmp\"\n"
                     "savescreenshot \"again.bmp\"\nsavescreenshot \"none.bmp\"\n"
                     "getscreenshot 1,1\nsavescreenshot \"one.bmp\"\n"
                     "getscreenshot 64,48\ndeletescreenshot\nsavescreenshot \"gone.bmp\"\nend\n")));
  ASSERT_EQ(RunGame(dir).Error(), "no error");
  auto pixel = [&dir](const std::string& file, int x) {
    Surface s;
    const std::string bytes = dir.Read(file);
    EXPECT_TRUE(DecodeBmp({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, s))
        << file;
    const uint8_t* p = s.Row(0) + 3 * x;
    return std::to_string(p[2]) + "," + std::to_string(p[1]) + "," + std::to_string(p[0]);
  };
  EXPECT_EQ(pixel("two.bmp", 0), "255,0,0");
  EXPECT_EQ(pixel("two.bmp", 1), "0,0,255");
  // Kept by savescreenshot2, then discarded by savescreenshot.
  EXPECT_TRUE(dir.Exists("again.bmp"));
  EXPECT_FALSE(dir.Exists("none.bmp"));
  // One pixel averages the whole screen.
  EXPECT_EQ(pixel("one.bmp", 0), "127,0,127");
  EXPECT_FALSE(dir.Exists("gone.bmp"));
}

}  // namespace
}  // namespace vrt::test
