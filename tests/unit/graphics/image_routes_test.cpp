// Where a tag's picture comes from: loose files by extension, VT2 archives,
// VTA archives (each entry kind), extractor archives through the temporary
// folder, image plug-ins, and the rules for missing and unreadable files
// (noloaderror, jpeg mode's retry, the load check); then the parts of the
// build that need a file: mask files and filters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "graphics/decoders.h"
#include "graphics/image_load.h"
#include "platform/encoding.h"
#include "support/archive_writer.h"
#include "support/game_fixture.h"
#include "support/picture_writer.h"

namespace vrt::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

std::string Str(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

// A 3 x 2 picture whose pixels all differ: blue = 10 x + 1, green = 20 + y,
// red = 200 (rows counted from the top).
Surface TestPicture() {
  Surface s;
  EXPECT_TRUE(CreateSurface(s, 3, 2, 24));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      uint8_t* p = s.Row(y) + 3 * x;
      p[0] = static_cast<uint8_t>(10 * x + 1);
      p[1] = static_cast<uint8_t>(20 + y);
      p[2] = 200;
    }
  return s;
}

// A 3 x 2 grey JPEG (its pixels are libjpeg-turbo's business; here only
// that it loaded at its size).
std::string JpegFile() {
  const Bytes grey(6, 128);
  return Str(EncodeJpeg(grey, 3, 2, 1, false));
}

std::string PngFile() {
  PngSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.rows = Bytes(18, 77);
  return Str(EncodePng(spec));
}

struct Outcome {
  std::string error = "no error";  // "caption|first line of the message", UTF-8
  bool loaded = false;
  int width = 0, height = 0, mode = -1;
  uint8_t blue = 0;  // top-left pixel's blue byte
};

class ImageRoutes : public ::testing::Test {
 protected:
  ImageRoutes() {
    const Surface picture = TestPicture();
    bmp = Str(EncodeBmp(picture));
    spb = Str(EncodeSpb(picture));
  }

  // Starts the game with `define` (its definition section), then builds a
  // record from each tag in turn, as an image command would.
  void Start(const std::string& define) {
    dir.Write("0.txt", Game("end\n", define));
    run = RunGame(dir);
    ASSERT_EQ(run.Error(), "no error");
  }
  Outcome Load(const std::string& tagUtf8) {
    InFolder here(dir.path());
    Outcome out;
    try {
      LoadImageJpegMode(*run.engine, record, Utf8ToSjis(tagUtf8));
    } catch (const ScriptError& err) {
      const std::string text = SjisToUtf8(err.text, BadBytes::Escape);
      out.error = SjisToUtf8(err.caption) + "|" + text.substr(0, text.find('\n'));
    }
    out.loaded = record.Loaded();
    if (out.loaded) {
      out.width = record.surface.Width();
      out.height = record.surface.Height();
      out.mode = record.transMode;
      out.blue = record.surface.Row(0)[0];
    }
    return out;
  }

  GameDir dir;
  GameRun run;
  SpriteImage record;
  std::string bmp, spb;
};

TEST_F(ImageRoutes, LooseFilesLoadByTheirExtensionInAnyLetterCase) {
  dir.Write("pic.bmp", bmp);
  dir.Write("PIC2.SPB", spb);
  dir.Write("photo.JPEG", JpegFile());
  dir.Write("p.jpg", JpegFile());
  Start("");
  for (const char* tag : {"pic.bmp", "pic2.spb", "photo.jpeg", "P.JPG"}) {
    SCOPED_TRACE(tag);
    const Outcome o = Load(tag);
    EXPECT_EQ(o.error, "no error");
    EXPECT_TRUE(o.loaded);
    EXPECT_EQ(o.width, 3);
    EXPECT_EQ(o.height, 2);
  }
  // The BMP and the SPB hold the same pixels.
  EXPECT_EQ(Load("pic.bmp").blue, 1);
  EXPECT_EQ(Load("pic2.spb").blue, 1);
}

TEST_F(ImageRoutes, WhatCannotBeReadIsReported) {
  dir.Write("pic.gif", "GIF89a");
  dir.Write("broken.jpg", "not a jpeg at all");
  dir.Write("empty.bmp", "");
  Start("");
  struct Case {
    const char* tag;
    const char* error;
  };
  const Case cases[] = {
      {"none.bmp", "ロードエラー|ファイルnone.bmpを開けません。"},
      {"pic.gif", "ロードエラー|ファイルpic.gifを開けません。"},
      {"noextension", "ロードエラー|ファイルnoextensionを開けません。"},
      {"broken.jpg", "エラー|JPEGがロード出来ません。OLEが使えません"},
      {"empty.bmp", "エラー|ロード失敗!"},
      // A PNG without the PNG library is a file of an unknown kind.
      {"<b10>none.png", "ロードエラー|ファイルnone.pngを開けません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    record = SpriteImage{};
    EXPECT_EQ(Load(c.tag).error, c.error);
  }
}

TEST_F(ImageRoutes, EveryKindOfVtaEntry) {
  dir.Write("arc.vta",
            VtaArchive({Packed("lz.bmp", bmp), VtaItem{"sp.bmp", spb, 1, {}, {}, {}}, Stored("raw.bmp", bmp),
                        Stored("in.jpg", JpegFile()), Stored("in.png", PngFile()),
                        Stored("in.gif", "GIF89a"), Stored("sub\\deep.bmp", "x")},
                       "\x01\x02"));
  fs::copy_file(VRT_DADOZ, fs::path(dir.path()) / "dadoz.so");
  Start("vt3\n");  // two prefix bytes
  for (const char* tag : {"lz.bmp", "SP.BMP", "in.jpg", "in.png"}) {
    SCOPED_TRACE(tag);
    record = SpriteImage{};
    const Outcome o = Load(tag);
    EXPECT_EQ(o.error, "no error");
    EXPECT_EQ(o.width, 3);
    EXPECT_EQ(o.height, 2);
  }
  record = SpriteImage{};
  EXPECT_EQ(Load("lz.bmp").blue, 1);
  record = SpriteImage{};
  EXPECT_EQ(Load("sp.bmp").blue, 1);
  struct Case {
    const char* tag;
    const char* error;
  };
  const Case cases[] = {
      {"raw.bmp", "エラー|BMPが圧縮されていません"},
      {"in.gif", "ロードエラー|ファイルin.gifを開けません。"},
      {"nope.bmp", "エラー|VTAアーカイブからファイルnope.bmpがみつかりません"},
      {"nope.png", "エラー|VTAアーカイブからファイルnope.pngがみつかりません"},
      // Not in the archive and of no kind it knows: the ordinary report.
      {"nope.gif", "ロードエラー|ファイルnope.gifを開けません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    record = SpriteImage{};
    EXPECT_EQ(Load(c.tag).error, c.error);
  }
}

TEST_F(ImageRoutes, ALooseFileComesBeforeTheArchive) {
  Surface other;
  ASSERT_TRUE(CreateSurface(other, 5, 1, 24));
  dir.Write("arc.vta", VtaArchive({Packed("pic.bmp", bmp)}));
  dir.Write("pic.bmp", Str(EncodeBmp(other)));
  Start("vta\n");
  EXPECT_EQ(Load("pic.bmp").width, 5);
}

TEST_F(ImageRoutes, ArchivedJpegThatFailsInMemoryIsRetriedFromATemporaryFile) {
  dir.Write("arc.vta", VtaArchive({Stored("bad.jpg", "junk"), Stored("good.jpg", JpegFile())}));
  Start("vta\n");
  EXPECT_EQ(Load("bad.jpg").error, "エラー|JPEGがロード出来ません。OLEが使えません");
  EXPECT_TRUE(run.engine->graphics.jpegViaTempFile);
  // From now on through the temporary file, which goes afterwards.
  record = SpriteImage{};
  EXPECT_TRUE(Load("good.jpg").loaded);
  EXPECT_EQ(run.TempFiles(), "");
}

TEST_F(ImageRoutes, Vt2ArchivesServeBmpJpegAndPngOnly) {
  dir.Write("00.vt2", Vt2Archive({{"v.bmp", bmp}, {"v.jpg", JpegFile()}, {"v.txt", "text"}}));
  dir.Write("01.vt2", Vt2Archive({{"v.png", PngFile()}}));
  fs::copy_file(VRT_DADOZ, fs::path(dir.path()) / "dadoz.so");
  Start("");
  for (const char* tag : {"v.bmp", "V.JPG", "v.png"}) {
    SCOPED_TRACE(tag);
    record = SpriteImage{};
    const Outcome o = Load(tag);
    EXPECT_EQ(o.error, "no error");
    EXPECT_EQ(o.width, 3);
  }
  record = SpriteImage{};
  EXPECT_EQ(Load("v.txt").error, "エラー|VT2形式はBMP,JPEG,PNG以外には対応していません。");
  record = SpriteImage{};
  EXPECT_EQ(Load("w.bmp").error, "エラー|VTAアーカイブからファイルw.bmpがみつかりません");
  record = SpriteImage{};
  // Any other name goes on to extraction, which VT2 games do not have.
  EXPECT_EQ(Load("w.tga").error,
            "エラー|VT2はテンポラリファイルへの展開に対応していません。（とりあえず）");
}

TEST_F(ImageRoutes, ExtractedFilesLoadByExtensionAndAreDeleted) {
  dir.Write("data.arc", PlainArchive({{"ex.bmp", bmp}, {"bad.jpg", "junk"}}));
  Start("arc \"data.arc|kelbarix.dll\"\n");
  const Outcome good = Load("ex.bmp");
  EXPECT_EQ(good.error, "no error");
  EXPECT_EQ(good.width, 3);
  EXPECT_EQ(run.TempFiles(), "");
  record = SpriteImage{};
  // Also when loading fails.
  EXPECT_EQ(Load("bad.jpg").error, "エラー|JPEGがロード出来ません。OLEが使えません");
  EXPECT_EQ(run.TempFiles(), "");
}

TEST_F(ImageRoutes, ImagePluginsTakeExtensionsTheEngineDoesNotKnow) {
  fs::copy_file(VRT_IMAGE_PLUGIN, fs::path(dir.path()) / "plug.so");
  dir.Write("pic.tpc", std::string("TPIC") + "\x0a\xc8\x1e");
  dir.Write("arc.vta", VtaArchive({Stored("in.tpc", std::string("TPIC") + "\x05\x06")}));
  Start("vta\nspi \"plug.dll|TPC\"\n");
  const Outcome loose = Load("pic.tpc");
  EXPECT_EQ(loose.error, "no error");
  EXPECT_EQ(loose.width, 3);
  record = SpriteImage{};
  const Outcome archived = Load("in.tpc");
  EXPECT_EQ(archived.error, "no error");
  EXPECT_EQ(archived.width, 2);
}

TEST_F(ImageRoutes, NoLoadErrorSilencesMissingFilesOnDiskButNotInArchives) {
  dir.Write("arc.vta", VtaArchive({Packed("pic.bmp", bmp)}));
  Start("vta\nnoloaderror\n");
  const Outcome missing = Load("<b10>none.gif");
  EXPECT_EQ(missing.error, "no error");
  EXPECT_FALSE(missing.loaded);
  // A known kind missing from the archive: no report of its own, but the
  // load check fails.
  record = SpriteImage{};
  EXPECT_EQ(Load("none.bmp").error, "エラー|ロード失敗!");
}

TEST_F(ImageRoutes, JpegModeRetriesWithTheExtensionRewritten) {
  dir.Write("scene.jpg", JpegFile());
  dir.Write("other.bmp", bmp);
  Start("jpegmode\n");
  const Outcome retried = Load(":c;scene.bmp");
  EXPECT_EQ(retried.error, "no error");
  EXPECT_EQ(retried.width, 3);
  EXPECT_EQ(record.tag, ":c;scene.jpg");
  // A file that exists loads as it is.
  record = SpriteImage{};
  EXPECT_EQ(Load("other.bmp").blue, 1);
  struct Case {
    const char* tag;
    const char* error;
  };
  const Case cases[] = {
      {"none.bmp", "ロードエラー(JPEGMODE)|none.jpg"},
      {"none.png", "ロードエラー(JPEGMODE)|none.jng"},
      {"dir.b/none", "ロードエラー(JPEGMODE)|dir.j/none"},
      {"none.gif", "ロードエラー(JPEGMODE)|none.gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    record = SpriteImage{};
    EXPECT_EQ(Load(c.tag).error, c.error);
  }
}

TEST_F(ImageRoutes, AMaskFileBecomesTheRightHalf) {
  dir.Write("pic.bmp", bmp);
  Surface mask;
  ASSERT_TRUE(CreateSurface(mask, 3, 2, 24));
  for (uint8_t& b : mask.pixels) b = 99;
  dir.Write("mask.bmp", Str(EncodeBmp(mask)));
  Start("");
  const Outcome o = Load(":mmask.bmp;pic.bmp");
  EXPECT_EQ(o.error, "no error");
  EXPECT_EQ(o.width, 6);
  EXPECT_EQ(o.mode, kTransAlpha);
  EXPECT_EQ(record.surface.Row(0)[3 * 2], 21);  // image, x = 2
  EXPECT_EQ(record.surface.Row(0)[3 * 3], 99);  // mask, x = 0
  // Several cells are refused before the mask is looked for.
  record = SpriteImage{};
  EXPECT_EQ(Load(":mnomask.bmp/3;pic.bmp").error,
            "エラー|画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。");
  record = SpriteImage{};
  EXPECT_EQ(Load(":mnomask.bmp;pic.bmp").error, "ロードエラー|ファイルnomask.bmpを開けません。");
}

TEST_F(ImageRoutes, FiltersApplyToTheLoadedPicture) {
  dir.Write("pic.bmp", bmp);
  Start("");
  const Outcome dark = Load("<b128>pic.bmp");
  EXPECT_EQ(dark.error, "no error");
  // Top-left: blue 1 x 128 / 255 = 0, red 200 x 128 / 255 = 100.
  EXPECT_EQ(record.surface.Row(0)[0], 0);
  EXPECT_EQ(record.surface.Row(0)[2], 100);
  // Asked again with the same tag, nothing is read or filtered again.
  EXPECT_EQ(Load("<b128>pic.bmp").error, "no error");
  EXPECT_EQ(record.surface.Row(0)[2], 100);
}

}  // namespace
}  // namespace vrt::test
