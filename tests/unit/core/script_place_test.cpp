// Offsets of the script text turned into files and lines through the line
// index, checked against the plain byte walk the rule describes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/script_place.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// The rule as a walk over the bytes before the offset.
FileLine WalkToOffset(const ScriptProgram& p, int offset) {
  int file = 0, lfCount = 0, base = 0;
  int end = std::min<int>(offset, static_cast<int>(p.scriptText.size()));
  for (int k = 0; k < end; ++k) {
    if (file < 99 && p.fileEnds[file] < k) {
      ++file;
      base = lfCount;
    }
    if (p.scriptText[k] == '\n') ++lfCount;
  }
  return FileLine{file, lfCount - base + 1};
}

// A joined text as the loader builds it from numbered files: each file's
// bytes, its end recorded, one LF after it. Files are often empty or
// missing, so that ends lie on adjacent bytes.
ScriptProgram JoinedFiles(std::mt19937& random) {
  ScriptProgram p;
  std::uniform_int_distribution<int> kind(0, 3), length(0, 40), byte(0, 5);
  for (int f = 0; f < 100; ++f) {
    if (kind(random) == 0) {
      for (int n = length(random); n > 0; --n) p.scriptText += byte(random) == 0 ? '\n' : 'x';
    }
    p.fileEnds[f] = static_cast<int>(p.scriptText.size());
    p.scriptText += '\n';
  }
  p.fromTextFiles = true;
  p.scriptLength = static_cast<int>(p.scriptText.size());
  p.scriptText.resize(p.scriptText.size() + 64, '\0');
  BuildLineIndex(p);
  return p;
}

TEST(ScriptPlace, IndexAgreesWithTheByteWalkAtEveryOffset) {
  std::mt19937 random(20261215);
  for (int round = 0; round < 40; ++round) {
    ScriptProgram p = JoinedFiles(random);
    for (int offset = 0; offset <= p.scriptLength + 8; ++offset) {
      FileLine want = WalkToOffset(p, offset), got = OffsetToFileLine(p, offset);
      ASSERT_EQ(got.file, want.file) << "round " << round << " offset " << offset;
      ASSERT_EQ(got.line, want.line) << "round " << round << " offset " << offset;
    }
  }
}

TEST(ScriptPlace, CompiledScriptIsOneFileCountingEveryLine) {
  ScriptProgram p;
  p.scriptText = "a\nb\n\nc\n";
  p.scriptLength = static_cast<int>(p.scriptText.size());
  p.fileEnds[99] = 0xFFFFFF;
  p.compiledName = "vtcode.dat";
  BuildLineIndex(p);
  const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {4, 3}, {5, 4}, {6, 4}, {7, 5}};
  for (auto [offset, line] : cases) {
    FileLine fl = OffsetToFileLine(p, offset);
    EXPECT_EQ(fl.file, -1) << offset;
    EXPECT_EQ(fl.line, line) << offset;
  }
  LineBounds around = LineAround(p, 5);
  EXPECT_EQ(p.scriptText.substr(around.begin, around.end - around.begin), "c\n");
}

// The error box and the state dump of a compiled script name the compiled
// file and its line.
TEST(ScriptPlace, ErrorBoxAndDumpNameTheCompiledFile) {
  const std::pair<const char*, unsigned char> files[] = {{"vtcode.zat", 0x71}, {"vtcode.dat", 0x84}};
  for (auto [name, key] : files) {
    GameDir dir;
    std::string script = "*define\ngame\n*start\nmov %1, 5\nnosuch\n";
    for (char& c : script) c = static_cast<char>(static_cast<unsigned char>(c) ^ key);
    dir.Write(name, script);
    GameRun r = RunGame(dir);
    ASSERT_TRUE(r.errorBox) << name;
    EXPECT_EQ(r.text, std::string("不正な命令\"nosuch\"です。\n\n") + name +
                          " line:5\n\n|*start\n|mov %1, 5\n>nosuch")
        << name;
  }
}

}  // namespace
}  // namespace vrt::test
