/*
 * Tests LibraryCache, which loads a shared library by path, looks up exports in it and keeps one
 * entry per path, failed loads included. VRT_TESTLIB names a built library whose TestAnswer
 * returns 42. Windows ".dll" names are mapped to the ".so" beside them through NativeName, and
 * each test gets a fresh temporary folder for copies.
 */
#include "core/library_cache.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace vrt {
namespace {

namespace fs = std::filesystem;

using AnswerFunction = int (*)();

class LibraryCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = "/tmp/vrt_library_cache_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  fs::path folder_;
  LibraryCache cache_;
};

TEST_F(LibraryCacheTest, FindsExportOfANativeLibrary) {
  auto answer = reinterpret_cast<AnswerFunction>(cache_.GetProc(VRT_TESTLIB, "TestAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // The second request is served from the same entry.
  EXPECT_EQ(cache_.GetProc(VRT_TESTLIB, "TestAnswer"), reinterpret_cast<void*>(answer));
  // size counts paths, not looked-up symbols.
  EXPECT_EQ(cache_.size(), 1u);
}

TEST_F(LibraryCacheTest, WindowsNameLoadsTheNativeLibraryBesideIt) {
  // Only the .so copy exists; the .dll name reaches it by renaming.
  fs::copy_file(VRT_TESTLIB, folder_ / "Plug.so");
  const std::string windowsName = (folder_ / "Plug.dll").string();
  auto answer = reinterpret_cast<AnswerFunction>(cache_.GetProc(windowsName, "TestAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
}

TEST_F(LibraryCacheTest, MissingLibraryIsTriedOnceAndKeepsOneEntry) {
  const std::string missing = (folder_ / "missing.dll").string();
  EXPECT_EQ(cache_.GetProc(missing, "TestAnswer"), nullptr);
  // The failed load still takes a table entry.
  EXPECT_EQ(cache_.size(), 1u);
  // Even once the file appears, the failed entry stands for the rest of the run.
  fs::copy_file(VRT_TESTLIB, folder_ / "missing.so");
  EXPECT_EQ(cache_.GetProc(missing, "TestAnswer"), nullptr);
  EXPECT_EQ(cache_.size(), 1u);
}

TEST_F(LibraryCacheTest, MissingExportGivesNull) {
  EXPECT_EQ(cache_.GetProc(VRT_TESTLIB, "NoSuchExport"), nullptr);
  EXPECT_NE(cache_.GetProc(VRT_TESTLIB, "TestAnswer"), nullptr);
  EXPECT_EQ(cache_.size(), 1u);
}

TEST_F(LibraryCacheTest, FullTableRefusesNewPathsButServesKnownOnes) {
  ASSERT_NE(cache_.GetProc(VRT_TESTLIB, "TestAnswer"), nullptr);
  // The count starts at 1 because VRT_TESTLIB already fills the first entry. Each missing path
  // takes another one.
  for (size_t i = 1; i < LibraryCache::kMaxEntries; ++i) {
    cache_.GetProc((folder_ / ("none" + std::to_string(i) + ".dll")).string(), "TestAnswer");
  }
  ASSERT_EQ(cache_.size(), LibraryCache::kMaxEntries);
  fs::copy_file(VRT_TESTLIB, folder_ / "late.so");
  // Once the table is full, a new path is refused even though its file loads.
  EXPECT_EQ(cache_.GetProc((folder_ / "late.so").string(), "TestAnswer"), nullptr);
  EXPECT_EQ(cache_.size(), LibraryCache::kMaxEntries);
  EXPECT_NE(cache_.GetProc(VRT_TESTLIB, "TestAnswer"), nullptr);
}

TEST(LibraryCacheNameTest, NativeName) {
  // Only a trailing ".dll" in any case becomes ".so", and the stem's case is kept. "dll" without a
  // dot and "x.dll.bak" stay unchanged, while ".dll" alone becomes ".so".
  const std::pair<const char*, const char*> cases[] = {
      {"x.dll", "x.so"},          {"X.DLL", "X.so"}, {"dir/Plug.Dll", "dir/Plug.so"},
      {"vtlua.so", "vtlua.so"},   {"dll", "dll"},    {".dll", ".so"},
      {"x.dll.bak", "x.dll.bak"}, {"xdll", "xdll"},  {"", ""},
  };
  for (const auto& [windows, native] : cases) {
    EXPECT_EQ(LibraryCache::NativeName(windows), native) << windows;
  }
}

}  // namespace
}  // namespace vrt
