// Operating-system services that do not depend on the window system:
// single-instance lock, folders, local time, shared libraries, processes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vrt::os {

// An advisory lock on "<runtime folder>/<name>.lock" ($XDG_RUNTIME_DIR, else
// $TMPDIR, else /tmp). Held while the object lives.
class InstanceLock {
 public:
  // Returns null when another process holds the lock.
  static std::unique_ptr<InstanceLock> Acquire(const std::string& name);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

// $TMPDIR or /tmp, absolute, with a trailing '/'.
std::string TempFolder();

// A folder of the process's own inside TempFolder(), made under a unique
// name with mode 0700 (as mkdtemp does), so that no other user can read its
// files or plant a file or a link in it. It is removed with everything in it
// when the object goes.
class PrivateTempFolder {
 public:
  // Null when the folder cannot be made.
  static std::unique_ptr<PrivateTempFolder> Create();
  ~PrivateTempFolder();
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;
  // Absolute, with a trailing '/'.
  const std::string& path() const { return path_; }

 private:
  explicit PrivateTempFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
};
// The folder holding the running executable (no trailing separator).
std::string ExecutableFolder();
bool ChangeDirectory(const std::string& path);
std::string CurrentDirectory();

struct LocalTime {
  int year, month, day, hour, minute, second;
};
LocalTime NowLocal();
// The local time a file was last modified, or nothing when it cannot be
// asked.
std::optional<LocalTime> FileModifiedLocal(const std::string& path);

// Shared libraries (dlopen). Handles are never closed: libraries stay loaded
// until the process ends.
void* OpenLibrary(const std::string& path);
void* LibrarySymbol(void* library, const char* name);

// Splits a command line by the Windows rules: blanks separate arguments;
// double quotes group; 2n backslashes before a quote give n backslashes and the
// quote toggles grouping, 2n+1 give n backslashes and a literal quote;
// backslashes elsewhere are literal; "" inside a quoted group is a literal
// quote.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// A started program. Its notification pipe's write end is the child's
// descriptor 3, named in the environment variable VRT_NOTIFY_FD (so that a
// shell script can write `echo 1034 >&$VRT_NOTIFY_FD`); the child writes
// message numbers
// (decimal, one per line, e.g. "1034\n" for 0x040A) to report back.
class ChildProcess {
 public:
  // Starts argv[0] (searched in PATH when it has no '/') without a shell.
  // Returns null when the program cannot be started.
  static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Message numbers the child has written since the last call (non-blocking).
  // Reads at most kMaxReadBytes a call, so a child that writes without end
  // cannot make one call last for ever; lines longer than any message
  // number are dropped, so memory stays bounded.
  std::vector<uint32_t> ReadNotifications();
  static constexpr size_t kMaxReadBytes = 4096;
  // True once the child has exited (reaps it).
  bool Exited();

  // For waiting (WaitReadable): the notification pipe, readable when the
  // child wrote or every writer has closed it, -1 once it has been read to
  // its end; and a descriptor readable once the child has exited (a pidfd),
  // -1 where the system has none, so the caller must look at Exited() now
  // and then.
  int NotifyFd() const { return readFd_; }
  int ExitFd() const { return pidFd_; }

 private:
  ChildProcess() = default;
  int pid_ = -1;
  int readFd_ = -1;
  int pidFd_ = -1;
  std::string pending_;    // the line read so far
  bool dropping_ = false;  // inside an overlong line, up to its line feed
  bool exited_ = false;

  void TakeBytes(const char* bytes, size_t count, std::vector<uint32_t>& numbers);
};

// Waits up to timeoutMs of real time (-1: without limit) until one of `fds`
// (entries below 0 are skipped) can be read or is closed. Returns false when
// the time ran out (or a signal interrupted the wait).
bool WaitReadable(std::span<const int> fds, int timeoutMs);

// A pipe whose read end becomes readable when Wake() is called, to end
// another thread's WaitReadable.
class WakePipe {
 public:
  WakePipe();
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;
  int ReadFd() const { return fds_[0]; }
  void Wake();

 private:
  int fds_[2] = {-1, -1};
};

// Opens a file or address with the desktop's associated program (xdg-open),
// without a shell and without waiting. False when it cannot be started.
bool OpenWithDefaultProgram(const std::string& target);

}  // namespace vrt::os
