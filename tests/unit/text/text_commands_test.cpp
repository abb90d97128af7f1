// dllfont and mojitype, run as small games in-process.
#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// Checks that dllfont stores its library name when given in the definition section but is an
// invalid command in the body, and that mojitype sets the glyph type.
TEST(TextCommands, DllfontNamesTheGlyphLibraryInTheDefinitionSection) {
  auto run = RunScript(Game("end\n", "dllfont \"グリフ.dll\"\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.engine->text.glyphLibrary, Sj("グリフ.dll"));
  auto late = RunScript(Game("dllfont \"glyph.dll\"\nend\n"));
  EXPECT_EQ(late.Error(), "構文エラー|不正な命令\"dllfont\"です。");
}

TEST(TextCommands, MojitypeSetsTheDefaultGlyphType) {
  // The definition sets type 1, then the body stores 2 through %1, so a final 2 can only come from
  // the body's mojitype.
  auto run = RunScript(Game("mov %1, 2\nmojitype %1\nend\n", "mojitype 1\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.engine->text.mojiType, 2);
}

}  // namespace
}  // namespace vrt::test
