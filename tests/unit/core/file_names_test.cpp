/*
 * Tests FileResolver and the whole-file helpers. FileResolver maps names written with backslashes,
 * any letter case and Shift-JIS bytes onto files that exist. Each test runs in a fresh folder
 * under /tmp that is made the working folder, so relative names resolve inside it. The case tables
 * compare Resolve's optional result with the expected path, where nullopt means no match.
 * PathForWrite cases instead always expect a path.
 */
#include "core/file_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace vrt::storage {
namespace {

namespace fs = std::filesystem;

// A fresh folder under /tmp that is the working folder during the test.
class FileNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = "/tmp/vrt_file_names_XXXXXX";
    // mkdtemp fills in the XXXXXX of the writable buffer in place. On failure the ASSERT ends
    // SetUp before the working folder changes.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(root_);
  }
  void TearDown() override {
    // The previous folder is restored before the removal, so the process never sits in a deleted
    // folder. The error_code overload keeps TearDown from throwing.
    fs::current_path(previous_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  static void Touch(const fs::path& path, const std::string& bytes = "x") {
    // A bare name has an empty parent path, so "." is passed instead.
    fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // test resolves the name.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  fs::path root_;
  fs::path previous_;
  // A fresh resolver per test means its listing cache starts empty.
  FileResolver resolver_;
};

struct ResolveCase {
  std::string name;
  std::optional<std::string> path;
};

TEST_F(FileNamesTest, ResolvesEachComponentWithoutRegardToCase) {
  Touch("data/bg.bmp");
  fs::create_directories("data/sub");
  // The cases cover both separators, "." and repeated separators skipped, ".." kept as written,
  // and a trailing separator dropped. They also cover a file used as a folder failing, and an
  // embedded NUL ending the name: a leading NUL leaves nothing to find.
  const ResolveCase cases[] = {
      {"DATA\\Bg.BMP", "data/bg.bmp"},
      {"data/bg.bmp", "data/bg.bmp"},
      {"Data/BG.bmp", "data/bg.bmp"},
      {".\\data\\\\.\\bg.bmp", "data/bg.bmp"},
      {"data\\SUB\\..\\bg.bmp", "data/sub/../bg.bmp"},
      {"DATA", "data"},
      {"data\\", "data"},
      {"DATA\\missing.bmp", std::nullopt},
      {"nodir\\bg.bmp", std::nullopt},
      {"data\\bg.bmp\\deeper", std::nullopt},
      {"", std::nullopt},
      {std::string("\0data", 5), std::nullopt},
      {std::string("data\\bg.bmp\0junk", 16), "data/bg.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resolver_.Resolve(c.name), c.path);
  }
}

TEST_F(FileNamesTest, AbsoluteNameGivesAbsolutePath) {
  Touch("data/bg.bmp");
  const std::string root = root_.string();
  // The absolute root is kept as written, and only the components after it are matched.
  EXPECT_EQ(resolver_.Resolve(root + "/DATA\\BG.BMP"), root + "/data/bg.bmp");
  EXPECT_EQ(resolver_.Resolve(root + "/nothing"), std::nullopt);
}

// Each Shift-JIS component is converted to UTF-8 before it is matched against the folder's
// listing.
TEST_F(FileNamesTest, ShiftJisNameFindsTheUtf8File) {
  Touch("背景/背景.bmp");
  // "背景" is 94 77 8C 69 in Shift-JIS.
  EXPECT_EQ(resolver_.Resolve("\x94\x77\x8C\x69\\\x94\x77\x8C\x69.BMP"), "背景/背景.bmp");
}

// Lead byte 95 claims the 5C after it as its trail byte, so the pair is never split at a
// separator.
TEST_F(FileNamesTest, SecondByte5CIsNotASeparator) {
  // "表" is 95 5C: its second byte is a backslash.
  Touch("表.txt");
  Touch("dir/表/a.txt");
  EXPECT_EQ(resolver_.Resolve("\x95\x5C.txt"), "表.txt");
  EXPECT_EQ(resolver_.Resolve("DIR\\\x95\x5C\\A.TXT"), "dir/表/a.txt");
}

TEST_F(FileNamesTest, RawShiftJisFileNameIsFoundByItsBytes) {
  // Files whose names were written as Shift-JIS bytes, not UTF-8.
  const std::string katakanaA = "\x83\x41.txt";  // "ア": converts, but only the raw name exists
  const std::string unmapped = "\x85\x40.dat";   // no Unicode form at all
  Touch(katakanaA);
  Touch(unmapped);
  EXPECT_EQ(resolver_.Resolve(katakanaA), katakanaA);
  EXPECT_EQ(resolver_.Resolve("\x83\x41.TXT"), katakanaA);
  EXPECT_EQ(resolver_.Resolve(unmapped), unmapped);
  EXPECT_EQ(resolver_.Resolve("\x85\x40.DAT"), unmapped);
  // 83 61 is another character whose second byte is 'a': folding the
  // second byte of a pair would wrongly match 83 41.
  EXPECT_EQ(resolver_.Resolve("\x83\x61.txt"), std::nullopt);
}

// Existing components keep their spelling on disk, and new ones keep the name's spelling.
// Shift-JIS converts to UTF-8 when it can and otherwise stays as raw bytes (85 40). An empty name
// gives an empty path.
TEST_F(FileNamesTest, PathForWriteMatchesExistingFoldersAndFiles) {
  Touch("Save/old.DAT");
  const ResolveCase cases[] = {
      {"save\\New.dat", "Save/New.dat"},           {"SAVE/OLD.dat", "Save/old.DAT"},
      {"newdir\\Sub\\x.dat", "newdir/Sub/x.dat"},  {"\x94\x77\x8C\x69.sav", "背景.sav"},
      {"save\\\x85\x40.sav", "Save/\x85\x40.sav"}, {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case in this table sets path, so the dereference holds.
    EXPECT_EQ(resolver_.PathForWrite(c.name), *c.path);
  }
}

TEST_F(FileNamesTest, InvalidateForgetsCachedListings) {
  Touch("data/a.txt");
  EXPECT_EQ(resolver_.Resolve("DATA\\NEW.TXT"), std::nullopt);
  Touch("data/new.txt");
  // The listing of data/ is cached until the engine says it wrote.
  EXPECT_EQ(resolver_.Resolve("DATA\\NEW.TXT"), std::nullopt);
  // Invalidate drops the cached listings, so the next Resolve lists data/ again.
  resolver_.Invalidate();
  EXPECT_EQ(resolver_.Resolve("DATA\\NEW.TXT"), "data/new.txt");
}

TEST_F(FileNamesTest, WholeFileHelpers) {
  // The explicit length 11 keeps the NUL. The 0xFF and CR LF bytes would show any text-mode
  // translation.
  const std::string bytes("bin\0\xFF\r\ndata", 11);
  ASSERT_TRUE(WriteFileAtomic("f.bin", bytes));
  std::string read;
  ASSERT_TRUE(ReadWholeFile("f.bin", read));
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(FileSize("f.bin"), 11);

  ASSERT_TRUE(WriteFileAtomic("f.bin", "short"));
  ASSERT_TRUE(AppendToFile("f.bin", "+more"));
  ASSERT_TRUE(ReadWholeFile("f.bin", read));
  EXPECT_EQ(read, "short+more");
  // The temporary file is gone after the rename.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);

  EXPECT_TRUE(FileExists("f.bin"));
  EXPECT_TRUE(RemoveFile("f.bin"));
  EXPECT_FALSE(FileExists("f.bin"));
  EXPECT_EQ(FileSize("f.bin"), -1);
  EXPECT_FALSE(ReadWholeFile("f.bin", read));
  EXPECT_TRUE(read.empty());
}

// Folders count as neither files nor removable, and atomic writes fail on a missing parent folder,
// on a folder target and on an empty name.
TEST_F(FileNamesTest, WholeFileHelpersRefuseFoldersAndMissingPlaces) {
  fs::create_directories("dir");
  std::string read;
  EXPECT_FALSE(ReadWholeFile("dir", read));
  EXPECT_FALSE(FileExists("dir"));
  EXPECT_EQ(FileSize("dir"), -1);
  EXPECT_FALSE(RemoveFile("dir"));
  EXPECT_TRUE(fs::is_directory("dir"));
  EXPECT_FALSE(RemoveFile("missing"));
  EXPECT_FALSE(WriteFileAtomic("nodir/f.bin", "x"));
  EXPECT_FALSE(WriteFileAtomic("dir", "x"));
  EXPECT_TRUE(fs::is_directory("dir"));
  EXPECT_FALSE(WriteFileAtomic("", "x"));
  EXPECT_FALSE(AppendToFile("nodir/f.bin", "x"));
  EXPECT_FALSE(ReadWholeFile("", read));
}

}  // namespace
}  // namespace vrt::storage
