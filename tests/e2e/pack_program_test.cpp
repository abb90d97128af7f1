// The vrt-pack program: archives it makes, read by vrt running a game from
// them; scrambled scripts and CSV files the engine reads; unpacking; its
// usage and its refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "graphics/decoders.h"
#include "graphics/image_load.h"
#include "support/archive_writer.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {
namespace fs = std::filesystem;

// Runs the vrt-pack binary instead of vrt, with no extra environment, and returns its exit code
// and output.
Process Pack(const std::vector<std::string>& args) {
  return RunVrt(args, {}, VRT_PACK_BINARY);
}

// Turns encoded bytes into a string for GameDir::Write and comparisons.
std::string Str(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A 24-bit picture with small steps between neighbours (SPB packs it well)
// and a paletted one (only LZSS can pack it).
Surface Gradient(int width, int height) {
  // Each byte is x/3 + 2*y plus noise of 0 to 2. Since x/3 is the pixel index, all three bytes of
  // a pixel share a base; for example pixel 1 of row 2 starts at 5. The fixed seed 7 makes every
  // call return the same surface. The image-loader test depends on this, because it compares
  // against a fresh Gradient(40, 30).
  Surface s;
  EXPECT_TRUE(CreateSurface(s, width, height, 24));
  std::mt19937 rng(7);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 3; ++x)
      s.Row(y)[x] = static_cast<uint8_t>(x / 3 + 2 * y + rng() % 3);
  return s;
}
// Palette entry i is i*7 and pixel (x, y) is x*y, both truncated to a byte, so the picture is
// fully determined by its size.
Surface Paletted(int width, int height) {
  Surface s;
  EXPECT_TRUE(CreateSurface(s, width, height, 8));
  for (size_t i = 0; i < s.palette.size(); ++i) s.palette[i] = static_cast<uint8_t>(i * 7);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) s.Row(y)[x] = static_cast<uint8_t>(x * y);
  return s;
}

// A game folder and, inside it, the folder of files to pack.
class PackedGame : public ::testing::Test {
 protected:
  // The notes file is 400 repeated bytes plus text. deep.txt sits in a subfolder so that entry
  // paths with a folder are covered.
  PackedGame() {
    game.Write("src/notes.txt", std::string(400, 'n') + " from the archive");
    game.Write("src/data/deep.txt", "deep");
    game.Write("src/pic.bmp", Str(EncodeBmp(Gradient(40, 30))));
    game.Write("src/pal.bmp", Str(EncodeBmp(Paletted(21, 9))));
  }
  std::string src() const { return game.path() + "/src"; }
  // Each play rewrites 0.txt, so only the last script written is run.
  Process Play(const std::string& body, const std::string& define) {
    game.Write("0.txt", Game(body, define));
    return RunVrt({"--headless", "--shots", game.path(), "--state-on-exit", "s.txt", game.path()});
  }
  // The pattern must end at a line break. This rules out a match against a longer value that
  // merely starts the same way.
  bool DumpHas(const std::string& line) const {
    return game.Read("s.txt").find(line + "\n") != std::string::npos;
  }
  GameDir game;
};

// Each --prefix value 0 to 3 is paired with the define lines the engine needs to read that
// archive. Both the "LZSS" and "stored" methods must appear in the pack output for every prefix.
TEST_F(PackedGame, VrtReadsTheFilesFromTheArchiveWithEachPrefix) {
  const std::pair<int, const char*> prefixes[] = {
      {0, "vta\n"}, {1, "vt2\n"}, {2, "vt3\n"}, {3, "vt2\nvt3\n"}};
  for (const auto& [prefix, define] : prefixes) {
    Process pack =
        Pack({"vta", src(), game.path() + "/arc.vta", "--prefix", std::to_string(prefix)});
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    EXPECT_NE(pack.out.find("LZSS"), std::string::npos) << pack.out;
    EXPECT_NE(pack.out.find("stored"), std::string::npos) << pack.out;
    // Upper-case DATA and a backslash separator are expected to find the entry packed as
    // data/deep.txt.
    Process p = Play(
        "readfile $0, \"notes.txt\"\nreadfile $1, \"DATA/deep.txt\"\nfileexist %0, \"pic.bmp\"\n"
        "fileexist %1, \"data\\deep.txt\"\nend\n",
        define);
    ASSERT_EQ(p.exitCode, 0) << p.err;
    EXPECT_TRUE(DumpHas("$0 \"" + std::string(400, 'n') + " from the archive\"")) << prefix;
    EXPECT_TRUE(DumpHas("$1 \"deep\"")) << prefix << game.Read("s.txt");
    EXPECT_TRUE(DumpHas("%0 1")) << prefix;
    EXPECT_TRUE(DumpHas("%1 1")) << prefix;
  }
}

// Sets the game folder as the working folder, as during a run (archive
// paths are relative to it).
class InFolder {
 public:
  // Saves the working folder and restores it in the destructor. Copying is deleted so the restore
  // happens exactly once.
  explicit InFolder(const std::string& path) : previous_(fs::current_path()) {
    fs::current_path(path);
  }
  ~InFolder() { fs::current_path(previous_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path previous_;
};

std::vector<std::string> Rows(const Surface& s) {
  std::vector<std::string> rows;
  // Only the bytes the pixels use are compared, so row padding cannot differ. For example, 24 bits
  // × 40 pixels gives 120 bytes, and 8 bits × 21 pixels gives 21.
  const int bytes = (s.BitCount() * s.Width() + 7) / 8;
  for (int y = 0; y < s.Height(); ++y) rows.emplace_back(s.Row(y), s.Row(y) + bytes);
  return rows;
}

// The engine's image loader takes the pictures from the archives: an SPB
// and an LZSS entry of a VTA archive, and the VT2 archive's entries.
TEST_F(PackedGame, TheEnginesImageLoaderReadsThePackedPictures) {
  struct Case {
    const char* what;
    std::vector<std::string> pack;
    const char* define;
  };
  // Covers the automatic choice, SPB forced (read with prefix 1 through vt2), LZSS forced, and a
  // VT2 archive.
  const Case cases[] = {
      {"auto", {"vta", src(), game.path() + "/arc.vta"}, "vta\n"},
      {"spb", {"vta", src(), game.path() + "/arc.vta", "--spb", "--prefix", "1"}, "vt2\n"},
      {"lzss", {"vta", src(), game.path() + "/arc.vta", "--lzss"}, "vta\n"},
      {"vt2", {"vt2", src(), game.path() + "/00.vt2"}, ""},
  };
  for (const Case& c : cases) {
    // Both archive names are removed so that only the current case's archive is present.
    fs::remove(game.path() + "/arc.vta");
    fs::remove(game.path() + "/00.vt2");
    Process pack = Pack(c.pack);
    ASSERT_EQ(pack.exitCode, 0) << c.what << pack.err;
    // The automatic mode must pick SPB for at least one entry; the gradient picture is built for
    // that.
    if (std::string(c.what) == "auto") {
      EXPECT_NE(pack.out.find("SPB"), std::string::npos) << pack.out;
    }
    game.Write("0.txt", Game("end\n", c.define));
    GameRun run = RunGame(game);
    ASSERT_EQ(run.Error(), "no error") << c.what;
    // The loader is called after the run with the run's engine. Archive paths are relative to the
    // game folder, so that folder becomes the working folder first.
    InFolder here(game.path());
    const std::pair<const char*, Surface> pictures[] = {{"pic.bmp", Gradient(40, 30)},
                                                        {"pal.bmp", Paletted(21, 9)}};
    for (const auto& [name, expected] : pictures) {
      SpriteImage record;
      EXPECT_EQ(LoadImageFile(*run.engine, record, name), ImageFileResult::Found) << c.what << name;
      ASSERT_TRUE(record.surface.loaded) << c.what << name;
      EXPECT_EQ(record.surface.BitCount(), expected.BitCount()) << c.what << name;
      // Bit depth and every row must match a freshly built copy of the original picture.
      EXPECT_EQ(Rows(record.surface), Rows(expected)) << c.what << name;
    }
  }
}

TEST_F(PackedGame, UnpackGivesBackTheFolder) {
  // Every mode packs with prefix 2 and unpacks with the same prefix. The out folder is emptied
  // each round, so a file left by an earlier mode cannot pass a check.
  for (const char* mode : {"--auto", "--store", "--lzss", "--spb"}) {
    ASSERT_EQ(Pack({"vta", src(), game.path() + "/a.vta", mode, "--prefix", "2"}).exitCode, 0);
    fs::remove_all(game.path() + "/out");
    Process p = Pack({"unpack", game.path() + "/a.vta", game.path() + "/out", "--prefix", "2"});
    ASSERT_EQ(p.exitCode, 0) << mode << p.err;
    for (const char* name : {"notes.txt", "data/deep.txt", "pic.bmp", "pal.bmp"})
      EXPECT_EQ(game.Read(std::string("out/") + name), game.Read(std::string("src/") + name))
          << mode << name;
  }
  // A VT2 archive is packed and unpacked with no prefix option.
  ASSERT_EQ(Pack({"vt2", src(), game.path() + "/00.vt2"}).exitCode, 0);
  ASSERT_EQ(Pack({"unpack", game.path() + "/00.vt2", game.path() + "/out2"}).exitCode, 0);
  EXPECT_EQ(game.Read("out2/data/deep.txt"), "deep");
}

// The archive written into the folder it packs is not packed into itself.
TEST_F(PackedGame, TheArchiveBeingWrittenIsLeftOut) {
  // A stale file already named arc.vta sits in the packed folder. The first pack overwrites it,
  // and the second pack must not list it among the entries it packs.
  game.Write("src/arc.vta", "an old archive");
  ASSERT_EQ(Pack({"vta", src(), src() + "/arc.vta"}).exitCode, 0);
  Process p = Pack({"vta", src(), src() + "/arc.vta"});
  ASSERT_EQ(p.exitCode, 0) << p.err;
  EXPECT_EQ(p.out.find("arc.vta"), std::string::npos) << p.out;
}

// ---------------------------------------------------------------- scrambling

TEST(PackScramble, TheEngineRunsScrambledScriptsAndReadsScrambledCsv) {
  // No 0.txt is written; the run can only take its script from the scrambled vtcode file. The CSV
  // is opened with mode "rc" from its scrambled copy.
  for (const char* kind : {"zat", "dat"}) {
    GameDir game;
    game.Write("plain.txt",
               Game("mov %0, 7\ncsvopen \"secret.csv\", \"rc\"\ncsvread $0, %1\nend\n"));
    game.Write("plain.csv", "scrambled,42");
    const std::string dir = game.path() + "/";
    ASSERT_EQ(Pack({"scramble", kind, dir + "plain.txt", dir + "vtcode." + kind}).exitCode, 0);
    ASSERT_EQ(Pack({"scramble", "csv", dir + "plain.csv", dir + "secret.csv"}).exitCode, 0);
    // Scrambling must change the bytes, or the run below would prove nothing.
    EXPECT_NE(game.Read(std::string("vtcode.") + kind), game.Read("plain.txt"));
    Process p =
        RunVrt({"--headless", "--shots", game.path(), "--state-on-exit", "s.txt", game.path()});
    ASSERT_EQ(p.exitCode, 0) << kind << p.err;
    const std::string dump = game.Read("s.txt");
    // The CSV row yields the string "scrambled" and the number 42.
    EXPECT_NE(dump.find("%0 7\n%1 42\n$0 \"scrambled\"\n"), std::string::npos) << kind << dump;
    // Unscrambling must give back the plain script byte for byte.
    ASSERT_EQ(Pack({"unscramble", kind, dir + "vtcode." + kind, dir + "back.txt"}).exitCode, 0);
    EXPECT_EQ(game.Read("back.txt"), game.Read("plain.txt"));
  }
}

// ------------------------------------------------------- usage and refusals

TEST(PackUsage, HelpAndUsageErrors) {
  // --help exits 0 and names each command and the --prefix option.
  Process help = Pack({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* word :
       {"vta FOLDER", "vt2 FOLDER", "unpack ARCHIVE", "scramble zat|dat|csv", "--prefix"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  // The list covers: no arguments, an unknown command, too few and too many paths, a prefix of 4
  // or with no value, two method options, an unknown option, and --prefix on vt2 or on unpacking a
  // .vt2. It also covers an unknown scramble kind and a missing output path.
  const std::vector<std::string> wrong[] = {
      {},
      {"pack", "a", "b"},
      {"vta", "a"},
      {"vta", "a", "b", "c"},
      {"vta", "a", "b", "--prefix", "4"},
      {"vta", "a", "b", "--prefix"},
      {"vta", "a", "b", "--store", "--lzss"},
      {"vta", "a", "b", "--fast"},
      {"vt2", "a", "b", "--prefix", "1"},
      {"unpack", "a.vt2", "b", "--prefix", "1"},
      {"scramble", "txt", "a", "b"},
      {"unscramble", "zat", "a"},
  };
  for (const auto& args : wrong) {
    Process p = Pack(args);
    EXPECT_EQ(p.exitCode, 2) << testing::PrintToString(args);
    // Finding at position 0 requires stderr to begin with "vrt-pack: ".
    EXPECT_EQ(p.err.rfind("vrt-pack: ", 0), 0u) << p.err;
    EXPECT_NE(p.err.find("--help"), std::string::npos) << p.err;
  }
}

// The long case joins a 200-byte folder and a 64-byte file name into an entry path over 255 bytes.
TEST(PackRefusals, FailedOperationsSayWhyAndWriteNothing) {
  GameDir game;
  const std::string dir = game.path() + "/";
  const std::string longDir = std::string(200, 'd');
  game.Write("long/" + longDir + "/" + std::string(60, 'f') + ".txt", "x");
  game.Write("quote/say \"hi\".txt", "x");
  game.Write("evil.vta",
             VtaArchive({Stored("good.txt", "fine"), Stored("..\\evil.txt", "escaped")}));
  game.Write("abs.vta", VtaArchive({Stored("\\tmp\\abs.txt", "escaped")}));
  // The string literal is built without an explicit length, so the file holds only the bytes
  // before the first NUL.
  game.Write("broken.vt2", "\x08\0\0\0x");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"vta", dir + "missing", dir + "a.vta"}, "not a folder"},
      {{"vta", dir + "long", dir + "a.vta"}, "longer than 255 bytes"},
      {{"vt2", dir + "long", dir + "a.vt2"}, "longer than 255 bytes"},
      {{"vt2", dir + "quote", dir + "a.vt2"}, "double quote"},
      {{"unpack", dir + "evil.vta", dir + "out"}, "leads out of the folder"},
      {{"unpack", dir + "abs.vta", dir + "out"}, "absolute path"},
      {{"unpack", dir + "broken.vt2", dir + "out"}, "not a VT2 archive"},
      {{"unpack", dir + "none.vta", dir + "out"}, "cannot read"},
      {{"scramble", "zat", dir + "none.txt", dir + "a.zat"}, "cannot read"},
  };
  for (const Case& c : cases) {
    Process p = Pack(c.args);
    // Each failure exits 1 and gives its reason on stderr.
    EXPECT_EQ(p.exitCode, 1) << c.message;
    EXPECT_NE(p.err.find(c.message), std::string::npos) << p.err;
  }
  for (const char* left : {"a.vta", "a.vt2", "a.zat", "evil.txt", "out"})
    EXPECT_FALSE(game.Exists(left)) << left;
  EXPECT_FALSE(fs::exists("/tmp/abs.txt"));
}

}  // namespace
}  // namespace vrt::test
