// The archives the author tool writes, read back by the engine's own
// directory readers and decoders; the packing kinds; unpacking and the
// names it refuses.
#include "pack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "graphics/decoders.h"
#include "pack_files.h"
#include "platform/encoding.h"
#include "resources/archives.h"
#include "resources/byte_stream.h"
#include "resources/vt2_directory.h"
#include "resources/vta_directory.h"
#include "support/archive_writer.h"
#include "support/game_fixture.h"

namespace vrt::tools {
namespace {
namespace fs = std::filesystem;

Bytes Of(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// A 24-bit picture: 0 flat, 1 a gradient with a little noise (small
// steps, but no repeated runs), 2 noise.
Surface Picture(int width, int height, int style, uint32_t seed = 1) {
  Surface s;
  // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's fatal assertions can only be used in
  // functions returning void; a failed creation is reported and the test goes on with whatever
  // surface comes back.
  EXPECT_TRUE(CreateSurface(s, width, height, 24));
  std::mt19937 rng(seed);
  // Each row has width * 3 bytes, one per colour channel. For style 1 the byte at x = 30 (pixel
  // 10) on row 5 is 30 / 3 * 2 + 5 + 0..2, which is 25 to 27. Neighbours differ by a few units, so
  // there are small steps but the noise keeps byte runs from repeating.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 3; ++x)
      s.Row(y)[x] = static_cast<uint8_t>(style == 0   ? 90
                                         : style == 1 ? x / 3 * 2 + y + rng() % 3
                                                      : rng());
  return s;
}

// Like Picture, this uses a non-fatal check so it can return a value. On a decode failure the
// caller compares against an empty or partial surface and the test fails there.
Surface Decoded(const Bytes& bmp) {
  Surface s;
  EXPECT_TRUE(DecodeBmp(bmp, s));
  return s;
}

// The pixels of each row, without the row padding.
std::vector<Bytes> Rows(const Surface& s) {
  std::vector<Bytes> rows;
  // Only the first 3 * Width bytes of each row are copied, so two surfaces with different row
  // padding still compare equal. This assumes 24-bit pixels.
  for (int y = 0; y < s.Height(); ++y) rows.emplace_back(s.Row(y), s.Row(y) + 3 * s.Width());
  return rows;
}

// ------------------------------------------------------------ SPB of BMPs

TEST(SpbOfBmp, GivesBackThePixelsOfEveryShape) {
  struct Case {
    const char* what;
    int width, height, style;
  };
  // Widths 7 and 13 give rows of 21 and 39 bytes, which are not multiples of 4, so the BMP rows
  // carry padding. Single rows and columns cover the degenerate shapes.
  const Case cases[] = {
      {"one pixel", 1, 1, 2},  {"odd width, noise", 7, 5, 2}, {"group past the end", 2, 3, 1},
      {"one row", 13, 1, 1},   {"one column", 1, 10, 2},      {"flat", 33, 17, 0},
      {"gradient", 64, 48, 1},
  };
  for (const Case& c : cases) {
    const Surface picture = Picture(c.width, c.height, c.style);
    // The conversion goes through a real BMP file, the same way the packer sees it, and the SPB
    // result is read back by the engine's DecodeSpb.
    const auto spb = SpbOfBmp(EncodeBmp(picture));
    ASSERT_TRUE(spb) << c.what;
    Surface back;
    ASSERT_TRUE(DecodeSpb(*spb, back)) << c.what;
    EXPECT_EQ(Rows(back), Rows(picture)) << c.what;
  }
}

TEST(SpbOfBmp, IgnoresRowPaddingButTakesOnlyUncompressed24BitBmps) {
  // 3 pixels a row: 9 bytes and 3 bytes of padding, here not zero.
  Bytes padded = EncodeBmp(Picture(3, 2, 2));
  // This relies on pixel data starting right after the 14-byte file header and 40-byte info header
  // (offset 54). A 3-pixel row is 9 bytes padded to 12, so 54 + 9 is the first padding byte of row
  // 0 and 54 + 12 + 10 is the second padding byte of row 1.
  padded[54 + 9] = padded[54 + 12 + 10] = 0xEE;
  EXPECT_TRUE(SpbOfBmp(padded));

  Surface eight;
  ASSERT_TRUE(CreateSurface(eight, 4, 4, 8));
  Bytes rle = EncodeBmp(Picture(4, 4, 1));
  rle[30] = 1;  // the compression field
  const Bytes whole = EncodeBmp(Picture(4, 4, 1));
  Bytes topDown = whole;
  // The BMP height at offsets 22 to 25 is little-endian. The bytes FC FF FF FF read as 0xFFFFFFFC,
  // which is -4. A negative height marks rows stored top-down.
  topDown[25] = topDown[24] = topDown[23] = 0xFF;  // height -4 (low byte stays 4)
  topDown[22] = 0xFC;
  // Each entry is refused for one reason: a palette depth, a compression, a row order, a file cut
  // inside its 54-byte headers, or bytes that are not a BMP at all.
  const std::pair<const char*, Bytes> refused[] = {
      {"8-bit", EncodeBmp(eight)},
      {"RLE", rle},
      {"top-down", topDown},
      {"header alone", Bytes(whole.begin(), whole.begin() + 40)},
      {"not a BMP", Of("plain text, certainly not a picture, long enough for a header ....")},
  };
  for (const auto& [what, bytes] : refused) EXPECT_FALSE(SpbOfBmp(bytes)) << what;
}

// ----------------------------------------------------------- packing kinds

// What an entry gives back as the engine reads it: the file's bytes, or
// for a BMP the pixels.
void ExpectGivesBack(const PackedEntry& entry, const SourceFile& file, const char* what) {
  // An SPB entry keeps only pixels, not the BMP header or row padding, so it is checked against
  // the decoded pixels of the source. Its unpackedLength is not checked on this path.
  if (entry.kind == 1) {
    Surface back;
    ASSERT_TRUE(DecodeSpb(entry.data, back)) << what;
    EXPECT_EQ(Rows(back), Rows(Decoded(file.bytes))) << what;
    return;
  }
  Bytes back = entry.data;
  // Kind 2 is decoded into a buffer of the stated unpacked length, as the image loader does. Kind
  // 0 data is compared as stored.
  if (entry.kind == 2) {
    back.assign(entry.unpackedLength, 0);
    LzssDecode(entry.data, back);
  }
  EXPECT_EQ(back, file.bytes) << what;
  // For stored and LZSS entries the stated length must equal the source size, including 0 for an
  // empty file.
  EXPECT_EQ(entry.unpackedLength, file.bytes.size()) << what;
}

TEST(PackEntry, EachModePicksItsKind) {
  std::mt19937 rng(3);
  Bytes noise(300);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
  Surface eight;
  ASSERT_TRUE(CreateSurface(eight, 16, 16, 8));
  const SourceFile text{"a.txt", Bytes(4000, 'x')};
  const SourceFile random{"data\\r.bin", noise};
  const SourceFile smooth{"bg\\G.BMP", EncodeBmp(Picture(64, 48, 1))};
  const SourceFile paletted{"p.bmp", EncodeBmp(eight)};
  struct Case {
    const char* what;
    // A reference to a SourceFile. The four files above outlive the cases array.
    const SourceFile& file;
    PackMode mode;
    uint8_t kind;
  };
  // This table shows that SPB is used only for 24-bit BMPs. Auto falls back to storing when LZSS
  // would not shrink the data, and Spb mode falls back to LZSS for an 8-bit BMP but to storing for
  // text.
  const Case cases[] = {
      {"auto: text that shrinks", text, PackMode::Auto, 2},
      {"auto: noise that does not", random, PackMode::Auto, 0},
      {"auto: a smooth picture", smooth, PackMode::Auto, 1},
      {"auto: an 8-bit BMP is never stored", paletted, PackMode::Auto, 2},
      {"store: text", text, PackMode::Store, 0},
      {"store: a picture", smooth, PackMode::Store, 0},
      {"lzss: noise", random, PackMode::Lzss, 2},
      {"lzss: a picture", smooth, PackMode::Lzss, 2},
      {"spb: a picture", smooth, PackMode::Spb, 1},
      {"spb: an 8-bit BMP", paletted, PackMode::Spb, 2},
      {"spb: text", text, PackMode::Spb, 0},
  };
  for (const Case& c : cases) {
    const PackedEntry entry = PackEntry(c.file, c.mode);
    EXPECT_EQ(entry.kind, c.kind) << c.what;
    EXPECT_EQ(entry.name, c.file.name) << c.what;
    ExpectGivesBack(entry, c.file, c.what);
  }
}

TEST(PackEntry, AutoTakesTheSmallerOfSpbAndLzssForPictures) {
  // Noise packs badly either way; flat colour well either way.
  for (int style : {0, 2}) {
    const SourceFile file{"x.bmp", EncodeBmp(Picture(40, 30, style))};
    const PackedEntry chosen = PackEntry(file, PackMode::Auto);
    const size_t spb = PackEntry(file, PackMode::Spb).data.size();
    const size_t lzss = PackEntry(file, PackMode::Lzss).data.size();
    EXPECT_EQ(chosen.data.size(), std::min(spb, lzss)) << style;
    // On a tie Auto keeps SPB, so equal sizes must give kind 1.
    EXPECT_EQ(chosen.kind, spb <= lzss ? 1 : 2) << style;
    ExpectGivesBack(chosen, file, "auto");
  }
}

// ------------------------------------------------------------ VTA archives

TEST(VtaArchive, TheEnginesIndexFindsEveryEntryAtItsPlaceWithEachPrefix) {
  const std::vector<SourceFile> files = {
      {"readme.txt", Of("hello")},
      {"bgm\\Op.txt", Bytes(1000, 'o')},
      {"bg\\title.bmp", EncodeBmp(Picture(9, 7, 1))},
      {"empty.dat", {}},
  };
  std::vector<PackedEntry> entries;
  for (const SourceFile& f : files) entries.push_back(PackEntry(f, PackMode::Auto));
  // The prefix is a count of bytes ahead of the directory. Entry positions are relative to the end
  // of the prefix, so the slice below adds the prefix back.
  for (int prefix = 0; prefix <= 3; ++prefix) {
    const Bytes archive = VtaArchive(entries, prefix);
    ByteStream in(archive);
    ArchiveIndex index;
    ASSERT_TRUE(index.AddArchive(in, prefix, 0)) << prefix;
    ASSERT_EQ(index.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
      const ArchiveIndex::Entry* found = index.Find(ArchiveQueryName(files[i].name));
      ASSERT_NE(found, nullptr) << files[i].name;
      EXPECT_EQ(found->kind, entries[i].kind);
      EXPECT_EQ(found->unpackedLength, files[i].bytes.size());
      // A copy of the packed entry whose data is taken from the archive at the indexed position.
      // This checks that the index points at the right bytes, not just that packing worked.
      PackedEntry read = entries[i];
      read.data.assign(archive.begin() + prefix + found->position,
                       archive.begin() + prefix + found->position + found->storedLength);
      ExpectGivesBack(read, files[i], files[i].name.c_str());
    }
    // Unpacking gives the files back (the picture as the BMP it was).
    const auto unpacked = UnpackVta(archive, prefix);
    ASSERT_EQ(unpacked.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(unpacked[i].name, files[i].name);
      EXPECT_EQ(unpacked[i].bytes, files[i].bytes) << files[i].name;
    }
  }
}

TEST(VtaArchive, NamesUpTo255BytesAnd65535Entries) {
  const std::string longest(255, 'n');
  const Bytes archive = VtaArchive({PackEntry({longest, Of("x")}, PackMode::Store)}, 0);
  ByteStream in(archive);
  ArchiveIndex index;
  EXPECT_TRUE(index.AddArchive(in, 0, 0));
  EXPECT_NE(index.Find(longest), nullptr);
  try {
    VtaArchive({PackEntry({longest + "n", Of("x")}, PackMode::Store)}, 0);
    ADD_FAILURE() << "a 256-byte name was packed";
  } catch (const PackError& e) {
    EXPECT_NE(std::string(e.what()).find("longer than 255 bytes"), std::string::npos) << e.what();
  }
  // 65536 one-byte-name entries are refused. One fewer is accepted, and the first two bytes then
  // hold 65535 (0xFFFF in either byte order).
  std::vector<PackedEntry> many(65536, PackedEntry{"f", 0, {}, 0});
  EXPECT_THROW(VtaArchive(many, 0), PackError);
  many.pop_back();
  const Bytes full = VtaArchive(many, 0);
  EXPECT_EQ(full[0], 0xFF);
  EXPECT_EQ(full[1], 0xFF);
}

TEST(UnpackVta, RefusesDamagedArchivesAndReportsShortStreams) {
  const Bytes good = VtaArchive({PackEntry({"a.txt", Bytes(500, 'a')}, PackMode::Lzss)}, 0);
  // Each truncation or shift must raise PackError rather than return partial files.
  EXPECT_THROW(UnpackVta(Bytes(good.begin(), good.begin() + 10), 0),
               PackError);  // inside the directory
  EXPECT_THROW(UnpackVta(Bytes(good.begin(), good.end() - 1), 0), PackError);  // data cut short
  EXPECT_THROW(UnpackVta(good, 1), PackError);                                 // the wrong prefix
  // A stream that stops before its stated length.
  const std::string lying = test::VtaArchive({[] {
    test::VtaItem item = test::Packed("b.txt", "bbbb");
    item.unpackedLength = 10;
    return item;
  }()});
  const auto files = UnpackVta(Of(lying), 0);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].bytes, Of("bbbb"));
  // A short stream is not an error. The 4 bytes are kept and the shortfall is reported as 10 - 4 =
  // 6.
  EXPECT_EQ(files[0].shortBy, 6u);
}

// The entry the engine reads of two with the same name: the first in a VTA
// archive, the last in a VT2 archive.
TEST(Unpack, KeepsTheEntryTheEngineReadsOfTwoWithOneName) {
  // The first and third names differ only in case and separator, and unpacking treats them as one
  // name.
  const std::vector<SourceFile> files = {
      {"BG\\A.txt", Of("first")}, {"b.txt", Of("b")}, {"bg/a.TXT", Of("second")}};
  std::vector<PackedEntry> entries;
  for (const SourceFile& f : files) entries.push_back(PackEntry(f, PackMode::Store));
  const auto vta = UnpackVta(VtaArchive(entries, 0), 0);
  // For VTA the first entry survives and the third is dropped.
  ASSERT_EQ(vta.size(), 2u);
  EXPECT_EQ(vta[0].name, "BG\\A.txt");
  EXPECT_EQ(vta[0].bytes, Of("first"));
  const auto vt2 = UnpackVt2(
      Vt2Archive({{"BG\\A.txt", Of("first")}, {"b.txt", Of("b")}, {"bg\\a.TXT", Of("second")}}));
  // For VT2 the earlier duplicate is dropped and the later one stays at its place after b.txt.
  ASSERT_EQ(vt2.size(), 2u);
  EXPECT_EQ(vt2[0].name, "b.txt");
  EXPECT_EQ(vt2[1].name, "bg\\a.TXT");
  EXPECT_EQ(vt2[1].bytes, Of("second"));
}

// ------------------------------------------------------------ VT2 archives

TEST(Vt2Archive, TheEnginesIndexFindsEveryEntryAndQuotesAreRefused) {
  const std::vector<SourceFile> files = {
      {"a.txt", Of("first")}, {"bg\\b.bmp", Bytes(70, 'b')}, {"z.txt", {}}, {"c.txt", Of("last")}};
  const Bytes archive = Vt2Archive(files);
  ByteStream in(archive);
  Vt2Index index;
  // The 5 is the archive number, and every record found carries it (checked below). Positions are
  // absolute offsets in the archive.
  ASSERT_EQ(index.AddArchive(in, 5), Vt2End::Complete);
  for (const SourceFile& f : files) {
    const auto record = index.Find(f.name);
    ASSERT_TRUE(record) << f.name;
    EXPECT_EQ(record->archive, 5);
    EXPECT_EQ(Bytes(archive.begin() + record->position,
                    archive.begin() + record->position + record->size),
              f.bytes);
  }
  const auto unpacked = UnpackVt2(archive);
  ASSERT_EQ(unpacked.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(unpacked[i].bytes, files[i].bytes);

  // Names with a double quote or longer than 255 bytes cannot be written, and an archive cut by
  // one byte cannot be read.
  EXPECT_THROW(Vt2Archive({{"say \"hi\".txt", {}}}), PackError);
  EXPECT_THROW(Vt2Archive({{std::string(256, 'n'), {}}}), PackError);
  EXPECT_THROW(UnpackVt2(Bytes(archive.begin(), archive.end() - 1)), PackError);
  EXPECT_THROW(UnpackVt2(Of("\x08\0\0\0x")), PackError);
}

// ----------------------------------------------------------------- names

TEST(EntryPath, SplitsFoldersAsShiftJisAndNeverLeavesTheFolder) {
  const fs::path root = "/unpack/here";
  const std::string so = "\x83\x5C";  // ソ: its second byte is a backslash
  struct Good {
    std::string name;
    const char* path;
  };
  // Backslash and slash both split folders, and empty and "." segments are dropped. The two-byte ソ
  // is not split at its 0x5C byte and comes out as UTF-8 E3 82 BD. Dots inside a name are kept.
  const Good good[] = {
      {"a.txt", "/unpack/here/a.txt"},
      {"bg\\title.bmp", "/unpack/here/bg/title.bmp"},
      {"bg/x//.\\y.txt", "/unpack/here/bg/x/y.txt"},
      {so + ".txt", "/unpack/here/\xE3\x82\xBD.txt"},
      {so + "\\" + so, "/unpack/here/\xE3\x82\xBD/\xE3\x82\xBD"},
      {"a..b.txt", "/unpack/here/a..b.txt"},
  };
  for (const Good& g : good) EXPECT_EQ(EntryPath(root, g.name), fs::path(g.path)) << g.name;
  // Refused are any ".." segment (even one that would stay inside the root, as in a/../b), rooted
  // and drive-letter names, names with no file left, and a lone Shift-JIS lead byte.
  const std::string refused[] = {"..\\x.txt",   "a\\..\\..\\x.txt",
                                 "a/../b",      "\\etc\\passwd",
                                 "/etc/passwd", "C:\\x.txt",
                                 "c:x.txt",     "",
                                 "\\",          ".\\.",
                                 "\x81"};
  for (const std::string& name : refused) EXPECT_THROW(EntryPath(root, name), PackError) << name;
}

TEST(ArchiveName, ConvertsEachFolderToShiftJis) {
  // Slashes become backslashes and UTF-8 becomes Shift-JIS. The emoji below has no Shift-JIS form,
  // so the name is refused.
  EXPECT_EQ(ArchiveName("bg/\xE3\x82\xBD.bmp"), "bg\\\x83\x5C.bmp");
  EXPECT_EQ(ArchiveName("why?.txt"), "why?.txt");
  EXPECT_THROW(ArchiveName("smile\xF0\x9F\x98\x80.txt"), PackError);
}

TEST(WriteFolder, WritesNothingThroughALinkOutOfTheFolder) {
  test::GameDir dir;
  const fs::path base = dir.path();
  fs::create_directory(base / "out");
  fs::create_directory(base / "elsewhere");
  // The link lives inside out but points to a sibling folder. Writing through it must fail before
  // anything is created there.
  fs::create_directory_symlink(base / "elsewhere", base / "out" / "link");
  EXPECT_THROW(WriteFolder(base / "out", {{"link\\x.txt", Of("x"), 0}}), PackError);
  EXPECT_FALSE(fs::exists(base / "elsewhere" / "x.txt"));
  // Writing into a folder that does not yet exist under out is allowed, and the subfolder is
  // created.
  WriteFolder(base / "out", {{"sub\\y.txt", Of("y"), 0}});
  EXPECT_EQ(ReadFileBytes(base / "out" / "sub" / "y.txt"), Of("y"));
}

}  // namespace
}  // namespace vrt::tools
