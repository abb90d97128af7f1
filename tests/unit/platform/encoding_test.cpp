#include "platform/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace vrt {
namespace {

struct KnownPair {
  const char* utf8;
  std::string sjis;
};

// Characters whose code-page-932 form differs from plain JIS, or sits in the
// NEC rows, or is a single half-width byte.
const KnownPair kKnownPairs[] = {
    {"あ", "\x82\xA0"}, {"漢", "\x8A\xBF"},
    {"ｱ", "\xB1"},      {"～", "\x81\x60"},  // U+FF5E, not U+301C
    {"－", "\x81\x7C"},                      // U+FF0D, not U+2212
    {"∥", "\x81\x61"},                       // U+2225, not U+2016
    {"①", "\x87\x40"},  {"表", "\x95\x5C"},  // trail byte is a backslash
    {"\\", "\x5C"},                          // 0x5C is a backslash, not a yen sign
    {"~", "\x7E"},      {"A\tb\x01", "A\tb\x01"},
};

TEST(EncodingTest, KnownPairsConvertBothWays) {
  for (const auto& pair : kKnownPairs) {
    SCOPED_TRACE(pair.utf8);
    EXPECT_EQ(SjisToUtf8(pair.sjis), pair.utf8);
    EXPECT_EQ(Utf8ToSjis(pair.utf8), pair.sjis);
    std::string strict;
    EXPECT_TRUE(SjisToUtf8Strict(pair.sjis, strict));
    EXPECT_EQ(strict, pair.utf8);
  }
}

TEST(EncodingTest, NulByteConvertsBothWays) {
  const std::string withNul("a\0b", 3);
  EXPECT_EQ(SjisToUtf8(withNul), withNul);
  EXPECT_EQ(Utf8ToSjis(withNul), withNul);
}

TEST(EncodingTest, DuplicateCodesReadAsOneCharacterAndWriteOneCode) {
  // U+2252 has an NEC row code (87 90) and a JIS code (81 E0); both read as
  // the same character, and writing it gives the JIS code.
  EXPECT_EQ(SjisToUtf8("\x87\x90"), "≒");
  EXPECT_EQ(SjisToUtf8("\x81\xE0"), "≒");
  EXPECT_EQ(Utf8ToSjis("≒"), "\x81\xE0");
  // U+FFE2 has three codes (81 CA, EE F9, FA 54); the JIS one is written.
  EXPECT_EQ(SjisToUtf8("\xEE\xF9"), "￢");
  EXPECT_EQ(SjisToUtf8("\xFA\x54"), "￢");
  EXPECT_EQ(Utf8ToSjis("￢"), "\x81\xCA");
}

struct BadCase {
  const char* name;
  std::string sjis;
  std::string escaped;
  std::string replaced;
};

const BadCase kBadCases[] = {
    {"unmapped pair", "a\x85\x40z", "a\\x85\\x40z", "a\xEF\xBF\xBDz"},
    {"lone lead at end", "ab\x81", "ab\\x81", "ab\xEF\xBF\xBD"},
    {"lead before invalid trail", "\x81\x20x", "\\x81 x", "\xEF\xBF\xBD x"},
    {"unmapped single bytes", "\x80\xA0\xFD\xFF", "\\x80\\xA0\\xFD\\xFF",
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"lead at end after good pair", "\x82\xA0\xE0", "あ\\xE0", "あ\xEF\xBF\xBD"},
};

TEST(EncodingTest, BadBytesAreEscapedOrReplacedAndFailStrict) {
  for (const auto& c : kBadCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SjisToUtf8(c.sjis, BadBytes::Escape), c.escaped);
    EXPECT_EQ(SjisToUtf8(c.sjis, BadBytes::Replace), c.replaced);
    std::string out;
    EXPECT_FALSE(SjisToUtf8Strict(c.sjis, out));
  }
}

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::string sjis;
};

const Utf8Case kUtf8Cases[] = {
    {"no Shift-JIS form",
     "a\xF0\x9F\x98\x80"
     "b",
     "a?b"},                                         // U+1F600
    {"latin letter without form", "\xC3\xA9", "?"},  // é
    {"lone continuation byte", "a\x80z", "a?z"},
    {"truncated sequence at end", "a\xE3\x81", "a?"},
    {"truncated sequence before ascii", "\xE3\x81z", "?z"},
    {"overlong slash", "\xC0\xAF", "??"},
    {"surrogate", "\xED\xA0\x80", "???"},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
    {"replacement character", "\xEF\xBF\xBD", "?"},
};

TEST(EncodingTest, Utf8WithoutShiftJisFormBecomesQuestionMarks) {
  for (const auto& c : kUtf8Cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToSjis(c.utf8), c.sjis);
  }
}

TEST(EncodingTest, EveryMappedCodeRoundTripsToTheSameCharacter) {
  // Whatever code is written for a character must read back as it.
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsSjisLead(lead)) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string sjis{static_cast<char>(lead), static_cast<char>(trail)};
      std::string utf8;
      if (!SjisToUtf8Strict(sjis, utf8)) continue;
      ASSERT_EQ(SjisToUtf8(Utf8ToSjis(utf8)), utf8) << std::hex << lead << " " << trail;
    }
  }
}

// The case fold of names: ASCII letters fold, the second byte of a two-byte
// Shift-JIS character never does (ア is 0x83 0x41, the 0x41 looking like A).
TEST(EncodingTest, AsciiCaseFoldKeepsTwoByteCharactersWhole) {
  const std::pair<std::string, std::string> cases[] = {
      {"Start", "start"},
      {"\x83\x41" "B", "\x83\x41" "b"},
      {"A\x83", "a\x83"},  // a lead byte at the end stays
      {"", ""},
  };
  for (const auto& [in, folded] : cases) EXPECT_EQ(FoldAsciiCase(in), folded) << in;
  EXPECT_TRUE(EqualsFoldingAsciiCase("LaBeL", "label"));
  EXPECT_FALSE(EqualsFoldingAsciiCase("\x83\x41", "\x83\x61"));
  EXPECT_EQ(AsciiLowerAll("\xE3\x81\x82Key"), "\xE3\x81\x82key");  // UTF-8: every letter folds
}

}  // namespace
}  // namespace vrt
