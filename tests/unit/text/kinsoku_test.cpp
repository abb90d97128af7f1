// Line breaking: the characters the look-ahead sees in display text, and the
// run of characters that must share the line with the next one under the
// default tables.
#include "text/kinsoku.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/encoding.h"

namespace vrt {
namespace {

const std::string kNoLineStart = Sj("、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』");
const std::string kNoLineEnd = Sj("（［｛「『");

// The upcoming characters in UTF-8, separated by '|'.
std::string Listed(const UpcomingText& upcoming) {
  std::string out;
  for (int i = 0; i < upcoming.count; ++i) {
    const uint16_t code = upcoming.chars[static_cast<size_t>(i)];
    std::string sjis;
    if (code > 0xFF) sjis += static_cast<char>(code >> 8);
    sjis += static_cast<char>(code & 0xFF);
    if (i > 0) out += '|';
    out += SjisToUtf8(sjis);
  }
  return out;
}

TEST(KinsokuScan, PassesOverInlineCodesAndRubyText) {
  struct Case {
    const char* text;  // UTF-8
    const char* chars;
    bool waitFirst;
  };
  const Case cases[] = {
      {"あい", "あ|い", false},
      {" \tあ い", "あ|い", false},
      {"!w100あ!d20い!s5う!sdえ", "あ|い|う|え", false},
      {"#ff0000赤&3緑", "赤|緑", false},
      {"(漢字/かんじ)です", "漢|字|で|す", false},
      // Starting inside a ruby base.
      {"字/かんじ)です", "字|で|す", false},
      {"<12押>す<ボ>タ", "押|す|ボ|タ", false},
      // マ ends in the byte of '}' and 表 in the byte of '\'.
      {"{%3,10,$4,マ}う", "う", false},
      {"表示@", "表|示", false},
      {"_。", "。", false},
      {"A!x", "A|!|x", false},
      // A click wait: the text goes on in the same line.
      {"@あ", "あ", true},
      {"_@あ", "あ", true},
      {"あ@い", "あ|い", false},
      // A page wait: what follows belongs to the next page.
      {"\\あ", "", true},
      {"あ\\い", "あ", false},
      // A line continuation, a line feed, a ruby without its end.
      {"あ/", "あ", false},
      {"あ\nい", "あ", false},
      {"(ルビ/るび", "ル|ビ", false},
      {"{%1,2", "", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    const UpcomingText got = ScanUpcoming(Sj(c.text), 0);
    EXPECT_EQ(Listed(got), c.chars) << c.text;
    EXPECT_EQ(got.waitFirst, c.waitFirst) << c.text;
  }
  // The scan starts at the given position.
  EXPECT_EQ(Listed(ScanUpcoming(Sj("あいう"), 2)), "い|う");
}

TEST(KinsokuScan, EnglishModePrintsTheCodesItTreatsAsCharacters) {
  struct Case {
    const char* text;
    const char* chars;
    bool waitFirst;
  };
  const Case cases[] = {
      {"a b(c)", "a| |b|(|c|)", false},
      {"#ff!w", "#|f|f|!|w", false},
      {"x_y", "x|_|y", false},
      {"x_@y", "x|@|y", false},
      {"@x", "x", true},
      {"x\tz\\y", "x|z", false},
  };
  for (const Case& c : cases) {
    const UpcomingText got = ScanUpcoming(c.text, 0, true);
    EXPECT_EQ(Listed(got), c.chars) << c.text;
    EXPECT_EQ(got.waitFirst, c.waitFirst) << c.text;
  }
}

TEST(KinsokuScan, StopsAfter128Characters) {
  std::string text;
  for (int i = 0; i < 140; ++i) text += Sj(i % 2 ? "あ" : "#123456い");
  const UpcomingText got = ScanUpcoming(text, 0);
  EXPECT_EQ(got.count, 128);
  EXPECT_EQ(got.chars[127], 0x82A0);  // あ
}

TEST(KinsokuRun, CarriesTheCharactersThatMustShareALine) {
  struct Case {
    const char* upcoming;
    int run;
  };
  const Case cases[] = {
      {"", 0},
      {"あ", 0},
      {"あい", 0},
      // The character before 、 goes with it.
      {"い、", 1},
      {"い、。", 2},
      {"あ」。う", 2},
      {"あい、", 0},
      // An opening bracket goes with the character after it.
      {"「あ", 1},
      {"「『あい", 2},
      {"（あ）", 2},
      // A lone character from either table needs nothing more.
      {"、", 0},
      {"「", 0},
  };
  for (const Case& c : cases) {
    const UpcomingText upcoming = ScanUpcoming(Sj(c.upcoming), 0);
    EXPECT_EQ(KinsokuRun(upcoming, kNoLineStart, kNoLineEnd), c.run) << c.upcoming;
  }
  // Empty tables carry nothing.
  EXPECT_EQ(KinsokuRun(ScanUpcoming(Sj("い、"), 0), "", ""), 0);
}

TEST(KinsokuTables, HoldWholeCharactersOnly) {
  EXPECT_TRUE(InTable(kNoLineStart, Sj("、")));
  EXPECT_TRUE(InTable(kNoLineStart, Sj("』")));
  EXPECT_FALSE(InTable(kNoLineStart, Sj("あ")));
  EXPECT_FALSE(InTable(kNoLineStart, ""));
  // One-byte characters added to a table, and a code that spans two of the
  // table's characters (the second byte of 、 and the first of 。).
  const std::string mixed = Sj("、。") + "A";
  EXPECT_TRUE(InTable(mixed, "A"));
  EXPECT_TRUE(InTable(mixed, uint16_t{'A'}));
  EXPECT_FALSE(InTable(mixed, uint16_t{0x4181}));
  EXPECT_FALSE(InTable(mixed, "B"));
}

}  // namespace
}  // namespace vrt
