// mousecursor and mousemode in games: the cursor file read loose or from an
// archive, and the files it refuses.
#include <gtest/gtest.h>

#include <string>

#include "core/engine.h"
#include "platform/encoding.h"
#include "support/archive_writer.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// Runs games that use mousecursor and mousemode, then checks each run's error box text, whether a
// custom cursor is in use, whether the pointer is hidden, and that no temporary files are left.
// Put appends the lowest `bytes` bytes of v, least significant first, so Put(b, 0x0102, 2) adds
// 0x02 then 0x01; SmallCursor uses it to build a cursor file in memory for each case.
void Put(std::string& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 2 x 2 cursor of 24 bits, its hot spot at 1, 1.
std::string SmallCursor() {
  std::string picture;
  Put(picture, 40, 4);
  Put(picture, 2, 4);
  Put(picture, 4, 4);
  Put(picture, 1, 2);
  Put(picture, 24, 2);
  picture += std::string(24, '\0');
  // Each colour row is 2 pixels of 3 bytes, padded to 8 bytes; each mask row is 1 bit per pixel,
  // padded to 4 bytes.
  picture += std::string(8 * 2, '\x7F');  // two colour rows of 8 bytes
  picture += std::string(4 * 2, '\0');    // two mask rows
  std::string file;
  Put(file, 0, 2);
  Put(file, 2, 2);
  Put(file, 1, 2);
  file += std::string("\x02\x02\x00\x00", 4);
  Put(file, 1, 2);
  Put(file, 1, 2);
  // The picture's length is written here, so the picture must be complete before this call.
  Put(file, static_cast<uint32_t>(picture.size()), 4);
  Put(file, 22, 4);
  return file + picture;
}

struct Case {
  const char* name;
  std::string body;
  std::string define;
  std::string error;
  bool custom;
};

TEST(Pointer, MousecursorReadsCursorFilesWhereverTheyLie) {
  const Case cases[] = {
      {"a loose file", "mousecursor \"hand.cur\"\n", "", "no error", true},
      {"upper case names the same file", "mousecursor \"HAND.CUR\"\n", "", "no error", true},
      {"from an archive", "mousecursor \"packed.cur\"\n", "vta\n", "no error", true},
      {"off brings the arrow back", "mousecursor \"hand.cur\"\nmousecursor off\n", "", "no error",
       false},
      {"off in a string", "mousecursor \"hand.cur\"\nmousecursor \"off\"\n", "", "no error", false},
      {"an animated cursor", "mousecursor \"spin.ani\"\n", "",
       "ロードエラー|アニメーションカーソルspin.aniには対応していません。", false},
      {"not a cursor", "mousecursor \"0.txt\"\n", "",
       "ロードエラー|カーソルファイル0.txtが壊れているか、カーソルファイルではありません。", false},
  };
  // Each case gets a fresh directory holding every file, so only the script in 0.txt changes
  // between cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir dir;
    dir.Write("hand.cur", SmallCursor());
    dir.Write("spin.ani", std::string("RIFF\x04\0\0\0ACON", 12));
    dir.Write("arc.vta", VtaArchive({Stored("packed.cur", SmallCursor())}));
    // The script is itself 0.txt, so the "not a cursor" case points mousecursor at the script
    // file.
    dir.Write("0.txt", Utf8ToSjis(Game(c.body + "end\n", c.define)));
    GameRun r = RunGame(dir);
    EXPECT_EQ(r.Error(), c.error);
    EXPECT_EQ(r.engine->input.customCursor, c.custom);
    EXPECT_EQ(r.TempFiles(), "");  // the archived file's copy is gone
  }
}

TEST(Pointer, MousemodeHidesAndShowsThePointer) {
  GameRun hidden = RunScript(Game("mousemode 0\nend\n"));
  EXPECT_TRUE(hidden.engine->input.cursorHidden);
  GameRun shown = RunScript(Game("mousemode 0\nmousemode 1\nend\n"));
  EXPECT_FALSE(shown.engine->input.cursorHidden);
}

}  // namespace
}  // namespace vrt::test
