// The LZSS decoder of VTA entries, in its memory forms.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "resources/archives.h"
#include "support/archive_writer.h"

namespace vrt::test {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

std::string DecodeAll(const std::string& stream) {
  std::vector<uint8_t> out;
  LzssDecodeAll(Bytes(stream), out);
  return {out.begin(), out.end()};
}

struct StreamCase {
  const char* what;
  std::string stream;
  std::string expected;
};

std::string Items(void (*build)(LzssWriter&)) {
  LzssWriter w;
  build(w);
  return w.Finish();
}

TEST(Lzss, DecodesItemsByTheWindowRules) {
  const StreamCase cases[] = {
      {"literals", Items([](LzssWriter& w) {
         w.Literal('a');
         w.Literal(0xFF);
       }),
       "a\xFF"},
      // Positions 0-238 start as spaces.
      {"reference into the preset spaces", Items([](LzssWriter& w) { w.Reference(0, 1); }), "   "},
      // Length field 15 copies 17 bytes (from 230 on, reading back the
      // spaces it writes from 239 on).
      {"longest reference", Items([](LzssWriter& w) { w.Reference(230, 15); }),
       std::string(17, ' ')},
      // Positions 239-255 are not preset: zeros.
      {"reference to the positions not preset", Items([](LzssWriter& w) { w.Reference(250, 0); }),
       std::string(2, '\0')},
      // The write position starts at 239: a copy from there reads the
      // bytes it writes (a run).
      {"overlapping copy", Items([](LzssWriter& w) {
         w.Literal('x');
         w.Literal('y');
         w.Reference(239, 4);
       }),
       "xyxyxyxy"},
      // The window wraps: 17 literals fill 239..255, the 18th lands at 0.
      {"window wraps", Items([](LzssWriter& w) {
         for (char c = 'a'; c <= 'r'; ++c) w.Literal(static_cast<uint8_t>(c));
         w.Reference(0, 0);    // 'r', then position 1, which it just set to 'r'
         w.Reference(255, 1);  // 'q' at 255, then 'r', 'r' at 0 and 1
       }),
       "abcdefghijklmnopqr"
       "rr"
       "qrr"},
      // An item the input cannot complete ends the stream: a literal with
      // only 6 of its 8 bits (4 and the padding), a reference without its
      // length.
      {"literal cut short", Items([](LzssWriter& w) {
         w.Literal('a');
         w.Bits(1, 1);
         w.Bits(0xF, 4);
       }),
       "a"},
      // (45 bits: the padding of the last byte cannot supply the 4 bits.)
      {"reference cut short", Items([](LzssWriter& w) {
         for (char c : std::string("abcd")) w.Literal(static_cast<uint8_t>(c));
         w.Bits(0, 1);
         w.Bits(3, 8);
       }),
       "abcd"},
      {"empty input", "", ""},
  };
  for (const StreamCase& c : cases) EXPECT_EQ(DecodeAll(c.stream), c.expected) << c.what;
}

// Every decode starts with the same window: the positions a decode wrote do
// not reach the next one.
TEST(Lzss, EachDecodeStartsAfresh) {
  LzssWriter w;
  w.Reference(240, 2);  // not preset positions: zeros
  const std::string stream = w.Finish();
  const std::string first = DecodeAll(stream);
  DecodeAll(Items([](LzssWriter& x) {
    for (int i = 0; i < 40; ++i) x.Literal('z');
  }));
  EXPECT_EQ(DecodeAll(stream), first);
  EXPECT_EQ(first, std::string(4, '\0'));
}

TEST(Lzss, MemoryFormStopsWhenTheBufferIsFull) {
  const std::string stream = LzssEncode("abcabcabcabc, and more text after it");
  const std::string all = DecodeAll(stream);
  for (size_t size : {size_t{0}, size_t{1}, size_t{5}, all.size(), all.size() + 20}) {
    std::vector<uint8_t> out(size, 0xEE);
    const size_t written = LzssDecode(Bytes(stream), out);
    ASSERT_EQ(written, std::min(size, all.size())) << size;
    EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<long>(written)),
              all.substr(0, written));
    // Nothing is written beyond what the stream yields.
    for (size_t i = written; i < size; ++i) EXPECT_EQ(out[i], 0xEE) << i;
  }
}

// The test encoder and the decoder agree on seeded random data of several
// kinds (runs, text-like, noise), so archives built in tests hold what they
// claim.
TEST(Lzss, EncodedDataDecodesBack) {
  std::mt19937 random(1234);
  for (int round = 0; round < 30; ++round) {
    std::string plain;
    const size_t length = random() % 3000;
    const int alphabet = round % 3 == 0 ? 2 : round % 3 == 1 ? 16 : 256;
    while (plain.size() < length) {
      if (random() % 4 == 0 && !plain.empty()) {
        const size_t back = 1 + random() % std::min<size_t>(plain.size(), 300);
        const size_t count = 1 + random() % 40;
        for (size_t i = 0; i < count; ++i) plain += plain[plain.size() - back];
      } else {
        plain += static_cast<char>(random() % alphabet);
      }
    }
    const std::string stream = LzssEncode(plain);
    ASSERT_EQ(DecodeAll(stream), plain) << round;
    std::vector<uint8_t> out(plain.size() + 20);
    EXPECT_EQ(LzssDecode(Bytes(stream), out), plain.size()) << round;
  }
}

}  // namespace
}  // namespace vrt::test
