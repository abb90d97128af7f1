// transmode, spfont and shadedistance, run as small games in-process.
#include <gtest/gtest.h>

#include <string>

#include "core/surface.h"
#include "platform/encoding.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

TEST(TransMode, WordsSetTheDefaultModeAndAnyOtherWordIsAnUnknownCommand) {
  struct Case {
    const char* word;
    int mode;
  };
  // Words match without regard to case, as ALPHA shows. Each run puts transmode in the definition
  // section.
  for (Case c :
       {Case{"leftup", kTransLeftUp}, Case{"copy", kTransCopy}, Case{"ALPHA", kTransAlpha}}) {
    auto run = RunScript(Game("end\n", std::string("transmode ") + c.word + "\n"));
    ASSERT_EQ(run.Error(), "no error") << c.word;
    EXPECT_EQ(run.engine->graphics.defaultTransMode, c.mode) << c.word;
  }
  // Another word, a quoted string or no argument all make the whole line an unknown command.
  for (const char* line : {"transmode right\n", "transmode \"copy\"\n", "transmode\n"}) {
    auto run = RunScript(Game("end\n", line));
    EXPECT_EQ(run.Error(), "構文エラー|不正な命令\"transmode\"です。") << line;
  }
  // Only in the definition section.
  auto run = RunScript(Game("transmode copy\nend\n"));
  EXPECT_EQ(run.Error(), "構文エラー|不正な命令\"transmode\"です。");
}

TEST(SpFont, FaceWithSizesOrWithTheWindowsSettings) {
  // Width 20 and height 22, then 4 and 6 are added to give steps 24 and 28. Bold is 0, and shadow
  // 2 is only checked to be nonzero.
  auto full = RunScript(Game("spfont \"ＭＳ 明朝\", 20, 22, 4, 6, 0, 2\nend\n"));
  ASSERT_EQ(full.Error(), "no error");
  const StringImageFont& f = full.engine->graphics.stringFont;
  EXPECT_TRUE(f.set);
  EXPECT_EQ(f.face, Sj("ＭＳ 明朝"));
  EXPECT_EQ(f.width, 20);
  EXPECT_EQ(f.height, 22);
  EXPECT_EQ(f.stepX, 24);
  EXPECT_EQ(f.stepY, 28);
  EXPECT_EQ(f.bold, 0);
  EXPECT_NE(f.shadow, 0);

  // A face alone, here taken from a string variable, takes its sizes, steps, bold and shadow from
  // the text window.
  auto faceOnly = RunScript(Game("mov $1, \"IPAGothic\"\nspfont $1\nend\n"));
  ASSERT_EQ(faceOnly.Error(), "no error");
  const StringImageFont& g = faceOnly.engine->graphics.stringFont;
  const TextWindow& window = faceOnly.engine->text.window;
  EXPECT_TRUE(g.set);
  EXPECT_EQ(g.face, "IPAGothic");
  EXPECT_EQ(g.width, window.fontWidth);
  EXPECT_EQ(g.height, window.fontHeight);
  EXPECT_EQ(g.stepX, window.stepX);
  EXPECT_EQ(g.stepY, window.stepY);
  EXPECT_EQ(g.bold, window.bold);
  EXPECT_EQ(g.shadow, window.shadow);
}

TEST(SpFont, ClearUnsetsItAndOtherWordsStartingWithCAreRefused) {
  // Clear matches without regard to case; it unsets the font and empties the face.
  auto cleared = RunScript(Game("spfont \"a\", 1, 2, 3, 4, 5, 6\nspfont Clear\nend\n"));
  ASSERT_EQ(cleared.Error(), "no error");
  EXPECT_FALSE(cleared.engine->graphics.stringFont.set);
  EXPECT_EQ(cleared.engine->graphics.stringFont.face, "");
  // Other words starting with c, whether shorter or longer, are refused.
  for (const char* line : {"spfont cls\n", "spfont c\n", "spfont clear2\n"}) {
    auto run = RunScript(Game(std::string(line) + "end\n"));
    EXPECT_EQ(run.Error(), "エラー|spfontの引数は、文字列もしくはclearです。") << line;
  }
  // Sizes are all or none.
  auto partial = RunScript(Game("spfont \"a\", 20, 22\nend\n"));
  // Only that some error is reported is checked.
  EXPECT_NE(partial.Error(), "no error");
}

TEST(ShadeDistance, SetsTheOffsetAndMarksItSet) {
  // Negative offsets are kept. A game without the command leaves shadeSet false.
  auto run = RunScript(Game("end\n", "shadedistance -2, 3\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_TRUE(run.engine->graphics.shadeSet);
  EXPECT_EQ(run.engine->graphics.shadeX, -2);
  EXPECT_EQ(run.engine->graphics.shadeY, 3);
  auto unset = RunScript(Game("end\n"));
  EXPECT_FALSE(unset.engine->graphics.shadeSet);
}

}  // namespace
}  // namespace vrt::test
