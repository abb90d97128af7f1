/*
 * Tests the OS layer: per-name instance locks in the runtime folder, temporary and working
 * folders, the executable's folder, local time, loading libraries by bare name, Windows-style
 * command-line splitting, child processes that report numbers through a notification descriptor,
 * and opening a target with the default program. ScopedEnv and TempDir give tests their own
 * environment variables and scratch folders, which are restored or removed when the test's scope
 * ends. Tests that depend on a child's progress poll through Eventually rather than sleeping a
 * fixed time.
 */
#include "platform/os.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace vrt::os {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the scope and restores it after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv, which may invalidate getenv's pointer; an unset
    // variable leaves old_ empty, so the destructor unsets it again.
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used here
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

class TempDir {
 public:
  TempDir() {
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs the writable buffer that data()
    // gives.
    std::string pattern = fs::temp_directory_path() / "vrt_os_test_XXXXXX";
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Polls `done` in short sleeps for at most a few seconds.
template <typename Done>
bool Eventually(Done done) {
  // 500 polls of 10 ms each give up after about five seconds.
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    usleep(10'000);
  }
  // One last check, so a condition that became true during the final sleep still counts.
  return done();
}

TEST(InstanceLockTest, SecondAcquireFailsWhileTheFirstLives) {
  TempDir runtime;
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
  const std::string name = "vrt_lock_test";
  {
    auto first = InstanceLock::Acquire(name);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(fs::exists(runtime.path() / "vrt_lock_test.lock"));
    // While first lives, the same name cannot be acquired a second time.
    EXPECT_EQ(InstanceLock::Acquire(name), nullptr);
    // A different name is a different lock.
    EXPECT_NE(InstanceLock::Acquire("other"), nullptr);
  }
  // first was destroyed at the closing brace, so the name is free again even though a lock file
  // for it already existed.
  EXPECT_NE(InstanceLock::Acquire(name), nullptr);
  EXPECT_TRUE(fs::exists(runtime.path() / "vrt_lock_test.lock"));
}

TEST(InstanceLockTest, NameWithSlashStaysInTheRuntimeFolder) {
  TempDir runtime;
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
  // The slash becomes an underscore, so the file sits directly in the runtime folder rather than
  // in a subfolder.
  auto lock = InstanceLock::Acquire("Global/Maker");
  ASSERT_NE(lock, nullptr);
  EXPECT_TRUE(fs::exists(runtime.path() / "Global_Maker.lock"));
  // lock is still alive here, so the same name fails.
  EXPECT_EQ(InstanceLock::Acquire("Global/Maker"), nullptr);
}

TEST(InstanceLockTest, FallsBackToTmpdirWhenRuntimeFolderIsMissing) {
  TempDir tmp;
  // A runtime folder that does not exist makes Acquire use TMPDIR instead.
  ScopedEnv runtime("XDG_RUNTIME_DIR", "/nonexistent/vrt/runtime");
  ScopedEnv tmpdir("TMPDIR", tmp.path());
  auto lock = InstanceLock::Acquire("fallback");
  ASSERT_NE(lock, nullptr);
  EXPECT_TRUE(fs::exists(tmp.path() / "fallback.lock"));
}

TEST(FolderTest, TempFolderIsAbsoluteWithTrailingSlash) {
  TempDir tmp;
  {
    // The "/./" suffix checks that the result is canonical and ends in exactly one slash.
    ScopedEnv env("TMPDIR", tmp.path().string() + "/./");
    EXPECT_EQ(TempFolder(), fs::canonical(tmp.path()).string() + "/");
  }
  {
    // An empty TMPDIR counts as unset and gives /tmp.
    ScopedEnv env("TMPDIR", "");
    EXPECT_EQ(TempFolder(), fs::canonical("/tmp").string() + "/");
  }
}

// The engine's own folder: private to the user, unique, and removed with
// everything in it, links not followed.
TEST(FolderTest, PrivateTempFolderIsOwnUniqueAndRemovedWhole) {
  TempDir base;
  TempDir outside;
  // This file lies outside the private folder; the link made below points at its folder, and it
  // must survive the removal.
  std::ofstream(outside.path() / "keep.txt") << "keep";
  ScopedEnv tmpdir("TMPDIR", base.path().string());
  std::string path;
  {
    auto folder = PrivateTempFolder::Create();
    auto other = PrivateTempFolder::Create();
    ASSERT_TRUE(folder);
    ASSERT_TRUE(other);
    path = folder->path();
    EXPECT_NE(path, other->path());
    // rfind(prefix, 0) == 0 is a starts-with test: the folder lies inside TempFolder().
    EXPECT_EQ(path.rfind(TempFolder(), 0), 0u) << path;
    EXPECT_EQ(path.back(), '/');
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Only the owner may read, write or enter.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::ofstream(path + "a.txt") << "a";
    fs::create_directory(path + "sub");
    std::ofstream(path + "sub/b.txt") << "b";
    fs::create_directory_symlink(outside.path(), path + "link");
  }
  // The link was removed, not followed: keep.txt is checked next, and base is left empty.
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::exists(outside.path() / "keep.txt"));
  EXPECT_TRUE(fs::is_empty(base.path()));
}

TEST(FolderTest, PrivateTempFolderIsNullWhereNoneCanBeMade) {
  ScopedEnv tmpdir("TMPDIR", "/proc/self");  // exists, but no folder can be made in it
  EXPECT_EQ(PrivateTempFolder::Create(), nullptr);
}

TEST(FolderTest, ChangeDirectoryAndCurrentDirectory) {
  TempDir dir;
  // Saved so the test can return to it; later tests rely on the working folder.
  const std::string before = CurrentDirectory();
  ASSERT_TRUE(ChangeDirectory(dir.path()));
  EXPECT_EQ(CurrentDirectory(), fs::canonical(dir.path()).string());
  EXPECT_FALSE(ChangeDirectory("does-not-exist"));
  // An empty path fails rather than meaning the current folder.
  EXPECT_FALSE(ChangeDirectory(""));
  ASSERT_TRUE(ChangeDirectory(before));
}

TEST(FolderTest, ExecutableFolderHoldsTheTestProgram) {
  const std::string folder = ExecutableFolder();
  // /proc/self/exe resolves to the running test program.
  EXPECT_EQ(folder, fs::canonical("/proc/self/exe").parent_path().string());
}

TEST(LocalTimeTest, FieldsAreInRange) {
  const LocalTime t = NowLocal();
  EXPECT_GE(t.year, 2020);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12);
  EXPECT_TRUE(t.day >= 1 && t.day <= 31);
  EXPECT_TRUE(t.hour >= 0 && t.hour <= 23);
  EXPECT_TRUE(t.minute >= 0 && t.minute <= 59);
  // Up to 60 allows a leap second.
  EXPECT_TRUE(t.second >= 0 && t.second <= 60);
}

TEST(LibraryTest, BareNameIsLoadedFromTheWorkingFolderOnly) {
  TempDir dir;
  // Copied under a bare name, so only the working folder can supply it.
  fs::copy_file(VRT_TESTLIB, dir.path() / "bare.so");
  const std::string before = CurrentDirectory();
  ASSERT_TRUE(ChangeDirectory(dir.path()));
  void* library = OpenLibrary("bare.so");
  ASSERT_NE(library, nullptr);
  auto answer = reinterpret_cast<int (*)()>(LibrarySymbol(library, "TestAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(LibrarySymbol(library, "Missing"), nullptr);
  // libc is on the system search path; as a bare name it must not be found.
  EXPECT_EQ(OpenLibrary("libc.so.6"), nullptr);
  EXPECT_EQ(OpenLibrary(""), nullptr);
  ASSERT_TRUE(ChangeDirectory(before));
  // A null handle gives null.
  EXPECT_EQ(LibrarySymbol(nullptr, "strlen"), nullptr);
}

struct SplitCase {
  const char* line;
  std::vector<std::string> args;
};

// Windows rules: a backslash is literal unless it runs into a quote; 2n backslashes before a quote
// give n and the quote toggles a group, 2n+1 give n and a literal quote. Inside a group "" gives a
// literal quote. Example: a\\"b c" d gives two backslashes then a quote, so one backslash and a
// group opens, yielding a\b c and d.
const SplitCase kSplitCases[] = {
    {"", {}},
    {"   \t ", {}},
    {"a b  c", {"a", "b", "c"}},
    {"\ta\tb\t", {"a", "b"}},
    {R"("a b" c)", {"a b", "c"}},
    {R"(a"b c"d e)", {"ab cd", "e"}},
    {R"("" x)", {"", "x"}},
    {R"(x "")", {"x", ""}},
    {R"(a""b)", {"ab"}},
    {R"("a""b c")", {"a\"b c"}},
    {R"("""")", {"\""}},
    {R"(a\"b)", {"a\"b"}},
    {R"(a\\"b c" d)", {"a\\b c", "d"}},
    {R"(a\\\"b c)", {"a\\\"b", "c"}},
    {R"(a\\\\"b c")", {"a\\\\b c"}},
    {R"(a\b c\\d)", {"a\\b", "c\\\\d"}},
    {R"(C:\Program Files\x)", {"C:\\Program", "Files\\x"}},
    {R"("C:\Program Files\x\\" y)", {"C:\\Program Files\\x\\", "y"}},
    {R"(end\\)", {"end\\\\"}},
    {R"("unterminated group)", {"unterminated group"}},
    {R"(\")", {"\""}},
};

TEST(SplitCommandLineTest, WindowsRules) {
  for (const auto& c : kSplitCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SplitCommandLine(c.line), c.args);
  }
}

TEST(ChildProcessTest, NotificationsWrittenByTheChildAreRead) {
  // Decimal, hex with 0x, space-padded, a non-number line and a final 99 with no line feed, all
  // written to the descriptor named in VRT_NOTIFY_FD.
  auto child = ChildProcess::Start(
      {"/bin/sh", "-c",
       "echo 1034 >&$VRT_NOTIFY_FD; printf '0x414\\n 7 \\nbad\\n99' >&$VRT_NOTIFY_FD"});
  ASSERT_NE(child, nullptr);
  std::vector<uint32_t> numbers;
  EXPECT_TRUE(Eventually([&] {
    for (uint32_t n : child->ReadNotifications()) numbers.push_back(n);
    return numbers.size() >= 4;
  }));
  // "bad" is skipped, and 99 is read though no line feed follows it.
  EXPECT_EQ(numbers, (std::vector<uint32_t>{1034, 0x414, 7, 99}));
  EXPECT_TRUE(Eventually([&] { return child->Exited(); }));
  EXPECT_TRUE(child->Exited());
  // Once the child has exited and been drained, reads are empty.
  EXPECT_TRUE(child->ReadNotifications().empty());
}

TEST(ChildProcessTest, ChildFindsItsNotificationDescriptorOpen) {
  // The child sees its notification descriptor open and the variable set.
  auto child =
      ChildProcess::Start({"sh", "-c",
                           "[ -n \"$VRT_NOTIFY_FD\" ] && [ -e /proc/self/fd/$VRT_NOTIFY_FD ] && "
                           "echo 1 >&$VRT_NOTIFY_FD"});
  ASSERT_NE(child, nullptr);
  std::vector<uint32_t> numbers;
  EXPECT_TRUE(Eventually([&] {
    for (uint32_t n : child->ReadNotifications()) numbers.push_back(n);
    return !numbers.empty();
  }));
  // The bare name "sh" was found by search, unlike the bare library name above.
  EXPECT_EQ(numbers, std::vector<uint32_t>{1});
}

TEST(ChildProcessTest, ReadingWhileTheChildRunsDoesNotBlock) {
  // The child waits on a FIFO until the test lets it go, so "still running"
  // does not depend on timing.
  TempDir dir;
  const std::string fifo = dir.path() / "go";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto child =
      ChildProcess::Start({"/bin/sh", "-c", "read x < \"$0\"; echo 5 >&$VRT_NOTIFY_FD", fifo});
  ASSERT_NE(child, nullptr);
  // The child is blocked on the FIFO, so this read happens while it runs and must return empty at
  // once.
  EXPECT_TRUE(child->ReadNotifications().empty());
  EXPECT_FALSE(child->Exited());
  // Writing to the FIFO releases the child.
  std::ofstream(fifo) << "go\n";
  std::vector<uint32_t> numbers;
  EXPECT_TRUE(Eventually([&] {
    for (uint32_t n : child->ReadNotifications()) numbers.push_back(n);
    return !numbers.empty();
  }));
  EXPECT_EQ(numbers, std::vector<uint32_t>{5});
  EXPECT_TRUE(Eventually([&] { return child->Exited(); }));
}

// A child that writes without pause cannot make one read last for ever or
// hold more than a read's worth; a line too long for any message number is
// dropped up to its line feed, and the lines after it still count.
TEST(ChildProcessTest, ReadsAreBoundedAndOverlongLinesDropped) {
  // Descriptor 3 is the notification descriptor. yes and head write 60000 bytes of "7\n", then
  // 100000 nines with no line feed form one overlong line, ended by echo; 12 follows it.
  auto child = ChildProcess::Start(
      {"/bin/sh", "-c",
       "yes 7 | head -c 60000 >&3; head -c 100000 /dev/zero | tr '\\0' 9 >&3; echo >&3; "
       "echo 12 >&3"});
  ASSERT_NE(child, nullptr);
  size_t sevens = 0, largestRead = 0;
  std::vector<uint32_t> others;
  EXPECT_TRUE(Eventually([&] {
    std::vector<uint32_t> numbers = child->ReadNotifications();
    largestRead = std::max(largestRead, numbers.size());
    for (uint32_t n : numbers) {
      if (n == 7) {
        ++sevens;
      } else {
        others.push_back(n);
      }
    }
    // Stop once 12 has arrived and the child has exited, so every earlier line was read.
    return !others.empty() && child->Exited();
  }));
  // 60000 bytes at 2 bytes per "7\n" give 30000 sevens.
  EXPECT_EQ(sevens, 30'000u);
  // Each number takes at least two bytes, so one read bounded at kMaxReadBytes yields at most half
  // that many.
  EXPECT_LE(largestRead, ChildProcess::kMaxReadBytes / 2);
  EXPECT_EQ(others, std::vector<uint32_t>{12});
}

TEST(ChildProcessTest, MissingProgramGivesNull) {
  // A bare name not found, a missing path and an empty argument list all give null.
  EXPECT_EQ(ChildProcess::Start({"vrt-no-such-program-xyz"}), nullptr);
  EXPECT_EQ(ChildProcess::Start({"/nonexistent/program"}), nullptr);
  EXPECT_EQ(ChildProcess::Start({}), nullptr);
}

TEST(OpenWithDefaultProgramTest, PassesTheTargetAsOneArgumentWithoutAShell) {
  TempDir dir;
  const fs::path fake = dir.path() / "xdg-open";
  const fs::path record = dir.path() / "args";
  {
    // The fake records the argument count and first argument, writing to .tmp and then renaming,
    // so the poll below never sees a partial file.
    std::ofstream script(fake);
    script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$1\" > \"" << record.string() << ".tmp\"\n"
           << "mv \"" << record.string() << ".tmp\" \"" << record.string() << "\"\n";
  }
  fs::permissions(fake, fs::perms::owner_all);
  // The fake comes first on PATH.
  ScopedEnv path("PATH", dir.path().string() + ":/usr/bin:/bin");
  // If a shell ran this target, touch would create pwned in the working folder.
  const std::string target = "a file; $(touch pwned) *.txt";
  ASSERT_TRUE(OpenWithDefaultProgram(target));
  ASSERT_TRUE(Eventually([&] { return fs::exists(record); }));
  std::ifstream in(record);
  std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // "1|" means the target arrived as exactly one argument, unchanged.
  EXPECT_EQ(recorded, "1|" + target + "|");
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST(OpenWithDefaultProgramTest, FalseWhenXdgOpenIsMissing) {
  TempDir empty;
  // With PATH holding only an empty folder, xdg-open cannot be found.
  ScopedEnv path("PATH", empty.path());
  EXPECT_FALSE(OpenWithDefaultProgram("https://example.org/"));
}

}  // namespace
}  // namespace vrt::os
