// Reading image tags: every mode letter, cells and timing, filters, the
// rectangle and text-image forms, and every message of a malformed tag.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "graphics/image_tag.h"
#include "support/reader_fixture.h"

namespace vrt::test {
namespace {

// Prints six lowercase hex digits into a buffer that fits them and the NUL. Upper-case input
// therefore compares in lowercase, so 0xABCDEF prints as "abcdef".
std::string Hex(int32_t colour) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06x", static_cast<unsigned>(colour));
  return buf;
}

// One line that says everything the tag gave.
std::string Describe(const ImageTag& t) {
  // Items follow a fixed order: filters, mode, key, key number, mask, cells, and then the form.
  // Each item appears only when the tag gave it, so two tags that differ only in what they left
  // out still describe differently.
  std::string out;
  // Separates items with one space, with none before the first.
  auto add = [&](const std::string& item) { out += (out.empty() ? "" : " ") + item; };
  if (t.filters.brightness) add("b=" + std::to_string(*t.filters.brightness));
  if (t.filters.colour)
    add("rgb=" + std::to_string(t.filters.red) + "," + std::to_string(t.filters.green) + "," +
        std::to_string(t.filters.blue));
  const TagMode& m = t.mode;
  // A negative transMode means no mode letter was taken, so ":x" and a plain name show no "mode="
  // item.
  if (m.transMode >= 0) add("mode=" + std::to_string(m.transMode));
  // The key is shown only for the '#' letter. "!" reports its number separately through
  // keyNumberGiven.
  if (m.letter == '#')
    add("key=" + std::to_string(m.keyR) + "," + std::to_string(m.keyG) + "," +
        std::to_string(m.keyB));
  if (m.keyNumberGiven) add("keynum=" + std::to_string(m.keyNumber));
  if (m.mask) add("mask=" + m.maskName);
  // Duration and animation mode appear only with cells, and the duration list only when one was
  // read.
  if (m.cellsGiven) {
    add("cells=" + std::to_string(m.cellCount) + " dur=" + std::to_string(m.cellDuration));
    if (!m.cellDurations.empty()) {
      std::string list;
      for (int32_t d : m.cellDurations) list += (list.empty() ? "" : ",") + std::to_string(d);
      add("durs=" + list);
    }
    add("anim=" + std::to_string(m.animMode));
  }
  switch (t.form) {
    case TagForm::Layer:
      add("layer");
      break;
    case TagForm::File:
      add("file=" + SjisToUtf8(t.filePart));
      break;
    case TagForm::Rectangle: {
      add("rect=" + std::to_string(t.rectangle.width) + "x" + std::to_string(t.rectangle.height));
      for (int32_t c : t.rectangle.colours) add(Hex(c));
      break;
    }
    case TagForm::Text: {
      const TagTextImage& s = t.textImage;
      add("text");
      if (s.sized)
        add(std::to_string(s.width) + "," + std::to_string(s.height) + "," +
            std::to_string(s.pitch));
      if (s.typeGiven) add("T=" + std::to_string(s.type));
      for (int32_t c : s.colours) add(Hex(c));
      // A "$n" source shows the variable number. Otherwise the text is shown quoted, converted
      // back to UTF-8.
      add(s.fromVariable ? "$" + std::to_string(s.variable) : "'" + SjisToUtf8(s.text) + "'");
      break;
    }
  }
  return out;
}

class ImageTagParse : public ReaderTest {
 protected:
  void SetUp() override { SetText("\n"); }
  // Parse returns the Describe line, while ParseError returns whatever ErrorOf captured from the
  // parse.
  std::string Parse(const std::string& utf8) { return Describe(ParseImageTag(e, Sj(utf8))); }
  std::string ParseError(const std::string& utf8) {
    return ErrorOf([&] { ParseImageTag(e, Sj(utf8)); });
  }
};

TEST_F(ImageTagParse, ModeLettersCellsTimingAndFilters) {
  struct Case {
    const char* tag;
    const char* description;
  };
  // The letters l, a, c and r give modes 0, 1, 3 and 4. Both "#" and "!" give mode 2, and "m"
  // gives 3 with a mask name. Text after the letter is skipped up to "/" or ";". Cells with no
  // duration, or with animation mode 3, get 2147483647, and a list sets the duration to -1. Filter
  // names ignore case, and empty filter items are skipped.
  const Case cases[] = {
      {"bg.bmp", "file=bg.bmp"},
      {"", "file="},
      {":c;bg.bmp", "mode=3 file=bg.bmp"},
      {":l;a.bmp", "mode=0 file=a.bmp"},
      {":a;a.bmp", "mode=1 file=a.bmp"},
      {":r;a.bmp", "mode=4 file=a.bmp"},
      {":#FF8000;a.bmp", "mode=2 key=255,128,0 file=a.bmp"},
      {":!12;a.bmp", "mode=2 keynum=12 file=a.bmp"},
      {":mmask.bmp;a.bmp", "mode=3 mask=mask.bmp file=a.bmp"},
      {":m;a.bmp", "mode=3 mask= file=a.bmp"},
      {":x;a.bmp", "file=a.bmp"},  // any other letter keeps the default mode
      {":L;a.bmp", "file=a.bmp"},  // letters are not folded
      {": \tc;a.bmp", "mode=3 file=a.bmp"},
      {":cwhatever;a.bmp", "mode=3 file=a.bmp"},
      {":l/3;a.bmp", "mode=0 cells=3 dur=2147483647 anim=3 file=a.bmp"},
      {":l/3,160,2;cursor0.bmp", "mode=0 cells=3 dur=160 anim=2 file=cursor0.bmp"},
      {":a/2,100,0;btn.bmp", "mode=1 cells=2 dur=100 anim=0 file=btn.bmp"},
      {":c junk/2,100,1;a.bmp", "mode=3 cells=2 dur=100 anim=1 file=a.bmp"},
      {":l/2,100,3;a.bmp", "mode=0 cells=2 dur=2147483647 anim=3 file=a.bmp"},
      {":l/2,100,1 junk;a.bmp", "mode=0 cells=2 dur=100 anim=1 file=a.bmp"},
      {":l/3,<100,200,300>,1;a.bmp", "mode=0 cells=3 dur=-1 durs=100,200,300 anim=1 file=a.bmp"},
      {":l/3,<5 6x7>,0;a.bmp", "mode=0 cells=3 dur=-1 durs=5,6,7 anim=0 file=a.bmp"},
      {":l/2,<5,6>,3;a.bmp", "mode=0 cells=2 dur=2147483647 durs=5,6 anim=3 file=a.bmp"},
      {":mm.bmp/2,50,1;a.bmp", "mode=3 mask=m.bmp cells=2 dur=50 anim=1 file=a.bmp"},
      {"<b128>a.bmp", "b=128 file=a.bmp"},
      {"<B64, RGB255,0,10>:c;a.bmp", "b=64 rgb=255,0,10 mode=3 file=a.bmp"},
      {"<rgb1,2,3,,b5>a.bmp", "b=5 rgb=1,2,3 file=a.bmp"},
      {"<>a.bmp", "file=a.bmp"},
      {"*3", "layer"},
      {"*", "layer"},
      {"画像\\背景.bmp", "file=画像\\背景.bmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.tag), c.description) << c.tag;
}

TEST_F(ImageTagParse, RectangleAndTextImageForms) {
  struct Case {
    const char* tag;
    const char* description;
  };
  // Colours in any case come out lowercase. Zero width passes the parser. In ":s", an optional
  // "/w,h,pitch[,type]" group must end at ";". Signs are accepted, so "+24" reads as 24.
  // Everything after the colours is the text, spaces included.
  const Case cases[] = {
      {">90,10,#ff0000#00FF00#0000ff", "rect=90x10 ff0000 00ff00 0000ff"},
      {":c;>4,2,#102030", "mode=3 rect=4x2 102030"},
      {"<b9>>0,7,#000000", "b=9 rect=0x7 000000"},
      {":s#ffffff漢字", "text ffffff '漢字'"},
      {":s/24,24,0;#ff0000#00ff00テスト", "text 24,24,0 ff0000 00ff00 'テスト'"},
      {":s/-24,+24,-2,1 junk;#000000a b", "text -24,24,-2 T=1 000000 'a b'"},
      {":s/24,24,0 junk;#000000x", "text 24,24,0 000000 'x'"},
      {": s#ffffff$12", "text ffffff $12"},
      {":s#ffffff", "text ffffff ''"},
      // Eleven colours at most: a twelfth is the text.
      {":s#000001#000002#000003#000004#000005#000006#000007#000008#000009#00000a#00000b#00000c",
       "text 000001 000002 000003 000004 000005 000006 000007 000008 000009 00000a 00000b "
       "'#00000c'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.tag), c.description) << c.tag;
  // Exactly eleven colours leave nothing for the text.
  const ImageTag text = ParseImageTag(e, Sj(":s#000001#000002#000003#000004#000005#000006"
                                            "#000007#000008#000009#00000a#00000b"));
  EXPECT_EQ(text.textImage.colours.size(), 11u);
  EXPECT_EQ(text.textImage.text, "");
}

TEST_F(ImageTagParse, ThirtyTwoRectangleColoursAndNoMore) {
  std::string tag = ">64,1,";
  // Hex(k).substr(4) keeps the last two digits. For example, k 5 gives "#000005".
  for (int k = 0; k < 32; ++k) tag += "#0000" + Hex(k).substr(4);
  EXPECT_EQ(ParseImageTag(e, tag).rectangle.colours.size(), 32u);
  EXPECT_EQ(ParseError(tag + "#ffffff"), "エラー|矩形塗りつぶしの数は32個までです");
}

TEST_F(ImageTagParse, EveryMalformedTagIsReportedWithItsMessage) {
  const std::string tagError = "タグエラー|タグの指定がおかしいです。";
  const std::string colourError =
      "構文エラー|カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。";
  const std::string rectError = "エラー|グラフィックファイルのタグ指定*が間違っています。";
  const std::string textColours = "エラー|画像タグ:sの次は色指定#rrggbbです。";
  const std::string variable = "エラー|文字列変数番号が範囲外です。";
  struct Case {
    const char* tag;
    const std::string& error;
  };
  // Structural faults give the tag error, and bad hex gives the colour message. A rectangle
  // missing its "," or "#" gives its own message. ":s" not followed by "#" gives the text-colour
  // message. Variable numbers 4096 and -1 are refused, while 12 is accepted above.
  const Case cases[] = {
      // Cells and timing.
      {":l/3,160;a.bmp", tagError},          // no comma before the animation mode
      {":l/3 160,2;a.bmp", tagError},        // neither ";" nor "," after the cells
      {":l/3,<100,200>,1;a.bmp", tagError},  // a list too short
      {":l/3,<1,2,3,4>,1;a.bmp", tagError},  // a list too long
      {":l/2,<1,2,0;a.bmp", tagError},       // a list without ">"
      {":l/2,<1,2", tagError},
      {":l/0;a.bmp", tagError},  // no cell at all
      // A mode section that never reaches ";".
      {":", tagError},
      {":l", tagError},
      {":  ", tagError},
      {":c bg.bmp", tagError},
      {":l/3,160,2", tagError},
      {":l/3", tagError},
      {":mmask.bmp", tagError},
      {":!5", tagError},
      // Filters.
      {"<x>a.bmp", tagError},
      {"<rgc1,2,3>a.bmp", tagError},
      {"<r1,2,3>a.bmp", tagError},
      {"<rgb1,2 3>a.bmp", tagError},
      {"<rgb1;2;3>a.bmp", tagError},
      {"<b10", tagError},
      {"<", tagError},
      // Colours.
      {":#ff00;a.bmp", colourError},
      {":#ff00", colourError},
      {":#ggffff;a.bmp", colourError},
      {":s#ffzzzz", colourError},
      {">4,4,#abc", colourError},
      // Rectangles.
      {">90,10,ff0000", rectError},
      {">90 10,#ff0000", rectError},
      {">90,10", rectError},
      {">90,10,", rectError},
      {">90,10,#ff0000 ", rectError},
      // Text images.
      {":s/24,24;#ffffffa", tagError},
      {":s/24;#ffffffa", tagError},
      {":s/24,24,0#ffffff", tagError},
      {":sテキスト", textColours},
      {":s", textColours},
      {":s/24,24,0;テキスト", textColours},
      {":s#ffffff$4096", variable},
      {":s#ffffff$-1", variable},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseError(c.tag), c.error) << c.tag;
}

TEST_F(ImageTagParse, TheReaderStopsAtTheEndOfTheTag) {
  // The tag ends before the ";" that follows it in memory; reading on would
  // find it and accept the tag.
  const std::string memory = ":l/3,160,2;a.bmp";
  // The first 10 bytes are ":l/3,160,2", which has no ";". Nine bytes of the list tag are
  // ":l/2,<1,2", which has no ">".
  EXPECT_EQ(ErrorOf([&] { ParseImageTag(e, std::string_view(memory).substr(0, 10)); }),
            "タグエラー|タグの指定がおかしいです。");
  const std::string list = ":l/2,<1,2>,0;a.bmp";
  EXPECT_EQ(ErrorOf([&] { ParseImageTag(e, std::string_view(list).substr(0, 9)); }),
            "タグエラー|タグの指定がおかしいです。");
  // A NUL byte ends the tag as it would in a fixed text buffer.
  EXPECT_EQ(ErrorOf([&] { ParseImageTag(e, std::string(":l/3\0;a.bmp", 11)); }),
            "タグエラー|タグの指定がおかしいです。");
  // Everything after the NUL is ignored, so the file name is "a.bmp".
  EXPECT_EQ(Describe(ParseImageTag(e, std::string("a.bmp\0b", 7))), "file=a.bmp");
  // A key colour at the very end reads no further than the tag.
  EXPECT_EQ(
      ErrorOf([&] { ParseImageTag(e, std::string_view(":#ff00ff;", 5)); }),
      "構文エラー|カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
}

}  // namespace
}  // namespace vrt::test
