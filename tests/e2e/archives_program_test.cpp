// The archive reader through the vrt program: plug-ins call the exported
// lookups back in the program, and the engine's temporary folder is gone
// after the run, however it ended.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "support/archive_writer.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {
namespace fs = std::filesystem;

constexpr int kGenerousMs = 30'000;

// A game folder with the extractor library as ext.so, registered for
// pack.txt, and a folder to serve as the system's temporary folder.
class ProgramGame : public ::testing::Test {
 protected:
  ProgramGame() {
    fs::copy_file(VRT_EXTRACTOR, fs::path(game.path()) / "ext.so");
    game.Write("pack.txt", "plain.txt=from the library\n");
    game.Write("arc.vta",
               VtaArchive({Stored("x.txt", "via vta"), Packed("table.csv", "row,1\r\nrow,2")}));
    fs::create_directory(tmp());
  }
  std::string tmp() const { return game.path() + "/tmp"; }
  bool TmpEmpty() const { return fs::is_empty(tmp()); }
  Process Run(const std::string& body, const std::string& define) {
    game.Write("0.txt", Game(body, define + "arc \"pack.txt|ext.dll\"\n"));
    return RunVrt({"--headless", "--shots", game.path(), "--state-on-exit", "s.txt", game.path()},
                  {{"TMPDIR", tmp()}});
  }
  GameDir game;
};

// The library asks the program for "x.txt" through VTAGetFile and copies
// the entry's bytes itself.
TEST_F(ProgramGame, AnExtractorCallsVTAGetFileBackInTheProgram) {
  Process p = Run("readfile $0, \"vta:x.txt\"\nreadfile $1, \"plain.txt\"\nend\n", "vta\n");
  EXPECT_EQ(p.exitCode, 0) << p.err;
  EXPECT_EQ(p.err, "");
  EXPECT_EQ(game.Read("s.txt"),
            "pos 0.txt 8\n$0 \"via vta\"\n$1 \"from the library\"\nstack 0\nbg \"black\"\nwindow 0 0 0 640 480\nfont \"ＭＳ ゴシック\" \"ＭＳ ゴシック\" 0\npen 0 0\npage \"\"\n"
            "vta 0 \"\" \"\"\narc \"pack.txt|ext.dll\"\n");
  EXPECT_TRUE(TmpEmpty());
}

TEST_F(ProgramGame, AnExtractorCallsVT2GetFileBackInTheProgram) {
  game.Write("00.vt2", Vt2Archive({{"y.txt", "why"}}));
  Process p = Run("fileexist %0, \"vt2:y.txt\"\nfileexist %1, \"vt2:none.txt\"\nend\n", "");
  EXPECT_EQ(p.exitCode, 0) << p.err;
  EXPECT_EQ(game.Read("s.txt"), "pos 0.txt 7\n%0 1\nstack 0\nbg \"black\"\nwindow 0 0 0 640 480\nfont \"ＭＳ ゴシック\" \"ＭＳ ゴシック\" 0\npen 0 0\npage \"\"\nvt2\narc \"pack.txt|ext.dll\"\n");
}

// An error box while an extracted CSV file is open: the file and the
// engine's folder go.
TEST_F(ProgramGame, NothingIsLeftAfterAnErrorBox) {
  Process p = Run("csvopen \"table.csv\", \"r\"\ncsvread $0\nbogus\n", "vta\n");
  EXPECT_EQ(p.exitCode, 0);
  EXPECT_NE(p.err.find("vrt: error box"), std::string::npos) << p.err;
  EXPECT_NE(game.Read("s.txt").find("$0 \"row\""), std::string::npos);
  EXPECT_TRUE(TmpEmpty());
}

TEST_F(ProgramGame, NothingIsLeftAfterAStoppingSignal) {
  game.Write("0.txt", Game("csvopen \"table.csv\", \"r\"\n*loop\ngoto *loop\n", "vta\n"));
  RunningVrt vrt({"--headless", game.path()}, {{"TMPDIR", tmp()}});
  ASSERT_TRUE(vrt.Started());
  // The engine's own folder, holding the extracted copy while it is open.
  auto extracted = [&] {
    for (const auto& folder : fs::directory_iterator(tmp()))
      if (fs::exists(folder.path() / "table.csv")) return true;
    return false;
  };
  ASSERT_TRUE(RunningVrt::WaitFor(extracted, kGenerousMs)) << vrt.Err();
  vrt.Signal(SIGTERM);
  Process p = vrt.Finish(kGenerousMs);
  ASSERT_FALSE(p.timedOut);
  EXPECT_EQ(p.err, "vrt: ended by SIGTERM\n");
  EXPECT_TRUE(TmpEmpty());
}

}  // namespace
}  // namespace vrt::test
