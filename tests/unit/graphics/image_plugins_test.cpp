// Image plug-ins: the spi registrations and their limit, the commands of
// image loading, and pictures decoded by a plug-in (tests/fixtures/
// image_plugin.c) from a file and from memory, with its blocks given back.
#include "graphics/image_plugins.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "platform/encoding.h"
#include "platform/platform.h"
#include "support/game_fixture.h"

namespace vrt {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using test::Game;
using test::RunScript;

TEST(SpiCommand, RegistrationsAreLowerCasedAndTriedInOrder) {
  auto run = RunScript(Game("end\n",
                            "spi \"Plug.DLL|TPC\"\n"
                            "spi \"other.dll|\" + \"tpc\"\n"
                            "spi \"susie\\ifjpeg.spi|JPG\"\n"
                            "spi \"グ.DLL|GU\"\n"));
  ASSERT_EQ(run.Error(), "no error");
  const Engine& e = *run.engine;
  EXPECT_EQ(e.graphics.imagePlugins,
            (std::vector<std::string>{"plug.dll|tpc", "other.dll|tpc", "susie\\ifjpeg.spi|jpg",
                                      Sj("グ.dll|gu")}));
  EXPECT_EQ(ImagePluginFor(e, "TPC"), "plug.dll");
  EXPECT_EQ(ImagePluginFor(e, "jpg"), "susie\\ifjpeg.spi");
  // The second byte of a two-byte character ("グ" is 83 4F) is no letter.
  EXPECT_EQ(e.graphics.imagePlugins.back(), Sj("グ.dll|gu"));
  EXPECT_FALSE(ImagePluginFor(e, "tp"));
  EXPECT_FALSE(ImagePluginFor(e, "bmp"));
}

TEST(SpiCommand, TheFiftyFirstRegistrationIsAnError) {
  std::string define;
  for (int i = 0; i < 50; ++i)
    define += "spi \"p" + std::to_string(i) + ".dll|x" + std::to_string(i) + "\"\n";
  auto fifty = RunScript(Game("end\n", define));
  ASSERT_EQ(fifty.Error(), "no error");
  EXPECT_EQ(fifty.engine->graphics.imagePlugins.size(), 50u);
  auto more = RunScript(Game("end\n", define + "spi \"last.dll|y\"\n"));
  EXPECT_EQ(more.Error(), "エラー|SPI設定が多すぎます。");
}

TEST(ImageLoadCommands, FlagsOfTheDefinitionSection) {
  auto run = RunScript(Game("end\n", "jpegmode\nnoloaderror\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_TRUE(run.engine->graphics.jpegMode);
  EXPECT_TRUE(run.engine->graphics.noLoadError);
  auto plain = RunScript(Game("end\n"));
  EXPECT_FALSE(plain.engine->graphics.jpegMode);
  EXPECT_FALSE(plain.engine->graphics.noLoadError);
  struct Late {
    const char* statement;
    const char* name;
  };
  for (const Late& c : {Late{"spi \"a.dll|b\"", "spi"}, Late{"jpegmode", "jpegmode"},
                        Late{"noloaderror", "noloaderror"}}) {
    auto late = RunScript(Game(std::string(c.statement) + "\nend\n"));
    EXPECT_EQ(late.Error(), std::string("構文エラー|不正な命令\"") + c.name + "\"です。");
  }
}

// An engine working in a game folder that holds the test plug-in as
// plug.so, for as long as the object lives.
class PluginGame : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(VRT_IMAGE_PLUGIN, fs::path(dir.path()) / "plug.so");
    fs::current_path(dir.path());
    engine = std::make_unique<Engine>(*platform);
  }
  void TearDown() override { fs::current_path(previous); }

  int LiveBlocks() {
    auto live = reinterpret_cast<int (*)()>(engine->libraries.GetProc("plug.so", "TestLiveBlocks"));
    return live != nullptr ? live() : -1;
  }

  fs::path previous = fs::current_path();
  test::GameDir dir;
  std::unique_ptr<Platform> platform = MakeHeadlessPlatform(PlatformOptions{});
  std::unique_ptr<Engine> engine;
};

TEST_F(PluginGame, AFileDecodedByThePluginBecomesA24BitSurface) {
  dir.Write("pic.tpc", std::string("TPIC") + "\x0a\xc8\x1e");
  Surface s;
  ASSERT_TRUE(LoadByPlugin(*engine, "Plug.dll", dir.path() + "/pic.tpc", s));
  ASSERT_EQ(s.Width(), 3);
  ASSERT_EQ(s.Height(), 2);
  EXPECT_EQ(s.BitCount(), 24);
  EXPECT_EQ(s.Stride(), 12);
  const uint8_t b[3] = {0x0a, 0xc8, 0x1e};
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(s.Row(0)[3 * x], b[x]);  // top row: grey
    EXPECT_EQ(s.Row(0)[3 * x + 2], b[x]);
    EXPECT_EQ(s.Row(1)[3 * x], 7);  // bottom row: blue 7, green b, red 255 - b
    EXPECT_EQ(s.Row(1)[3 * x + 1], b[x]);
    EXPECT_EQ(s.Row(1)[3 * x + 2], 255 - b[x]);
  }
  EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(PluginGame, BytesInMemoryKeepTheirPaletteAndDepth) {
  const std::string bytes = std::string("TPI8") + "\x01\x02\x13\x0f\x20";
  Surface s;
  ASSERT_TRUE(LoadByPluginFromMemory(
      *engine, "plug.dll", {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, s));
  EXPECT_EQ(s.BitCount(), 8);
  EXPECT_EQ(s.Width(), 5);
  EXPECT_EQ(s.info.colorsUsed, 16u);
  ASSERT_EQ(s.palette.size(), 1024u);
  EXPECT_EQ(s.palette[4 * 3 + 2], 48);  // entry 3's red
  EXPECT_EQ(s.palette[4 * 15 + 1], 240);
  EXPECT_EQ(s.palette[4 * 16 + 1], 0);  // beyond the 16 colours used
  EXPECT_EQ((Bytes(s.pixels.begin(), s.pixels.begin() + 5)), (Bytes{1, 2, 3, 15, 0}));
  EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(PluginGame, FailuresLeaveTheSurfaceEmpty) {
  dir.Write("bad.tpc", "NOPE and more bytes");
  Surface s;
  EXPECT_FALSE(LoadByPlugin(*engine, "plug.dll", dir.path() + "/bad.tpc", s));
  EXPECT_FALSE(s.loaded);
  EXPECT_FALSE(LoadByPlugin(*engine, "plug.dll", dir.path() + "/missing.tpc", s));
  EXPECT_EQ(LiveBlocks(), 0);
  // No such library, and a library without the interface's exports.
  dir.Write("pic.tpc", "TPIC\x01");
  EXPECT_FALSE(LoadByPlugin(*engine, "none.dll", dir.path() + "/pic.tpc", s));
  fs::copy_file(VRT_TESTLIB, fs::path(dir.path()) / "other.so");
  EXPECT_FALSE(LoadByPlugin(*engine, "other.dll", dir.path() + "/pic.tpc", s));
  EXPECT_FALSE(s.loaded);
  // The library was loaded once and serves the next call.
  EXPECT_TRUE(LoadByPlugin(*engine, "PLUG.DLL", dir.path() + "/pic.tpc", s));
}

}  // namespace
}  // namespace vrt
